#include "flight/daylight.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// Sunrise and sunset as the almanacs give them (UTC; the sun's upper limb on the horizon with
// 34' of refraction, so its centre 0.833 degrees below it), against the moment the elevation
// crosses -0.833 degrees. Over the year the series is good to about a minute and a half: every
// term of the declination and of the equation of time that moves a sunrise by more than that
// is held to its value here.
TEST(Daylight, SunriseAndSunsetWithinAMinuteAndAHalfOfTheAlmanac)
{
    struct Case {
        const char* place;
        double lat, lon;
        const char* day;
        const char* sunrise;
        const char* sunset;
    };
    const Case cases[] = {
        {"Bolzano", 46.4983, 11.3548, "2024-01-15", "06:54:33", "15:53:23"},
        {"Bolzano", 46.4983, 11.3548, "2024-03-20", "05:16:59", "17:27:39"},
        {"Bolzano", 46.4983, 11.3548, "2024-06-21", "03:21:46", "19:11:12"},
        {"Bolzano", 46.4983, 11.3548, "2024-09-22", "05:01:51", "17:11:32"},
        {"Bolzano", 46.4983, 11.3548, "2024-11-03", "05:59:33", "15:56:05"},
        {"Bolzano", 46.4983, 11.3548, "2024-12-21", "06:55:35", "15:30:07"},
        {"Palermo", 38.1157, 13.3615, "2024-01-15", "06:21:49", "16:10:00"},
        {"Palermo", 38.1157, 13.3615, "2024-03-20", "05:09:36", "17:18:45"},
        {"Palermo", 38.1157, 13.3615, "2024-06-21", "03:43:58", "18:32:57"},
        {"Palermo", 38.1157, 13.3615, "2024-09-22", "04:54:34", "17:03:00"},
        {"Palermo", 38.1157, 13.3615, "2024-11-03", "05:34:54", "16:04:50"},
        {"Palermo", 38.1157, 13.3615, "2024-12-21", "06:19:21", "15:50:17"},
    };
    // The moment in the half day from `from` at which the elevation crosses -0.833 degrees.
    const auto crossing = [](double lat, double lon, const QDateTime& from, bool rising) {
        qint64 low = 0, high = 12 * 3600;
        while (high - low > 1) {
            const qint64 mid = (low + high) / 2;
            const bool below = Daylight::sunElevation(lat, lon, from.addSecs(mid)) < -0.833;
            (below == rising ? low : high) = mid;
        }
        return from.addSecs(low);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.place) + " " + c.day);
        const QDate day = QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate);
        const QDateTime midnight(day, QTime(0, 0), QTimeZone::utc());
        const QDateTime sunrise(day, QTime::fromString(QString::fromLatin1(c.sunrise)), QTimeZone::utc());
        const QDateTime sunset(day, QTime::fromString(QString::fromLatin1(c.sunset)), QTimeZone::utc());
        EXPECT_LE(std::abs(crossing(c.lat, c.lon, midnight, true).secsTo(sunrise)), 90) << "sunrise " << c.sunrise;
        EXPECT_LE(std::abs(crossing(c.lat, c.lon, midnight.addSecs(12 * 3600), false).secsTo(sunset)), 90) << "sunset " << c.sunset;
    }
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
