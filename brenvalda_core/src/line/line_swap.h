#pragma once

// Seat problems of line flights (more booked than seats, or a seat flag from the booking
// server), the seats the helicopters of a flight's legs offer, and which helicopter flies
// each leg of a line flight.

#include "line/booking.h"
#include "mb/mb_definition.h"
#include "model/activity.h"
#include "model/base.h"
#include "model/duty.h"
#include "model/roster.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

// One helicopter change during a roster shift: from that local time on, that helicopter.
struct HeliTime {
    QString time;
    QString helicopterId;
    bool operator==(const HeliTime&) const = default;
};

// The helicopter of a shift at a time and the stamp of the field it was read from.
struct HeliAt {
    std::optional<QString> helicopterId;
    std::optional<QString> stamp;
    bool operator==(const HeliAt&) const = default;
};

namespace RosterHelicopterTimes {

// The entries of the map field "heliAt" whose key is two digits, ":" and two digits and whose
// value is a non-empty text, in stored order.
QList<HeliTime> helicopterTimes(const Roster& roster);
// At a local time "HH:MM": the change with the latest time not after it (text order) and the
// stamp of "heliAt"; before every change, the roster's own helicopter and the stamp of
// "helicopterId".
HeliAt helicopterAt(const Roster& roster, const QString& time);

} // namespace RosterHelicopterTimes

enum class LegHeliSource { terminal, flight, roster, duty };
QString label(LegHeliSource source);

// The helicopter chosen for one leg of a line flight and who chose it.
struct LegHelicopter {
    std::optional<QString> helicopterId;
    LegHeliSource source = LegHeliSource::flight;
    std::optional<QString> stamp;

    std::optional<QDateTime> changedAt() const;
};

namespace LineHelicopterLookups {

// Active activities whose operation is "line" in any letter case; of one base when given.
QList<Activity> lineActivities(const RecordLookup& lookup, const std::optional<QString>& baseId = std::nullopt);
QList<Base> lineBases(const RecordLookup& lookup);
std::optional<QString> lineFlightBaseId(const RecordLookup& lookup, const LineFlight& flight);
bool isLineDuty(const RecordLookup& lookup, const Duty& duty);
// The latest decision by stamp among the terminal's switch, the flight, the roster and the
// duty of the leg.
LegHelicopter legHelicopter(const RecordLookup& lookup, const LineFlight& flight, int index);
std::optional<MbDefinition> legDefinition(const RecordLookup& lookup, const LineFlight& flight, int index,
                                          const QString& helicopterId);

} // namespace LineHelicopterLookups

namespace LineFlightSwap {

// The busiest leg's count, else adults and children.
int peakSeatsTaken(const LineFlight& flight);
// Passengers above the seats; 0 for a cancelled or flown flight.
int overbooked(const LineFlight& flight);

} // namespace LineFlightSwap

struct SwapIssue {
    LineFlight flight;
    int overbooked = 0;
    QString seatsFlag;

    QString text() const;
};

namespace LineSwapLookups {

QList<SwapIssue> swapIssues(const RecordLookup& lookup, const QDateTime& from);

} // namespace LineSwapLookups

// How many cabin seats the helicopters flying a flight's legs offer.
struct LineSeating {
    QStringList helicopterIds;
    std::optional<int> maxPax;
    std::optional<QString> problem;

    static LineSeating of(const RecordLookup& lookup, const LineFlight& flight);
};
