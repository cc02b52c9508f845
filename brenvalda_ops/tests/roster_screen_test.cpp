// The roster of one base as a base manager uses it on a narrow window, the roster rules page and
// its effect on the board's warnings, and a person's month calendar, across a change of summer time.
#include "model/lookups.h"
#include "personnel/personal_days.h"
#include "roster/roster_rules.h"
#include "roster_board_fixture.h"
#include "ui/base/month_grid.h"
#include "ui/paychecks/personal_calendar.h"
#include "ui/base/roster_edit.h"
#include "ui/base/roster_overview.h"
#include "ui/base/roster_rules_screen.h"
#include "ui/base/roster_screen.h"
#include "ui/base/roster_tab.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toggle_switch.h"
#include "service_test_support.h"
#include "support/screen_harness.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <ctime>

using namespace RosterBoardTest;

namespace {

// Runs the base roster, the roster tab, the rules page and the personal calendar as real widgets
// over the store of a Company, and checks both what is shown and what is written. Each test
// follows the same path: records go into the store, a click, drag or direct call acts on a widget,
// UiTest::pump lets events and rebuilds run, and only then are widgets and store read. Leaving out
// a pump means checking the state before the change. The windows read the store while they live,
// so the store has to outlive them; this page type arranges that for the roster screen, the other
// tests by the order of their locals.
struct RosterScreenPage : UiTest::ScreenHarness {
    Company company;
    RosterScreen* screen = nullptr;

    explicit RosterScreenPage(RosterScreen::Options o, int width = 500, bool staff = true) : company(staff)
    {
        // Without a clock of its own a test gets the fixed one, so the back limit and the month
        // shown do not move with the real date.
        if (!o.now) o.now = fixedNow;
        lookInWindow = true;
        screen = show(new RosterScreen(*company.repo, std::move(o)), width, 800);
    }
    // The company is a member here while the window belongs to the base class, and members are
    // destroyed before bases. Left to that order, the screen would still be there when its store
    // is gone.
    ~RosterScreenPage()
    {
        // The screen goes before the company's store.
        window.reset();
        UiTest::pump();
    }
    // Plays one whole stroke: press on the first day, a single move straight to the last, release
    // there. The days between get no event of their own, so filling them in is up to the grid.
    void drag(const QString& from, const QString& to)
    {
        // Static, so the event times keep rising over all drags of all pages: the first stroke
        // uses 10020, 10040 and 10060, the next begins at 10080.
        static qint64 time = 10'000;
        MonthGrid* g = screen->grid();
        UiTest::sendMouse(g, QEvent::MouseButtonPress, g->centreOf(from), time += 20, Qt::LeftButton, Qt::LeftButton);
        // A move carries no button of its own but reports the left one as held, which is what
        // makes it a drag.
        UiTest::sendMouse(g, QEvent::MouseMove, g->centreOf(to), time += 20, Qt::NoButton, Qt::LeftButton);
        UiTest::sendMouse(g, QEvent::MouseButtonRelease, g->centreOf(to), time += 20, Qt::LeftButton, Qt::NoButton);
        UiTest::pump();
    }
};

// Passes over hidden dialogs of that name, since a closed one can remain a child of the window.
// Returns null while none is visible, so it can be polled until the dialog opens.
QDialog* rosterScreenDialog(QWidget* window, const char* name)
{
    for (QDialog* d : window->findChildren<QDialog*>(name))
        if (d->isVisible()) return d;
    return nullptr;
}

} // namespace

TEST(RosterScreen, ChoosesActivityAndShiftTheBaseOffers)
{
    {
        // An activity the base does not have and a shift the activity does not cover.
        RosterScreenPage p({.baseId = "b2", .date = "2026-07-10", .shift = Shift::night, .activityId = QStringLiteral("a1")});
        // Neither wish can be met at South, so the screen falls back to what the base has: a2
        // instead of a1, and the day shift instead of the night.
        EXPECT_EQ(p.screen->activityId(), "a2");
        EXPECT_EQ(p.screen->shift(), Shift::day);
        EXPECT_EQ(p.shown<QLabel>("roster-screen-title")->text(), "Roster South");
        EXPECT_EQ(p.shown("activity-a2"), nullptr) << "one activity: no chips";
        EXPECT_EQ(p.shown("shift-day"), nullptr) << "one shift: no Day/Night";
        EXPECT_EQ(p.shown<QLabel>("roster-screen-month")->text(), "July 2026");
        EXPECT_NE(p.shown("roster-screen-change-view"), nullptr) << "pushed from the board";
    }
    {
        // A text that is no date must not keep the screen from opening. The night shift is kept
        // this time, because North offers it.
        RosterScreenPage p({.baseId = "b1", .date = "no day", .shift = Shift::night});
        EXPECT_EQ(p.screen->shift(), Shift::night);
        EXPECT_NE(p.shown("shift-night"), nullptr);
        auto* unassigned = p.shown<QPushButton>("roster-screen-unassigned");
        // The hint names the shift being shown, as who is still free is counted for that shift.
        EXPECT_EQ(unassigned->toolTip(), "Show who is still free on each day (night shift)");
        QTest::mouseClick(unassigned, Qt::LeftButton);
        UiTest::pump();
        EXPECT_TRUE(p.screen->showUnassigned());
        EXPECT_NE(p.shown("roster-screen-frame")->findChild<QToolButton*>(), nullptr);
    }
    {
        // An unknown base leaves no grid at all, so callers of grid() must expect null.
        RosterScreenPage p({.baseId = "nowhere", .date = "2026-07-10"});
        EXPECT_EQ(p.screen->grid(), nullptr);
        EXPECT_EQ(p.shown("roster-screen-title"), nullptr) << "only the hint";
    }
}

TEST(RosterScreen, TheBackLockLimitsBrowsingByMonth)
{
    // Today 10 July, back limit 3 July: June ended before it.
    RosterScreenPage p({.baseId = "b1", .date = "2026-07-10"});
    EXPECT_TRUE(p.screen->prevLocked());
    EXPECT_EQ(p.shown("roster-screen-prev"), nullptr);
    // One month on, the way back is open again: the step from August leads to July, which is not
    // over at the limit. Back in July the lock returns.
    QTest::mouseClick(p.shown<QToolButton>("roster-screen-next"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(p.screen->month(), QDate(2026, 8, 1));
    ASSERT_NE(p.shown<QToolButton>("roster-screen-prev"), nullptr);
    QTest::mouseClick(p.shown<QToolButton>("roster-screen-prev"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(p.screen->prevLocked());
    // Unlocking also takes the step back that was locked: the month is June straight away, without
    // another click.
    p.screen->unlock();
    EXPECT_EQ(p.screen->month(), QDate(2026, 6, 1));
    EXPECT_FALSE(p.screen->prevLocked()) << "once unlocked every earlier month opens";

    RosterScreenPage old({.baseId = "b1", .date = "2026-05-20"});
    EXPECT_FALSE(old.screen->prevLocked()) << "a month wholly in the past was asked for";
    EXPECT_NE(old.shown("roster-screen-prev"), nullptr);
}

TEST(RosterScreen, ABaseManagerPaintsAStrokeWhileEditingIsStaged)
{
    RosterScreenPage p({.baseId = "b2", .date = "2026-07-10"}, 700, false);
    Company& c = p.company;
    EXPECT_FALSE(p.screen->canEdit());
    EXPECT_EQ(p.screen->brushBar(), nullptr) << "no brush before editing";
    // The brush is loaded before editing begins, so the empty days after the first drag are due to
    // the missing edit mode and not to an empty brush.
    p.screen->people = {c.pilots[0]};
    // Wednesday to Friday of one week row.
    p.drag(day(7), day(9));
    EXPECT_TRUE(c.peopleOn("a2", day(7)).isEmpty()) << "strokes do nothing without editing";

    // Starting to edit puts the store into staging, and the screen takes notice with the next
    // pump. Brush bar and strokes are available from then on.
    RosterEditing::start(*c.repo);
    UiTest::pump();
    ASSERT_TRUE(p.screen->canEdit());
    ASSERT_NE(p.screen->brushBar(), nullptr);
    EXPECT_TRUE(p.screen->brushOn());
    p.drag(day(7), day(9));
    for (int d : {7, 8, 9}) EXPECT_EQ(c.peopleOn("a2", day(d)), QStringList{c.pilots[0]}) << d;
    EXPECT_TRUE(c.peopleOn("a2", day(10)).isEmpty());
    EXPECT_TRUE(c.repo->isStaging()) << "held until accepted";

    // A day is painted once per stroke: the second pass of the same stroke leaves it alone.
    p.screen->strokeStart();
    p.screen->mode = BrushMode::remove;
    p.screen->people = {};
    p.screen->paint(day(7));
    EXPECT_TRUE(c.peopleOn("a2", day(7)).isEmpty()) << "remove with an empty brush clears the day";
    // Puts another pilot on the emptied day behind the brush's back. A second removal on an empty
    // day would change nothing and prove nothing; this way the pilot's staying shows that the day
    // was left alone.
    c.repo->patch("roster", Ids::roster("a2", day(7), "day"), {{"p." + c.pilots[1], Json(true)}});
    p.screen->paint(day(7));
    EXPECT_EQ(c.peopleOn("a2", day(7)), QStringList{c.pilots[1]});
}

TEST(RosterScreen, TheBrushFoldsAwayOnlyOnNarrowWindows)
{
    RosterScreenPage p({.baseId = "b1", .date = "2026-07-10"}, 500, false);
    RosterEditing::start(*p.company.repo);
    UiTest::pump();
    auto* toggle = p.shown<QToolButton>("roster-screen-brush-toggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toolTip(), "Hide the brush");
    QTest::mouseClick(toggle, Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(p.screen->brushEffectivelyHidden());
    EXPECT_EQ(p.screen->brushBar(), nullptr);
    // The choice is kept in the store and not just in the widget, so it outlasts this screen.
    EXPECT_EQ(p.company.repo->metaText("ui.rosterBrushHidden"), "yes");
    EXPECT_EQ(p.shown<QToolButton>("roster-screen-brush-toggle")->toolTip(), "Show the brush");

    // Wide, the stored choice does not hide it.
    p.window->resize(900, 800);
    UiTest::pump();
    // Hidden in effect means both stored as hidden and narrow. The stored "yes" is still there at
    // this width but does not count, and the button to toggle it is gone as well.
    EXPECT_FALSE(p.screen->brushEffectivelyHidden());
    EXPECT_NE(p.screen->brushBar(), nullptr);
    EXPECT_EQ(p.shown("roster-screen-brush-toggle"), nullptr);
}

TEST(RosterScreen, TheNarrowRosterTabShowsOneBaseAndSwitchesBases)
{
    Company company;
    // Declared after the company and so destroyed before it, taking the tab along while the store
    // it reads is still there. The tests below that build their own window rely on the same order.
    auto window = UiTest::shownWindow(500, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tab = new RosterTab(*company.repo, window.get());
    layout->addWidget(tab);
    UiTest::pump();
    ASSERT_NE(tab->narrowScreen(), nullptr);
    auto* menu = window->findChild<QToolButton*>("roster-screen-base-menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->text(), "Roster North");
    EXPECT_EQ(window->findChild<QWidget*>("roster-screen-change-view"), nullptr) << "in place, not pushed";
    // The entry is triggered directly, found by its object name, so the menu never has to pop up
    // and block the test.
    for (QAction* a : menu->menu()->actions())
        if (a->objectName() == "base-b2") a->trigger();
    UiTest::pump(10);
    // The chosen base is remembered in the store. The button is then looked up again instead of
    // using the old pointer, as the switch may have rebuilt the screen.
    EXPECT_EQ(company.repo->metaText("ui.rosterBase"), "b2");
    EXPECT_EQ(window->findChild<QToolButton*>("roster-screen-base-menu")->text(), "Roster South");

    window->resize(1200, 800);
    UiTest::pump();
    EXPECT_TRUE(tab->board()->isVisible());
}

TEST(RosterRulesPage, TheBuiltInRulesAreWrittenWithTheFirstChange)
{
    Company company(false);
    auto window = UiTest::shownWindow(700, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* screen = new RosterRulesScreen(*company.repo, window.get());
    layout->addWidget(screen);
    UiTest::pump();
    ASSERT_NE(window->findChild<QWidget*>("rule-max7"), nullptr);
    ASSERT_NE(window->findChild<QWidget*>("rule-rest1"), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>("rule-max7")->findChild<QLabel*>("rule-title")->text(),
              RosterRule::defaults().first().description());
    // The page shows the built-in rules although no settings record exists. Looking at them must
    // not write one.
    EXPECT_FALSE(company.repo->get("settings"));

    QTest::mouseClick(window->findChild<QWidget*>("rule-max7")->findChild<ToggleSwitch*>("rule-active"), Qt::LeftButton);
    UiTest::pump();
    // One switch writes both rules, not only the changed one: a stored list takes the place of the
    // built-in one as a whole, so a list of one would lose the rest rule.
    const QList<RosterRule> saved = RosterRule::of(company.repo->get("settings"));
    ASSERT_EQ(saved.size(), 2);
    EXPECT_FALSE(saved[0].active);
    EXPECT_TRUE(saved[1].active);
    EXPECT_EQ(window->findChild<QWidget*>("rule-max7")->findChild<QLabel*>("rule-notes")->text(), "Switched off");

    // An empty list and no list are different things: without a settings record the built-in rules
    // apply, with an empty list there are none. Treating the two alike would bring deleted rules
    // back.
    RosterRulesScreen::save(*company.repo, {});
    UiTest::pump();
    EXPECT_EQ(window->findChild<QWidget*>("rule-max7"), nullptr);
    EXPECT_TRUE(RosterRuleLookups::rosterRules(*company.repo).isEmpty()) << "an empty list stays empty";

    // Only holders of managePeople change rules.
    company.person("pil01", "Pia", "Pilot", "pilot");
    // The user changes while the page is open, and the button to add rules has to go without the
    // page being opened anew.
    company.repo->setUser("pil01");
    UiTest::pump();
    EXPECT_EQ(window->findChild<QWidget*>("rules-add"), nullptr);
}

TEST(RosterRulesPage, TheRuleDialogReadsDecimalCommasAndRefusesNoNumbers)
{
    Company company(false);
    auto window = UiTest::shownWindow(700, 700);
    RosterRule rest = RosterRule::defaults()[1];
    // Runs alongside the test, because edit only returns once the dialog is closed. The dialog has
    // to be awaited before its fields can be used.
    auto edited = ServiceTest::track(RosterRulesScreen::edit(window.get(), rest));
    QDialog* d = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (d = rosterScreenDialog(window.get(), "roster-rule-dialog")); }));
    auto* number = d->findChild<QLineEdit*>("rule-number");
    EXPECT_EQ(number->text(), "1");
    // Zero, a negative number and a text are each refused by leaving the dialog open, so nothing
    // is returned to the caller and the next attempt can follow in the same field.
    for (const char* bad : {"0", "-2", "x"}) {
        number->setText(QString::fromLatin1(bad));
        QTest::mouseClick(d->findChild<QPushButton*>("rule-save"), Qt::LeftButton);
        UiTest::pump();
        EXPECT_TRUE(d->isVisible()) << bad;
    }
    // pilot, copilot, pilotOther: the doctor chip gives pilot, copilot, doctor.
    QTest::mouseClick(d->findChild<QPushButton*>("rule-role-doctor"), Qt::LeftButton);
    EXPECT_TRUE(d->findChild<QPushButton*>("rule-role-pilot")->isChecked());
    QTest::mouseClick(d->findChild<ToggleSwitch*>("rule-rest-off"), Qt::LeftButton);
    // Typed with a comma, the number is read as 1.5, and the description writes it with a point.
    number->setText("1,5");
    QTest::mouseClick(d->findChild<QPushButton*>("rule-save"), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return edited->done; }));
    const std::optional<RosterRule> rule = edited->get();
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->number.toDouble(), 1.5);
    EXPECT_EQ(rule->roles, (QList<UserRole>{UserRole::pilot, UserRole::copilot, UserRole::doctor}));
    EXPECT_TRUE(rule->restOnlyOff);
    EXPECT_TRUE(rule->description().contains("1.5")) << rule->description().toStdString();
    EXPECT_EQ(RosterRulesScreen::notes(*rule), "Only Off is rest");
    // A rule without anything special has an empty note, so the page has no line of text to show
    // for it.
    EXPECT_EQ(RosterRulesScreen::notes(RosterRule::newRule(RosterRuleKind::maxInARow)), "");
}

TEST(RosterRulesPage, TheWarningsDialogListsEachWarningAndLeadsPlannersToTheRules)
{
    for (const bool planner : {true, false}) {
        SCOPED_TRACE(planner ? "planner" : "base manager");
        Company company;
        // Eight days in a row for one person, one more than the built-in limit of 7, so that there
        // is a warning to list.
        for (int d = 0; d < 8; ++d) company.repo->patch("roster", Ids::roster("a2", day(d), "day"),
                                                       {{"baseId", Json("b2")}, {"activityId", Json("a2")}, {"date", toJson(day(d))},
                                                        {"shift", Json("day")}, {"p.cop10", Json(true)}});
        // A base manager who does not manage people sees the warnings but plans nothing.
        if (!planner) company.repo->patch("user", "boss", {{"accessRemove", Json(JsonArray{"fn.managePeople"})}});
        auto window = UiTest::shownWindow(1280, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* stack = new PageStack(window.get());
        layout->addWidget(stack);
        auto* board = new RosterOverview(*company.repo, RosterOverview::Options{.now = fixedNow});
        stack->setRoot(board);
        UiTest::pump();
        board->flushRuleWarnings();
        UiTest::pump();
        ASSERT_FALSE(board->model().breaks().isEmpty());
        QTest::mouseClick(window->findChild<QToolButton*>("roster-rule-warnings"), Qt::LeftButton);
        UiTest::pump();
        // A QPointer turns null when the dialog is deleted. After the click on the rules button
        // the dialog may be either hidden or deleted already, and the check further down can ask
        // for both without touching a dead object.
        QPointer<QDialog> dialog = window->findChild<QDialog*>("roster-breaks-dialog");
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>("roster-breaks-list");
        // One row for each break of the board's model, so nothing is merged or left out on the way
        // into the list.
        ASSERT_EQ(list->count(), board->model().breaks().size());
        EXPECT_FALSE(list->item(0)->icon().isNull()) << "each warning has its sign";
        EXPECT_TRUE(list->item(0)->text().startsWith(Lookups::person(*company.repo, "cop10")->fullName() + " · "));
        auto* rules = dialog->findChild<QPushButton*>("roster-breaks-rules");
        if (!planner) {
            EXPECT_EQ(rules, nullptr) << "only a planner is led to the rules";
            // Closed before the next round, as company and window are built anew for each kind of
            // user and this window goes at the end of the round.
            dialog->reject();
            continue;
        }
        ASSERT_NE(rules, nullptr);
        QTest::mouseClick(rules, Qt::LeftButton);
        UiTest::pump();
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        EXPECT_NE(qobject_cast<RosterRulesScreen*>(stack->top()), nullptr);
    }
}

TEST(RosterRulesPage, TheBoardsWarningsFollowTheRulesAtOnce)
{
    Company company;
    // Eight day shifts in a row for one pilot break "no more than 7 in a row".
    for (int d = 0; d < 8; ++d) company.repo->patch("roster", Ids::roster("a2", day(d), "day"),
                                                   {{"baseId", Json("b2")}, {"activityId", Json("a2")}, {"date", toJson(day(d))},
                                                    {"shift", Json("day")}, {"p.cop10", Json(true)}});
    auto window = UiTest::shownWindow(1280, 900);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new PageStack(window.get());
    layout->addWidget(stack);
    auto* board = new RosterOverview(*company.repo, RosterOverview::Options{.now = fixedNow});
    stack->setRoot(board);
    UiTest::pump();
    // Reads the board's model afresh on each call, so the same function serves before and after
    // the rules are changed. Each matching break adds 1, the others 0.
    const auto breaksOf = [&](const char* person) {
        int n = 0;
        for (const RuleBreak& b : board->model().breaks()) n += b.personId == QLatin1String(person);
        return n;
    };
    ASSERT_GT(breaksOf("cop10"), 0);
    auto* rules = window->findChild<QToolButton*>("roster-rules");
    ASSERT_NE(rules, nullptr);
    ASSERT_TRUE(rules->isVisible()) << "the office plans";
    QTest::mouseClick(rules, Qt::LeftButton);
    UiTest::pump();
    auto* screen = qobject_cast<RosterRulesScreen*>(stack->top());
    ASSERT_NE(screen, nullptr);
    // Both rules go off, since the count further down takes in breaks of either. Every round finds
    // its row again by name, because the switch before it saved the rules and the page may have
    // rebuilt its rows.
    for (const char* id : {"rule-max7", "rule-rest1"}) {
        QTest::mouseClick(screen->findChild<QWidget*>(id)->findChild<ToggleSwitch*>("rule-active"), Qt::LeftButton);
        UiTest::pump();
    }
    // The board, under the rules page meanwhile, shows it once back.
    stack->pop();
    UiTest::pump();
    EXPECT_EQ(breaksOf("cop10"), 0) << "switched off, the rules warn of nothing";
    // The button is compared with the model instead of plainly expected to be hidden, so it has to
    // follow whatever breaks are left, also those of other people.
    EXPECT_EQ(window->findChild<QToolButton*>("roster-rule-warnings")->isVisible(), !board->model().breaks().isEmpty());
}

namespace {

// The process in a zone with summer time.
class PersonalCalendarZone {
public:
    // Remembers the old zone before setting the new one. Setting the variable alone is not enough:
    // tzset makes the C library read it again.
    explicit PersonalCalendarZone(const char* tz) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    // The zone belongs to the whole process, so without this the tests that run later would stay
    // in it.
    ~PersonalCalendarZone()
    {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    // Tells a variable that was set but empty from one that was not set at all, as the stored text
    // is empty in both cases. Only the first is written back, the second is removed again.
    bool had_;
};

} // namespace

TEST(PersonalCalendarView, WeekRowsHoldTheLastDay)
{
    // Rows begin on Monday, so the blank days before the 1st count too: 0 + 28 days fill exactly 4
    // rows.
    EXPECT_EQ(PersonalCalendar::weekRows(QDate(2027, 2, 1)), 4) << "February starting on a Monday";
    // Six blank days and 31 days make 37, two more than five rows hold, so a sixth is needed.
    EXPECT_EQ(PersonalCalendar::weekRows(QDate(2026, 3, 1)), 6) << "31 days starting on a Sunday";
    // The 1st is a Wednesday: 2 + 31 = 33 days fit into 5 rows.
    EXPECT_EQ(PersonalCalendar::weekRows(QDate(2026, 7, 1)), 5);
}

// 29 March has only 23 hours here. A calendar that went from day to day by adding 24 hours would
// be an hour off from then on and could show a day twice or miss one, so the entries lie on both
// sides of the change and on the day itself.
TEST(PersonalCalendarView, AMonthAcrossTheChangeToSummerTime)
{
    // Summer time begins in the night to 29 March 2026.
    const PersonalCalendarZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    Company company(false);
    for (int d : {28, 29, 30})
        company.shift("a1", QStringLiteral("2026-03-%1").arg(d), "day", {{"captain", "pil01"}});
    // One day off on the last day of March and one on the first of April, so a month that ends a
    // day early or late changes the count.
    company.repo->patch("dayStatus", Ids::dayStatus("2026-03-31"), {{"date", Json("2026-03-31")}, {"p.pil01", Json("off")}});
    company.repo->patch("dayStatus", Ids::dayStatus("2026-04-01"), {{"date", Json("2026-04-01")}, {"p.pil01", Json("off")}});

    auto window = UiTest::shownWindow(900, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* calendar = new PersonalCalendar(*company.repo, "pil01", QDate(2026, 3, 1), window.get());
    layout->addWidget(calendar);
    UiTest::pump(10);
    ASSERT_TRUE(calendar->wide());
    // Gives an empty text when there is no chip of that kind, so a missing count fails the
    // comparison instead of ending the test with a null pointer.
    const auto countText = [&](const char* kind) {
        auto* chip = calendar->findChild<QWidget*>(QStringLiteral("calendar-count-") + kind);
        return chip ? chip->findChild<QLabel*>("count-text")->text() : QString();
    };
    EXPECT_EQ(countText("Duty"), "Duty 3");
    EXPECT_EQ(countText("Off"), "Off 1") << "the 1st of April is another month";
    for (const char* d : {"2026-03-28", "2026-03-29", "2026-03-30", "2026-03-31"}) {
        QWidget* cell = calendar->dayCell(QString::fromLatin1(d));
        ASSERT_NE(cell, nullptr) << d;
        // Exactly one icon on each of the four days: an entry that slipped by a day would leave
        // one cell empty and another with two.
        EXPECT_EQ(cell->findChildren<QLabel*>("day-icon").size(), 1) << d;
    }
    EXPECT_EQ(calendar->dayCell("2026-03-27")->findChildren<QLabel*>("day-icon").size(), 0);
    EXPECT_NE(calendar->dayCell("2026-03-31"), nullptr);
    // March needs 37 places of its six rows, which leaves places over at the end. They hold no
    // cells of April.
    EXPECT_EQ(calendar->dayCell("2026-04-01"), nullptr);

    // Wide: a tap selects the day and lists it first.
    QTest::mouseClick(calendar->dayCell("2026-03-29"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(calendar->selected(), "2026-03-29");
    EXPECT_EQ(calendar->findChild<QLabel*>("calendar-selected-date")->text(), "29/03/2026");
    // The chosen day is marked by a thicker border, readable here as a property of the cell.
    EXPECT_EQ(calendar->dayCell("2026-03-29")->property("border").toDouble(), 2.5);

    // Narrow: a tap opens the day in a sheet.
    window->resize(700, 700);
    // Below the wide layout the list beside the month goes away, so the tap that follows has to
    // show the day somewhere else.
    UiTest::pump(10);
    ASSERT_FALSE(calendar->wide());
    EXPECT_EQ(calendar->findChild<QWidget*>("calendar-day-list"), nullptr);
    QTest::mouseClick(calendar->dayCell("2026-03-30"), Qt::LeftButton);
    UiTest::pump();
    auto* sheet = window->findChild<QWidget*>("calendar-day-sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("sheet-date")->text(), "30/03/2026");
    EXPECT_EQ(sheet->findChildren<QWidget*>("calendar-entry").size(), 1);
}

TEST(PersonalCalendarView, AnEmptyMonthSaysSoAndADayShowsAtMostFourIcons)
{
    Company company(false);
    auto window = UiTest::shownWindow(900, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* calendar = new PersonalCalendar(*company.repo, "pil02", QDate(2026, 9, 1), window.get());
    layout->addWidget(calendar);
    UiTest::pump(10);
    EXPECT_NE(calendar->findChild<QLabel*>("calendar-nothing"), nullptr);
    EXPECT_NE(calendar->findChild<QLabel*>("calendar-list-nothing"), nullptr) << "wide: in the day list too";
    // A day without entries still has its cell, only not filled.
    EXPECT_FALSE(calendar->dayCell("2026-09-10")->property("filled").toBool());

    // Six entries on one day: a shift, two extra duties, a team roster, an event and a day state.
    const QString d = "2026-09-10";
    company.shift("a1", d, "day", {{"captain", "pil02"}});
    // The key is part of the record's id. Two different keys give two extra duties on the same
    // activity and day, where a shared one would have patched a single record twice.
    for (const char* key : {"x-1", "x-2"})
        company.repo->patch("roster", "roster:a1:" + d + ":" + key,
                            {{"baseId", Json("b1")}, {"activityId", Json("a1")}, {"date", toJson(d)}, {"shift", Json("extra")},
                             {"extra", Json(true)}, {"p.pil02", Json(true)}});
    company.repo->patch("teamRoster", "teamRoster:office:b1:" + d,
                        {{"category", Json("office")}, {"baseId", Json("b1")}, {"date", toJson(d)}, {"p.pil02", Json(true)}});
    company.repo->patch("rosterEvent", "rosterEvent:meeting:" + d,
                        {{"kind", Json("meeting")}, {"date", toJson(d)}, {"p.pil02", Json(true)}, {"time", Json("09:00")}});
    company.repo->patch("dayStatus", Ids::dayStatus(d), {{"date", toJson(d)}, {"p.pil02", Json("standby")}});
    UiTest::pump(10);
    // Counted from the data first, so that a wrong number of icons below points to the cell and
    // not to an entry that was never found.
    const int entries = PersonalDays::personalDays(*company.repo, "pil02", d, d).value(d).size();
    ASSERT_EQ(entries, 6);
    QWidget* cell = calendar->dayCell(d);
    EXPECT_EQ(cell->findChildren<QLabel*>("day-icon").size(), 4);
    // Four icons are the limit, and the rest is given as a number: 6 - 4 = 2.
    EXPECT_EQ(cell->findChild<QLabel*>("day-more")->text(), "+2");
    // A timed entry names its time in the tooltip and the details.
    company.repo->patch("rosterEvent", "rosterEvent:meeting:2026-09-11",
                        {{"kind", Json("meeting")}, {"date", Json("2026-09-11")}, {"p.pil02", Json(true)}, {"time", Json("09:00")}});
    // The calendar follows changes in the store by itself. The new entry appears without the month
    // being opened again.
    UiTest::pump(10);
    QLabel* icon = calendar->dayCell("2026-09-11")->findChild<QLabel*>("day-icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->toolTip().endsWith(" · 09:00")) << icon->toolTip().toStdString();
    // The icon shows the kind of event, here a meeting, and is kept as a name on the label, so it
    // can be checked without comparing pictures.
    EXPECT_EQ(icon->property("icon").toString(), "groups");
}
