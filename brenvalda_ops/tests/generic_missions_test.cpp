/*
 * Starts generic missions against a fixture repo and checks both the stored duty and the page that
 * shows it. A start needs the activity of its kind in the repo; it then gives back the id of a new
 * duty, and that id leads to the records, the names of the widgets and the mission page. Later
 * changes are mostly patched straight into the repo, followed by a pump, so the open pages have to
 * follow the data by themselves.
 */
#include "today_fixture.h"

#include "model/lookups.h"
#include "ui/today/generic_missions.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

TEST(GenericMissions, EachStartMakesANewMissionOfTheDayAndAMissingKindIsRefused)
{
    TodayFixture f;
    f.signIn("u-anna");
    auto window = UiTest::shownWindow(900, 900);
    auto* l = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    auto* root = new QWidget;
    auto* rl = new QVBoxLayout(root);
    stack->addWidget(root);
    l->addWidget(stack);
    const TodayContext ctx{.repo = &f.repo, .prefs = &f.prefs, .clock = f.clock()};
    // Without the activity record the start gives back nothing, explains itself in the message bar
    // of the page it was called from and leaves no mission behind.
    EXPECT_FALSE(GenericMissions::start(root, ctx, GenericMission::freeFlight, "2024-05-01"));
    ASSERT_TRUE(MessageBar::of(root));
    EXPECT_EQ(MessageBar::of(root)->text(), "Free flight missions are not set up on the server yet. Please sync and try again.");
    EXPECT_TRUE(GenericMissionLookups::genericMissions(f.repo).isEmpty());

    f.repo.patch("activity", "act-free-flight", {{"name", "Free flight"}, {"active", true}});
    const std::optional<QString> first = GenericMissions::start(root, ctx, GenericMission::freeFlight, "2024-05-01");
    // The second start falls on the same date a minute later, and must make a mission of its own
    // instead of returning to the first.
    f.now = f.now.addSecs(60);
    const std::optional<QString> second = GenericMissions::start(root, ctx, GenericMission::freeFlight, "2024-05-01");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The id holds the activity id and the date, then a part that tells apart the missions of one
    // day.
    EXPECT_TRUE(first->startsWith("duty:act-free-flight:2024-05-01:freeflight-"));
    QWidget* panel = genericMissionPanel(ctx, GenericMission::freeFlight, "2024-05-01");
    // The panel needs a place in the shown layout, and the pump after it, before its widths and
    // positions mean anything.
    rl->addWidget(panel);
    UiTest::pump();
    // Its title line and note are centred.
    QWidget* titleRow = panel->findChild<QWidget*>("generic-panel-title");
    ASSERT_TRUE(titleRow);
    // Measures the middle of the row's contents, because the row itself may fill the panel and
    // look centred even with its text at the left. 24 pixels of difference are allowed.
    const int titleMiddle = titleRow->mapTo(panel, titleRow->childrenRect().center()).x();
    EXPECT_NEAR(titleMiddle, panel->width() / 2, 24);
    EXPECT_TRUE(panel->findChild<QWidget*>("generic-mission-" + *first));
    EXPECT_TRUE(panel->findChild<QWidget*>("generic-mission-" + *second));
    EXPECT_EQ(panel->findChild<QPushButton*>("generic-freeFlight")->text(), "Start Free Flight Mission");
    EXPECT_EQ(GenericMissions::startLabel(GenericMission::ferryFlight), "Start ferry flight mission");
    EXPECT_EQ(GenericMissions::title(f.repo, *Lookups::duty(f.repo, *first)), "Free flight") << "no helicopter, no commander";
    // The title is built from the current record: helicopter and commander are added as
    // registration and surname, and a part that is not set leaves no separator behind.
    f.repo.patch("duty", *first, {{"helicopterId", "h-1"}, {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    EXPECT_EQ(GenericMissions::title(f.repo, *Lookups::duty(f.repo, *first)), "Free flight · I-ABCD · Rossi");

    // With a flight the mission is not deleted.
    f.repo.patch("form", "form:ofp:" + *first + ":1", {{"formType", "ofp"}, {"dutyId", toJson(*first)}, {"createdAt", "2024-05-01T08:00:00.000Z"}});
    auto* screen = new GenericMissionScreen(ctx, *first);
    stack->push(screen);
    UiTest::pump();
    ASSERT_EQ(Lookups::flightsOf(f.repo, *first).size(), 1);
    screen->findChild<QToolButton*>("generic-delete")->click();
    UiTest::pump();
    EXPECT_EQ(MessageBar::of(screen)->text(), "Delete its flights first, the logbooks use them.");
    EXPECT_FALSE(f.repo.get(*first)->isDeleted());

    // Someone who may not change the mission finds its bin greyed, as on the manage duties page.
    f.person("u-otto", "Otto", "Other", JsonArray{"other"});
    f.signIn("u-otto");
    auto* foreign = new GenericMissionScreen(ctx, *second);
    stack->push(foreign);
    UiTest::pump();
    auto* bin = foreign->findChild<QToolButton*>("generic-delete");
    ASSERT_TRUE(bin);
    EXPECT_FALSE(bin->isEnabled());
    EXPECT_EQ(bin->toolTip(), "Only its crew, base and people managers and the operation centre of its region may delete this duty.");
    stack->pop();
    f.signIn("u-anna");
    // The deletion is written straight into the record, past the page's own refusal, as a change
    // from elsewhere would arrive; the page still open must then say so.
    f.repo.patch("duty", *first, {{"_deleted", true}});
    UiTest::pump();
    bool gone = false;
    for (QLabel* label : screen->findChildren<QLabel*>()) gone |= label->text() == "This mission was deleted.";
    EXPECT_TRUE(gone);
}

namespace {

// Compares the whole text of each label at any depth, so a label that merely contains the text
// does not count.
bool genericMissionsShows(QWidget* w, const QString& text)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

// The page's cards from top to bottom, by the names the test looks for.
QStringList genericMissionsCardOrder(QWidget* screen, const QStringList& names)
{
    QList<std::pair<int, QString>> found;
    for (const QString& n : names)
        if (QWidget* w = screen->findChild<QWidget*>(n); w && w->isVisibleTo(screen))
            found.append({w->mapTo(screen, QPoint(0, 0)).y(), n});
    // Pairs sort by their first part, the height on the page: cards at 300 and 40 come out as 40,
    // 300.
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& [y, n] : found) out.append(n);
    return out;
}

} // namespace

TEST(GenericMissions, TheMissionPageCarriesTheReportOfAMaintenanceFlightTheCrewsTasksAndTheLoad)
{
    TodayFixture f;
    f.signIn("u-anna");
    // The last part of the task's key, "walk", is its id; it comes back in the name of the tile
    // and in the key of the tick.
    for (const char* id : {"act-free-flight", "act-maintenance-flight"})
        f.repo.patch("activity", id, {{"name", "Generic"}, {"active", true}, {"dutyTask.all.before.walk", "Walk round the helicopter"}});
    auto window = UiTest::shownWindow(900, 1400);
    auto* l = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    auto* root = new QWidget;
    stack->addWidget(root);
    l->addWidget(stack);
    const TodayContext ctx{.repo = &f.repo, .prefs = &f.prefs, .clock = f.clock()};
    const std::optional<QString> mx = GenericMissions::start(root, ctx, GenericMission::maintenanceFlight, "2024-05-01");
    ASSERT_TRUE(mx);
    UiTest::pump();
    // The start has also opened the mission's page, so it is now the current widget of the stack.
    auto* screen = qobject_cast<GenericMissionScreen*>(stack->currentWidget());
    ASSERT_TRUE(screen);
    const QStringList cards{"mx-flight-card", "duty-tasks-grid-" + *mx, "paxcargo-card"};
    EXPECT_EQ(genericMissionsCardOrder(screen, cards), QStringList({"mx-flight-card", "paxcargo-card"}))
        << "no seat on the mission yet: no duty tasks";
    EXPECT_TRUE(genericMissionsShows(screen, "Add a flight with its legs to place passengers and cargo."));

    // The crew writes the maintenance report on the mission itself.
    QTest::keyClicks(screen->findChild<QPlainTextEdit*>("mx-report-" + *mx), "Vibration check");
    // Read directly after the keys, with no button, commit or pump between, so typing alone must
    // save the report.
    EXPECT_EQ(Lookups::duty(f.repo, *mx)->record().str("mxf.report"), "Vibration check");

    // Once Anna holds the commander seat, her tasks of the activity are on the page and ticked there.
    f.repo.patch("duty", *mx, {{"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    UiTest::pump();
    EXPECT_EQ(genericMissionsCardOrder(screen, cards), cards);
    QWidget* tile = screen->findChild<QWidget*>("duty-task-" + *mx + "-walk");
    ASSERT_TRUE(tile);
    window->grab().save(UiTest::screenshotDir() + "/generic_mission_maintenance.png");
    QTest::mouseClick(tile, Qt::LeftButton);
    UiTest::pump();
    // The tick is kept on the mission under the person and the task, so one person's tick does not
    // stand for another's.
    EXPECT_TRUE(Lookups::duty(f.repo, *mx)->record().flag("taskDone.u-anna.walk"));

    // A free flight has no maintenance report.
    const std::optional<QString> free = GenericMissions::start(root, ctx, GenericMission::freeFlight, "2024-05-01");
    ASSERT_TRUE(free);
    UiTest::pump();
    auto* freeScreen = qobject_cast<GenericMissionScreen*>(stack->currentWidget());
    // The cast would also succeed on the maintenance page if no new one had opened, so the two
    // must differ.
    ASSERT_TRUE(freeScreen && freeScreen != screen);
    // The maintenance card is asked for as well; the helper drops it because this page does not
    // have it.
    EXPECT_EQ(genericMissionsCardOrder(freeScreen, {"mx-flight-card", "paxcargo-card"}), QStringList({"paxcargo-card"}));
}
