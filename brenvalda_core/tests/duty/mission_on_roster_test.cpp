/*
 * Checks what a person counts as doing on a day when several sources compete. The sources are
 * asked in order: a roster shift, a seat on a generic duty, then a training event. One store holds
 * people who appear in more than one of them, so that each expected answer also shows which source
 * won.
 */
#include "support/duty_fixture.h"
#include "roster/mission_on_roster.h"

#include <gtest/gtest.h>

namespace {

const QString day = QStringLiteral("2024-05-02");

// "roster:<activity>", "generic:<name>" or "none".
QString onRoster(const RecordLookup& lookup, const QString& person)
{
    // When a result has no roster, its genericMission must be set, as the last line dereferences
    // it.
    const auto on = MissionOnRoster::of(lookup, person, day);
    if (!on) return QStringLiteral("none");
    if (on->roster) return QStringLiteral("roster:") + on->roster->activityId();
    return QStringLiteral("generic:") + name(*on->genericMission);
}

} // namespace

TEST(MissionOnRosterOf, RosterThenGenericDutyThenTrainingEvents)
{
    DutyFixture f;
    f.put("activity", "a1", {{"name", "HEMS"}});
    // Everyone is a pilot except "coc". That matters for the simulator day, whose group "all"
    // covers the pilots but not the operation centre.
    for (const char* p : {"shift", "ferry", "course", "sim", "meeting", "all", "coc"})
        f.person(p, {p == std::string_view("coc") ? "coc" : "pilot"});
    f.roster("a1", day, "day", {"shift"});
    // No activity a-gone is stored, so this shift is passed over and the ferry duty can show
    // through.
    f.roster("a-gone", day, "night", {"ferry"});
    f.roster("a1", "2024-05-03", "day", {"meeting"});

    const QString training = newDutyId(GenericMission::training, day);
    f.store.patch("duty", training, dutyFields(GenericMission::training, day, std::nullopt));
    f.store.patch("duty", training, {{"crew.commander", seat("shift")}});
    const QString ferry = newDutyId(GenericMission::ferryFlight, day);
    f.store.patch("duty", ferry, dutyFields(GenericMission::ferryFlight, day, std::nullopt));
    // The person is an extra entry on this duty, not in a crew role, and that is enough to count.
    f.store.patch("duty", ferry, {{"other.x", JsonObject{{"userId", "ferry"}, {"at", "2024-05-02T08:00:00Z"}}}});

    f.put("rosterEvent", "rosterEvent:course:c1:" + day, {{"kind", "course:c1"}, {"date", toJson(day)}, {"p.course", true}});
    f.put("rosterEvent", "rosterEvent:sim:any:" + day, {{"kind", "sim:any"}, {"date", toJson(day)}, {"groups", JsonArray{"all"}}});
    f.put("rosterEvent", "rosterEvent:meeting:" + day, {{"kind", "meeting"}, {"date", toJson(day)}, {"p.meeting", true}});

    EXPECT_EQ(onRoster(f.store, "shift"), "roster:a1") << "the roster shift wins over a generic training duty";
    // The simulator day for everybody would also cover this pilot and give training; ferryFlight
    // shows that a duty comes before events.
    EXPECT_EQ(onRoster(f.store, "ferry"), "generic:ferryFlight") << "a roster without activity does not count";
    EXPECT_EQ(onRoster(f.store, "course"), "generic:training");
    EXPECT_EQ(onRoster(f.store, "all"), "generic:training") << "a simulator day for everybody";
    EXPECT_EQ(onRoster(f.store, "coc"), "none") << "operation-centre members are in no event group";
    EXPECT_EQ(onRoster(f.store, "nobody"), "none");

    // A meeting is no training.
    f.store.patch("rosterEvent", "rosterEvent:sim:any:" + day, {{"groups", JsonArray{}}});
    // The simulator day had to lose its groups first, or it would have made this pilot's day
    // training. The shift on 3 May does not count for 2 May.
    EXPECT_EQ(onRoster(f.store, "meeting"), "none");
}
