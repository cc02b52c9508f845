// The brush bar on the roster board as a planner uses it: kinds, the presentation team, the
// flight-plan brush that plans flights at once beside the staged roster, and the unassigned
// filter that both roster screens share.
#include "model/ids.h"
#include "model/lookups.h"
#include "roster/roster_route.h"
#include "roster_board_fixture.h"
#include "ui/base/brush_bar.h"
#include "ui/base/roster_overview.h"
#include "ui/base/unassigned_filter.h"
#include "ui/base/unassigned_filter_button.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace RosterBoardTest;

namespace {

// Drives a live roster board over a test company and checks what its brush bar and the shared
// unassigned filter do. The board tests click widgets by object name, paint with mouse events on
// the grid, then read the result from the bar, the board's editor state or the company's repo. Two
// tests need no board: one feeds plain values to the hint logic, the other builds two filter
// buttons over one filter. Painted days are offsets from kFirst, and the record ids computed with
// day(d) use the same offsets.
struct BrushScreen : UiTest::ScreenHarness {
    Company company{false};
    RosterOverview* board = nullptr;

    BrushScreen()
    {
        // This is the preset that the flight-plan brush picks: its name comes back in the hint and
        // its id in the planned flight's id. It is written before the board is built.
        company.repo->patch("presetRoute", "r1",
                            {{"name", Json("Morning")}, {"time", Json("07:30")},
                             {"points", Json(JsonArray{JsonObject{{"lat", 46.0}, {"lon", 9.0}, {"name", "A"}}})}});
        board = show(new RosterOverview(*company.repo, RosterOverview::Options{.now = fixedNow}), 1280, 900);
        click("roster-edit-start");
    }
    // The window belongs to the base struct and the company to this one, so by default the company
    // would be destroyed first, under a board that still refers to it. Resetting by hand turns
    // that order round, and the pump handles leftover events while the company still exists.
    ~BrushScreen()
    {
        // The board goes before the company it shows.
        window.reset();
        UiTest::pump();
    }
    QString hint() const { return board->findChild<QLabel*>("brush-hint")->text(); }
    // Gives the index of the activity's shift line in the board model, the index paint() expects,
    // or -1 when there is no such line. Lines that are not shifts are skipped before their
    // activity is read.
    int line(const char* activity) const
    {
        const auto& lines = board->model().lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].isShift() && lines[i].activity->id() == QLatin1String(activity)) return i;
        return -1;
    }
    // Paints a single day: press and release fall on the same point, halfway across the day's
    // column and 12 below the head of the line. For d = 24 the press carries 7400 and the release
    // 7450.
    void paint(int lineIndex, int d)
    {
        const QPoint p = board->grid()->cellPoint(lineIndex, board->model().indexOf(kFirst.addDays(d)), board->model().dayWidth() / 2,
                                                  board->model().headHeight(lineIndex) + 12);
        UiTest::sendMouse(board->grid()->viewport(), QEvent::MouseButtonPress, p, 5000 + d * 100, Qt::LeftButton, Qt::LeftButton);
        // A release reports the buttons still held afterwards, hence NoButton here, while the
        // press names the left button twice.
        UiTest::sendMouse(board->grid()->viewport(), QEvent::MouseButtonRelease, p, 5050 + d * 100, Qt::LeftButton, Qt::NoButton);
        UiTest::pump();
    }
};

} // namespace

TEST(BrushBar, TheHintFollowsKindModeAndSelection)
{
    Company company(false);
    const auto person = [&](const char* id) { return *Lookups::person(*company.repo, QString::fromLatin1(id)); };
    const auto heli = *Lookups::helicopter(*company.repo, QStringLiteral("h1"));
    // One row of input and expected hint. When filled is set, the values get both an active person
    // and a helicopter, whatever the kind, so the kind alone decides which of them the hint speaks
    // of.
    struct Case {
        BrushKind kind;
        BrushMode mode;
        bool filled;
        const char* hint;
    };
    for (const Case& c : {
             Case{BrushKind::people, BrushMode::add, false, "Add people, then drag over the days. Without a brush, tap a day to open it."},
             Case{BrushKind::people, BrushMode::add, true, "Drag over the days to put them there."},
             Case{BrushKind::team, BrushMode::add, true, "Drag over the days to put the team there."},
             Case{BrushKind::team, BrushMode::remove, true, "Drag over the days to take the team off."},
             Case{BrushKind::people, BrushMode::remove, false, "Drag over the days to clear them."},
             Case{BrushKind::people, BrushMode::phone, true, "Drag over the days to give Namepil01 the base phone."},
             Case{BrushKind::helicopter, BrushMode::add, true, "Drag over the days to put I-ABCD there."},
             Case{BrushKind::helicopter, BrushMode::remove, false, "Drag over the days to take the helicopter off."},
             Case{BrushKind::flightPlan, BrushMode::add, false,
                  "Pick a preset flight and a helicopter, then drag over the days: each day gets that planned flight (shown in the Flights tab)."},
         }) {
        BrushBarValues v;
        v.kind = c.kind;
        v.mode = c.mode;
        v.helicopters = {heli};
        if (c.filled) {
            v.active = {person("pil01")};
            v.helicopterId = QStringLiteral("h1");
        }
        EXPECT_EQ(v.hint(), QString::fromLatin1(c.hint)) << static_cast<int>(c.kind) << " " << key(c.mode).toStdString();
        // Removing needs nothing on the brush, so people/remove is ready although unfilled, while
        // people/add and flightPlan/add are not ready until something is chosen.
        EXPECT_EQ(v.ready(), c.filled || c.mode == BrushMode::remove);
    }
    // Starts again from empty values, because the kinds on offer depend on the data there is:
    // people and team come without any, and the flight plan is last once a helicopter and a preset
    // exist.
    BrushBarValues v;
    EXPECT_EQ(BrushBar::offeredKinds(v), (QList<BrushKind>{BrushKind::people, BrushKind::team})) << "no helicopters, no events, no presets";
    v.helicopters = {heli};
    v.presets = {PresetRoute(*company.repo->get("b1"))};
    EXPECT_EQ(BrushBar::offeredKinds(v).last(), BrushKind::flightPlan);
}

TEST(BrushBar, APresentationTeamIsPaintedAsOneTeam)
{
    BrushScreen s;
    s.click("brush-kind-team");
    EXPECT_EQ(s.board->editor().kind, BrushKind::team);
    EXPECT_EQ(s.board->findChild<QPushButton*>("brush-stop"), nullptr) << "an empty brush in add mode has no stop";
    s.click("brush-presentation-team");
    ASSERT_FALSE(s.board->editor().team.isEmpty());
    EXPECT_TRUE(s.company.repo->get("sample-presentation-tavio")->flag(u"sample"));
    EXPECT_TRUE(s.find<QToolButton>("brush-slot-captain")->text().contains("Tavio"));
    EXPECT_NE(s.board->findChild<QLabel*>("brush-team-colour"), nullptr);
    EXPECT_EQ(s.hint(), "Drag over the days to put the team there.");

    const int a1 = s.line("a1");
    s.paint(a1, 24);
    // The roster record's id is built from the activity, the day and "day", so the test can look
    // up what the stroke wrote. Each painted person is a flag named "p." plus the person's id.
    const SyncRecord* r = s.company.repo->get(Ids::roster("a1", day(24), "day"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->flag(u"p.sample-presentation-tavio"));
    EXPECT_TRUE(r->has(u"paintedTeam"));
    EXPECT_TRUE(s.company.repo->hasPending("sample-presentation-tavio")) << "people are never staged";
    // The staged roster can already be read through get(), yet it does not count as pending,
    // unlike the sample person, who is written at once.
    EXPECT_FALSE(s.company.repo->hasPending(r->id)) << "the roster waits for Accept";

    // Clearing a slot takes out just that member; stopping empties the whole team and leaves the
    // mode at add.
    s.click("brush-slot-clear-captain");
    EXPECT_FALSE(s.find<QToolButton>("brush-slot-captain")->text().contains("Tavio"));
    s.click("brush-stop");
    EXPECT_TRUE(s.board->editor().team.isEmpty());
    EXPECT_EQ(s.board->editor().mode, BrushMode::add);
}

TEST(BrushBar, TheFlightPlanBrushPlansAtOnceAndRefusesThePast)
{
    BrushScreen s;
    s.click("brush-kind-flightPlan");
    auto* plan = s.find<QComboBox>("brush-flight-plan");
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself. Index 1 is the preset "Morning", as the hint below confirms.
    Q_EMIT plan->activated(1);
    UiTest::pump();
    // Looked up only after the first choice has been processed, so the pointer refers to the combo
    // box the bar has by then.
    auto* heli = s.find<QComboBox>("brush-flight-heli");
    Q_EMIT heli->activated(1);
    UiTest::pump();
    EXPECT_EQ(s.hint(), "Drag over the days to plan Morning with I-ABCD.");
    ASSERT_TRUE(s.board->editor().brushOn());

    const int a1 = s.line("a1");
    s.paint(a1, 20);
    // The id comes from preset, helicopter and day, not from the activity whose line was painted.
    const QString id = RosterRoute::paintedFlightId("r1", "h1", day(20));
    ASSERT_TRUE(s.company.repo->get(id));
    EXPECT_TRUE(s.company.repo->hasPending(id)) << "planned flights are not staged";
    // Day 2 lies in the past for the board's fixed clock, so the stroke must leave no flight
    // record at all.
    s.paint(a1, 2);
    EXPECT_FALSE(s.company.repo->get(RosterRoute::paintedFlightId("r1", "h1", day(2))));

    s.click("brush-mode-remove");
    s.paint(a1, 20);
    // Taking a flight off marks its record as deleted; the record itself can still be fetched.
    EXPECT_TRUE(s.company.repo->get(id)->isDeleted());
}

TEST(UnassignedFilter, OneFilterForBothScreensWithItsBadgeAndTooltip)
{
    Company company(false);
    UnassignedFilter& filter = UnassignedFilter::of(*company.repo);
    UnassignedFilterButton a(filter, 22), b(filter, 16);
    EXPECT_EQ(a.toolTip(), "Unassigned: show all");
    EXPECT_EQ(a.badgeText(), "");
    // Opens the menu by signal, without showing it, then triggers the entry found by object name.
    // The lambda returns nothing because ASSERT_NE needs a void function, and a failure there
    // leaves only the lambda.
    const auto choose = [&](const char* name) {
        Q_EMIT a.menu()->aboutToShow();
        QAction* action = a.menu()->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    };
    choose("unassigned-medic");
    choose("unassigned-pilots");
    EXPECT_EQ(b.toolTip(), "Unassigned: " + label(PeopleGroup::medic) + ", " + label(PeopleGroup::pilots)) << "the other button follows";
    EXPECT_EQ(b.badgeText(), "2");
    // Each choice toggles its group: the badge count goes from 2 to 3 and back to 2. With no group
    // left the badge is empty, not "0".
    choose("unassigned-captain");
    choose("unassigned-captain");
    EXPECT_EQ(a.badgeText(), "2") << "choosing twice leaves it as it was";
    choose("unassigned-all");
    EXPECT_EQ(a.badgeText(), "");
    EXPECT_EQ(b.toolTip(), "Unassigned: show all");
    // Every entry is a touch target 48 high.
    Q_EMIT a.menu()->aboutToShow();
    // The style has to be applied before the entries are measured, since it can change their
    // height.
    a.menu()->ensurePolished();
    for (QAction* action : a.menu()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_EQ(a.menu()->actionGeometry(action).height(), 48) << action->text().toStdString();
        }
    }

    company.person("oc", "Olli", "Centre", "coc");
    company.person("mix", "Max", "Mixed", "pilot");
    // Max now holds a crew role and "coc" together, and the check below expects the second role to
    // be enough to keep him out of the crew.
    company.repo->patch("user", "mix", {{"roles", Json(JsonArray{"pilot", "coc"})}});
    company.person("none", "Nora", "Nothing", "secretary");
    EXPECT_TRUE(isCrew(*Lookups::person(*company.repo, QStringLiteral("pil01"))));
    for (const char* id : {"oc", "mix", "none"}) EXPECT_FALSE(isCrew(*Lookups::person(*company.repo, QString::fromLatin1(id)))) << id;
    filter.set({PeopleGroup::medic});
    EXPECT_FALSE(passesUnassignedFilter(filter.groups(), *Lookups::person(*company.repo, QStringLiteral("pil01"))));
    EXPECT_TRUE(passesUnassignedFilter(filter.groups(), *Lookups::person(*company.repo, QStringLiteral("doc01"))));
}

TEST(BrushBar, TheShowOnlyButtonCarriesADotWhileAFilterIsSet)
{
    BrushScreen s;
    auto* filter = s.find("roster-filter");
    EXPECT_FALSE(filter->property("dot").toBool());
    RosterView view;
    view.baseId = QStringLiteral("b1");
    s.board->setView(view);
    UiTest::pump();
    EXPECT_TRUE(filter->property("dot").toBool());
    // A default view carries no filter, so the dot has to go out again.
    s.board->setView({});
    UiTest::pump();
    EXPECT_FALSE(filter->property("dot").toBool());
}

// The stay list of the people brush writes where the active people sleep over a range of nights
// picked around the month on show; "No stay set" clears it.
TEST(BrushBar, TheBoardKeepsItsPlaceWhenTheBarGrows)
{
    BrushScreen s;
    auto* bar = s.find<QWidget>("roster-brush-bar");
    QWidget* viewport = s.board->grid()->viewport();
    // Measured in window coordinates, so a shift caused by any layout between the window and the
    // grid would show, as would a change of size.
    const auto placeOf = [&] { return QRect(viewport->mapTo(s.window.get(), QPoint(0, 0)), viewport->size()); };
    const QRect before = placeOf();
    const int small = bar->height();
    ASSERT_GT(small, 0);
    // Two people on the brush add their stay list, a second row of the bar.
    s.board->editor().people = {"pil01", "cop01"};
    // The people were written straight into the editor, so this click, on the mode already set, is
    // what brings the bar up to date with them.
    s.click("brush-mode-add");
    ASSERT_NE(s.board->findChild<QWidget*>("brush-stays"), nullptr);
    EXPECT_GT(bar->height(), small) << "the bar shows its stay list whole";
    EXPECT_EQ(placeOf(), before);
    // Together with the unchanged place, the overlap shows that the bar covers the top of the grid
    // instead of pushing it down.
    EXPECT_TRUE(bar->geometry().bottom() > s.board->grid()->geometry().top()) << "the grown bar floats over the board";
    s.click("brush-stop");
    EXPECT_EQ(placeOf(), before);
    EXPECT_EQ(bar->height(), small);
}

TEST(BrushBar, TheStayListSetsOrClearsTheNightsOfTheActivePeople)
{
    BrushScreen s;
    s.company.repo->patch("hotel", "hotel:h1", {{"name", Json("Alpina")}});
    UiTest::pump();
    EXPECT_EQ(s.board->findChild<QWidget*>("brush-stays"), nullptr) << "nobody on the brush";
    s.board->editor().people = {"pil01", "cop01"};
    s.click("brush-mode-add");
    ASSERT_NE(s.board->findChild<QWidget*>("brush-stays"), nullptr);
    ASSERT_NE(s.board->findChild<QWidget*>("brush-stay-b1"), nullptr) << "the bases come first";

    // Picks a range of nights in the open dialog, both ends included, given as offsets from
    // kFirst.
    const auto pickNights = [&](int from, int to) {
        QDialog* picker = nullptr;
        // Hidden dialogs are passed over, so a second call does not take up a picker that was
        // closed but not yet destroyed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == "roster-range-picker") picker = d;
        ASSERT_NE(picker, nullptr);
        auto* start = picker->findChild<QCalendarWidget*>("range-from");
        EXPECT_EQ(start->selectedDate(), QDate(kFirst.year(), kFirst.month(), 1)) << "opens on the first of the month on show";
        // The limits hang on the year on show: for a kFirst in 2030 they would be 1 January 2029
        // and 1 January 2032.
        EXPECT_EQ(start->minimumDate(), QDate(kFirst.year() - 1, 1, 1));
        EXPECT_EQ(start->maximumDate(), QDate(kFirst.year() + 2, 1, 1));
        start->setSelectedDate(kFirst.addDays(from));
        picker->findChild<QCalendarWidget*>("range-to")->setSelectedDate(kFirst.addDays(to));
        QTest::mouseClick(picker->findChild<QPushButton*>("range-confirm"), Qt::LeftButton);
        UiTest::pump();
    };
    // Stays are kept in one record per day, under "s." plus the person's id. The result is empty
    // both when the day has no record and when the person has no stay in it.
    const auto stayOn = [&](int d, const char* person) -> std::optional<QString> {
        const SyncRecord* r = s.company.repo->get(Ids::dayStatus(day(d)));
        return r ? r->str(QStringLiteral("s.") + QLatin1String(person)) : std::nullopt;
    };
    s.click("brush-stay-hotel:h1");
    pickNights(4, 6);
    for (int d = 4; d <= 6; ++d) {
        EXPECT_EQ(stayOn(d, "pil01"), "hotel:h1") << d;
        EXPECT_EQ(stayOn(d, "cop01"), "hotel:h1") << d;
    }
    EXPECT_EQ(stayOn(7, "pil01"), std::nullopt);

    s.click("brush-stay-none");
    // Clears the middle night only: of nights 4 to 6, night 5 loses its stay and night 4 keeps the
    // hotel.
    pickNights(5, 5);
    EXPECT_EQ(stayOn(5, "pil01"), std::nullopt);
    EXPECT_EQ(stayOn(4, "pil01"), "hotel:h1");
}
