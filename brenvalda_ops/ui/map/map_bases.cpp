/*
 * Reads a base's record into a list of rotated rectangles and turns one edited rectangle back into
 * field changes. The corners from baseFootprint are what buildingAt tests a point against, so a
 * hit depends on the same centre, size and rotation as the footprint. The step functions return
 * new values for an edit, and savedBuilding writes length and width as it gets them, without
 * limits of its own. Nothing is kept between calls.
 */
#include "ui/map/map_bases.h"
#include "ui/theme/map_look.h"

#include "model/json_members.h"
#include "model/sync_record.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MapBases {

QList<SiteBuilding> buildingsOf(const Base& base, const GeoPoint& fallback)
{
    const SyncRecord& r = base.record();
    QList<SiteBuilding> list;
    SiteBuilding main;
    main.id = QStringLiteral("main");
    main.name = base.name();
    main.kind = BuildingKind::main;
    // Both coordinates must be present: a latitude without a longitude is ignored, so a stored
    // half is not mixed with the fallback.
    const auto lat = r.real("bldLat"), lon = r.real("bldLon");
    main.centre = lat && lon ? GeoPoint{*lat, *lon} : fallback;
    main.rotation = r.real("bldRot").value_or(0);
    main.length = r.real("bldLen").value_or(40);
    main.width = r.real("bldWid").value_or(24);
    main.scanId = r.str("bldScanId").value_or(QString());
    list.append(main);
    {
        for (const Json& entry : r.list("buildings")) {
            if (!entry.is_object()) continue;
            const JsonObject& o = entry.as_object();
            const QString id = JsonMembers::stringOr(o, "id");
            const auto blat = JsonMembers::real(o, "lat"), blon = JsonMembers::real(o, "lon");
            if (id.isEmpty() || !blat || !blon) continue;
            SiteBuilding b;
            b.id = id;
            b.name = JsonMembers::stringOr(o, "name");
            b.kind = parseBuildingKind(JsonMembers::stringOr(o, "kind"));
            b.centre = {*blat, *blon};
            b.rotation = JsonMembers::real(o, "rot").value_or(0);
            b.length = JsonMembers::real(o, "len").value_or(40);
            b.width = JsonMembers::real(o, "wid").value_or(24);
            b.scanId = JsonMembers::stringOr(o, "scanId");
            list.append(b);
        }
    }
    return list;
}

QList<GeoPoint> baseFootprint(const GeoPoint& centre, double length, double rotation, double width)
{
    // x runs along the length and y along the width, in metres. With length 40, width 24 and
    // rotation 0 the first corner (20, -12) gives north -12 and east -20, the south-west one; the
    // rest follow clockwise. At rotation 90 that corner gives north 20 and east -12, so the west
    // end has turned to the north.
    const double hl = length / 2, hw = width / 2;
    const double c = std::cos(rotation * std::numbers::pi / 180), s = std::sin(rotation * std::numbers::pi / 180);
    // A degree of longitude shrinks with the cosine of the latitude: at 60° it is 55660 m, against
    // 111320 m for a degree of latitude.
    const double eastScale = 111320 * std::cos(centre.lat * std::numbers::pi / 180);
    QList<GeoPoint> corners;
    for (const auto& [x, y] : {std::pair{hl, -hw}, {hl, hw}, {-hl, hw}, {-hl, -hw}}) {
        const double north = x * s + y * c;
        const double east = -x * c + y * s;
        corners.append({centre.lat + north / 111320, centre.lon + east / eastScale});
    }
    return corners;
}

QColor buildingColour(BuildingKind kind, bool edited)
{
    using namespace MapStyleTable;
    // The edited colour wins over the kind.
    if (edited) return QColor::fromRgba(buildingEdited);
    switch (kind) {
    case BuildingKind::main: return QColor::fromRgba(buildingMain);
    case BuildingKind::hangar: return QColor::fromRgba(buildingHangar);
    case BuildingKind::crew: return QColor::fromRgba(buildingCrew);
    case BuildingKind::storage: return QColor::fromRgba(buildingStorage);
    case BuildingKind::parking: return QColor::fromRgba(buildingParking);
    case BuildingKind::apron: return QColor::fromRgba(buildingApron);
    case BuildingKind::other: break;
    }
    return QColor::fromRgba(buildingOther);
}

std::optional<BuildingHit> buildingAt(const GeoPoint& point, const QList<BasePlace>& places)
{
    for (const BasePlace& place : places) {
        // The base's point stands in for a missing main position, so an unplaced main building can
        // be hit around the pin. Where buildings of two bases overlap, the base earlier in the
        // list wins.
        const QList<SiteBuilding> buildings = buildingsOf(place.base, place.point);
        // The one drawn on top wins: added buildings from the last back, then the main one.
        for (auto b = buildings.crbegin(); b != buildings.crend(); ++b) {
            const QList<GeoPoint> ring = baseFootprint(b->centre, b->length, b->rotation, b->width);
            bool inside = false;
            for (qsizetype i = 0; i < ring.size(); ++i) {
                // The corner before the first is the last one, which closes the ring.
                const GeoPoint& p = ring[(i + ring.size() - 1) % ring.size()];
                const GeoPoint& q = ring[i];
                // The first test lets through only edges whose ends lie on different sides of the
                // point's latitude, so the division below cannot be by zero. Each edge crossed to
                // the east of the point flips the result.
                if ((point.lat < q.lat) != (point.lat < p.lat)
                    && point.lon < q.lon + (p.lon - q.lon) * (point.lat - q.lat) / (p.lat - q.lat))
                    inside = !inside;
            }
            if (inside) return BuildingHit{place.base, *b};
        }
    }
    return std::nullopt;
}

// fmod keeps the sign of its first argument, hence the second round: 5 with a step of -15 gives
// -10, then 350. 350 with a step of 15 gives 5.
double turned(double rotation, double step) { return std::fmod(std::fmod(rotation + step, 360) + 360, 360); }

// A step past a limit stops at it: 195 with a step of 10 gives 200.
double lengthened(double length, double step) { return std::clamp(length + step, 8.0, 200.0); }

double widened(double width, double step) { return std::clamp(width + step, 8.0, 120.0); }

FieldChanges savedBuilding(const Base& base, const SiteBuilding& b)
{
    // Five decimals of latitude are steps of about 1.1 m; 47.1234567 becomes 47.12346.
    const auto round5 = [](double v) { return std::round(v * 100000) / 100000; };
    const double rotation = std::fmod(std::fmod(b.rotation, 360) + 360, 360);
    FieldChanges changes;
    if (b.id == QLatin1String("main")) {
        changes.set(QStringLiteral("bldLat"), Json(round5(b.centre.lat)));
        changes.set(QStringLiteral("bldLon"), Json(round5(b.centre.lon)));
        changes.set(QStringLiteral("bldRot"), Json(rotation));
        changes.set(QStringLiteral("bldLen"), Json(b.length));
        changes.set(QStringLiteral("bldWid"), Json(b.width));
        // Set even when the scan id is empty, whereas an added building leaves the key out.
        changes.set(QStringLiteral("bldScanId"), toJson(b.scanId));
        return changes;
    }
    JsonObject entry{{"id", toJson(b.id)}, {"name", toJson(b.name)}, {"kind", toJson(key(b.kind))},
                     {"lat", round5(b.centre.lat)}, {"lon", round5(b.centre.lon)}, {"rot", rotation},
                     {"len", b.length}, {"wid", b.width}};
    if (!b.scanId.isEmpty()) entry["scanId"] = toJson(b.scanId);
    JsonArray list;
    bool placed = false;
    // The field is replaced as a whole, so the other entries are copied as stored, including those
    // that buildingsOf skips.
    for (const Json& old : base.record().list("buildings")) {
        if (old.is_object() && JsonMembers::stringOr(old.as_object(), "id") == b.id) {
            list.push_back(entry);
            placed = true;
        } else {
            list.push_back(old);
        }
    }
    if (!placed) list.push_back(entry);
    changes.set(QStringLiteral("buildings"), Json(list));
    return changes;
}

} // namespace MapBases
