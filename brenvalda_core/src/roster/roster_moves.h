#pragma once

#include "model/record_lookup.h"
#include "model/roster.h"
#include "model/shift.h"

#include <QList>
#include <QString>

#include <optional>

// A person's own hours on a shift, stored as from + "-" + until in "t." + person id.
struct RosterTime {
    QString from;
    QString until;

    // 00:00 to 23:59 with two-digit hours.
    static bool valid(QStringView text);
    // A text of exactly two "-"-separated sides; a side that is no valid time reads as not
    // set; nullopt when neither side is set or the value is no text.
    static std::optional<RosterTime> parse(const Json& value);
    // "07:30-16:00", "from 07:30" or "until 16:00".
    QString label() const;
    // What writers store; nullopt (clear the field) when both sides are empty.
    std::optional<QString> stored() const;

    bool operator==(const RosterTime&) const = default;
};

namespace RosterPersonTimes {

// "t." + person id.
QString timeKey(const QString& personId);
std::optional<RosterTime> timeOf(const Roster& roster, const QString& personId);

} // namespace RosterPersonTimes

// A helicopter flown from one base to another between two of its shifts.
struct HeliMove {
    QString heliId;
    // The day and shift of the shift that arrives at the new base.
    QString date;
    Shift shift = Shift::day;
    QString fromBaseId;
    QString toBaseId;

    // HeliMoves::shiftKey of the arrival.
    QString key() const;
    bool operator==(const HeliMove&) const = default;
};

// The moves of one shift.
struct ShiftMoves {
    QString key;
    QList<HeliMove> moves;
    bool operator==(const ShiftMoves&) const = default;
};

namespace HeliMoves {

// date + "|" + shift key.
QString shiftKey(const QString& date, Shift shift);
// The moves arriving on the days from `from` to `to` (both included), from the regular
// shifts with an activity, a date and a base; earlier shifts count as departures. By date,
// then day before night, then helicopter.
QList<HeliMove> of(const RecordLookup& lookup, const QString& from, const QString& to);
// The moves grouped by shift key, keys in order of first appearance.
QList<ShiftMoves> byShift(const QList<HeliMove>& moves);

} // namespace HeliMoves
