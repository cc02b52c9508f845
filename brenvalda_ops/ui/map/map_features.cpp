/*
 * Turns map objects into GeoJSON. mapFeatureCollection drops features without a usable shape
 * before it calls toJson, which writes exactly one geometry for each feature. planFeatures makes
 * such features from a planned route, in the colours of the current look.
 */
#include "ui/map/map_features.h"
#include "ui/theme/map_look.h"

#include "duty/tasking.h"

namespace {

// GeoJSON puts the longitude first.
JsonArray mapFeaturesLonLat(const GeoPoint& p) { return JsonArray{p.lon, p.lat}; }

} // namespace

QString MapFeature::hex(const QColor& colour)
{
    // Each channel is padded to two digits: 7, 160, 255 gives "#07a0ff".
    return QStringLiteral("#%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'));
}

JsonObject MapFeature::toJson() const
{
    JsonObject properties;
    // The leading :: is needed, because the member toJson hides the free functions of that name.
    properties["kind"] = ::toJson(kind);
    properties["color"] = ::toJson(hex(color));
    if (!label.isEmpty()) properties["label"] = ::toJson(label);
    JsonObject geometry;
    // An area goes before a point, and a point before a line, when more than one is filled.
    if (!polygon.isEmpty()) {
        properties["id"] = ::toJson(id);
        properties["h"] = h;
        JsonArray ring;
        for (const GeoPoint& p : polygon) ring.push_back(mapFeaturesLonLat(p));
        // GeoJSON wants a closed ring, so the first corner is repeated: three corners give four
        // positions.
        ring.push_back(mapFeaturesLonLat(polygon.first()));
        geometry["type"] = "Polygon";
        geometry["coordinates"] = JsonArray{ring};
    } else if (!point) {
        properties["width"] = width;
        if (dash) properties["dash"] = true;
        JsonArray coordinates;
        for (const GeoPoint& p : line) coordinates.push_back(mapFeaturesLonLat(p));
        geometry["type"] = "LineString";
        geometry["coordinates"] = coordinates;
    } else {
        properties["id"] = ::toJson(id);
        properties["r"] = r;
        if (ring) properties["ring"] = ::toJson(hex(*ring));
        geometry["type"] = "Point";
        geometry["coordinates"] = mapFeaturesLonLat(*point);
    }
    return JsonObject{{"type", "Feature"}, {"properties", properties}, {"geometry", geometry}};
}

JsonObject mapFeatureCollection(const QList<MapFeature>& features)
{
    JsonArray out;
    for (const MapFeature& f : features) {
        const bool area = f.polygon.size() >= 3;
        // A polygon with too few corners also rules out the line, since toJson would write it as
        // an area.
        const bool line = !f.point && f.polygon.isEmpty() && f.line.size() >= 2;
        if (f.point || line || area) out.push_back(f.toJson());
    }
    return JsonObject{{"type", "FeatureCollection"}, {"features", out}};
}

QList<MapFeature> planFeatures(const QList<TaskPoint>& points)
{
    const QColor cyan = MapLook::current().accent;
    QList<MapFeature> out;
    if (points.size() >= 2) {
        MapFeature line{.kind = QStringLiteral("plan-line"), .color = cyan, .width = 3, .dash = true};
        for (const TaskPoint& p : points) line.line << p.point();
        out << line;
    }
    for (qsizetype i = 0; i < points.size(); ++i) {
        const TaskPoint& p = points[i];
        const QString name = p.routeName();
        // Fly-over points count in the numbering though they show no number: A, a fly-over B and C
        // become "1 A", "B" and "3 C". The name is filled in last, so a percent sign in it is not
        // taken for a placeholder.
        out << MapFeature{.kind = QStringLiteral("plan"), .id = QStringLiteral("plan-%1").arg(i), .point = p.point(),
                          .color = cyan, .label = p.via ? name : QStringLiteral("%1 %2").arg(i + 1).arg(name),
                          .r = p.via ? 4.0 : 7.0, .ring = MapLook::current().bright};
    }
    return out;
}
