#include "flight/tracking.h"

#include "support/flight_track_fixture.h"
#include "flight/terrain_height.h"

#include <gtest/gtest.h>

using FlightFixture::TrackBuilder;
using FlightFixture::metres;
using FlightFixture::terrariumPng;
using FlightFixture::utc;

namespace {

const QDateTime morning = utc("2024-05-01T08:00:00Z");
constexpr double baseLat = 46.5;
constexpr double baseLon = 11.35;
constexpr double baseAlt = 300;

std::vector<Detection> feed(AirborneDetector& detector, const std::vector<TrackPoint>& points,
                            std::size_t from = 0)
{
    std::vector<Detection> found;
    for (std::size_t i = from; i < points.size(); ++i)
        if (auto detection = detector.add(points[i])) found.push_back(std::move(*detection));
    return found;
}

AirborneDetector::Options flatTerrain(double metresAmsl)
{
    return {.terrainMetres = [=](double, double) { return std::optional<double>(metresAmsl); }};
}

std::int64_t number(const JsonObject& source, std::string_view key)
{
    return source.at(key).as_int64();
}

QStringList keysOf(const JsonObject& source)
{
    QStringList keys;
    for (const auto& member : source) keys << toQString(std::string_view(member.key()));
    return keys;
}

} // namespace

TEST(AirborneDetectorTest, HoverTaxiIsNoTakeoff)
{
    TrackBuilder track(morning, baseLat, baseLon, baseAlt);
    track.hold(20)
        .fly(5, 0, 1)      // up into a 5 ft hover
        .fly(120, 12)      // hover taxi along the apron
        .fly(20, 10, 4)    // and up a slope to 85 ft, still slow
        .fly(40, 20)       // a fast air taxi without any climb
        .fly(20, 5, -4)
        .hold(30);
    AirborneDetector detector(flatTerrain(baseAlt));
    EXPECT_TRUE(feed(detector, track.points()).empty());
    EXPECT_FALSE(detector.airborne());
    ASSERT_TRUE(detector.groundFix());
    EXPECT_EQ(detector.groundFix()->time, track.points().back().time);
}

TEST(AirborneDetectorTest, TakeoffFromAHospitalRoofCountsFromTheRoof)
{
    // The hospital stands at the edge of a valley: the terrain falls 5 m per pixel eastwards,
    // and the helipad is 30 m above the ground around it.
    TerrainTiles tiles;
    const TileKey key = TerrainTiles::tileOf(baseLat, baseLon);
    ASSERT_TRUE(tiles.put(key.column, key.row, terrariumPng(256, 256, [](int x, int) { return 1500 - 5.0 * x; })));
    const double roof = *tiles.metresAt(baseLat, baseLon) + 30;

    TrackBuilder track(morning, baseLat, baseLon, roof);
    track.hold(30).fly(4, 0, 2.5); // engines running on the pad, then a 10 ft hover
    const std::size_t departure = track.points().size();
    track.fly(90, 40, 5);

    std::vector<std::pair<TrackPoint, TrackPoint>> loads;
    AirborneDetector detector({.terrainMetres = [&](double lat, double lon) { return tiles.metresAt(lat, lon); },
                               .loadTerrain = [&](const TrackPoint& a, const TrackPoint& b) { loads.emplace_back(a, b); }});
    const auto found = feed(detector, track.points());
    ASSERT_EQ(found.size(), 1u);
    const Detection& takeoff = found.front();
    EXPECT_EQ(takeoff.event, FlightEvent::takeoff);
    EXPECT_TRUE(detector.airborne());
    EXPECT_TRUE(loads.empty());

    // The roof is the ground: the ground fix is the hover over the pad.
    ASSERT_TRUE(detector.groundFix());
    EXPECT_NEAR(*detector.groundFix()->alt, roof + metres(10), 0.01);
    EXPECT_EQ(detector.groundFix()->time, track.points()[departure - 1].time);

    // The falling valley floor lets the gate open well before the helicopter is 200 ft above
    // the pad (40 s of climbing at 5 ft/s).
    const QDateTime seen = utc(takeoff.source.at("seen").as_string().c_str());
    EXPECT_LT(track.points()[departure - 1].time.secsTo(seen), 40);
    EXPECT_GE(number(takeoff.source, "ft"), 200);
    EXPECT_EQ(number(takeoff.source, "kt"), 40);
    EXPECT_FALSE(takeoff.source.contains("fb"));
    EXPECT_FALSE(detector.fellBack());
    // Lift-off at the last fix at most 50 ft above the pad, a few seconds into the departure.
    const qint64 liftOffAfter = track.points()[departure - 1].time.secsTo(takeoff.fix.time);
    EXPECT_GE(liftOffAfter, 1);
    EXPECT_LE(liftOffAfter, 10);
    EXPECT_EQ(keysOf(takeoff.source), (QStringList{"m", "kt", "ft", "climb", "seen"}));
    EXPECT_EQ(takeoff.source.at("m"), Json("gps"));
}

TEST(AirborneDetectorTest, TakeoffGateNeedsTwoHundredFeetAboveTheGroundFix)
{
    struct Case
    {
        double levelFt; // height of the fast run before the climb
        bool takeoff;
    };
    for (const Case c : {Case{20, false}, Case{40, true}}) {
        TrackBuilder track(morning, baseLat, baseLon, baseAlt);
        track.hold(20).fly(10, 20, c.levelFt / 10).fly(40, 20, 4).fly(30, 20);
        AirborneDetector detector(flatTerrain(baseAlt - 50));
        const auto found = feed(detector, track.points());
        ASSERT_EQ(found.size(), c.takeoff ? 1u : 0u) << c.levelFt;
        if (c.takeoff) {
            EXPECT_EQ(number(found.front().source, "ft"), 200);
        }
    }
}

TEST(AirborneDetectorTest, LiftOffFallsBackThirtySecondsBeforeTheTrigger)
{
    TrackBuilder track(morning, baseLat, baseLon, baseAlt);
    track.hold(20);
    // The position stream drops out for five minutes: the window then holds only fixes of
    // the climb, none of them near the ground.
    TrackBuilder climb(morning.addSecs(320), baseLat, baseLon, baseAlt + metres(300));
    climb.fly(60, 60, 6);
    std::vector<TrackPoint> points = track.points();
    points.insert(points.end(), climb.points().begin(), climb.points().end());

    AirborneDetector detector;
    const auto found = feed(detector, points);
    ASSERT_EQ(found.size(), 1u);
    const Detection& takeoff = found.front();
    const QDateTime seen = utc(takeoff.source.at("seen").as_string().c_str());
    EXPECT_EQ(takeoff.fix.time, seen.addSecs(-30));
    EXPECT_EQ(takeoff.source.at("fb"), Json(true));
    EXPECT_TRUE(detector.fellBack());
    EXPECT_EQ(number(takeoff.source, "climb"), 150);
}

TEST(AirborneDetectorTest, WithoutTerrainTilesTheFifthMissUsesTheAltitudeGain)
{
    TrackBuilder track(morning, baseLat, baseLon, baseAlt);
    track.hold(20).fly(60, 50, 20);
    int loads = 0;
    AirborneDetector detector({.terrainMetres = [](double, double) { return std::optional<double>(); },
                               .loadTerrain = [&](const TrackPoint&, const TrackPoint& ground) {
                                   ++loads;
                                   EXPECT_EQ(ground.time, morning.addSecs(20));
                               }});
    std::optional<Detection> takeoff;
    int firstMissAt = -1, i = 0;
    for (const TrackPoint& fix : track.points()) {
        const int before = detector.terrainMisses();
        takeoff = detector.add(fix);
        if (firstMissAt < 0 && detector.terrainMisses() > before) firstMissAt = i;
        if (takeoff) break;
        ++i;
    }
    ASSERT_TRUE(takeoff);
    // Climbing 20 ft/s the gate check starts once 150 ft are gained, 8 s in; four misses
    // give nothing, the fifth decides on the plain gain, by then 240 ft.
    EXPECT_EQ(i - firstMissAt, 4);
    EXPECT_EQ(loads, 5);
    EXPECT_EQ(detector.terrainMisses(), 0);
}

TEST(AirborneDetectorTest, LandsAfterSixtySecondsBelowThreeKnots)
{
    TrackBuilder track(morning, baseLat, baseLon, baseAlt);
    track.hold(20).fly(30, 60, 10).fly(120, 100).fly(30, 60, -4);
    const std::size_t slowFrom = track.points().size();
    track.fly(10, 2, -8).fly(10, 2, -10).fly(41, 0);
    const std::size_t lastSlow = track.points().size() - 1;

    AirborneDetector detector;
    auto found = feed(detector, std::vector<TrackPoint>(track.points().begin(), track.points().begin() + lastSlow));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().event, FlightEvent::takeoff);
    // 59 s after the first slow fix: still airborne.
    EXPECT_TRUE(detector.airborne());

    const auto landing = detector.add(track.points()[lastSlow]);
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->event, FlightEvent::landing);
    EXPECT_FALSE(detector.airborne());
    EXPECT_EQ(number(landing->source, "stopped"), 60);
    EXPECT_EQ(number(landing->source, "kt"), 0);
    // Placed at the first slow fix below 150 ft above the ground: the hover began higher.
    std::size_t low = slowFrom;
    while ((*track.points()[low].alt - baseAlt) / 0.3048 >= 150) ++low;
    EXPECT_GT(low, slowFrom);
    EXPECT_EQ(landing->fix.time, track.points()[low].time);
    EXPECT_DOUBLE_EQ(*detector.groundAltitude(), *track.points()[low].alt);
    EXPECT_EQ(keysOf(landing->source), (QStringList{"m", "kt", "ft", "stopped", "seen"}));
}

TEST(AirborneDetectorTest, AFixAtThreeKnotsEndsTheSlowRun)
{
    struct Case
    {
        double knots;
        bool landsAtSixtyFromStart;
    };
    for (const Case c : {Case{3.0001, false}, Case{2.9, true}}) {
        TrackBuilder track(morning, baseLat, baseLon, baseAlt);
        track.hold(20).fly(30, 60, 10).fly(30, 60, -10).hold(40, 1).fly(1, c.knots).hold(20, 1);
        AirborneDetector detector;
        const auto found = feed(detector, track.points());
        ASSERT_GE(found.size(), 1u);
        EXPECT_EQ(found.size() == 2, c.landsAtSixtyFromStart) << c.knots;
    }
}

TEST(AirborneDetectorTest, HoistMissionHoverIsNoLanding)
{
    bool hoistOpen = false;
    AirborneDetector detector({.hoistOpen = [&] { return hoistOpen; }});

    TrackBuilder track(morning, baseLat, baseLon, baseAlt);
    track.hold(20).fly(40, 60, 10).fly(300, 110).fly(20, 20, -10);
    auto found = feed(detector, track.points());
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(detector.airborne());

    // Five minutes in a hover at 0 kt, 200 ft above the ground, with the hoist going up and down.
    hoistOpen = true;
    TrackBuilder hover(track.points().back().time, track.points().back().lat, track.points().back().lon,
                       *track.points().back().alt);
    hover.hold(300);
    EXPECT_TRUE(feed(detector, hover.points()).empty());
    EXPECT_TRUE(detector.airborne());

    // The hoist is stowed: the 60 s count starts only now.
    hoistOpen = false;
    TrackBuilder after(hover.points().back().time, hover.points().back().lat, hover.points().back().lon,
                       *hover.points().back().alt);
    after.hold(60);
    EXPECT_TRUE(feed(detector, after.points()).empty());
    after.hold(1);
    const auto landing = detector.add(after.points().back());
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->fix.time, after.points().front().time);
    EXPECT_EQ(number(landing->source, "stopped"), 60);
}

TEST(AirborneDetectorTest, HoistMissionFliesHomeWithOneLandingAtTheEnd)
{
    bool hoistOpen = false;
    AirborneDetector detector({.hoistOpen = [&] { return hoistOpen; }});
    TrackBuilder outbound(morning, baseLat, baseLon, baseAlt);
    outbound.hold(20).fly(40, 60, 10).fly(600, 110).fly(20, 20, -5);
    TrackBuilder hover(outbound.points().back().time, outbound.points().back().lat,
                       outbound.points().back().lon, *outbound.points().back().alt);
    hover.hold(240);
    TrackBuilder home(hover.points().back().time, hover.points().back().lat, hover.points().back().lon,
                      *hover.points().back().alt);
    home.fly(600, 110, 0, 270).fly(30, 40, -10, 270).hold(90);

    std::vector<Detection> found = feed(detector, outbound.points());
    hoistOpen = true;
    for (auto& d : feed(detector, hover.points())) found.push_back(d);
    hoistOpen = false;
    for (auto& d : feed(detector, home.points())) found.push_back(d);

    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].event, FlightEvent::takeoff);
    EXPECT_EQ(found[1].event, FlightEvent::landing);
    EXPECT_GT(found[1].fix.time, hover.points().back().time.addSecs(600));
}

TEST(AirborneDetectorTest, FixesWithoutAltitudeChangeNothing)
{
    AirborneDetector detector;
    TrackBuilder track(morning, baseLat, baseLon, baseAlt);
    track.hold(5);
    feed(detector, track.points());
    TrackPoint noAltitude = track.points().back();
    noAltitude.time = noAltitude.time.addSecs(1);
    noAltitude.alt.reset();
    noAltitude.speed = 80;
    EXPECT_FALSE(detector.add(noAltitude));
    EXPECT_EQ(detector.windowSize(), 5u);
    EXPECT_EQ(detector.groundFix()->time, track.points().back().time);
}

TEST(AirborneDetectorTest, WindowHoldsFourMinutesAndDetectionsEmptyIt)
{
    AirborneDetector detector;
    TrackBuilder track(morning, baseLat, baseLon, baseAlt);
    track.hold(400);
    feed(detector, track.points());
    EXPECT_EQ(detector.windowSize(), 241u);

    // The recorder may flip the flag; the window stays.
    detector.setAirborne(true);
    EXPECT_EQ(detector.windowSize(), 241u);
    TrackBuilder stop(track.points().back().time, baseLat, baseLon, baseAlt);
    stop.hold(61);
    const auto found = feed(detector, stop.points());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(detector.windowSize(), 0u);
}
