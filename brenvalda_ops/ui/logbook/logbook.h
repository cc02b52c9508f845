#pragma once

// What the logbook's screens share: the period shown, the texts of lines and periods, the local
// day, the screen's options, and the logbook row of a person's pages.

#include "logbook/logbook_entries.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class Person;
class RecordLookup;
class Repo;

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

struct LogbookScreenOptions {
    LogbookNow now = {};
    // Where an exported PDF is saved; a save dialog when empty, none to cancel.
    std::function<std::optional<QString>(QWidget*, const QString& fileName)> savePath = {};
};

// The row that opens a person's logbook; empty when the viewer may not see it.
QWidget* makeLogbookTile(Repo& repo, const Person& person, const LogbookNow& now = {});

// The local day of a now function (the local clock without one).
QDate logbookToday(const LogbookNow& now);
