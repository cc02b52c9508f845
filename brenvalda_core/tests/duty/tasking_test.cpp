/*
 * Pins how a helicopter tasking is read, ordered, permitted and turned into flight legs, by
 * writing small JSON records into a fixture's store and asking the model and rule classes about
 * them. Taskings, duties, forms and legs are linked by id, so a rule sees just what a test has put
 * there before the call. Writing to an existing id merges the new fields into the record, which
 * lets a test move a leg or flight on step by step. Clock times are passed in as arguments, mostly
 * built in the company's zone, so results do not hang on when or where the tests run. Later tests
 * feed whole routes through the same rules and read the written legs back from the store.
 */
#include "support/entity_fixture.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/landing_site.h"
#include "model/leg.h"
#include "model/person.h"
#include "duty/tasking.h"
#include "util/dates.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

Json parse(const char* text) { return JsonText::parse(std::string_view(text)); }

// Builds the moment in the company's zone rather than the machine's, so day boundaries such as
// midnight fall where the rules expect them.
QDateTime local(int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), localZone()); }

// Text is degrees followed by minutes to one decimal, with two digits for degrees of latitude and
// three for longitude. For 9.1 the fraction 0.1 gives 6.0 minutes, hence E00906.0. The sign
// becomes the letter, and zero takes N and E.
TEST(TaskPointPosition, ShortPositionTable)
{
    struct Case {
        double lat, lon;
        const char* text;
    };
    // 45.99999 is 45 degrees and 59.9994 minutes, which rounds to 60.0. The rounding has to carry
    // into the degrees and give N4600.0, not N4560.0.
    for (const Case& c : {Case{45.5, 9.1, "N4530.0 E00906.0"}, Case{45.99999, 9.0, "N4600.0 E00900.0"},
                          Case{-33.25, -70.5, "S3315.0 W07030.0"}, Case{0, 0, "N0000.0 E00000.0"}})
        EXPECT_EQ(TaskPoint::shortPosition({c.lat, c.lon}), c.text);
}

TEST(TaskPointJson, ReadsOnlyNumericPositionsAndBooleanVia)
{
    // A position given as text, a missing coordinate or a bare array gives no point at all. A
    // wrongly typed via is milder: the point is kept and via reads as false, so "true" in quotes
    // does not turn a stop into a fly-over.
    EXPECT_FALSE(TaskPoint::fromJson(parse(R"({"lat":"45","lon":9})")));
    EXPECT_FALSE(TaskPoint::fromJson(parse(R"({"lat":45})")));
    EXPECT_FALSE(TaskPoint::fromJson(parse("[45, 9]")));
    const auto textVia = TaskPoint::fromJson(parse(R"({"lat":45,"lon":9,"via":"true","name":"A"})"));
    ASSERT_TRUE(textVia);
    EXPECT_FALSE(textVia->via);
    EXPECT_TRUE(TaskPoint::fromJson(parse(R"({"lat":45,"lon":9,"via":true})"))->via);

    // Empty name, absent site, empty lid and a false via are left out of the JSON, so a bare point
    // comes down to its two coordinates. The route name then falls back to the short position.
    const TaskPoint bare{.lat = 45.5, .lon = 9.1, .name = {}, .siteId = std::nullopt, .lid = {}, .via = false};
    const JsonObject bareJson = bare.toJson();
    EXPECT_EQ(bareJson.size(), 2u);
    EXPECT_EQ(bareJson.at("lat"), Json(45.5));
    EXPECT_EQ(bareJson.at("lon"), Json(9.1));
    EXPECT_EQ(bare.routeName(), "N4530.0 E00906.0");
    // The point is const, so withLid hands back a changed copy, with the blanks around the number
    // trimmed.
    EXPECT_EQ(bare.withLid("  12 ").lid, "12");
    // Writing a point out and reading it back has to give an equal one, here with a lid set and
    // the other optional fields empty.
    const TaskPoint full = bare.withLid("7");
    EXPECT_EQ(TaskPoint::fromJson(full.toJson()), full);
}

struct TaskingFixture : EntityFixture {
    // Stores the fields first and builds the Tasking from the record put returns, so the same
    // tasking is also found by lookups on the store.
    Tasking tasking(const QString& id, JsonObject fields) { return Tasking(put("tasking", id, fields)); }
};

// The third argument of Tasking::fields decides how the planned moment counts. When true, the
// 15:00 is ignored and waiting ends as the planned day begins; when false, it ends at 15:00
// itself. Both limits are exclusive: at 00:00 or 15:00 sharp the tasking no longer waits.
TEST(TaskingWaiting, DayTaskingsWaitUntilLocalMidnightTimedUntilTheirInstant)
{
    TaskingFixture f;
    const Tasking day = f.tasking("tasking:1", Tasking::fields("h1", {}, true, local(2026, 3, 10, 15)));
    EXPECT_EQ(*day.plannedDay(), "2026-03-10");
    EXPECT_TRUE(day.waitingAt(local(2026, 3, 9, 23, 59)));
    EXPECT_FALSE(day.waitingAt(local(2026, 3, 10, 0, 0)));

    const Tasking timed = f.tasking("tasking:2", Tasking::fields("h1", {}, false, local(2026, 3, 10, 15)));
    EXPECT_TRUE(timed.waitingAt(local(2026, 3, 10, 14, 59)));
    EXPECT_FALSE(timed.waitingAt(local(2026, 3, 10, 15)));

    // Unreadable values fall to a working default: "soon" gives no planned moment, so there is
    // nothing to wait for, and the number 4 as a status reads as active. A damaged record thus
    // still shows up as a current tasking.
    const Tasking bad = f.tasking("tasking:3", {{"helicopterId", "h1"}, {"plannedAt", "soon"}, {"status", 4}});
    EXPECT_FALSE(bad.plannedAt());
    EXPECT_EQ(bad.status(), TaskingStatus::active);
    EXPECT_FALSE(bad.waitingAt(local(2026, 1, 1, 0)));
}

TEST(TaskingLookupsQuery, ActiveTaskingIsNewestSentThatNoLongerWaits)
{
    TaskingFixture f;
    // Noon local is 11:00 UTC in March. The plan of tasking:new at 18:00 UTC is therefore still
    // ahead, while tasking:old has no plan and may be active at once.
    const auto now = local(2026, 3, 10, 12);
    f.tasking("tasking:old", {{"helicopterId", "h1"}, {"sentAt", "2026-03-10T08:00:00Z"}});
    f.tasking("tasking:new", {{"helicopterId", "h1"}, {"sentAt", "2026-03-10T09:00:00Z"}, {"plannedAt", "2026-03-10T18:00:00Z"}});
    f.tasking("tasking:done", {{"helicopterId", "h1"}, {"sentAt", "2026-03-10T10:00:00Z"}, {"status", "done"}});
    f.tasking("tasking:unsent", {{"helicopterId", "h1"}});
    f.tasking("tasking:other", {{"helicopterId", "h2"}, {"sentAt", "2026-03-10T11:00:00Z"}});

    QStringList ids;
    // The activeOnly filter looks at the status and not at waiting, so the planned tasking is
    // still listed. Order is newest sentAt first, and one without sentAt goes last.
    for (const Tasking& t : TaskingLookups::taskings(f.store, {.activeOnly = true, .helicopterId = QStringLiteral("h1")}))
        ids.append(t.id());
    EXPECT_EQ(ids, QStringList({"tasking:new", "tasking:old", "tasking:unsent"}));
    // activeTasking passes over the newest one because it still waits, and takes the next in sent
    // order. The waiting one turns up in plannedTaskings instead, so at a given moment the two
    // answers do not overlap.
    EXPECT_EQ(TaskingLookups::activeTasking(f.store, "h1", now)->id(), "tasking:old");
    const auto planned = TaskingLookups::plannedTaskings(f.store, now);
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned[0].id(), "tasking:new");
}

struct TaskingSenderFixture : TaskingFixture {
    Person person(const QString& id, JsonArray roles, JsonObject extra = {})
    {
        // Roles are written last and replace any "roles" key in extra. Since extra is taken by
        // value, the caller's table row stays as it was.
        extra["roles"] = std::move(roles);
        return Person(put("user", id, extra));
    }
};

// The coc role counts just when cocRegion is the text "all": a named region, a missing one and a
// number are each refused. Secretary and management need no region, and flying or technical roles
// alone do not suffice.
TEST(TaskingSenders, OnlyManagersAndCentreMembersOfAllRegionsMayTask)
{
    TaskingSenderFixture f;
    struct Case {
        const char* id;
        JsonArray roles;
        JsonObject extra;
        bool allowed;
    };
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
    // Both duties are on the day of this moment. They differ in helicopter, commander and the
    // closedAt of d2, so each refusal below has a single cause.
    const auto now = local(2026, 3, 10, 12);
    f.put("duty", "d1", {{"date", "2026-03-10"}, {"shift", "day"}, {"helicopterId", "h1"},
                         {"crew.commander", JsonObject{{"userId", "pilot"}}}});
    f.put("duty", "d2", {{"date", "2026-03-10"}, {"shift", "day"}, {"helicopterId", "h2"},
                         {"crew.commander", JsonObject{{"userId", "closedPilot"}}}, {"closedAt", "x"}});
    const Tasking t1 = f.tasking("tasking:1", {{"helicopterId", "h1"}});
    const Tasking t2 = f.tasking("tasking:2", {{"helicopterId", "h2"}});
    const Person pilot = f.person("pilot", {"pilot"});
    const Person closedPilot = f.person("closedPilot", {"pilot"});
    const Person other = f.person("other", {"pilot"});
    const Person manager = f.person("boss", {"management"});

    // The right to close runs from the tasking's helicopter to the duty running on it now, and
    // from there to the userId in its crew. A manager skips that chain, which is why t2 can be
    // closed by one though its duty is closed.
    EXPECT_TRUE(TaskingRules::canClose(pilot, t1, f.store, now));
    EXPECT_FALSE(TaskingRules::canClose(pilot, t1, f.store, local(2026, 3, 11, 12))) << "no duty running then";
    EXPECT_FALSE(TaskingRules::canClose(other, t1, f.store, now));
    EXPECT_FALSE(TaskingRules::canClose(closedPilot, t2, f.store, now)) << "closed duty is not running";
    EXPECT_TRUE(TaskingRules::canClose(manager, t2, f.store, now));
    EXPECT_EQ(TaskingRules::dutyOf("h1", f.store, now)->id(), "d1");

    // A duty without a helicopter and a tasking without one do not make a pair.
    f.put("duty", "d3", {{"date", "2026-03-10"}, {"shift", "day"}, {"crew.commander", JsonObject{{"userId", "walker"}}}});
    // With both helicopter ids missing, a plain comparison would match them and let walker close
    // the tasking through d3. The manager needs no duty, so the missing helicopter does not stop
    // that check.
    const Tasking loose = f.tasking("tasking:3", {{"note", "no helicopter yet"}});
    const Person walker = f.person("walker", {"pilot"});
    EXPECT_FALSE(TaskingRules::dutyOf("", f.store, now));
    EXPECT_FALSE(TaskingRules::canClose(walker, loose, f.store, now));
    EXPECT_TRUE(TaskingRules::canClose(manager, loose, f.store, now));
}

// The crew plan the flights of their own helicopter at any hour of their day, even once the duty
// is finished (an offline device hands the plan in later); not another helicopter's, not a
// closed day's, not a day long past.
TEST(TaskingSenders, TheCrewOfTheDayPlanTheirHelicoptersFlights)
{
    TaskingSenderFixture f;
    // finishedAt is set on d1 and closedAt on d2 to hold the two apart: finishing leaves the crew
    // their right to plan, closing takes it away.
    f.put("duty", "d1", {{"date", "2026-03-10"}, {"shift", "day"}, {"helicopterId", "h1"},
                         {"crew.commander", JsonObject{{"userId", "pilot"}}}, {"crew.tcm", JsonObject{{"userId", "tech"}}},
                         {"finishedAt", "2026-03-10T17:00:00.000Z"}});
    f.put("duty", "d2", {{"date", "2026-03-10"}, {"shift", "day"}, {"helicopterId", "h2"},
                         {"crew.commander", JsonObject{{"userId", "closedPilot"}}}, {"closedAt", "x"}});
    const Person pilot = f.person("pilot", {"pilot"});
    const Person tech = f.person("tech", {"technician"});
    const Person closedPilot = f.person("closedPilot", {"pilot"});
    const Person other = f.person("other", {"pilot"});
    const Person manager = f.person("boss", {"management"});
    struct Case {
        const char* name;
        // Held by reference, so the Person objects have to be declared before the table and
        // outlive it.
        const Person& person;
        const char* helicopter;
        QDateTime at;
        bool allowed;
    };
    // The rows accept 06:00 on the day after the duty and refuse 09:00 two days after, but pin
    // nothing in between. The manager's h9 has no duty at all, which shows that a manager's right
    // does not depend on finding one.
    const Case cases[] = {
        {"her helicopter in the morning", pilot, "h1", local(2026, 3, 10, 7), true},
        {"her helicopter late at night, the duty finished", pilot, "h1", local(2026, 3, 10, 23, 30), true},
        {"her helicopter the morning after", pilot, "h1", local(2026, 3, 11, 6), true},
        {"her helicopter two days on", pilot, "h1", local(2026, 3, 12, 9), false},
        {"another helicopter", pilot, "h2", local(2026, 3, 10, 12), false},
        {"no helicopter", pilot, "", local(2026, 3, 10, 12), false},
        {"the technician of her crew", tech, "h1", local(2026, 3, 10, 12), true},
        {"a pilot not on the duty", other, "h1", local(2026, 3, 10, 12), false},
        {"the crew of a closed day", closedPilot, "h2", local(2026, 3, 10, 12), false},
        {"a manager, any helicopter", manager, "h9", local(2026, 3, 10, 12), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TaskingRules::canPlan(c.person, QString::fromLatin1(c.helicopter), f.store, c.at), c.allowed) << c.name;
}

TEST(TaskingFlight, OpenFlightAndLegsFromARoute)
{
    TaskingFixture f;
    const Duty duty(f.put("duty", "d1", {{"date", "2026-03-10"}, {"baseId", "b1"}}));
    f.put("base", "b1", {{"name", "Home"}});
    // No flight form exists yet, so there is nothing open, and with no legs the start of a route
    // is the name of the duty's base.
    EXPECT_FALSE(TaskingRules::openFlight(duty, f.store));
    EXPECT_EQ(TaskingRules::startName(duty, f.store), "Home");

    const JsonObject ff = TaskingRules::flightFields(duty, QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc()));
    // Comparing serialized text fixes the key order as well as the values. A duty without a
    // helicopter writes an explicit null, and createdAt is in UTC with milliseconds.
    EXPECT_EQ(JsonText::serialize(ff), R"({"formType":"ofp","dutyId":"d1","helicopterId":null,"createdAt":"2026-03-10T09:00:00.000Z"})");
    f.put("form", "f1", ff);
    // A flight without legs counts as open, which lets a freshly made one take its first route.
    ASSERT_TRUE(TaskingRules::openFlight(duty, f.store));
    // Block-off without block-on means the leg is under way: the flight stays open, and the next
    // route starts from where this leg is heading.
    f.put("leg", "l1", {{"flightId", "f1"}, {"dutyId", "d1"}, {"index", 1}, {"to", "Alpha"}, {"blockOff", "09:10"}});
    EXPECT_TRUE(TaskingRules::openFlight(duty, f.store));
    EXPECT_EQ(TaskingRules::startName(duty, f.store), "Alpha");
    // Merged into the existing leg, so its flightId and blockOff remain. With both block times on
    // the last leg the flight is over and no longer open.
    f.put("leg", "l1", {{"blockOn", "09:40"}});
    EXPECT_FALSE(TaskingRules::openFlight(duty, f.store));

    // A via point makes no leg of its own and does not become the "from" of the next one: via, a,
    // b gives Alpha to A and A to B.
    const TaskPoint via{.lat = 45, .lon = 9, .name = "Over", .siteId = std::nullopt, .lid = {}, .via = true};
    const TaskPoint a{.lat = 45.1, .lon = 9, .name = "A", .siteId = std::nullopt, .lid = {}, .via = false};
    const TaskPoint b{.lat = 45.2, .lon = 9, .name = "B", .siteId = std::nullopt, .lid = "99", .via = false};
    // Indexes count up from the 2 passed in, and each leg takes the pair at its own place. Point b
    // carries its own lid 99, which wins over the offered 18, yet its lidDay still comes from the
    // pair, 2026-03-09, not from the day argument.
    const auto legs = TaskingRules::legFields(duty, 2, "f2", "2026-03-10",
                                              {TaskingRules::LidPair{"2026-03-09", "17"}, TaskingRules::LidPair{"2026-03-09", "18"}},
                                              {via, a, b}, "Alpha");
    ASSERT_EQ(legs.size(), 2);
    EXPECT_EQ(JsonText::serialize(legs[0]),
              R"({"flightId":"f2","dutyId":"d1","index":2,"lid":"17","lidDay":"2026-03-09","from":"Alpha","to":"A"})");
    EXPECT_EQ(JsonText::serialize(legs[1]),
              R"({"flightId":"f2","dutyId":"d1","index":3,"lid":"99","lidDay":"2026-03-09","from":"A","to":"B"})");
    // With no pairs the lid key is left out and lidDay falls back to the day argument; an empty
    // start likewise leaves out "from". A route of nothing but via points gives no legs.
    const auto noLids = TaskingRules::legFields(duty, 1, "f2", "2026-03-10", {}, {a}, "");
    EXPECT_EQ(JsonText::serialize(noLids[0]), R"({"flightId":"f2","dutyId":"d1","index":1,"lidDay":"2026-03-10","to":"A"})");
    EXPECT_TRUE(TaskingRules::legFields(duty, 1, "f2", "", {}, {via}, "Alpha").isEmpty());
    EXPECT_TRUE(TaskingRules::newTaskingId().startsWith("tasking:"));
}

} // namespace

namespace {

TEST(TaskingLids, CounterThenLastLegThenNulls)
{
    TaskingFixture f;
    const auto now = local(2026, 3, 10, 12);
    // lidStart on the base turns on the counter. With 16 already on a leg the next three are 17,
    // 18 and 19, and the text " A1" on the last leg does not upset the count.
    f.put("base", "b1", {{"lidStart", 15}});
    const Duty counted(f.put("duty", "d1", {{"date", "2026-03-10"}, {"baseId", "b1"}}));
    f.put("form", "f1", {{"formType", "ofp"}, {"dutyId", "d1"}, {"createdAt", "a"}});
    f.put("leg", "l1", {{"flightId", "f1"}, {"dutyId", "d1"}, {"index", 1}, {"lid", "16"}});
    f.put("leg", "l2", {{"flightId", "f1"}, {"dutyId", "d1"}, {"index", 2}, {"lid", " A1"}});
    using Pair = std::optional<TaskingRules::LidPair>;
    EXPECT_EQ(TaskingRules::nextLids(f.store, counted, 3, 8, now),
              QList<Pair>({TaskingRules::LidPair{"2026-03-10", "17"}, TaskingRules::LidPair{"2026-03-10", "18"},
                           TaskingRules::LidPair{"2026-03-10", "19"}}));

    // This duty has no base and so no counter; numbering goes on from its last leg, 40 to 41 and
    // 42. At noon on the 10th, with the day starting at 8, the duty day of the 9th is over, so the
    // numbers stay on the duty's date.
    const Duty plain(f.put("duty", "d2", {{"date", "2026-03-09"}}));
    f.put("form", "f2", {{"formType", "ofp"}, {"dutyId", "d2"}, {"createdAt", "a"}});
    f.put("leg", "l3", {{"flightId", "f2"}, {"dutyId", "d2"}, {"index", 1}, {"lid", "40"}});
    EXPECT_EQ(TaskingRules::nextLids(f.store, plain, 2, 8, now),
              QList<Pair>({TaskingRules::LidPair{"2026-03-09", "41"}, TaskingRules::LidPair{"2026-03-09", "42"}}));
    // A last lid that is not a number gives nothing to count from. The list keeps the requested
    // length and holds nulls, so places still line up with the legs.
    f.put("leg", "l3", {{"lid", "x"}});
    EXPECT_EQ(TaskingRules::nextLids(f.store, plain, 2, 8, now), QList<Pair>({std::nullopt, std::nullopt}));
}

} // namespace

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()); }

// The site's code, trimmed, is preferred as the route name, and the full name serves when there is
// no code. The site's id goes along so that the point can be traced back to it.
TEST(TaskPointSite, TakesTheSitePositionRouteNameAndId)
{
    TaskingFixture f;
    const LandingSite coded(f.put("landingSite", "landingSite:1", {{"name", "Valle Alta"}, {"code", " VAL "}, {"lat", 46.25}, {"lon", 10.5}}));
    const LandingSite named(f.put("landingSite", "landingSite:2", {{"name", "Passo"}, {"lat", -1.5}, {"lon", 2}}));
    EXPECT_EQ(TaskPoint::site(coded),
              (TaskPoint{.lat = 46.25, .lon = 10.5, .name = "VAL", .siteId = "landingSite:1", .lid = {}, .via = false}));
    EXPECT_EQ(TaskPoint::site(named),
              (TaskPoint{.lat = -1.5, .lon = 2, .name = "Passo", .siteId = "landingSite:2", .lid = {}, .via = false}));
}

TEST(TaskingRoute, LabelJoinsRouteNamesSkippingUnreadablePoints)
{
    TaskingFixture f;
    // The second point has its latitude as text and is dropped, leaving three of four. The via
    // point stays in the label although it makes no leg, and shows its position as it has no name.
    const Tasking t = f.tasking("tasking:1", {{"points", parse(R"([{"lat":46,"lon":10,"name":"Base"},{"lat":"x","lon":1},
                                                                  {"lat":45.5,"lon":9.1,"via":true},{"lat":46.1,"lon":10.2,"name":"Rifugio"}])")}});
    EXPECT_EQ(t.points().size(), 3);
    EXPECT_EQ(t.routeLabel(), "Base → N4530.0 E00906.0 → Rifugio");
    EXPECT_EQ(f.tasking("tasking:2", {{"helicopterId", "h1"}}).routeLabel(), "");
}

TEST(TaskingWaiting, ClosedAppliedOrDeletedTaskingsNeverWait)
{
    TaskingFixture f;
    const auto before = local(2026, 3, 9, 12);
    struct Case {
        const char* id;
        JsonObject extra;
        bool waits;
    };
    const Case cases[] = {
        {"tasking:active", {}, true},
        {"tasking:done", {{"status", "done"}}, false},
        {"tasking:cancelled", {{"status", "cancelled"}}, false},
        {"tasking:applied", {{"appliedAt", "2026-03-09T10:00:00Z"}}, false},
        {"tasking:deleted", {{"_deleted", true}}, false},
    };
    for (const bool anyTime : {false, true})
        for (const Case& c : cases) {
            // Each row starts from a tasking that would wait, then lays its extra fields on top,
            // so the extra field alone explains a false.
            JsonObject fields = Tasking::fields("h1", {}, anyTime, local(2026, 3, 10, 15));
            for (const auto& m : c.extra) fields[m.key()] = m.value();
            // Both passes share one store, and a repeated id would merge into the earlier record.
            // The suffix keeps them apart and lets the list below show one survivor from each
            // pass.
            const QString id = QString::fromLatin1(c.id) + (anyTime ? "-day" : "");
            EXPECT_EQ(f.tasking(id, fields).waitingAt(before), c.waits) << c.id << " anyTime " << anyTime;
        }
    QStringList planned;
    for (const Tasking& t : TaskingLookups::plannedTaskings(f.store, before)) planned.append(t.id());
    // For the same date the day tasking comes ahead of the one timed at 15:00.
    EXPECT_EQ(planned, QStringList({"tasking:active-day", "tasking:active"}));
}

TEST(TaskingLookupsQuery, PlannedTaskingsComeInPlannedOrderNotSentOrder)
{
    TaskingFixture f;
    const auto now = local(2026, 3, 10, 8);
    // Gives each tasking its own helicopter, as the planned list spans all of them, and sets
    // sentAt by hand to make sent order differ from planned order.
    auto add = [&](const char* id, const char* sentAt, bool anyTime, const QDateTime& at) {
        JsonObject fields = Tasking::fields(QStringLiteral("h") + id, {}, anyTime, at);
        fields["sentAt"] = sentAt;
        f.tasking(QString::fromLatin1(id), fields);
    };
    add("late", "2026-03-10T07:00:00Z", false, local(2026, 3, 12, 9));
    add("soon", "2026-03-10T05:00:00Z", false, local(2026, 3, 10, 9));
    add("tomorrow", "2026-03-10T06:00:00Z", true, local(2026, 3, 11, 18));
    add("passed", "2026-03-10T06:30:00Z", false, local(2026, 3, 10, 7));
    add("evening", "2026-03-09T06:00:00Z", false, local(2026, 3, 10, 20));
    QStringList ids;
    for (const Tasking& t : TaskingLookups::plannedTaskings(f.store, now)) ids.append(t.id());
    // Sorting by sentAt, in either direction, would give another order than this. "passed" is
    // missing because its 07:00 lies before now, 08:00.
    EXPECT_EQ(ids, QStringList({"soon", "evening", "tomorrow", "late"}));
}

TEST(TaskingGetters, ServerWrittenFields)
{
    TaskingFixture f;
    struct Case {
        const char* id;
        const char* fields;
        std::optional<QDateTime> aroSentAt;
        QString aroTo;
        QStringList legIds;
        std::optional<QString> dutyId;
        bool applied;
    };
    // The odd row shows how each getter treats bad data: an unreadable time gives no moment,
    // entries of legIds that are not text are skipped while the rest keep their order, and an
    // appliedAt of true still counts as applied although it is no time.
    const Case cases[] = {
        {"full",
         R"({"aroSentAt":"2026-03-10T09:15:00Z","aroTo":"aro@example.test","legIds":["l1","l2"],"dutyId":"d1","appliedAt":"2026-03-10T09:00:00Z"})",
         utc(2026, 3, 10, 9, 15), "aro@example.test", {"l1", "l2"}, "d1", true},
        {"empty", "{}", std::nullopt, "", {}, std::nullopt, false},
        {"odd", R"({"aroSentAt":"after lunch","legIds":["l1",3,null,"l4"],"appliedAt":true})", std::nullopt, "", {"l1", "l4"},
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        const Tasking t = f.tasking(QString::fromLatin1(c.id), parse(c.fields).as_object());
        EXPECT_EQ(t.aroSentAt(), c.aroSentAt) << c.id;
        EXPECT_EQ(t.aroTo(), c.aroTo) << c.id;
        EXPECT_EQ(t.legIds(), c.legIds) << c.id;
        EXPECT_EQ(t.dutyId(), c.dutyId) << c.id;
        EXPECT_EQ(t.applied(), c.applied) << c.id;
    }
}

// Runs the body with the process in another zone than the company's.
class MachineZone
{
public:
    // Both members are read before the body changes TZ. The flag is needed because an unset
    // variable and an empty one both read back as empty, and restoring has to tell them apart.
    explicit MachineZone(const char* tz) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // The C library keeps the zone it has worked out, so it must be told to read TZ again
        // after each change.
        tzset();
    }
    // The environment belongs to the whole process; without this, tests that run later would
    // inherit the changed zone.
    ~MachineZone()
    {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

TEST(TaskingMoments, TextsWithoutOffsetAreCompanyLocal)
{
    // A named object, so the zone holds until the test ends. With the machine on UTC, a text read
    // as machine time would come out as 12:00 UTC rather than 11:00, and the mistake would show.
    const MachineZone zone("UTC0");
    TaskingFixture f;
    const Tasking t = f.tasking("tasking:1", {{"plannedAt", "2026-03-10T12:00:00"},
                                              {"sentAt", "2026-07-01T08:30:00"},
                                              {"aroSentAt", "2026-07-01T08:45:00.500"}});
    // Rome is an hour ahead of UTC in March, two in July.
    EXPECT_EQ(*t.plannedAt(), utc(2026, 3, 10, 11));
    EXPECT_EQ(*t.sentAt(), utc(2026, 7, 1, 6, 30));
    EXPECT_EQ(*t.aroSentAt(), utc(2026, 7, 1, 6, 45).addMSecs(500));
    EXPECT_TRUE(t.waitingAt(utc(2026, 3, 10, 10, 59)));
    EXPECT_FALSE(t.waitingAt(utc(2026, 3, 10, 11)));

    // An offset in the text wins over the company's zone: 12:00 at +05:00 is 07:00 UTC.
    const Tasking offset = f.tasking("tasking:2", {{"plannedAt", "2026-03-10T12:00:00+05:00"}});
    EXPECT_EQ(*offset.plannedAt(), utc(2026, 3, 10, 7));
}

// Runs the same route through addRoute from different starting records and compares the legs read
// back from the store. Each row has to contain a duty d1, because the loop looks it up and
// dereferences it.
TEST(TaskingAddRoute, FillsTheOpenFlightOrStartsOneAndContinuesLids)
{
    struct Record {
        const char* type;
        const char* id;
        const char* fields;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        // The flight the legs go to; "" for a new one.
        const char* flight;
        // The reused leg; "" when every leg is new.
        const char* reused;
        // index|lid|lidDay|from|to of each leg written, in route order.
        QStringList legs;
    };
    const TaskPoint a{.lat = 46.1, .lon = 10, .name = "A", .siteId = std::nullopt, .lid = {}, .via = false};
    const TaskPoint over{.lat = 46.2, .lon = 10, .name = "Over", .siteId = std::nullopt, .lid = {}, .via = true};
    const TaskPoint c{.lat = 46.3, .lon = 10, .name = "C", .siteId = std::nullopt, .lid = {}, .via = false};
    const TaskPoint own{.lat = 46.4, .lon = 10, .name = "D", .siteId = std::nullopt, .lid = "99", .via = false};
    // Four points but three legs, since "Over" is a via point. The last one brings its own lid 99,
    // which every row expects to see unchanged.
    const QList<TaskPoint> route{a, over, c, own};
    const auto now = local(2026, 3, 10, 12);

    // Indexes go on within an open flight (reused leg 2 gives 2, 3, 4; started leg 3 gives 4, 5,
    // 6) and restart at 1 in a new one, while lids carry over from the earlier flight. For lidDay
    // at noon on the 10th: with a day start of 13 the duty day of the 9th is still running and
    // today's date is used; with the default 8 it has ended and the duty's own date is used.
    const Case cases[] = {
        {"new flight at the base, no LID numbering",
         {{"base", "b1", R"({"name":"Home"})"}, {"duty", "d1", R"({"date":"2026-03-10","baseId":"b1"})"}},
         "",
         "",
         {"1||2026-03-10|Home|A", "2||2026-03-10|A|C", "3|99|2026-03-10|C|D"}},
        {"empty last leg reused, counter numbering",
         {{"base", "b1", R"({"name":"Home","lidStart":15})"},
          {"duty", "d1", R"({"date":"2026-03-10","baseId":"b1"})"},
          {"form", "f1", R"({"formType":"ofp","dutyId":"d1","createdAt":"2026-03-10T08:00:00.000Z"})"},
          {"leg", "l1", R"({"flightId":"f1","dutyId":"d1","index":1,"lid":"16","from":"Home","to":"Alpha","blockOff":"09:00","takeoff":"09:05"})"},
          {"leg", "l2", R"({"flightId":"f1","dutyId":"d1","index":2})"}},
         "f1",
         "l2",
         {"2|17|2026-03-10|Alpha|A", "3|18|2026-03-10|A|C", "4|99|2026-03-10|C|D"}},
        {"finished flight, LIDs after its last leg on the duty day of the settings",
         {{"settings", "settings", R"({"dayStartHour":13})"},
          {"duty", "d1", R"({"date":"2026-03-09"})"},
          {"form", "f1", R"({"formType":"ofp","dutyId":"d1","createdAt":"2026-03-09T08:00:00.000Z"})"},
          {"leg", "l1", R"({"flightId":"f1","dutyId":"d1","index":4,"lid":"40","to":"Beta","blockOff":"09:00","blockOn":"09:40"})"}},
         "",
         "",
         {"1|41|2026-03-10|Beta|A", "2|42|2026-03-10|A|C", "3|99|2026-03-10|C|D"}},
        {"a day start that is no hour of a day is the default 08:00: the duty day is over",
         {{"settings", "settings", R"({"dayStartHour":25})"},
          {"duty", "d1", R"({"date":"2026-03-09"})"},
          {"form", "f1", R"({"formType":"ofp","dutyId":"d1","createdAt":"2026-03-09T08:00:00.000Z"})"},
          {"leg", "l1", R"({"flightId":"f1","dutyId":"d1","index":4,"lid":"40","to":"Beta","blockOff":"09:00","blockOn":"09:40"})"}},
         "",
         "",
         {"1|41|2026-03-09|Beta|A", "2|42|2026-03-09|A|C", "3|99|2026-03-09|C|D"}},
        {"open flight with a started last leg gets legs after it",
         {{"duty", "d1", R"({"date":"2026-03-10"})"},
          {"form", "f1", R"({"formType":"ofp","dutyId":"d1","createdAt":"2026-03-10T08:00:00.000Z"})"},
          {"leg", "l1", R"({"flightId":"f1","dutyId":"d1","index":3,"lid":"7","to":"Gamma","blockOff":"09:00"})"}},
         "f1",
         "",
         {"4|8|2026-03-10|Gamma|A", "5|9|2026-03-10|A|C", "6|99|2026-03-10|C|D"}},
    };
    for (const Case& cs : cases) {
        // A new store for each row, since the rows reuse ids such as d1 and f1.
        TaskingFixture f;
        for (const Record& r : cs.records) f.put(r.type, r.id, parse(r.fields).as_object());
        const Duty duty(*f.store.get("d1"));
        QStringList patched;
        // addRoute hands its writes to the callback. This one notes each write for the count at
        // the end and applies it to the store, where the checks below look for the flight and
        // legs.
        const auto added = TaskingRules::addRoute(
            f.store,
            [&](const QString& type, const QString& id, const FieldChanges& changes) {
                patched.append(type + u':' + id);
                f.store.patch(type, id, changes);
            },
            duty, route, now);

        // Looks at the first character, which is the terminator for "", so an empty text means
        // that a new flight is expected.
        if (*cs.flight) {
            EXPECT_EQ(added.flightId, cs.flight) << cs.name;
        } else {
            const SyncRecord* flight = f.store.get(added.flightId);
            ASSERT_TRUE(flight) << cs.name;
            EXPECT_EQ(flight->type, "form");
            EXPECT_EQ(FormRecord(*flight).formType(), "ofp");
            // The new flight must also be the one openFlight finds, so that a second route would
            // join it rather than the finished f1.
            EXPECT_EQ(TaskingRules::openFlight(duty, f.store)->id(), added.flightId) << cs.name;
        }
        // Stops the test on a wrong count, which also protects the access to the first leg id
        // below.
        ASSERT_EQ(added.legIds.size(), cs.legs.size()) << cs.name;
        if (*cs.reused) {
            EXPECT_EQ(added.legIds[0], cs.reused) << cs.name;
        }
        QStringList legs;
        for (const QString& id : added.legIds) {
            const Leg leg(*f.store.get(id));
            EXPECT_EQ(leg.flightId(), added.flightId) << cs.name;
            EXPECT_EQ(leg.dutyId(), "d1") << cs.name;
            legs.append(QStringList({QString::number(leg.index()), leg.lid(), leg.lidDay(), leg.from(), leg.to()}).join(u'|'));
        }
        EXPECT_EQ(legs, cs.legs) << cs.name;
        // One write for each leg, reused or new, and one more for a new flight: 3 into an open
        // flight, 4 otherwise. An extra write to the duty or a second patch of the same leg would
        // show up here.
        EXPECT_EQ(patched.size(), added.legIds.size() + (*cs.flight ? 0 : 1)) << cs.name;
    }
}

} // namespace
