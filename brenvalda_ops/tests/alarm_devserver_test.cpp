// Crew alarms between devices through the stand-in server: the operation centre's desk (a
// people manager) raises one for a duty's crew,
// the crew member's alarm service hears it within one turn of its long poll, lays the alarm
// screen over the page and rings the tone (a recording sink checks the samples), and "On my
// way" reaches the sender as the crew member's answer. Acknowledgements made offline wait in
// the store and go out before the next wait.
#include "alarm_test_support.h"
#include "devserver_support.h"
#include "services/alarm_api.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui_test_support.h"

#include "duty/alarm_tones.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class AlarmDevServerTest : public DevServerTest {
protected:
    void SetUp() override
    {
        // On disk, so that a restarted server still knows the accounts.
        folders.push_back(makeTestDir());
        server = makeServer(folders.back()->path().toStdString());
        olga = signedInDevice("olga");
        ben = signedInDevice("ben");
        // Olga works at the operations centre and manages people; Pia captains the duty.
        AlarmTest::grantRoles(server->server(), "u-olga", {"coc", "management"}, clock.nowMillis());
        AlarmTest::seedCrewDuty(*server, "duty-1", "u-pia", "u-ben", clock.nowMillis());
        olga->syncOnce();
        ben->syncOnce();
    }

    JsonObject send(const QString& dutyId, const QString& text, bool stealth = false)
    {
        auto done = finish(AlarmApi::sendAlarm(olga->session.client(), dutyId, text, stealth));
        return done->get();
    }

    std::shared_ptr<Device> olga;
    std::shared_ptr<Device> ben;
};

} // namespace

TEST_F(AlarmDevServerTest, AnAlarmRingsOnTheCrewDeviceAndItsAnswerReachesTheSender)
{
    AlarmTest::FakeSink* sink = nullptr;
    int raised = 0;
    AlarmServiceOptions options = AlarmTest::options(clock, folders, &sink, &raised);
    auto window = UiTest::shownWindow(800, 700);
    auto* layout = new QVBoxLayout(window.get());
    auto* page = new QLabel(QStringLiteral("Today"));
    auto* overlay = new AlarmOverlay(ben->session, ben->repo, page, std::move(options));
    layout->addWidget(overlay);
    UiTest::pump();
    AlarmService& service = overlay->service();
    EXPECT_EQ(AlarmService::current(ben->repo), &service);
    ASSERT_TRUE(spinUntil([&] { return server->server().alarms().room().waiters() == 1; }));
    EXPECT_FALSE(overlay->showsAlarm());

    const JsonObject sent = send(QStringLiteral("duty-1"), QStringLiteral("HEMS mission: get ready to take off"));
    const std::optional<CrewAlarm> alarm = CrewAlarm::fromJson(sent.at("alarm"));
    ASSERT_TRUE(alarm);
    EXPECT_EQ(alarm->recipients, QStringList({"u-pia", "u-ben"})) << "the duty's crew";
    EXPECT_EQ(alarm->byId, "u-olga");

    // One answer of the waiting request brings it: the screen covers the page and the tone rings.
    ASSERT_TRUE(spinUntil([&] { return overlay->showsAlarm(); }));
    EXPECT_EQ(service.answers(), 1) << "one turn of the long poll";
    ASSERT_EQ(service.ringing().size(), 1);
    EXPECT_EQ(service.ringing().front().id, alarm->id);
    EXPECT_EQ(overlay->screen()->geometry(), overlay->rect());
    UiTest::pump();
    EXPECT_EQ(overlay->findChild<QLabel*>(QStringLiteral("alarm-heading"))->text(), "MISSION ALARM");
    EXPECT_EQ(overlay->findChild<QLabel*>(QStringLiteral("alarm-text"))->text(), "HEMS mission: get ready to take off");
    EXPECT_TRUE(overlay->findChild<QLabel*>(QStringLiteral("alarm-from"))->text().startsWith("From olga · "));
    EXPECT_EQ(overlay->findChild<QLabel*>(QStringLiteral("alarm-where"))->text(), "HEMS Base Nord · Day");
    ASSERT_NE(sink, nullptr);
    ASSERT_FALSE(sink->plays.empty());
    const AlarmTest::FakeSink::Play& play = sink->plays.back();
    EXPECT_TRUE(play.loop);
    const std::optional<AlarmPcm> classic = AlarmPcm::fromWav(AlarmTones::wav("tone1"));
    ASSERT_TRUE(classic);
    EXPECT_EQ(play.pcm, *classic) << "the built-in classic tone, sample for sample";
    EXPECT_EQ(play.pcm.sampleRate, AlarmTones::sampleRate);
    EXPECT_TRUE(sink->playing);
    EXPECT_GE(raised, 1) << "the window comes to the front";
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/alarm_screen.png")));

    // "On my way": the screen goes, the tone stops and the server holds Ben's answer.
    auto* answer = overlay->findChild<QPushButton*>(QStringLiteral("alarm-answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->text(), "On my way");
    QTest::mouseClick(answer, Qt::LeftButton);
    EXPECT_FALSE(overlay->showsAlarm());
    EXPECT_FALSE(sink->playing);
    ASSERT_TRUE(spinUntil([&] { return service.pendingAcks().isEmpty(); }));
    EXPECT_TRUE(service.answered().contains(alarm->id));

    auto listed = finish(AlarmApi::dutyAlarms(olga->session.client(), QStringLiteral("duty-1")));
    const JsonObject duty = listed->get();
    const std::optional<CrewAlarm> seen = CrewAlarm::fromJson(duty.at("alarms").as_array().at(0));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->ackedBy(QStringLiteral("u-ben")));
    EXPECT_EQ(seen->waiting(), QStringList{"u-pia"}) << "the captain has not answered yet";
    bool listening = false;
    for (const Json& id : duty.at("listening").as_array()) listening = listening || id == Json("u-ben");
    EXPECT_TRUE(listening) << "Ben's device keeps its wait open";
    delete overlay;
    EXPECT_EQ(AlarmService::current(ben->repo), nullptr);
}

TEST_F(AlarmDevServerTest, AnAcknowledgementMadeOfflineIsSentBeforeTheNextWait)
{
    AlarmTest::FakeSink* sink = nullptr;
    const std::string alarmId(send(QStringLiteral("duty-1"), QStringLiteral("Briefing now")).at("alarm").at("id").as_string());
    {
        AlarmService first(ben->session, ben->repo, AlarmTest::options(clock, folders, &sink));
        first.start();
        ASSERT_TRUE(spinUntil([&] { return first.ringing().size() == 1; }));
        // The server goes; the answer stays pending in the store.
        server->stop();
        auto answering = finish(first.answer(first.ringing().front()));
        ASSERT_TRUE(answering->done);
        EXPECT_EQ(first.pendingAcks().list(), QStringList{QString::fromStdString(alarmId)});
        EXPECT_EQ(ben->repo.metaText(AlarmService::pendingKey), QString::fromStdString(alarmId));
        first.dispose();
        server->restart();
    }
    // The data set was in memory: the restarted server no longer knows the alarm, so the ack
    // that the next service sends first is answered 404 and dropped; nothing rings again.
    AlarmService second(ben->session, ben->repo, AlarmTest::options(clock, folders, &sink));
    second.start();
    ASSERT_TRUE(spinUntil([&] { return second.answers() >= 1 || second.pendingAcks().isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return second.pendingAcks().isEmpty(); }));
    EXPECT_TRUE(second.answered().contains(QString::fromStdString(alarmId))) << "restored from the store";
    EXPECT_TRUE(second.ringing().isEmpty());
    EXPECT_EQ(ben->repo.metaText(AlarmService::pendingKey), QString());
}

TEST_F(AlarmDevServerTest, TheSendersOwnDeviceIsNotRungAndAStealthAlarmSoundsTwelveSeconds)
{
    AlarmTest::FakeSink* olgaSink = nullptr;
    AlarmTest::FakeSink* benSink = nullptr;
    int raised = 0;
    AlarmService own(olga->session, olga->repo, AlarmTest::options(clock, folders, &olgaSink));
    AlarmService crew(ben->session, ben->repo, AlarmTest::options(clock, folders, &benSink, &raised));
    own.start();
    crew.start();
    ASSERT_TRUE(spinUntil([&] { return server->server().alarms().room().waiters() == 2; }));
    const std::string id(send(QStringLiteral("duty-1"), QStringLiteral("Quiet"), true).at("alarm").at("id").as_string());
    ASSERT_TRUE(spinUntil([&] { return crew.ringing().size() == 1 && own.answers() >= 1; }));
    EXPECT_TRUE(own.ringing().isEmpty());
    EXPECT_TRUE(own.answered().contains(QString::fromStdString(id)));
    EXPECT_TRUE(olgaSink->plays.empty());

    EXPECT_TRUE(crew.device().isStealth());
    EXPECT_TRUE(benSink->playing);
    EXPECT_EQ(benSink->plays.back().pcm, *AlarmPcm::fromWav(AlarmTones::wav("tone4"))) << "the quiet tone";
    EXPECT_EQ(raised, 0) << "a stealth alarm leaves the window alone";
    clock.advance(AlarmDevice::stealthMillis);
    EXPECT_FALSE(benSink->playing);
    EXPECT_EQ(crew.ringing().size(), 1) << "still listed while it is not answered";
}
