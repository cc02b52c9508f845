/*
 * Checks how a person's current duty, helicopter and checklist crew are derived from stored
 * duties, rosters, teams and day status. Each test fills an in-test store through the fixture and
 * asks the same static functions again after patching one record, so an answer shows which source
 * ranks next once a better one drops out. The moment is passed in as an argument, which lets one
 * set of records be read at different hours. The last test covers a small holder that keeps a
 * user's pick for as long as the default it was made against stays the same.
 */
#include "support/duty_fixture.h"
#include "duty/duty_helicopter.h"

#include <gtest/gtest.h>

namespace {

const QString today = QStringLiteral("2024-05-02");
const QString yesterday = QStringLiteral("2024-05-01");
const QDateTime morning = localTime(2024, 5, 2, 7, 30);

// Base b1 with activity a1 and the helicopters h1 to h4 (h1 and h2 of another base).
struct HeliFixture : DutyFixture {
    // The split across two bases is what the later steps rely on: b1 has exactly h3 and h4, so
    // ruling out one leaves a single answer, while both together leave none. h1 and h2 can only be
    // reached through a duty that names them.
    HeliFixture()
    {
        put("activity", "a1", {{"baseId", "b1"}});
        put("activity", "a-nobase", {});
        put("helicopter", "h1", {{"registration", "I-AAAA"}, {"baseId", "b2"}});
        put("helicopter", "h2", {{"registration", "I-BBBB"}, {"baseId", "b2"}});
        put("helicopter", "h3", {{"registration", "I-CCCC"}, {"baseId", "b1"}});
        put("helicopter", "h4", {{"registration", "I-DDDD"}, {"baseId", "b1"}});
    }
};

} // namespace

TEST(DutyHelicopterIdFor, SearchOrder)
{
    {
        HeliFixture f;
        // The night shift dated 1 May runs on into the morning of 2 May, so the duty's date alone
        // cannot decide whether it is current.
        f.duty("d-night", "a1", yesterday, "night", {{"crew.commander", seat("p1")}, {"helicopterId", "h1"}});
        EXPECT_EQ(DutyHelicopter::idFor(QStringLiteral("p1"), f.store, morning), "h1")
            << "at 07:30 yesterday's open night duty is the person's duty";
        EXPECT_FALSE(DutyHelicopter::idFor(std::nullopt, f.store, morning));
        EXPECT_FALSE(DutyHelicopter::idFor(QStringLiteral("p1"), f.store, localTime(2024, 5, 2, 9, 0)))
            << "at 09:00 the night shift is over and p1 is rostered nowhere";
    }
    {
        HeliFixture f;
        // This duty has p2 on its crew, but finishedAt takes it out of the running. The open duty
        // below does not list p2 at all and is found through the roster.
        f.duty("d-crewed", "a1", today, "day", {{"crew.copilot", seat("p2")}, {"helicopterId", "ghost"}, {"finishedAt", "x"}});
        f.duty("d-open", "a1", today, "day", {{"crew.commander", seat("p9")}, {"helicopterId", "h2"}});
        f.roster("a1", today, "day", {"p2"}, {{"helicopterId", "h3"}});
        EXPECT_EQ(DutyHelicopter::idFor(QStringLiteral("p2"), f.store, morning), "h2")
            << "rostered but on no crew: the open duty of the rostered activity and shift";
        f.store.patch("duty", "d-open", {{"closedAt", "x"}});
        EXPECT_EQ(DutyHelicopter::idFor(QStringLiteral("p2"), f.store, morning), "h3") << "else the roster's helicopter";

        // A true value under h. plus the helicopter id marks it as in maintenance on that date.
        // With h3 ruled out, b1 has only h4 left.
        f.put("dayStatus", Ids::dayStatus(today), {{"h.h3", true}});
        EXPECT_EQ(DutyHelicopter::idFor(QStringLiteral("p2"), f.store, morning), "h4")
            << "the roster helicopter is in maintenance: the base's only other helicopter";
        // Clearing the mark puts h3 back among the candidates. The roster now names an id without
        // a helicopter record, so the search reaches the base, finds h3 and h4, and returns
        // nothing instead of choosing one.
        f.store.patch("dayStatus", Ids::dayStatus(today), {{"h.h3", nullptr}});
        f.store.patch("roster", Ids::roster("a1", today, "day"), {{"helicopterId", "ghost"}});
        EXPECT_FALSE(DutyHelicopter::idFor(QStringLiteral("p2"), f.store, morning))
            << "two helicopters at the base and none named: no telling";
    }
    {
        HeliFixture f;
        f.duty("d-day", "a1", today, "day", {{"crew.tcm", seat("p3")}, {"helicopterId", "h2"}});
        // Both duties have p3 on the crew. An id without a record must not end the search,
        // otherwise h2 on the other duty would never be reached.
        f.duty("d-bad", "a1", today, "day", {{"crew.commander", seat("p3")}, {"helicopterId", "ghost"}});
        EXPECT_EQ(DutyHelicopter::idFor(QStringLiteral("p3"), f.store, morning), "h2")
            << "the preferred active duty names no helicopter record: the next duty with the person";
        // The roster names no helicopter here, and without a baseId there is no base whose
        // helicopters could be tried.
        f.roster("a-nobase", today, "night", {"p4"});
        EXPECT_FALSE(DutyHelicopter::idFor(QStringLiteral("p4"), f.store, morning)) << "an activity without a base";
    }
}

TEST(DutyHelicopterCrew, ChecklistCrewOfTheCurrentDuty)
{
    HeliFixture f;
    // Two duties of the same activity and shift tell the cases apart by crew: a commander alone
    // gives single, commander plus copilot gives multi.
    f.duty("d-single", "a1", today, "day", {{"crew.commander", seat("solo")}});
    f.duty("d-multi", "a1", today, "day", {{"crew.commander", seat("cap")}, {"crew.copilot", seat("fo")}});
    EXPECT_EQ(DutyHelicopter::checklistCrewFor(QStringLiteral("solo"), f.store, morning), ChecklistCrew::single);
    EXPECT_EQ(DutyHelicopter::checklistCrewFor(QStringLiteral("fo"), f.store, morning), ChecklistCrew::multi);
    EXPECT_FALSE(DutyHelicopter::checklistCrewFor(std::nullopt, f.store, morning));
    EXPECT_FALSE(DutyHelicopter::checklistCrewFor(QStringLiteral("nobody"), f.store, morning));
    EXPECT_FALSE(checklistCrewOf(std::nullopt));
    EXPECT_EQ(key(ChecklistCrew::any), "");
    EXPECT_EQ(label(ChecklistCrew::multi), "Multi pilot");
}

TEST(DutyHelicopterCrew, WithoutPilotsOnTheDutyTheRosterTeamDecides)
{
    const QDateTime evening = localTime(2024, 5, 2, 21, 0);
    struct Case {
        const char* why;
        QDateTime now;
        JsonObject dayTeam;
        JsonObject nightTeam;
        std::optional<ChecklistCrew> expected;
    };
    // The person asked about is p in every row; p and x are on both rosters, y on neither. Captain
    // p with copilot y therefore counts one pilot and gives single. At 21:00 the night roster is
    // read first: captain x and copilot p give multi, although the day team alone would give
    // single. In the last row the night team has no pilot slot, so the day team decides.
    const Case cases[] = {
        {"captain and copilot", morning, {{"team.captain", "p"}, {"team.copilot", "x"}}, {}, ChecklistCrew::multi},
        {"a captain only", morning, {{"team.captain", "p"}}, {}, ChecklistCrew::single},
        {"a copilot only", morning, {{"team.copilot", "x"}}, {}, ChecklistCrew::single},
        {"no pilot slot anywhere", morning, {{"team.medic", "x"}}, {{"team.nurse", "p"}}, std::nullopt},
        {"a team slot of someone not rostered does not count", morning, {{"team.captain", "p"}, {"team.copilot", "y"}}, {},
         ChecklistCrew::single},
        {"the running shift's roster comes first", evening, {{"team.captain", "p"}},
         {{"team.captain", "x"}, {"team.copilot", "p"}}, ChecklistCrew::multi},
        {"rosters of shifts not running come after", evening, {{"team.captain", "p"}, {"team.copilot", "x"}},
         {{"team.medic", "p"}}, ChecklistCrew::multi},
    };
    for (const Case& c : cases) {
        // A new fixture per row keeps one row's rosters out of the next.
        HeliFixture f;
        // The person's duty has a doctor but no pilots.
        f.duty(Ids::duty("a1", today, "day"), "a1", today, "day", {{"crew.doctor", seat("doc")}});
        f.roster("a1", today, "day", {"p", "x"}, c.dayTeam);
        f.roster("a1", today, "night", {"p", "x"}, c.nightTeam);
        EXPECT_EQ(DutyHelicopter::checklistCrewFor(QStringLiteral("p"), f.store, c.now), c.expected) << c.why;
    }
}

TEST(DutyHelicopterCurrent, CurrentDutyOfAPerson)
{
    HeliFixture f;
    f.duty("d-roster", "a1", today, "day");
    f.duty("d-crew", "a2", today, "night", {{"crew.nurse", seat("p")}});
    f.roster("a1", today, "day", {"p"});
    EXPECT_EQ(DutyHelicopter::currentDutyOf("p", f.store, localTime(2024, 5, 2, 22, 0))->id(), "d-crew") << "active now";
    // At noon the day duty is the one whose shift is running, and p is on its roster, yet a place
    // on a crew outranks a place on a roster.
    EXPECT_EQ(DutyHelicopter::currentDutyOf("p", f.store, localTime(2024, 5, 2, 12, 0))->id(), "d-crew")
        << "not running yet, but the person is on its crew";
    f.store.patch("duty", "d-crew", {{"finishedAt", "x"}});
    EXPECT_EQ(DutyHelicopter::currentDutyOf("p", f.store, localTime(2024, 5, 2, 12, 0))->id(), "d-roster")
        << "else the open duty whose roster holds the person";
    EXPECT_EQ(DutyHelicopter::currentDutyOf("p", f.store, localTime(2024, 5, 2, 4, 0))->id(), "d-roster")
        << "also before its shift runs: the day's open duties are read whatever the hour";
    EXPECT_FALSE(DutyHelicopter::currentDutyOf("q", f.store, localTime(2024, 5, 2, 12, 0)));
}

TEST(FollowChoiceResolve, APickHoldsWhileTheDefaultStays)
{
    FollowChoice<QString> heli;
    EXPECT_EQ(heli.resolve(std::nullopt, QStringLiteral("fallback")), "fallback");
    EXPECT_EQ(heli.resolve(QStringLiteral("B")), "B");
    // The second argument is the default in force when the pick was made. The pick A is remembered
    // together with B and compared with B on later calls.
    heli.pick("A", QStringLiteral("B"));
    EXPECT_EQ(heli.resolve(QStringLiteral("B")), "A");
    EXPECT_EQ(heli.resolve(QStringLiteral("B")), "A") << "survives rebuilds";
    EXPECT_EQ(heli.resolve(QStringLiteral("C")), "C");
    // Resolving with C dropped the pick for good, so resolve changes the holder's state and
    // returning to B does not bring A back.
    EXPECT_EQ(heli.resolve(QStringLiteral("B")), "B") << "the pick is forgotten once the default changed";

    FollowChoice<ChecklistCrew> crew;
    // Having no default is itself a state a pick can be bound to: it beats the fallback until a
    // real default turns up.
    crew.pick(ChecklistCrew::multi, std::nullopt);
    EXPECT_EQ(crew.resolve(std::nullopt, ChecklistCrew::any), ChecklistCrew::multi);
    EXPECT_EQ(crew.resolve(ChecklistCrew::single), ChecklistCrew::single);
}
