// The roster board's model and editor without a window: lines per tab, heights and lanes,
// incremental upkeep, the hit test, strokes, the eraser, drags and resizing.
#include "model/day_status.h"
#include "model/ids.h"
#include "roster/roster_events.h"
#include "util/dates.h"
#include "roster_board_fixture.h"
#include "ui/base/roster_board_edit.h"
#include "ui/base/roster_board_model.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

using namespace RosterBoardTest;

namespace {

// A store, the model over it and the editor over the model, declared in that order because each
// refers to the one before. The messenger set in the constructor captures this, so a Board has to
// stay where it was made.
struct Board {
    Company company;
    RosterBoardModel model;
    RosterBoardEditor editor;
    QStringList messages;

    explicit Board(bool staff = true, QDate anchor = kFirst)
        : company(staff), model(*company.repo, anchor, kToday, kToday.addDays(-7)), editor(model)
    {
        editor.setMessenger([this](const QString& m) { messages.append(m); });
        // The width goes in before the first build, as label width and margins follow from it and
        // point() relies on them.
        model.size(1200);
    }

    BoardInputs inputs(RosterPart tab = RosterPart::overview, bool editing = true) const
    {
        BoardInputs in;
        in.tab = tab;
        in.editing = editing;
        in.seesBreaks = true;
        in.planner = true;
        return in;
    }
    // Calling it again after a change in the store is how the tests ask for an incremental build;
    // fullBuilds() then tells whether the model had to start over.
    void build(RosterPart tab = RosterPart::overview, bool editing = true)
    {
        model.build(inputs(tab, editing));
        editor.editable = editing;
    }

    // Gives the first matching line or -1, hence the tests' checks for below zero and from zero
    // up. An index is good only as long as the lines stay the same: after a full build or a
    // folding it has to be looked up again.
    int lineOf(BoardLine::Kind kind, const std::function<bool(const BoardLine&)>& test = {}) const
    {
        const auto& lines = model.lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == kind && (!test || test(lines[i]))) return i;
        return -1;
    }
    // Leaves out the lines marked extra, so the result is the activity's regular line for that
    // shift. The activity pointer is tested before its id is read, since a line may have none.
    int shiftLine(const char* activity, Shift shift = Shift::day) const
    {
        return lineOf(BoardLine::Kind::shift, [&](const BoardLine& l) {
            return l.activity && l.activity->id() == QLatin1String(activity) && l.shift == shift && !l.extra;
        });
    }
    int availLine(Avail a) const
    {
        return lineOf(BoardLine::Kind::avail, [a](const BoardLine& l) { return l.avail == a; });
    }
    // The index counts from the start of the model's window, not from 1 July, so tests go through
    // here instead of using the day number. The text must be a valid ISO day because the parsed
    // result is dereferenced unchecked.
    int dayIndex(const QString& iso) const { return model.indexOf(*tryParseIsoDay(iso)); }
    // The centre of the first lane of a cell, in grid coordinates without scrolling.
    QPointF point(int line, int day, int lane = 0) const
    {
        // Lanes are 22 px high and start 2 px below the line's top, after the head strip; the 11
        // is half a lane. Lane 1 therefore has its centre 2 + 33 px below the head. The cast is
        // needed because headHeight() is not const.
        const double head = const_cast<RosterBoardModel&>(model).headHeight(line);
        return {model.labelWidth() + (day + 0.5) * model.dayWidth(),
                RosterBoardModel::kHeaderHeight + model.lineTop(line) + 2 + head + lane * 22 + 11};
    }

    QStringList headings() const
    {
        QStringList out;
        for (const BoardLine& l : model.lines())
            if (l.isHeading()) out.append(l.text);
        return out;
    }
};

} // namespace

TEST(RosterBoardModel, LinesPerTab)
{
    Board b;
    struct Case {
        RosterPart tab;
        QStringList headings;
    };
    const Case cases[] = {
        {RosterPart::overview, {"North", "South", "Offices", "Events", "Simulators", "Availability", "Stay"}},
        {RosterPart::office, {"Offices", "Events", "Simulators", "Availability", "Stay"}},
        {RosterPart::maintenance, {"North", "South", "Events", "Simulators", "Availability", "Stay"}},
    };
    for (const Case& c : cases) {
        b.build(c.tab);
        EXPECT_EQ(b.headings(), c.headings) << key(c.tab).toStdString();
    }
    // The team line for base maintenance and the availability line for maintenance belong to
    // different tabs: the first is looked for on the maintenance tab, the second on the helicopter
    // tab, where the off line is missing in turn.
    b.build(RosterPart::maintenance);
    EXPECT_GE(b.lineOf(BoardLine::Kind::team, [](const BoardLine& l) { return l.text == QLatin1String("Base maintenance"); }), 0);
    b.build(RosterPart::helicopter);
    EXPECT_GE(b.availLine(Avail::maintenance), 0);
    EXPECT_LT(b.availLine(Avail::off), 0);
    b.build(RosterPart::overview);
    EXPECT_LT(b.availLine(Avail::maintenance), 0);
    // With no stay in the window, one empty stay line.
    EXPECT_GE(b.lineOf(BoardLine::Kind::stay, [](const BoardLine& l) { return l.placeId.isEmpty(); }), 0);

    // Folding keeps the heading and drops its lines.
    BoardInputs in = b.inputs();
    // The key names the kind and the id of the heading to fold. The shift line of a1 then has
    // index -1 while North is still among the headings.
    in.closed = {QStringLiteral("base:b1")};
    b.model.build(in);
    EXPECT_LT(b.shiftLine("a1"), 0);
    EXPECT_TRUE(b.headings().contains("North"));
}

TEST(RosterBoardModel, RowHeightsFollowLanesAndRoles)
{
    // Without shifts no cell needs extra lanes, so the heights come from the rules alone.
    Board b(false);
    b.build(RosterPart::overview);
    const auto height = [&](int line) { return b.model.heights()[line]; };
    // A lane is 22 px, the strip 16 px and the padding 5 px: 16 + 154 + 5 = 175 px for a1, and 16
    // + 66 + 5 = 87 px for a2.
    EXPECT_EQ(height(b.shiftLine("a1")), 16 + 7 * 22 + 5) << "HEMS: seven role lanes under the helicopter strip";
    EXPECT_EQ(height(b.shiftLine("a2")), 16 + 3 * 22 + 5);
    EXPECT_EQ(height(b.availLine(Avail::off)), 27);
    EXPECT_EQ(height(b.availLine(Avail::unassigned)), 4 * 22 + 5) << "sixty free people, four rows while no filter is set";
    b.build(RosterPart::flightCrew);
    // This tab has no role lanes and no strip: one lane of 22 px and the padding of 5 px.
    EXPECT_EQ(height(b.shiftLine("a2")), 27);

    // Fifty people off on one day: the off line stops at forty lanes.
    FieldChanges off;
    off.set("date", day(12));
    // Twenty pilots and three lists of ten make the fifty people. The height stops at 40 * 22 + 5
    // = 885 px instead of growing to 1105 px.
    for (int i = 0; i < 20; ++i) off.set("p." + b.company.pilots[i], Json("off"));
    for (const QStringList* list : {&b.company.copilots, &b.company.doctors, &b.company.nurses})
        for (const QString& id : *list) off.set("p." + id, Json("off"));
    b.company.repo->patch("dayStatus", Ids::dayStatus(day(12)), off);
    b.build(RosterPart::overview);
    EXPECT_EQ(height(b.availLine(Avail::off)), 40 * 22 + 5);
}

TEST(RosterBoardModel, LanesKeepRunsTogetherAndShowTheCodeAtTheEnds)
{
    Board b(false);
    // Second tab: no role lanes. PIL01 Monday to Wednesday, PIL02 joins on Tuesday.
    for (int d : {5, 6, 7}) b.company.shift("a2", day(d), "day", {{"other", "pil01"}});
    // Patches the roster made by the loop above, so pil01 stays in the other slot and pil02 is
    // added. By rank the captain would come first, which is what puts the kept lane to the test.
    b.company.shift("a2", day(6), "day", {{"other", "pil01"}, {"captain", "pil02"}});
    b.build(RosterPart::flightCrew);
    const int line = b.shiftLine("a2");
    const auto& lanes = b.model.lanes(line);
    // Looks through one day's lanes for a person and gives the lane or -1. A lane can be an empty
    // gap, so the pointer is tested before it is read.
    const auto laneOf = [&](int d, const char* id) {
        for (int k = 0; k < lanes[b.dayIndex(day(d))].size(); ++k)
            if (lanes[b.dayIndex(day(d))][k] && lanes[b.dayIndex(day(d))][k]->person.id() == QLatin1String(id)) return k;
        return -1;
    };
    EXPECT_EQ(laneOf(5, "pil01"), 0);
    EXPECT_EQ(laneOf(6, "pil01"), 0) << "yesterday's lane is kept although a captain joins";
    EXPECT_EQ(laneOf(7, "pil01"), 0);
    EXPECT_EQ(laneOf(6, "pil02"), 1);
    QStringList codes;
    for (int d : {5, 6, 7}) {
        const CellContent& c = b.model.cachedCell(line, b.dayIndex(day(d)));
        for (const CellChip& chip : c.chips)
            if (chip.personId == QLatin1String("pil01")) codes.append(chip.code);
    }
    // One code per day of the run: written on the first and last day, blank in the middle. PIL is
    // the start of the last name PIL01.
    EXPECT_EQ(codes, (QStringList{"PIL", "", "PIL"}));
}

TEST(RosterBoardModel, ShortCodes)
{
    Company c(false);
    struct Case {
        JsonObject fields;
        const char* code;
    };
    // A code of one's own is trimmed and keeps its case. Otherwise three letters come from the
    // last name without its apostrophe, in capitals: D, A, L. An empty last name falls back to the
    // first name, whose accent stays, and a person with no names at all gets UNN.
    const Case cases[] = {
        {{{"shortCode", " ab "}}, "ab"},
        {{{"lastName", "D'Alò-Rè"}}, "DAL"},
        {{{"firstName", "Zoë"}, {"lastName", ""}}, "ZOË"},
        {{}, "UNN"},
    };
    int n = 0;
    for (const Case& k : cases) {
        const QString id = QStringLiteral("code%1").arg(n++);
        FieldChanges fields = FieldChanges::fromJson(k.fields);
        // Gives even the case without fields something to write, so its record exists when it is
        // read back.
        fields.set("active", Json(true));
        c.repo->patch("user", id, fields);
        ASSERT_NE(c.repo->get(id), nullptr);
        EXPECT_EQ(rosterCode(Person(*c.repo->get(id))), QString::fromUtf8(k.code)) << k.code;
    }
}

TEST(RosterBoardModel, HelicopterTagsShowMovesChangesMaintenanceAndTheRouteMark)
{
    Board b(false);
    // Makes the roster with no people on it and then patches the helicopter in, so the tags are
    // tested apart from the chips. The id is set after the extra fields and wins over one given
    // there.
    const auto withHeli = [&](const char* activity, int d, JsonObject extra = {}) {
        FieldChanges c = FieldChanges::fromJson(extra);
        c.set(QStringLiteral("helicopterId"), Json("h1"));
        b.company.shift(activity, day(d), "day", {});
        b.company.repo->patch("roster", Ids::roster(activity, day(d), "day"), c);
    };
    withHeli("a1", 2);
    // The times in heliAt carry helicopter ids too; h-gone has no record in the store, and the tag
    // must still show h1 arriving from the north.
    withHeli("a2", 5, {{"heliAt", JsonObject{{"13:00", "h1"}, {"15:30", "h-gone"}}}});
    b.company.repo->patch("presetRoute", "route-1", {{"name", "Hut round"}, {"points", JsonArray{}}});
    withHeli("a1", 8, {{"routeId", "route-1"}});
    b.company.repo->patch("dayStatus", "dayStatus:" + day(9), {{"date", toJson(day(9))}, {"h.h1", true}});
    b.build(RosterPart::helicopter);
    const auto tagOf = [&](const char* activity, int d) {
        return b.model.cell(b.shiftLine(activity), b.dayIndex(day(d))).heliTag;
    };

    // The stays run in order of days: a1 at the north base on day 2, a2 at the south base on day
    // 5, a1 again on day 8. A move is shown where the base differs from that of the stay before.
    const auto plain = tagOf("a1", 2);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isMove()) << "the helicopter's first stay is no move";
    const auto moved = tagOf("a2", 5);
    ASSERT_TRUE(moved);
    // The board opens with day columns of 40 px, which is why the short form is expected here and
    // the full one only in the tooltip.
    EXPECT_EQ(moved->text(), "IABCD <North") << "the narrow form of a day column under 60 px";
    EXPECT_EQ(moved->tooltip(), "I-ABCD: North -> South");
    const auto back = tagOf("a1", 8);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), "IABCD <South") << "back at its base three days later";
    EXPECT_TRUE(b.model.cell(b.shiftLine("a1"), b.dayIndex(day(8))).routeTip.startsWith("Route: Hut round"));
    EXPECT_TRUE(b.model.cell(b.shiftLine("a1"), b.dayIndex(day(2))).routeTip.isEmpty());

    const CellContent parked = b.model.cell(b.availLine(Avail::maintenance), b.dayIndex(day(9)));
    ASSERT_EQ(parked.tags.size(), 1);
    EXPECT_TRUE(parked.tags[0].second.maintenance);
    EXPECT_EQ(parked.tags[0].second.label, "I-ABCD");

    // A stay added between them moves the arrival without a full build.
    const int full = b.model.fullBuilds();
    // Fills the cell cache first. Otherwise the later reads would compute fresh cells and could
    // not show whether a stale one is dropped.
    for (int i = 0; i < b.model.lines().size(); ++i)
        for (int d = 0; d < 31; ++d) b.model.cachedCell(i, b.dayIndex(day(d)));
    withHeli("a2", 7);
    b.build(RosterPart::helicopter);
    EXPECT_EQ(b.model.fullBuilds(), full);
    // Day 7 follows the stay at the same base on day 5, so nothing moves; the arrival on day 8
    // still comes from the south.
    EXPECT_FALSE(b.model.cachedCell(b.shiftLine("a2"), b.dayIndex(day(7))).heliTag->isMove()) << "still at the south base";
    EXPECT_EQ(b.model.cachedCell(b.shiftLine("a1"), b.dayIndex(day(8))).heliTag->text(), "IABCD <South");
    // With both southern stays gone, the stay before day 8 is the one on day 2 at the north base.
    // The tag on day 8 changes although that day's own record was not touched.
    b.company.repo->patch("roster", Ids::roster("a2", day(5), "day"), {{"_deleted", true}});
    b.company.repo->patch("roster", Ids::roster("a2", day(7), "day"), {{"_deleted", true}});
    b.build(RosterPart::helicopter);
    EXPECT_FALSE(b.model.cachedCell(b.shiftLine("a1"), b.dayIndex(day(8))).heliTag->isMove())
        << "a day far from the change is refreshed when its move goes";
}

TEST(RosterBoardModel, AChangedRosterRebuildsOnlyItsLineAndANewEventKindRebuildsAll)
{
    Board b;
    b.build();
    for (int i = 0; i < b.model.lines().size(); ++i)
        for (int d = 0; d < 31; ++d) b.model.cachedCell(i, b.dayIndex(day(d)));
    // Taking the repaint set also empties it, so the set read after the next build holds just the
    // cells of the change under test.
    b.model.takeRepaint();
    const int full = b.model.fullBuilds();
    // The staffed month uses pil01 to pil16, so pil20 is free and the change touches no other
    // shift of his.
    b.company.shift("a2", day(15), "day", {{"captain", "pil20"}});
    b.build();
    EXPECT_EQ(b.model.fullBuilds(), full);
    EXPECT_TRUE(b.model.changedLines().contains(b.shiftLine("a2")));
    EXPECT_FALSE(b.model.changedLines().contains(b.shiftLine("a1")));
    EXPECT_TRUE(b.model.breaksStale());
    const QSet<qint64> repaint = b.model.takeRepaint();
    EXPECT_TRUE(repaint.contains(RosterBoardModel::cellKey(b.shiftLine("a2"), b.dayIndex(day(15)))));
    EXPECT_FALSE(repaint.contains(RosterBoardModel::cellKey(b.shiftLine("a1"), b.dayIndex(day(15)))));

    // The event has only its key fields and no people. Its kind is new to the board and needs a
    // line of its own, which shifts the line indexes and so forces the full build.
    b.company.repo->patch("rosterEvent", RosterEvent::id("course:c1", day(3)), RosterEvent::keyFields("course:c1", day(3)));
    b.build();
    EXPECT_EQ(b.model.fullBuilds(), full + 1);
    EXPECT_GE(b.lineOf(BoardLine::Kind::event, [](const BoardLine& l) { return l.eventKind == QLatin1String("course:c1"); }), 0);
}

// The board as the overview keeps it: built from the store's notices, it reads only the
// records they name, and shows what a board built by comparing every record shows.
TEST(RosterBoardModel, BuildsFromTheStoresNoticesShowWhatAFullCompareShows)
{
    Board b;
    Repo& repo = *b.company.repo;
    RecordChanges unbuilt;
    // Serves as the context of the connection. It is declared after unbuilt and so destroyed
    // before it, which ends the connection while the set the lambda writes to still exists.
    QObject listener;
    QObject::connect(&repo, &Repo::changed, &listener, [&] { unbuilt.merge(repo.changes()); });
    const auto build = [&] {
        // The pump lets pending notices arrive and be merged before the build reads them. The set
        // is cleared after the build so that no change is handed over twice.
        UiTest::pump();
        b.model.build(b.inputs(), &unbuilt);
        unbuilt.clear();
    };
    // Sorted, because the comparison is about who is in the cell; lanes may differ between a board
    // that was updated and one built in one go.
    const auto peopleIn = [](RosterBoardModel& model, int line, int dayIndex) {
        QStringList out;
        for (const CellChip& chip : model.cachedCell(line, dayIndex).chips) out.append(chip.personId);
        out.sort();
        return out;
    };
    // The second board gets no notices, so it has to read every record and serves as the
    // reference. The comparison covers the day line of a1 on the given day.
    const auto matchesAFreshBoard = [&](int d) {
        RosterBoardModel fresh(repo, kFirst, kToday, kToday.addDays(-7));
        fresh.size(1200);
        fresh.build(b.inputs());
        return peopleIn(b.model, b.shiftLine("a1"), b.dayIndex(day(d))) == peopleIn(fresh, b.shiftLine("a1"), b.dayIndex(day(d)));
    };
    build();
    for (int i = 0; i < b.model.lines().size(); ++i)
        for (int d = 0; d < 31; ++d) b.model.cachedCell(i, b.dayIndex(day(d)));
    const int full = b.model.fullBuilds();

    b.company.shift("a1", day(12), "day", {{"captain", "pil19"}});
    build();
    EXPECT_EQ(b.model.fullBuilds(), full);
    EXPECT_TRUE(b.model.changedLines().contains(b.shiftLine("a1")));
    EXPECT_FALSE(b.model.changedLines().contains(b.shiftLine("a2")));
    EXPECT_TRUE(peopleIn(b.model, b.shiftLine("a1"), b.dayIndex(day(12))).contains(QStringLiteral("pil19")));
    EXPECT_TRUE(matchesAFreshBoard(12));

    // Years before the window: nothing to build again.
    b.company.shift("a1", "2021-03-04", "day", {{"captain", "pil18"}});
    // The notice names a roster whose day is outside the window, so the count of full builds stays
    // as it was.
    build();
    EXPECT_EQ(b.model.fullBuilds(), full);

    // A notice of the people, not of rosters: the lines come again from the records.
    b.company.person("pil21", "Nina", "New", "pilot");
    build();
    // The counts add up from the value taken at the start: one full build for the new person here,
    // a second for the roster that goes next.
    EXPECT_EQ(b.model.fullBuilds(), full + 1);

    // A roster that leaves the store has no place to be found by: the board is built afresh.
    repo.resetRecords({SyncRecord(Ids::roster("a1", day(12), "day"), QString())});
    build();
    EXPECT_EQ(b.model.fullBuilds(), full + 2);
    EXPECT_TRUE(peopleIn(b.model, b.shiftLine("a1"), b.dayIndex(day(12))).isEmpty());
    EXPECT_TRUE(matchesAFreshBoard(12));
}

TEST(RosterBoardModel, HitTestByBrush)
{
    Board b;
    b.build();
    const int shift = b.shiftLine("a1");
    const int team = b.lineOf(BoardLine::Kind::team);
    const int heading = 0;
    struct Case {
        int line;
        BrushKind brush;
        bool hits;
    };
    // The answer depends on line and brush together: a heading refuses people but takes a flight
    // plan, a team line takes people but no helicopter, and the unassigned line cannot be painted
    // with people because it only shows who is left over.
    const Case cases[] = {
        {shift, BrushKind::people, true},   {team, BrushKind::people, true},     {team, BrushKind::helicopter, false},
        {heading, BrushKind::people, false}, {heading, BrushKind::flightPlan, true}, {b.availLine(Avail::unassigned), BrushKind::people, false},
        {b.availLine(Avail::standby), BrushKind::team, true},
    };
    for (const Case& c : cases) {
        // A point just inside the line, 5 px into the first day column and 3 px below the line's
        // top, with both scroll offsets at zero.
        const QPointF at(b.model.labelWidth() + 5, RosterBoardModel::kHeaderHeight + b.model.lineTop(c.line) + 3);
        EXPECT_EQ(b.model.hit(at, 0, 0, c.brush).has_value(), c.hits) << c.line << " " << key(c.brush).toStdString();
    }
    EXPECT_FALSE(b.model.hit({10, 100}, 0, 0, BrushKind::people)) << "the label column";
    EXPECT_FALSE(b.model.hit({300, 10}, 0, 0, BrushKind::people)) << "the header row";
    EXPECT_FALSE(b.model.hit({300, b.model.totalHeight() + 100}, 0, 0, BrushKind::people)) << "below the last line";
}

TEST(RosterBoardModel, WindowLockAndZoom)
{
    // Anchored at today, 10 July, the window starts at the back limit of 3 July, as nothing asks
    // for earlier days.
    Board b(true, kToday);
    EXPECT_EQ(b.model.from(), kToday.addDays(-7)) << "opening after the back limit: the window starts at the limit";
    EXPECT_FALSE(b.model.unlocked());
    EXPECT_EQ(b.model.goTo(QDate(2026, 5, 1)), 0) << "a locked day goes to the limit";
    b.model.unlock();
    // Unlocking puts 90 more days in front of the limit: from 3 July back to 4 April.
    EXPECT_EQ(b.model.from(), kToday.addDays(-7 - 90));
    // An anchor before the limit opens the board unlocked, with 45 days in front of it: 1 June
    // gives 17 April.
    Board early(true, QDate(2026, 6, 1));
    EXPECT_TRUE(early.model.unlocked());
    EXPECT_EQ(early.model.from(), QDate(2026, 6, 1).addDays(-45));

    // Ctrl + one wheel notch: factor 1.1, the day under the focus stays put; 26..120.
    const auto offset = b.model.zoomBy(1.1, 100, 400);
    ASSERT_TRUE(offset);
    EXPECT_DOUBLE_EQ(b.model.dayWidth(), 44);
    // The focus is 100 px into the view and the view is scrolled by 400 px, so it lies 12.5
    // columns of 40 px in. At 44 px a column that is 550 px, and taking off the 100 px gives a
    // scroll offset of 450.
    EXPECT_DOUBLE_EQ(*offset, (400 + 100) / 40.0 * 44 - 100);
    b.model.zoomBy(100, 0, 0);
    EXPECT_DOUBLE_EQ(b.model.dayWidth(), 120);
    // The width is already at its upper bound of 120, so a further zoom in changes nothing and
    // gives no offset.
    EXPECT_FALSE(b.model.zoomBy(2, 0, 0));
    // Sizes: margins from 760 up; label column by the width inside them.
    struct Size {
        double width;
        double gutter;
        double label;
    };
    for (const Size& s : {Size{760, 24, 160}, Size{759, 0, 160}, Size{599, 0, 130}}) {
        b.model.size(s.width);
        EXPECT_EQ(b.model.gutter(), s.gutter) << s.width;
        EXPECT_EQ(b.model.labelWidth(), s.label) << s.width;
    }
}

TEST(RosterBoardEdit, StrokesPaintEachCellOnceAndInterpolate)
{
    Board b(false);
    b.build();
    b.editor.people = {"pil03"};
    ASSERT_TRUE(b.editor.brushOn());
    const int line = b.shiftLine("a2");
    const QPointF start = b.point(line, b.dayIndex(day(10)));
    // The order of calls of a mouse stroke: the press comes as a tap, the tap is cancelled once
    // the pointer moves, and the pan takes over from the same point. The cancel must not undo the
    // press.
    b.editor.tapDown(start, false);
    b.editor.tapCancel();
    b.editor.panStart(start);
    // Taking the count resets it, so the numbers below belong to one move each.
    b.editor.takePaintedPoints();
    // The 100 px are 2.5 columns of 40 px. The points between the two ends are visited as well, so
    // a fast move does not skip a day.
    b.editor.panUpdate(start + QPointF(100, 0));
    EXPECT_EQ(b.editor.takePaintedPoints(), 9);
    // At the spacing of the move before, 10,000 px would need about 900 points. The count stops at
    // 400, which bounds the work of one wide jump.
    b.editor.panUpdate(start + QPointF(10100, 0));
    EXPECT_EQ(b.editor.takePaintedPoints(), 400);
    b.editor.panEnd();
    for (int d = 10; d <= 12; ++d) EXPECT_EQ(b.company.peopleOn("a2", day(d)), QStringList{"pil03"}) << d;
}

TEST(RosterBoardEdit, TouchPaintsOnReleaseAndACancelledTouchNever)
{
    Board b(false);
    b.build();
    b.editor.people = {"pil03"};
    const int line = b.shiftLine("a2");
    // The second argument marks a touch. Unlike a mouse press it writes nothing yet, because the
    // finger may be about to scroll.
    b.editor.tapDown(b.point(line, b.dayIndex(day(10))), true);
    EXPECT_TRUE(b.company.peopleOn("a2", day(10)).isEmpty());
    b.editor.tapCancel();
    EXPECT_FALSE(b.editor.hasTouchDown());
    // A release after the cancel must find nothing pending, or the cell touched first would be
    // painted after all.
    b.editor.tapUp();
    EXPECT_TRUE(b.company.peopleOn("a2", day(10)).isEmpty()) << "the cancelled tap's cell is not painted later";
    b.editor.tapDown(b.point(line, b.dayIndex(day(11))), true);
    b.editor.tapUp();
    EXPECT_EQ(b.company.peopleOn("a2", day(11)), QStringList{"pil03"});
}

TEST(RosterBoardEdit, EraserRemovesExactlyTheMarkedSeats)
{
    Board b;
    b.build();
    // No people are chosen, so the stroke goes by the seats under the pointer and not by a person.
    b.editor.mode = BrushMode::remove;
    ASSERT_TRUE(b.editor.brushOn()) << "an empty brush in remove mode is an eraser";
    const int line = b.shiftLine("a1");
    const int d = b.dayIndex(day(2));
    // Lane 1 is the copilot's role lane.
    b.editor.tapDown(b.point(line, d, 1), false);
    EXPECT_EQ(b.company.peopleOn("a1", day(2)).size(), 3) << "nothing written before the stroke ends";
    bool marked = false;
    for (const CellChip& chip : b.model.cachedCell(line, d).chips) marked |= chip.erasing;
    EXPECT_TRUE(marked);
    b.editor.tapUp();
    EXPECT_EQ(b.company.peopleOn("a1", day(2)), (QStringList{"pil01", "doc01"}));
}

TEST(RosterBoardEdit, MovesBetweenLinesOfADay)
{
    Board b;
    b.build();
    const int off = b.availLine(Avail::off);
    const int a2 = b.shiftLine("a2");
    const int a1 = b.shiftLine("a1");
    const QString d = day(4);
    // From a shift to the off line and back onto another shift.
    b.editor.drop({"pil02", d, a1}, off, d, false);
    EXPECT_FALSE(b.company.peopleOn("a1", d).contains("pil02"));
    EXPECT_EQ(DayStatusLookups::dayStatus(*b.company.repo, d)->of("pil02"), DayState::off);
    // The model has to show pil02 on the off line before the next drag can start from there.
    b.build();
    b.editor.drop({"pil02", d, off}, a2, d, false);
    EXPECT_EQ(b.company.peopleOn("a2", d), QStringList{"pil02"});
    // Putting the person on a shift also takes away the day's off state, so nobody is both on duty
    // and off.
    EXPECT_FALSE(DayStatusLookups::dayStatus(*b.company.repo, d)->of("pil02"));
    // Back onto its own line is refused; another day on another line without Ctrl too.
    EXPECT_FALSE(b.editor.accepts({"pil02", d, a2}, a2, d, false));
    EXPECT_FALSE(b.editor.accepts({"pil02", d, a2}, a1, day(5), false));
    EXPECT_TRUE(b.editor.accepts({"pil02", d, a2}, a1, day(5), true));

    // Must-off wish: the move happens and the notice is shown.
    b.company.repo->patch("user", "pil05", {{"pref.mustOff", Json(JsonArray{toJson(day(20))})}});
    b.build();
    // Day 20 is in block 5, staffed by pil06 and pil14, so pil05 is free and can be dragged from
    // the unassigned line.
    b.editor.drop({"pil05", day(20), b.availLine(Avail::unassigned)}, a2, day(20), false);
    EXPECT_EQ(b.company.peopleOn("a2", day(20)), QStringList{"pil05"});
    EXPECT_TRUE(b.messages.join(u'\n').contains(" must be off on " + formDate(day(20)))) << b.messages.join(u'\n').toStdString();
}

TEST(RosterBoardEdit, SlidingAndCopyingDays)
{
    Board b(false);
    for (int d : {6, 7, 8}) b.company.shift("a2", day(d), "day", {{"other", "pil01"}});  // Sunday..Tuesday
    // Puts a standby in the way of the run's new place, to see what the slide does with it.
    b.company.repo->patch("dayStatus", Ids::dayStatus(day(9)), DayStatus::fields(day(9), {{"pil01", DayState::standby}}));
    b.build();
    const int line = b.shiftLine("a2");
    // The run is picked up by its middle day. Dropped two days later, all three days go along: 6
    // to 8 becomes 8 to 10.
    const BoardDrag drag{"pil01", day(7), line};
    const auto ghost = b.editor.slideGhost(drag, day(9));
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->label, "3 days (+2)");
    EXPECT_EQ(ghost->firstDay, b.dayIndex(day(8)));
    b.editor.drop(drag, line, day(9), false);
    for (int d = 6; d <= 11; ++d) EXPECT_EQ(b.company.peopleOn("a2", day(d)).contains("pil01"), d >= 8 && d <= 10) << d;
    // The slid run now covers day 9, and the standby set there has given way to it.
    EXPECT_FALSE(DayStatusLookups::dayStatus(*b.company.repo, day(9))->of("pil01"));

    b.build();
    // With Ctrl held the same kind of drop copies to another line and day, which a plain drag may
    // not do.
    b.editor.drop({"pil01", day(8), line}, b.shiftLine("a1"), day(20), true);
    EXPECT_TRUE(b.company.peopleOn("a1", day(20)).contains("pil01"));
    EXPECT_TRUE(b.company.peopleOn("a2", day(8)).contains("pil01")) << "a copy leaves the source";
}

TEST(RosterBoardEdit, EdgeHandlesRoundAndClamp)
{
    struct Case {
        double dx;
        bool start;
        int days;
        int k;
    };
    // The drag is measured in columns of 40 px and rounded to whole days, halves away from zero:
    // 1.4 gives 1, 1.5 gives 2 and -0.5 gives -1. At least one day of the run must remain, so a
    // run of three days can lose two at most, from either end.
    const Case cases[] = {{1.4 * 40, false, 2, 1}, {1.5 * 40, false, 2, 2}, {-0.5 * 40, false, 3, -1}, {5 * 40, true, 3, 2}, {-9 * 40, false, 3, -2}};
    for (const Case& c : cases) EXPECT_EQ(RosterBoardEditor::handleDays(c.dx, 40, c.start, c.days), c.k) << c.dx;
    // Start and end are both part of the run: 0 to 1 is two days, and the end pulled out by one
    // makes three. In the next case the start of a run of three moves in by two and leaves one
    // day, shown with a true minus sign.
    EXPECT_EQ(RosterBoardEditor::handleGhost({0, 1, false, false}, false, 1).label, "3 days (+1)");
    EXPECT_EQ(RosterBoardEditor::handleGhost({0, 2, false, false}, true, 2).label, QString::fromUtf8("1 day (\u22122)"));

    Board b(false);
    for (int d : {6, 7}) b.company.shift("a2", day(d), "day", {{"other", "pil01"}});
    b.build();
    const int line = b.shiftLine("a2");
    const auto run = b.editor.runOf(line, b.dayIndex(day(6)), "pil01");
    ASSERT_TRUE(run);
    // Two days on duty give a difference of 1, as the end is the last day itself and not the day
    // after.
    EXPECT_EQ(run->end - run->start, 1);
    b.editor.resizeRun(line, *run, "pil01", false, 1);
    EXPECT_TRUE(b.company.peopleOn("a2", day(8)).contains("pil01"));
}

TEST(RosterBoardEdit, ANewRuleBreakIsToldOncePerStroke)
{
    // Eight days in a row break "no more than 7 duty days in a row" once, on the eighth day;
    // every further day breaks it again, and the message counts the others.
    struct Case {
        int last;
        const char* ending;
    };
    // The strokes run from day 10 to day 17, 18 or 19, which is 8, 9 or 10 days in a row. The
    // eighth day is the first break, so zero, one or two more follow it.
    for (const Case c : {Case{17, ""}, Case{18, " (and 1 more)"}, Case{19, " (and 2 more)"}}) {
        SCOPED_TRACE(c.last);
        Board b(false);
        b.build();
        b.editor.people = {"pil04"};
        const int line = b.shiftLine("a2");
        b.editor.tapDown(b.point(line, b.dayIndex(day(10))), false);
        b.editor.tapCancel();
        b.editor.panStart(b.point(line, b.dayIndex(day(10))));
        // One jump from the first day to the last; the days between are painted by the points the
        // stroke adds on the way.
        b.editor.panUpdate(b.point(line, b.dayIndex(day(c.last))));
        // The rules are judged for the stroke as a whole, so nothing is said until panEnd().
        EXPECT_TRUE(b.messages.isEmpty());
        b.editor.panEnd();
        ASSERT_EQ(b.messages.size(), 1);
        EXPECT_TRUE(b.messages[0].startsWith("Rule warning: Namepil04 PIL04, ")) << b.messages[0].toStdString();
        EXPECT_TRUE(b.messages[0].startsWith("Rule warning: Namepil04 PIL04, " + formDate(day(17)) + ": "))
            << "the first new break is named: " << b.messages[0].toStdString();
        // The tail of the message is cut out and compared whole; where it is missing, an empty
        // text is expected, which is the case of exactly one break.
        const qsizetype more = b.messages[0].indexOf(" (and ");
        EXPECT_EQ(more < 0 ? QString() : b.messages[0].mid(more), QString::fromLatin1(c.ending)) << b.messages[0].toStdString();
        // The delay of the stored breaks does not depend on the length of the stroke, so it is
        // checked once, with the shortest.
        if (c.last != 17) continue;
        b.build();
        // A build leaves the breaks shown by the model as they were, though the stroke has just
        // reported one. They change in recomputeBreaks(), which reports here that something did.
        EXPECT_TRUE(b.model.breaksOf("pil04", day(17)).isEmpty()) << "kept until the rule timer recomputes";
        EXPECT_TRUE(b.model.recomputeBreaks());
        EXPECT_FALSE(b.model.breaksOf("pil04", day(17)).isEmpty()) << "the warning sits on the eighth painted day";
    }
}

// Who sits in a cell: the roster's people by the rank of their slot, its guests only while no
// filter is set, the off line without people who are no longer active; and a person filter
// never keeps the unassigned line.
TEST(RosterBoardModel, SeatsOfACellAndTheLinesAFilterKeeps)
{
    Board b(false);
    Repo& repo = *b.company.repo;
    // A captain, a person without a slot and a medic, in that order on the roster.
    repo.patch("roster", Ids::roster("a2", day(5), "day"),
               {{"baseId", Json("b2")}, {"activityId", Json("a2")}, {"date", toJson(day(5))}, {"shift", Json("day")},
                {"p.pil01", Json(true)}, {"team.captain", Json("pil01")}, {"p.nur01", Json(true)}, {"p.doc01", Json(true)},
                {"team.medic", Json("doc01")}, {"g.x1", Json(JsonObject{{"name", "Gus Guest"}})}});
    // Both pilots get the same day state, so the one thing that can keep pil07 off the line is the
    // inactive mark set next.
    repo.patch(DayStatus::recordType, Ids::dayStatus(day(5)),
               DayStatus::fields(day(5), {{"pil06", DayState::off}, {"pil07", DayState::off}}));
    // Patches the existing person with the same names and role and adds the inactive mark through
    // the extra fields.
    b.company.person("pil07", "Namepil07", "PIL07", "pilot", {{"active", false}});
    const auto seated = [&](int line) {
        QStringList names;
        for (const Seat& s : b.model.seatsOn(line, day(5))) names << s.person.fullName();
        return names;
    };

    b.build();
    EXPECT_EQ(seated(b.shiftLine("a2")), (QStringList{"Namepil01 PIL01", "Namedoc01 DOC01", "Namenur01 NUR01", "Gus Guest"}))
        << "captain, medic, then the person without a slot; the guest last";
    EXPECT_EQ(seated(b.availLine(Avail::off)), QStringList{"Namepil06 PIL06"}) << "an inactive person is on no off line";
    EXPECT_GE(b.availLine(Avail::unassigned), 0);

    BoardInputs in = b.inputs();
    // The base filter names the base of a2 itself, so the line and its people stay and the missing
    // guest is due to the filter alone.
    in.view.baseId = QStringLiteral("b2");
    b.model.build(in);
    EXPECT_EQ(seated(b.shiftLine("a2")), (QStringList{"Namepil01 PIL01", "Namedoc01 DOC01", "Namenur01 NUR01"}))
        << "any filter, even only a base, hides the guests";

    // A new view replaces the old one whole, so the base filter is gone and the person filter acts
    // by itself.
    in.view = RosterView{.personId = QStringLiteral("pil05")};
    b.model.build(in);
    EXPECT_LT(b.availLine(Avail::unassigned), 0) << "pil05 is free that day, yet a person filter drops the unassigned line";
}

// Painting an availability line sets the person's one state of the day; removing takes away
// only that line's state.
TEST(RosterBoardEdit, AvailabilityStrokesSetAndClearOnlyTheirOwnState)
{
    struct Case {
        const char* what;
        std::optional<DayState> before;
        BrushMode mode;
        Avail line;
        std::optional<DayState> after;
    };
    // A person has one state a day. Adding replaces it whatever it was; removing compares it with
    // the painted line first, so standby taken from a person who is off changes nothing.
    const Case cases[] = {
        {"standby over off", DayState::off, BrushMode::add, Avail::standby, DayState::standby},
        {"removing standby from one who is off", DayState::off, BrushMode::remove, Avail::standby, DayState::off},
        {"removing off from one who is off", DayState::off, BrushMode::remove, Avail::off, std::nullopt},
        {"off on a free day", std::nullopt, BrushMode::add, Avail::off, DayState::off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b(false);
        if (c.before)
            b.company.repo->patch(DayStatus::recordType, Ids::dayStatus(day(10)), DayStatus::fields(day(10), {{"pil03", *c.before}}));
        b.build();
        b.editor.people = {"pil03"};
        b.editor.mode = c.mode;
        // A mouse press and release on one cell is the shortest complete stroke. The add cases and
        // the remove cases both go through it, and the result is read after the release.
        b.editor.tapDown(b.point(b.availLine(c.line), b.dayIndex(day(10))), false);
        b.editor.tapUp();
        // There may be no status record for the day, so its absence is read as no state.
        const auto status = DayStatusLookups::dayStatus(*b.company.repo, day(10));
        EXPECT_EQ(status ? status->of("pil03") : std::nullopt, c.after);
    }
}

// A change of one kind of roster record marks only the lines that show it.
TEST(RosterBoardModel, EachRosterChangeMarksOnlyTheLinesItTouches)
{
    Board b;
    // Written before the first build, so the event already has its line. Adding a person to it
    // later is then a change within a line and needs no full build.
    b.company.repo->patch("rosterEvent", RosterEvent::id("course:c1", day(3)), RosterEvent::keyFields("course:c1", day(3)));
    b.build();
    const auto line = [&](BoardLine::Kind kind, const std::function<bool(const BoardLine&)>& test = {}) { return b.lineOf(kind, test); };
    const int a1 = b.shiftLine("a1");
    const int a2 = b.shiftLine("a2");
    const int unassigned = b.availLine(Avail::unassigned);
    const int off = b.availLine(Avail::off);
    const int course = line(BoardLine::Kind::event, [](const BoardLine& l) { return l.eventKind == QLatin1String("course:c1"); });
    const int stay = line(BoardLine::Kind::stay);
    // An index of -1 in an expected set would make the comparisons below fail for a confusing
    // reason, so the lines are checked first.
    ASSERT_TRUE(a1 >= 0 && a2 >= 0 && unassigned >= 0 && off >= 0 && course >= 0 && stay >= 0);

    struct Case {
        const char* what;
        std::function<void()> change;
        QSet<int> marked;
    };
    // The changes run in this order on one board and add up. The pilots chosen have no shift that
    // day, so putting one on duty also alters the unassigned line. An empty set stands for lines
    // that are worked out in the loop.
    const Case cases[] = {
        {"a shift of the line activity", [&] { b.company.shift("a2", day(15), "day", {{"captain", "pil20"}}); }, {a2, unassigned}},
        {"a night of the HEMS activity", [&] { b.company.shift("a1", day(15), "night", {{"captain", "pil19"}}); },
         {b.shiftLine("a1", Shift::night), unassigned}},
        {"the people of an event", [&] {
             b.company.repo->patch("rosterEvent", RosterEvent::id("course:c1", day(3)), {{"p.pil18", Json(true)}});
         }, {course}},
        {"a day state", [&] {
             b.company.repo->patch(DayStatus::recordType, Ids::dayStatus(day(15)), DayStatus::fields(day(15), {{"pil17", DayState::off}}));
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, so a full build in one case does not make the following ones
        // fail too.
        const int full = b.model.fullBuilds();
        c.change();
        b.build();
        EXPECT_EQ(b.model.fullBuilds(), full) << "no full build";
        QSet<int> marked = c.marked;
        // A day state shows on every availability line and the stays.
        if (marked.isEmpty())
            for (int i = 0; i < b.model.lines().size(); ++i)
                if (b.model.lines()[i].kind == BoardLine::Kind::avail || b.model.lines()[i].kind == BoardLine::Kind::stay) marked.insert(i);
        // The sets are compared whole, so a line marked without need fails the test just as a
        // missed one does.
        EXPECT_EQ(b.model.changedLines(), marked);
        EXPECT_FALSE(b.model.changedLines().contains(a1)) << "the HEMS day line shows none of them";
    }
}
