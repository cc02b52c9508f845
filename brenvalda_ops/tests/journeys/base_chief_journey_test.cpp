// The base manager's buildings: the hangar's 3D scan, built on the office's computer, looked at
// in 3D and in its rooms, a room added that the server keeps, and the building confirmed
// complete. The scans live on the server only: while it is away the page says so, and what was
// saved before is there again once it is back.
#include "journey_harness.h"

#include "demo/demo_context.h"
#include "scan/room_edit_controller.h"
#include "ui/base/scans/scan_detail_screen.h"
#include "ui/widgets/dialogs.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

using namespace Journey;

namespace {

class BaseChiefJourney : public JourneyTest {
protected:
    ScanDetailScreen* scanPage() { return visible<ScanDetailScreen>(QStringLiteral("scan-detail")); }
    // The Base page from the crew group of the navigation; the group's flyout is given time to
    // show while the program settles after its start.
    void goToTheBases()
    {
        for (int round = 0; round < 3 && !(shell() && shell()->currentId() == QStringLiteral("base")); ++round) {
            if (QWidget* group = visible(QStringLiteral("group-crew"))) click(group);
            if (waitFor([&] { return visible(QStringLiteral("fly-base")) != nullptr; }, 4000)) click(QStringLiteral("fly-base"));
        }
        ASSERT_TRUE(waitFor([&] { return shell() && shell()->currentId() == QStringLiteral("base"); })) << "not on the Base page";
    }
    void openTheBuildings()
    {
        goToTheBases();
        ASSERT_FALSE(HasFatalFailure());
        // Her own base's page may already be open from the last visit.
        const QString tile = QStringLiteral("base-tile-") + DevServer::Demo::demoId("base-north");
        ASSERT_TRUE(waitFor([&] { return visible(tile) || visible(QStringLiteral("base-enter")); })) << "no bases shown";
        if (QWidget* shown = visible(tile)) click(shown);
        click(QStringLiteral("base-enter"));
    }
    // The hangar, the base's one finished scan, opens at once with its model.
    bool hangarShown()
    {
        return waitFor([&] { return scanPage() && scanPage()->model().has_value() && visible(QStringLiteral("scan-tabs")); }, 30'000);
    }
    void backToTheBase()
    {
        for (int i = 0; i < 3 && scanPage() && visible(QStringLiteral("page-back")); ++i) click(QStringLiteral("page-back"));
    }
    void showTab(int index)
    {
        auto* tabs = find<QTabWidget>(QStringLiteral("scan-tabs"));
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        UiTest::pump();
        ASSERT_EQ(tabs->currentIndex(), index);
    }
};

} // namespace

TEST_P(BaseChiefJourney, TheHangarsScanItsRoomsAndTheBuildingConfirmed)
{
    const DevServer::DemoUser maria = company("maria.manager");
    openProgram(maria);
    ASSERT_FALSE(HasFatalFailure());

    // The hangar is ready to check; the crew quarters, still without a model, are not offered.
    openTheBuildings();
    ASSERT_TRUE(hangarShown()) << "the hangar's scan does not open";
    EXPECT_EQ(scanPage()->scan().name, QStringLiteral("Hangar"));
    EXPECT_EQ(text(QStringLiteral("scan-status-label")), QStringLiteral("Ready to check"));
    EXPECT_TRUE(text(QStringLiteral("scan-status-body")).startsWith(QStringLiteral("2 room(s) found. Check the model and the rooms.")))
        << text(QStringLiteral("scan-status-body")).toStdString();
    const RoomPlanPtr found = scanPage()->rooms().plan();
    ASSERT_EQ(found->rooms().size(), 2);
    const ScanRoom first = found->rooms().front();
    click(QStringLiteral("room-chip-") + first.id);
    EXPECT_EQ(text(QStringLiteral("scan-view-hint")),
              first.name + QStringLiteral(": ") + QString::number(first.area(), 'f', 1) + QStringLiteral(" m², ") +
                  QString::number(first.ceilingY - first.floorY, 'f', 2) + QStringLiteral(" m high"));
    screenshot(QStringLiteral("base-chief-hangar-3d"));

    // A room the finder missed, added on the plan and saved by the server.
    showTab(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(find(QStringLiteral("room-plan-editor")), nullptr);
    click(QStringLiteral("rooms-add"));
    ASSERT_EQ(scanPage()->rooms().plan()->rooms().size(), 3);
    EXPECT_EQ(find<SectionCard>(QStringLiteral("room-card"))->title(), QStringLiteral("Room 3"));
    ASSERT_TRUE(waitFor([&] { return scanPage()->saveState() == QStringLiteral("saved"); })) << scanPage()->errorText().toStdString();
    EXPECT_EQ(text(QStringLiteral("rooms-save-state")), QStringLiteral("Saved"));
    screenshot(QStringLiteral("base-chief-hangar-rooms"));
    backToTheBase();
    afterFirstStep();

    // Without the server the buildings cannot be shown, and the page says so.
    if (offline()) {
        click(QStringLiteral("base-enter"));
        EXPECT_TRUE(waitForMessage(QStringLiteral("The buildings could not be loaded: ")));
        EXPECT_EQ(scanPage(), nullptr);
    }
    midway();
    beforeLastStep();

    // The hangar again: the room added is kept; the manager confirms the building.
    openTheBuildings();
    ASSERT_TRUE(hangarShown()) << "the hangar's scan does not open again";
    ASSERT_EQ(scanPage()->rooms().plan()->rooms().size(), 3) << "the room added was not kept";
    EXPECT_EQ(scanPage()->rooms().plan()->rooms().back().name, QStringLiteral("Room 3"));
    click(QStringLiteral("scan-confirm"));
    auto* ask = find<AskDialog>(QStringLiteral("ask-dialog"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Is this building complete?"));
    click(ask->actionButton());
    ASSERT_TRUE(waitFor([&] { return scanPage() && scanPage()->scan().status == ScanStatus::confirmed; })) << scanPage()->errorText().toStdString();
    ASSERT_TRUE(waitForText(QStringLiteral("Complete. The 36 raw photos are kept"))) << text(QStringLiteral("scan-status-body")).toStdString();
    EXPECT_EQ(text(QStringLiteral("scan-status-label")), QStringLiteral("Complete"));
    screenshot(QStringLiteral("base-chief-hangar-complete"));

    // Scans are the server's alone: nothing of them waits in the program to be sent.
    ASSERT_TRUE(settle());
    EXPECT_EQ(repo().pendingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Journeys, BaseChiefJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
