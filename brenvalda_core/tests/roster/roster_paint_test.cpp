/*
 * Checks how painting people, teams, guests and helicopters changes the stored rosters. A test
 * builds a PaintStore, paints through its paint() helper or calls the RosterPaint functions
 * directly, then reads the outcome back from the same store with roster() and people(). Rosters
 * are records with dotted field names such as t.p1 and team.captain, so many assertions ask
 * whether a field is gone. Steps within a test build on one another: a later paint acts on the
 * rosters the earlier ones left.
 */
#include "model/day_status.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "roster/roster_paint.h"
#include "support/roster_fixture.h"

#include <gtest/gtest.h>

using namespace RosterPaint;

namespace {

// Two HEMS activities at two bases, a few people, one helicopter.
struct PaintStore {
    RosterFixture f;
    const QString day = QStringLiteral("2024-06-03");

    PaintStore()
    {
        f.put("base", "b1", {{"name", "North"}});
        f.put("base", "b2", {{"name", "South"}});
        // The captain, copilot and medic slots painted on a1 further down depend on these roles;
        // a2 is stored without any so that the default set gets tested too.
        JsonArray roles{"commander", "copilot", "doctor"};
        f.put("activity", "a1", {{"baseId", "b1"}, {"name", "HEMS"}, {"roles", roles}});
        f.put("activity", "a2", {{"baseId", "b2"}, {"name", "HEMS"}});
        for (const char* id : {"p1", "p2", "p3"}) f.person(id, id, id, {"pilot"});
    }

    Activity activity(const char* id) const { return *Lookups::activity(f.store, QString::fromLatin1(id)); }
    // An empty d means the fixture's own day, and the day shift is what gets read. The result is
    // null where no record exists and may also be a deleted record, which is why people() tests
    // for both.
    const SyncRecord* roster(const char* act, const QString& d = {}) const
    {
        return f.store.get(Ids::roster(act, d.isEmpty() ? day : d, "day"));
    }
    // An empty list can mean no roster, a deleted one or one without people, so tests that care
    // about the difference look at roster() as well.
    QStringList people(const char* act, const QString& d = {}) const
    {
        const SyncRecord* r = roster(act, d);
        return r && !r->isDeleted() ? Roster(*r).people() : QStringList();
    }
    // Bound to the fixture's day and the day shift; a test that needs other dates has to call
    // paintRoster itself.
    void paint(const char* act, BrushMode mode, const QStringList& who, const TeamMap& team = {}, const GuestMap& guests = {})
    {
        paintRoster(f.store, activity(act), day, Shift::day, mode, who, team, guests);
    }
};

} // namespace

TEST(RosterPaint, AddingMovesPeopleOffTheSameShiftElsewhereAndKeepsThePhoneHolder)
{
    PaintStore s;
    s.paint("a2", BrushMode::add, {"p1", "p2"});
    s.f.store.patch("roster", Ids::roster("a2", s.day, "day"), {{"t.p1", "08:00-12:00"}});
    EXPECT_EQ((*s.roster("a2"))["phoneUserId"], Json("p1"));

    s.paint("a1", BrushMode::add, {"p1"});
    EXPECT_EQ(s.people("a1"), QStringList{"p1"});
    EXPECT_EQ(s.people("a2"), QStringList{"p2"});
    EXPECT_FALSE(s.roster("a2")->has("t.p1")) << "own hours go with the move";
    // p2 is still on a2 but does not inherit the phone: a move drops the field, whereas
    // BrushMode::remove in the next test hands it on.
    EXPECT_FALSE(s.roster("a2")->has("phoneUserId"));
    EXPECT_EQ((*s.roster("a1"))["baseId"], Json("b1"));

    // A second person never takes the phone from the first.
    s.paint("a1", BrushMode::add, {"p3"});
    EXPECT_EQ((*s.roster("a1"))["phoneUserId"], Json("p1"));
}

TEST(RosterPaint, RemoveKeepsOwnHoursAndHandsThePhoneOn)
{
    PaintStore s;
    s.paint("a1", BrushMode::add, {"p1", "p2"});
    s.f.store.patch("roster", Ids::roster("a1", s.day, "day"), {{"t.p1", "08:00-12:00"}});
    s.paint("a1", BrushMode::remove, {"p1"});
    EXPECT_EQ(s.people("a1"), QStringList{"p2"});
    EXPECT_EQ((*s.roster("a1"))["phoneUserId"], Json("p2"));
    EXPECT_EQ((*s.roster("a1"))["t.p1"], Json("08:00-12:00"));
}

TEST(RosterPaint, TeamsCountOnlyAllowedSlotsAndClearingEmptiesTheShift)
{
    PaintStore s;
    // a2 has no roles: commander and copilot, so a medic slot alone writes nothing.
    s.paint("a2", BrushMode::add, {}, {{TeamSlot::medic, "p3"}});
    EXPECT_EQ(s.roster("a2"), nullptr);

    // Nobody is passed in the people list here, so whatever ends up on the roster comes from the
    // team map.
    s.paint("a1", BrushMode::add, {}, {{TeamSlot::copilot, "p2"}, {TeamSlot::captain, "p1"}, {TeamSlot::medic, "p3"}});
    const SyncRecord& r = *s.roster("a1");
    EXPECT_EQ(r["team.captain"], Json("p1"));
    EXPECT_EQ(r["team.medic"], Json("p3"));
    // Copilot is listed first in the call, yet p1 leads the result. The ids come out the same
    // whether sorted by id or by captain, copilot, medic, so this does not tell the two apart.
    EXPECT_EQ(r["paintedTeam"], Json("p1,p2,p3"));
    EXPECT_TRUE(r.has("teamColor"));

    RosterGuest guest{"g1", "Guest", std::nullopt, "other"};
    // The people list carries the guest with a "guest:" prefix, while the guest map is keyed by
    // the bare id.
    s.paint("a1", BrushMode::add, {"guest:g1"}, {}, {{"g1", guest}});
    EXPECT_EQ(Roster(*s.roster("a1")).guests().size(), 1);

    // Remove with no people and no team means everybody, not nobody. The record itself stays and
    // just loses its fields.
    s.paint("a1", BrushMode::remove, {});
    const SyncRecord& cleared = *s.roster("a1");
    EXPECT_TRUE(Roster(cleared).people().isEmpty());
    EXPECT_TRUE(Roster(cleared).guests().isEmpty());
    for (const char* k : {"team.captain", "team.copilot", "team.medic", "phoneUserId", "paintedTeam", "teamColor"})
        EXPECT_FALSE(cleared.has(QString::fromLatin1(k))) << k;
}

TEST(RosterPaint, PaintingClearsTheDayStateAndRevivesADeletedRoster)
{
    PaintStore s;
    s.f.dayState(s.day, "p1", "off");
    s.f.shift("a1", s.day, "day", {});
    // Writing the shift and then removing it leaves a deleted record under the id, which is a
    // different start from having no roster at all.
    s.f.store.remove("roster", Ids::roster("a1", s.day, "day"));
    s.paint("a1", BrushMode::add, {"p1"});
    EXPECT_FALSE(s.roster("a1")->isDeleted());
    EXPECT_EQ(s.people("a1"), QStringList{"p1"});
    EXPECT_FALSE(DayStatusLookups::dayStatus(s.f.store, s.day)->of("p1"));
}

TEST(RosterPaint, HelicopterRefusedInMaintenanceAndMaintenanceTakesItOffEveryShift)
{
    PaintStore s;
    s.paint("a1", BrushMode::add, {"p1"});
    EXPECT_TRUE(paintHelicopter(s.f.store, s.activity("a1"), s.day, Shift::day, BrushMode::add, QStringLiteral("h1")));
    // The same helicopter on another shift of the day moves there.
    EXPECT_TRUE(paintHelicopter(s.f.store, s.activity("a2"), s.day, Shift::day, BrushMode::add, QStringLiteral("h1")));
    EXPECT_FALSE(s.roster("a1")->has("helicopterId"));
    // a2 had no roster until now, so painting a helicopter is enough to create one.
    EXPECT_EQ((*s.roster("a2"))["helicopterId"], Json("h1"));
    // Remove with another helicopter leaves it.
    paintHelicopter(s.f.store, s.activity("a2"), s.day, Shift::day, BrushMode::remove, QStringLiteral("h9"));
    EXPECT_EQ((*s.roster("a2"))["helicopterId"], Json("h1"));

    paintMaintenance(s.f.store, s.day, "h1", true);
    EXPECT_FALSE(s.roster("a2")->has("helicopterId"));
    EXPECT_FALSE(paintHelicopter(s.f.store, s.activity("a1"), s.day, Shift::day, BrushMode::add, QStringLiteral("h1")));
    EXPECT_FALSE(s.roster("a1")->has("helicopterId"));
    paintMaintenance(s.f.store, s.day, "h1", false);
    EXPECT_FALSE(s.roster("a2")->has("helicopterId")) << "releasing puts nothing back";
}

TEST(RosterPaint, ResizeAddsAndRemovesOnlyTheDaysThatChange)
{
    PaintStore s;
    const Activity a = s.activity("a1");
    for (const char* d : {"2024-06-01", "2024-06-02", "2024-06-03"}) paintRoster(s.f.store, a, d, Shift::day, BrushMode::add, {"p1"});
    // The dates run old start, new start, new end, old end. The 1st to 3rd become the 2nd to 4th:
    // the 1st is taken off, the 4th is added, and the 2nd lies in both spans and keeps p1.
    resizeRoster(s.f.store, a, Shift::day, "p1", "2024-06-01", "2024-06-02", "2024-06-04", "2024-06-03");
    EXPECT_TRUE(s.people("a1", "2024-06-01").isEmpty());
    EXPECT_EQ(s.people("a1", "2024-06-02"), QStringList{"p1"});
    EXPECT_EQ(s.people("a1", "2024-06-04"), QStringList{"p1"});
    // Not ISO dates: nothing happens.
    resizeRoster(s.f.store, a, Shift::day, "p1", "x", "x", "y", "y");
    EXPECT_EQ(s.people("a1", "2024-06-04"), QStringList{"p1"});
}
