/*
 * Checks how position samples from several sources become one point, and how tracking answers are
 * read from and written to JSON. The fusion tests build samples relative to a fixed `now`, so ages
 * and distances are exact. `fuse` drops samples outside the time window, moves older ones along
 * the track, removes outliers and averages the rest by accuracy; `used` shows which samples
 * survived. The last two tests cover a single aircraft fix and the fleet answer that collects such
 * fixes by registration.
 */
#include "flight/position_fusion.h"

#include "support/flight_track_fixture.h"

#include <gtest/gtest.h>

using FlightFixture::utc;

namespace {

const QDateTime now = utc("2024-05-01T10:00:00Z");
const GeoPoint here{46.5, 11.35};

// A point `metres` east of `from` (small distances).
GeoPoint east(const GeoPoint& from, double metres)
{
    // A degree of longitude shrinks with the cosine of the latitude: at 46.5° it is about 76.5 km
    // long, so 100 m east adds about 0.0013°.
    return {from.lat, from.lon + metres / (111'195.0 * std::cos(from.lat * std::numbers::pi / 180))};
}

PositionSample sample(GeoPoint point, qint64 secondsFromNow, std::optional<double> accuracy,
                      QString source = "phone:u1")
{
    return {point, now.addSecs(secondsFromNow), accuracy, std::move(source)};
}

} // namespace

TEST(PositionFusionTest, KeepsSamplesFromFortyFiveSecondsBeforeToFiveAfter)
{
    EXPECT_FALSE(PositionFusion::fuse({sample(here, -46, 10)}, now));
    // The sample 46 s old must neither pull the point nor set the time: `at` is that of the sample
    // 5 s ahead. Both ends of the window are inclusive, as the one at exactly -45 s below shows.
    const auto fused = PositionFusion::fuse({sample(here, -46, 10), sample(east(here, 5), 5, 10)}, now);
    ASSERT_TRUE(fused);
    EXPECT_EQ(fused->at, now.addSecs(5));
    ASSERT_EQ(fused->used.size(), 1u);
    EXPECT_EQ(fused->used.front().at, now.addSecs(5));
    EXPECT_TRUE(PositionFusion::fuse({sample(here, -45, 10)}, now));
}

TEST(PositionFusionTest, DropsATransponderFixFarFromThreePhones)
{
    // The phones lie within 20 m of each other, so the median point stays close to them and the
    // fix 2,000 m away falls far outside the gate. A weighted mean of points 0, 12 and 20 m east
    // has to end up less than 20 m from `here`.
    const std::vector<PositionSample> samples{
        sample(here, 0, 8, "phone:a"), sample(east(here, 12), 0, 10, "phone:b"),
        sample(east(here, 20), -2, 15, "phone:c"), sample(east(here, 2000), 0, 25, "transponder")};
    const auto fused = PositionFusion::fuse(samples, now);
    ASSERT_TRUE(fused);
    ASSERT_EQ(fused->used.size(), 3u);
    for (const PositionSample& used : fused->used) EXPECT_NE(used.source, "transponder");
    EXPECT_LT(distanceMetres(fused->point, here), 20);
}

// The gate beyond 150 m is three scaled median deviations: here the median distance from the
// median point is 100 m, so a 3 m sample is kept up to 3 + 3 × 1.4826 × 100 = 447.8 m away.
TEST(PositionFusionTest, TheGateIsThreeScaledMedianDeviations)
{
    // The median point is at 200 m for both offsets. With 640 the distances from it are 0, 100,
    // 100, 200 and 440 m, so their median is 100 and 440 is inside 447.8; with 655 the last
    // distance is 455 and falls outside.
    for (const auto& [offset, kept] : {std::pair(640.0, true), std::pair(655.0, false)}) {
        std::vector<PositionSample> samples;
        for (double metres : {0.0, 100.0, 200.0, 300.0, offset})
            samples.push_back(sample(east(here, metres), 0, 3, QStringLiteral("phone:%1").arg(metres)));
        const auto fused = PositionFusion::fuse(samples, now);
        ASSERT_TRUE(fused);
        EXPECT_EQ(fused->used.size(), kept ? 5u : 4u) << "the sample " << offset - 200 << " m from the median point";
    }
}

TEST(PositionFusionTest, TwoSamplesThatDisagreeKeepTheMoreAccurateOne)
{
    // With two samples a median can't tell which one is wrong, so accuracy decides. The better
    // sample comes second here, which shows that the order of the input doesn't settle it.
    const auto apart = PositionFusion::fuse({sample(here, 0, 50), sample(east(here, 500), 0, 10)}, now);
    ASSERT_TRUE(apart);
    ASSERT_EQ(apart->used.size(), 1u);
    EXPECT_EQ(apart->used.front().accuracy, 10);

    // 150 m apart they agree and weigh 25 : 1 (inverse square of 10 m and 50 m).
    const GeoPoint far = east(here, 150);
    const auto both = PositionFusion::fuse({sample(here, 0, 10), sample(far, 0, 50)}, now);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->used.size(), 2u);
    // With weights 25 : 1 the mean lies 1/26 of the way to the far sample, about 5.77 m from
    // `here`.
    EXPECT_NEAR(distanceMetres(both->point, here), 150.0 / 26, 0.01);

    // Equal accuracies keep the first.
    const auto equal = PositionFusion::fuse({sample(here, 0, 10, "first"), sample(east(here, 900), 0, 10, "second")}, now);
    ASSERT_EQ(equal->used.size(), 1u);
    EXPECT_EQ(equal->used.front().source, "first");
}

TEST(PositionFusionTest, MissingAndTinyAccuraciesAreBounded)
{
    // No accuracy weighs as 60 m, 1 m as 3 m: weights 1/3600 and 1/9, 400 : 1.
    const GeoPoint far = east(here, 100);
    const auto fused = PositionFusion::fuse({sample(here, 0, 1), sample(far, 0, std::nullopt)}, now);
    ASSERT_TRUE(fused);
    EXPECT_EQ(fused->used.size(), 2u);
    // The mean lies 1/401 of the way, about 0.25 m. Without the lower bound the weights would be
    // 3600 : 1 and the point about 0.03 m away, which the tolerance of 0.01 m tells apart.
    EXPECT_NEAR(distanceMetres(fused->point, here), 100.0 / 401, 0.01);
}

TEST(PositionFusionTest, MovesOlderSamplesAlongTheTrack)
{
    const auto moving = PositionFusion::fuse({sample(here, -30, 10)}, now, 100, 90);
    // The only sample is also the newest: nothing to move.
    EXPECT_EQ(moving->point, here);

    const auto fused = PositionFusion::fuse({sample(here, -30, 10), sample(east(here, 1543), 0, 10000)}, now, 100, 90);
    ASSERT_TRUE(fused);
    // Two used samples prove that the move comes before the outlier check: unmoved, they would be
    // 1,543 m apart and one of them would be dropped.
    ASSERT_EQ(fused->used.size(), 2u);
    // The old sample moved 30 s at 100 kt east (1,543 m) and now lies on the new one; the
    // new one's accuracy clamps to 5 km and hardly counts.
    EXPECT_LT(distanceMetres(fused->point, east(here, 1543)), 2);

    // At 4 kt the old sample stays where it is. Moved, it would shift by about 62 m, and as it far
    // outweighs the 5 km sample the result would shift with it.
    const auto slow = PositionFusion::fuse({sample(here, -30, 10), sample(here, 0, 5000)}, now, 4, 90);
    EXPECT_LT(distanceMetres(slow->point, here), 0.01);
}

TEST(AircraftFixTest, ReadsAndWritesTheTrackingAnswer)
{
    // 12:00 at +02:00 is the same instant as `now` and is written back in UTC. The altitude 4500.9
    // is cut to 4500, not rounded up; the empty callsign is left out of the output, whereas a
    // missing source is written as an empty text.
    const Json json = JsonText::parse(std::string_view(
        R"({"registration":"I-ABCD","lat":46.5,"lon":11.3,"at":"2024-05-01T12:00:00+02:00","hex":"3c1234",)"
        R"("callsign":"","altitudeFt":4500.9,"onGround":true,"trackDeg":90,"speedKt":0})"));
    const auto fix = AircraftFix::fromJson(json);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->at, now);
    EXPECT_EQ(fix->altitudeFt, 4500);
    EXPECT_TRUE(fix->onGround);
    EXPECT_EQ(JsonText::serialize(fix->toJson()),
              R"({"registration":"I-ABCD","lat":4.65E1,"lon":1.13E1,"at":"2024-05-01T10:00:00.000Z",)"
              R"("hex":"3c1234","altitudeFt":4500,"onGround":true,"trackDeg":9E1,"speedKt":0E0,"source":""})");

    // Each of these lacks one thing a fix can't do without: the registration, the latitude, a
    // readable time, or being an object at all.
    for (const char* bad : {R"({"lat":1,"lon":2,"at":"2024-05-01T10:00:00Z"})",
                            R"({"registration":"X","lon":2,"at":"2024-05-01T10:00:00Z"})",
                            R"({"registration":"X","lat":1,"lon":2,"at":"noon"})", "[]"})
        EXPECT_FALSE(AircraftFix::fromJson(JsonText::parse(std::string_view(bad)))) << bad;
}

TEST(FleetPositionsTest, NormalisesRegistrationsAndKeepsTheLatestFix)
{
    // The number 7 and the entry without a position are skipped without losing the rest. "I-ABCD"
    // and "iabcd" both become IABCD, so they share one place and the fix of 10:01 wins. The two
    // spellings in `live` collapse in the same way.
    const Json json = JsonText::parse(std::string_view(
        R"({"fixes":[{"registration":"I-ABCD","lat":1,"lon":2,"at":"2024-05-01T10:00:00Z"},7,)"
        R"({"registration":"D-HXYZ","lat":3,"lon":4,"at":"2024-05-01T10:00:00Z"},)"
        R"({"registration":"iabcd","lat":5,"lon":6,"at":"2024-05-01T10:01:00Z"},{"registration":"bad"}],)"
        R"("live":["i-abcd",3,"I-ABCD"],"polledAt":"2024-05-01T10:01:05Z","source":"adsb"})"));
    const FleetPositions positions = FleetPositions::fromJson(json);
    EXPECT_TRUE(positions.enabled);
    ASSERT_EQ(positions.fixes().size(), 2u);
    ASSERT_TRUE(positions.fixOf("I-ABCD"));
    EXPECT_EQ(positions.fixOf("i abcd")->lat, 5);
    EXPECT_FALSE(positions.fixOf("I-ABCE"));
    EXPECT_TRUE(positions.isLive("IABCD"));
    // A known fix doesn't make an aircraft live; it has to be in the `live` list.
    EXPECT_FALSE(positions.isLive("D-HXYZ"));
    EXPECT_EQ(positions.live(), QStringList{"IABCD"});
    // Compares just the first 87 characters, up to and including the comma after `polledAt`, so
    // the order of the fixes isn't pinned down here.
    EXPECT_EQ(JsonText::serialize(positions.toJson()).left(87),
              R"({"enabled":true,"source":"adsb","attribution":"","polledAt":"2024-05-01T10:01:05.000Z",)");

    EXPECT_FALSE(FleetPositions::fromJson(JsonText::parse(std::string_view(R"({"enabled":false})"))).enabled);
    const FleetPositions empty = FleetPositions::fromJson(JsonText::parse(std::string_view("{}")));
    EXPECT_TRUE(empty.enabled);
    EXPECT_TRUE(empty.fixes().empty());
    EXPECT_FALSE(empty.error);
}
