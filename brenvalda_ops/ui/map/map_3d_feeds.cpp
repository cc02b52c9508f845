/*
 * Turns the map's records and screen state into what the 3D page draws: a list of map features,
 * one JSON object per located helicopter, and coordinate pairs for the landing pads. features()
 * and helis() work everything out afresh from their arguments and keep nothing between calls. The
 * pads go through HelipadCache, which runs helipads() only when its key differs from the last one.
 * Inside features() the helicopters must come before the missions, because their positions are
 * collected there and read again to start the mission lines.
 */
#include "ui/map/map_3d_feeds.h"
#include "ui/theme/map_look.h"

#include "comms/comms_lookups.h"
#include "duty/tasking.h"
#include "flight/flight_log.h"
#include "model/landing_site.h"
#include "ui/map/landing_site_layer.h"
#include "ui/map/mission_layer.h"
#include "ui/map/planned_layers.h"

#include <QHash>

namespace Map3dFeeds {

QList<MapFeature> features(const RecordLookup& store, const FeatureInputs& in)
{
    const MapLook& look = MapLook::current();
    const QColor cyan = look.accent, amber = look.amber;
    QList<MapFeature> out;
    for (const BasePlace& place : in.places) {
        const QString baseId = place.base.id();
        // The callback is optional: without it the buildings are left out, and calling an empty
        // std::function would throw.
        if (in.buildingsOf)
            for (const SiteBuilding& b : in.buildingsOf(place)) {
                const bool edited = in.buildingBaseId == baseId && in.buildingId == b.id;
                // The main building carries the bare base id, so a tap on it gives the same id as
                // the base marker. Others get a suffix: building "h2" of base "b1" becomes
                // "b1#h2".
                out << MapFeature{.kind = QStringLiteral("base-building"),
                                  .id = b.id == u"main" ? baseId : baseId + QLatin1Char('#') + b.id,
                                  .polygon = MapBases::baseFootprint(b.centre, b.length, b.rotation, b.width),
                                  .color = edited ? amber : MapBases::buildingColour(b.kind),
                                  .label = b.name, .h = heightMetres(b.kind)};
            }
        MapFeature base{.kind = QStringLiteral("base"), .id = baseId, .point = place.point, .color = cyan,
                        .label = place.base.name(), .r = 7};
        // An unset focusId equals no id, so without a focus no base gets the ring.
        if (in.focusId == baseId) base.ring = amber;
        out << base;
    }
    if (in.sitesOn)
        for (const LandingSite& site : LandingSiteLayer::mapSites(store)) {
            // Both coordinates are optional, so this test has to stay ahead of the dereferences
            // below.
            if (!site.lat() || !site.lon() || in.hiddenKinds.contains(site.kind())) continue;
            out << MapFeature{.kind = QStringLiteral("site"), .id = site.id(), .point = GeoPoint{*site.lat(), *site.lon()},
                              .color = LandingSiteLayer::kindColor(site.kind()), .label = site.displayName(), .r = 4};
        }
    // Filled in the helicopter loop and handed to MissionLayer::from() further down. A helicopter
    // without a fix never enters it.
    QHash<QString, GeoPoint> aircraft;
    for (const Craft& c : in.crafts) {
        if (!c.fix) continue;
        const QString id = c.helicopter.id();
        aircraft.insert(id, c.fix->point());
        MapFeature heli{.kind = QStringLiteral("heli"), .id = id, .point = c.fix->point(), .color = c.colour(),
                        .label = c.helicopter.registration(), .r = 8};
        // Focus wins over duty: a helicopter that is both gets the amber ring.
        if (in.focusId == id) heli.ring = amber;
        else if (in.dutyHelicopterId == id) heli.ring = look.duty;
        out << heli;
    }
    for (const Tasking& t : TaskingLookups::taskings(store, {.activeOnly = true})) {
        QList<GeoPoint> line;
        for (const TaskPoint& p : t.points()) line << p.point();
        // A line needs two ends, so a tasking with one point or none adds no feature.
        if (line.size() >= 2)
            out << MapFeature{.kind = QStringLiteral("tasking"), .line = line, .color = cyan, .width = 3};
    }
    if (in.planned)
        for (const Tasking& t : TaskingLookups::plannedTaskings(store, in.now)) {
            const QList<GeoPoint> line = PlannedMap::plannedLine(store, t);
            if (line.size() >= 2)
                out << MapFeature{.kind = QStringLiteral("planned"), .line = line, .color = look.lilac,
                                  .width = 2.5, .dash = true};
        }
    for (const ChatMessage& m : OpenMissions::openMissions(store, in.now)) {
        const auto mission = m.mission();
        if (!mission || !mission->position) continue;
        const GeoPoint at{mission->position->lat, mission->position->lon};
        // The line is drawn only when a start is found; the mission's marker below is added either
        // way.
        if (const auto start = MissionLayer::from(store, m, aircraft))
            out << MapFeature{.kind = QStringLiteral("mission-line"), .line = {*start, at}, .color = look.red,
                              .width = 2.4, .dash = true};
        out << MapFeature{.kind = QStringLiteral("mission"), .id = m.id(), .point = at, .color = look.red,
                          .label = mission->type, .r = 9};
    }
    out << in.replay;
    out << planFeatures(in.plan);
    if (in.here) out << MapFeature{.kind = QStringLiteral("here"), .point = in.here, .color = cyan, .r = 5};
    if (in.pick) out << MapFeature{.kind = QStringLiteral("pick"), .point = in.pick, .color = cyan, .r = 7};
    return out;
}

JsonArray helis(const QList<Craft>& crafts, const std::optional<QString>& dutyHelicopterId)
{
    JsonArray out;
    for (const Craft& c : crafts) {
        if (!c.fix) continue;
        const AircraftFix& fix = *c.fix;
        const std::optional<HeliType>& type = c.helicopter.type();
        // A helicopter without a type record still gets the model its own model name gives.
        std::optional<QString> model3d;
        // model3d stays empty without a type record, and forType() then has only the helicopter's
        // own model name to go by.
        if (type) model3d = type->model3d();
        const std::optional<HeliModel> model = HeliModels::forType(model3d, c.helicopter.model());
        JsonObject h;
        h["id"] = toJsonString(c.helicopter.id());
        h["reg"] = toJsonString(c.helicopter.registration());
        h["model"] = model ? Json(toJsonString(model->id)) : Json(nullptr);
        h["lat"] = fix.lat;
        h["lon"] = fix.lon;
        // Feet to metres: 1000 ft gives 304.8. Null covers both an aircraft on the ground and one
        // whose altitude is unknown, so 0 is not sent in place of a missing height.
        h["altM"] = fix.onGround || !fix.altitudeFt ? Json(nullptr) : Json(double(*fix.altitudeFt) * 0.3048);
        // A fix without a track is sent as 0, which cannot be told from a track of due north.
        h["hdg"] = fix.trackDeg.value_or(0);
        // On the ground the speed is forced to 0, even when the fix reports one.
        h["kt"] = fix.onGround ? 0.0 : fix.speedKt.value_or(0);
        // Whole milliseconds, rounded down also before 1970.
        h["at"] = std::int64_t(fix.at.toMSecsSinceEpoch());
        h["duty"] = dutyHelicopterId == c.helicopter.id();
        h["live"] = c.signal == CraftSignal::live;
        out.push_back(std::move(h));
    }
    return out;
}

JsonArray helipads(const RecordLookup& store, const QList<LandingSiteKind>& hidden)
{
    JsonArray out;
    for (const LandingSite& site : LandingSiteLookups::landingSites(store)) {
        const LandingSiteKind kind = site.kind();
        if (!site.lat() || !site.lon() || hidden.contains(kind)) continue;
        if (kind != LandingSiteKind::helipad && kind != LandingSiteKind::hospital) continue;
        out.push_back(JsonArray{*site.lat(), *site.lon()});
    }
    return out;
}

// The reference returned points into the cache: a later call with another revision or other hidden
// kinds replaces what it refers to.
const JsonArray& HelipadCache::of(const RecordLookup& store, std::uint64_t revision, const QList<LandingSiteKind>& hidden)
{
    // Keyed on the hidden kinds themselves: hiding hospitals instead of helipads keeps their number.
    const QString key = QString::number(revision) + QLatin1Char('|') + SiteKindFilters::format(hidden);
    // key_ starts unset and an unset optional differs from any string, so the first call always
    // builds. After that, the same revision and hidden kinds return the stored list without
    // reading the sites.
    if (key_ != key) {
        key_ = key;
        pads_ = helipads(store, hidden);
        ++builds_;
    }
    return pads_;
}

} // namespace Map3dFeeds
