/*
 * Checks how a preset route is cut into flown legs and how those legs are compared with the stops
 * of a passenger route. flownLegs accepts a plain route, split at its landings, or a trip, whose
 * sectors are read from the store. mismatches then compares the number of legs first, and only
 * when it agrees the distance from each leg's end to its stop. RouteCheckStore supplies the
 * landing sites both sides refer to, so presets and route types must use its positions and ids to
 * agree.
 */
#include "duty/preset_route.h"
#include "line/line_route_check.h"
#include "line/line_types.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

// TaskPoint is filled by position, latitude before longitude, so a change in the order of its
// fields must be followed here. A point is a landing unless via is set.
TaskPoint routeCheckPoint(const char* name, double lat, double lon, bool via = false, const char* lid = "")
{
    return TaskPoint{lat, lon, QString::fromLatin1(name), std::nullopt, QString::fromLatin1(lid), via};
}

// That many metres north of a position (a degree of latitude taken as 111.195 km).
TaskPoint routeCheckNorth(const char* name, double lat, double lon, double metres)
{
    // Only the latitude moves, so the longitude has no effect on the distance: 3000 m is about
    // 0.027 degrees.
    return routeCheckPoint(name, lat + metres / 111195.0, lon);
}

// The sites lie on one meridian, 0.2 degrees or about 22 km apart, so a leg that ends at a
// neighbouring stop is far beyond the 3 km allowed.
struct RouteCheckStore : LineFixture {
    RouteCheckStore()
    {
        site("landingSite:a", "Alpha", 46.0, 11.0);
        site("landingSite:b", "Bravo", 46.2, 11.0);
        site("landingSite:c", "Charlie", 46.4, 11.0);
    }
    // A trip type over these stops, named as the landing sites are.
    LineRoute type(QStringList stops)
    {
        QMap<QString, QString> names{{"landingSite:a", "Alpha"}, {"landingSite:b", "Bravo"}, {"landingSite:c", "Charlie"}};
        return LineRoute(QStringLiteral("type-1"), QStringLiteral("Tour"), stops, QString(), QString(), names);
    }
    PresetRoute preset(const QString& id, const FieldChanges& fields)
    {
        // The preset is stored first and then read back, so the tests work on a record as the
        // store returns it, and trips can find their sectors there by id.
        store.patch(PresetRoute::recordType, id, fields);
        return PresetRoute(*store.get(id));
    }
    PresetRoute sector(const QString& id, QList<TaskPoint> points)
    {
        // The id serves as the name as well; the level is what marks the preset as a sector.
        return preset(id, PresetRoute::fields(id, points).set(QStringLiteral("level"), QStringLiteral("sector")));
    }
};

} // namespace

TEST(LineRouteCheck, APlainRouteFliesOneLegPerLandingAndAgreesWithItsStops)
{
    RouteCheckStore fx;
    // Three landings give two legs. Via points go to the leg they lie in: v1 between A and B, v2
    // and v3 between B and C.
    const PresetRoute plain = fx.preset("presetRoute:p",
                                        PresetRoute::fields("Plain", {routeCheckPoint("early via", 45.9, 11.0, true),
                                                                      routeCheckPoint("A", 46.0, 11.0, false, "L1"),
                                                                      routeCheckPoint("v1", 46.1, 11.0, true),
                                                                      routeCheckPoint("B", 46.2, 11.0, false, "L2"),
                                                                      routeCheckPoint("v2", 46.3, 11.0, true),
                                                                      routeCheckPoint("v3", 46.35, 11.0, true),
                                                                      routeCheckPoint("C", 46.4, 11.0, false, "L3")}));
    const QList<FlownLeg> legs = LineRouteCheck::flownLegs(fx.store, plain);
    ASSERT_EQ(legs.size(), 2);
    EXPECT_EQ(legs[0].from->name, "A");
    EXPECT_EQ(legs[0].to.name, "B");
    // A leg takes its lid from the landing it ends at, so L1, at the first landing, appears in no
    // leg.
    EXPECT_EQ(legs[0].lid, "L2");
    ASSERT_EQ(legs[0].via.size(), 1) << "the via point before the first landing belongs to no leg";
    EXPECT_EQ(legs[0].via[0].name, "v1");
    EXPECT_EQ(legs[1].via.size(), 2);
    EXPECT_EQ(legs[1].lid, "L3");
    const LineRoute type = fx.type({"landingSite:a", "landingSite:b", "landingSite:c"});
    EXPECT_TRUE(LineRouteCheck::mismatches(fx.store, type, legs).isEmpty());
    // No preset at all gives no legs, not a failure.
    EXPECT_TRUE(LineRouteCheck::flownLegs(fx.store, std::nullopt).isEmpty());
}

TEST(LineRouteCheck, ATripFliesItsSectorsAndACountThatDiffersIsTold)
{
    RouteCheckStore fx;
    fx.sector("presetRoute:s1", {routeCheckPoint("A", 46.0, 11.0), routeCheckPoint("x", 46.1, 11.0, true), routeCheckPoint("B", 46.2, 11.0, false, "L2")});
    // Ends 20 km north of Charlie: its distance is never checked, the passengers' route has two legs only.
    fx.sector("presetRoute:s2", {routeCheckPoint("B", 46.2, 11.0), routeCheckPoint("C", 46.4, 11.0, false, "L3")});
    fx.sector("presetRoute:s3", {routeCheckNorth("Far", 46.4, 11.0, 20000)});
    fx.sector("presetRoute:s4", {});
    // The sectors must be in the store before this line, since each is fetched and dereferenced.
    // The empty s4 stands between s2 and s3, so the test also shows that skipping it does not
    // break the order: legs[2] is the one of s3.
    const PresetRoute trip = fx.preset("presetRoute:t", PresetRoute::tripFields("Trip", {PresetRoute(*fx.store.get("presetRoute:s1")),
                                                                                   PresetRoute(*fx.store.get("presetRoute:s2")),
                                                                                   PresetRoute(*fx.store.get("presetRoute:s4")),
                                                                                   PresetRoute(*fx.store.get("presetRoute:s3"))}));
    const QList<FlownLeg> legs = LineRouteCheck::flownLegs(fx.store, trip);
    ASSERT_EQ(legs.size(), 3) << "a sector without points makes no leg";
    EXPECT_EQ(legs[0].via.size(), 1);
    EXPECT_EQ(legs[0].lid, "L2");
    EXPECT_FALSE(legs[2].from) << "a one-point sector has no start";
    EXPECT_EQ(legs[2].to.name, "Far");

    const LineRoute type = fx.type({"landingSite:a", "landingSite:b", "landingSite:c"});
    // Just one message comes back although the third leg ends far from every stop: with differing
    // counts, legs and stops cannot be paired.
    EXPECT_EQ(LineRouteCheck::mismatches(fx.store, type, legs),
              QStringList{QStringLiteral("The trip flies 3 legs; the passengers' route has 2.")});
    // A route has one leg fewer than stops, and returning to Alpha counts as a stop of its own:
    // four stops, three legs. The single flown leg also checks the singular wording.
    EXPECT_EQ(LineRouteCheck::mismatches(fx.store, fx.type({"landingSite:a", "landingSite:b", "landingSite:c", "landingSite:a"}), legs.mid(0, 1)),
              QStringList{QStringLiteral("The trip flies 1 leg; the passengers' route has 3.")});
}

TEST(LineRouteCheck, ALegEndingMoreThanThreeKilometresFromItsStopIsTold)
{
    RouteCheckStore fx;
    struct Case {
        const char* what;
        double metres;
        QStringList expected;
    };
    // The limit is applied to the real distance and the rounding only to the text. That is why 3.1
    // km is told although the message reads "3 km".
    const QList<Case> cases{
        {"exactly 3 km", 3000.0, {}},
        {"3.1 km, rounded to 3", 3100.0, {"Leg 1 ends at End, 3 km from the stop Bravo."}},
        {"12.6 km, rounded to 13", 12600.0, {"Leg 1 ends at End, 13 km from the stop Bravo."}},
    };
    const LineRoute type = fx.type({"landingSite:a", "landingSite:b"});
    for (const Case& c : cases) {
        // The legs are built by hand, so this test depends on mismatches alone and not on how a
        // preset is split.
        const QList<FlownLeg> legs{FlownLeg{.from = routeCheckPoint("A", 46.0, 11.0), .to = routeCheckNorth("End", 46.2, 11.0, c.metres), .lid = {}, .via = {}}};
        EXPECT_EQ(LineRouteCheck::mismatches(fx.store, type, legs), c.expected) << c.what;
    }
    // An unnamed end is told by its position.
    const QList<FlownLeg> unnamed{FlownLeg{.from = std::nullopt, .to = routeCheckPoint("", 46.5, 11.0), .lid = {}, .via = {}}};
    // From 46.2 to 46.5 degrees is 0.3 times 111.195 km, about 33.4 km, told as 33. The missing
    // start does not matter, as the end alone is compared.
    EXPECT_EQ(LineRouteCheck::mismatches(fx.store, type, unnamed),
              QStringList{"Leg 1 ends at " + TaskPoint::shortPosition({46.5, 11.0}) + ", 33 km from the stop Bravo."});
    // A stop with neither a landing site nor a position is left out; one stop, or no legs: nothing to compare.
    EXPECT_TRUE(LineRouteCheck::mismatches(fx.store, fx.type({"landingSite:a", "landingSite:gone"}), unnamed).isEmpty());
    EXPECT_TRUE(LineRouteCheck::mismatches(fx.store, fx.type({"landingSite:a"}), unnamed).isEmpty());
    EXPECT_TRUE(LineRouteCheck::mismatches(fx.store, type, {}).isEmpty());
}
