/*
 * Solves the inverse geodesic problem by iterating on lambda, the longitude difference on an
 * auxiliary sphere, until it settles, and only then computes the length.
 */
#include "model/geodesy.h"

#include <cmath>
#include <numbers>

namespace Geodesy {

double distanceMetres(const GeoPoint& p1, const GeoPoint& p2)
{
    constexpr double a = 6378137.0, f = 1 / 298.257223563, b = a * (1 - f);
    constexpr double rad = std::numbers::pi / 180;
    const double L = (p2.lon - p1.lon) * rad;
    // Reduced latitudes: they carry the flattening, so the loop can use plain spherical
    // trigonometry.
    const double U1 = std::atan((1 - f) * std::tan(p1.lat * rad));
    const double U2 = std::atan((1 - f) * std::tan(p2.lat * rad));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);
    double lambda = L;
    for (int i = 0; i < 200; ++i) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double sinSigma =
            std::sqrt(std::pow(cosU2 * sinLambda, 2) + std::pow(cosU1 * sinU2 - sinU1 * cosU2 * cosLambda, 2));
        // Coincident points end here, before sinSigma becomes a divisor below.
        if (sinSigma == 0) return 0;
        const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        const double sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        const double cosSqAlpha = 1 - sinAlpha * sinAlpha;
        // Along the equator cosSqAlpha is 0 and the quotient would be 0/0; any finite value
        // serves, since C and B are then 0 too and cancel the terms that use it.
        const double cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
        const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
        const double previous = lambda;
        lambda = L + (1 - C) * f * sinAlpha
                         * (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        // The limit is in radians: 1e-12 of the semi-major axis is about 0.006 mm on the ground.
        if (std::abs(lambda - previous) >= 1e-12) continue;
        const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
        const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
        const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
        const double deltaSigma =
            B * sinSigma
            * (cos2SigmaM + B / 4 * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)
                                     - B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
        return b * A * (sigma - deltaSigma);
    }
    // Reached only when 200 rounds have not settled; callers must test for NaN, which compares
    // false with every limit.
    return std::nan("");
}

} // namespace Geodesy
