// The call service on one device with a recording media layer: how it reads the calls long
// poll's answers and events, the connection set-up per other device, the switches, and the
// loop's pauses. The device is signed in at the stand-in server, so its own start and join
// requests are real; the events of the other devices are handed in as the poll would.

#include "call_test_support.h"
#include "devserver_support.h"
#include "services/call_service.h"

#include "comms/comms.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Each test drives one service by handing it answers directly; the loop of this service is never
// started here, so nothing but the test decides which event arrives next.
class CallServiceTest : public DevServerTest {
protected:
    void SetUp() override
    {
        anna = signedInDevice("anna");
        server->addUser("bert", "bert-password");
        // The user id is asked for through a function that reads Anna's repo, so the device has to
        // live as long as the service does.
        service = std::make_unique<CallService>(anna->session, [this] { return anna->repo.userId(); }, media, clock);
    }
    void TearDown() override
    {
        // The service goes first, because it was built on the session and the clock, and the base
        // class then takes down its own part.
        service.reset();
        DevServerTest::TearDown();
    }

    // Anna starts a call to Bert; the server answers with the call.
    void startCall(bool video)
    {
        auto done = finish(service->startCall(std::nullopt, ChatIds::direct("u-anna", "u-bert"), video));
        // An empty result means success and a text is the message for the user. A failed assertion
        // leaves only this helper, so the test would go on with an empty callId.
        ASSERT_EQ(done->get(), std::nullopt);
        ASSERT_TRUE(service->current());
        callId = service->current()->id();
    }

    // The current call with these other devices (device, user) besides Anna's own.
    JsonObject callWith(std::initializer_list<std::pair<const char*, const char*>> others, JsonObject extra = {})
    {
        // Anna's row takes its device id from the service, while the other rows use the fixed
        // names that the tests also give as senders.
        JsonArray members{JsonObject{{"device", toJson(service->deviceId())}, {"userId", "u-anna"}}};
        for (const auto& [device, user] : others) members.push_back(JsonObject{{"device", device}, {"userId", user}});
        JsonObject call{{"id", toJson(callId)}, {"by", "u-anna"}, {"video", video}, {"members", std::move(members)}};
        // The extra fields are written last and so replace the defaults: with {"by", "u-bert"} the
        // call is Bert's, although the line above said u-anna.
        for (auto& [k, v] : extra) call[k] = v;
        return call;
    }

    // Without a second argument the answer has no "calls" key at all, which differs from an empty
    // list: the table then changes through the events alone.
    void feed(JsonArray events, std::optional<JsonArray> calls = std::nullopt)
    {
        JsonObject answer{{"events", std::move(events)}};
        if (calls) answer["calls"] = *calls;
        auto done = finish(service->handleAnswer(std::move(answer)));
        ASSERT_TRUE(done->done);
    }

    // An empty toDevice or call stands for this device and the current call, so a test names only
    // the part that is meant to be wrong.
    JsonObject signalFrom(const char* device, JsonObject data, QString toDevice = {}, QString call = {})
    {
        return JsonObject{{"type", "signal"},
                          {"callId", toJson(call.isEmpty() ? callId : call)},
                          {"fromDevice", device},
                          {"toDevice", toJson(toDevice.isEmpty() ? service->deviceId() : toDevice)},
                          {"data", std::move(data)}};
    }

    // The text comes back in the peer's log, so "cand-1" is later found there as
    // "candidate:cand-1".
    static JsonObject candidate(const char* text) { return JsonObject{{"candidate", text}, {"sdpMid", "0"}, {"sdpMLineIndex", 0.0}}; }

    // Gives null for a device without a connection. The cast holds because the fixture's media
    // layer creates only FakePeer objects. The pointer owns nothing and is good only while the
    // connection is held elsewhere.
    CallTest::FakePeer* peerOf(const QString& device) const
    {
        return static_cast<CallTest::FakePeer*>(service->peers().value(device).get());
    }

    // Members are destroyed in reverse order, so the device and the media stay declared above the
    // service that uses them.
    std::shared_ptr<Device> anna;
    CallTest::FakeMedia media;
    std::unique_ptr<CallService> service;
    QString callId;
    // Goes into the calls that callWith builds. The parameter of startCall hides it and does not
    // set it, so a test of a sound call that uses callWith sets both.
    bool video = true;
};

TEST_F(CallServiceTest, TheCursorAndTheTableFollowTheAnswers)
{
    // An answer may carry the cursor alone, with neither events nor calls.
    auto done = finish(service->handleAnswer(JsonObject{{"seq", 17.0}}));
    EXPECT_EQ(service->seq(), 17);
    done = finish(service->handleAnswer(JsonObject{{"calls", JsonArray{}}}));
    EXPECT_EQ(service->seq(), 17) << "an answer without a cursor keeps it";

    feed({}, JsonArray{JsonObject{{"id", "c1"}, {"by", "u-bert"}, {"ring", JsonArray{"u-anna"}}}, "c2",
                       JsonObject{{"id", "c1"}, {"by", "u-carl"}, {"ring", JsonArray{"u-anna"}}}});
    ASSERT_EQ(service->calls().size(), 1) << "a non-object entry is skipped";
    EXPECT_EQ(service->calls()[0].by(), "u-carl") << "the later entry of one id wins";
    // The call is offered because its "ring" list names Anna and she is in no call herself.
    ASSERT_TRUE(service->incoming());
    EXPECT_EQ(service->incoming()->id(), "c1");

    // An event whose call ended takes it out of the table.
    feed(JsonArray{JsonObject{{"type", "ended"}, {"call", JsonObject{{"id", "c1"}, {"endedAt", "t"}}}}});
    // The last answer had no "calls" list, so the endedAt in the event's call is what removed c1.
    EXPECT_TRUE(service->calls().isEmpty());
    EXPECT_FALSE(service->incoming());
}

TEST_F(CallServiceTest, WhileInACallNothingElseIsOffered)
{
    startCall(false);
    // The same kind of entry is offered to an idle device in the test above. This list also leaves
    // out the running call, yet the second start below is still refused, so the current call does
    // not hang on the list.
    feed({}, JsonArray{JsonObject{{"id", "other"}, {"by", "u-bert"}, {"ring", JsonArray{"u-anna"}}}});
    EXPECT_FALSE(service->incoming());
    auto again = finish(service->startCall(std::nullopt, ChatIds::direct("u-anna", "u-bert"), false));
    EXPECT_EQ(again->get(), QStringLiteral("You are already in a call"));
}

TEST_F(CallServiceTest, CandidatesBeforeTheOfferWaitAndFollowItsDescription)
{
    startCall(true);
    // The joined event makes dev-b a member of the call; signals from a device that is no member
    // would be dropped.
    feed(JsonArray{JsonObject{{"type", "joined"}, {"call", callWith({{"dev-b", "u-bert"}})}}});
    // The first signal of a member creates its connection, but without a remote description there
    // is nothing the candidates could be added to, so both are held back.
    feed(JsonArray{signalFrom("dev-b", candidate("cand-1")), signalFrom("dev-b", candidate("cand-2"))});
    CallTest::FakePeer* peer = peerOf("dev-b");
    ASSERT_TRUE(peer);
    EXPECT_EQ(service->pendingCandidates("dev-b").size(), 2);
    EXPECT_TRUE(peer->log.isEmpty());
    EXPECT_EQ(peer->tracks.size(), 2) << "the local microphone and camera go on the connection";

    // Offer and candidate come in one answer, so the events have to be handled strictly one after
    // the other for cand-3 to find the connection described.
    feed(JsonArray{signalFrom("dev-b", JsonObject{{"sdp", "their offer"}, {"type", "offer"}}),
                   signalFrom("dev-b", candidate("cand-3"))});
    // The remote description comes first, then the two waiting candidates in the order they
    // arrived, then the answer. The third candidate goes straight through, as nothing has to wait
    // any more.
    EXPECT_EQ(peer->log, QStringList({"remote:offer", "candidate:cand-1", "candidate:cand-2", "local:answer", "candidate:cand-3"}));
    EXPECT_TRUE(service->pendingCandidates("dev-b").isEmpty());
    EXPECT_TRUE(service->described("dev-b"));
}

TEST_F(CallServiceTest, SignalsThatAreNotForThisCallOrFromItsDevicesChangeNothing)
{
    // Keeps the call in the joined event a sound call, like the one started on the next line.
    video = false;
    startCall(false);
    feed(JsonArray{JsonObject{{"type", "joined"}, {"call", callWith({{"dev-b", "u-bert"}})}}});
    // The offer itself is complete, so each of the three signals fails for one reason only: the
    // wrong target device, the wrong call or an unknown sender.
    const JsonObject offer{{"sdp", "x"}, {"type", "offer"}};
    feed(JsonArray{signalFrom("dev-b", offer, QStringLiteral("another-device")),
                   signalFrom("dev-b", offer, {}, QStringLiteral("another-call")),
                   signalFrom("dev-stranger", offer)});
    EXPECT_TRUE(service->peers().isEmpty()) << "no connection for a device outside the call";

    // Data with neither a description nor a candidate still comes from a member, so the connection
    // is made but receives nothing.
    feed(JsonArray{signalFrom("dev-b", JsonObject{{"something", "else"}})});
    ASSERT_TRUE(peerOf("dev-b")) << "the connection exists";
    EXPECT_TRUE(peerOf("dev-b")->log.isEmpty());
    EXPECT_FALSE(service->described("dev-b"));
}

TEST_F(CallServiceTest, PicturesComeWithVideoTracksAndGoWithTheirDevice)
{
    startCall(true);
    feed(JsonArray{JsonObject{{"type", "joined"}, {"call", callWith({{"dev-b", "u-bert"}, {"dev-c", "u-carl"}})}}});
    // These candidates serve only to create both connections; without them peerOf would give null
    // below.
    feed(JsonArray{signalFrom("dev-b", candidate("b")), signalFrom("dev-c", candidate("c"))});
    int notices = 0;
    // Connected after the set-up, so that only the changes caused by the tracks are counted.
    QObject::connect(service.get(), &CallService::changed, [&] { ++notices; });
    peerOf("dev-b")->giveTrack(CallTrack::Kind::audio);
    peerOf("dev-c")->giveTrack(CallTrack::Kind::video, false);
    EXPECT_TRUE(service->remoteRenderers().isEmpty()) << "sound and a track without stream show nothing";
    peerOf("dev-b")->giveTrack(CallTrack::Kind::video);
    peerOf("dev-c")->giveTrack(CallTrack::Kind::video);
    EXPECT_EQ(service->remoteRenderers().size(), 2);
    // Four tracks were given but only the two video tracks with a stream add a picture, and each
    // of those reports one change.
    EXPECT_EQ(notices, 2);

    // Held here: the service lets go of the connection once it is closed.
    const std::shared_ptr<CallPeer> kept = service->peers().value("dev-b");
    const auto* b = static_cast<const CallTest::FakePeer*>(kept.get());
    // Held as well, so that its disposed state can still be read after the service has dropped it.
    const std::shared_ptr<CallRenderer> picture = service->remoteRenderers().value("dev-b");
    // The event names the device that went, and its call lists those who remain: Anna and dev-c.
    JsonObject left{{"type", "left"}, {"device", "dev-b"}, {"call", callWith({{"dev-c", "u-carl"}})}};
    feed(JsonArray{left});
    EXPECT_TRUE(b->closed);
    EXPECT_TRUE(picture->disposed());
    EXPECT_EQ(service->peers().keys(), QStringList{"dev-c"});
    EXPECT_EQ(service->remoteRenderers().keys(), QStringList{"dev-c"});
    EXPECT_FALSE(peerOf("dev-c")->closed);
}

TEST_F(CallServiceTest, AnEndedCurrentCallTearsEverythingDown)
{
    startCall(true);
    feed(JsonArray{JsonObject{{"type", "joined"},
                              {"call", callWith({{"dev-b", "u-bert"}, {"dev-c", "u-carl"}, {"dev-d", "u-dora"}})}}});
    feed(JsonArray{signalFrom("dev-b", candidate("b")), signalFrom("dev-c", candidate("c")), signalFrom("dev-d", candidate("d"))});
    ASSERT_EQ(service->peers().size(), 3);
    const QHash<QString, std::shared_ptr<CallPeer>> peers = service->peers(); // kept beyond the service's hold
    // Taken before the end, because the service gives up its stream and the tracks could not be
    // checked afterwards.
    const std::shared_ptr<CallStream> stream = service->localStream();
    // Anna's device is still listed as a member and no leaving device is named, so it is endedAt
    // that ends the call here.
    feed(JsonArray{JsonObject{{"type", "left"}, {"call", callWith({}, JsonObject{{"endedAt", "t"}})}}});
    EXPECT_FALSE(service->current());
    EXPECT_TRUE(service->peers().isEmpty());
    for (const std::shared_ptr<CallPeer>& p : peers) EXPECT_TRUE(static_cast<const CallTest::FakePeer*>(p.get())->closed);
    for (const auto& track : stream->tracks) EXPECT_TRUE(track->stopped());
    EXPECT_FALSE(service->localStream());
    EXPECT_FALSE(service->localRenderer().source());
}

TEST_F(CallServiceTest, TheSwitchesActOnTheLocalTracks)
{
    startCall(true);
    const std::shared_ptr<CallStream> stream = service->localStream();
    ASSERT_EQ(stream->videoTracks().size(), 1);
    EXPECT_TRUE(service->speakerOn()) << "a video call starts on the loudspeaker";
    // The recorded value is unset until a route is asked for, so this also shows that the service
    // did ask.
    EXPECT_EQ(media.speaker, true);
    const Json expected = JsonObject{{"facingMode", "user"}, {"width", 640}, {"height", 480}};
    // The constraints are compared as a whole, so a further or missing key in the picture request
    // fails the test.
    EXPECT_EQ(media.requests.back().at("video"), expected);

    service->toggleCamera();
    EXPECT_FALSE(stream->videoTracks()[0]->enabled());
    service->toggleCamera();
    EXPECT_TRUE(stream->videoTracks()[0]->enabled());
    service->toggleMute();
    EXPECT_FALSE(stream->audioTracks()[0]->enabled());
    service->toggleMute();
    EXPECT_TRUE(stream->audioTracks()[0]->enabled());
    // From here on the media layer throws on each change of route.
    media.speakerFails = true;
    service->toggleSpeaker();
    // The switch was on and still turns to off. The failure neither escapes from toggleSpeaker nor
    // turns the switch back.
    EXPECT_FALSE(service->speakerOn()) << "a failing route is ignored";

    // A base call where somebody else has the word holds this member silent.
    feed(JsonArray{JsonObject{{"type", "speaker"},
                              {"call", callWith({{"dev-b", "u-bert"}}, JsonObject{{"baseId", "b1"}, {"by", "u-bert"}, {"speaker", "u-carl"}})}}});
    // The word is with u-carl, not with Anna. Her microphone was open just before, so the event
    // alone has closed it.
    EXPECT_FALSE(service->mayTalk());
    EXPECT_FALSE(stream->audioTracks()[0]->enabled());
}

TEST_F(CallServiceTest, RefusedMediaOrServerLeaveTheDeviceIdle)
{
    // The fake throws "permission denied", and the service puts that text behind its own sentence.
    media.refuse = true;
    auto refused = finish(service->startCall(std::nullopt, ChatIds::direct("u-anna", "u-bert"), true));
    EXPECT_EQ(refused->get(), QStringLiteral("The app may not use the microphone or camera: permission denied"));
    media.refuse = false;

    auto notMember = finish(service->startCall(std::nullopt, ChatIds::direct("u-bert", "u-carl"), false));
    EXPECT_EQ(notMember->get(), QStringLiteral("only the members of a chat may call it"));
    // The refused request opened no stream, so the only one belongs to the call the server turned
    // down: media is opened before the server is asked, and has to be stopped when it says no.
    ASSERT_EQ(media.streams.size(), 1);
    EXPECT_TRUE(media.streams[0]->audioTracks()[0]->stopped()) << "the local media is closed again";
    EXPECT_FALSE(service->current());

    auto unknown = finish(service->answer(CallInfo(JsonObject{{"id", "nope"}}), false));
    EXPECT_EQ(unknown->get(), QStringLiteral("no such call"));
    auto noWord = finish(service->handOver(QStringLiteral("u-bert")));
    EXPECT_EQ(noWord->get(), std::nullopt) << "without a call nothing is sent";
}

TEST_F(CallServiceTest, ListeningToAVideoCallOpensOnlyTheMicrophoneHeldSilent)
{
    // Bert calls Anna on his own device.
    auto bertDevice = device();
    bertDevice->signIn(server->address(), "bert", "bert-password");
    // Bert has a media layer of his own, so that Anna's records only what her service does. It is
    // declared before his service and thus outlives it.
    CallTest::FakeMedia bertMedia;
    CallService caller(bertDevice->session, [&] { return bertDevice->repo.userId(); }, bertMedia, clock);
    auto started = finish(caller.startCall(std::nullopt, ChatIds::direct("u-anna", "u-bert"), true));
    ASSERT_EQ(started->get(), std::nullopt);

    // The second argument asks to listen only; the call is passed as Bert's service knows it.
    auto joined = finish(service->answer(*caller.current(), true));
    ASSERT_EQ(joined->get(), std::nullopt);
    EXPECT_TRUE(service->listening());
    const std::shared_ptr<CallStream> stream = service->localStream();
    EXPECT_TRUE(stream->videoTracks().isEmpty()) << "a listener sends no picture";
    EXPECT_FALSE(stream->audioTracks()[0]->enabled());
    // Two switches bring the mute state back to where it was. For a speaking member that opens the
    // microphone again, for a listener it must not.
    service->toggleMute();
    service->toggleMute();
    EXPECT_FALSE(stream->audioTracks()[0]->enabled()) << "the mute switch does not open a listener's microphone";
    ASSERT_EQ(media.created.size(), 1) << "one offer, to the caller's device";
    CallTest::FakePeer* offered = media.created[0];
    EXPECT_EQ(offered->log, QStringList{"local:offer"});
    // The listener sends no picture but still has to ask for one, or the offer would have no place
    // for the caller's video.
    EXPECT_EQ(offered->offerOptions, (JsonObject{{"offerToReceiveAudio", true}, {"offerToReceiveVideo", true}}));
}

TEST_F(CallServiceTest, ThePausesGrowWithFailuresAndStopEndsAPauseAtOnce)
{
    struct Case {
        int failures;
        std::int64_t millis;
    };
    // Two seconds for each failure, at most 30: 14 failures give 28 s, 15 give 30 s, and 40 would
    // give 80 s but stay at 30 s.
    for (const Case& c : {Case{1, 2'000}, Case{3, 6'000}, Case{14, 28'000}, Case{15, 30'000}, Case{40, 30'000}})
        EXPECT_EQ(CallService::pauseAfter(c.failures), c.millis) << c.failures;

    // Signed out: the loop looks again every 5 s.
    auto other = device();
    CallService idle(other->session, [] { return std::optional<QString>(); }, media, clock);
    // The clock is shared with the other services, so the test compares counts before and after
    // instead of expecting a fixed number.
    const auto fiveSecondPauses = [&] {
        const std::vector<std::int64_t> delays = clock.pendingDelays();
        return std::count(delays.begin(), delays.end(), 5'000);
    };
    const auto before = fiveSecondPauses();
    idle.start();
    EXPECT_EQ(fiveSecondPauses(), before + 1);
    // One second short of the end, so the pause is still pending when stop is called.
    clock.advance(4'000);
    idle.stop();
    EXPECT_EQ(fiveSecondPauses(), before) << "the pause ends with stop";
    EXPECT_FALSE(idle.isRunning());
    idle.start();
    EXPECT_TRUE(idle.isRunning());
    // One more than before and not two, so the pause of the stopped loop has not come back.
    EXPECT_EQ(fiveSecondPauses(), before + 1) << "a new loop with a pause of its own";
    // The loop is running again at this point and has to end while the session and the clock it
    // uses still exist.
    idle.dispose();
}

} // namespace
