#pragma once

// One line written by hand: a new flight or simulator session, the edit of a hand line, or the
// correction of a generated line, which stores only what differs from the flight.

#include "logbook/logbook_entries.h"

#include <QWidget>

#include <map>
#include <optional>

class QLineEdit;
class QLabel;
class PageScaffold;
class Repo;
class SectionCard;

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
