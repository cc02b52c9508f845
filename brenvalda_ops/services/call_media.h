#pragma once

// The media layer of calls: tracks and streams of sound and pictures, video renderers, and
// peer connections that carry a stream to one other device once session descriptions and
// candidates were exchanged through the server. CallService speaks only to these interfaces;
// CallGstMedia is the real one, tests may put a recording one in its place.

#include "util/json.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

struct CallSessionDescription {
    QString sdp;
    QString type; // "offer" or "answer"
};

struct CallIceCandidate {
    QString candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;
};

// One track of sound or pictures. A disabled track passes nothing on; a stopped one never
// again. The media threads read both switches, so they are atomic.
class CallTrack : public QObject {
    Q_OBJECT

public:
    enum class Kind { audio, video };

    explicit CallTrack(Kind kind, QObject* parent = nullptr) : QObject(parent), kind_(kind) {}

    Kind kind() const { return kind_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool stopped() const { return stopped_; }
    void stop();

    // A picture for those who draw the track (sound goes from capture to connection unseen).
    void pushVideo(const QImage& picture);

Q_SIGNALS:
    void video(const QImage& picture);
    void ended();

private:
    Kind kind_;
    std::atomic<bool> enabled_ = true;
    std::atomic<bool> stopped_ = false;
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

// Holds the last picture of the first video track of its source stream.
class CallRenderer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void initialise() { initialised_ = true; }
    bool initialised() const { return initialised_; }
    void setSource(std::shared_ptr<CallStream> stream);
    void clearSource() { setSource(nullptr); }
    const std::shared_ptr<CallStream>& source() const { return source_; }
    void dispose();
    bool disposed() const { return disposed_; }

    const QImage& frame() const { return frame_; }
    int frames() const { return frames_; }

Q_SIGNALS:
    void frameChanged();

private:
    std::shared_ptr<CallStream> source_;
    QMetaObject::Connection feed_;
    QImage frame_;
    int frames_ = 0;
    bool initialised_ = false;
    bool disposed_ = false;
};

// One connection to one other device. Errors are thrown as std::runtime_error.
class CallPeer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void addTrack(std::shared_ptr<CallTrack> track, std::shared_ptr<CallStream> stream) = 0;
    virtual CallSessionDescription createOffer(const JsonObject& options) = 0;
    virtual CallSessionDescription createAnswer() = 0;
    virtual void setLocalDescription(const CallSessionDescription& description) = 0;
    virtual void setRemoteDescription(const CallSessionDescription& description) = 0;
    virtual void addCandidate(const CallIceCandidate& candidate) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void localCandidate(const CallIceCandidate& candidate);
    void remoteTrack(std::shared_ptr<CallTrack> track, QList<std::shared_ptr<CallStream>> streams);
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
