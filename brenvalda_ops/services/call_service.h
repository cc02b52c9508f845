#pragma once

// The calls of one signed-in session on this device: the table of calls the server reports
// through its calls long poll, the call this device is in, the local switches, and the media
// of that call (local microphone and camera, one peer connection per other device, the
// exchange of session descriptions and candidates through the server's relay, the remote
// pictures). Listeners hear of every change through changed().

#include "comms/call_info.h"
#include "services/call_media.h"
#include "services/call_peer.h"
#include "services/call_renderer.h"
#include "services/life_guard.h"
#include "util/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ServiceClock;
class ServiceTimer;
class Session;

namespace CallApi {

// GET "/api/calls/wait" with "after" and "timeout" = "25"; 40 s at most.
QCoro::Task<JsonObject> waitCalls(std::shared_ptr<ApiClient> client, std::int64_t after);
// POST "/api/calls/start" {"chatId"?, "baseId"?, "video", "device"}.
QCoro::Task<JsonObject> startCall(std::shared_ptr<ApiClient> client, std::optional<QString> chatId,
                                  std::optional<QString> baseId, bool video, QString device);
// POST "/api/calls/<id>/<action>" with the body.
QCoro::Task<JsonObject> callAction(std::shared_ptr<ApiClient> client, QString callId, QString action, JsonObject body);

} // namespace CallApi

class CallService : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t notReadyPauseMillis = 5'000;
    static constexpr std::int64_t maxPauseMillis = 30'000;

    // currentUserId: the signed-in user id at the moment it is asked.
    CallService(Session& session, std::function<std::optional<QString>()> currentUserId, CallMediaBackend& media,
                const ServiceClock& clock, QObject* parent = nullptr);
    ~CallService() override;

    void start();
    void stop();
    void dispose();
    bool isRunning() const { return generation_ % 2 == 1; }

    const QString& deviceId() const { return deviceId_; }
    const QList<CallInfo>& calls() const { return calls_; }
    const std::optional<CallInfo>& current() const { return current_; }
    bool listening() const { return listening_; }
    bool muted() const { return muted_; }
    bool cameraOff() const { return cameraOff_; }
    bool speakerOn() const { return speakerOn_; }
    const std::optional<QString>& mediaError() const { return mediaError_; }
    std::int64_t seq() const { return seq_; }
    std::optional<QString> currentUser() const { return currentUserId_(); }

    // The call to offer now; nullopt when none.
    std::optional<CallInfo> incoming() const;
    bool listenOnly(const CallInfo& call) const;
    bool mayTalk() const;

    // Each gives nullopt on success, else the message for the user.
    QCoro::Task<std::optional<QString>> startCall(std::optional<QString> baseId, std::optional<QString> chatId, bool video);
    QCoro::Task<std::optional<QString>> answer(CallInfo call, bool listen);
    QCoro::Task<> decline(CallInfo call);
    QCoro::Task<> hangUp();
    QCoro::Task<std::optional<QString>> handOver(QString userId);
    void toggleMute();
    void toggleCamera();
    void toggleSpeaker();

    // The media of the current call.
    const std::shared_ptr<CallStream>& localStream() const { return localStream_; }
    CallRenderer& localRenderer() const { return *localRenderer_; }
    bool localRendererReady() const { return localRendererReady_; }
    const QHash<QString, std::shared_ptr<CallPeer>>& peers() const { return peers_; }
    const QHash<QString, std::shared_ptr<CallRenderer>>& remoteRenderers() const { return remoteRenderers_; }
    QList<CallIceCandidate> pendingCandidates(const QString& device) const { return pending_.value(device); }
    bool described(const QString& device) const { return described_.contains(device); }

    // One answer of the wait request as the poll loop handles it: cursor, table, events.
    QCoro::Task<> handleAnswer(JsonObject answer);
    // The loop's pause after that many failures in a row.
    static std::int64_t pauseAfter(int failures);

    void notifyListeners();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loop(std::uint64_t generation);
    QCoro::Task<> pause(std::int64_t millis);
    bool ready() const;
    QCoro::Task<> handleEvent(const JsonObject& event);

    bool openMedia(bool video);
    void closeMedia();
    void applyMute();
    CallPeer& peer(const QString& device);
    QCoro::Task<> offer(QString device);
    QCoro::Task<> signal(QString fromDevice, JsonObject payload);
    QCoro::Task<> send(QString toDevice, JsonObject payload);
    void closePeer(const QString& device);
    void hangUpLocal();
    void switchSpeaker();

    Session& session_;
    std::function<std::optional<QString>()> currentUserId_;
    CallMediaBackend& media_;
    const ServiceClock& clock_;
    QString deviceId_;
    QList<CallInfo> calls_;
    std::optional<CallInfo> current_;
    bool listening_ = false;
    bool muted_ = false;
    bool cameraOff_ = false;
    bool speakerOn_ = true;
    std::optional<QString> mediaError_;
    std::int64_t seq_ = 0;
    std::uint64_t generation_ = 0;
    std::unique_ptr<ServiceTimer> pauseTimer_;
    bool disposed_ = false;

    std::shared_ptr<CallStream> localStream_;
    std::unique_ptr<CallRenderer> localRenderer_;
    bool localRendererReady_ = false;
    QHash<QString, std::shared_ptr<CallPeer>> peers_;
    QHash<QString, std::shared_ptr<CallRenderer>> remoteRenderers_;
    QHash<QString, QList<CallIceCandidate>> pending_;
    QSet<QString> described_;
    LifeGuard guard_;
};
