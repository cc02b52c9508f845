/*
 * Keeps this device's view of the calls and carries out the user's part in them. A long-poll loop
 * fetches answers from the server; their list and events update the known calls, the current call
 * and the connections to other devices. User operations open the microphone and camera first, then
 * post to the server, then adopt the call it sends back. Descriptions and candidates travel
 * between devices as "signal" actions of the current call. Coroutines that touch members after a
 * wait first check a token of guard_, since the service may have been destroyed meanwhile.
 */
#include "services/call_service.h"

#include "model/json_members.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/service_clock.h"
#include "services/session.h"
#include "services/signal_await.h"

#include "model/hlc.h"

#include <QUrl>

#include <algorithm>

namespace CallApi {

// The answer's "seq" comes back here as after in the next poll. The client is taken by shared
// pointer, so it outlives the wait even if the session lets go of it.
QCoro::Task<JsonObject> waitCalls(std::shared_ptr<ApiClient> client, std::int64_t after)
{
    ApiQuery query;
    query.push_back({QStringLiteral("after"), QString::number(after)});
    co_return co_await client->longPoll(QStringLiteral("/api/calls/wait"), query);
}

QCoro::Task<JsonObject> startCall(std::shared_ptr<ApiClient> client, std::optional<QString> chatId,
                                  std::optional<QString> baseId, bool video, QString device)
{
    JsonObject body;
    // An absent id leaves its key out of the body instead of sending null.
    if (chatId) body["chatId"] = toJson(*chatId);
    if (baseId) body["baseId"] = toJson(*baseId);
    body["video"] = video;
    body["device"] = toJson(device);
    co_return co_await client->postJson(QStringLiteral("/api/calls/start"), std::move(body));
}

QCoro::Task<JsonObject> callAction(std::shared_ptr<ApiClient> client, QString callId, QString action, JsonObject body)
{
    // The id is percent-encoded so that it stays one path segment: "a/b" with the action "join"
    // gives /api/calls/a%2Fb/join. The action goes in as it stands, so callers pass plain words.
    const QString path =
        QStringLiteral("/api/calls/") + QString::fromLatin1(QUrl::toPercentEncoding(callId)) + QLatin1Char('/') + action;
    co_return co_await client->postJson(path, std::move(body));
}

} // namespace CallApi

namespace {

std::optional<CallInfo> callServiceCallOf(const JsonObject& object, std::string_view key)
{
    if (const JsonObject* call = JsonMembers::member(object, key).if_object()) return CallInfo(*call);
    return std::nullopt;
}

// signal() on the receiving device reads these same two keys, and "type" decides there whether an
// answer is due.
JsonObject callServiceDescription(const CallSessionDescription& d)
{
    return JsonObject{{"sdp", toJson(d.sdp)}, {"type", toJson(d.type)}};
}

} // namespace

CallService::CallService(Session& session, std::function<std::optional<QString>()> currentUserId,
                         CallMediaBackend& media, const ServiceClock& clock, QObject* parent)
    : QObject(parent), session_(session), currentUserId_(std::move(currentUserId)), media_(media), clock_(clock),
      deviceId_(newNodeId()), localRenderer_(std::make_unique<CallRenderer>())
{
}

CallService::~CallService()
{
    // The tokens must die before dispose() runs: stop() may resume the paused loop on the spot,
    // and it then has to leave without touching members.
    guard_.end();
    if (!disposed_) dispose();
}

// ---- life cycle and poll loop ----

void CallService::start()
{
    // An odd generation means running, an even one stopped. Starting turns 2 into 3 and stopping
    // turns 3 into 4, so a loop still carrying 3 ends even if another start has already made it 5.
    if (disposed_ || generation_ % 2 == 1) return;
    ++generation_;
    // The loop runs at once up to its first wait. Dropping its task does not cancel it; the
    // generation and the life token are what end it.
    loop(generation_);
}

void CallService::stop()
{
    if (generation_ % 2 == 0) return;
    ++generation_;
    // Moving the timer out keeps it alive in this scope during the emit and lets pause() see that
    // pauseTimer_ is no longer its own. A poll already under way is not cancelled; the loop drops
    // its answer when it comes.
    if (std::unique_ptr<ServiceTimer> timer = std::move(pauseTimer_)) {
        timer->stop();
        // The waiting pause ends at once and the loop sees the new generation.
        Q_EMIT timer->timeout();
    }
}

void CallService::dispose()
{
    if (disposed_) return;
    // Set before the rest, so that hangUpLocal() announces no change and start() does nothing from
    // here on. The server gets no "leave" on this path; hangUp() is what posts it.
    disposed_ = true;
    stop();
    hangUpLocal();
    if (localRendererReady_) localRenderer_->dispose();
}

void CallService::notifyListeners()
{
    if (!disposed_) Q_EMIT changed();
}

bool CallService::ready() const
{
    return session_.client() && session_.token() && currentUserId_();
}

std::int64_t CallService::pauseAfter(int failures)
{
    // Grows by two seconds with each failure in a row: 1 gives 2000, 3 gives 6000, up to
    // maxPauseMillis, which must not be below 2000 for the clamp to be valid.
    return std::clamp<std::int64_t>(2'000LL * failures, 2'000, maxPauseMillis);
}

// Ends when the timer fires or when stop() emits its timeout early.
QCoro::Task<> CallService::pause(std::int64_t millis)
{
    const LifeGuard::Token alive = guard_.token();
    auto timer = clock_.makeTimer();
    ServiceTimer* raw = timer.get();
    pauseTimer_ = std::move(timer);
    raw->start(millis);
    co_await nextSignal(raw, &ServiceTimer::timeout);
    // After a stop and a new start pauseTimer_ may hold a later pause's timer, which must stay.
    if (*alive && pauseTimer_.get() == raw) pauseTimer_.reset();
}

QCoro::Task<> CallService::loop(std::uint64_t generation)
{
    const LifeGuard::Token alive = guard_.token();
    int failures = 0;
    while (*alive && generation_ == generation) {
        if (!ready()) {
            co_await pause(notReadyPauseMillis);
            continue;
        }
        bool failed = false;
        try {
            QCoro::Task<JsonObject> waiting = CallApi::waitCalls(session_.client(), seq_);
            JsonObject answer = co_await std::move(waiting);
            // An answer that belongs to an older generation is dropped before it can change seq_
            // or calls_.
            if (!*alive || generation_ != generation) co_return;
            failures = 0;
            // An exception from handling counts as a failed round too. As failures was just set to
            // 0, the pause that follows is the shortest one, 2000 ms.
            QCoro::Task<> handling = handleAnswer(std::move(answer));
            co_await std::move(handling);
        } catch (...) {
            failed = true;
        }
        if (!*alive || generation_ != generation) co_return;
        if (failed) {
            ++failures;
            co_await pause(pauseAfter(failures));
        }
    }
}

QCoro::Task<> CallService::handleAnswer(JsonObject answer)
{
    const LifeGuard::Token alive = guard_.token();
    // Without a usable "seq" the old position stays and the next poll asks from there again.
    if (const auto seq = JsonMembers::whole<std::int64_t>(answer, "seq")) seq_ = *seq;
    // The list replaces the known calls as a whole, so an answer without one leaves them empty
    // until its events add some. current_ is not touched here; events change it.
    calls_.clear();
    if (const Json* list = answer.if_contains("calls"); list && list->is_array()) {
        for (const Json& entry : list->as_array()) {
            if (!entry.is_object()) continue;
            CallInfo call(entry.as_object());
            // If an id appears twice, the later entry takes the place of the earlier one, so ids
            // in calls_ stay unique.
            const auto it = std::find_if(calls_.begin(), calls_.end(), [&](const CallInfo& c) { return c.id() == call.id(); });
            if (it != calls_.end())
                *it = std::move(call);
            else
                calls_.push_back(std::move(call));
        }
    }
    if (const Json* events = answer.if_contains("events"); events && events->is_array()) {
        // handleEvent() holds its event by reference across waits; this copy lives in the
        // coroutine's frame until the last event is done. Events run one after another, which
        // keeps a description ahead of the candidates sent after it.
        const JsonArray list = events->as_array();
        for (const Json& event : list) {
            if (!event.is_object()) continue;
            QCoro::Task<> handling = handleEvent(event.as_object());
            co_await std::move(handling);
            if (!*alive) co_return;
        }
    }
    notifyListeners();
}

QCoro::Task<> CallService::handleEvent(const JsonObject& event)
{
    const QString type = JsonMembers::stringOr(event, "type");
    if (const std::optional<CallInfo> call = callServiceCallOf(event, "call")) {
        const QString id = call->id();
        const auto it = std::find_if(calls_.begin(), calls_.end(), [&](const CallInfo& c) { return c.id() == id; });
        // An ended call leaves the list; any other is updated in place or added.
        if (call->ended()) {
            if (it != calls_.end()) calls_.erase(it);
        } else if (it != calls_.end()) {
            *it = *call;
        } else {
            calls_.push_back(*call);
        }
        if (current_ && current_->id() == id) {
            current_ = *call;
            if (call->ended()) {
                // This also resets current_, so the signal branch below is skipped for an ended
                // call.
                hangUpLocal();
            } else if (type == QLatin1String("left")) {
                // One device leaving closes just its connection; the call goes on with the others.
                if (const Json* device = event.if_contains("device"); device && device->is_string())
                    closePeer(toQString(device->as_string()));
            }
            // The new state may have changed who may talk, so the microphone is set again. After
            // hangUpLocal() there is no local stream and this does nothing.
            applyMute();
        }
    }
    // A signal counts only when addressed to this device's id and to the call it is in; signals
    // for another call or device are ignored.
    if (type == QLatin1String("signal") && current_ && JsonMembers::stringOr(event, "toDevice") == deviceId_ &&
        current_->id() == JsonMembers::stringOr(event, "callId")) {
        const Json* data = event.if_contains("data");
        JsonObject payload = data && data->is_object() ? data->as_object() : JsonObject{};
        QCoro::Task<> handling = signal(JsonMembers::stringOr(event, "fromDevice"), std::move(payload));
        co_await std::move(handling);
    }
}

// ---- rules ----

std::optional<CallInfo> CallService::incoming() const
{
    const CallInfo* call = CallRules::incoming(calls_, currentUserId_(), current_.has_value());
    if (!call) return std::nullopt;
    // Returned as a copy, because the next answer clears calls_.
    return *call;
}

bool CallService::listenOnly(const CallInfo& call) const { return CallRules::listenOnly(call, currentUserId_()); }

bool CallService::mayTalk() const { return CallRules::mayTalk(current_, listening_, currentUserId_()); }

// ---- user operations ----

QCoro::Task<std::optional<QString>> CallService::startCall(std::optional<QString> baseId, std::optional<QString> chatId,
                                                            bool video)
{
    const LifeGuard::Token alive = guard_.token();
    if (current_) co_return QStringLiteral("You are already in a call");
    const std::shared_ptr<ApiClient> client = session_.client();
    if (!client) co_return QStringLiteral("No connection to the server");
    // Media comes before the request, so a refused microphone or camera never starts a call on the
    // server. An empty result means success, a text is what went wrong.
    if (!openMedia(video)) co_return mediaError_;
    std::optional<QString> failure;
    try {
        QCoro::Task<JsonObject> starting = CallApi::startCall(client, chatId, baseId, video, deviceId_);
        const JsonObject answer = co_await std::move(starting);
        if (!*alive) co_return std::nullopt;
        const std::optional<CallInfo> call = callServiceCallOf(answer, "call");
        if (!call) throw std::runtime_error("the server sent no call");
        // No connection is opened here: devices that join later send their offers, and signal()
        // creates the peers then.
        current_ = *call;
        const auto it = std::find_if(calls_.begin(), calls_.end(), [&](const CallInfo& c) { return c.id() == call->id(); });
        if (it != calls_.end())
            *it = *call;
        else
            calls_.push_back(*call);
        listening_ = false;
        notifyListeners();
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QStringLiteral("Could not start the call: ") + QString::fromUtf8(e.what());
    }
    // Releases the microphone and camera that were opened ahead of the failed request.
    if (failure && *alive) closeMedia();
    co_return failure;
}

QCoro::Task<std::optional<QString>> CallService::answer(CallInfo call, bool listen)
{
    const LifeGuard::Token alive = guard_.token();
    const std::shared_ptr<ApiClient> client = session_.client();
    if (!client) co_return QStringLiteral("No connection to the server");
    // A listener sends no picture.
    if (!openMedia(call.video() && !listen)) co_return mediaError_;
    std::optional<QString> failure;
    try {
        JsonObject body{{"device", toJson(deviceId_)}, {"listen", listen}};
        QCoro::Task<JsonObject> joining = CallApi::callAction(client, call.id(), QStringLiteral("join"), std::move(body));
        const JsonObject answer = co_await std::move(joining);
        if (!*alive) co_return std::nullopt;
        const std::optional<CallInfo> joined = callServiceCallOf(answer, "call");
        if (!joined) throw std::runtime_error("the server sent no call");
        current_ = *joined;
        listening_ = listen;
        // Needs current_ and listening_ to be set already, since mayTalk() reads both. It runs
        // before the offers, so the audio tracks are in the right state when connections pick them
        // up.
        applyMute();
        notifyListeners();
        // The newcomer offers; the devices already in the call answer.
        for (const auto& [device, user] : current_->members()) {
            // With devices A and B already in the call, the newcomer skips its own entry and sends
            // two offers, one after the other.
            if (device == deviceId_) continue;
            QCoro::Task<> offering = offer(device);
            co_await std::move(offering);
            if (!*alive) co_return std::nullopt;
        }
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QStringLiteral("Could not join: ") + QString::fromUtf8(e.what());
    }
    if (failure && *alive) closeMedia();
    co_return failure;
}

QCoro::Task<> CallService::decline(CallInfo call)
{
    const std::shared_ptr<ApiClient> client = session_.client();
    if (!client) co_return;
    // Nothing local changes here and errors are dropped; calls_ follows what the poll brings.
    try {
        QCoro::Task<JsonObject> declining = CallApi::callAction(client, call.id(), QStringLiteral("decline"), JsonObject{});
        co_await std::move(declining);
    } catch (...) {
    }
}

QCoro::Task<> CallService::hangUp()
{
    const LifeGuard::Token alive = guard_.token();
    if (!current_) co_return;
    // The server is told first because hangUpLocal() clears the call id needed for the request. If
    // that request fails, or there is no client, the local side is still taken down.
    if (const std::shared_ptr<ApiClient> client = session_.client()) {
        try {
            QCoro::Task<JsonObject> leaving = CallApi::callAction(client, current_->id(), QStringLiteral("leave"),
                                                                  JsonObject{{"device", toJson(deviceId_)}});
            co_await std::move(leaving);
        } catch (...) {
        }
    }
    if (*alive) hangUpLocal();
}

QCoro::Task<std::optional<QString>> CallService::handOver(QString userId)
{
    const LifeGuard::Token alive = guard_.token();
    if (!current_) co_return std::nullopt;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ApiClient> client = session_.client();
        // Caught by the last handler below, which turns it into the same text as a lost
        // connection.
        if (!client) throw std::runtime_error("no client");
        QCoro::Task<JsonObject> handing = CallApi::callAction(client, current_->id(), QStringLiteral("speaker"),
                                                              JsonObject{{"userId", toJson(userId)}});
        const JsonObject answer = co_await std::move(handing);
        if (!*alive) co_return std::nullopt;
        // The call in the answer holds the new state, so applyMute() switches this device's
        // microphone without waiting for the poll. An answer without a call keeps the old state.
        if (const std::optional<CallInfo> call = callServiceCallOf(answer, "call")) current_ = *call;
        applyMute();
        notifyListeners();
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (...) {
        failure = QStringLiteral("No connection to the server");
    }
    co_return failure;
}

void CallService::toggleMute()
{
    muted_ = !muted_;
    // Going through applyMute() means that unmuting does not switch on the microphone of someone
    // who may not talk.
    applyMute();
    notifyListeners();
}

void CallService::toggleCamera()
{
    cameraOff_ = !cameraOff_;
    // Tracks are disabled, not stopped, so the camera can come back without a new userMedia()
    // call.
    if (localStream_)
        for (const auto& track : localStream_->videoTracks()) track->setEnabled(!cameraOff_);
    notifyListeners();
}

void CallService::toggleSpeaker()
{
    speakerOn_ = !speakerOn_;
    switchSpeaker();
    notifyListeners();
}

void CallService::switchSpeaker()
{
    // Trouble with switching the speaker must not make openMedia() or a toggle fail, so exceptions
    // end here.
    try {
        media_.setSpeakerphone(speakerOn_);
    } catch (...) {
    }
}

// ---- media ----

bool CallService::openMedia(bool video)
{
    try {
        JsonObject constraints;
        constraints["audio"] = true;
        if (video)
            constraints["video"] = JsonObject{{"facingMode", "user"}, {"width", 640}, {"height", 480}};
        else
            constraints["video"] = false;
        // On an exception the text lands in mediaError_, which startCall() and answer() hand to
        // the user.
        localStream_ = media_.userMedia(constraints);
        // The renderer is initialised once and then reused for later calls; dispose() relies on
        // this flag too.
        if (!localRendererReady_) {
            localRenderer_->initialise();
            localRendererReady_ = true;
        }
        if (video)
            localRenderer_->setSource(localStream_);
        else
            localRenderer_->clearSource();
        // Choices from an earlier call do not carry over. The speaker starts on for a video call
        // and off for sound alone.
        muted_ = false;
        cameraOff_ = false;
        speakerOn_ = video;
    } catch (const std::exception& e) {
        mediaError_ = QStringLiteral("The app may not use the microphone") +
                      (video ? QStringLiteral(" or camera") : QString()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
        return false;
    }
    switchSpeaker();
    return true;
}

void CallService::closeMedia()
{
    // The tracks are stopped by hand because localRenderer_ shares the stream, so resetting
    // localStream_ alone need not destroy it.
    if (localStream_)
        for (const auto& track : localStream_->tracks) track->stop();
    localStream_.reset();
    if (localRendererReady_) localRenderer_->clearSource();
}

void CallService::applyMute()
{
    if (!localStream_) return;
    // Both conditions must hold: with mayTalk() false the tracks stay off even when muted_ is
    // false.
    const bool on = mayTalk() && !muted_;
    for (const auto& track : localStream_->audioTracks()) track->setEnabled(on);
}

// Finds the connection to a device or creates it. The reference stays valid while peers_ holds the
// entry, that is until closePeer() takes it out.
CallPeer& CallService::peer(const QString& device)
{
    if (const auto it = peers_.find(device); it != peers_.end()) return **it;
    JsonObject configuration{{"iceServers", JsonArray{}}, {"sdpSemantics", "unified-plan"}};
    std::shared_ptr<CallPeer> connection = media_.createPeer(configuration);
    peers_.insert(device, connection);
    // Tracks are added at creation, ahead of any offer or answer, so openMedia() has to run before
    // the first peer is made.
    if (localStream_)
        for (const auto& track : localStream_->tracks) connection->addTrack(track, localStream_);
    // The slot captures the device id and not the connection, which would otherwise keep itself
    // alive. Candidates are sent as they turn up, without waiting for the request to finish.
    connect(connection.get(), &CallPeer::localCandidate, this, [this, device](const CallIceCandidate& c) {
        JsonObject payload{{"candidate", toJson(c.candidate)}};
        payload["sdpMid"] = c.sdpMid ? toJson(*c.sdpMid) : Json(nullptr);
        payload["sdpMLineIndex"] = c.sdpMLineIndex ? Json(*c.sdpMLineIndex) : Json(nullptr);
        send(device, std::move(payload));
    });
    connect(connection.get(), &CallPeer::remoteTrack, this,
            [this, device](std::shared_ptr<CallTrack> track, QList<std::shared_ptr<CallStream>> streams) {
                // Sound needs no renderer. Each device has one renderer for pictures, and a
                // further video track just switches its source.
                if (track->kind() != CallTrack::Kind::video || streams.isEmpty()) return;
                std::shared_ptr<CallRenderer> renderer = remoteRenderers_.value(device);
                if (!renderer) {
                    renderer = std::make_shared<CallRenderer>();
                    renderer->initialise();
                    remoteRenderers_.insert(device, renderer);
                }
                renderer->setSource(streams.front());
                notifyListeners();
            });
    return *connection;
}

QCoro::Task<> CallService::offer(QString device)
{
    CallPeer& connection = peer(device);
    // Follows the call and not the local camera, so a listener who sends no picture still asks to
    // receive one.
    const bool video = current_ && current_->video();
    const CallSessionDescription description =
        connection.createOffer(JsonObject{{"offerToReceiveAudio", true}, {"offerToReceiveVideo", video}});
    // Set before sending, so the connection holds its own description when the answer comes back.
    connection.setLocalDescription(description);
    QCoro::Task<> sending = send(device, callServiceDescription(description));
    co_await std::move(sending);
}

QCoro::Task<> CallService::signal(QString fromDevice, JsonObject payload)
{
    // Only the devices of the call may open a connection to this one.
    if (!current_ || current_->userOf(fromDevice).isEmpty() || fromDevice == deviceId_) co_return;
    CallPeer& connection = peer(fromDevice);
    const Json* sdp = payload.if_contains("sdp");
    const Json* candidate = payload.if_contains("candidate");
    if (sdp && sdp->is_string()) {
        const QString type = JsonMembers::stringOr(payload, "type");
        connection.setRemoteDescription({toQString(sdp->as_string()), type});
        // From here on candidates go straight in. If c1 and c2 came before the description, they
        // waited in pending_ and are added now in that order; a later c3 skips the queue.
        described_.insert(fromDevice);
        const QList<CallIceCandidate> waiting = pending_.take(fromDevice);
        for (const CallIceCandidate& c : waiting) connection.addCandidate(c);
        // An answer completes the exchange this device began, so only an offer gets a reply.
        if (type == QLatin1String("offer")) {
            const CallSessionDescription answer = connection.createAnswer();
            connection.setLocalDescription(answer);
            QCoro::Task<> sending = send(fromDevice, callServiceDescription(answer));
            co_await std::move(sending);
        }
    } else if (candidate && candidate->is_string()) {
        CallIceCandidate c{toQString(candidate->as_string()), std::nullopt, std::nullopt};
        if (const Json* mid = payload.if_contains("sdpMid")) c.sdpMid = jsonText(*mid);
        c.sdpMLineIndex = JsonMembers::whole<int>(payload, "sdpMLineIndex");
        if (described_.contains(fromDevice))
            connection.addCandidate(c);
        else
            pending_[fromDevice].push_back(c);
    }
}

QCoro::Task<> CallService::send(QString toDevice, JsonObject payload)
{
    const std::shared_ptr<ApiClient> client = session_.client();
    // Without a current call or a client the signal is dropped. Failed requests are swallowed too,
    // so one lost signal does not break off the remaining offers or the poll loop.
    if (!current_ || !client) co_return;
    try {
        JsonObject body{{"device", toJson(deviceId_)}, {"toDevice", toJson(toDevice)}, {"data", std::move(payload)}};
        QCoro::Task<JsonObject> sending = CallApi::callAction(client, current_->id(), QStringLiteral("signal"), std::move(body));
        co_await std::move(sending);
    } catch (...) {
    }
}

void CallService::closePeer(const QString& device)
{
    // Taken out of the map before closing, so a lookup during close() no longer finds it. A device
    // without a connection is no error.
    if (const std::shared_ptr<CallPeer> connection = peers_.take(device)) connection->close();
    if (const std::shared_ptr<CallRenderer> renderer = remoteRenderers_.take(device)) {
        renderer->clearSource();
        renderer->dispose();
    }
    // Forgetting the description makes a device that returns start afresh: its candidates wait
    // again until a new one arrives.
    described_.remove(device);
    pending_.remove(device);
}

void CallService::hangUpLocal()
{
    // A copy of the keys, because closePeer() removes entries from peers_ during the loop.
    const QStringList devices = peers_.keys();
    for (const QString& device : devices) closePeer(device);
    closeMedia();
    current_.reset();
    listening_ = false;
    // Comes last, so listeners see the call, the connections and the media already gone.
    notifyListeners();
}
