// The alarm overlay and the position sheet in the running program: the root wraps the page
// stack with the shell in the overlay of the signed-in user, and with a server the position
// sheet shows its small map.
#include "alarm_test_support.h"
#include "app_services_fixture.h"
#include "services/session.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/comms/position_card.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/page_stack.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace ServiceTest;

// Follows the overlay through a whole sign-in: RootApp asks the callback for it, the service
// listens and rings, and logging out has to remove both. The sink can still be read at the end
// because AlarmTest::options keeps it beyond its device.
TEST_F(SignedInAppTest, TheAlarmOverlayWrapsTheShellsPagesAndGoesWithTheUser)
{
    signInAnna({});
    AlarmTest::FakeSink* sink = nullptr;
    RootOptions options;
    QStringList keys;
    // Gets the page that RootApp built and returns the widget that takes its place as
    // root->page(). Recording the keys shows that it was called exactly once, with a key that
    // carries the user's id.
    options.alarmOverlay = [&](QWidget* page, const QString& key) -> QWidget* {
        keys << key;
        return new AlarmOverlay(services->session(), services->repo(), page, AlarmTest::options(clock, folders, &sink));
    };
    root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo(), std::move(options));
    AppScope::install(root.get(), services.get());
    root->resize(900, 700);
    root->show();
    UiTest::pump();
    auto* overlay = qobject_cast<AlarmOverlay*>(root->page());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(keys, QStringList{"alarms-u-anna"});
    ASSERT_NE(qobject_cast<PageStack*>(overlay->child()), nullptr) << "the pages over the shell stay inside the overlay";
    // The nesting is root, overlay, page stack, shell. A page pushed over the shell is therefore
    // covered by an alarm as well.
    EXPECT_TRUE(overlay->child()->isAncestorOf(root->shell()));
    EXPECT_EQ(AlarmService::current(services->repo()), &overlay->service());

    // An alarm for Anna covers the shell; signing out takes overlay and service away.
    ASSERT_TRUE(spinUntil([&] { return server->server().alarms().room().waiters() == 1; }));
    server->server().alarms().raise(JsonObject{{"text", "Crew to the helicopter"}, {"recipients", JsonArray{Json("u-anna")}}});
    ASSERT_TRUE(spinUntil([&] { return overlay->showsAlarm(); }));
    EXPECT_TRUE(overlay->screen()->isVisible());
    auto out = finish(services->session().logout());
    ASSERT_TRUE(out->done);
    // Lets the root handle the sign-out before the login page and the missing service are checked.
    UiTest::pump();
    EXPECT_TRUE(root->showsLogin());
    EXPECT_EQ(AlarmService::current(services->repo()), nullptr);
    EXPECT_FALSE(sink->playing) << "the device stops with its service";
}

TEST_F(SignedInAppTest, WithAServerThePositionSheetShowsItsMap)
{
    signInAnna({});
    auto window = UiTest::shownWindow(700, 800);
    AppScope::install(window.get(), services.get());
    auto showing = showPosition(window.get(), ChatPosition{45.5, 9.25, QStringLiteral("Crash site"), std::nullopt});
    UiTest::pump();
    auto* sheet = window->findChild<QWidget*>("position-sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>("position-sheet-title")->text(), "Crash site");
    // A fatal check, since the next line reads the height through the same lookup and would crash
    // on null.
    ASSERT_NE(sheet->findChild<QWidget*>("position-map"), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget*>("position-map")->height(), 220);
    // Closes the sheet and lets its events run while the window and the services are still there.
    BottomSheet::of(sheet)->dismiss();
    UiTest::pump();
}
