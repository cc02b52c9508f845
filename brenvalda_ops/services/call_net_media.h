#pragma once

// The call media of this program: sound and pictures travel as datagrams straight between the
// two devices (no relay; each side names its own addresses as host candidates). Session
// descriptions say which kinds each side sends and receives and carry the key with which the
// other side seals (AES-256-GCM) every datagram it sends to this one; others are dropped. Microphone and camera come from Qt Multimedia's devices; where
// a device has none (or when told to), test sources make a tone and a moving pattern on the
// service clock. Pictures travel as JPEG, sound as raw 16-bit samples.

#include "services/call_media.h"

#include <QHostAddress>

class ServiceClock;

struct CallNetMediaOptions {
    // Use the test sources even where capture devices exist.
    bool testSources = false;
    // Play remote sound on the default output device (when there is one).
    bool playRemoteAudio = true;
    // Only loopback candidates (both devices on this machine).
    bool loopbackOnly = false;
};

// Frames this backend's connections sent and received.
struct CallNetCounts {
    int audioSent = 0;
    int videoSent = 0;
    int audioReceived = 0;
    int videoReceived = 0;
};

class CallNetMedia : public CallMediaBackend {
public:
    static constexpr int audioFrameMillis = 20;
    static constexpr int videoFrameMillis = 100;

    CallNetMedia(const ServiceClock& clock, CallNetMediaOptions options = {});

    std::shared_ptr<CallStream> userMedia(const JsonObject& constraints) override;
    std::unique_ptr<CallPeer> createPeer(const JsonObject& configuration) override;
    void setSpeakerphone(bool on) override { speakerphone_ = on; }
    bool speakerphone() const { return speakerphone_; }
    const CallNetCounts& counts() const { return *counts_; }

    // Connections open now, in every backend of the process.
    static int openPeers();
    // Local streams whose sources run, in every backend of the process.
    static int runningSources();

private:
    const ServiceClock& clock_;
    CallNetMediaOptions options_;
    bool speakerphone_ = false;
    std::shared_ptr<CallNetCounts> counts_ = std::make_shared<CallNetCounts>();
};
