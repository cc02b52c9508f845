/*
 * Checks how the origin of a flight's event time is kept as a small map and turned into a long
 * text (describe) and a short one (brief). The key m names the method and the other keys hold its
 * values. When the map gives no known method, the texts fall back first to the event's auto flag
 * and then to the recording person. The flights are built through a FlightStore with keys prefixed
 * t., src. and auto., and nameOf turns user ids into names.
 */
#include "flight/flight_source.h"

#include "support/flight_records_fixture.h"

#include <gtest/gtest.h>

using namespace FlightFixture;

namespace {

// Only "u-anna" has a name, so any other id leads to the texts for an unknown user.
QString nameOf(const QString& id) { return id == "u-anna" ? QStringLiteral("Anna Berger") : QString(); }

// A flight with one take-off whose source map is `source`.
FlightLog takeoffWith(FlightStore& store, JsonObject source, FieldChanges extra = {})
{
    // The counter lives across calls and tests, so flights made in one store get different ids.
    static int n = 0;
    const QString id = QStringLiteral("flightLog:s%1").arg(++n);
    return store.flight(id, FieldChanges{{"t.takeoff", toJson(iso(local(10, 15)))}, {"src.takeoff", source}} + extra);
}

} // namespace

TEST(FlightSourceTest, BuildsTheMapsOfPressesAndDerivedTimes)
{
    // The serialized text is compared, so the order of the keys counts too. Without a user the key
    // by is left out, not written as null.
    EXPECT_EQ(JsonText::serialize(FlightSource::manual("button", QStringLiteral("u1"))), R"({"m":"button","by":"u1"})");
    EXPECT_EQ(JsonText::serialize(FlightSource::manual("edit")), R"({"m":"edit"})");
    // The offset is in signed minutes from the named event: -5 is five minutes before the
    // take-off.
    EXPECT_EQ(JsonText::serialize(FlightSource::derivedFrom(FlightEvent::takeoff, -5)),
              R"({"m":"derived","from":"takeoff","min":-5})");
}

TEST(FlightSourceTest, DescribesEveryMethod)
{
    FlightStore store;
    const QString seen = iso(local(10, 15, 7));
    struct Case
    {
        JsonObject source;
        FlightEvent event;
        const char* describe;
        const char* brief;
    };
    // Speeds are rounded to whole knots, 41.6 to 42 and 88.4 to 88, and 0 is printed as a real
    // value. A landing shows the stopped time and ignores climb; a speed that is not a number
    // counts as not recorded. For derived times the sign of min chooses before or after, and an
    // unknown from still gives a sentence.
    const std::vector<Case> cases{
        {{{"m", "gps"}, {"kt", 41.6}, {"ft", 233}, {"climb", 180}, {"seen", toJson(seen)}, {"fb", true}},
         FlightEvent::takeoff,
         "Auto · GPS trigger: 42 kt, 233 ft above the ground, climb +180 ft · confirmed 10:15:07 · lift-off 30 s "
         "before the trigger (no fix near the ground)",
         "GPS auto"},
        {{{"m", "gps"}, {"kt", 0}, {"stopped", 60}, {"climb", 99}}, FlightEvent::landing,
         "Auto · GPS trigger: 0 kt, stopped 60 s", "GPS auto"},
        {{{"m", "gps"}, {"kt", "fast"}}, FlightEvent::takeoff, "Auto · GPS trigger: values not recorded", "GPS auto"},
        {{{"m", "fleet"}, {"kt", 88.4}, {"alt", 4200}, {"seen", toJson(seen)}}, FlightEvent::takeoff,
         "Auto · live tracking of the helicopter: 88 kt, 4200 ft altitude · seen 10:15:07", "live tracking auto"},
        {{{"m", "fleet"}}, FlightEvent::takeoff, "Auto · live tracking of the helicopter", "live tracking auto"},
        {{{"m", "derived"}, {"from", "takeoff"}, {"min", -5}}, FlightEvent::engineOn, "Auto · 5 min before the takeoff", "auto"},
        {{{"m", "derived"}, {"from", "landing"}, {"min", 2}}, FlightEvent::engineOff, "Auto · 2 min after the landing", "auto"},
        {{{"m", "derived"}, {"from", "xyz"}}, FlightEvent::engineOn, "Auto · worked out from the another time", "auto"},
        {{{"m", "derived"}, {"from", "turnaround"}}, FlightEvent::engineOn,
         "Auto · halfway between the landing and the next engine on (short turnaround)", "auto"},
        {{{"m", "button"}, {"by", "u-anna"}}, FlightEvent::landing, "Manual · button pressed by Anna Berger",
         "manual · Anna Berger"},
        {{{"m", "edit"}}, FlightEvent::landing, "Manual · time set by unknown user", "manual"},
    };
    for (const Case& c : cases) {
        // The distance from the start of the vector is the case's index. This needs the loop to
        // bind by reference, since a copy would not lie inside the vector.
        const QString id = QStringLiteral("flightLog:%1").arg(&c - cases.data());
        // The recorder here has no name in nameOf, so Anna's name can only come from by, and the
        // edit case has to end in "unknown user".
        const FlightLog flight = store.flight(id, FieldChanges{{FlightLog::timeKey(c.event), toJson(iso(local(10, 15)))},
                                                               {FlightLog::sourceKey(c.event), c.source},
                                                               {"recordedBy", "u-nobody"}});
        EXPECT_EQ(FlightSource::describe(flight, c.event, nameOf), QString::fromUtf8(c.describe));
        EXPECT_EQ(FlightSource::brief(flight, c.event, nameOf), QString::fromUtf8(c.brief));
    }
}

TEST(FlightSourceTest, TimesWithoutAKnownMethod)
{
    FlightStore store;
    // An empty map without an auto flag is taken as manual, and recordedBy supplies the name.
    const FlightLog byAnna = takeoffWith(store, {}, FieldChanges{{"recordedBy", "u-anna"}});
    EXPECT_EQ(FlightSource::describe(byAnna, FlightEvent::takeoff, nameOf), "Manual · Anna Berger");
    EXPECT_EQ(FlightSource::brief(byAnna, FlightEvent::takeoff, nameOf), "manual · Anna Berger");
    // A button press without "by" names the recording person.
    const FlightLog pressed = takeoffWith(store, {{"m", "button"}}, FieldChanges{{"recordedBy", "u-anna"}});
    EXPECT_EQ(FlightSource::describe(pressed, FlightEvent::takeoff, nameOf), "Manual · button pressed by Anna Berger");

    // An unknown method is handled like a missing one: the auto flag decides, and nothing from the
    // map is shown.
    const FlightLog automatic = takeoffWith(store, {{"m", "radar"}}, FieldChanges{{"auto.takeoff", true}});
    EXPECT_EQ(FlightSource::describe(automatic, FlightEvent::takeoff, nameOf), "Auto · details not recorded");
    EXPECT_EQ(FlightSource::brief(automatic, FlightEvent::takeoff, nameOf), "auto");

    // With neither flag nor recorder the time is still manual; the long text says so for an
    // unknown user and the short one drops the name.
    const FlightLog nobody = takeoffWith(store, {});
    EXPECT_EQ(FlightSource::describe(nobody, FlightEvent::takeoff, nameOf), "Manual · unknown user");
    EXPECT_EQ(FlightSource::brief(nobody, FlightEvent::takeoff, nameOf), "manual");
    // The flight has no landing time, so there is no origin to tell and both calls return an empty
    // optional.
    EXPECT_FALSE(FlightSource::describe(nobody, FlightEvent::landing, nameOf));
    EXPECT_FALSE(FlightSource::brief(nobody, FlightEvent::landing, nameOf));
}

TEST(FlightSourceTest, BlockEventsDescribeTheirOwnTimeOrTheEngineSource)
{
    FlightStore store;
    // A block-off time of its own makes the event use its own keys. The auto flag gives the
    // general text, although the engine-on source could say more.
    const FlightLog own = store.flight("flightLog:b1", FieldChanges{
        {"t.engineOn", toJson(iso(local(10, 0)))}, {"src.engineOn", JsonObject{{"m", "derived"}, {"from", "takeoff"}, {"min", -5}}},
        {"t.blockOff", toJson(iso(local(10, 2)))}, {"auto.blockOff", true}});
    EXPECT_EQ(FlightSource::describe(own, FlightEvent::blockOff, nameOf), "Auto · details not recorded");

    // Without a block-off time the event borrows the engine-on source, so the -5 from there
    // appears as five minutes before the takeoff.
    const FlightLog fallback = store.flight("flightLog:b2", FieldChanges{
        {"t.engineOn", toJson(iso(local(10, 0)))}, {"src.engineOn", JsonObject{{"m", "derived"}, {"from", "takeoff"}, {"min", -5}}}});
    EXPECT_EQ(FlightSource::describe(fallback, FlightEvent::blockOff, nameOf), "Auto · 5 min before the takeoff");
}
