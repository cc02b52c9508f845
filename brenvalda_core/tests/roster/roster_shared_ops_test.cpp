// What both roster screens share besides painting: the presentation team, helicopter tags,
// routes and the flight-plan brush, and the times of extra duties.
#include "model/ids.h"
#include "model/lookups.h"
#include "model/sample_data.h"
#include "roster/extra_duties.h"
#include "roster/heli_tag.h"
#include "roster/presentation_team.h"
#include "roster/roster_route.h"
#include "support/roster_fixture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Seeds what the tests in this group read: two bases, one activity at North, two helicopters and
// two people with different rights. The manager, a secretary, can have sample people made; the
// planner, a pilot with one extra access right, cannot. Every test builds its own store, so
// removals and patches in one do not reach another.
struct SharedOpsStore {
    RosterFixture f;
    const QString day = QStringLiteral("2025-06-01");

    SharedOpsStore()
    {
        f.put("base", "b1", {{"name", "North"}});
        f.put("base", "b2", {{"name", "South"}});
        f.put("activity", "a1", {{"baseId", "b1"}, {"name", "HEMS"}, {"roles", JsonArray{"commander", "copilot", "doctor", "nurse"}}});
        f.put("helicopter", "h1", {{"registration", "I-ABCD"}});
        f.put("helicopter", "h2", {{"registration", "I-EFGH"}});
        f.person("manager", "Mara", "Office", {"secretary"});
        f.person("planner", "Piet", "Planner", {"pilot"}, {{"accessAdd", JsonArray{"fn.manageBases"}}});
    }
    // Dereferences the lookup unchecked, so a1 must stay seeded under that id.
    Activity activity() const { return *Lookups::activity(f.store, QStringLiteral("a1")); }
    // Stays optional because the result goes straight to PresentationTeam::make as the acting
    // person.
    std::optional<Person> who(const char* id) const { return Lookups::person(f.store, QString::fromLatin1(id)); }
};

// Flattens a team to "slot=person" in list order, so that one comparison covers slots, people and
// their order, as in "captain=real".
QStringList teamIds(const QList<TeamMember>& team)
{
    QStringList out;
    for (const TeamMember& m : team) out.append(key(m.slot) + u'=' + m.personId);
    return out;
}

} // namespace

TEST(PresentationTeam, MakesTheFixedPairOnceAndMarksThemAsSamples)
{
    SharedOpsStore s;
    // Three slots are asked for but two members come back: the slot other is left unfilled, and
    // that does not count as a refusal.
    const auto made = PresentationTeam::make(s.f.store, {TeamSlot::captain, TeamSlot::copilot, TeamSlot::other}, s.who("manager"));
    EXPECT_TRUE(made.refusal.isEmpty());
    EXPECT_EQ(teamIds(made.team), (QStringList{"captain=sample-presentation-tavio", "copilot=sample-presentation-orlenzo"}));
    const SyncRecord* tavio = s.f.store.get("sample-presentation-tavio");
    // Stops the test here, since the lines below dereference the record.
    ASSERT_TRUE(tavio);
    EXPECT_TRUE(SamplePeople::isSample(*tavio));
    EXPECT_EQ(tavio->strings("roles"), QStringList{"pilot"});
    EXPECT_EQ((*tavio)["lastName"], Json("Rundelak"));

    // Switched off, then removed: the next call patches the same record back and uses it.
    s.f.store.patch("user", "sample-presentation-tavio", {{"active", false}});
    // A removed record can still be fetched with get, so the check below asks isDeleted rather
    // than testing for a null pointer.
    s.f.store.remove("user", "sample-presentation-orlenzo");
    const auto again = PresentationTeam::make(s.f.store, {TeamSlot::captain, TeamSlot::copilot}, s.who("manager"));
    // Equal ids show that the two people were reused, not made a second time under new ids.
    EXPECT_EQ(teamIds(again.team), teamIds(made.team));
    EXPECT_TRUE(s.f.store.get("sample-presentation-tavio")->flag("active"));
    EXPECT_FALSE(s.f.store.get("sample-presentation-orlenzo")->isDeleted()) << "a removed sample user comes back";
}

TEST(PresentationTeam, TakesNamedAndSamplePeopleBeforeMakingAny)
{
    SharedOpsStore s;
    // A real person whose name holds "tavio" in any case is the captain, sample or not.
    s.f.person("real", "OTAVIO", "Real", {"copilot"});
    // Dora fits both medic and nurse, but a person fills one slot only. Medic comes first in the
    // request, so she lands there and nurse is left open.
    s.f.person("doc", "Dora", "Sample", {"doctor", "nurse"}, {{"sample", true}});
    // Rita also has the doctor role but carries no sample flag, so she must not be picked for
    // medic.
    s.f.person("realDoc", "Rita", "Real", {"doctor"});
    const auto made = PresentationTeam::make(s.f.store, {TeamSlot::captain, TeamSlot::medic, TeamSlot::nurse}, s.who("manager"));
    // The one fitting sample person takes the first of her slots; the later one gets a made user
    // with the slot's first role.
    EXPECT_EQ(teamIds(made.team), (QStringList{"captain=real", "medic=doc", "nurse=sample-presentation-nurse"}));
    const SyncRecord* nurse = s.f.store.get("sample-presentation-nurse");
    ASSERT_TRUE(nurse);
    EXPECT_EQ(nurse->str("firstName"), SampleData::label(label(TeamSlot::nurse)));
    // The expected role is taken from userRoles, so the check follows any change to the order of
    // that slot's roles.
    EXPECT_EQ(nurse->strings("roles"), QStringList{key(userRoles(TeamSlot::nurse).first())});
}

TEST(PresentationTeam, ARosterEditorWhoMayNotManagePeopleMakesNobody)
{
    SharedOpsStore s;
    // The planner's own pilot role does not matter here: the slots are empty and filling them
    // would mean creating users.
    const auto refused = PresentationTeam::make(s.f.store, {TeamSlot::captain, TeamSlot::copilot}, s.who("planner"));
    EXPECT_TRUE(refused.team.isEmpty());
    EXPECT_FALSE(refused.refusal.isEmpty());
    // A refusal must come before any write, so not even the first of the two people may exist.
    EXPECT_FALSE(s.f.store.get("sample-presentation-tavio"));
    // With the people there already nothing needs making, so the planner may use them.
    PresentationTeam::make(s.f.store, {TeamSlot::captain, TeamSlot::copilot}, s.who("manager"));
    const auto found = PresentationTeam::make(s.f.store, {TeamSlot::captain, TeamSlot::copilot}, s.who("planner"));
    EXPECT_TRUE(found.refusal.isEmpty());
    EXPECT_EQ(found.team.size(), 2);
}

TEST(HeliTag, PlainMoveAndChangeForms)
{
    SharedOpsStore s;
    // Writes the same shift on each call and reads it back. Fields of earlier calls stay on the
    // record, which later checks in this test depend on, so the order of the calls matters.
    const auto rosterWith = [&](JsonObject extra) {
        s.f.shift("a1", s.day, "day", {}, std::move(extra));
        return Lookups::roster(s.f.store, "a1", s.day, Shift::day);
    };
    // No roster at all and a roster without any helicopter both give no tag.
    EXPECT_FALSE(HeliTag::of(s.f.store, std::nullopt));
    EXPECT_FALSE(HeliTag::of(s.f.store, rosterWith({})));

    // Changes without a helicopter from the start: the first change names the tag.
    auto tag = HeliTag::of(s.f.store, rosterWith({{"heliAt", JsonObject{{"14:00", "h9"}, {"09:00", "h2"}, {"bad", "h1"}}}}));
    ASSERT_TRUE(tag);
    // The 09:00 entry is the earliest valid one, so h2 supplies the label although it is written
    // after 14:00.
    EXPECT_EQ(tag->label, "I-EFGH");
    // Of three entries one change is left: 09:00 became the label and the key "bad" is no time, so
    // it is dropped. No helicopter h9 is stored, hence the question mark.
    EXPECT_EQ(tag->changes, QStringList{"from 14:00 ?"});
    EXPECT_EQ(tag->text(), "I-EFGH +1");
    EXPECT_EQ(tag->tooltip(), "I-EFGH\nfrom 14:00 ?");

    // The heliAt entries from the call above are still there. Now helicopterId names the tag, so
    // 09:00 and 14:00 both count as changes, giving +2.
    tag = HeliTag::of(s.f.store, rosterWith({{"helicopterId", "h1"}}), std::nullopt, true);
    EXPECT_EQ(tag->text(), "IABCD +2") << "small form drops the dashes";

    // With a move the tag shows where the helicopter comes from, here base b2, named South. The
    // changes still on the roster add no "+2" to it.
    const HeliMove move{"h1", s.day, Shift::day, "b2", "gone"};
    tag = HeliTag::of(s.f.store, rosterWith({}), move);
    EXPECT_EQ(tag->text(), "I-ABCD <- South");
    EXPECT_EQ(tag->tooltip(), "I-ABCD: South -> this base");
    tag = HeliTag::of(s.f.store, rosterWith({}), move, true);
    EXPECT_EQ(tag->text(), "IABCD <South");
}

TEST(RosterRoute, PaintedFlightsAreWrittenOnceAndComeBack)
{
    SharedOpsStore s;
    // Dashes and slashes inside the ids become underscores, r-1 to r_1 and h/7 to h_7, while the
    // date keeps its dashes.
    EXPECT_EQ(RosterRoute::paintedFlightId("r-1", "h/7", "2025-06-01"), "tasking:roster-r_1-h_7-2025-06-01");
    const JsonArray points{JsonObject{{"lat", 46.0}, {"lon", 9.0}, {"name", "A"}}};
    // The three presets differ in what they lack: r-1 is complete, r-2 has no time and r-3 has no
    // points.
    s.f.put("presetRoute", "r-1", {{"name", "Morning"}, {"time", "07:30"}, {"points", points}});
    s.f.put("presetRoute", "r-2", {{"name", "Any"}, {"points", points}});
    s.f.put("presetRoute", "r-3", {{"name", "Empty"}});
    const auto route = [&](const char* id) { return *PresetRouteLookups::presetRoute(s.f.store, QString::fromLatin1(id)); };
    // The clock is fixed at noon on the day before the painted day, so 2025-06-01 is still ahead
    // and 2025-05-30 is past whenever the test runs.
    const QDateTime now(QDate(2025, 5, 31), QTime(12, 0), QTimeZone::systemTimeZone());
    const QString id = RosterRoute::paintedFlightId("r-1", "h1", s.day);

    // The return value is the reason for a refusal; no value means the brush was accepted.
    EXPECT_FALSE(RosterRoute::paintFlightPlan(s.f.store, s.day, route("r-1"), QStringLiteral("h1"), BrushMode::add, now));
    const Tasking planned(*s.f.store.get(id));
    // The preset's 07:30 is local wall-clock time, so the planned moment is converted back before
    // comparing.
    EXPECT_EQ(planned.plannedAt()->toLocalTime().time(), QTime(7, 30));
    EXPECT_FALSE(planned.anyTime());
    EXPECT_EQ((*s.f.store.get(id))["presetRouteId"], Json("r-1"));
    // The stamp moves with a write, so an unchanged stamp after the second stroke shows that
    // nothing was written.
    const QString stamp = s.f.store.get(id)->lastStamp();
    RosterRoute::paintFlightPlan(s.f.store, s.day, route("r-1"), QStringLiteral("h1"), BrushMode::add, now);
    EXPECT_EQ(s.f.store.get(id)->lastStamp(), stamp) << "painting twice writes once";

    RosterRoute::paintFlightPlan(s.f.store, s.day, route("r-1"), QStringLiteral("h1"), BrushMode::remove, now);
    EXPECT_TRUE(s.f.store.get(id)->isDeleted());
    // The id is built from route, helicopter and day, so painting again after a removal revives
    // the same record.
    RosterRoute::paintFlightPlan(s.f.store, s.day, route("r-1"), QStringLiteral("h1"), BrushMode::add, now);
    EXPECT_FALSE(s.f.store.get(id)->isDeleted());

    // An applied flight stays when painted out.
    s.f.store.patch("tasking", id, {{"appliedAt", "2025-06-01T08:00:00Z"}});
    RosterRoute::paintFlightPlan(s.f.store, s.day, route("r-1"), QStringLiteral("h1"), BrushMode::remove, now);
    EXPECT_FALSE(s.f.store.get(id)->isDeleted());

    // Without a time in the preset, the flight is planned for any time of the day.
    RosterRoute::paintFlightPlan(s.f.store, s.day, route("r-2"), QStringLiteral("h1"), BrushMode::add, now);
    EXPECT_TRUE(Tasking(*s.f.store.get(RosterRoute::paintedFlightId("r-2", "h1", s.day))).anyTime());

    struct Refusal {
        const char* date;
        const char* route;
        const char* reason;
    };
    // The field "h.h2" marks helicopter h2 alone for that day, which is why the refusals below use
    // h2.
    s.f.put("dayStatus", Ids::dayStatus("2025-06-02"), {{"date", "2025-06-02"}, {"h.h2", true}});
    // Each row breaks one rule: 30 May lies before the fixed clock, 2 June is the maintenance day,
    // and r-3 has no points on an otherwise free day.
    for (const Refusal& r : {Refusal{"2025-05-30", "r-1", "that day is over"}, Refusal{"2025-06-02", "r-1", "in maintenance that day"},
                             Refusal{"2025-06-03", "r-3", "the flight has no route"}}) {
        EXPECT_EQ(RosterRoute::paintFlightPlan(s.f.store, r.date, route(r.route), QStringLiteral("h2"), BrushMode::add, now),
                  QString::fromLatin1(r.reason));
        // A refused stroke leaves no flight behind.
        EXPECT_FALSE(s.f.store.get(RosterRoute::paintedFlightId(r.route, "h2", r.date)));
    }
    // With no helicopter chosen there is no reason text either, so a caller cannot tell this case
    // from success by the return value.
    EXPECT_FALSE(RosterRoute::paintFlightPlan(s.f.store, s.day, route("r-1"), std::nullopt, BrushMode::add, now));
}

TEST(RosterRoute, ChoosingARouteMakesOrRevivesTheShift)
{
    SharedOpsStore s;
    // No shift exists yet, so setting a route has to create one, with its activity filled in.
    RosterRoute::setRoute(s.f.store, s.activity(), s.day, Shift::day, QStringLiteral("r-1"));
    const QString id = Ids::roster("a1", s.day, "day");
    EXPECT_EQ((*s.f.store.get(id))["activityId"], Json("a1"));
    // The shift id is fixed by activity, day and shift, so the next call meets the deleted record
    // and must bring it back.
    s.f.store.remove("roster", id);
    RosterRoute::setRoute(s.f.store, s.activity(), s.day, Shift::day, QStringLiteral("r-2"));
    const auto roster = Lookups::roster(s.f.store, "a1", s.day, Shift::day);
    ASSERT_TRUE(roster);
    EXPECT_EQ(RosterRoute::idOf(*roster), "r-2");
    // Clearing the route keeps the shift itself; the line below dereferences the roster and would
    // fail without it.
    RosterRoute::setRoute(s.f.store, s.activity(), s.day, Shift::day, std::nullopt);
    EXPECT_FALSE(RosterRoute::idOf(*Lookups::roster(s.f.store, "a1", s.day, Shift::day)));
}

TEST(ExtraDuties, TimesAreCheckedAndNormalised)
{
    struct Case {
        const char* text;
        bool valid;
        const char* saved;
    };
    // Without a separator the last two digits are the minutes, so "730" is 7 and 30. "7.5" fails
    // for its single minute digit, while 24:00 and 12:60 are out of range.
    for (const Case& c : {Case{"", true, ""}, Case{"7.5", false, ""}, Case{"730", true, "07:30"}, Case{"0730", true, "07:30"},
                          Case{"7:30", true, "07:30"}, Case{" 07.30 ", true, "07:30"}, Case{"24:00", false, "24:00"},
                          Case{"23:59", true, "23:59"}, Case{"12:60", false, "12:60"}}) {
        EXPECT_EQ(ExtraDuties::validTime(c.text), c.valid) << c.text;
        // Only valid texts are normalised here, so the saved value in an invalid row is never
        // compared.
        if (c.valid) {
            EXPECT_EQ(ExtraDuties::normalisedTime(c.text), c.saved) << c.text;
        }
    }
    // A blank name falls back to "Extra duty", and the lid value is trimmed from " 12 " to "12".
    EXPECT_EQ(ExtraDuties::answerOf("  ", "", "", " 12 "), (ExtraDutyAnswer{"Extra duty", "", "", "12"}));
}

TEST(ExtraDuties, AnEmptyLidIsLeftOutOnAddAndClearedOnChange)
{
    SharedOpsStore s;
    const QString id = ExtraDuties::add(s.f.store, s.activity(), s.day, ExtraDuties::answerOf("Ferry", "", "", ""));
    EXPECT_TRUE(id.startsWith("roster:a1:2025-06-01:x-"));
    // On add the field is missing altogether, unlike after the later change, where it exists
    // without a value.
    EXPECT_FALSE(s.f.store.get(id)->field(u"lidStart"));
    // This view is made once and passed to every later change; the checks fetch the record again
    // to see the new values.
    const Roster r(*s.f.store.get(id));
    EXPECT_EQ(r.shiftLabel(), "Ferry");
    ExtraDuties::change(s.f.store, r, ExtraDuties::answerOf("Ferry", "8", "", "41"));
    EXPECT_EQ(Roster(*s.f.store.get(id)).lidStart(), 41);
    ExtraDuties::change(s.f.store, r, ExtraDuties::answerOf("Ferry", "", "", ""));
    // Clearing keeps the field but empties it: field finds it while has reports no value. Leaving
    // it out of the change would keep the old 41.
    ASSERT_TRUE(s.f.store.get(id)->field(u"lidStart"));
    EXPECT_FALSE(s.f.store.get(id)->has(u"lidStart"));
    ExtraDuties::setPerson(s.f.store, r, "planner", true);
    EXPECT_EQ(Lookups::extrasOn(s.f.store, s.day, "a1").first().people(), QStringList{"planner"});
}
