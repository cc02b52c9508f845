#include "model/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Known distances on the ellipsoid: a minute of latitude near 45° is about a nautical mile,
// a degree of longitude shrinks with the latitude (the geodesic a little shorter than the
// parallel), and Naples to Bari is about 220 km.
TEST(Geodesy, DistanceOnTheEllipsoid)
{
    struct Case {
        GeoPoint a, b;
        double metres, tolerance;
    };
    const Case cases[] = {
        {{45, 10}, {45 + 1.0 / 60, 10}, 1852, 2},
        {{45, 10}, {45, 10}, 0, 0},
        {{0, 0}, {0, 1}, 111319.49, 0.01},
        {{60, 0}, {60, 1}, 55799.47, 0.5},
        {{40.85, 14.27}, {41.12, 16.87}, 220000, 3000},
        {{-33.9, 151.2}, {51.5, -0.1}, 16990000, 20000},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Geodesy::distanceMetres(c.a, c.b), c.metres, c.tolerance) << c.a.lat << ',' << c.a.lon;
        EXPECT_NEAR(Geodesy::distanceMetres(c.b, c.a), c.metres, c.tolerance) << "reversed";
    }
}

// Nearly antipodal points do not converge: the answer says so instead of a wrong number.
TEST(Geodesy, NearlyAntipodalPointsAreNotANumber)
{
    EXPECT_TRUE(std::isnan(Geodesy::distanceMetres({0, 0}, {0.5, 179.7})));
}

} // namespace
