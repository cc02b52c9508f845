/*
 * Finds a base's position, or nullopt when neither its coordinates nor its ICAO codes lead to one.
 */
#include "model/base_places.h"

#include "model/hangar.h"

std::optional<GeoPoint> BasePlaces::of(const Base& base)
{
    const auto lat = base.record().real("lat");
    const auto lon = base.record().real("lon");
    // One coordinate alone is ignored.
    if (lat && lon) return GeoPoint{*lat, *lon};
    for (const QString& icao : base.icaos())
        if (const auto point = BuiltInAirports::pointOf(icao)) return point;
    return std::nullopt;
}
