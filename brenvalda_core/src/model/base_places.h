#pragma once

#include "model/base.h"
#include "model/geo_point.h"

#include <optional>

namespace BasePlaces {

// The base's "lat" and "lon" when both are numbers; else the built-in position of the first of
// its ICAO codes that the aerodrome table knows.
std::optional<GeoPoint> of(const Base& base);

} // namespace BasePlaces
