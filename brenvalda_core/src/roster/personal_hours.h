#pragma once

#include "logbook/logbook_entries.h"
#include "model/duty.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// One person's duty figures for one calendar year (the profile's duty time page).
class PersonalYear
{
public:
    PersonalYear(const RecordLookup& store, QString userId, int year);

    // The duties of the year the person crewed, by "date" text.
    const QList<Duty>& duties() const;
    qint64 dutyMinutes() const;
    QString from() const { return QString::number(year_) + QStringLiteral("-01-01"); }
    QString to() const { return QString::number(year_) + QStringLiteral("-12-31"); }
    int dutyDays() const;
    int dayShifts() const;
    int nightShifts() const;
    int extraDuties() const;
    // The person's logbook lines of the year.
    const QList<LogbookLine>& lines() const;
    // The totals of the year's lines of that category (no opening totals).
    LogTotals flight(LogCategory category) const;

    // Whole minutes of duty time of one duty, in local time (so a duty across a daylight
    // saving change is an hour shorter or longer).
    qint64 minutesOf(const Duty& duty) const;

    // The years to offer for the person, newest first; always the current year.
    static QList<int> years(const RecordLookup& store, const QString& userId, std::optional<int> currentYear = std::nullopt);

private:
    const RecordLookup& store_;
    QString userId_;
    int year_;
    mutable std::optional<QList<Duty>> duties_;
    mutable std::optional<qint64> minutes_;
    mutable std::optional<QList<LogbookLine>> lines_;
};

namespace PersonalHours {

// The person sits in a crew seat of the duty or among its other crew.
bool crewed(const Duty& duty, const QString& userId);

} // namespace PersonalHours
