#pragma once

// The pages that write a logbook by hand: one line (a new flight or simulator session, the
// edit of a hand line, or the correction of a generated line, which stores only what differs
// from the flight), and the previous experience brought from before the app.

#include "logbook/logbook_entries.h"

#include <QWidget>

#include <map>
#include <optional>

class QLineEdit;
class QLabel;
class PageBody;
class PageScaffold;
class QPushButton;
class Repo;
class SectionCard;

// Whole minutes of a typed duration: "1:30", ":30", "1.5" or "1,5" hours; none for anything else.
std::optional<qint64> parseHm(const QString& text);

struct LogEntryEditorOptions {
    std::optional<LogbookLine> line;
    std::optional<LogbookLine> recordedLine;
    bool simulator = false;
    QDate today = {};
};

class LogEntryEditor : public QWidget {
    Q_OBJECT
public:
    LogEntryEditor(Repo& repo, QString userId, LogEntryEditorOptions options = {}, QWidget* parent = nullptr);

    bool isCorrection() const { return correction_; }
    QLineEdit* textField(const QString& key) const { return text_.at(key); }
    QLineEdit* minutesField(LogColumn column) const { return minutes_.at(column); }
    qint64 countOf(LogCount count) const { return counts_.at(count); }
    // Checks and writes; false (with the message shown) when something cannot be read.
    bool save();
    // The first problem of the inputs, empty when none.
    QString check() const;

Q_SIGNALS:
    void saved();

private:
    void buildPage();
    void addDeleteAction(PageScaffold* scaffold);
    void addCategorySwitch(SectionCard* flight);
    void addDateField(SectionCard* flight);
    void addAircraftFields(SectionCard* flight);
    SectionCard* timesCard();
    SectionCard* countsCard();
    QString savedText(const QString& key) const;
    qint64 minutesOf(LogColumn column) const;

    Repo& repo_;
    QString userId_;
    LogEntryEditorOptions options_;
    bool correction_ = false;
    bool sim_ = false;
    LogCategory category_ = LogCategory::helicopter;
    QString date_;
    std::map<QString, QLineEdit*> text_;
    std::map<LogColumn, QLineEdit*> minutes_;
    std::map<LogCount, qint64> counts_;
    std::map<LogCount, QLabel*> countLabels_;
};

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
