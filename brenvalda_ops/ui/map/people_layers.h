#pragma once

// People, travel and equipment on the operational map: colleagues who share their position and
// this device's own, crew trips under way or to come as lines between their places, and the
// places where equipment is kept.

#include "flight/flight_log.h"
#include "maintenance/gear.h"
#include "model/geo_point.h"
#include "travel/travel.h"
#include "ui/widgets/map_layers.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SpriteCache;

class LiveLocation;
class RecordLookup;

namespace MapPeople {

// Empty for none, else the local hh:mm of a UTC time.
QString timeText(const std::optional<QDateTime>& time);
// The first letters of the first two words, upper-cased.
QString initials(const QString& name);

struct PeopleInputs {
    QDateTime now;
    // The signed-in user: their own shared record is drawn as the own dot, not as a colleague.
    QString me{};
    // This device's latest fix, none before the first one.
    std::optional<TrackPoint> ownFix{};
    bool sharing = false;
    std::function<void(const LiveLocation&, QPoint global)> onOptions{};
    // Where the colleagues' pins are kept as pictures, drawn once for what they show (the map
    // draws them again with every beat of a mark beside them); painted each time without.
    SpriteCache* sprites = nullptr;
};

// The accuracy circle of the own fix (when it has an accuracy above 0), then the colleagues'
// pins and the own dot; the marker layer is always there.
QList<MapLayer> peopleLayers(const RecordLookup& store, const PeopleInputs& inputs);
// The full name of a user, or "Colleague".
QString colleagueName(const RecordLookup& store, const QString& userId);
// The lines of a colleague's details, joined by line breaks.
QString colleagueDetails(const LiveLocation& location);

struct MapTrip {
    GeoPoint from;
    GeoPoint to;
    Trip trip;
};

// Accepted and booked trips not over by today whose two ends are bases or simulators with a
// position, at different places.
QList<MapTrip> mapTrips(const RecordLookup& store, const QString& today);
// Labels of repeated journeys between the same two places stack 0.06° southwards.
double labelOffset(const QList<MapTrip>& trips, qsizetype index);
// Started on or before today and not yet over.
bool underWay(const Trip& trip, const QString& today);
// "Name · dd/mm" ("?" without a traveller record).
QString tripLabel(const RecordLookup& store, const Trip& trip);
// The label's menu title: the traveller's name, or "Trip".
QString tripTitle(const RecordLookup& store, const Trip& trip);
QList<MapLayer> travelLayers(const RecordLookup& store, const QString& today,
                             std::function<void(const Trip&, QPoint global)> onOptions = {});

struct GearGroup {
    GeoPoint at;
    QList<GearItem> items;
};

// Live items with a place, grouped by place in the order the places first occur.
QList<GearGroup> mapGear(const RecordLookup& store);
// The most severe first flag among the items; none when no item is flagged.
std::optional<GearSeverity> worst(const RecordLookup& store, const QList<GearItem>& items, const QString& today);
QColor gearColour(std::optional<GearSeverity> severity);
// The one type name of the items in capitals, else "GEAR".
QString gearTitle(const RecordLookup& store, const QList<GearItem>& items);
// "Item" without a type, else the item's label.
QString gearItemLabel(const RecordLookup& store, const GearItem& item);
// Empty while zoomed out (below zoom 8) or without equipment on the map.
QList<MapLayer> gearLayers(const RecordLookup& store, bool zoomedOut, const QString& today,
                           std::function<void(const GearGroup&, QPoint global)> onOptions = {});
// The first six items of a group get an entry in its menu.
constexpr int gearMenuItems = 6;

} // namespace MapPeople
