#pragma once

// A position in degrees on WGS84.
struct GeoPoint {
    double lat = 0;
    double lon = 0;

    bool operator==(const GeoPoint&) const = default;
};
