#pragma once

// What the map hands to the 3D page: its objects as features (bases and their buildings, sites,
// aircraft, taskings, planned flights, missions, the replayed flight, the route being planned and the marked
// points), the helicopters with their models, and the helipads, kept until the store or the
// hidden site kinds change.

#include "duty/tasking.h"
#include "model/geo_point.h"
#include "model/kinds.h"
#include "ui/shared/map/map_aircraft.h"
#include "ui/map/map_bases.h"
#include "ui/map/map_features.h"
#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class RecordLookup;
struct TaskPoint;

namespace Map3dFeeds {

struct FeatureInputs {
    QList<BasePlace> places;
    // The buildings of a base place as drawn now (a building being placed where it is put).
    std::function<QList<SiteBuilding>(const BasePlace&)> buildingsOf{};
    std::optional<QString> buildingBaseId{};
    QString buildingId = QStringLiteral("main");
    std::optional<QString> focusId{};
    bool sitesOn = true;
    QList<LandingSiteKind> hiddenKinds{};
    // The aircraft with a fix that the map plots.
    QList<Craft> crafts{};
    std::optional<QString> dutyHelicopterId{};
    // Planned flights shown, or the next flight of each helicopter.
    bool planned = false;
    QDateTime now{};
    // The features of the flight being replayed, after the missions.
    QList<MapFeature> replay{};
    QList<TaskPoint> plan{};
    std::optional<GeoPoint> here{};
    std::optional<GeoPoint> pick{};
};

QList<MapFeature> features(const RecordLookup& store, const FeatureInputs& inputs);

// One entry per aircraft with a fix: id, registration, model, position, altitude in metres
// (null on the ground), track, speed, fix time, duty and live.
JsonArray helis(const QList<Craft>& crafts, const std::optional<QString>& dutyHelicopterId);

// [lat, lon] of every helipad and hospital site with a position whose kind is not hidden.
JsonArray helipads(const RecordLookup& store, const QList<LandingSiteKind>& hidden);

// The helipads again only when the store's revision or the hidden kinds themselves changed.
class HelipadCache {
public:
    const JsonArray& of(const RecordLookup& store, std::uint64_t revision, const QList<LandingSiteKind>& hidden);
    int builds() const { return builds_; }

private:
    std::optional<QString> key_;
    JsonArray pads_;
    int builds_ = 0;
};

} // namespace Map3dFeeds
