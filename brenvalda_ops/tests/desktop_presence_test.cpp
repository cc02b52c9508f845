// The program on the desktop while the person's alarms are watched: the window's close keeps the
// watch in the tray where there is one and asks first where there is none, Quit asks too; an
// alarm, a mission, a chat message or a crew notice that arrives while the window is not in
// front becomes a desktop notification that opens what it names, and a mission asks for the
// person's attention and rings until read.
#include "alarm_test_support.h"
#include "app_services_fixture.h"
#include "private_bus.h"
#include "services/chat_sound.h"
#include "services/notice_watch.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/shell/desktop_presence.h"
#include "ui/shell/window_actions.h"

#include <QAction>
#include <QDBusMetaType>
#include <QMainWindow>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

#include "comms/comms.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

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
        if (bus.isEmpty()) options.notify = [this](const DesktopNotice& notice) { notices.push_back(notice); };
        options.notificationBus = bus;
        // The test's window manager: it only counts what it is asked.
        options.attention = [this] { ++attention; };
        options.openChat = [this](const QString& chatId) { opened << "chat " + chatId; };
        options.openSection = [this](const QString& sectionId) { opened << "section " + sectionId; };
        options.askStop = [this](QWidget*) -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        };
        options.quit = [this] { ++quits; };
        presence = new DesktopPresence(window.get(), std::move(options));
        RootOptions root;
        if (shellServices) root.shellServices = [this](QWidget* shell) { presence->startShellServices(*services, shell); };
        root.alarmOverlay = [this](QWidget* page, const QString&) -> QWidget* {
            auto* overlay =
                new AlarmOverlay(services->session(), services->repo(), page, AlarmTest::options(clock, folders, &sink, &raised));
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
    QStringList opened;
    // The shell's own services (chats, missions, notices) told to the presence.
    bool shellServices = false;
    AlarmTest::FakeSink* sink = nullptr;
    int raised = 0;
    int attention = 0;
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
    EXPECT_EQ(notices.back().urgency, DesktopNotice::Urgency::critical);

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

TEST_F(DesktopPresenceTest, MessagesAndNoticesBecomeNotificationsOnlyWhileTheWindowIsNotInFrontAndOpenWhatTheyName)
{
    open(false);
    presence->messageArrived(QStringLiteral("direct:u-anna:u-bert"), QStringLiteral("Bert Keller"), QStringLiteral("On my way"));
    presence->noticeArrived(QStringLiteral("notice:1"), QStringLiteral("Runway works"), QString());
    EXPECT_TRUE(notices.empty()) << "the person reads them in the window";
    window->showMinimized();
    UiTest::pump();
    presence->messageArrived(QStringLiteral("direct:u-anna:u-bert"), QStringLiteral("Bert Keller"), QStringLiteral("On my way"));
    presence->messageArrived(QStringLiteral("direct:u-anna:u-bert"), QStringLiteral("Bert Keller"), QString());
    presence->noticeArrived(QStringLiteral("notice:1"), QStringLiteral("Runway works"), QStringLiteral("Closed at night"));
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].title, "Bert Keller");
    EXPECT_EQ(notices[0].text, "On my way");
    EXPECT_EQ(notices[0].urgency, DesktopNotice::Urgency::normal);
    EXPECT_EQ(notices[1].text, DesktopTexts::newMessage);
    EXPECT_EQ(notices[0].key, notices[1].key) << "the chat's newest takes the place of the one before";
    EXPECT_EQ(notices[2].title, DesktopTexts::notice);
    EXPECT_EQ(notices[2].text, "Runway works\nClosed at night");
    EXPECT_EQ(attention, 0) << "neither asks for the person's attention";

    notices[1].open();
    notices[2].open();
    EXPECT_EQ(opened, (QStringList{"chat direct:u-anna:u-bert", "section ntc"}));
}

namespace {

// The arguments of the desktop's Notify, by name.
struct NotifyCall {
    QString appName;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;

    explicit NotifyCall(const QDBusMessage& call)
    {
        const QList<QVariant> a = call.arguments();
        if (a.size() != 8) return;
        appName = a[0].toString();
        replaces = a[1].toUInt();
        icon = a[2].toString();
        summary = a[3].toString();
        body = a[4].toString();
        actions = a[5].toStringList();
        hints = qdbus_cast<QVariantMap>(a[6]);
    }
    int urgency() const { return hints.value("urgency").toInt(); }
};

} // namespace

TEST_F(DesktopPresenceTest, WithoutATrayMessagesAndAlarmsReachTheDesktopsNotificationServiceAndAClickOpensTheChat)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not start";
    // The service numbers its notifications from 1, as a desktop's does.
    std::atomic<uint> lastId{0};
    ASSERT_TRUE(bus.serve(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                          [&](const QDBusMessage& call) {
                              const uint replaces = call.arguments().value(1).toUInt();
                              return QVariantList{replaces ? replaces : ++lastId};
                          }));
    open(false, bus.address());
    // The chat messages of the store reach the presence as they reach it in the program.
    ChatSound sound(services->repo(), [] {});
    sound.setNotice([this](const QString& chatId, const QString& from, const QString& text) {
        presence->messageArrived(chatId, from, text);
    });
    services->repo().patch("user", "u-bert", {{"firstName", toJson(QStringLiteral("Bert"))}, {"lastName", toJson(QStringLiteral("Keller"))}});
    const QString chat = ChatIds::direct("u-anna", "u-bert");
    const auto message = [&](const char* id, const QString& text) {
        services->repo().patch(ChatMessage::recordType, QString::fromLatin1(id),
                               {{"chatId", toJson(chat)}, {"kind", toJson(QStringLiteral("text"))},
                                {"from", toJson(QStringLiteral("u-bert"))},
                                {"at", toJson(QDateTime::fromMSecsSinceEpoch(services->repo().wallMillis(), Qt::UTC)
                                                  .toString(Qt::ISODateWithMs))},
                                {"text", toJson(text)}});
        UiTest::pump();
    };
    const auto notified = [&] { return bus.calls(QStringLiteral("Notify")); };

    // In front, the window shows the message itself.
    message("chatMessage:1", "Read in the window");
    EXPECT_TRUE(notified().empty());

    // Another window in front: the message goes to the desktop's notification service, its
    // text as plain text even where the service reads markup.
    QWidget other;
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return !window->isActiveWindow(); }));
    message("chatMessage:2", "On my way <b>now</b> & fast");
    ASSERT_TRUE(spinUntil([&] { return notified().size() == 1; }));
    const NotifyCall first(notified().back());
    EXPECT_EQ(first.icon, "it.brenvalda.ops") << "the program's icon";
    EXPECT_EQ(first.summary, "Bert Keller");
    EXPECT_EQ(first.body, "On my way &lt;b&gt;now&lt;/b&gt; &amp; fast");
    EXPECT_EQ(first.replaces, 0u);
    EXPECT_EQ(first.urgency(), 1) << "normal";
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), "it.brenvalda.ops");
    EXPECT_EQ(first.hints.value("category").toString(), "im.received");
    ASSERT_GE(first.actions.size(), 2);
    EXPECT_EQ(first.actions[0], "default") << "a click on it is its action";

    // The chat's next message takes the place of the first on the desktop.
    ASSERT_TRUE(spinUntil([&] { return presence->shownKeys().size() == 1; }));
    message("chatMessage:3", "Five minutes");
    ASSERT_TRUE(spinUntil([&] { return notified().size() == 2; }));
    EXPECT_EQ(NotifyCall(notified().back()).replaces, 1u);

    // Clicked: the window comes forward on the chat. Another program's click is not ours.
    ASSERT_TRUE(bus.signal(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"),
                           {uint(99), QStringLiteral("default")}));
    ASSERT_TRUE(bus.signal(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"),
                           {uint(1), QStringLiteral("default")}));
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); }));
    UiTest::pump();
    EXPECT_EQ(opened, QStringList{"chat " + chat});
    EXPECT_TRUE(window->isActiveWindow()) << "brought forward";

    // Once the desktop closed it, the next message is a notification of its own.
    ASSERT_TRUE(bus.signal(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("NotificationClosed"),
                           {uint(1), uint(2)}));
    ASSERT_TRUE(spinUntil([&] { return presence->shownKeys().isEmpty(); }));
    other.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return !window->isActiveWindow(); }));
    message("chatMessage:4", "Here");
    ASSERT_TRUE(spinUntil([&] { return notified().size() == 3; }));
    EXPECT_EQ(NotifyCall(notified().back()).replaces, 0u);

    // An alarm, with no tray to show it in: critical.
    ASSERT_EQ(presence->tray(), nullptr);
    raise("Crew to the helicopter");
    ASSERT_TRUE(spinUntil([&] { return notified().size() == 4; }));
    const NotifyCall alarm(notified().back());
    EXPECT_EQ(alarm.summary, DesktopTexts::alarm);
    EXPECT_EQ(alarm.body, "Crew to the helicopter");
    EXPECT_EQ(alarm.urgency(), 2) << "critical";
    for (const QDBusMessage& call : bus.calls())
        EXPECT_EQ(call.interface(), "org.freedesktop.Notifications") << call.member().toStdString();
}

TEST_F(DesktopPresenceTest, AMissionForAWindowBehindAsksForAttentionNotifiesCriticallyAndRingsUntilRead)
{
    shellServices = true;
    open(false);
    QWidget other;
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return !window->isActiveWindow(); }));
    ASSERT_NE(sink, nullptr);
    const int raisedBefore = raised;

    // The operation centre's mission for Anna, as synchronisation brings it.
    SyncRecord mission("chatMessage:m1", ChatMessage::recordType);
    const JsonObject fields{{"chatId", "base:b-1"}, {"kind", "mission"}, {"from", "u-oc"},
                            {"at", toJson(QDateTime::fromMSecsSinceEpoch(services->repo().wallMillis(), Qt::UTC)
                                              .toString(Qt::ISODateWithMs))},
                            {"mission", JsonObject{{"baseId", "b-1"}, {"type", "Trauma"}, {"place", "Passo Alto"}}},
                            {"recipients", JsonArray{Json("u-anna")}}};
    for (const auto& field : fields)
        mission.setField(QString::fromUtf8(field.key().data(), qsizetype(field.key().size())),
                         FieldValue{field.value(), Hlc{services->repo().wallMillis(), 0, QStringLiteral("oc")}.pack(), QStringLiteral("u-oc")});
    services->repo().mergeRemote({mission});
    ASSERT_TRUE(spinUntil([&] { return !notices.empty(); }));
    UiTest::pump();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, DesktopTexts::mission);
    EXPECT_TRUE(notices[0].text.contains("Trauma")) << notices[0].text.toStdString();
    EXPECT_EQ(notices[0].urgency, DesktopNotice::Urgency::critical);
    EXPECT_EQ(attention, 1) << "the window asks for the person's attention";
    AlarmService* alarms = AlarmService::current(services->repo());
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(alarms->missionsRinging(), QStringList{"chatMessage:m1"});
    EXPECT_TRUE(sink->playing) << "the alarm's sound";
    EXPECT_GT(raised, raisedBefore) << "and the window raised, as a full alarm raises it";
    EXPECT_FALSE(alarms->device().isStealth());

    // Other changes of the store neither notify nor ask again.
    services->repo().patch("user", "u-anna", {{"lastName", toJson(QStringLiteral("Berger"))}});
    UiTest::pump();
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(attention, 1);

    // Clicking the notice opens the mission's chat, below the alert.
    notices[0].open();
    EXPECT_EQ(opened, QStringList{"chat base:b-1"});

    // Read: the sound stops.
    auto* read = window->findChild<QPushButton*>("mission-alert-read");
    ASSERT_NE(read, nullptr);
    QTest::mouseClick(read, Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(alarms->missionsRinging().isEmpty());
    EXPECT_FALSE(sink->playing);
}

TEST(NoticeWatch, TellsOfANoticeJustPublishedForThePersonAndOfNothingElse)
{
    auto dir = makeTestDir();
    qint64 now = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    Repo repo(RepoOptions{.path = dir->filePath("n.db"), .wall = [&] { return now; }});
    repo.patch("user", "u-anna", {{"firstName", toJson(QStringLiteral("Anna"))}, {"homeBaseId", toJson(QStringLiteral("b-1"))}});
    repo.patch("notice", "notice:known", {{"title", toJson(QStringLiteral("Known"))}});
    repo.setUser(QStringLiteral("u-anna"));
    QStringList told;
    NoticeWatch watch(repo, [&](const QString& id, const QString& title, const QString&) { told << id + ' ' + title; });
    const auto at = [&](qint64 secondsBefore) {
        return toJson(QDateTime::fromMSecsSinceEpoch(now - secondsBefore * 1000, Qt::UTC).toString(Qt::ISODateWithMs));
    };
    struct Case {
        const char* id;
        FieldChanges fields;
        bool told;
    };
    const std::vector<Case> cases{
        {"notice:new", FieldChanges{}.set("publishedAt", at(10)), true},
        {"notice:old", FieldChanges{}.set("publishedAt", at(600)), false},
        {"notice:own", FieldChanges{}.set("publishedAt", at(10)).set("authorId", QStringLiteral("u-anna")), false},
        {"notice:other-base", FieldChanges{}.set("publishedAt", at(10)).set("baseIds", toJson(QStringList{"b-2"})), false},
        {"notice:later", FieldChanges{}.set("publishedAt", at(10)).set("validFrom", QStringLiteral("2026-05-10")), false},
        {"notice:read", FieldChanges{}.set("publishedAt", at(10)).set("r.u-anna", at(5)), false},
        {"notice:removed", FieldChanges{}.set("publishedAt", at(10)).set("_deleted", Json(true)), false},
        {"notice:draft", FieldChanges{}, false},
    };
    for (const Case& c : cases) {
        told.clear();
        FieldChanges fields = c.fields;
        fields.set("title", QStringLiteral("T"));
        repo.patch("notice", c.id, fields);
        UiTest::pump();
        EXPECT_EQ(told.size(), c.told ? 1 : 0) << c.id;
    }
    // The known one edited, the new one edited: told of neither again.
    told.clear();
    repo.patch("notice", "notice:known", {{"publishedAt", at(1)}});
    repo.patch("notice", "notice:new", {{"body", toJson(QStringLiteral("More"))}});
    UiTest::pump();
    EXPECT_TRUE(told.isEmpty());
    // A draft counts once published.
    repo.patch("notice", "notice:draft", {{"publishedAt", at(1)}});
    UiTest::pump();
    EXPECT_EQ(told, QStringList{"notice:draft T"});
}
