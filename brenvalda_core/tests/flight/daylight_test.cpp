#include "flight/daylight.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QDateTime utc(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

} // namespace

TEST(Daylight, ElevationAtKnownPlacesAndTimes)
{
    // Equinox noon on the equator at Greenwich: the sun stands almost overhead.
    EXPECT_NEAR(Daylight::sunElevation(0, 0, utc(2024, 3, 20, 12)), 88.5, 2.0);
    // Midsummer solar noon at 41.4 N: 90 - 41.4 + 23.44.
    EXPECT_NEAR(Daylight::sunElevation(41.4, 15.5, utc(2024, 6, 21, 11)), 72.0, 1.5);
    // Midnight there in winter: deep below the horizon.
    EXPECT_LT(Daylight::sunElevation(41.4, 15.5, utc(2024, 12, 21, 23)), -60.0);
}

TEST(Daylight, TimeIsTakenInUtc)
{
    const QDateTime inUtc = utc(2024, 6, 21, 11);
    const QDateTime sameInstantElsewhere = inUtc.toTimeZone(QTimeZone(3600 * 5));
    EXPECT_DOUBLE_EQ(Daylight::sunElevation(46.5, 11.3, inUtc),
                     Daylight::sunElevation(46.5, 11.3, sameInstantElsewhere));
}

TEST(Daylight, NightBeginsBelowCivilTwilight)
{
    // Walk through a winter evening at 41.4 N 15.5 E: night switches on exactly once, and only
    // where the elevation has fallen under -6 degrees.
    bool wasNight = false;
    int switches = 0;
    for (int minute = 14 * 60; minute < 20 * 60; minute += 5) {
        const QDateTime t = utc(2024, 12, 1, minute / 60, minute % 60);
        const double elevation = Daylight::sunElevation(41.4, 15.5, t);
        const bool night = Daylight::isNight(41.4, 15.5, t);
        EXPECT_EQ(night, elevation < -6.0) << t.toString(Qt::ISODate).toStdString();
        if (night != wasNight) ++switches;
        wasNight = night;
    }
    EXPECT_EQ(switches, 1);
}

TEST(Daylight, UncomputableElevationCountsAsDay)
{
    EXPECT_TRUE(std::isnan(Daylight::sunElevation(0, 0, QDateTime())));
    EXPECT_FALSE(Daylight::isNight(0, 0, QDateTime()));
    EXPECT_FALSE(Daylight::isNight(std::nan(""), 0, utc(2024, 1, 1, 0)));
}
