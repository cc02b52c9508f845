// The program on the desktop while the person's alarms are watched: the window's close keeps the
// watch in the tray where there is one and asks first where there is none, Quit asks too, and
// an alarm or a chat message that arrives while the window is not in front becomes a desktop
// notification.
#include "alarm_test_support.h"
#include "app_services_fixture.h"
#include "services/session.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/shell/desktop_presence.h"
#include "ui/shell/window_actions.h"

#include <QAction>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

struct DesktopNotice {
    QString title;
    QString text;
};

class DesktopPresenceTest : public SignedInAppTest {
protected:
    void TearDown() override
    {
        window.reset();
        SignedInAppTest::TearDown();
    }

    // The main window with the signed-in root, the presence watching the overlay's service.
    void open(bool tray)
    {
        signInAnna({});
        window = std::make_unique<QMainWindow>();
        DesktopPresenceOptions options;
        options.trayAvailable = [tray] { return tray; };
        options.notify = [this](const QString& title, const QString& text) { notices.push_back({title, text}); };
        options.askStop = [this](QWidget*) -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
        options.quit = [this] { ++quits; };
        presence = new DesktopPresence(window.get(), std::move(options));
        RootOptions root;
        root.alarmOverlay = [this](QWidget* page, const QString&) -> QWidget* {
            auto* overlay = new AlarmOverlay(services->session(), services->repo(), page, AlarmTest::options(clock, folders, nullptr));
            presence->watch(&overlay->service());
            return overlay;
        };
        auto* content = new RootApp(services->session(), services->sync(), services->uiPrefs(), services->repo(), std::move(root));
        AppScope::install(content, services.get());
        window->setCentralWidget(content);
        installWindowActions(window.get(), {.quit = [this] { presence->requestQuit(); }});
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        UiTest::pump();
        ASSERT_TRUE(spinUntil([&] { return server->server().alarms().room().waiters() == 1; }));
    }

    void raise(const char* text)
    {
        server->server().alarms().raise(JsonObject{{"text", text}, {"recipients", JsonArray{Json("u-anna")}}});
    }

    std::unique_ptr<QMainWindow> window;
    DesktopPresence* presence = nullptr;
    std::vector<DesktopNotice> notices;
    int asked = 0;
    int quits = 0;
    bool answer = false;
};

} // namespace

TEST_F(DesktopPresenceTest, WithATrayClosingKeepsTheWatchAndAlarmsBecomeNotifications)
{
    open(true);
    ASSERT_TRUE(presence->watching());
    ASSERT_NE(presence->tray(), nullptr) << "the tray icon stays while alarms are watched";

    // An alarm while the window is in front shows in the window only.
    raise("Crew to the helicopter");
    ASSERT_TRUE(spinUntil([&] { return !AlarmService::current()->ringing().isEmpty(); }));
    UiTest::pump();
    EXPECT_TRUE(notices.empty());
    auto answered = finish(AlarmService::current()->answerAll());
    ASSERT_TRUE(answered->done);

    // Closed, the window goes to the tray and says so once; the program goes on watching.
    window->close();
    UiTest::pump();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.back().text, DesktopTexts::inTray);
    EXPECT_TRUE(presence->watching());

    raise("Second call");
    ASSERT_TRUE(spinUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.back().title, DesktopTexts::alarm) << "sent by nobody named";
    EXPECT_EQ(notices.back().text, "Second call");

    // Signing out ends the watch: the icon goes and the window comes back.
    auto out = finish(services->session().logout());
    ASSERT_TRUE(out->done);
    UiTest::pump(10);
    EXPECT_EQ(presence->tray(), nullptr);
    EXPECT_TRUE(window->isVisible());
    window->close();
    UiTest::pump();
    EXPECT_FALSE(window->isVisible()) << "without a watch the window closes as always";
    EXPECT_EQ(asked, 0);
}

TEST_F(DesktopPresenceTest, WithoutATrayClosingAndQuittingAskFirst)
{
    open(false);
    EXPECT_EQ(presence->tray(), nullptr);

    answer = false;
    window->close();
    UiTest::pump();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible()) << "kept open: the watch goes on";

    // The window's Quit (Ctrl+Q) asks the same.
    auto* quit = window->findChild<QAction*>(QStringLiteral("window-quit"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    UiTest::pump();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(quits, 0);

    answer = true;
    quit->trigger();
    UiTest::pump();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopPresenceTest, AChatMessageBecomesANotificationOnlyWhileTheWindowIsNotInFront)
{
    open(false);
    presence->messageArrived(QStringLiteral("Bert Keller"), QStringLiteral("On my way"));
    EXPECT_TRUE(notices.empty()) << "the person reads it in the window";
    window->showMinimized();
    UiTest::pump();
    presence->messageArrived(QStringLiteral("Bert Keller"), QStringLiteral("On my way"));
    presence->messageArrived(QStringLiteral("Bert Keller"), QString());
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].title, "Bert Keller");
    EXPECT_EQ(notices[0].text, "On my way");
    EXPECT_EQ(notices[1].text, DesktopTexts::newMessage);
}
