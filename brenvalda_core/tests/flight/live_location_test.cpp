/*
 * Writes live location records into a store through `share` and checks what the lookups give back.
 * `sharedLocations` has to return just the records usable at the given time, while `liveLocation`
 * finds one user's record even when it has no valid point.
 */
#include "flight/live_location.h"

#include "support/flight_records_fixture.h"

#include <gtest/gtest.h>

using namespace FlightFixture;

TEST(LiveLocationTest, SharedPositionsUntilTheirEnd)
{
    FlightStore store;
    const QDateTime now = local(12, 0);
    const auto share = [&](const QString& user, FieldChanges fields) {
        store.lookup.patch(LiveLocation::recordType, LiveLocation::idOf(user), fields);
    };
    share("u1", FieldChanges{{"lat", 46.5}, {"lon", 11.3}, {"accuracy", 12}, {"sharing", true},
                             {"until", toJson(iso(now.addSecs(3600)))}});
    // Each record from here to u6 has one thing that keeps it out of the list: an end one second
    // ago, `sharing` as text, a latitude as text, the deleted mark, or no `until` at all.
    share("u2", FieldChanges{{"lat", 46.5}, {"lon", 11.3}, {"sharing", true}, {"until", toJson(iso(now.addSecs(-1)))}});
    share("u3", FieldChanges{{"lat", 46.5}, {"lon", 11.3}, {"sharing", "true"}, {"until", toJson(iso(now.addSecs(60)))}});
    share("u4", FieldChanges{{"lat", "46.5"}, {"lon", 11.3}, {"sharing", true}, {"until", toJson(iso(now.addSecs(60)))}});
    share("u5", FieldChanges{{"lat", 46.5}, {"lon", 11.3}, {"sharing", true}, {"until", toJson(iso(now.addSecs(60)))},
                             {"_deleted", true}});
    share("u6", FieldChanges{{"lat", 46.5}, {"lon", 11.3}, {"sharing", true}});

    const auto shared = LiveLocationLookups::sharedLocations(store.lookup, now);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared.front().userId(), "u1");
    EXPECT_EQ(shared.front().accuracy(), 12);
    EXPECT_EQ(shared.front().point(), (GeoPoint{46.5, 11.3}));

    const auto u4 = LiveLocationLookups::liveLocation(store.lookup, "u4");
    ASSERT_TRUE(u4);
    // Being on and having a point are separate answers: the sharing flag and the end time hold
    // here, but a latitude stored as text yields no point.
    EXPECT_TRUE(u4->onAt(now));
    EXPECT_FALSE(u4->point());
    EXPECT_FALSE(LiveLocationLookups::liveLocation(store.lookup, "nobody"));
    EXPECT_FALSE(LiveLocationLookups::liveLocation(store.lookup, "u6")->onAt(now));

    store.lookup.patch(LiveLocation::recordType, "liveLocationX", FieldChanges{{"sharing", true}});
    EXPECT_EQ(LiveLocation(*store.lookup.get("liveLocationX")).userId(), "");
}
