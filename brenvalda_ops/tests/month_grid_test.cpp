// The month grid of one activity's shift: layout of a month, the hit test, the drag that paints
// every day it crosses, and what a day cell lists.
#include "model/lookups.h"
#include "roster_board_fixture.h"
#include "ui/base/month_grid.h"
#include "ui/base/roster_day_card.h"
#include "ui/theme/display_theme.h"
#include "ui/base/unassigned_filter.h"
#include "ui_test_support.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace RosterBoardTest;

// Builds layouts by hand and checks them without a widget. Blanks count the weekdays before the
// 1st in a week starting on Monday, and rows are blanks plus days divided by seven and rounded up:
// August 2026 has 5 + 31 = 36 cells, hence 6 rows, while June has 0 + 30, hence 5.
TEST(MonthGrid, RowsHeightsAndTheHitTest)
{
    struct Case {
        QDate month;
        int blanks;
        int rows;
    };
    for (const Case& c : {Case{QDate(2026, 6, 1), 0, 5},   // June 2026 begins on a Monday
                          Case{QDate(2027, 2, 1), 0, 4},   // February of a common year from a Monday
                          Case{QDate(2026, 8, 1), 5, 6},   // 31 days from a Saturday
                          Case{QDate(2026, 3, 1), 6, 6}}) { // 31 days from a Sunday
        // A height of 100 is far too little for four to six rows, so the row height falls back to
        // its minimum in all four months.
        const MonthGridLayout l(c.month, 0, 700, 100);
        EXPECT_EQ(l.leadingBlanks(), c.blanks) << c.month.toString().toStdString();
        EXPECT_EQ(l.rowCount(), c.rows) << c.month.toString().toStdString();
        EXPECT_EQ(l.rowHeight(), 90) << "the minimum of two lines";
    }
    // Twenty lines push the row height past an equal share of the view: six rows of 280 make 1680,
    // more than the 600 available, so the grid has to scroll.
    const MonthGridLayout crowded(QDate(2026, 8, 1), 20, 700, 600);
    EXPECT_EQ(crowded.rowHeight(), 280);
    EXPECT_TRUE(crowded.scrolls(600));

    // Seven columns share 700, so each is 100 wide. 1 August 2026 is a Saturday, which puts it in
    // column 5, from x = 500 up to but not including 600. The right edge is exclusive as well: x =
    // 700 already misses.
    const MonthGridLayout l(QDate(2026, 8, 1), 0, 700, 600);
    EXPECT_FALSE(l.hit({10, 10})) << "a blank before the first";
    EXPECT_EQ(l.hit({550, 10}), "2026-08-01");
    EXPECT_FALSE(l.hit({-1, 10}));
    EXPECT_FALSE(l.hit({700, 10}));
    EXPECT_FALSE(l.hit({10, 600}));
    // Across the whole first row and into the second: every day once or more, in order.
    QStringList days = l.stepDays({550, 50}, {50, 150});
    // Several steps can fall in one cell, so a day may repeat. Dropping the repeats keeps the
    // first occurrence and with it the order of the stroke.
    days.removeDuplicates();
    EXPECT_EQ(days.first(), "2026-08-01");
    EXPECT_TRUE(days.contains("2026-08-03"));
    // The cap bounds the work of one move event, however far the pointer jumped.
    EXPECT_EQ(l.stepDays({0, 50}, {700000, 50}).size() <= 200, true) << "a long jump is cut into at most 200 steps";
    EXPECT_EQ(MonthGridCells::linesFor(20, 5, false), (std::pair<int, QString>{0, "+5 more"})) << "room for no line";
    // When not everyone fits, the last line is given up for the "+n more" text. A height of 75
    // holds three lines: with five people two are listed and 5 - 2 = 3 are counted. With exactly
    // three people all lines go to names and the text stays empty.
    EXPECT_EQ(MonthGridCells::linesFor(18 + 3 * 19, 5, false), (std::pair<int, QString>{2, "+3 more"}));
    EXPECT_EQ(MonthGridCells::linesFor(18 + 3 * 19, 3, false).second, "");
}

// Drives a shown grid with synthetic mouse events and records what its callbacks report, first
// with the brush off, then with it on.
TEST(MonthGrid, ADragPaintsTheDaysItCrossesAndATapOpensADayOnlyWithoutBrush)
{
    Company company;
    const Activity hems = *Lookups::activity(*company.repo, QStringLiteral("a1"));
    // The callbacks hold these by reference. They are declared before the window, so they are
    // destroyed after the window and the grid it owns.
    QStringList painted, opened;
    int strokes = 0;
    auto window = UiTest::shownWindow(700, 600);
    auto* layout = new QVBoxLayout(window.get());
    // Without margins the grid fills the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new MonthGrid(*company.repo, hems, Shift::day, kFirst,
                               {.onStrokeStart = [&] { ++strokes; },
                                .onPaint = [&](const QString& d) { painted.append(d); },
                                .onOpenDay = [&](const QString& d) { opened.append(d); }},
                               window.get());
    layout->addWidget(grid);
    // The layout must have run before centreOf() is asked, as the cell positions depend on the
    // size of the grid.
    UiTest::pump();

    UiTest::click(grid, grid->centreOf(day(4)), 1000);
    EXPECT_EQ(opened, QStringList{day(4)});
    EXPECT_TRUE(painted.isEmpty());

    grid->setBrushOn(true);
    // One single move leads from day 5 to day 8. Days 6 and 7 get no event of their own, so they
    // are painted only if the grid fills in the path between two pointer positions.
    const QPoint from = grid->centreOf(day(5)), to = grid->centreOf(day(8));
    UiTest::sendMouse(grid, QEvent::MouseButtonPress, from, 2000, Qt::LeftButton, Qt::LeftButton);
    // As in Qt's own events, a move names no button and reports the held one in the button state;
    // the release below names the button and no longer lists it as held.
    UiTest::sendMouse(grid, QEvent::MouseMove, to, 2020, Qt::NoButton, Qt::LeftButton);
    UiTest::sendMouse(grid, QEvent::MouseButtonRelease, to, 2040, Qt::LeftButton, Qt::NoButton);
    // A day may be reported more than once during a stroke; what counts is the order of first
    // contact.
    painted.removeDuplicates();
    EXPECT_EQ(painted, (QStringList{day(5), day(6), day(7), day(8)}));
    // The start of the stroke is reported once per press, not once per painted day.
    EXPECT_EQ(strokes, 1);
    // The one entry is from the click made before the brush was switched on.
    EXPECT_EQ(opened.size(), 1) << "with the brush on a tap paints and opens nothing";
}

// Compares the two contents of the same cell: the people rostered for the shift, and the people
// still free for it.
TEST(MonthGrid, CellsListTheRosterOrTheFreeCrew)
{
    Company company;
    const Activity hems = *Lookups::activity(*company.repo, QStringLiteral("a1"));
    // An extra duty is a roster record of its own, with the shift "extra", a name and one "p.<id>"
    // field per person. The one person here gives the "(1)" behind the name further down.
    company.repo->patch("roster", "roster:a1:" + day(2) + ":x-t1",
                        {{"activityId", Json("a1")}, {"date", toJson(day(2))}, {"shift", Json("extra")}, {"extra", Json(true)},
                         {"name", Json("Training")}, {"p.pil20", Json(true)}});
    // The flag after the shift chooses between the roster (false) and the free crew (true). The
    // day and today are passed as the same date, which is why the cell reports itself as today.
    const DayCellContent c = MonthGridCells::content(*company.repo, hems, Shift::day, false, day(2), day(2));
    EXPECT_EQ(c.people.size(), 3);
    EXPECT_EQ(c.people.first(), company.pilots[0]) << "the captain first";
    EXPECT_EQ(c.extras, QStringList{"Training (1)"});
    EXPECT_EQ(c.otherShift.size(), 2);
    EXPECT_TRUE(c.today);

    const DayCellContent free = MonthGridCells::content(*company.repo, hems, Shift::day, true, day(2), day(2));
    EXPECT_FALSE(free.people.contains(company.pilots[0])) << "rostered that day";
    EXPECT_TRUE(free.people.contains("pil20")) << "an extra duty leaves a person free";
    EXPECT_TRUE(free.people.contains(company.pilots[8])) << "so does the other shift";
    EXPECT_FALSE(free.people.contains("boss")) << "the office is no crew";
    EXPECT_TRUE(free.extras.isEmpty());
    // The last argument narrows the free people to the given groups.
    const DayCellContent nurses = MonthGridCells::content(*company.repo, hems, Shift::day, true, day(2), day(2), {PeopleGroup::nurse});
    EXPECT_EQ(nurses.people.size(), 10);
}

// Finds the items drawn in one cell and checks their tips, then hovers over a person, then
// switches the same grid to the free crew.
TEST(MonthGrid, PeopleLinesCarryTheirTipAndTheOtherShiftAndExtrasTheirNames)
{
    Company company;
    const Activity hems = *Lookups::activity(*company.repo, QStringLiteral("a1"));
    // The fixture has already created this roster record, so its id is looked up and the phone
    // holder is patched into it instead of into a second record.
    const QString rosterId = Lookups::roster(*company.repo, "a1", day(2), Shift::day)->id();
    company.repo->patch("roster", rosterId, {{"phoneUserId", toJson(company.pilots[0])}});
    company.repo->patch("roster", "roster:a1:" + day(2) + ":x-t1",
                        {{"activityId", Json("a1")}, {"date", toJson(day(2))}, {"shift", Json("extra")}, {"extra", Json(true)},
                         {"name", Json("Training")}, {"p.pil20", Json(true)}});
    auto window = UiTest::shownWindow(1100, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new MonthGrid(*company.repo, hems, Shift::day, kFirst, {}, window.get());
    layout->addWidget(grid);
    UiTest::pump();
    // Grabbing renders the grid at once, so the items below are read after a paint.
    grid->grab();

    const MonthGridLayout l = grid->layout();
    // The cell index is the day of the month, counted from zero, plus the blanks before the 1st.
    // For "-02" that is 1 plus the blanks; the remainder by 7 gives the column and the whole
    // quotient the row.
    const int index = day(2).mid(8).toInt() - 1 + l.leadingBlanks();
    const QRectF cell(index % 7 * l.cellWidth(), index / 7 * l.rowHeight(), l.cellWidth(), l.rowHeight());
    // An item with a person id is a person's line; one without it carries just a tip text.
    QList<MonthGrid::Item> people, tips;
    for (const MonthGrid::Item& item : grid->items())
        if (cell.contains(item.rect.center())) (item.personId.isEmpty() ? tips : people) << item;
    ASSERT_EQ(people.size(), 3);
    EXPECT_EQ(people[0].personId, company.pilots[0]);
    EXPECT_EQ(people[0].lines, QStringList{"base phone"}) << "the phone holder's tip says so";
    EXPECT_TRUE(people[1].lines.isEmpty());
    QStringList texts;
    for (const MonthGrid::Item& t : tips) texts << t.tip;
    const QString trainee = Lookups::person(*company.repo, "pil20")->fullName();
    EXPECT_TRUE(texts.contains("Training: " + trainee)) << texts.join(" | ").toStdString();
    // Only the start of the tip is compared, because the names of the night crew follow it.
    bool night = false;
    for (const QString& t : texts) night = night || t.startsWith(label(Shift::night) + " shift: ");
    EXPECT_TRUE(night) << texts.join(" | ").toStdString();

    // Resting the pointer on a person opens their card.
    const QPoint on = people[0].rect.center().toPoint();
    UiTest::sendMouse(grid, QEvent::MouseMove, on, 1000, Qt::NoButton, Qt::NoButton);
    // The card need not open within the move event, so the test waits up to two seconds. It must
    // exist before its name is read below.
    ASSERT_TRUE(UiTest::waitUntil([&] { return grid->personTip() != nullptr; }, 2000));
    const QString name = Lookups::person(*company.repo, company.pilots[0])->fullName();
    EXPECT_EQ(grid->personTip()->accessibleName(), name + " · base phone");
    UiTest::sendMouse(grid, QEvent::MouseMove, QPoint(2, 2), 1100, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(grid->personTip(), nullptr) << "moving off closes it";

    // Who is free: avatars, three and a "+n" box while no filter is set.
    UnassignedFilter::of(*company.repo).clear();
    grid->setUnassigned(true);
    grid->grab();
    int avatars = 0;
    // Tip items in the cell have no person id and are left out of the count.
    for (const MonthGrid::Item& item : grid->items())
        if (cell.contains(item.rect.center()) && !item.personId.isEmpty()) ++avatars;
    EXPECT_EQ(avatars, 3);
    // Four avatars fit side by side in a width of 100. At height 200 all twelve have room, so no
    // box is needed. At height 60 there are 2 * 4 = 8 places, one of which goes to the box: 7
    // people are shown and 12 - 7 = 5 counted.
    const auto block = MonthGridCells::avatarsFor(100, 200, 12, false, false);
    EXPECT_EQ(block.perRow, 4);
    EXPECT_EQ(block.shown, 12) << "room for 32 with a filter set";
    EXPECT_EQ(block.more, 0);
    EXPECT_EQ(MonthGridCells::avatarsFor(100, 60, 12, false, false).shown, 7) << "two rows of four: seven and the box";
    EXPECT_EQ(MonthGridCells::avatarsFor(100, 60, 12, false, false).more, 5);
}

TEST(MonthGrid, AScreenshotPerLookWithTheDayCard)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The look is applied before any widget of this round is built.
        applyDisplayTheme(look);
        Company company;
        const Activity hems = *Lookups::activity(*company.repo, QStringLiteral("a1"));
        auto window = UiTest::shownWindow(1100, 700);
        auto* layout = new QHBoxLayout(window.get());
        auto* grid = new MonthGrid(*company.repo, hems, Shift::day, kFirst, {}, window.get());
        grid->setToday(isoDate(kToday));
        layout->addWidget(grid, 2);
        // The stretch factors 2 and 1 give the grid about two thirds of the width and the card the
        // rest.
        layout->addWidget(new RosterDayCard(*company.repo, "a1", day(9), Shift::day, window.get()), 1);
        UiTest::pump();
        const QImage shot = window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/month-grid-%1.png").arg(key(look));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        // Today's cell has its border in the primary colour.
        const QImage cells = grid->grab().toImage();
        const MonthGridLayout l = grid->layout();
        const int index = kToday.day() - 1 + l.leadingBlanks();
        // The probe lies 1.7 inside the left edge of the cell and halfway down, on the border line
        // and away from the corners and the text.
        const QPointF edge((index % 7) * l.cellWidth() + 1.7, (index / 7 + 0.5) * l.rowHeight());
        // The image is measured in device pixels and the layout in logical ones, so the point is
        // scaled by the pixel ratio: at a ratio of 2, x = 3.4 stands for 1.7.
        EXPECT_EQ(cells.pixelColor((edge * cells.devicePixelRatio()).toPoint()).rgb(), displayThemeOf(grid).scheme.primary.rgb())
            << key(look).toStdString();
        // A sample of every seventh pixel in both directions is enough to tell a drawn page from
        // an empty one, which would have hardly more than one colour.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 10) << key(look).toStdString();
    }
    // The theme is not tied to the widgets of this test, so the last look of the loop would
    // otherwise stay in force for whatever runs next.
    applyDisplayTheme(ResolvedDisplay::night);
}
