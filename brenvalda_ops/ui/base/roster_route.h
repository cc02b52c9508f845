#pragma once

// The route of a shift as text, where the crew sees it: on the mark of a roster cell
// (route_mark) and on the card of the day's route (route_of_day_card).

#include "duty/preset_route.h"

#include <QString>
#include <QStringList>

namespace RosterRouteText {
// The points as "1.  LID 12  A" for landings and "      via B" for via points.
QStringList pointLines(const PresetRoute& route);
// "A → B" of the points' labels.
QString label(const PresetRoute& route);
} // namespace RosterRouteText
