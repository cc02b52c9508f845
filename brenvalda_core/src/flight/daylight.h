#pragma once

// Sun elevation by the general solar position formulas; good to a fraction of a degree, which
// is all the day/night switches (display look, night legs) need.

#include "model/geo_point.h"

#include <QDateTime>

namespace Daylight {

// Elevation of the sun above the horizon in degrees at a point (degrees, east positive) and an
// instant (taken in UTC).
double sunElevation(double latitude, double longitude, const QDateTime& time);

// True when the sun is more than 6 degrees below the horizon (end of civil twilight). An
// elevation that cannot be computed counts as day.
bool isNight(double latitude, double longitude, const QDateTime& time);

inline double sunElevation(const GeoPoint& point, const QDateTime& time)
{
    return sunElevation(point.lat, point.lon, time);
}

inline bool isNight(const GeoPoint& point, const QDateTime& time) { return isNight(point.lat, point.lon, time); }

} // namespace Daylight
