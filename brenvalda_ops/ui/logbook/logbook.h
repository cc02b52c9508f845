#pragma once

// The pilot logbook screen: totals to date, the recent experience, a period of lines grouped
// by day with their details and line actions, the FCL.050 export; the shell's logbook section,
// the logbook row of a person's pages and the list of everyone's logbooks.

#include "logbook/logbook_entries.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>

class BottomSheet;
class Person;
class QPushButton;
class QVBoxLayout;
class RecordLookup;
class Repo;
class RepoBuilder;

// The local now of the screens; tests set a fixed one.
using LogbookNow = std::function<QDateTime()>;

struct LogPeriod {
    QString from;
    QString to;

    static LogPeriod lastDays(const QDate& today);
    static LogPeriod thisMonth(const QDate& today);
    static LogPeriod lastMonth(const QDate& today);
    static LogPeriod lastYear(const QDate& today);
    QString label() const;
    bool operator==(const LogPeriod&) const = default;
};

namespace LogbookTexts {

// "3 flights on 2 days · total 4:10", with " · simulator H:MM" when there is simulator time.
QString summary(const QList<LogbookLine>& lines);
// Minutes of APU running of the recorded flights behind the lines, each flight once.
qint64 apuMinutes(const QList<LogbookLine>& lines, const RecordLookup& lookup);
// The subtitle of a line row.
QString lineSubtitle(const LogbookLine& line);
// "2 landings · night 0:40 · APU mode 0:12".
QString periodSubtitle(const LogTotals& totals, qint64 apuMinutes);

} // namespace LogbookTexts

// The card of figures (object name "logbook-dashboard").
class LogbookDashboard : public QWidget {
    Q_OBJECT
public:
    explicit LogbookDashboard(const LogTotals& totals, QWidget* parent = nullptr);
};

struct LogbookScreenOptions {
    LogbookNow now = {};
    // Where an exported PDF is saved; a save dialog when empty, none to cancel.
    std::function<std::optional<QString>(QWidget*, const QString& fileName)> savePath = {};
};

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

    QWidget* build();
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

// The shell's logbook section: the signed-in person's logbook, or a hint while nobody is.
class LogbookTab : public QWidget {
    Q_OBJECT
public:
    explicit LogbookTab(Repo& repo, LogbookScreenOptions options = {}, QWidget* parent = nullptr);
};

// The row that opens a person's logbook; empty when the viewer may not see it.
QWidget* makeLogbookTile(Repo& repo, const Person& person, const LogbookNow& now = {});

class LogbookPeopleScreen : public QWidget {
    Q_OBJECT
public:
    explicit LogbookPeopleScreen(Repo& repo, LogbookScreenOptions options = {}, QWidget* parent = nullptr);

private:
    Repo& repo_;
    LogbookScreenOptions options_;
    QString search_;
    RepoBuilder* builder_;
};

// The local day of a now function (the local clock without one).
QDate logbookToday(const LogbookNow& now);
