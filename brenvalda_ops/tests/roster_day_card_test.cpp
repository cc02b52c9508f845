// The roster day card and the extra duties of a day, opened from a shift cell of the board as
// a planner does, and changed by hand: the phone, own hours, the helicopter and its changes,
// the route, extra duties with their times.
#include "model/lookups.h"
#include "roster/roster_moves.h"
#include "roster/roster_route.h"
#include "roster_board_fixture.h"
#include "ui/base/extra_duties.h"
#include "ui/base/roster_day_card.h"
#include "ui/base/roster_helicopter_row.h"
#include "ui/base/roster_route_row.h"
#include "ui/base/route_of_day_card.h"
#include "ui/base/roster_overview.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_plan_state.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/page_stack.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace RosterBoardTest;

namespace {

// The board on a company with a saved route r1 and a second helicopter h2, already in edit mode. A
// test calls openDay() for the sheet of a1's day shift and reads what was stored through roster().
struct DayScreen : UiTest::ScreenHarness {
    Company company;
    RosterOverview* board = nullptr;
    // Days count from zero at kFirst, 1 July 2026, so day(14) is the 15th. openDay() has to tap
    // the same offset, 14, or roster() would read another day's record than the one the sheet
    // changes.
    const QString date = day(14);

    DayScreen()
    {
        company.repo->patch("base", "b1", {{"phone", Json("+41 1234")}});
        company.repo->patch("presetRoute", "r1",
                            {{"name", Json("Valley")}, {"points", Json(JsonArray{JsonObject{{"lat", 46.0}, {"lon", 9.0}, {"name", "A"}}})}});
        company.repo->patch("helicopter", "h2", {{"registration", Json("I-EFGH")}});
        board = show(new RosterOverview(*company.repo, RosterOverview::Options{.now = fixedNow}), 1280, 900);
        click("roster-edit-start");
    }
    // The window belongs to the base struct, and base parts are destroyed after the members
    // declared here. Without the explicit reset the repo would be gone while the board built on it
    // still stood.
    ~DayScreen()
    {
        // The board goes before the company it shows.
        window.reset();
        UiTest::pump();
    }
    // Finds the line by activity and shift instead of a fixed index, so the order of the board's
    // lines does not matter, then clicks half a day width into the cell. Callers assert the result
    // against null before they use it.
    QDialog* openDay()
    {
        const auto& lines = board->model().lines();
        int line = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].isShift() && lines[i].activity->id() == QLatin1String("a1") && lines[i].shift == Shift::day) line = i;
        const QPoint p = board->grid()->cellPoint(line, board->model().indexOf(kFirst.addDays(14)), board->model().dayWidth() / 2, 6);
        UiTest::click(board->grid()->viewport(), p, 20'000);
        UiTest::pump(10);
        return UiTest::shownTop<QDialog>(QStringLiteral("roster-day-sheet"));
    }
    // Asks the repo on each call, so an expectation after a click sees the record as it is then
    // and not as it was when the sheet opened.
    const SyncRecord* roster() const { return company.repo->get(Ids::roster("a1", date, "day")); }
};

} // namespace

TEST(RosterDayCard, PhoneHoursAndPeopleByHand)
{
    DayScreen s;
    QDialog* sheet = s.openDay();
    ASSERT_NE(sheet, nullptr) << "a tap on a shift with the brush empty opens its day";
    auto* card = sheet->findChild<RosterDayCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->findChild<QLabel*>("roster-day-title")->text().startsWith("HEMS North · Day"));
    // Copied before anything changes: the id names the person's buttons and fields below, and by
    // the end the person is no longer in the team.
    const QString captain = Roster(*s.roster()).team().first().personId;

    // The phone goes to the captain and, given again, away.
    UiTest::clickIn(card, "roster-phone-" + captain);
    EXPECT_EQ(s.roster()->str("phoneUserId"), captain);
    UiTest::clickIn(card, "roster-phone-" + captain);
    // Taking the phone away drops the field itself; an empty string left in it would fail here.
    EXPECT_FALSE(s.roster()->has(u"phoneUserId"));

    // Own hours: a one-digit hour cannot be saved; one side alone can.
    UiTest::clickIn(card, "roster-time-" + captain);
    QDialog* hours = UiTest::shownTop<QDialog>("roster-time-dialog");
    ASSERT_NE(hours, nullptr);
    auto* from = hours->findChild<QLineEdit*>("roster-time-start");
    auto* save = hours->findChild<QPushButton*>("roster-time-save");
    QTest::keyClicks(from, "7:30");
    EXPECT_EQ(hours->findChild<QLabel*>("roster-time-start-error")->text(), "hh:mm");
    EXPECT_FALSE(save->isEnabled());
    from->setText("07:30");
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    UiTest::pump(10);
    // Hours are stored per person under t. and the id, as start, hyphen, end. With only the start
    // given the end stays empty, so 07:30 becomes 07:30-.
    EXPECT_EQ(s.roster()->str("t." + captain), "07:30-");
    card = sheet->findChild<RosterDayCard*>();
    EXPECT_TRUE(card->findChild<QWidget*>("roster-day-person-" + captain)->findChild<QLabel*>("line-subtitle")->text().contains("from 07:30"));

    // Removing asks first and takes slot and hours too; all of it staged.
    UiTest::clickIn(card, "roster-remove-" + captain);
    QDialog* ask = nullptr;
    // Prefers a visible dialog whose title starts with Remove; the second loop takes another
    // visible dialog whatever its title. Both leave out the day sheet, which is itself still open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d != sheet && d->windowTitle().startsWith("Remove")) ask = d;
    if (!ask)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d != sheet) ask = d;
    ASSERT_NE(ask, nullptr);
    QPushButton* remove = nullptr;
    for (QPushButton* b : ask->findChildren<QPushButton*>())
        if (b->text() == "Remove") remove = b;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    UiTest::pump(10);
    // One removal must clear three places in the record: the person, the own hours set above and
    // the captain's slot. Leftover hours or a slot would point to somebody who is not on the
    // shift.
    EXPECT_FALSE(s.roster()->has("p." + captain));
    EXPECT_FALSE(s.roster()->has("t." + captain));
    EXPECT_FALSE(s.roster()->has(u"team.captain"));
    EXPECT_TRUE(s.company.repo->isStaging());
    EXPECT_GE(s.company.repo->stagedCount(), 1);
    sheet->close();
}

TEST(RosterDayCard, HelicopterChangesAndTheRoute)
{
    DayScreen s;
    QDialog* sheet = s.openDay();
    ASSERT_NE(sheet, nullptr);
    auto* row = sheet->findChild<RosterHelicopterRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>("line-title")->text(), "No helicopter");

    UiTest::clickIn(row, "roster-heli-set");
    QDialog* pick = UiTest::shownTop<QDialog>("roster-heli-picker");
    ASSERT_NE(pick, nullptr);
    UiTest::clickIn(pick, "roster-heli-picker-h1");
    EXPECT_EQ(s.roster()->str("helicopterId"), "h1");

    // A change during the shift at 11:00 to the other helicopter, then removed again.
    row = sheet->findChild<RosterHelicopterRow*>();
    UiTest::clickIn(row, "roster-heli-add-change");
    QDialog* time = UiTest::shownTop<QDialog>("roster-heli-time");
    ASSERT_NE(time, nullptr);
    // No time is entered here, so the 11:00 found in the record below is what the dialog proposed
    // by itself. Accepting it leads on to the helicopter picker.
    time->accept();
    UiTest::pump(10);
    pick = UiTest::shownTop<QDialog>("roster-heli-picker");
    ASSERT_NE(pick, nullptr);
    UiTest::clickIn(pick, "roster-heli-picker-h2");
    // heliAt maps the time of a change to the helicopter taken from then on. The ASSERT keeps at()
    // below from being asked for a missing key, and on failure the whole map is printed.
    ASSERT_TRUE(s.roster()->map("heliAt").contains("11:00")) << textOf(Json(s.roster()->map("heliAt"))).value_or("-").toStdString();
    EXPECT_EQ(s.roster()->map("heliAt").at("11:00"), Json("h2"));
    row = sheet->findChild<RosterHelicopterRow*>();
    EXPECT_NE(row->findChild<QWidget*>("roster-heli-change-11:00"), nullptr);
    // The change has its own entry in the row, while the title keeps the helicopter the shift
    // starts with, h1.
    EXPECT_EQ(row->findChild<QLabel*>("line-title")->text(), "I-ABCD");

    // The route: none, then chosen from the saved routes.
    auto* route = sheet->findChild<RosterRouteRow*>();
    EXPECT_EQ(route->findChild<QLabel*>("line-title")->text(), "No route for this day");
    UiTest::clickIn(route, "roster-route-choose");
    auto* routes = sheet->findChild<BottomSheet*>();
    ASSERT_NE(routes, nullptr) << "the route comes from the saved-route picker";
    QWidget* valley = routes->findChild<QWidget*>("route-r1");
    ASSERT_NE(valley, nullptr);
    QTest::mouseClick(valley, Qt::LeftButton, {}, valley->rect().center());
    UiTest::pump(5);
    EXPECT_EQ(RosterRoute::idOf(Roster(*s.roster())), "r1");
    route = sheet->findChild<RosterRouteRow*>();
    EXPECT_EQ(route->findChild<QLabel*>("line-title")->text(), "Route: Valley");
    sheet->close();
}

TEST(ExtraDuties, AddedWithNormalisedTimesAndStaffed)
{
    DayScreen s;
    QDialog* sheet = s.openDay();
    ASSERT_NE(sheet, nullptr);
    auto* card = sheet->findChild<ExtraDutiesCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->findChild<QLabel*>("extra-duties-none"), nullptr);
    UiTest::clickIn(card, "extra-duty-add");
    QDialog* ask = UiTest::shownTop<QDialog>("extra-duty-dialog");
    ASSERT_NE(ask, nullptr);
    auto* save = ask->findChild<QPushButton*>("extra-duty-save");
    ask->findChild<QLineEdit*>("extra-duty-name")->setText("Ferry");
    ask->findChild<QLineEdit*>("extra-duty-start")->setText("7.5");
    // 7.5, with a single digit for the minutes, does not pass as a time, whereas 730 and 9.15
    // below do and are stored as 07:30 and 09:15. 24:00 is refused as well.
    EXPECT_FALSE(save->isEnabled());
    ask->findChild<QLineEdit*>("extra-duty-start")->setText("730");
    ask->findChild<QLineEdit*>("extra-duty-end")->setText("24:00");
    EXPECT_EQ(ask->findChild<QLabel*>("extra-duty-end-error")->text(), "hh:mm");
    ask->findChild<QLineEdit*>("extra-duty-end")->setText("9.15");
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    UiTest::pump(10);
    const QList<Roster> extras = Lookups::extrasOn(*s.company.repo, s.date, "a1");
    ASSERT_EQ(extras.size(), 1);
    EXPECT_EQ(extras.first().record().str("start"), "07:30");
    EXPECT_EQ(extras.first().record().str("end"), "09:15");
    EXPECT_FALSE(extras.first().record().field(u"lidStart"));
    card = sheet->findChild<ExtraDutiesCard*>();
    EXPECT_EQ(card->findChild<QLabel*>("extra-duty-label")->text(), extras.first().shiftLabel());
    sheet->close();
}

TEST(RouteOfDayCard, PointsOfTheRouteAndItsLegsInTheFlightPlan)
{
    Company company(false);
    company.repo->patch("presetRoute", "r1",
                        {{"name", Json("Valley")},
                         {"points", Json(JsonArray{JsonObject{{"lat", 46.0}, {"lon", 9.0}, {"name", "A"}},
                                                   JsonObject{{"lat", 46.1}, {"lon", 9.1}, {"name", "B"}, {"via", true}},
                                                   JsonObject{{"lat", 46.2}, {"lon", 9.2}, {"name", "C"}}})}});
    company.shift("a1", day(9), "day", {});
    company.repo->patch("roster", Ids::roster("a1", day(9), "day"), {{"routeId", Json("r1")}});
    // The card is given the duty's id alone. Activity, date and shift lead from the duty to the
    // roster of that shift, and its routeId leads to r1, so the three values here must match those
    // of the roster.
    company.repo->patch("duty", "d1", {{"activityId", Json("a1")}, {"date", toJson(day(9))}, {"shift", Json("day")}});
    UiTest::ScreenHarness ui;
    auto* card = ui.show(new RouteOfDayCard(*company.repo, "d1"), 500, 400);
    EXPECT_EQ(card->objectName(), "route-of-day-r1");
    QStringList lines;
    for (QLabel* l : card->findChildren<QLabel*>("route-of-day-point")) lines.append(l->text());
    // Via points take no number: B is listed indented between the two stops, and C is 2, not 3.
    EXPECT_EQ(lines, (QStringList{"1.  A", "      via B", "2.  C"}));
    EXPECT_EQ(card->findChild<QPushButton*>("route-of-day-add"), nullptr) << "no helicopter on the duty";

    company.repo->patch("duty", "d1", {{"helicopterId", Json("h1")}});
    // The same card is kept; it has to notice the helicopter put on the duty and offer the add
    // button that was missing a moment ago.
    UiTest::pump(10);
    ui.click("route-of-day-add");
    QStringList to;
    // Writes each leg that is not deleted as destination<origin. C<A therefore means a leg from A
    // to C: the via point B does not split it in two.
    for (const SyncRecord* r : company.repo->ofType("leg"))
        if (!r->isDeleted()) to.append(r->str("to").value_or(QString()) + "<" + r->str("from").value_or(QString()));
    to.sort();
    EXPECT_EQ(to.size(), 2);
    EXPECT_TRUE(to.contains("C<A"));
}

TEST(RouteOfDayCard, OnTheMapAndATapOnTheRouteRowOpenTheRoutePage)
{
    Company company(false);
    company.repo->patch("presetRoute", "r1",
                        {{"name", Json("Valley")},
                         {"points", Json(JsonArray{JsonObject{{"lat", 46.0}, {"lon", 9.0}, {"name", "A"}},
                                                   JsonObject{{"lat", 46.2}, {"lon", 9.2}, {"name", "C"}}})}});
    company.shift("a1", day(9), "day", {});
    company.repo->patch("roster", Ids::roster("a1", day(9), "day"), {{"routeId", Json("r1")}});
    company.repo->patch("duty", "d1", {{"activityId", Json("a1")}, {"date", toJson(day(9))}, {"shift", Json("day")}});
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    auto* card = new RouteOfDayCard(*company.repo, "d1", root);
    layout->addWidget(card);
    auto* row = new RosterRouteRow(*company.repo, "a1", day(9), Shift::day, root);
    layout->addWidget(row);
    // Created after company and so destroyed before it, as locals go in reverse order; the shown
    // widgets were built on that repo.
    UiTest::ScreenHarness ui;
    ui.show(root, 900, 700);
    PageStack* stack = ui.stack;
    // Gives the route planned on the map page, or nothing when no page was pushed, the top page
    // has no map or the map has no route. The return type is spelled out because nullopt and the
    // ternary have different types.
    const auto shownRoute = [&]() -> std::optional<QString> {
        if (stack->depth() != 2) return std::nullopt;
        auto* map = stack->top()->findChild<MapScreen*>();
        return map ? map->planning().routeId() : std::nullopt;
    };
    ui.click("route-of-day-map");
    EXPECT_EQ(shownRoute(), QStringLiteral("r1"));
    stack->pop();
    UiTest::pump(5);
    // With the first map page still there, the depth of 2 would be met even if the tap on the row
    // did nothing, so the stack must be back at its root.
    ASSERT_EQ(stack->depth(), 1);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
    UiTest::pump(5);
    EXPECT_EQ(shownRoute(), QStringLiteral("r1")) << "tapping the row with a route opens the map on it";
    stack->pop();
    UiTest::pump(5);
}
