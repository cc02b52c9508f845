#pragma once

// The previous experience brought from before the app: the licence, the day the totals run up
// to, and the times and counts of each category.

#include "logbook/logbook_entries.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <map>

class QLineEdit;
class PageBody;
class QPushButton;
class Repo;

class LogOpeningEditor : public QWidget {
    Q_OBJECT
public:
    LogOpeningEditor(Repo& repo, QString userId, QDate today = {}, QWidget* parent = nullptr);

    LogCategory shownCategory() const { return shown_; }
    void showCategory(LogCategory category);
    QLineEdit* field(LogCategory category, const QString& key) const { return fields_.at({category, key}); }
    bool save();

Q_SIGNALS:
    void saved();

private:
    QWidget* categorySwitch();
    void addDateButton(PageBody* body, QDate today);
    QWidget* categoryPage(LogCategory cat, const LogTotals& t);

    Repo& repo_;
    QString userId_;
    QString asOf_;
    LogCategory shown_ = LogCategory::helicopter;
    QLineEdit* licence_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    std::map<std::pair<LogCategory, QString>, QLineEdit*> fields_;
    std::map<LogCategory, QWidget*> pages_;
};
