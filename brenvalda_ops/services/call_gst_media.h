#pragma once

// The call media of this program on GStreamer's WebRTC element: sound as Opus and pictures as
// VP8 over DTLS-SRTP, with the ICE candidates and session descriptions that CallService relays.
// Microphone and camera are the ones Qt Multimedia lists; where a device has none (or when
// told to), test sources make a tone and a moving pattern. One capture runs per local stream
// and feeds every connection it was added to; each connection is a pipeline of its own.

#include "services/call_media.h"
#include "services/call_peer.h"

#include <QStringList>

#include <atomic>

struct CallGstMediaOptions {
    // Use the test sources even where capture devices exist.
    bool testSources = false;
    // Play remote sound on the default output device (when there is one).
    bool playRemoteAudio = true;
};

// Buffers this backend's connections sent and decoded.
struct CallGstCounts {
    std::atomic<int> audioSent{0};
    std::atomic<int> videoSent{0};
    std::atomic<int> audioReceived{0};
    std::atomic<int> videoReceived{0};
};

class CallGstMedia : public CallMediaBackend {
public:
    explicit CallGstMedia(CallGstMediaOptions options = {});

    // Both throw std::runtime_error naming the missing element and its package.
    std::shared_ptr<CallStream> userMedia(const JsonObject& constraints) override;
    std::unique_ptr<CallPeer> createPeer(const JsonObject& configuration) override;
    // One output on a desktop: the choice is only kept.
    void setSpeakerphone(bool on) override { speakerphone_ = on; }
    bool speakerphone() const { return speakerphone_; }
    const CallGstCounts& counts() const { return *counts_; }

    // The elements calls need that this machine lacks, as "element (package)".
    static QStringList missingElements();
    // Connections open now, in every backend of the process.
    static int openPeers();
    // Local captures that run, in every backend of the process.
    static int runningSources();
    // Sound buffers decoded from other devices, in every backend of the process.
    static int soundsReceived();

private:
    CallGstMediaOptions options_;
    bool speakerphone_ = false;
    std::shared_ptr<CallGstCounts> counts_ = std::make_shared<CallGstCounts>();
};
