// Calls between devices of one process through the stand-in server: the caller's device
// rings the other, the answer connects them, sound and pictures flow both ways over loopback
// (counted on the receiving side), and hanging up releases every connection and source. A
// third device joins a base call as a listener; a call nobody answers ends by itself.

#include "alarm_test_support.h"
#include "devserver_support.h"
#include "services/call_gst_media.h"
#include "services/call_service.h"

#include "comms/comms.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// One signed-in device with media and a call service of its own. Several live side by side in a
// test and reach each other through the server.
struct CallDevice {
    CallDevice(std::shared_ptr<Device> d, ManualClock& clock)
        : device(std::move(d)),
          media(CallGstMediaOptions{.testSources = true, .playRemoteAudio = false}),
          service(device->session, [this] { return device->repo.userId(); }, media, clock)
    {
        // Starts the service's polling, which allWaiting counts at the server.
        service.start();
    }

    int framesFrom(const QString& otherDevice) const
    {
        // A device without a renderer counts as zero pictures, so a wait can name a device before
        // it is connected, or one that sends no picture.
        const std::shared_ptr<CallRenderer> renderer = service.remoteRenderers().value(otherDevice);
        return renderer ? renderer->frames() : 0;
    }

    // The order of these members matters: the service is built on the session and the media, so it
    // comes last, which also makes it the first to be destroyed.
    std::shared_ptr<Device> device;
    CallGstMedia media;
    CallService service;
};

class CallDevServerTest : public DevServerTest {
protected:
    void SetUp() override
    {
        // Skipping here returns before the server is set up and the test body does not run, but
        // gtest still calls TearDown.
        if (const QStringList missing = CallGstMedia::missingElements(); !missing.isEmpty())
            GTEST_SKIP() << "GStreamer elements missing: " << missing.join(", ").toStdString();
        DevServerTest::SetUp();
    }
    void TearDown() override
    {
        // The devices hold services that use the server and the clock, so they go before the base
        // class takes those down.
        devices.clear();
        DevServerTest::TearDown();
    }

    CallDevice& callDevice(const std::string& name)
    {
        // Each device sits behind a pointer, so the references handed out stay good when the
        // vector grows and the service's lambda keeps a valid this.
        devices.push_back(std::make_unique<CallDevice>(signedInDevice(name), clock));
        return *devices.back();
    }

    // The polls of all devices wait at the server.
    void allWaiting()
    {
        // The count must match exactly, one poll for each device made so far, so this is called
        // after the last callDevice.
        ASSERT_TRUE(spinUntil([&] { return server->server().calls().room().waiters() == int(devices.size()); }));
    }

    // Media runs in real time; the set-up through the server takes a while on a busy machine.
    bool runMediaUntil(const std::function<bool()>& condition) { return spinUntil(condition, 30'000); }

    // Who is connected to whom, with the pictures and sounds each has had: the message of a wait
    // that ran out.
    std::string mediaState() const
    {
        // Gtest evaluates a streamed message just when the check fails, so this text describes the
        // state after the wait has run out.
        QStringList lines;
        for (const auto& d : devices) {
            QStringList peers;
            for (const QString& other : d->service.peers().keys())
                peers << other.left(8) + QStringLiteral(": %1 pictures").arg(d->framesFrom(other));
            lines << d->service.deviceId().left(8) + QStringLiteral(" (%1 sounds in) -> ").arg(d->media.counts().audioReceived.load()) +
                         peers.join(QStringLiteral(", "));
        }
        return lines.join(QStringLiteral("; ")).toStdString();
    }

    std::vector<std::unique_ptr<CallDevice>> devices;
};

TEST_F(CallDevServerTest, AVideoCallRingsConnectsCarriesBothWaysAndHangsUpClean)
{
    CallDevice& anna = callDevice("anna");
    CallDevice& bert = callDevice("bert");
    CallDevice& carl = callDevice("carl");
    allWaiting();

    // The result is an optional error text: no value means that the call was started.
    auto started = finish(anna.service.startCall(std::nullopt, ChatIds::direct("u-anna", "u-bert"), true));
    ASSERT_EQ(started->get(), std::nullopt);
    ASSERT_TRUE(anna.service.current());
    EXPECT_FALSE(anna.service.incoming()) << "never offered one's own call";

    ASSERT_TRUE(spinUntil([&] { return bert.service.incoming().has_value(); })) << "Bert's device rings";
    const CallInfo offered = *bert.service.incoming();
    EXPECT_EQ(offered.by(), "u-anna");
    EXPECT_TRUE(offered.video());
    EXPECT_FALSE(bert.service.listenOnly(offered));
    // Wait until all three polls are back at the server. Before that, Carl's missing ring could
    // simply mean that his device had not heard yet.
    ASSERT_TRUE(spinUntil([&] { return server->server().calls().room().waiters() == 3; }));
    EXPECT_FALSE(carl.service.incoming()) << "outside the chat nobody else rings";

    auto answered = finish(bert.service.answer(offered, false));
    ASSERT_EQ(answered->get(), std::nullopt);
    const QString annaDevice = anna.service.deviceId();
    const QString bertDevice = bert.service.deviceId();
    // Asks for several pictures and sounds in both directions, since a single one would not show a
    // steady flow. An early stop in any direction runs into the time limit.
    ASSERT_TRUE(runMediaUntil([&] {
        return anna.framesFrom(bertDevice) > 2 && bert.framesFrom(annaDevice) > 2 && anna.media.counts().audioReceived > 5 &&
               bert.media.counts().audioReceived > 5;
    })) << "anna got " << anna.media.counts().videoReceived << " pictures, " << anna.media.counts().audioReceived
        << " sounds; bert " << bert.media.counts().videoReceived << ", " << bert.media.counts().audioReceived;
    // Peers are keyed by device and not by user.
    EXPECT_EQ(anna.service.peers().keys(), QStringList{bertDevice});
    EXPECT_EQ(bert.service.peers().keys(), QStringList{annaDevice});
    EXPECT_EQ(anna.service.current()->members().size(), 2);
    const QImage picture = bert.service.remoteRenderers().value(annaDevice)->frame();
    EXPECT_EQ(picture.size(), QSize(640, 480));

    // Muted, Anna sends no more sound; Bert keeps receiving her pictures.
    anna.service.toggleMute();
    // A block already on its way still goes: the count is taken once a few more of her
    // pictures have come through, measured by the media's own pace rather than a time.
    const int picturesAtMute = bert.framesFrom(annaDevice);
    ASSERT_TRUE(runMediaUntil([&] { return bert.framesFrom(annaDevice) > picturesAtMute + 3; }));
    const int soundsSent = anna.media.counts().audioSent;
    const int picturesBefore = bert.framesFrom(annaDevice);
    // If Anna mutes at picture 10, her sounds are counted at 14 or later and must be unchanged
    // four pictures on. The pictures still arriving show that the connection is alive, so the
    // steady count is due to the mute.
    ASSERT_TRUE(runMediaUntil([&] { return bert.framesFrom(annaDevice) > picturesBefore + 3; }));
    EXPECT_EQ(anna.media.counts().audioSent, soundsSent);

    auto hungUp = finish(anna.service.hangUp());
    ASSERT_TRUE(hungUp->done);
    EXPECT_FALSE(anna.service.current());
    // Bert's device learns of the end through the server, so this is waited for, while Anna's own
    // state is checked straight after hanging up.
    ASSERT_TRUE(spinUntil([&] { return !bert.service.current(); })) << "the call ended for Bert too";
    EXPECT_TRUE(bert.service.peers().isEmpty());
    // These counters are static and cover every device in the process, so zero means that neither
    // side has left anything open.
    EXPECT_EQ(CallGstMedia::openPeers(), 0);
    EXPECT_EQ(CallGstMedia::runningSources(), 0);
    EXPECT_FALSE(bert.service.incoming());
}

TEST_F(CallDevServerTest, AThirdDeviceJoinsABaseCallAsAListener)
{
    CallDevice& olga = callDevice("olga");
    CallDevice& pia = callDevice("pia");
    CallDevice& ben = callDevice("ben");
    // Puts Pia and Ben on duty at base-1. This has to be in the store before the call starts,
    // because the list of people to ring comes from it.
    AlarmTest::seedCrewDuty(*server, "duty-1", "u-pia", "u-ben", clock.nowMillis(), JsonObject{{"baseId", "base-1"}});
    // The office, in every base's chat, calls the base.
    store("u-olga", "user", {{"roles", JsonArray{"secretary"}}});
    allWaiting();

    // A base call names the base and no chat, the other way round from a direct call.
    auto started = finish(olga.service.startCall(QStringLiteral("base-1"), std::nullopt, true));
    ASSERT_EQ(started->get(), std::nullopt);
    EXPECT_EQ(olga.service.current()->ring(), QStringList({"u-pia", "u-ben"})) << "the base's crew on duty";
    ASSERT_TRUE(spinUntil([&] { return pia.service.incoming() && ben.service.incoming(); }));
    EXPECT_FALSE(pia.service.listenOnly(*pia.service.incoming())) << "before an answer the crew may answer";

    auto piaJoined = finish(pia.service.answer(*pia.service.incoming(), false));
    ASSERT_EQ(piaJoined->get(), std::nullopt);
    // Ben's device has to hear of Pia's answer first: until then it would still treat him as crew
    // who may answer.
    ASSERT_TRUE(spinUntil([&] { return ben.service.incoming() && ben.service.incoming()->answered(); }));
    EXPECT_TRUE(ben.service.listenOnly(*ben.service.incoming())) << "answered: the rest may only listen";
    // The second argument says whether to join just to listen. The same call that is refused with
    // false is accepted with true below.
    auto refused = finish(ben.service.answer(*ben.service.incoming(), false));
    EXPECT_EQ(refused->get(), QStringLiteral("you may only listen to this call"));
    EXPECT_FALSE(ben.service.current());

    auto benJoined = finish(ben.service.answer(*ben.service.incoming(), true));
    ASSERT_EQ(benJoined->get(), std::nullopt);
    const QString o = olga.service.deviceId();
    const QString p = pia.service.deviceId();
    const QString b = ben.service.deviceId();
    // No picture from Ben is waited for, as a listener sends none. He still counts as a peer,
    // which is why Olga and Pia must each reach two connections.
    ASSERT_TRUE(runMediaUntil([&] {
        return olga.framesFrom(p) > 1 && pia.framesFrom(o) > 1 && ben.framesFrom(o) > 1 && ben.framesFrom(p) > 1 &&
               olga.service.peers().size() == 2 && pia.service.peers().size() == 2;
    })) << mediaState();
    EXPECT_EQ(ben.service.peers().size(), 2) << "one connection to every other device";
    EXPECT_FALSE(olga.service.remoteRenderers().contains(b)) << "a listener sends no picture";
    EXPECT_EQ(ben.media.counts().audioSent, 0) << "and no sound";
    EXPECT_GT(ben.media.counts().audioReceived, 0);

    // The caller leaving keeps the call; the last talker leaving ends it for the listener.
    auto olgaLeft = finish(olga.service.hangUp());
    // Two peers become one on both sides when Olga's device goes, and the call itself stays.
    ASSERT_TRUE(spinUntil([&] { return pia.service.peers().size() == 1 && ben.service.peers().size() == 1; }));
    EXPECT_TRUE(ben.service.current());
    auto piaLeft = finish(pia.service.hangUp());
    // Ben does not hang up himself: his call ends because no talker is left.
    ASSERT_TRUE(spinUntil([&] { return !ben.service.current(); }));
    EXPECT_EQ(CallGstMedia::openPeers(), 0);
    EXPECT_EQ(CallGstMedia::runningSources(), 0);
}

TEST_F(CallDevServerTest, ACallNobodyAnswersEndsOnBothDevices)
{
    CallDevice& anna = callDevice("anna");
    CallDevice& bert = callDevice("bert");
    allWaiting();
    // The last argument is false, so this is a call without video.
    auto started = finish(anna.service.startCall(std::nullopt, ChatIds::direct("u-anna", "u-bert"), false));
    ASSERT_EQ(started->get(), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return bert.service.incoming().has_value(); }));
    // A copy, because the service drops its incoming call when the ringing ends and the test
    // answers this one afterwards.
    const CallInfo offered = *bert.service.incoming();
    allWaiting();

    // Server and devices have separate clocks, and both are moved. At 59 seconds the call must
    // still ring; the one second added below brings the server to 60 and ends it.
    server->clock.advance(59'000);
    clock.advance(59'000);
    pump();
    EXPECT_TRUE(anna.service.current()) << "still ringing";
    server->clock.advance(1'000);
    // The server's clock stands still from here on, while the devices' clock moves 100 ms in each
    // round so that whatever waits on it can run.
    ASSERT_TRUE(spinUntil([&] {
        clock.advance(100);
        return !anna.service.current() && !bert.service.incoming();
    }));
    EXPECT_EQ(CallGstMedia::runningSources(), 0) << "the caller's microphone is closed";
    // Answering a call that is over gives an error text and must not leave Bert's device in a
    // call.
    auto late = finish(bert.service.answer(offered, false));
    EXPECT_EQ(late->get(), QStringLiteral("The call has ended"));
    EXPECT_FALSE(bert.service.current());
}

} // namespace
