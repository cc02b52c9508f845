// The roster board in the running application while the company server goes away and comes
// back: the board says it shows this device's copy, with the time of the last exchange.
#include "app_services_fixture.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "ui/base/roster_overview.h"
#include "ui/shell/root_app.h"
#include "ui_test_support.h"

#include <QFrame>
#include <QLabel>

using namespace ServiceTest;

// The same board and note are checked twice: once after a finished exchange, when the note must be
// hidden, and again after the server stops. Looking the note up before the stop shows that the
// open board reacts, without being opened anew.
TEST_F(SignedInAppTest, TheRosterBoardNotesWhenItShowsTheCopyOfThisDevice)
{
    signInAnna({"pilot"});
    services->repo().patch("base", "b1", {{"name", Json("North")}});
    services->repo().patch("activity", "a1", {{"baseId", Json("b1")}, {"name", Json("HEMS")}});
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
    AppScope::install(root.get(), services.get());
    root->resize(1300, 900);
    root->show();
    UiTest::pump();
    ASSERT_NE(root->shell(), nullptr);
    root->shell()->select(QStringLiteral("roster"));
    UiTest::pump();
    auto* board = root->findChild<RosterOverview*>();
    ASSERT_NE(board, nullptr) << "the navigation's Roster entry is the board";
    auto* note = board->findChild<QFrame*>(QStringLiteral("roster-offline-note"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible()) << "in reach of the server";

    server->stop();
    // A synchronisation that finds no server still finishes with done set. It is the state,
    // checked next, that turns offline.
    ASSERT_TRUE(finish(services->sync().syncNow())->done);
    UiTest::pump();
    ASSERT_EQ(services->sync().state(), SyncState::offline);
    EXPECT_TRUE(note->isVisible());
    // The expected text below is built from this same value, so an empty one would match a note
    // without any time.
    ASSERT_FALSE(services->sync().lastUpdatedText().isEmpty());
    EXPECT_EQ(note->findChild<QLabel*>(QStringLiteral("roster-offline-text"))->text(),
              QStringLiteral("Offline - the roster saved on this device, ") + services->sync().lastUpdatedText());
}
