/*
 * Checks the rules for tasking a helicopter: route points, when a planned tasking stops waiting,
 * who may send or close one, and how a route becomes leg records. Each test fills the store of its
 * own fixture through put, wraps the records in Tasking, Duty or Person, and asks TaskingLookups
 * or TaskingRules. These read the store at the time of the call, so records put between two checks
 * change the answers. Where time matters it is passed in as now, which keeps the results
 * independent of the day the tests run.
 */
#include "entity_fixture.h"
#include "model/duty.h"
#include "model/person.h"
#include "tasking.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return JsonText::parse(std::string_view(text)); }

// Places the time in localZone(), which the checks around midnight depend on.
QDateTime local(int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), localZone()); }

TEST(TaskPointPosition, ShortPositionTable)
{
    struct Case {
        double lat, lon;
        const char* text;
    };
    // Degrees are followed by minutes with one decimal: 9.1 is 9 degrees and 0.1 * 60 = 06.0
    // minutes. For 45.99999 the minutes are 59.9994, which round to 60.0 and must carry into
    // N4600.0. Zero counts as north and east.
    for (const Case& c : {Case{45.5, 9.1, "N4530.0 E00906.0"}, Case{45.99999, 9.0, "N4600.0 E00900.0"},
                          Case{-33.25, -70.5, "S3315.0 W07030.0"}, Case{0, 0, "N0000.0 E00000.0"}})
        EXPECT_EQ(TaskPoint::shortPosition({c.lat, c.lon}), c.text);
}

TEST(TaskPointJson, ReadsOnlyNumericPositionsAndBooleanVia)
{
    // A position in text, a missing longitude and an array are each refused as a whole.
    EXPECT_FALSE(TaskPoint::fromJson(parse(R"({"lat":"45","lon":9})")));
    EXPECT_FALSE(TaskPoint::fromJson(parse(R"({"lat":45})")));
    EXPECT_FALSE(TaskPoint::fromJson(parse("[45, 9]")));
    // A via that is no boolean does not cost the point: it is read, with via false.
    const auto textVia = TaskPoint::fromJson(parse(R"({"lat":45,"lon":9,"via":"true","name":"A"})"));
    ASSERT_TRUE(textVia);
    EXPECT_FALSE(textVia->via);
    EXPECT_TRUE(TaskPoint::fromJson(parse(R"({"lat":45,"lon":9,"via":true})"))->via);

    const TaskPoint bare{.lat = 45.5, .lon = 9.1, .name = {}, .siteId = std::nullopt, .lid = {}, .via = false};
    const JsonObject bareJson = bare.toJson();
    // Only the position is written; the unset members leave no keys behind.
    EXPECT_EQ(bareJson.size(), 2u);
    EXPECT_EQ(bareJson.at("lat"), Json(45.5));
    EXPECT_EQ(bareJson.at("lon"), Json(9.1));
    // A point without a name is shown by its position.
    EXPECT_EQ(bare.routeName(), "N4530.0 E00906.0");
    // withLid trims the text and returns a changed copy, so bare can be used again below.
    EXPECT_EQ(bare.withLid("  12 ").lid, "12");
    const TaskPoint full = bare.withLid("7");
    EXPECT_EQ(TaskPoint::fromJson(full.toJson()), full);
}

// Stores the fields under the id and wraps the stored record.
struct TaskingFixture : EntityFixture {
    Tasking tasking(const QString& id, JsonObject fields) { return Tasking(put("tasking", id, fields)); }
};

TEST(TaskingWaiting, DayTaskingsWaitUntilLocalMidnightTimedUntilTheirInstant)
{
    TaskingFixture f;
    // A tasking for a day keeps only the date: the 15:00 given here plays no part, and waiting
    // ends as the local day begins.
    const Tasking day = f.tasking("tasking:1", Tasking::fields("h1", {}, true, local(2026, 3, 10, 15)));
    EXPECT_EQ(*day.plannedDay(), "2026-03-10");
    EXPECT_TRUE(day.waitingAt(local(2026, 3, 9, 23, 59)));
    EXPECT_FALSE(day.waitingAt(local(2026, 3, 10, 0, 0)));

    // With a time, waiting ends at that very minute: 14:59 still waits, 15:00 does not.
    const Tasking timed = f.tasking("tasking:2", Tasking::fields("h1", {}, false, local(2026, 3, 10, 15)));
    EXPECT_TRUE(timed.waitingAt(local(2026, 3, 10, 14, 59)));
    EXPECT_FALSE(timed.waitingAt(local(2026, 3, 10, 15)));

    // Unreadable fields fall back instead of failing: no planned time, status active, and
    // therefore no waiting even at an earlier date.
    const Tasking bad = f.tasking("tasking:3", {{"helicopterId", "h1"}, {"plannedAt", "soon"}, {"status", 4}});
    EXPECT_FALSE(bad.plannedAt());
    EXPECT_EQ(bad.status(), TaskingStatus::active);
    EXPECT_FALSE(bad.waitingAt(local(2026, 1, 1, 0)));
}

TEST(TaskingLookupsQuery, ActiveTaskingIsNewestSentThatNoLongerWaits)
{
    TaskingFixture f;
    const auto now = local(2026, 3, 10, 12);
    f.tasking("tasking:old", {{"helicopterId", "h1"}, {"sentAt", "2026-03-10T08:00:00Z"}});
    // This is the newest one sent and still active, but it is planned for 18:00 UTC and so waits
    // at now.
    f.tasking("tasking:new", {{"helicopterId", "h1"}, {"sentAt", "2026-03-10T09:00:00Z"}, {"plannedAt", "2026-03-10T18:00:00Z"}});
    f.tasking("tasking:done", {{"helicopterId", "h1"}, {"sentAt", "2026-03-10T10:00:00Z"}, {"status", "done"}});
    f.tasking("tasking:unsent", {{"helicopterId", "h1"}});
    f.tasking("tasking:other", {{"helicopterId", "h2"}, {"sentAt", "2026-03-10T11:00:00Z"}});

    QStringList ids;
    for (const Tasking& t : TaskingLookups::taskings(f.store, {.activeOnly = true, .helicopterId = QStringLiteral("h1")}))
        ids.append(t.id());
    // The done tasking and the one for h2 are filtered out. The rest run from the newest sentAt to
    // the oldest, with the unsent one last; a waiting tasking still counts as active here.
    EXPECT_EQ(ids, QStringList({"tasking:new", "tasking:old", "tasking:unsent"}));
    // tasking:new comes first in that order but is passed over because it waits.
    EXPECT_EQ(TaskingLookups::activeTasking(f.store, "h1", now)->id(), "tasking:old");
    const auto planned = TaskingLookups::plannedTaskings(f.store, now);
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned[0].id(), "tasking:new");
}

struct TaskingSenderFixture : TaskingFixture {
    Person person(const QString& id, JsonArray roles, JsonObject extra = {})
    {
        // The roles are added to extra, which is the function's own copy, so a caller's object
        // stays as it was.
        extra["roles"] = std::move(roles);
        return Person(put("user", id, extra));
    }
};

TEST(TaskingSenders, OnlyManagersAndCentreMembersOfAllRegionsMayTask)
{
    TaskingSenderFixture f;
    struct Case {
        const char* id;
        JsonArray roles;
        JsonObject extra;
        bool allowed;
    };
    // For the coc role the region decides: only the text all is enough, while north, a missing
    // region and a number are refused. The secretary and management roles need no region.
    const Case cases[] = {
        {"pilot", {"pilot"}, {}, false},
        {"tech", {"technician"}, {}, false},
        {"cocNorth", {"coc"}, {{"cocRegion", "north"}}, false},
        {"cocNone", {"coc"}, {}, false},
        {"cocRegionNumber", {"coc"}, {{"cocRegion", 1}}, false},
        {"cocAll", {"coc"}, {{"cocRegion", "all"}}, true},
        {"secretary", {"secretary"}, {}, true},
        {"management", {"management"}, {}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(TaskingRules::canTask(f.person(c.id, c.roles, c.extra)), c.allowed) << c.id;
}

TEST(TaskingSenders, CrewOfTheRunningDutyMayCloseOthersNot)
{
    TaskingSenderFixture f;
    const auto now = local(2026, 3, 10, 12);
    f.put("duty", "d1", {{"date", "2026-03-10"}, {"shift", "day"}, {"helicopterId", "h1"},
                         {"crew.commander", JsonObject{{"userId", "pilot"}}}});
    // Date and shift match now just as for d1; closedAt alone keeps this duty from running, and
    // its value need not be a time.
    f.put("duty", "d2", {{"date", "2026-03-10"}, {"shift", "day"}, {"helicopterId", "h2"},
                         {"crew.commander", JsonObject{{"userId", "closedPilot"}}}, {"closedAt", "x"}});
    const Tasking t1 = f.tasking("tasking:1", {{"helicopterId", "h1"}});
    const Tasking t2 = f.tasking("tasking:2", {{"helicopterId", "h2"}});
    const Person pilot = f.person("pilot", {"pilot"});
    const Person closedPilot = f.person("closedPilot", {"pilot"});
    const Person other = f.person("other", {"pilot"});
    const Person manager = f.person("boss", {"management"});

    EXPECT_TRUE(TaskingRules::canClose(pilot, t1, f.store, now));
    EXPECT_FALSE(TaskingRules::canClose(pilot, t1, f.store, local(2026, 3, 11, 12))) << "no duty running then";
    EXPECT_FALSE(TaskingRules::canClose(other, t1, f.store, now));
    EXPECT_FALSE(TaskingRules::canClose(closedPilot, t2, f.store, now)) << "closed duty is not running";
    // A manager needs no running duty: t2 belongs to h2, whose only duty is closed.
    EXPECT_TRUE(TaskingRules::canClose(manager, t2, f.store, now));
    EXPECT_EQ(TaskingRules::dutyOf("h1", f.store, now)->id(), "d1");
}

TEST(TaskingFlight, OpenFlightAndLegsFromARoute)
{
    TaskingFixture f;
    const Duty duty(f.put("duty", "d1", {{"date", "2026-03-10"}, {"baseId", "b1"}}));
    f.put("base", "b1", {{"name", "Home"}});
    // No flight form exists yet, so there is no open flight and the start name comes from the
    // duty's base.
    EXPECT_FALSE(TaskingRules::openFlight(duty, f.store));
    EXPECT_EQ(TaskingRules::startName(duty, f.store), "Home");

    const JsonObject ff = TaskingRules::flightFields(duty, QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc()));
    // Comparing the text fixes the order of the keys as well. The duty has no helicopter, which is
    // written as null instead of being left out.
    EXPECT_EQ(JsonText::serialize(ff), R"({"formType":"ofp","dutyId":"d1","helicopterId":null,"createdAt":"2026-03-10T09:00:00.000Z"})");
    f.put("form", "f1", ff);
    // A flight without legs counts as open.
    ASSERT_TRUE(TaskingRules::openFlight(duty, f.store));
    // With a blockOff and no blockOn the leg is still under way: the flight stays open, and the
    // leg's destination is already the next start name.
    f.put("leg", "l1", {{"flightId", "f1"}, {"dutyId", "d1"}, {"index", 1}, {"to", "Alpha"}, {"blockOff", "09:10"}});
    EXPECT_TRUE(TaskingRules::openFlight(duty, f.store));
    EXPECT_EQ(TaskingRules::startName(duty, f.store), "Alpha");
    // put merges into l1, so the leg keeps its flight and blockOff. With blockOn added its last
    // leg is complete and the flight is no longer open.
    f.put("leg", "l1", {{"blockOn", "09:40"}});
    EXPECT_FALSE(TaskingRules::openFlight(duty, f.store));

    const TaskPoint via{.lat = 45, .lon = 9, .name = "Over", .siteId = std::nullopt, .lid = {}, .via = true};
    const TaskPoint a{.lat = 45.1, .lon = 9, .name = "A", .siteId = std::nullopt, .lid = {}, .via = false};
    const TaskPoint b{.lat = 45.2, .lon = 9, .name = "B", .siteId = std::nullopt, .lid = "99", .via = false};
    // Three points give two legs, since no leg ends at a via point: Alpha to A and A to B, with
    // indexes counting up from 2. The pairs are handed out in leg order.
    const auto legs = TaskingRules::legFields(duty, 2, "f2", "2026-03-10",
                                              {TaskingRules::LidPair{"2026-03-09", "17"}, TaskingRules::LidPair{"2026-03-09", "18"}},
                                              {via, a, b}, "Alpha");
    ASSERT_EQ(legs.size(), 2);
    EXPECT_EQ(JsonText::serialize(legs[0]),
              R"({"flightId":"f2","dutyId":"d1","index":2,"lid":"17","lidDay":"2026-03-09","from":"Alpha","to":"A"})");
    // The point's own lid 99 replaces the 18 of the second pair, but the day of that pair stays.
    EXPECT_EQ(JsonText::serialize(legs[1]),
              R"({"flightId":"f2","dutyId":"d1","index":3,"lid":"99","lidDay":"2026-03-09","from":"A","to":"B"})");
    // Without pairs the leg has no lid key, and lidDay falls back to the day passed in.
    const auto noLids = TaskingRules::legFields(duty, 1, "f2", "2026-03-10", {}, {a}, "");
    EXPECT_EQ(JsonText::serialize(noLids[0]), R"({"flightId":"f2","dutyId":"d1","index":1,"lidDay":"2026-03-10","to":"A"})");
    // A route made only of via points has no destination and gives no legs.
    EXPECT_TRUE(TaskingRules::legFields(duty, 1, "f2", "", {}, {via}, "Alpha").isEmpty());
    EXPECT_TRUE(TaskingRules::newTaskingId().startsWith("tasking:"));
}

} // namespace

namespace {

TEST(TaskingLids, CounterThenLastLegThenNulls)
{
    TaskingFixture f;
    const auto now = local(2026, 3, 10, 12);
    f.put("base", "b1", {{"lidStart", 15}});
    // This duty has a base with a lidStart, unlike d2 below, which has no base at all.
    const Duty counted(f.put("duty", "d1", {{"date", "2026-03-10"}, {"baseId", "b1"}}));
    f.put("form", "f1", {{"formType", "ofp"}, {"dutyId", "d1"}, {"createdAt", "a"}});
    f.put("leg", "l1", {{"flightId", "f1"}, {"dutyId", "d1"}, {"index", 1}, {"lid", "16"}});
    // A lid that is no plain number must not stop the counting, even on the last leg.
    f.put("leg", "l2", {{"flightId", "f1"}, {"dutyId", "d1"}, {"index", 2}, {"lid", " A1"}});
    using Pair = std::optional<TaskingRules::LidPair>;
    // Three numbers are asked for and three follow, 17 to 19, going on from the duty's legs
    // instead of starting again at 15.
    EXPECT_EQ(TaskingRules::nextLids(f.store, counted, 3, 8, now),
              QList<Pair>({TaskingRules::LidPair{"2026-03-10", "17"}, TaskingRules::LidPair{"2026-03-10", "18"},
                           TaskingRules::LidPair{"2026-03-10", "19"}}));

    const Duty plain(f.put("duty", "d2", {{"date", "2026-03-09"}}));
    f.put("form", "f2", {{"formType", "ofp"}, {"dutyId", "d2"}, {"createdAt", "a"}});
    f.put("leg", "l3", {{"flightId", "f2"}, {"dutyId", "d2"}, {"index", 1}, {"lid", "40"}});
    // Without a counter the last leg's 40 is counted on to 41 and 42. The day is the duty's own,
    // the 9th, although now is the 10th.
    EXPECT_EQ(TaskingRules::nextLids(f.store, plain, 2, 8, now),
              QList<Pair>({TaskingRules::LidPair{"2026-03-09", "41"}, TaskingRules::LidPair{"2026-03-09", "42"}}));
    // Only the lid changes, so l3 is still the last leg. From x there is nothing to count on, and
    // the answer keeps its length with one empty entry for each number asked for.
    f.put("leg", "l3", {{"lid", "x"}});
    EXPECT_EQ(TaskingRules::nextLids(f.store, plain, 2, 8, now), QList<Pair>({std::nullopt, std::nullopt}));
}

} // namespace
