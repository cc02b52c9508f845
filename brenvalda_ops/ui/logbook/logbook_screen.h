#pragma once

// A pilot's logbook: totals to date, the recent experience, a period of lines grouped by day
// with their details and line actions, and the FCL.050 export.

#include "logbook/logbook_entries.h"
#include "ui/logbook/logbook.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>

class BottomSheet;
class QPushButton;
class QVBoxLayout;
class Repo;
class RepoBuilder;

class LogbookScreen : public QWidget {
    Q_OBJECT
public:
    LogbookScreen(Repo& repo, QString userId, QString name, bool isTab, LogbookScreenOptions options = {},
                  QWidget* parent = nullptr);

    const LogPeriod& period() const { return period_; }
    void setPeriod(const LogPeriod& period);
    LogCategory category() const { return category_; }
    void setCategory(LogCategory category);
    RepoBuilder* builder() const { return builder_; }
    // How often the whole logbook's lines were worked out from the store.
    int workings() const { return workings_; }
    // Opens the details of a line (by row key) as a sheet.
    void openLine(const QString& rowKey);
    // The FCL.050 PDF of the whole logbook or of the period.
    QCoro::Task<> exportPdf(bool whole);

private:
    // The whole logbook's lines as a build worked them out, with what each entry was then; a
    // store notice that changed none of them (the server numbering the entries it took) leaves
    // them standing, so that the next build only lays the page out.
    struct Worked {
        QString upper;
        LogCategory category = LogCategory::helicopter;
        QString today;
        QList<LogbookLine> all;
        QList<LogbookLine> ofCategory;
        LogTotals toDate;
        bool hasSwitch = false;
        QHash<QString, std::pair<QString, qsizetype>> entries;
        bool valid = false;
    };

    QWidget* build(QWidget* parent);
    QWidget* categorySwitch(LogCategory category);
    QWidget* periodPicker(QDate todayDate);
    QWidget* lineRow(const LogbookLine& l);
    void addLineOpeners(QVBoxLayout* col, BottomSheet* sheet, const LogbookLine& line);
    void addLineWriteActions(QVBoxLayout* col, BottomSheet* sheet, const LogbookLine& line);
    QPushButton* detachButton(BottomSheet* sheet, const LogbookLine& line);
    QPushButton* reconnectButton(BottomSheet* sheet, const LogbookLine& line);
    QDateTime now() const;
    void hideLine(const LogbookLine& line, bool hidden);
    void noteChanges();
    const Worked& worked(const QString& upper, const QString& today);

    Repo& repo_;
    QString userId_;
    QString name_;
    bool isTab_;
    LogbookScreenOptions options_;
    LogPeriod period_;
    LogCategory category_ = LogCategory::helicopter;
    RepoBuilder* builder_;
    class PageScaffold* scaffold_;
    Worked worked_;
    int workings_ = 0;
};
