/*
 * Replaces microphone, camera and network for the call service, so that its steps can be read back
 * after a test. The media layer builds a stream from the requested constraints and hands each new
 * connection to the service, keeping a plain pointer for the test. Failures are switched on before
 * the step under test, and remote tracks are pushed in by the test through the signal the service
 * listens to.
 */
#pragma once

// A recording media layer for the call service: streams whose tracks do nothing, and peer
// connections that write down descriptions and candidates in the order they were given.

#include "services/call_media.h"
#include "services/call_peer.h"
#include "services/call_track.h"

#include <QStringList>

#include <stdexcept>

namespace CallTest {

// Descriptions and candidates share one log, so their order relative to each other can be checked.
// Creating an offer or answer logs nothing; only setting it does.
class FakePeer : public CallPeer {
public:
    void addTrack(std::shared_ptr<CallTrack> track, std::shared_ptr<CallStream>) override { tracks << track; }
    CallSessionDescription createOffer(const JsonObject& options) override
    {
        offerOptions = options;
        return {QStringLiteral("offer-sdp"), QStringLiteral("offer")};
    }
    CallSessionDescription createAnswer() override
    {
        // An answer needs the other side's description first, so a wrong order in the service
        // fails here.
        if (!remote) throw std::runtime_error("no offer");
        return {QStringLiteral("answer-sdp"), QStringLiteral("answer")};
    }
    void setLocalDescription(const CallSessionDescription& d) override
    {
        local = d;
        log << "local:" + d.type;
    }
    void setRemoteDescription(const CallSessionDescription& d) override
    {
        remote = d;
        log << "remote:" + d.type;
    }
    void addCandidate(const CallIceCandidate& c) override { log << "candidate:" + c.candidate; }
    void close() override { closed = true; }

    // As the connection would on a new remote track.
    void giveTrack(CallTrack::Kind kind, bool withStream = true)
    {
        auto track = std::make_shared<CallTrack>(kind);
        auto stream = std::make_shared<CallStream>();
        stream->tracks << track;
        QList<std::shared_ptr<CallStream>> streams;
        if (withStream) streams << stream;
        // Without a stream the track is still reported, with an empty list.
        Q_EMIT remoteTrack(track, streams);
    }

    QList<std::shared_ptr<CallTrack>> tracks;
    JsonObject offerOptions;
    std::optional<CallSessionDescription> local;
    std::optional<CallSessionDescription> remote;
    QStringList log;
    bool closed = false;
};

class FakeMedia : public CallMediaBackend {
public:
    std::shared_ptr<CallStream> userMedia(const JsonObject& constraints) override
    {
        // Recorded before the refusal, so refused requests are in the list too.
        requests.push_back(constraints);
        if (refuse) throw std::runtime_error("permission denied");
        auto stream = std::make_shared<CallStream>();
        stream->tracks << std::make_shared<CallTrack>(CallTrack::Kind::audio);
        const Json* video = constraints.if_contains("video");
        // Only an object asks for the camera; a missing key or false gives sound alone.
        if (video && video->is_object()) stream->tracks << std::make_shared<CallTrack>(CallTrack::Kind::video);
        streams << stream;
        return stream;
    }
    std::unique_ptr<CallPeer> createPeer(const JsonObject&) override
    {
        auto peer = std::make_unique<FakePeer>();
        // The service owns the peer, so this pointer dangles once it lets go.
        created << peer.get();
        return peer;
    }
    void setSpeakerphone(bool on) override
    {
        // Throws before storing, so speaker keeps the last route that worked.
        if (speakerFails) throw std::runtime_error("no route");
        speaker = on;
    }

    bool refuse = false;
    bool speakerFails = false;
    std::optional<bool> speaker;
    std::vector<JsonObject> requests;
    QList<std::shared_ptr<CallStream>> streams;
    QList<FakePeer*> created;
};

} // namespace CallTest
