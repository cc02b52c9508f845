// The crew alarm panel as the captain, a people manager and a crew member use it against the
// stand-in server: raising the duty's alarm, who listens and who answered, stopping it, the
// server's refusal for a crew that is not on duty, and a panel closed while its alarm goes out.
// Then its place on the Duty tab, and the readiness card over a real alarm device.
#include "alarm_test_support.h"
#include "devserver_support.h"
#include "services/alarm_api.h"
#include "services/alarm_device.h"
#include "services/alarm_service.h"
#include "support/message_log.h"
#include "today_fixture.h"
#include "ui/shared/alarm/crew_alarm_panel.h"
#include "ui/today/alarm_device_readiness.h"
#include "ui/today/alarm_readiness_card.h"
#include "ui/today/today_screen.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class CrewAlarmPanelTest : public DevServerTest {
protected:
    void SetUp() override
    {
        pia = signedInDevice("pia");
        olga = signedInDevice("olga");
        ben = signedInDevice("ben");
        // Pia captains the duty with Ben; Olga manages people and holds no seat.
        AlarmTest::grantRoles(server->server(), "u-olga", {"coc", "management"}, clock.nowMillis());
        // Also gives the pilots' records a sequence, so that they reach the devices.
        AlarmTest::grantRoles(server->server(), "u-pia", {"pilot"}, clock.nowMillis());
        AlarmTest::grantRoles(server->server(), "u-ben", {"pilot"}, clock.nowMillis());
        AlarmTest::seedCrewDuty(*server, "duty-1", "u-pia", "u-ben", clock.nowMillis());
        // Tomorrow's duty of the same crew: nobody is on it yet.
        const QString tomorrow = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)).date().addDays(1));
        AlarmTest::seedRecord(server->server(), "duty-2", "duty",
                              {{"activityId", "act-1"}, {"date", toJson(tomorrow)}, {"shift", "day"},
                               {"crew.commander", JsonObject{{"userId", "u-pia"}}}, {"crew.tcm", JsonObject{{"userId", "u-ben"}}}},
                              clock.nowMillis());
        for (Device* d : {pia.get(), olga.get(), ben.get()}) d->syncOnce();
        window = UiTest::shownWindow(700, 400);
        layout = new QVBoxLayout(window.get());
    }

    CrewAlarmPanel* panel(Device& device, const QString& dutyId, bool button = true, bool last = true)
    {
        auto* p = new CrewAlarmPanel(device.repo, dutyId, QStringLiteral("act-1"), button, last);
        p->setSession(&device.session);
        layout->addWidget(p);
        UiTest::pump();
        return p;
    }

    // Opens the dialog from the button, takes the first suggested text and rings.
    static void ring(CrewAlarmPanel* p)
    {
        auto* button = p->findChild<QPushButton*>("crew-alarm-send");
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_TRUE(p->dialog());
        ASSERT_TRUE(UiTest::waitUntil([&] { return p->dialog()->isVisible(); }));
        EXPECT_EQ(p->dialog()->heading(), "Suggested texts");
        p->dialog()->findChildren<QPushButton*>("alarm-preset").first()->click();
        p->dialog()->findChild<QPushButton*>("alarm-ring")->click();
    }

    static QString header(const QWidget* p) { return p->findChild<QLabel*>("crew-alarm-header")->text(); }
    static QString chip(const QWidget* p, const QString& member)
    {
        auto* c = p->findChild<QWidget*>("crew-alarm-member-" + member);
        return c ? c->findChild<QLabel*>("crew-alarm-member-label")->text() : QString();
    }
    static QString chipIcon(const QWidget* p, const QString& member)
    {
        return p->findChild<QWidget*>("crew-alarm-member-" + member)->findChild<IconLabel*>()->iconName();
    }

    std::shared_ptr<Device> pia;
    std::shared_ptr<Device> olga;
    std::shared_ptr<Device> ben;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
};

} // namespace

TEST_F(CrewAlarmPanelTest, TheCaptainRingsTheCrewAndSeesWhoListensAndWhoAnswered)
{
    CrewAlarmPanel* p = panel(*pia, "duty-1");
    EXPECT_FALSE(p->findChild<QWidget*>("crew-alarm-last")) << "no alarm yet";
    EXPECT_EQ(p->findChild<QPushButton*>("crew-alarm-send")->text(), "Alert crew");
    EXPECT_TRUE(spinUntil([&] { return p->nextRefreshMillis() == CrewAlarmPanel::idleRefreshMillis; }))
        << "nothing live: it looks again in 30 seconds";

    // Ben's app keeps its wait open at the server's alarm channel.
    auto waiting = track(AlarmApi::waitAlarms(ben->session.client(), 0, {}));
    ASSERT_TRUE(spinUntil([&] { return server->server().alarms().room().waiters() == 1; }));

    const int sentBefore = CrewAlarmPanel::sent(pia->repo).count();
    ring(p);
    ASSERT_TRUE(spinUntil([&] { return p->lastAlarm().has_value() && !p->isSending(); }));
    const CrewAlarm alarm = *p->lastAlarm();
    EXPECT_EQ(alarm.text, "HEMS mission: get ready to take off") << "the activity is named HEMS";
    EXPECT_EQ(alarm.byId, "u-pia");
    EXPECT_EQ(alarm.crew(), QStringList{"u-ben"});
    EXPECT_TRUE(AlarmSends::ids(pia->repo).contains(alarm.id)) << "the captain's own device does not ring for it";
    EXPECT_EQ(AlarmSends::inFlight(pia->repo, "duty-1"), 0);
    EXPECT_EQ(CrewAlarmPanel::sent(pia->repo).count(), sentBefore + 1);
    ASSERT_TRUE(MessageBar::of(p));
    EXPECT_EQ(MessageBar::of(p)->text(), "Alarm sent to the crew");
    EXPECT_FALSE(MessageBar::of(p)->isError());

    // The refresh the send started brings the listening set: Ben is waited for, his app hears.
    ASSERT_TRUE(spinUntil([&] { return p->listening().contains("u-ben"); }));
    EXPECT_TRUE(p->live());
    EXPECT_EQ(p->nextRefreshMillis(), CrewAlarmPanel::liveRefreshMillis);
    const QString sentAt = hhmm(toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)));
    EXPECT_EQ(header(p), "Alarm " + sentAt + " · 0 of 1 answered");
    EXPECT_EQ(p->findChild<QLabel*>("crew-alarm-text")->text(), "\"HEMS mission: get ready to take off\" · pia");
    EXPECT_EQ(chip(p, "u-ben"), "ben");
    EXPECT_EQ(chipIcon(p, "u-ben"), "hourglass_empty");
    EXPECT_TRUE(p->findChild<QPushButton*>("crew-alarm-stop")) << "the sender may stop it";
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/crew_alarm_live.png")));

    // Ben's app no longer listens: the chip says so while the alarm is live.
    advance(26'000);
    ASSERT_TRUE(spinUntil([&] { return waiting->done; })) << "the wait ends after its time";
    advance(61'000);
    p->refresh();
    ASSERT_TRUE(spinUntil([&] { return !p->listening().contains("u-ben"); }));
    EXPECT_EQ(chip(p, "u-ben"), "ben · app not reachable");

    // Ben answers: the count and his chip with the time.
    auto acked = finish(AlarmApi::ackAlarm(ben->session.client(), alarm.id));
    ASSERT_NO_THROW(acked->get());
    p->refresh();
    ASSERT_TRUE(spinUntil([&] { return p->lastAlarm()->ackedBy("u-ben"); }));
    EXPECT_EQ(header(p), "Alarm " + sentAt + " · 1 of 1 answered");
    EXPECT_EQ(chip(p, "u-ben"), "ben " + hhmm(toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC))));
    EXPECT_EQ(chipIcon(p, "u-ben"), "check_circle");
    EXPECT_FALSE(p->live()) << "nobody is waited for";
    EXPECT_FALSE(p->findChild<QPushButton*>("crew-alarm-stop"));
    EXPECT_EQ(p->nextRefreshMillis(), CrewAlarmPanel::idleRefreshMillis);
}

// The panel asks the server again every few seconds: the buttons the person is on stay.
TEST_F(CrewAlarmPanelTest, ARefreshKeepsTheButtonsThePersonIsOn)
{
    CrewAlarmPanel* p = panel(*pia, "duty-1");
    ASSERT_TRUE(spinUntil([&] { return p->nextRefreshMillis() == CrewAlarmPanel::idleRefreshMillis; }));
    // The person is on the button while the panel asks again: after the answer it is the same
    // button, with the focus.
    const auto heldThroughARefresh = [&](QPushButton* held, int nextRefresh) {
        held->setFocus();
        p->refresh();
        ASSERT_TRUE(spinUntil([&] { return p->nextRefreshMillis() == nextRefresh; }));
        EXPECT_EQ(p->findChild<QPushButton*>(held->objectName()), held);
        EXPECT_EQ(QApplication::focusWidget(), held);
    };
    QPointer<QPushButton> send = p->findChild<QPushButton*>("crew-alarm-send");
    ASSERT_TRUE(send);
    heldThroughARefresh(send, CrewAlarmPanel::idleRefreshMillis);

    auto sent = finish(AlarmApi::sendAlarm(pia->session.client(), "duty-1", "Briefing now", true));
    ASSERT_NO_THROW(sent->get());
    p->refresh();
    ASSERT_TRUE(spinUntil([&] { return p->lastAlarm().has_value(); }));
    EXPECT_EQ(p->findChild<QPushButton*>("crew-alarm-send"), send.data()) << "the alarm comes beside it";
    QPointer<QPushButton> stop = p->findChild<QPushButton*>("crew-alarm-stop");
    ASSERT_TRUE(stop);
    heldThroughARefresh(stop, CrewAlarmPanel::liveRefreshMillis);
    EXPECT_EQ(p->findChildren<QPushButton*>("crew-alarm-send").size(), 1);
    EXPECT_EQ(p->findChildren<QWidget*>("crew-alarm-member-u-ben").size(), 1);
}

// A crew wider than the panel: its chips go on further rows, each whole and inside the panel.
TEST_F(CrewAlarmPanelTest, TheCrewsChipsWrapOntoRowsThatShowThemWhole)
{
    AlarmTest::seedCrewDuty(*server, "duty-3", "u-pia", "u-ben", clock.nowMillis(),
                            {{"crew.copilot", JsonObject{{"userId", "u-olga"}}},
                             {"crew.doctor", JsonObject{{"userId", "u-someone-with-a-long-name"}}},
                             {"crew.nurse", JsonObject{{"userId", "u-another-one"}}}});
    pia->syncOnce();
    window->resize(360, 400);
    CrewAlarmPanel* p = panel(*pia, "duty-3");
    auto sent = finish(AlarmApi::sendAlarm(pia->session.client(), "duty-3", "Briefing now", true));
    ASSERT_NO_THROW(sent->get());
    p->refresh();
    ASSERT_TRUE(spinUntil([&] { return p->lastAlarm().has_value(); }));
    UiTest::pump();
    // The rows the chips take, each chip whole and inside the panel; the chips' box as tall as
    // its rows.
    const auto rowsShown = [&](const std::string& step) {
        const QList<QFrame*> chips = p->findChildren<QFrame*>(QRegularExpression("^crew-alarm-member-u-"));
        EXPECT_EQ(chips.size(), 4) << step;
        QSet<int> rows;
        int bottom = 0;
        for (const QFrame* chip : chips) {
            const QRect in(chip->mapTo(p, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(p->rect().contains(in)) << step << ' ' << chip->objectName().toStdString() << " inside the panel";
            EXPECT_GE(chip->width(), chip->sizeHint().width()) << step << ' ' << chip->objectName().toStdString() << " whole";
            EXPECT_TRUE(chip->isVisible()) << step;
            rows.insert(in.top());
            bottom = std::max(bottom, chip->geometry().bottom() + 1);
        }
        EXPECT_EQ(p->findChild<QWidget*>("crew-alarm-chips")->height(), bottom) << step;
        return rows.size();
    };
    const qsizetype live = rowsShown("live");
    EXPECT_GE(live, 2) << "on more than one row";
    // Stopped, the chips read shorter and take fewer rows in the same width.
    p->findChild<QPushButton*>("crew-alarm-stop")->click();
    ASSERT_TRUE(spinUntil([&] { return p->lastAlarm()->cancelled(); }));
    UiTest::pump();
    EXPECT_LT(rowsShown("stopped"), live);
}

TEST_F(CrewAlarmPanelTest, APeopleManagerStopsAnyAlarmAndACrewMemberOnlyFollowsIt)
{
    CrewAlarmPanel* own = panel(*olga, "duty-1");
    CrewAlarmPanel* crew = panel(*ben, "duty-1", true, true);
    EXPECT_FALSE(crew->findChild<QPushButton*>("crew-alarm-send")) << "crew other than the captain never send";
    EXPECT_FALSE(crew->isVisible()) << "nothing to show yet";
    EXPECT_TRUE(own->findChild<QPushButton*>("crew-alarm-send")) << "a manager without a seat may send";

    // Pia's alarm, sent from elsewhere: both panels see it at their refresh.
    auto sent = finish(AlarmApi::sendAlarm(pia->session.client(), "duty-1", "Briefing now", true));
    ASSERT_NO_THROW(sent->get());
    own->refresh();
    crew->refresh();
    ASSERT_TRUE(spinUntil([&] { return own->lastAlarm() && crew->lastAlarm(); }));
    EXPECT_TRUE(crew->isVisible());
    EXPECT_FALSE(crew->findChild<QPushButton*>("crew-alarm-stop")) << "a crew member does not stop the captain's alarm";
    auto* stop = own->findChild<QPushButton*>("crew-alarm-stop");
    ASSERT_TRUE(stop);
    stop->click();
    ASSERT_TRUE(spinUntil([&] { return own->lastAlarm()->cancelled(); }));
    EXPECT_TRUE(header(own).endsWith(" · stopped"));
    EXPECT_EQ(chipIcon(own, "u-ben"), "remove_circle_outline") << "he had not answered";
    EXPECT_FALSE(own->findChild<QPushButton*>("crew-alarm-stop"));
    crew->refresh();
    ASSERT_TRUE(spinUntil([&] { return crew->lastAlarm()->cancelled(); }));
}

// Whoever is neither on the duty nor a people manager is never refused the duty's alarms: the
// panel does not ask for them.
TEST_F(CrewAlarmPanelTest, APanelAsksForTheAlarmsOnlyWhoMayReadThem)
{
    auto otto = signedInDevice("otto");
    AlarmTest::grantRoles(server->server(), "u-otto", {"other"}, clock.nowMillis());
    otto->syncOnce();
    server->gate.hold("/api/alarms", "GET");
    // Otto's panel first: had it asked, its question would be at the server before Ben's.
    panel(*otto, "duty-1", false);
    panel(*ben, "duty-1", false);
    EXPECT_TRUE(server->gate.waitHeld()) << "the crew member's panel asks";
    UiTest::pump(5);
    EXPECT_EQ(server->gate.held(), 1) << "asked for alarms it may not read";
    server->gate.open();
}

TEST_F(CrewAlarmPanelTest, AnAlarmOlderThanHalfAnHourIsNoLongerLive)
{
    auto sent = finish(AlarmApi::sendAlarm(pia->session.client(), "duty-1", "Flight: crew to the helicopter", false));
    ASSERT_NO_THROW(sent->get());
    advance(31LL * 60 * 1000);
    CrewAlarmPanel* p = panel(*pia, "duty-1");
    ASSERT_TRUE(spinUntil([&] { return p->lastAlarm().has_value(); }));
    EXPECT_EQ(p->lastAlarm()->waiting(), QStringList{"u-ben"}) << "still waited for";
    EXPECT_FALSE(p->live());
    EXPECT_EQ(p->nextRefreshMillis(), CrewAlarmPanel::idleRefreshMillis);
    EXPECT_FALSE(p->findChild<QPushButton*>("crew-alarm-stop"));
    EXPECT_EQ(chip(p, "u-ben"), "ben") << "no \"app not reachable\" once it is over";
}

TEST_F(CrewAlarmPanelTest, TheServersRefusalForACrewNotOnDutyIsShownAndTheSendIsClosed)
{
    CrewAlarmPanel* p = panel(*pia, "duty-2");
    const int sentBefore = CrewAlarmPanel::sent(pia->repo).count();
    UiTest::MessageLog messages;
    ring(p);
    ASSERT_TRUE(spinUntil([&] { return !messages.messages().isEmpty() && !p->isSending(); }));
    EXPECT_EQ(messages.last().text, "Alarm not sent: The crew of this duty is not on duty now");
    EXPECT_TRUE(messages.last().error);
    EXPECT_FALSE(p->lastAlarm());
    EXPECT_EQ(AlarmSends::inFlight(pia->repo, "duty-2"), 0);
    EXPECT_TRUE(p->findChild<QPushButton*>("crew-alarm-send")->isEnabled());
    EXPECT_EQ(CrewAlarmPanel::sent(pia->repo).count(), sentBefore + 1) << "every panel looks again after a failure too";
}

TEST_F(CrewAlarmPanelTest, APanelClosedWhileItsAlarmGoesOutStillEndsTheSend)
{
    CrewAlarmPanel* p = panel(*pia, "duty-1");
    const int sentBefore = CrewAlarmPanel::sent(pia->repo).count();
    // The server's answer waits until the panel is gone, or it could come before the panel is
    // seen sending.
    server->gate.hold("/api/alarms", "POST");
    ring(p);
    ASSERT_TRUE(server->gate.waitHeld());
    EXPECT_TRUE(p->isSending());
    EXPECT_EQ(AlarmSends::inFlight(pia->repo, "duty-1"), 1) << "the device holds its own ringing back";
    delete p;
    server->gate.open();
    ASSERT_TRUE(spinUntil([&] { return AlarmSends::inFlight(pia->repo, "duty-1") == 0; }));
    auto listed = finish(AlarmApi::dutyAlarms(pia->session.client(), "duty-1"));
    const JsonObject answer = listed->get();
    ASSERT_EQ(answer.at("alarms").as_array().size(), 1u) << "the alarm went out";
    const std::optional<CrewAlarm> alarm = CrewAlarm::fromJson(answer.at("alarms").as_array().front());
    ASSERT_TRUE(alarm);
    EXPECT_TRUE(AlarmSends::ids(pia->repo).contains(alarm->id));
    EXPECT_EQ(CrewAlarmPanel::sent(pia->repo).count(), sentBefore);
}

TEST(CrewAlarmPanelLocal, TheButtonFollowsTheSeatsAndRightsOfTheSignedInPerson)
{
    TodayFixture f;
    f.repo.patch("duty", "d-1", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                                 {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
    f.repo.patch("duty", "d-2", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "night"},
                                 {"crew.commander", JsonObject{{"userId", "u-anna"}}}, {"crew.copilot", JsonObject{{"userId", "u-ben"}}}});
    auto window = UiTest::shownWindow(600, 300);
    auto* l = new QVBoxLayout(window.get());
    struct Case {
        const char* who;
        const char* duty;
        bool button;
        const char* label;
    } cases[] = {
        {"u-anna", "d-1", true, "Alert crew (nobody else on the crew card)"},
        {"u-anna", "d-2", true, "Alert crew"},
        {"u-ben", "d-2", false, ""},
    };
    for (const Case& c : cases) {
        f.signIn(c.who);
        auto* p = new CrewAlarmPanel(f.repo, c.duty, "a-1", true, false);
        l->addWidget(p);
        UiTest::pump();
        auto* button = p->findChild<QPushButton*>("crew-alarm-send");
        EXPECT_EQ(button != nullptr, c.button) << c.who << c.duty;
        EXPECT_EQ(p->isVisible(), c.button) << "no button and no alarm take no room";
        if (button) {
            EXPECT_EQ(button->text(), c.label);
            EXPECT_EQ(button->isEnabled(), QString(c.label) == "Alert crew");
            EXPECT_GE(button->minimumHeight(), 48);
        }
        delete p;
    }
}

TEST(CrewAlarmPanelLocal, TheDutyTabPutsThePanelAndTheReadinessCardOverTheOpenDuty)
{
    TodayFixture f;
    f.repo.patch("duty", "duty:a-1:2024-05-01:day",
                 {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                  {"crew.commander", JsonObject{{"userId", "u-anna"}}}, {"crew.copilot", JsonObject{{"userId", "u-ben"}}}});
    f.signIn("u-anna");
    // A device whose sound output is gone: the alarm could not ring here.
    auto sink = std::make_shared<AlarmTest::FakeSink>();
    struct MuteSink final : AlarmAudioSink {
        bool available() const override { return false; }
        std::optional<float> volume() const override { return std::nullopt; }
        bool playPcm(const AlarmPcm&, bool) override { return false; }
        bool playFile(const QString&, bool) override { return false; }
        void stop() override {}
    };
    auto gone = std::make_shared<MuteSink>();
    AlarmDeviceReadiness readiness(std::make_unique<AlarmDevice>(AlarmDeviceOptions{.sink = gone}));
    auto window = UiTest::shownWindow(900, 1100);
    auto* l = new QVBoxLayout(window.get());
    auto* screen = new TodayScreen(f.repo, &f.prefs, f.clock());
    screen->setAlarmReadiness(&readiness);
    screen->rebuild();
    l->addWidget(screen);
    UiTest::pump();
    auto* panel = screen->findChild<CrewAlarmPanel*>("crew-alarm");
    auto* card = screen->findChild<AlarmReadinessCard*>("alarm-readiness");
    auto* duty = screen->findChild<QWidget*>("duty-card");
    ASSERT_TRUE(panel && card && duty);
    QLayout* column = panel->parentWidget()->layout();
    // A card's place in the page's column (a card may stand inside a builder of its own).
    const auto place = [column](QWidget* w) {
        while (w && w->parentWidget() != column->parentWidget()) w = w->parentWidget();
        return column->indexOf(w);
    };
    EXPECT_LT(place(panel), place(card));
    EXPECT_LT(place(card), place(duty)) << "both at the top of the open duty";
    EXPECT_TRUE(panel->findChild<QPushButton*>("crew-alarm-send")) << "the captain's button, without a last alarm";
    EXPECT_TRUE(card->isVisible());
    // The cause by its name: no sound output, not notifications, and nothing to turn on.
    EXPECT_TRUE(card->findChild<QWidget*>("alarm-readiness-sound"));
    EXPECT_FALSE(card->findChild<QWidget*>("alarm-readiness-notifications"));
    EXPECT_FALSE(card->findChild<QPushButton*>("alarm-readiness-fix-sound"));
    EXPECT_EQ(card->findChild<QLabel*>("alarm-readiness-title")->text(), "Mission alarms cannot ring on this computer");
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/duty_alarm_panel.png")));

    // A device that can play: nothing to warn about.
    AlarmDeviceReadiness ready(std::make_unique<AlarmDevice>(AlarmDeviceOptions{.sink = sink}));
    const std::optional<AlarmReadinessSource::Readiness> answer = [&] {
        std::optional<AlarmReadinessSource::Readiness> out;
        auto done = finish(ready.readiness());
        out = done->get();
        return out;
    }();
    EXPECT_TRUE(AlarmReadinessCard::missing(answer).isEmpty());
    screen->setAlarmReadiness(&ready);
    screen->rebuild();
    UiTest::pump();
    EXPECT_FALSE(screen->findChild<AlarmReadinessCard*>("alarm-readiness")->isVisible());
}
