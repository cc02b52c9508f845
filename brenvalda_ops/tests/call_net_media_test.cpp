// The call media's own connections, two in one process over loopback: what the descriptions
// let each side send, sealed datagrams that a stranger cannot inject, and descriptions or
// candidates that cannot be read.

#include "service_test_support.h"
#include "services/call_net_media.h"

#include <QUdpSocket>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ServiceTest;

namespace {

// Runs offer, answer and candidates in the constructor. The remote tracks are reported by the time
// it returns, so a test can compare the kinds at once, but sound and pictures flow only when
// callNetRun moves the shared clock.
struct CallNetPair {
    explicit CallNetPair(ManualClock& clock, bool offerVideo, bool answerVideo)
        : a(clock, options()), b(clock, options())
    {
        sa = a.userMedia(constraints(offerVideo));
        sb = b.userMedia(constraints(answerVideo));
        pa = a.createPeer({});
        pb = b.createPeer({});
        for (const auto& t : sa->tracks) pa->addTrack(t, sa);
        for (const auto& t : sb->tracks) pb->addTrack(t, sb);
        for (CallPeer* peer : {pa.get(), pb.get()})
            QObject::connect(peer, &CallPeer::remoteTrack, [this, peer](std::shared_ptr<CallTrack> track, auto) {
                (peer == pa.get() ? kindsAtA : kindsAtB) << (track->kind() == CallTrack::Kind::video ? "video" : "audio");
                // Holds the remote tracks for as long as the pair lives.
                tracks << track;
            });
        QObject::connect(pa.get(), &CallPeer::localCandidate, [this](const CallIceCandidate& c) { pb->addCandidate(c); });
        QObject::connect(pb.get(), &CallPeer::localCandidate, [this](const CallIceCandidate& c) {
            portOfB = c.candidate.split(' ').value(5).toUShort();
            pa->addCandidate(c);
        });
        // Both kinds are asked for whatever A itself sends, so a side without a camera still
        // receives pictures.
        const CallSessionDescription offer = pa->createOffer(JsonObject{{"offerToReceiveAudio", true}, {"offerToReceiveVideo", true}});
        pa->setLocalDescription(offer);
        pb->setRemoteDescription(offer);
        const CallSessionDescription answer = pb->createAnswer();
        pb->setLocalDescription(answer);
        pa->setRemoteDescription(answer);
    }

    static CallNetMediaOptions options() { return {.testSources = true, .playRemoteAudio = false, .loopbackOnly = true}; }
    static JsonObject constraints(bool video)
    {
        JsonObject c{{"audio", true}};
        c["video"] = video ? Json(JsonObject{{"width", 640}}) : Json(false);
        return c;
    }

    CallNetMedia a;
    CallNetMedia b;
    std::shared_ptr<CallStream> sa, sb;
    std::unique_ptr<CallPeer> pa, pb;
    QStringList kindsAtA, kindsAtB;
    QList<std::shared_ptr<CallTrack>> tracks;
    quint16 portOfB = 0;
};

// Moves the clock by one audio frame per look at the condition, so media time runs as fast as the
// event loop turns. The clock must be the one the pair was built with; false means 30 seconds of
// real time passed first.
bool callNetRun(ManualClock& clock, const std::function<bool()>& done)
{
    return spinUntil([&] {
        clock.advance(CallNetMedia::audioFrameMillis);
        return done();
    }, 30'000);
}

TEST(CallNetMedia, EachSideReceivesWhatTheOtherSends)
{
    struct Case {
        bool offerVideo;
        bool answerVideo;
        QStringList atA;
        QStringList atB;
    };
    const Case cases[] = {
        {false, false, {"audio"}, {"audio"}},
        {true, true, {"audio", "video"}, {"audio", "video"}},
        // The offering side has no camera (a listener): it receives pictures, sends none.
        {false, true, {"audio", "video"}, {"audio"}},
    };
    ManualClock clock;
    for (const Case& c : cases) {
        CallNetPair pair(clock, c.offerVideo, c.answerVideo);
        EXPECT_EQ(pair.kindsAtA, c.atA) << c.offerVideo << c.answerVideo;
        EXPECT_EQ(pair.kindsAtB, c.atB) << c.offerVideo << c.answerVideo;
        ASSERT_TRUE(callNetRun(clock, [&] { return pair.a.counts().audioReceived > 3 && pair.b.counts().audioReceived > 3; }));
        // For a side that expects no pictures this holds from the start and fails once one
        // arrives; in the first case it is false == false at both ends.
        ASSERT_TRUE(callNetRun(clock, [&] {
            return (pair.a.counts().videoReceived > 0) == c.answerVideo && (pair.b.counts().videoReceived > 0) == c.offerVideo;
        }));
        EXPECT_EQ(pair.a.counts().videoSent > 0, c.offerVideo);
    }
    // No peer was closed by hand: the pairs' destruction at the end of each round has to release
    // peers and sources.
    EXPECT_EQ(CallNetMedia::openPeers(), 0);
    EXPECT_EQ(CallNetMedia::runningSources(), 0);
}

TEST(CallNetMedia, DatagramsNotSealedForTheConnectionAreDropped)
{
    ManualClock clock;
    CallNetPair pair(clock, false, false);
    ASSERT_TRUE(callNetRun(clock, [&] { return pair.b.counts().audioReceived > 0 && pair.portOfB != 0; }));
    // A's sound is switched off and what is under way is let in before the count is taken, so a
    // later rise could come only from the stranger's datagrams.
    pair.sa->audioTracks()[0]->setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const int before = pair.b.counts().audioReceived;

    QUdpSocket stranger;
    // One datagram is just the four-byte tag, one has the tag and a long filler body, and one
    // starts differently altogether.
    for (const QByteArray& datagram : {QByteArray("BRVC"), QByteArray("BRVC") + char(0) + QByteArray(200, 'x'),
                                       QByteArray("other") + QByteArray(100, '\0')})
        stranger.writeDatagram(datagram, QHostAddress::LocalHost, pair.portOfB);
    // The loop has to turn for B's socket to be read; the clock stands still meanwhile, so no new
    // audio frame falls due.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(pair.b.counts().audioReceived, before);
}

TEST(CallNetMedia, UnreadableDescriptionsAndCandidatesAreRefused)
{
    ManualClock clock;
    CallNetMedia media(clock, CallNetPair::options());
    std::unique_ptr<CallPeer> peer = media.createPeer({});
    EXPECT_THROW(peer->createAnswer(), std::runtime_error) << "an answer needs an offer";
    EXPECT_THROW(peer->setRemoteDescription({QStringLiteral("v=0\r\nm=audio 9 UDP/BRVC 0\r\n"), QStringLiteral("offer")}),
                 std::runtime_error);
    // In turn: empty, cut off before the port, a host that is no address, and port 0.
    for (const char* text : {"", "candidate:1 1 udp 1 127.0.0.1", "candidate:1 1 udp 1 nowhere 4000 typ host",
                             "candidate:1 1 udp 1 127.0.0.1 0 typ host"})
        EXPECT_THROW(peer->addCandidate({QString::fromLatin1(text), std::nullopt, std::nullopt}), std::runtime_error) << text;
    EXPECT_THROW(media.userMedia(JsonObject{{"audio", false}}), std::runtime_error);
    peer->close();
    // With port 4000 the text is well formed, so the closed peer is what refuses it.
    EXPECT_THROW(peer->addCandidate({QStringLiteral("candidate:1 1 udp 1 127.0.0.1 4000 typ host"), std::nullopt, std::nullopt}),
                 std::runtime_error);
}

} // namespace
