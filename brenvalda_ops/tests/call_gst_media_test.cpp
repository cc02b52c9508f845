// The call media's own connections, two in one process with the test sources: what each side
// receives from what the other sends and offers, the switches acting on what is sent, and
// descriptions or candidates that cannot be read.

#include "service_test_support.h"
#include "services/call_gst_media.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ServiceTest;

namespace {

// The skip has to stand in the test body itself: GTEST_SKIP returns from the function it is
// written in, so inside a helper it would leave just the helper and the test would go on. The last
// line has no semicolon; the use supplies it.
#define CALL_GST_SKIP_WITHOUT_ELEMENTS()                                                                           \
    if (const QStringList missing = CallGstMedia::missingElements(); !missing.isEmpty())                          \
    GTEST_SKIP() << "GStreamer elements missing: " << missing.join(", ").toStdString()

// Offer from A to B; the candidates go straight across, as the server would relay them.
struct CallGstPair {
    // Runs the whole exchange, so a test starts with both descriptions set on both sides. Tracks
    // are added before the offer and the answer are made, and the handlers are connected before
    // the first description is set, because a Qt signal sent earlier would not reach them.
    CallGstPair(bool videoA, bool videoB, bool offerVideo) : a(options()), b(options())
    {
        sa = a.userMedia(constraints(videoA));
        sb = b.userMedia(constraints(videoB));
        pa = a.createPeer({});
        pb = b.createPeer({});
        for (const auto& t : sa->tracks) pa->addTrack(t, sa);
        for (const auto& t : sb->tracks) pb->addTrack(t, sb);
        // The handlers keep `this` and the peer's address, so the pair has to stay where it was
        // built.
        for (CallPeer* peer : {pa.get(), pb.get()})
            QObject::connect(peer, &CallPeer::remoteTrack, [this, peer](std::shared_ptr<CallTrack> track, auto streams) {
                // The receiving peer decides the list: what B sends is noted under A, and the
                // other way round.
                const bool atA = peer == pa.get();
                (atA ? kindsAtA : kindsAtB) << (track->kind() == CallTrack::Kind::video ? "video" : "audio");
                // Pictures are counted per signal of the remote track, apart from the media's own
                // counts().videoReceived, so decoding and delivery can be told apart when a wait
                // fails.
                if (track->kind() == CallTrack::Kind::video)
                    QObject::connect(track.get(), &CallTrack::video, [this, atA] { ++(atA ? picturesAtA : picturesAtB); });
                EXPECT_EQ(streams.size(), 1);
            });
        QObject::connect(pa.get(), &CallPeer::localCandidate, [this](const CallIceCandidate& c) { pb->addCandidate(c); });
        QObject::connect(pb.get(), &CallPeer::localCandidate, [this](const CallIceCandidate& c) { pa->addCandidate(c); });
        // offerVideo is separate from videoA so that a side without a camera can still ask for
        // pictures: with videoA false and offerVideo true, A has no video track and yet receives
        // B's.
        const CallSessionDescription offer =
            pa->createOffer(JsonObject{{"offerToReceiveAudio", true}, {"offerToReceiveVideo", offerVideo}});
        EXPECT_EQ(offer.type, "offer");
        pa->setLocalDescription(offer);
        pb->setRemoteDescription(offer);
        // B can answer because the offer was set just before; without one createAnswer throws, as
        // the refusal test below checks.
        const CallSessionDescription answer = pb->createAnswer();
        EXPECT_EQ(answer.type, "answer");
        pb->setLocalDescription(answer);
        pa->setRemoteDescription(answer);
    }

    static CallGstMediaOptions options() { return {.testSources = true, .playRemoteAudio = false}; }
    static JsonObject constraints(bool video)
    {
        JsonObject c{{"audio", true}};
        c["video"] = video ? Json(JsonObject{{"width", 640}}) : Json(false);
        return c;
    }

    // Members are destroyed in reverse order, so the peers and streams go before the two media
    // objects that made them.
    CallGstMedia a;
    CallGstMedia b;
    std::shared_ptr<CallStream> sa, sb;
    std::unique_ptr<CallPeer> pa, pb;
    QStringList kindsAtA, kindsAtB;
    int picturesAtA = 0;
    int picturesAtB = 0;
};

// The cases share the process-wide counts of open peers and running sources, so each has to bring
// both back to zero before the next one builds its pair.
TEST(CallGstMedia, EachSideReceivesWhatTheOtherSendsAndClosingReleasesAll)
{
    CALL_GST_SKIP_WITHOUT_ELEMENTS();
    struct Case {
        const char* name;
        bool videoA;
        bool videoB;
        bool offerVideo;
        QStringList atA;
        QStringList atB;
    };
    // The expected lists follow what the other side sends, not what the side itself has, and are
    // written in sorted order to match the sorted lists below.
    const Case cases[] = {
        {"voice call", false, false, false, {"audio"}, {"audio"}},
        {"video call", true, true, true, {"audio", "video"}, {"audio", "video"}},
        // A listener of a video call offers: it receives pictures and sends none.
        {"listener offers", false, true, true, {"audio", "video"}, {"audio"}},
        // A listener answers a newcomer with a camera: pictures go to it all the same.
        {"listener answers", true, false, true, {"audio"}, {"audio", "video"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CallGstPair pair(c.videoA, c.videoB, c.offerVideo);
            // Sounds are counted as they are decoded, the new tracks reported on the event loop.
            ASSERT_TRUE(spinUntil([&] {
                // A side that expects no pictures meets its part of the condition from the start:
                // in the voice call both comparisons are false == false, so the wait is for six
                // sounds and one track on each side. With a camera at B, A needs at least three
                // pictures.
                return pair.a.counts().audioReceived > 5 && pair.b.counts().audioReceived > 5 &&
                       pair.kindsAtA.size() == c.atA.size() && pair.kindsAtB.size() == c.atB.size() &&
                       (pair.picturesAtA > 2) == c.videoB && (pair.picturesAtB > 2) == c.videoA;
            }, 20'000)) << "sound at A " << pair.a.counts().audioReceived << ", at B " << pair.b.counts().audioReceived
                        << "; pictures at A " << pair.picturesAtA << ", at B " << pair.picturesAtB << "; tracks at A "
                        << pair.kindsAtA.join(',').toStdString() << ", at B " << pair.kindsAtB.join(',').toStdString()
                        << "; decoded at A " << pair.a.counts().videoReceived << ", at B " << pair.b.counts().videoReceived
                        << "; sent by A " << pair.a.counts().videoSent << ", by B " << pair.b.counts().videoSent;
            // The two kinds may be reported in either order, so the lists are sorted before
            // comparing.
            pair.kindsAtA.sort();
            pair.kindsAtB.sort();
            EXPECT_EQ(pair.kindsAtA, c.atA);
            EXPECT_EQ(pair.kindsAtB, c.atB);
            // Looks at the sending side: in "listener offers" A asked for video, but its own count
            // of sent pictures must still be zero.
            EXPECT_EQ(pair.a.counts().videoSent > 0, c.videoA);
            EXPECT_EQ(pair.b.counts().videoSent > 0, c.videoB);
            // Both counts are static and cover the two media objects together. A source stands for
            // one userMedia call, not one track: the video call has four local tracks and still
            // two sources.
            EXPECT_EQ(CallGstMedia::openPeers(), 2);
            EXPECT_EQ(CallGstMedia::runningSources(), 2);
            pair.pa->close();
            pair.pb->close();
            EXPECT_EQ(CallGstMedia::openPeers(), 0);
            // Closing the peers and stopping the capture are separate steps, so the tracks are
            // stopped by hand before the sources are counted.
            for (const auto& stream : {pair.sa, pair.sb})
                for (const auto& track : stream->tracks) track->stop();
            EXPECT_EQ(CallGstMedia::runningSources(), 0) << "stopped tracks stop the capture";
        }
        // Counted again after the pair is destroyed: destroying peers that were closed and tracks
        // that were stopped must not change the counts a second time.
        EXPECT_EQ(CallGstMedia::openPeers(), 0);
        EXPECT_EQ(CallGstMedia::runningSources(), 0);
    }
}

// A's own sent counts show whether its switches work, while B keeps sending and its pictures at A
// serve as the clock.
TEST(CallGstMedia, ADisabledTrackSendsNothingUntilEnabledAgain)
{
    CALL_GST_SKIP_WITHOUT_ELEMENTS();
    CallGstPair pair(true, true, true);
    ASSERT_TRUE(spinUntil([&] { return pair.picturesAtB > 2 && pair.b.counts().audioReceived > 5; }, 20'000));
    const std::shared_ptr<CallTrack> mic = pair.sa->audioTracks().front();
    const std::shared_ptr<CallTrack> camera = pair.sa->videoTracks().front();
    mic->setEnabled(false);
    camera->setEnabled(false);
    // What was under way when switched off may still arrive: the counts are taken once the
    // other side's pictures show the pipelines moved on, and looked at again a while later,
    // measured the same way.
    const int fromB = pair.picturesAtA;
    // Ten more pictures from B are needed: with fromB at 4, the wait ends at 14.
    ASSERT_TRUE(spinUntil([&] { return pair.picturesAtA > fromB + 9; }, 20'000));
    const int soundsSent = pair.a.counts().audioSent;
    const int picturesSent = pair.a.counts().videoSent;
    const int later = pair.picturesAtA;
    // At least thirteen further pictures pass between the two readings, so a track that still sent
    // would have had time to raise A's counts, which must match exactly.
    ASSERT_TRUE(spinUntil([&] { return pair.picturesAtA > later + 12; }, 20'000));
    EXPECT_EQ(pair.a.counts().audioSent, soundsSent);
    EXPECT_EQ(pair.a.counts().videoSent, picturesSent);
    EXPECT_GT(pair.b.counts().videoSent, 0) << "the other side goes on";

    mic->setEnabled(true);
    camera->setEnabled(true);
    const int pictures = pair.picturesAtB;
    // soundsSent is the count from the silent stretch, so six more sounds can come only from the
    // microphone switched on again; the pictures are measured where they arrive, at B.
    ASSERT_TRUE(spinUntil([&] { return pair.picturesAtB > pictures + 2 && pair.a.counts().audioSent > soundsSent + 5; },
                          20'000));
}

// One peer takes all the refused input in turn, so a refusal has to leave it able to judge the
// next.
TEST(CallGstMedia, UnreadableDescriptionsCandidatesAndStreamsAreRefused)
{
    CALL_GST_SKIP_WITHOUT_ELEMENTS();
    CallGstMedia media(CallGstPair::options());
    std::unique_ptr<CallPeer> peer = media.createPeer({});
    EXPECT_THROW(peer->createAnswer(), std::runtime_error) << "an answer needs an offer";
    for (const auto& [sdp, type] : std::vector<std::pair<const char*, const char*>>{
             {"not a description", "offer"}, {"v=0\r\n", "offer"}, {"v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 96\r\n", "pranswer"}})
        EXPECT_THROW(peer->setRemoteDescription({QString::fromLatin1(sdp), QString::fromLatin1(type)}), std::runtime_error)
            << sdp << " " << type;
    // The last text has foundation, component, protocol, priority and address but stops before the
    // port and type.
    for (const char* text : {"", "typ host", "candidate:1 1 UDP 2015363327 127.0.0.1"})
        EXPECT_THROW(peer->addCandidate({QString::fromLatin1(text), std::nullopt, std::nullopt}), std::runtime_error) << text;
    // The text is complete here, so the line index of -1 is what has to be refused. The same text
    // comes back after close() with index 0, where the closed peer is the reason.
    EXPECT_THROW(peer->addCandidate({QStringLiteral("candidate:1 1 UDP 2015363327 127.0.0.1 4000 typ host"), std::nullopt, -1}),
                 std::runtime_error);
    EXPECT_THROW(media.userMedia(JsonObject{{"audio", false}}), std::runtime_error);

    // Only this device's own captures go out.
    auto foreign = std::make_shared<CallStream>();
    // This track is made by hand and did not come from userMedia; its kind alone does not make it
    // acceptable.
    foreign->tracks << std::make_shared<CallTrack>(CallTrack::Kind::audio);
    EXPECT_THROW(peer->addTrack(foreign->tracks.front(), foreign), std::runtime_error);

    peer->close();
    EXPECT_THROW(peer->addCandidate({QStringLiteral("candidate:1 1 UDP 2015363327 127.0.0.1 4000 typ host"), std::nullopt, 0}),
                 std::runtime_error);
    EXPECT_THROW(peer->createOffer({}), std::runtime_error);
    // The peer object still exists here: close() takes it out of the count, not its destruction.
    EXPECT_EQ(CallGstMedia::openPeers(), 0);
}

} // namespace
