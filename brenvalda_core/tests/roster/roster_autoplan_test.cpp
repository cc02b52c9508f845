/*
 * Checks the automatic roster: plan() reads bases, activities, people and what is already
 * rostered, and returns proposals keyed by shift plus a list of seats it could not fill.
 * draftFields() then turns such a plan into field changes for the one waiting draft record,
 * including those that clear its old proposals. Nothing is saved in these tests; they look at the
 * returned values. Dates are ISO texts with both ends included, and the base list is optional.
 */
#include "support/roster_fixture.h"
#include "roster/roster_autoplan.h"
#include "roster/roster_planner.h"

#include <gtest/gtest.h>

namespace {

// One base with a two-pilot activity, a second base, three captains and a copilot.
struct AutoplanCompany : RosterFixture {
    AutoplanCompany()
    {
        put("base", "b1", {{"name", "North"}});
        put("base", "b2", {{"name", "South"}});
        put("activity", "a1", {{"baseId", "b1"}, {"name", "HEMS"}, {"roles", JsonArray{"commander", "copilot"}}});
        put("activity", "a2", {{"baseId", "b2"}, {"name", "Line"}, {"roles", JsonArray{"commander"}}});
        person("p1", "Ann", "Alpha", {"pilot"});
        person("p2", "Ben", "Beta", {"pilot"});
        person("p3", "Cy", "Gamma", {"pilot"});
        person("c1", "Dan", "Delta", {"copilot"});
    }
    // Looks up the day shift of an activity in the plan. The keys start with "e.", as in
    // "e.a2|2026-08-01|day"; parse() takes the rest, so two characters are cut off. No entry in
    // the plan gives nullopt, which the tests use to check that nothing was proposed.
    std::optional<DraftEntry> entry(const AutoRosterPlan& plan, const QString& activity, const QString& day)
    {
        const QString k = RosterDraft::entryKey(activity, day, Shift::day);
        if (!plan.entries.contains(k)) return std::nullopt;
        return DraftEntry::parse(k.mid(2), plan.entries.value(k));
    }
};

} // namespace

TEST(RosterAutoPlan, FillsFreeShiftsFairlyAndLeavesTheRosterAlone)
{
    AutoplanCompany f;
    f.put("settings", "settings", {{"rosterRules", JsonArray{}}});
    // The 2nd already has its crew: it stays as it is and p1 is busy that day.
    f.shift("a1", "2026-08-02", "day", {"p1", "c1"});
    // p2 must be off on the 1st.
    f.person("p2", "Ben", "Beta", {"pilot"}, {{"pref.mustOff", JsonArray{"2026-08-01"}}});
    // Only b1 is asked for, so a2 at b2 must stay out although captains are free for it.
    const AutoRosterPlan plan = RosterAutoPlan::plan(f.store, "2026-08-01", "2026-08-03", QStringList{"b1"});

    EXPECT_FALSE(f.entry(plan, "a1", "2026-08-02")) << "a staffed shift is not planned again";
    EXPECT_FALSE(f.entry(plan, "a2", "2026-08-01")) << "the base left out is not planned";
    const auto first = f.entry(plan, "a1", "2026-08-01");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->people, (QStringList{"p1", "c1"}));
    // The team names the slot of each person, in the order of the activity's roles, and the
    // captain also gets the phone.
    EXPECT_EQ(first->team, (QList<TeamMember>{{TeamSlot::captain, "p1"}, {TeamSlot::copilot, "c1"}}));
    EXPECT_EQ(first->phone, "p1");
    // The 3rd: p1 already flew on the 1st, p2 has had nothing: p2 first.
    const auto third = f.entry(plan, "a1", "2026-08-03");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->people.first(), "p2");
    // c1 is the only copilot and takes that seat on both the 1st and the 3rd, so no seat stays
    // open.
    EXPECT_TRUE(plan.gaps.isEmpty()) << plan.gaps.join(", ").toStdString();
}

TEST(RosterAutoPlan, SeatsNobodyMayFillBecomeGaps)
{
    AutoplanCompany f;
    // The only copilot is off on the 1st.
    f.dayState("2026-08-01", "c1", "off");
    // No bases are passed, which means all active ones and not none.
    const AutoRosterPlan plan = RosterAutoPlan::plan(f.store, "2026-08-01", "2026-08-01");
    const auto entry = f.entry(plan, "a1", "2026-08-01");
    ASSERT_TRUE(entry);
    // A shift that can be filled in part is still proposed: the captain is in, and the missing
    // copilot is reported as the single gap. Activity a2 has no copilot seat and adds none.
    EXPECT_EQ(entry->people.size(), 1);
    ASSERT_EQ(plan.gaps.size(), 1);
    EXPECT_TRUE(plan.gaps.first().endsWith("day shift · Co-pilot")) << plan.gaps.first().toStdString();
    EXPECT_TRUE(f.entry(plan, "a2", "2026-08-01")) << "every active base without a choice";
}

TEST(RosterAutoPlan, NobodyIsPlannedIntoARuleBreak)
{
    AutoplanCompany f;
    // At most two duty days in a row, for everybody.
    f.put("settings", "settings", {{"rosterRules", JsonArray{JsonObject{{"id", "max2"}, {"kind", "maxInARow"}, {"number", 2}}}}});
    // Only one captain is left.
    f.put("user", "p2", {{"_deleted", true}});
    // With p2 and p3 deleted, p1 is the one captain left. The copilot c1 is no substitute: the
    // seat on the 3rd stays open and is not given to c1.
    f.put("user", "p3", {{"_deleted", true}});
    const AutoRosterPlan plan = RosterAutoPlan::plan(f.store, "2026-08-01", "2026-08-03", QStringList{"b2"});
    EXPECT_TRUE(f.entry(plan, "a2", "2026-08-01"));
    EXPECT_TRUE(f.entry(plan, "a2", "2026-08-02"));
    // The rule already counts the days planned in this same run: the 1st and 2nd are proposals,
    // not stored shifts. With its one seat empty the shift gets no entry at all, just a gap.
    EXPECT_FALSE(f.entry(plan, "a2", "2026-08-03")) << "a third day in a row would break the rule";
    EXPECT_EQ(plan.gaps.size(), 1);
}

TEST(RosterAutoPlan, ANewPlanReplacesTheWaitingDraft)
{
    AutoplanCompany f;
    // The waiting draft holds one live proposal and one that was already cleared, stored as null
    // under its key.
    f.put("rosterDraft", RosterDraft::currentId,
          {{"from", "2026-07-01"}, {"e.a1|2026-07-01|day", JsonObject{{"people", JsonArray{"p1"}}}}, {"e.gone|2026-07-02|day", nullptr}});
    const AutoRosterPlan plan = RosterAutoPlan::plan(f.store, "2026-08-01", "2026-08-01", QStringList{"b2"});
    const FieldChanges fields = RosterAutoPlan::draftFields(plan, "2026-08-01", "2026-08-01", f.store.get(RosterDraft::currentId));
    // A null value and a missing field mean different things here: null clears the stored
    // proposal, missing leaves the field as it is. The pointer is therefore checked before it is
    // read.
    ASSERT_NE(fields.find(u"e.a1|2026-07-01|day"), nullptr);
    EXPECT_TRUE(fields.find(u"e.a1|2026-07-01|day")->is_null()) << "the old proposal is cleared";
    EXPECT_EQ(fields.find(u"e.gone|2026-07-02|day"), nullptr) << "an already cleared entry is left alone";
    EXPECT_NE(fields.find(u"e.a2|2026-08-01|day"), nullptr);
    EXPECT_EQ(*fields.find(u"from"), Json("2026-08-01"));
    // The deletion mark is reset explicitly, so a draft record that was deleted before counts
    // again once these fields are written.
    EXPECT_EQ(*fields.find(u"_deleted"), Json(false));
}

// An end before the start and a text that is no date both give an empty plan; the two dates are
// neither swapped nor guessed.
TEST(RosterAutoPlan, ARangeThatIsNoRangePlansNothing)
{
    AutoplanCompany f;
    EXPECT_TRUE(RosterAutoPlan::plan(f.store, "2026-08-03", "2026-08-01").entries.isEmpty());
    EXPECT_TRUE(RosterAutoPlan::plan(f.store, "soon", "2026-08-01").entries.isEmpty());
}
