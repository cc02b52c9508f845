/*
 * Checks preset routes in the store, from reading and building fields to joining and listing. A
 * route can be a sector, with the LID on its arrival, or a trip that joins sectors into one list
 * of points and remembers their ids. The tests write the output of the field builders into the
 * store and read it back through the lookups, so both directions are checked together.
 */
#include "support/qt_printers.h"
#include "support/entity_fixture.h"

#include "duty/preset_route.h"

#include <gtest/gtest.h>

namespace {

TaskPoint presetPoint(double lat, double lon, const char* name = "", const char* lid = "")
{
    TaskPoint p;
    p.lat = lat;
    p.lon = lon;
    p.name = QString::fromUtf8(name);
    p.lid = QString::fromUtf8(lid);
    return p;
}

QStringList presetNames(const QList<PresetRoute>& routes)
{
    QStringList out;
    for (const PresetRoute& r : routes) out.append(r.id());
    return out;
}

} // namespace

TEST(PresetRoute, ReadsItsFieldsTolerantly)
{
    EntityFixture f;
    const TaskPoint a = presetPoint(46.5, 11.3, "Valdora", "V1");
    const TaskPoint b = presetPoint(46.61, 11.42);
    // Three damaged values in one record: the blank name reads as "Route", the point without a
    // numeric lat is skipped and leaves two, and "7:30" without its leading zero reads as no time.
    f.put("presetRoute", "r1", {{"name", "   "}, {"points", JsonArray{a.toJson(), JsonObject{{"lat", "x"}}, b.toJson()}}, {"time", "7:30"}});
    const PresetRoute r1 = *PresetRouteLookups::presetRoute(f.store, QStringLiteral("r1"));
    EXPECT_EQ(r1.name(), "Route");
    EXPECT_EQ(r1.points().size(), 2);
    // The first place shows LID and name; the second has neither, so its short position takes
    // their place.
    EXPECT_EQ(r1.label(), "V1 Valdora → " + TaskPoint::shortPosition(b.point()));
    EXPECT_EQ(r1.time(), "");
    EXPECT_EQ(r1.lid(), "") << "no sector";
    struct TimeCase {
        Json stored;
        QString time;
    };
    // Just text in the form HH:MM is a time. Seconds behind it or a number make it empty.
    for (const TimeCase& c : {TimeCase{"07:30", QStringLiteral("07:30")}, TimeCase{"07:30:00", QString()}, TimeCase{730, QString()}}) {
        f.put("presetRoute", "r1", {{"time", c.stored}});
        EXPECT_EQ(PresetRouteLookups::presetRoute(f.store, QStringLiteral("r1"))->time(), c.time);
    }

    f.put("user", "u1", {{"name", "x"}});
    f.put("presetRoute", "gone", {{"name", "Gone"}, {"_deleted", true}});
    // No id, a record of another type and a deleted route all give no route.
    EXPECT_FALSE(PresetRouteLookups::presetRoute(f.store, std::nullopt));
    EXPECT_FALSE(PresetRouteLookups::presetRoute(f.store, QStringLiteral("u1")));
    EXPECT_FALSE(PresetRouteLookups::presetRoute(f.store, QStringLiteral("gone")));
}

TEST(PresetRoute, SectorsJoinIntoTripsKeepingTheArrivalsLid)
{
    EntityFixture f;
    const TaskPoint a1 = presetPoint(46.0, 11.0, "A1");
    const TaskPoint a2 = presetPoint(46.1, 11.1, "A2");
    const TaskPoint b2 = presetPoint(46.2, 11.2, "B2");
    const TaskPoint via = presetPoint(46.05, 11.05, "Over", "X9");
    // Name and LID arrive with blanks around them and are stored trimmed. The departure's "Z" and
    // the via point's "X9" are given on purpose to show that they are dropped.
    f.store.patch("presetRoute", "s1", PresetRoute::sectorFields(" First ", a1.withLid("Z"), a2, " L2 ", {via}));
    const PresetRoute s1 = *PresetRouteLookups::presetRoute(f.store, QStringLiteral("s1"));
    EXPECT_EQ(s1.name(), "First");
    ASSERT_EQ(s1.points().size(), 3);
    EXPECT_EQ(s1.points()[0].lid, "") << "departures carry no LID";
    EXPECT_TRUE(s1.points()[1].via);
    EXPECT_EQ(s1.points()[1].lid, "");
    EXPECT_EQ(s1.lid(), "L2");
    EXPECT_TRUE(s1.isSector());
    // Via points are no landings, so three points leave two.
    EXPECT_EQ(s1.landings().size(), 2);

    // The next sector starts where the first arrived: one point, the arrival's LID kept.
    f.store.patch("presetRoute", "s2", PresetRoute::sectorFields("Second", presetPoint(46.1, 11.1, "B1"), b2, "L3", {}));
    const PresetRoute s2 = *PresetRouteLookups::presetRoute(f.store, QStringLiteral("s2"));
    QStringList joined;
    // B1 lies exactly where A2 does. The two become one point that keeps the first sector's name
    // and LID, so 3 + 2 points give 4.
    for (const TaskPoint& p : PresetRoute::joinSectors({s1, s2})) joined.append(p.name + "/" + p.lid);
    EXPECT_EQ(joined, (QStringList{"A1/", "Over/", "A2/L2", "B2/L3"}));

    struct NearCase {
        double offset;
        int points;
        QString lastLid;
    };
    // An offset of 0.0004 degrees in both directions merges the points, 0.0005 does not. Once
    // merged, the first point has no LID of its own and takes "N" from the second; kept apart, it
    // stays without one.
    for (const NearCase& c : {NearCase{0.0004, 1, "N"}, NearCase{0.0005, 2, ""}}) {
        // fields() builds an ordinary route, so the level is set by hand to make it a sector. Both
        // rounds reuse n1 and n2, which stay in the store and turn up in the sector list below.
        f.store.patch("presetRoute", "n1", PresetRoute::fields("n1", {presetPoint(46.1, 11.1, "P")}).set("level", QStringLiteral("sector")));
        f.store.patch("presetRoute", "n2",
                      PresetRoute::fields("n2", {presetPoint(46.1 + c.offset, 11.1 + c.offset, "Q", "N")}).set("level", QStringLiteral("sector")));
        const QList<TaskPoint> out = PresetRoute::joinSectors(
            {*PresetRouteLookups::presetRoute(f.store, QStringLiteral("n1")), *PresetRouteLookups::presetRoute(f.store, QStringLiteral("n2"))});
        EXPECT_EQ(out.size(), c.points) << c.offset;
        EXPECT_EQ(out.front().lid, c.points == 1 ? c.lastLid : QString()) << c.offset;
    }

    f.store.patch("presetRoute", "t1", PresetRoute::tripFields("Trip", {s1, s2}));
    const PresetRoute trip = *PresetRouteLookups::presetRoute(f.store, QStringLiteral("t1"));
    EXPECT_TRUE(trip.isTrip());
    EXPECT_EQ(trip.sectorIds(), (QStringList{"s1", "s2"}));
    // A trip stores its own joined points besides the sector ids, which is why it survives the
    // deletion of s1 below with four points.
    EXPECT_EQ(trip.points().size(), 4);
    EXPECT_EQ(trip.lid(), "");
    // A deleted sector drops out of the trip's sectors; the trip keeps its points.
    f.put("presetRoute", "s1", {{"_deleted", true}});
    EXPECT_EQ(presetNames(PresetRouteLookups::sectorsOf(f.store, trip)), QStringList{"s2"});
    EXPECT_EQ(PresetRouteLookups::presetRoute(f.store, QStringLiteral("t1"))->points().size(), 4);
    // Ordered by name in lower case: n1, n2, then "second". The deleted s1 and the trip t1 are not
    // among them.
    EXPECT_EQ(presetNames(PresetRouteLookups::sectorRoutes(f.store)), (QStringList{"n1", "n2", "s2"}));
    EXPECT_EQ(presetNames(PresetRouteLookups::tripRoutes(f.store)), QStringList{"t1"});
}

TEST(PresetRoute, FieldsOfSavedRoutesAndPresetFlights)
{
    const QList<TaskPoint> points{presetPoint(46, 11)};
    struct Case {
        const char* what;
        PresetRoute::FieldOptions options;
        QString kind;
        // Keeps two outcomes apart: std::nullopt means that the time key is absent, Json() that it
        // is present and null.
        std::optional<Json> time;
    };
    // A time is written for a preset flight alone. clearTime wins over a time given along with it
    // and writes null.
    const Case cases[] = {
        {"a saved route", {}, "saved", std::nullopt},
        {"a time without preset is not stored", {.time = QStringLiteral("08:00")}, "saved", std::nullopt},
        {"clearing the time", {.time = QStringLiteral("08:00"), .clearTime = true}, "saved", Json()},
        {"a preset flight", {.preset = true, .time = QStringLiteral("08:00")}, "preset", Json("08:00")},
    };
    for (const Case& c : cases) {
        const FieldChanges out = PresetRoute::fields(" Name ", points, c.options);
        EXPECT_EQ(*out.find(u"kind"), toJson(c.kind)) << c.what;
        EXPECT_EQ(*out.find(u"name"), Json("Name")) << c.what;
        EXPECT_FALSE(out.contains(u"note")) << c.what;
        EXPECT_EQ(out.find(u"time") ? std::optional<Json>(*out.find(u"time")) : std::nullopt, c.time) << c.what;
    }
    EXPECT_EQ(*PresetRoute::fields("n", points, {.note = "by the lake"}).find(u"note"), Json("by the lake"));
}

TEST(PresetRoute, ListedByNameInLowerCase)
{
    EntityFixture f;
    f.put("presetRoute", "b", {{"name", "beta"}});
    f.put("presetRoute", "a", {{"name", "Alpha"}});
    f.put("presetRoute", "blank", {{"name", " "}});
    f.put("presetRoute", "z", {{"name", "Zeta"}, {"_deleted", true}});
    // "Route" stands in for the blank name. Compared as raw text it would come before "beta",
    // since capitals sort first; in lower case the order is alpha, beta, route. The deleted Zeta
    // is left out.
    EXPECT_EQ(presetNames(PresetRouteLookups::presetRoutes(f.store)), (QStringList{"a", "b", "blank"})) << "\"route\" after \"beta\"";
}
