// Voice and video calls: POST /api/calls/start, and POST /api/calls/<id>/<action> for join,
// decline, leave, speaker and signal. The server keeps the calls and relays the devices'
// connection set-up messages; the calls wait room (routes_long_polls.cpp) carries the events. A
// chat call that ends is recorded in its chat as a message of kind call.
// Only the people a call rings or invites may join or decline it, only a device in the call
// may send its signals, and a signal goes only to another device of the same call.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/secrets.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "comms/comms.h"
#include "comms/comms_rules.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/person.h"

#include <QDateTime>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace DevServer {

namespace {

constexpr std::size_t kCallsIdMax = 100;
constexpr std::size_t kCallsSignalMax = 64 * 1024;

struct CallsMember {
    std::string device;
    std::string userId;
    bool listen = false;
};

struct CallsEntry {
    std::string id;
    std::string by;
    std::optional<std::string> chatId;
    std::optional<std::string> baseId;
    bool video = false;
    std::optional<std::string> speaker;
    std::optional<std::string> answeredAt;
    std::optional<std::string> endedAt;
    std::int64_t startedMillis = 0;
    std::int64_t answeredMillis = 0;
    std::int64_t endedMillis = 0;
    std::vector<CallsMember> members;
    std::vector<std::string> ring;
    std::vector<std::string> invited;
    std::vector<std::string> declined;

    bool ended() const { return endedAt.has_value(); }
    bool rings(const std::string& user) const { return std::ranges::find(ring, user) != ring.end(); }
    bool invites(const std::string& user) const { return std::ranges::find(invited, user) != invited.end(); }
    bool hasUser(const std::string& user) const
    {
        return std::ranges::any_of(members, [&](const CallsMember& m) { return m.userId == user; });
    }
    const CallsMember* member(const std::string& device) const
    {
        const auto it = std::ranges::find_if(members, [&](const CallsMember& m) { return m.device == device; });
        return it == members.end() ? nullptr : &*it;
    }

    static Json textOrNull(const std::optional<std::string>& text)
    {
        return text ? Json(std::string_view(*text)) : Json(nullptr);
    }
    static JsonArray texts(const std::vector<std::string>& list)
    {
        JsonArray out;
        for (const std::string& t : list) out.emplace_back(std::string_view(t));
        return out;
    }

    JsonObject toJson() const
    {
        JsonObject call;
        call["id"] = std::string_view(id);
        call["by"] = std::string_view(by);
        call["chatId"] = textOrNull(chatId);
        call["baseId"] = textOrNull(baseId);
        call["video"] = video;
        call["speaker"] = textOrNull(speaker);
        call["answeredAt"] = textOrNull(answeredAt);
        call["endedAt"] = textOrNull(endedAt);
        JsonArray list;
        for (const CallsMember& m : members)
            list.emplace_back(JsonObject{{"device", m.device}, {"userId", m.userId}, {"listen", m.listen}});
        call["members"] = std::move(list);
        call["ring"] = texts(ring);
        call["invited"] = texts(invited);
        call["declined"] = texts(declined);
        // The wait room drops an ended call from the tables it shows.
        if (endedAt) call["state"] = "ended";
        return call;
    }

    // Everybody who sees the call: its caller, the people it rings or invites, its members.
    std::vector<std::string> audience() const
    {
        std::vector<std::string> users{by};
        const auto add = [&](const std::string& u) {
            if (std::ranges::find(users, u) == users.end()) users.push_back(u);
        };
        for (const std::string& u : ring) add(u);
        for (const std::string& u : invited) add(u);
        for (const CallsMember& m : members) add(m.userId);
        return users;
    }
};

// The calls of the server. A call that nobody answers ends after its ring time; a thread
// watches those deadlines on the server clock, so a hand-driven clock moves them too.
class CallsRegistry {
public:
    static constexpr std::int64_t ringMillis = 60'000;
    // An ended call is still known (as ended) this long.
    static constexpr std::int64_t keptEndedMillis = 3'600'000;

    explicit CallsRegistry(Server& server) : server_(server)
    {
        server_.clock().watch(mutex_, changed_);
        sweeper_ = std::thread([this] { sweep(); });
    }
    ~CallsRegistry()
    {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        sweeper_.join();
        server_.clock().unwatch(changed_);
    }

    std::mutex& mutex() { return mutex_; }
    // The registry's lock must be held.
    CallsEntry* find(const std::string& id)
    {
        const auto it = calls_.find(id);
        return it == calls_.end() ? nullptr : &it->second;
    }
    CallsEntry& add(CallsEntry call)
    {
        const std::string id = call.id;
        CallsEntry& stored = calls_[id] = std::move(call);
        changed_.notify_all();
        return stored;
    }
    // Tells everybody who sees the call what happened to it; the lock must be held.
    void publish(const CallsEntry& call, const std::string& type, JsonObject extra = {})
    {
        extra["type"] = std::string_view(type);
        extra["call"] = call.toJson();
        server_.calls().publish(std::move(extra), call.audience());
    }
    void end(CallsEntry& call, const std::string& type, JsonObject extra = {})
    {
        call.endedMillis = server_.clock().nowMillis();
        call.endedAt = isoTime(call.endedMillis);
        recordInChat(call);
        publish(call, type, std::move(extra));
    }

private:
    // A chat call leaves a message of its own in the chat, written by the server alone: missed
    // while nobody answered it, else held with its length from the answer to the end.
    void recordInChat(const CallsEntry& call)
    {
        if (!call.chatId) return;
        JsonObject event{{"missed", !call.answeredAt.has_value()}, {"video", call.video}};
        if (call.answeredAt) event["durationMs"] = std::max<std::int64_t>(0, call.endedMillis - call.answeredMillis);
        const FieldChanges fields{{QStringLiteral("chatId"), toJson(QString::fromStdString(*call.chatId))},
                                  {QStringLiteral("kind"), toJson(key(ChatKind::call))},
                                  {QStringLiteral("from"), toJson(QString::fromStdString(call.by))},
                                  {QStringLiteral("at"), toJson(QString::fromStdString(isoTime(call.startedMillis)))},
                                  {QStringLiteral("call"), Json(std::move(event))}};
        auto db = server_.database().lock();
        ServerRecords::write(server_, db, ChatMessage::recordType, QStringLiteral("chatMessage:") + newId(), fields, "server");
    }

    void sweep()
    {
        std::unique_lock lock(mutex_);
        while (!closing_) {
            const std::int64_t now = server_.clock().nowMillis();
            std::int64_t next = INT64_MAX;
            for (auto& [id, call] : calls_) {
                if (call.ended() || call.answeredAt) continue;
                const std::int64_t due = call.startedMillis + ringMillis;
                if (due <= now)
                    end(call, "missed");
                else
                    next = std::min(next, due);
            }
            std::erase_if(calls_, [now](const auto& entry) {
                return entry.second.ended() && entry.second.endedMillis + keptEndedMillis <= now;
            });
            if (next == INT64_MAX)
                changed_.wait(lock);
            else
                server_.clock().waitUntil(lock, changed_, next);
        }
    }

    Server& server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, CallsEntry> calls_;
    bool closing_ = false;
    std::thread sweeper_;
};

std::string callsIdOf(const Request& request)
{
    const std::string id = request.pathPart(1);
    if (id.empty() || id.size() > kCallsIdMax || !RequestJson::isPlainText(id)) throw HttpError(404, "no such call");
    return id;
}

std::string callsDevice(const JsonObject& body, std::string_view key)
{
    const std::string device = RequestJson::requireText(body, key, kCallsIdMax);
    if (device.empty() || !RequestJson::isPlainText(device)) throw badRequest("\"" + std::string(key) + "\" is not a device id");
    return device;
}

CallsEntry& callsLive(CallsRegistry& registry, const std::string& id)
{
    CallsEntry* call = registry.find(id);
    if (!call) throw HttpError(404, "no such call");
    if (call->ended()) throw HttpError(409, "The call has ended");
    return *call;
}

JsonObject callsAnswer(const CallsEntry& call) { return JsonObject{{"call", call.toJson()}}; }

// Whom a new call rings and invites: for a chat, every other live user of the chat; for a
// base, its crew on duty rings and the rest of its people are invited to listen.
void callsAudience(const StoreLookup& lookup, CallsEntry& call, const QDateTime& now)
{
    if (call.chatId) {
        const QString chatId = QString::fromStdString(*call.chatId);
        for (const SyncRecord* record : lookup.ofType(Person::recordType)) {
            if (record->isDeleted() || record->id.toStdString() == call.by) continue;
            if (CommsRules::isMember(chatId, Person(*record), lookup, now)) call.ring.push_back(record->id.toStdString());
        }
        return;
    }
    const QString baseId = QString::fromStdString(*call.baseId);
    for (const QString& id : CommsRules::crewOnDuty(baseId, lookup, now))
        if (id.toStdString() != call.by) call.ring.push_back(id.toStdString());
    for (const QString& id : CommsRules::baseCrew(baseId, lookup, now)) {
        const std::string user = id.toStdString();
        if (user != call.by && !call.rings(user) && !call.invites(user)) call.invited.push_back(user);
    }
}

} // namespace

void addCallRoutes(Routes& routes, Server& server)
{
    auto registry = std::make_shared<CallsRegistry>(server);

    routes.post("/api/calls/start", RouteAccess::signedIn, [&server, registry](const Request& request) {
        {
            auto db = server.database().lock();
            requireCaller(StoreLookup(db), request);
        }
        const JsonObject body = request.jsonBody();
        CallsEntry call;
        call.chatId = RequestJson::optionalText(body, "chatId", 200);
        call.baseId = RequestJson::optionalText(body, "baseId", 200);
        if (call.chatId.has_value() == call.baseId.has_value())
            throw badRequest("A call needs either \"chatId\" or \"baseId\"");
        call.video = RequestJson::optionalFlag(body, "video", false);
        const std::string device = callsDevice(body, "device");
        call.by = request.signedIn().userId;
        {
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            // The rules read the server's time, which tests drive by hand.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), Qt::UTC);
            const Person me = requireCaller(lookup, request);
            if (call.chatId && !CommsRules::isMember(QString::fromStdString(*call.chatId), me, lookup, now))
                throw HttpError(403, "only the members of a chat may call it");
            if (call.baseId && !Lookups::base(lookup, QString::fromStdString(*call.baseId)))
                throw HttpError(404, "no such base");
            // A base call rings the base's crew on duty: only the members of the base's chat
            // call it, as only a chat's members call a chat.
            if (call.baseId && !CommsRules::isMember(ChatIds::base(QString::fromStdString(*call.baseId)), me, lookup, now))
                throw HttpError(403, "only the members of a base's chat may call the base");
            callsAudience(lookup, call, now);
        }
        if (call.ring.empty() && call.invited.empty()) throw HttpError(409, "There is nobody to call");
        call.id = "call-" + Secrets::newId();
        call.startedMillis = server.clock().nowMillis();
        call.members.push_back(CallsMember{device, call.by, false});
        std::lock_guard lock(registry->mutex());
        CallsEntry& stored = registry->add(std::move(call));
        registry->publish(stored, "started");
        return Reply::json(callsAnswer(stored));
    });

    routes.post(R"(/api/calls/([^/]+)/join)", RouteAccess::signedIn, [registry, &server](const Request& request) {
        const std::string id = callsIdOf(request);
        const std::string& me = request.signedIn().userId;
        std::lock_guard lock(registry->mutex());
        CallsEntry& call = callsLive(*registry, id);
        const bool rung = call.rings(me);
        if (!rung && !call.invites(me) && me != call.by) throw HttpError(403, "this call was not offered to you");
        const JsonObject body = request.jsonBody();
        const std::string device = callsDevice(body, "device");
        const bool listen = RequestJson::optionalFlag(body, "listen", false);
        if (const CallsMember* present = call.member(device); present && present->userId != me)
            throw HttpError(409, "that device is already in the call");
        if (!listen && call.baseId && me != call.by && (!rung || call.answeredAt))
            throw HttpError(403, "you may only listen to this call");
        std::erase_if(call.members, [&](const CallsMember& m) { return m.device == device; });
        call.members.push_back(CallsMember{device, me, listen});
        if (!listen && me != call.by && !call.answeredAt) {
            call.answeredMillis = server.clock().nowMillis();
            call.answeredAt = isoTime(call.answeredMillis);
        }
        registry->publish(call, "joined");
        return Reply::json(callsAnswer(call));
    });

    routes.post(R"(/api/calls/([^/]+)/decline)", RouteAccess::signedIn, [registry](const Request& request) {
        const std::string id = callsIdOf(request);
        const std::string& me = request.signedIn().userId;
        std::lock_guard lock(registry->mutex());
        CallsEntry& call = callsLive(*registry, id);
        if (!call.rings(me) && !call.invites(me)) throw HttpError(403, "this call was not offered to you");
        if (std::ranges::find(call.declined, me) == call.declined.end()) call.declined.push_back(me);
        // Nobody left to answer: the caller is not kept waiting.
        const bool allDeclined = std::ranges::all_of(call.ring, [&](const std::string& u) {
            return std::ranges::find(call.declined, u) != call.declined.end();
        });
        if (!call.answeredAt && allDeclined && call.invited.empty())
            registry->end(call, "declined");
        else
            registry->publish(call, "declined");
        return Reply::json(JsonObject{});
    });

    routes.post(R"(/api/calls/([^/]+)/leave)", RouteAccess::signedIn, [registry](const Request& request) {
        const std::string id = callsIdOf(request);
        std::lock_guard lock(registry->mutex());
        CallsEntry& call = callsLive(*registry, id);
        if (!call.hasUser(request.signedIn().userId)) throw HttpError(403, "that device is not yours in this call");
        const std::string device = callsDevice(request.jsonBody(), "device");
        const CallsMember* member = call.member(device);
        if (!member || member->userId != request.signedIn().userId) throw HttpError(403, "that device is not yours in this call");
        std::erase_if(call.members, [&](const CallsMember& m) { return m.device == device; });
        if (call.speaker && !call.hasUser(*call.speaker)) call.speaker.reset();
        // A call ends when its last device leaves, when one device is left of an answered
        // call, or when the caller gives up before anybody answered.
        JsonObject extra{{"device", device}};
        if (call.members.empty() || (call.answeredAt && call.members.size() < 2) ||
            (!call.answeredAt && !call.hasUser(call.by)))
            registry->end(call, "left", std::move(extra));
        else
            registry->publish(call, "left", std::move(extra));
        return Reply::json(JsonObject{});
    });

    routes.post(R"(/api/calls/([^/]+)/speaker)", RouteAccess::signedIn, [registry](const Request& request) {
        const std::string id = callsIdOf(request);
        const std::string& me = request.signedIn().userId;
        std::lock_guard lock(registry->mutex());
        CallsEntry* found = registry->find(id);
        if (!found) throw HttpError(404, "no such call");
        // The caller's right first: what the call is, is not told to those who may not act on it.
        if (me != found->by && (!found->speaker || found->speaker != me))
            throw HttpError(403, "only the caller and the speaker may hand over the word");
        CallsEntry& call = callsLive(*registry, id);
        if (!call.baseId) throw HttpError(409, "Only a base call has a speaker");
        const std::string userId = RequestJson::requireText(request.jsonBody(), "userId", kCallsIdMax);
        if (!call.hasUser(userId)) throw HttpError(409, "That person is not in the call");
        call.speaker = userId;
        registry->publish(call, "speaker");
        return Reply::json(callsAnswer(call));
    });

    routes.post(R"(/api/calls/([^/]+)/signal)", RouteAccess::signedIn, [registry, &server](const Request& request) {
        if (request.bodyBytes.size() > kCallsSignalMax) throw HttpError(413, "the signal is too large");
        const std::string id = callsIdOf(request);
        std::lock_guard lock(registry->mutex());
        CallsEntry& call = callsLive(*registry, id);
        if (!call.hasUser(request.signedIn().userId)) throw HttpError(403, "only a device in the call may send its signals");
        const JsonObject body = request.jsonBody();
        const std::string from = callsDevice(body, "device");
        const std::string to = callsDevice(body, "toDevice");
        const Json* data = body.if_contains("data");
        if (!data || !data->is_object()) throw badRequest("\"data\" must be an object");
        const CallsMember* sender = call.member(from);
        if (!sender || sender->userId != request.signedIn().userId)
            throw HttpError(403, "only a device in the call may send its signals");
        const CallsMember* receiver = call.member(to);
        if (!receiver || to == from) throw HttpError(409, "that device is not in the call");
        JsonObject event{{"type", "signal"}, {"callId", call.id}, {"fromDevice", from}, {"toDevice", to}, {"data", *data}};
        server.calls().publish(std::move(event), {receiver->userId});
        return Reply::json(JsonObject{});
    });
}

} // namespace DevServer
