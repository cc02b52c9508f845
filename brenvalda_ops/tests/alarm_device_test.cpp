// The alarm device on its own: what rings when a stealth and a full alarm meet, the 12 s of a
// stealth alarm, mute, previews, the fallback without sound output, and the tone cache (built-in
// files, downloads that replace older versions, names that may not reach a path). Also the
// service's rules that need no server: its pauses, the sender bookkeeping and what it keeps.
#include "alarm_test_support.h"
#include "devserver_support.h"
#include "services/alarm_service.h"

#include "duty/alarm_tones.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// An alarm device with a hand-driven clock, a recording sink and counters for its callbacks. The
// device is declared last and so destroyed first, while the clock, folder and counters it refers
// to still exist. Its callbacks capture this, so a bench must stay where it was built.
struct DeviceBench {
    ManualClock clock;
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    std::shared_ptr<AlarmTest::FakeSink> sink = std::make_shared<AlarmTest::FakeSink>();
    int raised = 0;
    int alerts = 0;
    std::unique_ptr<AlarmDevice> device;

    // Without a sink the device gets null; the bench's own sink still exists but receives nothing.
    explicit DeviceBench(bool withSink = true)
    {
        device = std::make_unique<AlarmDevice>(AlarmDeviceOptions{.sink = withSink ? sink : nullptr,
                                                                  .raiseWindow = [this] { ++raised; },
                                                                  .alertSound = [this] { ++alerts; },
                                                                  .clock = &clock,
                                                                  .cacheDir = dir->path() + "/alarm_tones"});
    }
    // Decodes the built-in WAV so that it can be compared with the samples the sink got. The
    // result is dereferenced unchecked, so the id must name a built-in tone.
    AlarmPcm tone(const char* id) const { return *AlarmPcm::fromWav(AlarmTones::wav(id)); }
    // Has to stay the same path as the one given to the device above. The bench does not create
    // the folder itself.
    QString cacheDir() const { return dir->path() + "/alarm_tones"; }
};

} // namespace

TEST(AlarmDevice, AStealthAlarmNeverInterruptsAFullOneAndAFullOneReplacesAStealthOne)
{
    DeviceBench b;
    // The first argument is the stealth flag. The checks below show the tones used when none was
    // chosen: tone1 for a full alarm, tone4 for a stealth one.
    b.device->start(false, "Crew to the helicopter", "Mission alarm");
    ASSERT_EQ(b.sink->plays.size(), 1u);
    EXPECT_EQ(b.sink->plays[0].pcm, b.tone("tone1"));
    EXPECT_EQ(b.raised, 1);
    b.device->start(true, "Quiet", "Mission alarm");
    EXPECT_EQ(b.sink->plays.size(), 1u) << "the full alarm goes on unchanged";
    EXPECT_FALSE(b.device->isStealth());
    EXPECT_EQ(b.raised, 1) << "no raise for the stealth one";
    b.device->start(false, "Again", "Mission alarm");
    EXPECT_EQ(b.sink->plays.size(), 1u) << "started again it keeps its sound";
    EXPECT_EQ(b.raised, 2) << "and raises the window again";
    b.device->stop();
    EXPECT_FALSE(b.sink->playing);

    b.device->start(true, "Quiet", "Mission alarm");
    EXPECT_TRUE(b.device->isStealth());
    EXPECT_EQ(b.sink->plays.back().pcm, b.tone("tone4"));
    b.device->start(false, "Full", "Mission alarm");
    EXPECT_FALSE(b.device->isStealth());
    EXPECT_EQ(b.sink->plays.back().pcm, b.tone("tone1"));
    EXPECT_EQ(b.raised, 3);
    // The full alarm took over at the very moment the stealth one began, so a stealth timer still
    // running would fire exactly here and silence it.
    b.clock.advance(AlarmDevice::stealthMillis);
    EXPECT_TRUE(b.sink->playing) << "the stealth timer went with the stealth sound";
}

TEST(AlarmDevice, AStealthAlarmSoundsTwelveSecondsEachTimeItStarts)
{
    DeviceBench b;
    b.device->start(true, "Quiet", "Mission alarm");
    // Both sides of the limit are checked: one millisecond before it the tone still sounds, and on
    // it the tone stops.
    b.clock.advance(AlarmDevice::stealthMillis - 1);
    EXPECT_TRUE(b.sink->playing);
    b.clock.advance(1);
    EXPECT_FALSE(b.sink->playing);
    EXPECT_FALSE(b.device->isRinging());
    // A stealth alarm that ran out leaves nothing behind that would block the next start, which
    // gives the sink a second play.
    b.device->start(true, "Quiet", "Mission alarm");
    EXPECT_TRUE(b.sink->playing);
    EXPECT_EQ(b.sink->plays.size(), 2u);
    EXPECT_EQ(b.raised, 0) << "the window is never touched";
}

TEST(AlarmDevice, MuteStopsAtOnceAndEndingItRestartsNothing)
{
    DeviceBench b;
    b.device->start(false, "x", "Mission alarm");
    // The argument is in minutes: 30 gives an end 1,800,000 ms from now.
    b.device->mute(30);
    EXPECT_FALSE(b.sink->playing);
    ASSERT_TRUE(b.device->mutedUntil());
    EXPECT_EQ(b.device->mutedUntil()->toMSecsSinceEpoch(), b.clock.nowMillis() + 30 * 60'000);
    b.device->start(false, "x", "Mission alarm");
    EXPECT_FALSE(b.sink->playing) << "silent while muted";
    // Zero minutes ends a running mute instead of setting a new one. The alarm started while muted
    // was not queued, so there is nothing to resume.
    b.device->mute(0);
    EXPECT_FALSE(b.device->isMuted());
    EXPECT_FALSE(b.sink->playing) << "ending the mute starts nothing by itself";
    b.device->mute(30);
    // The end itself is no longer muted: after exactly 30 minutes the device is free, and
    // mutedUntil is empty again.
    b.clock.advance(30 * 60'000);
    EXPECT_FALSE(b.device->isMuted()) << "the mute runs out";
    EXPECT_FALSE(b.device->mutedUntil());
}

TEST(AlarmDevice, APreviewWaitsWhileSomethingRingsAndEndsAfterEightSeconds)
{
    DeviceBench b;
    b.device->start(false, "x", "Mission alarm");
    // The task completes normally even though the preview is turned down, so the refusal shows
    // just in isPreviewing and in the missing test time.
    auto ringing = finish(b.device->preview(nullptr, "tone2"));
    ASSERT_TRUE(ringing->done);
    EXPECT_FALSE(b.device->isPreviewing());
    EXPECT_FALSE(b.device->readinessInfo().lastTestAt);
    b.device->stop();

    auto preview = finish(b.device->preview(nullptr, "tone2"));
    ASSERT_TRUE(preview->done);
    EXPECT_TRUE(b.device->isPreviewing());
    // A preview plays its tone once instead of looping it.
    EXPECT_FALSE(b.sink->plays.back().loop);
    EXPECT_EQ(b.sink->plays.back().pcm, b.tone("tone2"));
    const AlarmReadinessInfo ready = b.device->readinessInfo();
    EXPECT_TRUE(ready.canPlay);
    EXPECT_EQ(ready.volume, 0.8f);
    ASSERT_TRUE(ready.lastTestAt);
    // A preview that really played is recorded as the last test, at the clock's time; the one
    // turned down above left this empty.
    EXPECT_EQ(ready.lastTestAt->toMSecsSinceEpoch(), b.clock.nowMillis());
    b.clock.advance(AlarmDevice::previewMillis);
    EXPECT_FALSE(b.device->isPreviewing());
    EXPECT_FALSE(b.sink->playing);

    // An alarm ends a preview.
    finish(b.device->preview(nullptr, "tone3"));
    ASSERT_TRUE(b.device->isPreviewing());
    // The rule is one-sided: a ringing alarm keeps a preview out, but a preview has to give way to
    // an alarm.
    b.device->start(false, "x", "Mission alarm");
    EXPECT_FALSE(b.device->isPreviewing());
    EXPECT_TRUE(b.sink->playing);
}

TEST(AlarmDevice, WithoutSoundOutputItRingsTheAlertSoundEvery1200Ms)
{
    DeviceBench b(false);
    b.device->start(false, "x", "Mission alarm");
    // The first alert comes with the start itself and not after one period, so three periods later
    // the count is 1 + 3 = 4.
    EXPECT_EQ(b.alerts, 1);
    EXPECT_EQ(b.raised, 1) << "seen, whatever can be heard";
    b.clock.advance(3 * AlarmDevice::fallbackPeriodMillis);
    EXPECT_EQ(b.alerts, 4);
    b.device->stop();
    // Five more periods without an alert show that stop also ends the repeating timer.
    b.clock.advance(5 * AlarmDevice::fallbackPeriodMillis);
    EXPECT_EQ(b.alerts, 4);
    EXPECT_FALSE(b.device->readinessInfo().canPlay);
    EXPECT_FALSE(b.device->readinessInfo().problem.isEmpty());
}

TEST(AlarmDevice, ASinkThatRefusesStillBringsTheWindowForwardForAFullAlarm)
{
    DeviceBench b;
    b.sink->refuse = true;
    b.device->start(true, "x", "Mission alarm");
    // A refused play leaves the device not ringing. That matters for the last start below: a
    // device that believed it was ringing would treat it as a repeat and keep a sound that never
    // began.
    EXPECT_FALSE(b.device->isRinging());
    EXPECT_EQ(b.raised, 0) << "a stealth alarm never touches the window";
    b.device->start(false, "x", "Mission alarm");
    EXPECT_FALSE(b.device->isRinging());
    EXPECT_EQ(b.raised, 1) << "nothing to hear, but the alarm is seen";
    b.sink->refuse = false;
    b.device->start(false, "x", "Mission alarm");
    EXPECT_TRUE(b.device->isRinging()) << "the next start tries again";
    EXPECT_EQ(b.raised, 2);
}

TEST(AlarmDevice, WithoutServerTheBuiltInToneIsWrittenOnceAndAnExistingFileServes)
{
    DeviceBench b;
    // The null client stands for having no server, so the tone has to come from the built-in set.
    auto first = finish(b.device->cached(nullptr, "tone1"));
    const std::optional<QString> path = first->get();
    ASSERT_TRUE(path);
    // File names are built from the tone id and a version, with "builtin" in the place of the
    // version for a sound that was not downloaded.
    EXPECT_EQ(*path, b.cacheDir() + "/alarm_tone_tone1_builtin.wav");
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), AlarmTones::wav("tone1"));
    file.close();

    // A file of the tone already there is the one used.
    QFile other(b.cacheDir() + "/alarm_tone_tone3_7.mp3");
    // The folder exists by now because caching tone1 created it. The content is deliberately no
    // WAV, so decoding it to samples cannot work later in the test.
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a wav");
    other.close();
    auto third = finish(b.device->cached(nullptr, "tone3"));
    EXPECT_EQ(third->get(), b.cacheDir() + "/alarm_tone_tone3_7.mp3");

    // A tone id that names no tone never reaches a file name.
    for (const char* id : {"../../etc/passwd", "tone9", "tone1/x", ""})
        EXPECT_FALSE(finish(b.device->cached(nullptr, id))->get()) << id;

    // A file that is no WAV is handed over as a file; the device rings it.
    auto using3 = finish(b.device->useTone(nullptr, "tone3", "tone4"));
    // useTone takes the tone for full alarms first and the one for stealth alarms second, so the
    // full alarm below rings tone3.
    ASSERT_TRUE(using3->done);
    b.device->start(false, "x", "Mission alarm");
    // The sink gets a path here, where a readable WAV would reach it as samples.
    EXPECT_EQ(b.sink->plays.back().file, b.cacheDir() + "/alarm_tone_tone3_7.mp3");
    EXPECT_TRUE(b.sink->plays.back().loop);
}

TEST(AlarmDevice, NamePartsOfToneFilesAreWhitelisted)
{
    // Letters, digits, dots, hyphens and underscores pass, but two dots in a row do not, even
    // inside a name. Separators of either kind, colons, spaces and quotes are refused, and so are
    // an empty part and an overlong one.
    const struct {
        const char* part;
        bool ok;
    } cases[] = {{"tone1", true}, {"3", true}, {"v1.2-b_3", true}, {"..", false}, {"a..b", false}, {"a/b", false},
                 {"a\\b", false}, {"c:", false}, {"a b", false}, {"a\"b", false}, {"", false},
                 {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}};
    for (const auto& c : cases) EXPECT_EQ(AlarmDevice::safeNamePart(c.part), c.ok) << c.part;
}

TEST_F(DevServerTest, ADownloadedToneReplacesTheOlderFilesOfThatToneOnly)
{
    auto ben = signedInDevice("ben");
    {
        // The inner block gives the database lock back before the device sends its requests, which
        // the server may need that lock to answer.
        auto db = server->server().database().lock();
        // Version and extension from this entry form the cached name: version 3 and wav give
        // alarm_tone_tone2_3.wav.
        DevServer::writeMeta(db, "alarmTone:tone2", R"({"name":"horn.wav","version":3,"ext":"wav"})");
        // The stored sound for tone2 is that of tone5, so the last check can tell the download
        // from the built-in tone2.
        DevServer::writeMeta(db, "alarmToneData:tone2", AlarmTones::wav("tone5").toBase64().toStdString());
    }
    DeviceBench b;
    QDir().mkpath(b.cacheDir());
    // Two files of tone2, an older version and a built-in copy, must both go; the tone3 file must
    // survive the clean-up.
    for (const char* name : {"alarm_tone_tone2_1.wav", "alarm_tone_tone2_builtin.wav", "alarm_tone_tone3_1.wav"}) {
        QFile f(b.cacheDir() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    auto got = finish(b.device->cached(ben->session.client(), "tone2"));
    EXPECT_EQ(got->get(), b.cacheDir() + "/alarm_tone_tone2_3.wav");
    EXPECT_EQ(QDir(b.cacheDir()).entryList(QDir::Files, QDir::Name),
              QStringList({"alarm_tone_tone2_3.wav", "alarm_tone_tone3_1.wav"}));
    // The same version is not fetched again.
    auto again = finish(b.device->cached(ben->session.client(), "tone2"));
    EXPECT_EQ(again->get(), b.cacheDir() + "/alarm_tone_tone2_3.wav");

    // A tone the company kept built-in comes from the server as its built-in sound, under the
    // version its list names.
    auto builtin = finish(b.device->cached(ben->session.client(), "tone1"));
    // For a tone that was never replaced the version is 0, so its name differs from the "builtin"
    // one written without a server.
    EXPECT_EQ(builtin->get(), b.cacheDir() + "/alarm_tone_tone1_0.wav");
    QFile kept(b.cacheDir() + "/alarm_tone_tone1_0.wav");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), AlarmTones::wav("tone1"));

    auto using2 = finish(b.device->useTone(ben->session.client(), "tone2", "tone4"));
    ASSERT_TRUE(using2->done);
    b.device->start(false, "x", "Mission alarm");
    // The whole path in one check: the download is cached, read back from its file, decoded and
    // handed to the sink as samples.
    EXPECT_EQ(b.sink->plays.back().pcm, b.tone("tone5")) << "the company's replaced tone rings";
}

TEST(AlarmService, PausesGrowBy2SecondsUpTo30AndA401Waits30)
{
    // Indexed by n - 1, because the count of failures starts at 1.
    const std::int64_t expected[] = {2'000, 4'000, 6'000, 8'000, 10'000, 12'000, 14'000, 16'000, 18'000, 20'000};
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(AlarmService::pauseAfter(n, false), expected[n - 1]) << n;
    // The pause is n times 2 seconds, capped: 14 gives 28 s, 15 reaches the cap at 30 s, and 40
    // would give 80 s but stays at 30.
    EXPECT_EQ(AlarmService::pauseAfter(14, false), 28'000);
    EXPECT_EQ(AlarmService::pauseAfter(15, false), 30'000);
    EXPECT_EQ(AlarmService::pauseAfter(40, false), 30'000);
    // With the 401 flag the first failure already waits the full 30 s instead of 2.
    EXPECT_EQ(AlarmService::pauseAfter(1, true), 30'000);
}

TEST(AlarmService, SendsAreCountedPerDutyAndEndsWithoutBeginStoreNothing)
{
    auto dir = makeTestDir();
    Repo repo(RepoOptions{.path = dir->filePath("a.db")});
    // begin returns how many sends of that duty are now under way, this one included.
    EXPECT_EQ(AlarmSends::begin(repo, "duty-x"), 1);
    EXPECT_EQ(AlarmSends::begin(repo, "duty-x"), 2);
    // Ending with no id lowers the count but records nothing; ending with an id, as below, also
    // adds it to the known ids.
    AlarmSends::end(repo, "duty-x", std::nullopt);
    EXPECT_EQ(AlarmSends::inFlight(repo, "duty-x"), 1);
    AlarmSends::end(repo, "duty-x", QStringLiteral("alarm-sent-1"));
    EXPECT_EQ(AlarmSends::inFlight(repo, "duty-x"), 0);
    EXPECT_TRUE(AlarmSends::ids(repo).contains("alarm-sent-1"));
    // An end with no matching begin leaves the count at 0 and does not take it below.
    AlarmSends::end(repo, "duty-never", std::nullopt);
    EXPECT_EQ(AlarmSends::inFlight(repo, "duty-never"), 0);
}

TEST(AlarmService, KeepsTheNewestHundredAnsweredIdsAndEveryPendingAck)
{
    ManualClock clock;
    auto dir = makeTestDir();
    Repo repo(RepoOptions{.path = dir->filePath("a.db"), .wall = [&clock] { return clock.nowMillis(); }});
    MemorySecretStore secrets;
    Session session(repo, SessionOptions{.secrets = &secrets, .clock = &clock});
    QStringList old;
    // Five more than the hundred that are kept, so trimming has something to remove.
    for (int i = 0; i < 105; ++i) old << QStringLiteral("old-%1").arg(i);
    // Both lists are stored before the service exists, so that it finds them when it starts.
    repo.setMeta(AlarmService::answeredKey, old.join(','));
    repo.setMeta(AlarmService::pendingKey, QStringLiteral("p1,,p2"));
    AlarmTest::FakeSink* sink = nullptr;
    // Declared before the service so that the folders are destroyed after it, while it may still
    // use its tone cache.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    AlarmService service(session, repo, AlarmTest::options(clock, folders, &sink));
    service.start();
    pump();
    // Restoring does not trim; the surplus stays until the next answer is stored.
    EXPECT_EQ(service.answered().list().size(), 105) << "restored as stored";
    EXPECT_EQ(service.pendingAcks().list(), QStringList({"p1", "p2"})) << "empty pieces dropped";

    CrewAlarm alarm;
    alarm.id = "new-1";
    auto answered = finish(service.answer(alarm));
    ASSERT_TRUE(answered->done);
    // 105 restored ids and the new one make 106, so the six oldest, old-0 to old-5, are dropped
    // and old-6 is now first.
    const QStringList kept = repo.metaText(AlarmService::answeredKey)->split(',');
    ASSERT_EQ(kept.size(), 100);
    EXPECT_EQ(kept.first(), "old-6") << "the oldest went";
    EXPECT_EQ(kept.last(), "new-1");
    // The new id joins the end of the waiting list, and the two restored ones stay in front of it.
    EXPECT_EQ(repo.metaText(AlarmService::pendingKey), "p1,p2,new-1") << "no server: it waits";
}
