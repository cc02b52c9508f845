#pragma once

// The media layer of calls: streams of tracks (CallTrack) of sound and pictures, video
// renderers (CallRenderer), and peer connections (CallPeer) that carry a stream to one other
// device once session descriptions and candidates were exchanged through the server.
// CallService speaks only to these interfaces; CallGstMedia is the real one, tests may put a
// recording one in its place.

#include "services/call_track.h"
#include "util/json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CallPeer;

struct CallSessionDescription {
    QString sdp;
    QString type; // "offer" or "answer"
};

struct CallIceCandidate {
    QString candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};

class CallStream {
public:
    QList<std::shared_ptr<CallTrack>> tracks;
    // Whatever feeds the tracks (capture devices, test sources); released with the stream.
    std::shared_ptr<QObject> source;

    QList<std::shared_ptr<CallTrack>> audioTracks() const { return ofKind(CallTrack::Kind::audio); }
    QList<std::shared_ptr<CallTrack>> videoTracks() const { return ofKind(CallTrack::Kind::video); }

private:
    QList<std::shared_ptr<CallTrack>> ofKind(CallTrack::Kind kind) const;
};

class CallMediaBackend {
public:
    virtual ~CallMediaBackend() = default;
    // The microphone (and camera) asked for by the constraints; std::runtime_error when refused.
    virtual std::shared_ptr<CallStream> userMedia(const JsonObject& constraints) = 0;
    virtual std::unique_ptr<CallPeer> createPeer(const JsonObject& configuration) = 0;
    // std::runtime_error when the sound cannot be routed.
    virtual void setSpeakerphone(bool on) = 0;
};
