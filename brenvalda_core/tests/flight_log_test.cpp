/*
 * These tests pin the text and rounding that flight track points take when stored, and how they
 * are read back. A TrackPoint has two forms: a compact positional row whose time is an offset from
 * a start, and a keyed place object that carries its own time. Both are checked in each direction,
 * so a change to column order, rounding or the handling of absent values shows up here. The
 * remaining tests cover flight event keys, distances, position text and time parsing.
 */
#include "flight_log.h"

#include "flight_track_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using FlightFixture::utc;

namespace {

// Comparing serialized text also checks member order and number notation, such as 2E0 for 2.
QByteArray text(const Json& value) { return JsonText::serialize(value); }

// Leaves the optional measurements unset, so each test adds just those it needs.
TrackPoint fixAt(const QDateTime& time, double lat, double lon)
{
    TrackPoint fix;
    fix.time = time;
    fix.lat = lat;
    fix.lon = lon;
    return fix;
}

} // namespace

TEST(FlightEventTest, KeysLabelsAndParsingFollowTheFlightOrder)
{
    QStringList keys, labels;
    // The lists are compared in sequence, so reordering allFlightEvents fails the test even if
    // each key still parses.
    for (FlightEvent event : allFlightEvents) {
        keys << key(event);
        labels << label(event);
        EXPECT_EQ(tryParseFlightEvent(key(event)), event);
    }
    EXPECT_EQ(keys, (QStringList{"engineOn", "blockOff", "takeoff", "landing", "blockOn", "engineOff"}));
    EXPECT_EQ(labels, (QStringList{"Engine on", "Block off", "Takeoff", "Landing", "Block on", "Engine off"}));
    // Matching is case-sensitive: "engineOn" parses, "EngineOn" does not.
    EXPECT_FALSE(tryParseFlightEvent("EngineOn"));
    EXPECT_FALSE(tryParseFlightEvent(""));
}

TEST(TrackPointRow, KeepsMillisecondsAndRoundsEachColumn)
{
    const QDateTime start = utc("2024-05-01T10:00:00.000Z");
    TrackPoint fix = fixAt(start.addMSecs(83'456), 46.12345678, -11.98765432);
    fix.alt = 1234.56;
    fix.speed = 41.66;
    // Rounds up to 360 and is not wrapped to 0.
    fix.course = 359.6;
    fix.acc = 4.4;
    fix.pressure = 1013.25;
    fix.accelPeak = 1.006;
    const Json row = fix.toRow(start);
    // The expected row is parsed and serialized again, so both sides use the same number notation.
    EXPECT_EQ(text(row), text(JsonText::parse(
        std::string_view("[83.456,46.123457,-11.987654,1235,41.7,360,4,1013.3,1.01]"))));

    const auto back = TrackPoint::fromRow(row, start);
    ASSERT_TRUE(back);
    // A row holds seconds since the start (83.456), so reading it needs the same start that wrote
    // it.
    EXPECT_EQ(back->time, start.addMSecs(83'456));
    EXPECT_DOUBLE_EQ(back->lat, 46.123457);
    EXPECT_EQ(back->alt, 1235);
    EXPECT_EQ(back->course, 360);
}

TEST(TrackPointRow, DropsTrailingNullsButKeepsInnerOnes)
{
    const QDateTime start = utc("2024-05-01T10:00:00Z");
    TrackPoint onlyPosition = fixAt(start.addSecs(2), 46.5, 11.25);
    EXPECT_EQ(text(onlyPosition.toRow(start)), "[2E0,4.65E1,1.125E1]");

    TrackPoint withAccuracy = onlyPosition;
    withAccuracy.acc = 12;
    const Json row = withAccuracy.toRow(start);
    // Accuracy is column 6: the unset altitude, speed and course before it stay as nulls to hold
    // its position, while the unset columns after it are cut.
    ASSERT_EQ(row.as_array().size(), 7u);
    for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(row.as_array()[i].is_null()) << i;
    EXPECT_EQ(row.as_array()[6], Json(12));

    const auto back = TrackPoint::fromRow(row, start);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->alt);
    EXPECT_FALSE(back->speed);
    EXPECT_EQ(back->acc, 12);
    EXPECT_FALSE(back->pressure);

    TrackPoint unknown = onlyPosition;
    // A latitude that is not a number is written as null, which fromRow rejects in a position
    // column.
    unknown.lat = std::nan("");
    EXPECT_TRUE(unknown.toRow(start).as_array()[1].is_null());
}

TEST(TrackPointRow, RowsThatDoNotReadGiveNoFix)
{
    const QDateTime start = utc("2024-05-01T10:00:00Z");
    for (const char* bad : {"[1,2]", "[\"1\",2,3]", "[1,null,3]", "{\"a\":1}", "7", "[]"})
        EXPECT_FALSE(TrackPoint::fromRow(JsonText::parse(std::string_view(bad)), start)) << bad;
    // Optional members of the wrong kind read as absent.
    const auto fix = TrackPoint::fromRow(JsonText::parse(std::string_view("[1,2,3,\"x\",4]")), start);
    ASSERT_TRUE(fix);
    // The unreadable altitude does not shift the columns: the 4 after it is still the speed.
    EXPECT_FALSE(fix->alt);
    EXPECT_EQ(fix->speed, 4);
}

TEST(TrackPointPlace, WritesKeysInOrderAndReadsBack)
{
    TrackPoint fix = fixAt(utc("2024-05-01T10:00:01.5Z"), 46.1234567, 11.0000004);
    fix.alt = 512.6;
    fix.acc = 7.5;
    fix.speed = 30;
    EXPECT_EQ(text(fix.toPlace()),
              R"({"lat":4.6123457E1,"lon":1.1E1,"alt":5.13E2,"acc":8E0,"at":"2024-05-01T10:00:01.500Z"})");
    const auto back = TrackPoint::fromPlace(fix.toPlace());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, fix.time);
    EXPECT_EQ(back->alt, 513);
    // The place form leaves out speed, so it does not survive the round trip.
    EXPECT_FALSE(back->speed);

    TrackPoint bare = fixAt(fix.time, 1, 2);
    EXPECT_EQ(text(bare.toPlace()), R"({"lat":1E0,"lon":2E0,"at":"2024-05-01T10:00:01.500Z"})");
}

TEST(TrackPointPlace, NeedsNumericPositionAndDefaultsTheTime)
{
    EXPECT_FALSE(TrackPoint::fromPlace(JsonText::parse(std::string_view(R"({"lat":"1","lon":2})"))));
    EXPECT_FALSE(TrackPoint::fromPlace(JsonText::parse(std::string_view(R"({"lon":2})"))));
    EXPECT_FALSE(TrackPoint::fromPlace(Json(nullptr)));
    const auto noTime = TrackPoint::fromPlace(JsonText::parse(std::string_view(R"({"lat":1,"lon":2,"at":"soon"})")));
    ASSERT_TRUE(noTime);
    // An unreadable time falls back to the epoch, whereas an unreadable position rejects the whole
    // place.
    EXPECT_EQ(noTime->time, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST(FlightGeometry, HaversineOnTheMeanSphere)
{
    // One degree of latitude on a sphere of diameter 12,742 km.
    EXPECT_NEAR(distanceMetres({46, 11}, {47, 11}), 12'742'000.0 * std::numbers::pi / 360.0, 1e-6);
    EXPECT_DOUBLE_EQ(distanceMetres({46, 11}, {46, 11}), 0);
    // Antipodes do not overflow the arc sine.
    EXPECT_NEAR(distanceMetres({0, 0}, {0, 180}), 12'742'000.0 * std::numbers::pi / 2, 1e-3);
}

TEST(FlightGeometry, FormatsPositionsWithHemispheres)
{
    EXPECT_EQ(formatPosition({46.5, -0.25}), "46.5000N 0.2500W");
    // The hemisphere comes from the sign before rounding, so -0.00001 prints as zero but still
    // south.
    EXPECT_EQ(formatPosition({-0.00001, 0}), "0.0000S 0.0000E");
    EXPECT_EQ(formatPosition({-33.86786, 151.20732}), "33.8679S 151.2073E");
}

TEST(FlightTimeTest, ReadsAnyIsoTextAsUtc)
{
    EXPECT_EQ(FlightTime::parse(Json("2024-05-01T12:00:00+02:00")), utc("2024-05-01T10:00:00Z"));
    // Text without an offset is taken as local time; building the expectation from local time
    // keeps the test independent of the machine's time zone.
    const QDateTime local(QDate(2024, 5, 1), QTime(10, 0));
    EXPECT_EQ(FlightTime::parse(Json("2024-05-01T10:00:00")), local.toUTC());
    EXPECT_FALSE(FlightTime::parse(Json("yesterday")));
    EXPECT_FALSE(FlightTime::parse(Json(12)));
    EXPECT_EQ(FlightTime::isoUtc(utc("2024-05-01T10:00:00Z")), "2024-05-01T10:00:00.000Z");
}
