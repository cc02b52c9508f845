/*
 * Computes the sun's elevation from series for its declination and the equation of time, and
 * derives night from it. An invalid time or coordinate passes through as NaN, which the night test
 * turns into day.
 */
#include "flight/daylight.h"

#include <QDate>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Daylight {

double sunElevation(double latitude, double longitude, const QDateTime& time)
{
    if (!time.isValid()) return std::nan("");
    const QDateTime utc = time.toUTC();
    const QDateTime yearStart(QDate(utc.date().year(), 1, 1), QTime(0, 0), QTimeZone::utc());
    const double days = std::trunc(static_cast<double>(yearStart.secsTo(utc)) / 86400.0);
    const QTime t = utc.time();
    const double hours = t.hour() + t.minute() / 60.0 + t.second() / 3600.0;

    const double g = 0.01721420632103996 * (days + (hours - 12.0) / 24.0);
    const double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g)
        - 0.006758 * std::cos(2 * g) + 0.000907 * std::sin(2 * g)
        - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
    const double eqTime = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g)
        - 0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
    // Degrees from solar noon, at four minutes per degree: 12:00 UTC at longitude 0 gives 720 / 4
    // - 180 = 0, before the equation of time shifts it.
    const double hourAngle = (hours * 60.0 + eqTime + 4.0 * longitude) / 4.0 - 180.0;

    constexpr double rad = std::numbers::pi / 180.0;
    const double lat = latitude * rad;
    double c = std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(hourAngle * rad);
    if (std::isnan(c)) return c;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    c = std::clamp(c, -1.0, 1.0);
    return 90.0 - std::acos(c) / rad;
}

bool isNight(double latitude, double longitude, const QDateTime& time)
{
    const double elevation = sunElevation(latitude, longitude, time);
    return !std::isnan(elevation) && elevation < -6.0;
}

} // namespace Daylight
