#pragma once

// The operation centre's open missions on the operational map: an objective pin with a short
// label at each mission's position, a dashed approach line from the aircraft (or the base)
// that serves it, and the marks drawn on the mission's map.

#include "comms/comms.h"
#include "ui/theme/map_look.h"
#include "model/geo_point.h"
#include "ui/widgets/map_layers.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class RecordLookup;

namespace MissionLayer {

// Open missions of the last 24 hours (and untimed ones) whose sheet reads and has a position.
QList<ChatMessage> shownMissions(const RecordLookup& store, const QDateTime& now);
// Where the approach line starts: the serving aircraft as drawn, else its base, else the
// mission's base; none without any.
std::optional<GeoPoint> from(const RecordLookup& store, const ChatMessage& message, const QHash<QString, GeoPoint>& aircraft);
// "Type · 2 pt · I-ABCD" of the parts the mission has.
QString label(const RecordLookup& store, const ChatMessage& message);
// The priority's colour at 0.9, the mission red without a priority.
QColor labelColour(const CocMission& mission);

struct Inputs {
    QDateTime now;
    // The drawn aircraft's positions by helicopter id.
    QHash<QString, GeoPoint> aircraft{};
    std::function<void(const ChatMessage&, QPoint global)> onOptions{};
};

// Empty without a mission to show; else the approach lines, each mission's marks and the pins.
QList<MapLayer> layers(const RecordLookup& store, const Inputs& inputs);

} // namespace MissionLayer
