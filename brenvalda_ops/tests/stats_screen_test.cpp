// The company flight report as the office uses it: who may see it, the key figures of an empty
// month, the period chips and the custom range, filters from the chips and the rankings, the
// crew table, the timeline selection, and the chart arithmetic.
#include "store_test_support.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include "services/repo.h"
#include "ui/flight/stats_charts.h"
#include "ui/flight/stats_hour_plot.h"
#include "ui/flight/stats_panels.h"
#include "ui/flight/stats_screen.h"
#include "ui/theme/display_theme.h"
#include "util/dates.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <numbers>

namespace {

// A fixed day in March 2026, a month of 31 days. The duties seeded on 2, 3 and 10 March fall into
// the month the report opens on, and "Last month" begins on 2026-02-01, whenever the tests are
// run.
const QDate statsToday(2026, 3, 14);

// One signed-in user, a store in a temporary directory and the window of the harness. The
// directory is declared before the store, so the store is destroyed, and its file closed, before
// the directory goes. Tests fill the store first and call open() after that.
struct StatsDesk : UiTest::ScreenHarness {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    std::unique_ptr<Repo> repo;
    StatsScreen* screen = nullptr;

    // The role becomes the only one of u-olga, whose record is written before she is made the
    // current user. The default may see the report; the access test passes roles that may not.
    explicit StatsDesk(const char* role = "secretary")
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath("stats.db")});
        put("user", "u-olga", {{"firstName", "Olga"}, {"lastName", "Sala"}, {"roles", JsonArray{role}}});
        repo->setUser(QStringLiteral("u-olga"));
    }
    // The screen holds a reference to the store. The window belongs to the base class, whose
    // members are destroyed after those of this struct, so without the reset the screen would
    // outlive the store it reads.
    ~StatsDesk()
    {
        window.reset();
        UiTest::pump();
    }

    // Writes through patch, as a change by the current user, so a dotted name such as
    // "crew.commander" is a field name like the others.
    void put(const QString& type, const QString& id, const JsonObject& fields) { repo->patch(type, id, FieldChanges::fromJson(fields)); }

    // A duty of that day with one flight of n complete legs to "to".
    void flown(const QString& id, const QString& date, const QString& activity, const QString& heli, const QString& commander, int legs = 1,
               const QString& to = QStringLiteral("HOSP"), const char* takeoff = "10:05")
    {
        // The three kinds of record hang together by id: the flight log "d1-f" names the duty
        // "d1", and each leg "d1-l0", "d1-l1" names both.
        put("duty", id, {{"date", date.toStdString()}, {"activityId", activity.toStdString()}, {"helicopterId", heli.toStdString()},
                         {"crew.commander", JsonObject{{"userId", commander.toStdString()}}}});
        put("form", id + "-f", {{"formType", "ofp"}, {"dutyId", id.toStdString()}, {"createdAt", (date + "T08:00:00Z").toStdString()}});
        // The legs of a duty differ in their id and index only. With the default takeoff each has
        // 40 minutes of flight (10:05 to 10:45) and 50 of block time (10:00 to 10:50), from which
        // the expected totals follow.
        for (int i = 0; i < legs; ++i)
            put("leg", id + "-l" + QString::number(i),
                {{"flightId", (id + "-f").toStdString()}, {"dutyId", id.toStdString()}, {"index", i}, {"blockOff", "10:00"},
                 {"takeoff", takeoff}, {"landing", "10:45"}, {"blockOn", "10:50"}, {"to", to.toStdString()}});
    }

    // Two bases, each with its own activity and helicopter, so that a ranking has an order and a
    // filter has something to leave out. HEMS gets two legs (80 minutes) to HOSP and Line one (40
    // minutes) to LIPB; u-anna commands both duties.
    void seedCompany()
    {
        put("base", "b1", {{"name", "North"}});
        put("base", "b2", {{"name", "South"}});
        put("activity", "a1", {{"name", "HEMS"}, {"baseId", "b1"}});
        put("activity", "a2", {{"name", "Line"}, {"baseId", "b2"}});
        put("helicopter", "h1", {{"registration", "I-AAAA"}, {"model", "AW169"}, {"baseId", "b1"}});
        put("helicopter", "h2", {{"registration", "I-BBBB"}, {"model", "AW139"}, {"baseId", "b2"}});
        put("user", "u-anna", {{"firstName", "Anna"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
        flown("d1", "2026-03-02", "a1", "h1", "u-anna", 2);
        flown("d2", "2026-03-03", "a2", "h2", "u-anna", 1, "LIPB");
    }

    // Today is handed in as a function, so the period of the report does not hang on the clock of
    // the machine.
    void open(int width = 1300, int height = 1200) { screen = show(new StatsScreen(*repo, [] { return statsToday; }), width, height); }

    // Several labels share one object name, so their texts come back as a list in the order of the
    // widget tree. A label that is absent gives an empty list, and a comparison then fails instead
    // of reading through a null pointer.
    QStringList texts(const QString& name) const
    {
        QStringList out;
        for (const QLabel* l : window->findChildren<QLabel*>(name)) out << l->text();
        return out;
    }
};

} // namespace

TEST(StatsChartMath, ScaleSlotsArcsAndCaptions)
{
    // Pairs of a highest value and the axis top for it. A value on a step keeps it (4 stays 4),
    // and one minute more moves to the next (4 + 1/60 gives 8). Zero and negative values give 1,
    // so an empty chart still has a height above zero.
    const std::pair<double, double> scales[] = {{0, 1}, {-2, 1}, {0.2, 0.2}, {3.5, 4}, {4, 4}, {4 + 1 / 60.0, 8}, {5, 8},
                                                {9, 10},  {10, 10}, {12, 20}, {41, 80}};
    for (const auto& [x, top] : scales) EXPECT_NEAR(StatsChartMath::niceMax(x), top, 1e-9) << x;

    // Whole hours read "2h"; a fraction turns into minutes, 0.25 of an hour being 0:15 and 7.5
    // hours 7:30.
    EXPECT_EQ(StatsChartMath::gridLabel(0), "0h");
    EXPECT_EQ(StatsChartMath::gridLabel(0.25), "0:15");
    EXPECT_EQ(StatsChartMath::gridLabel(7.5), "7:30");
    EXPECT_EQ(StatsChartMath::gridLabel(2), "2h");

    // The slots share the width right of a 34 pixel margin: (374 - 34) / 31 = 10.97 for days and
    // (1034 - 34) / 12 = 83.33 for months. A day's bar takes about 0.66 of its slot; the same
    // share of a month's slot would be 55, but the bar stops at 28. Narrow slots have a label at
    // every fourth step only.
    const auto days = StatsChartMath::timelineSlots(31, 374);
    EXPECT_NEAR(days.slot, 10.97, 0.01);
    EXPECT_NEAR(days.bar, 7.24, 0.01);
    EXPECT_EQ(days.labelEvery, 4);
    const auto months = StatsChartMath::timelineSlots(12, 1034);
    EXPECT_NEAR(months.slot, 83.33, 0.01);
    EXPECT_EQ(months.bar, 28);
    EXPECT_EQ(months.labelEvery, 1);

    // Ten steps in 374 pixels make slots of 34 after the margin of 34. The point 34 + 3.5 * 34 is
    // the middle of the fourth slot, index 3; points outside are held to the nearest end, so a
    // press there still gives a valid index.
    EXPECT_EQ(StatsChartMath::indexAt(10, 0, 374), 0) << "left of the plot: the first";
    EXPECT_EQ(StatsChartMath::indexAt(10, 34 + 3.5 * 34, 374), 3);
    EXPECT_EQ(StatsChartMath::indexAt(10, 5000, 374), 9) << "right of it: the last";

    // Each arc is a start angle and a sweep, beginning at -pi/2, the top of the ring. Two equal
    // kinds get pi each less a gap of 0.03, and the second starts half a gap (0.015) past its
    // border. A single kind has no gap, and a sum of zero gives no arcs.
    const auto one = StatsChartMath::donutArcs({90});
    ASSERT_EQ(one.size(), 1);
    EXPECT_NEAR(one[0].second, 2 * std::numbers::pi, 1e-9) << "a single kind is a full ring";
    const auto two = StatsChartMath::donutArcs({60, 60});
    ASSERT_EQ(two.size(), 2);
    EXPECT_NEAR(two[0].second, std::numbers::pi - 0.03, 1e-9);
    EXPECT_NEAR(two[1].first, -std::numbers::pi / 2 + std::numbers::pi + 0.015, 1e-9);
    EXPECT_TRUE(StatsChartMath::donutArcs({0, 0}).isEmpty());

    // One count for each hour of the day. No takeoffs give an empty text, the last hour ends at
    // 24:00 and not 00:00, and of two equal hours (6 and 19, three each) the earlier is named.
    QList<int> hours(24, 0);
    EXPECT_EQ(StatsChartMath::busiestHour(hours), "");
    hours[23] = 1;
    EXPECT_EQ(StatsChartMath::busiestHour(hours), "Busiest hour 23:00 - 24:00 · 1 takeoff");
    hours[23] = 0;
    hours[6] = hours[19] = 3;
    EXPECT_EQ(StatsChartMath::busiestHour(hours), "Busiest hour 06:00 - 07:00 · 3 takeoffs");
    // Hours 6 and 19 have a fixed colour whatever is passed in; hour 7 takes the colour given, so
    // the change lies between 6 and 7.
    const QColor day = Qt::yellow;
    EXPECT_EQ(StatsHourPlot::colourOf(6, day), QColor::fromRgba(0xFFB18CFF));
    EXPECT_EQ(StatsHourPlot::colourOf(19, day), QColor::fromRgba(0xFFB18CFF));
    EXPECT_EQ(StatsHourPlot::colourOf(7, day), day);

    // 185 minutes are 3 hours and 5 minutes, and the minutes are padded to two digits: 3:05.
    StatsBucket week(QStringLiteral("2026-03-09"), QStringLiteral("9 Mar"), QStringLiteral("week"));
    week.flightMinutes = 185;
    week.legs = 4;
    EXPECT_EQ(StatsChartMath::stepCaption(week), "9 Mar (week): 3:05 h · 4 legs");
}

TEST(StatsLayoutTest, PaddingAndColumnsFollowTheWidth)
{
    // Widths are tested on both sides of a bound (499 and 500, 699 and 700, 1099 and 1100), so a
    // bound moved by one pixel fails here.
    EXPECT_EQ(StatsLayout::padding(499), 10);
    EXPECT_EQ(StatsLayout::padding(500), 18);
    EXPECT_EQ(StatsLayout::columns(699), 1);
    EXPECT_EQ(StatsLayout::columns(700), 2);
    EXPECT_EQ(StatsLayout::columns(1099), 2);
    EXPECT_EQ(StatsLayout::columns(1100), 3);
    EXPECT_EQ(StatsLayout::contentWidth(1600), 1464);
    EXPECT_EQ(StatsPanels::kpiColumns(1099), 4);
    EXPECT_EQ(StatsPanels::kpiColumns(699), 2);
}

TEST(StatsScreenTest, OnlyPeopleManagersSeeTheReport)
{
    // The company has flights in the store, so what is withheld is a report that would have
    // figures to show.
    for (const char* role : {"pilot", "coc"}) {
        StatsDesk desk(role);
        desk.seedCompany();
        desk.open();
        EXPECT_EQ(desk.texts("stats-access"), QStringList{StatsScreen::accessText}) << role;
        EXPECT_FALSE(desk.has("stats-kpis"));
    }
    // The record of the secretary is still in the store; without a current user the access is
    // refused all the same.
    StatsDesk nobody;
    nobody.repo->setUser(std::nullopt);
    nobody.open();
    EXPECT_EQ(nobody.texts("stats-access"), QStringList{StatsScreen::accessText});
}

TEST(StatsScreenTest, AnEmptyMonthShowsZerosAndEveryPanelsNote)
{
    StatsDesk desk;
    desk.open();
    // The list is compared whole, so the number of the figures and their order count too. The
    // ninth reads a dash where the others read a zero.
    EXPECT_EQ(desk.texts("stats-kpi-value"), (QStringList{"0:00", "0", "0", "0:00", "0:00", "0", "0", "0", "—", "0"}));
    const QStringList subs = desk.texts("stats-kpi-sub");
    for (const char* sub : {"block 0:00 h", "0 flight logs", "no duties", "0 legs · 0 night shifts", "0 bases active"})
        EXPECT_TRUE(subs.contains(sub)) << sub;
    EXPECT_TRUE(desk.texts("stats-kpi-unit").contains("of 0"));
    const QStringList notes = desk.texts("stats-empty");
    // Four panels share this text, so it is counted; each of the notes below has its own wording,
    // and finding it once is enough.
    EXPECT_EQ(notes.count("No flights in this period"), 4) << "the mix and the three rankings";
    for (const char* note : {"Nobody on duty in this period", "No legs in this period", "No fuel uplifts with a quantity in this period",
                             "No takeoffs in this period"})
        EXPECT_TRUE(notes.contains(note)) << note;
    EXPECT_EQ(desk.texts("stats-split-day"), QStringList{"Day 0:00"});
    EXPECT_EQ(desk.texts("stats-footnote-line").size(), 2) << "no complete flight, and the source line";
}

TEST(StatsScreenTest, FiguresRankingsAndFiltersOfAMonth)
{
    StatsDesk desk;
    desk.seedCompany();
    desk.open();
    // Three legs of 40 minutes make 2:00; two of the legs belong to d1 and one to d2, so two
    // duties flew.
    EXPECT_EQ(desk.texts("stats-kpi-value").mid(0, 3), (QStringList{"2:00", "3", "2"}));
    EXPECT_TRUE(desk.texts("stats-destination").contains("HOSP"));
    // HEMS ranked first in primary; Line in the warning colour.
    const FlightStats stats = FlightStats::compute(*desk.repo, desk.screen->period());
    const DisplayTheme& theme = displayThemeOf(desk.screen);
    // The colours go out in the order of the ranking, so HEMS, ahead in minutes and in legs, takes
    // the first of the three passed in.
    const StatsKindColours kinds = StatsScreen::kindColours(stats, theme.scheme.primary, theme.look.warn, theme.look.ok);
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[0], std::make_pair(QStringLiteral("HEMS"), theme.scheme.primary));
    // The activity was entered as "Line"; its kind is kept in capitals.
    EXPECT_EQ(kinds[1], std::make_pair(QStringLiteral("LINE"), theme.look.warn));

    // A tap on a base row filters by it and lets the activity go; a helicopter row keeps the base.
    desk.screen->setFilter({.baseId = std::nullopt, .activityId = QStringLiteral("a2"), .helicopterId = std::nullopt});
    // The events have to run before the chip that clears the filter is looked for.
    UiTest::pump(3);
    ASSERT_NE(desk.find("stats-filter-clear"), nullptr);
    // The activity a2 belongs to this very base and is dropped even so. Rows are looked up anew
    // for each click, so the test does not rely on a widget living through a change of filter.
    desk.click(desk.find("stats-row-b2"));
    EXPECT_EQ(desk.screen->filter(), (StatsFilter{QStringLiteral("b2"), std::nullopt, std::nullopt}));
    desk.click(desk.find("stats-row-h2"));
    EXPECT_EQ(desk.screen->filter(), (StatsFilter{QStringLiteral("b2"), std::nullopt, QStringLiteral("h2")}));
    ASSERT_TRUE(desk.find("stats-row-h2")->property("selected").toBool());
    desk.click(desk.find("stats-row-h2"));
    EXPECT_EQ(desk.screen->filter().helicopterId, std::nullopt) << "the selected row again clears it";
    EXPECT_EQ(desk.screen->filter().baseId, QStringLiteral("b2"));
    desk.click(desk.find("stats-filter-clear"));
    EXPECT_EQ(desk.screen->filter(), StatsFilter{});
    EXPECT_FALSE(desk.has("stats-filter-clear"));

    // An activity of another base than the chip lists: the chip reads its catch-all.
    desk.screen->setFilter({.baseId = QStringLiteral("b1"), .activityId = QStringLiteral("a2"), .helicopterId = std::nullopt});
    UiTest::pump(3);
    EXPECT_TRUE(desk.find<QPushButton>("stats-filter-activity")->text().startsWith("All activities"));
    EXPECT_TRUE(desk.find<QPushButton>("stats-filter-base")->text().startsWith("North"));
    // The picture is for people to look at; nothing is compared with it.
    desk.window->grab().save(UiTest::screenshotDir() + "/stats-screen.png");
}

TEST(StatsScreenTest, PeriodChipsAndTheCustomRange)
{
    StatsDesk desk;
    desk.open();
    std::optional<std::pair<QDate, QDate>> answer = std::pair(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Takes the place of the range dialog. It holds the answer by reference, so assigning to the
    // variable decides what the next click picks, and an empty answer means the dialog was
    // dismissed.
    desk.screen->pickRange = [&answer](QWidget*, const StatsPeriod&) { return answer; };
    desk.click(desk.find("stats-period-custom"));
    EXPECT_TRUE(desk.find<QPushButton>("stats-period-This month")->property("selected").toBool())
        << "a range of exactly this month is this month";
    EXPECT_EQ(desk.find<QPushButton>("stats-period-custom")->text(), "Custom");
    EXPECT_FALSE(desk.find<QPushButton>("stats-period-custom")->property("selected").toBool());

    // A range of one day shows a single date, on the label and on the chip, not the same date
    // twice.
    answer = std::pair(QDate(2026, 3, 5), QDate(2026, 3, 5));
    desk.click(desk.find("stats-period-custom"));
    EXPECT_EQ(desk.texts("stats-period-label"), QStringList{"05/03/2026"});
    EXPECT_EQ(desk.find<QPushButton>("stats-period-custom")->text(), "05/03/2026");
    EXPECT_TRUE(desk.find<QPushButton>("stats-period-custom")->property("selected").toBool());

    answer.reset();
    desk.click(desk.find("stats-period-custom"));
    EXPECT_EQ(desk.screen->period().from, "2026-03-05") << "dismissing changes nothing";

    desk.click(desk.find("stats-period-Last month"));
    EXPECT_EQ(desk.screen->period().from, "2026-02-01");
}

TEST(StatsScreenTest, TheTimelineSelectionAndTheCrewTable)
{
    StatsDesk desk;
    desk.seedCompany();
    // Ten pilots with a duty each, and u-anna from the seed: eleven people, one more than the
    // table shows at first.
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("u-p%1").arg(i);
        desk.put("user", id, {{"firstName", "Pilot"}, {"lastName", QString::number(i).toStdString()}, {"roles", JsonArray{"pilot"}}});
        desk.flown(QStringLiteral("dp%1").arg(i), "2026-03-10", "a1", "h1", id);
    }
    desk.open();
    ASSERT_EQ(desk.window->findChildren<QWidget*>("stats-person").size(), 10);
    desk.click(desk.find("stats-crew-more"));
    EXPECT_EQ(desk.window->findChildren<QWidget*>("stats-person").size(), 11);
    EXPECT_EQ(desk.find<QPushButton>("stats-crew-more")->text(), "Show the first 10");

    auto* plot = desk.find("stats-timeline");
    ASSERT_NE(plot, nullptr);
    // The same sum as in timelineSlots: 34 pixels of margin, then 31 days. The point 34 + 2.5
    // slots is the middle of the third day, index 2, far enough from its edges that cutting to
    // whole pixels does no harm.
    const double slot = (plot->width() - 34.0) / 31;
    const QPoint third(int(34 + 2.5 * slot), 100);
    QTest::mousePress(plot, Qt::LeftButton, {}, third);
    UiTest::pump(3);
    EXPECT_EQ(desk.screen->selectedStep(), 2);
    EXPECT_EQ(desk.texts("stats-step-caption").size(), 1);
    desk.screen->setFilter({.baseId = QStringLiteral("b1"), .activityId = std::nullopt, .helicopterId = std::nullopt});
    UiTest::pump(3);
    EXPECT_EQ(desk.screen->selectedStep(), 2) << "a filter keeps the selection";
    // The plot is looked up again after the filter. The point still fits, because the window has
    // kept its width and the period its 31 days.
    plot = desk.find("stats-timeline");
    QTest::mousePress(plot, Qt::LeftButton, {}, third);
    UiTest::pump(3);
    EXPECT_EQ(desk.screen->selectedStep(), std::nullopt) << "the same step again clears it";
    // Selects the step once more, since otherwise the change of period would have nothing to
    // clear.
    QTest::mousePress(desk.find("stats-timeline"), Qt::LeftButton, {}, third);
    UiTest::pump(3);
    desk.click(desk.find("stats-period-Last month"));
    EXPECT_EQ(desk.screen->selectedStep(), std::nullopt) << "another period clears it";
}

TEST(StatsPanelsTest, FootnoteKpisAndFuelOfOneIncompleteLeg)
{
    StatsDesk desk;
    desk.put("duty", "d1", {{"date", "2026-03-02"}});
    desk.put("form", "f1", {{"formType", "ofp"}, {"dutyId", "d1"}, {"createdAt", "2026-03-02T08:00:00Z"}});
    // No landing and no block on, so neither the flight time nor the block time can be worked out.
    desk.put("leg", "l1", {{"flightId", "f1"}, {"dutyId", "d1"}, {"index", 0}, {"blockOff", "10:00"}, {"takeoff", "10:05"}});
    // The figures come straight from the store; no screen is opened.
    const FlightStats stats = FlightStats::compute(*desk.repo, StatsPeriod::thisMonth(statsToday));
    const QStringList lines = StatsPanels::footnoteLines(stats);
    EXPECT_TRUE(lines.contains("1 leg misses a block or flight time and is not counted."));
    const auto kpis = StatsPanels::kpisOf(stats, Qt::blue, Qt::yellow);
    // Guards the index below: a shorter list ends the test here instead of reading past its end.
    ASSERT_GT(kpis.size(), 2);
    // The duty counts as a shift ("of 1"), but its only leg is incomplete, so no shift has flown:
    // 0 of 1 is 0%.
    EXPECT_EQ(kpis[2].sub, "0% of shifts flew");
    EXPECT_EQ(kpis[2].unit, "of 1");
}
