#pragma once

// Flights planned for later on the operational map: their lines and numbered points in lilac,
// and the map buttons of the Flight tab's planned flights opening the map on them.

#include "ui/widgets/map_layers.h"
#include "ui/theme/map_look.h"

#include <QDateTime>
#include <QSet>

#include <functional>
#include <optional>

class Repo;
class RecordLookup;
class Tasking;

namespace PlannedMap {

// Where the flight starts (the helicopter's planned start unless it is unknown), then its points.
QList<GeoPoint> plannedLine(const RecordLookup& lookup, const Tasking& tasking);
// "14:30 05/03", or "any time 05/03", in local time.
QString plannedWhen(const Tasking& tasking);
// The earliest waiting flight of each helicopter that is not flying a tasking now.
QSet<QString> nextPlannedIds(const RecordLookup& lookup, const QDateTime& now);
// Some active tasking has a weather brief that says no-go or marginal (the planning button's
// dot).
bool weatherWarning(const RecordLookup& lookup);

using MenuCallback = std::function<void(const Tasking& tasking, QPoint globalPosition)>;

struct LayerInputs {
    QDateTime now;
    // The tasking loaded into the plan, drawn by the plan instead.
    std::optional<QString> editingId{};
    MenuCallback onMenu{};
    // Only these flights; all waiting flights when none.
    std::optional<QSet<QString>> keep{};
    std::optional<QString> selected{};
};

// [line layer, marker layer]; empty when no flight is left to draw.
QList<MapLayer> plannedLayers(const RecordLookup& lookup, const LayerInputs& inputs);

// The map page of one planned flight, for the Flight tab's map buttons.
void installFlightTabHook(Repo& repo);

} // namespace PlannedMap

