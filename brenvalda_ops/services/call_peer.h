/*
 * Abstract interface through which the call service drives one media connection: descriptions and
 * candidates go in as calls, while candidates to forward and incoming tracks come back as Qt
 * signals.
 */
#pragma once

#include "services/call_media.h"
#include "services/call_track.h"
#include "util/json.h"

#include <QList>
#include <QObject>

#include <memory>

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
    // CallService holds a candidate back until setRemoteDescription() has run for its device.
    virtual void addCandidate(const CallIceCandidate& candidate) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void localCandidate(const CallIceCandidate& candidate);
    void remoteTrack(std::shared_ptr<CallTrack> track, QList<std::shared_ptr<CallStream>> streams);
};
