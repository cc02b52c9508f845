// The program on the desktop while the person's alarms are watched: the window's close keeps the
// watch in the tray where there is one and asks first where there is none, Quit asks too, and
// an alarm or a chat message that arrives while the window is not in front becomes a desktop
// notification.
#include "alarm_test_support.h"
#include "app_services_fixture.h"
#include "private_bus.h"
#include "services/chat_sound.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/shell/desktop_presence.h"
#include "ui/shell/window_actions.h"

#include <QAction>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTest>

#include "comms/comms.h"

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

    // The main window with the signed-in root, the presence watching the overlay's service. Its
    // notifications are kept by the test, or go to the notification service on bus.
    void open(bool tray, const QString& bus = {})
    {
        signInAnna({});
        window = std::make_unique<QMainWindow>();
        DesktopPresenceOptions options;
        options.trayAvailable = [tray] { return tray; };
        if (bus.isEmpty())
            options.notify = [this](const QString& title, const QString& text) { notices.push_back({title, text}); };
        options.notificationBus = bus;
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
    ASSERT_TRUE(spinUntil([&] { return !AlarmService::current(services->repo())->ringing().isEmpty(); }));
    UiTest::pump();
    EXPECT_TRUE(notices.empty());
    auto answered = finish(AlarmService::current(services->repo())->answerAll());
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

TEST_F(DesktopPresenceTest, WithoutATrayAMessageAndAnAlarmForAWindowBehindReachTheDesktopsNotificationService)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not start";
    ASSERT_TRUE(bus.serve(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                          [](const QDBusMessage&) { return QVariantList{uint(7)}; }));
    open(false, bus.address());
    // The chat messages of the store reach the presence as they reach it in the program.
    ChatSound sound(services->repo(), [] {});
    sound.setNotice([this](const QString& from, const QString& text) { presence->messageArrived(from, text); });
    services->repo().patch("user", "u-bert", {{"firstName", toJson(QStringLiteral("Bert"))}, {"lastName", toJson(QStringLiteral("Keller"))}});
    const auto message = [this](const char* id, const char* text) {
        services->repo().patch(ChatMessage::recordType, QString::fromLatin1(id),
                               {{"chatId", toJson(ChatIds::direct("u-anna", "u-bert"))}, {"kind", toJson(QStringLiteral("text"))},
                                {"from", toJson(QStringLiteral("u-bert"))},
                                {"at", toJson(QDateTime::fromMSecsSinceEpoch(services->repo().wallMillis(), Qt::UTC)
                                                  .toString(Qt::ISODateWithMs))},
                                {"text", toJson(QString::fromLatin1(text))}});
        UiTest::pump();
    };

    // In front, the window shows the message itself.
    message("chatMessage:1", "Read in the window");
    EXPECT_TRUE(bus.calls(QStringLiteral("Notify")).empty());

    // Another window in front: the message goes to the desktop's notification service.
    QWidget other;
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return !window->isActiveWindow(); }));
    message("chatMessage:2", "On my way");
    ASSERT_TRUE(spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 1; }));
    QList<QVariant> notice = bus.calls(QStringLiteral("Notify")).front().arguments();
    ASSERT_EQ(notice.size(), 8);
    EXPECT_EQ(notice[2].toString(), "it.brenvalda.ops") << "the program's icon";
    EXPECT_EQ(notice[3].toString(), "Bert Keller");
    EXPECT_EQ(notice[4].toString(), "On my way");

    // An alarm, with no tray to show it in.
    ASSERT_EQ(presence->tray(), nullptr);
    raise("Crew to the helicopter");
    ASSERT_TRUE(spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() == 2; }));
    notice = bus.calls(QStringLiteral("Notify")).back().arguments();
    EXPECT_EQ(notice[3].toString(), DesktopTexts::alarm);
    EXPECT_EQ(notice[4].toString(), "Crew to the helicopter");
    for (const QDBusMessage& call : bus.calls())
        EXPECT_EQ(call.interface(), "org.freedesktop.Notifications") << call.member().toStdString();
}
