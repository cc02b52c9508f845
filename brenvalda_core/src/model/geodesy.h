#pragma once

#include "model/geo_point.h"

namespace Geodesy {

// Distance on the WGS-84 ellipsoid in metres (Vincenty's inverse formula); NaN for nearly
// antipodal points, where the iteration does not converge.
double distanceMetres(const GeoPoint& a, const GeoPoint& b);

} // namespace Geodesy
