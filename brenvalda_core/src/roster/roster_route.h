#pragma once

// The route a roster shift carries, the legs written from it, and the flight-plan brush that
// paints a preset route onto a helicopter's days as planned flights.

#include "duty/preset_route.h"
#include "duty/tasking.h"
#include "model/duty.h"
#include "model/record_lookup.h"
#include "model/roster.h"
#include "roster/roster_paint.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace RosterRoute {

// "routeId" when it is a non-empty text.
std::optional<QString> idOf(const Roster& roster);
// The preset route of the roster, none when it names no existing route.
std::optional<PresetRoute> routeOf(const RecordLookup& lookup, const std::optional<Roster>& roster);

// "tasking:roster-<route>-<helicopter>-<date>", every character of the two ids outside
// A-Z, a-z and 0-9 replaced by "_".
QString paintedFlightId(const QString& routeId, const QString& helicopterId, const QString& date);

// The route's "time" when it reads "hh:mm".
std::optional<QString> timeOf(const PresetRoute& route);

// One day of the flight-plan brush. None when the day was planned, painted out or left as it
// was; otherwise why it was not planned: "that day is over", "in maintenance that day" or
// "the flight has no route". now gives today and the local planned time.
std::optional<QString> paintFlightPlan(RecordLookup& lookup, const QString& date, const PresetRoute& route,
                                       const std::optional<QString>& helicopterId, BrushMode mode,
                                       const QDateTime& now = QDateTime::currentDateTime());

// The route's landings as legs of the duty's open flight (a new flight when there is none);
// the number of legs written.
int addRouteToFlightPlan(RecordLookup& lookup, const Duty& duty, const PresetRoute& route,
                         const QDateTime& now = QDateTime::currentDateTime());

// Sets the shift's route (none clears it); the record is made, or brought back, with its key
// fields.
void setRoute(RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift,
              const std::optional<QString>& routeId);

} // namespace RosterRoute
