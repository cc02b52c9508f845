/*
 * Answers long polls about chat, alarms and calls, each from a board with its own sequence number.
 * A poller passes the last number it saw as after; the wait hands room_ a condition, a deadline
 * and a function that builds the answer, whose seq is the cursor for the next poll. Changes go
 * through room_.update, and methods that read at once hold room_.mutex(). A cursor above the
 * board's number cannot come from its present data, and each wait has its own rule for it.
 */
#include "http/long_polls.h"

#include "store/secrets.h"

#include "model/json_members.h"

#include <algorithm>
#include <memory>

namespace DevServer {

namespace {

// Call events kept for late pollers; older ones are only reflected in the call table.
constexpr std::size_t keptCallEvents = 1000;

std::int64_t deadline(ServerClock& clock, std::int64_t timeoutMillis)
{
    // A negative timeout counts as 0 and one above longPollLimitMillis as that limit, so the
    // client cannot stretch a poll further.
    return clock.nowMillis() + std::clamp<std::int64_t>(timeoutMillis, 0, longPollLimitMillis);
}

} // namespace

const std::vector<std::string>& CommsChannel::chatTypes()
{
    static const std::vector<std::string> types{"chatMessage", "chatRead"};
    return types;
}

void CommsChannel::reset(std::int64_t currentSeq, std::int64_t lastChatSeq)
{
    room_.update([&] {
        // Plain assignment, unlike in recordsChanged, so a reset can also move the numbers back.
        currentSeq_ = currentSeq;
        lastChatSeq_ = lastChatSeq;
    });
}

void CommsChannel::recordsChanged(std::int64_t currentSeq, bool chatChanged)
{
    room_.update([&] {
        // Reports may come out of order: after 12, a late 11 leaves the number at 12, so pollers
        // never see it step back.
        currentSeq_ = std::max(currentSeq_, currentSeq);
        if (chatChanged) lastChatSeq_ = std::max(lastChatSeq_, currentSeq);
    });
}

// With currentSeq_ at 50 and the last chat change at 40, a cursor of 39 meets the condition, 40 to
// 50 wait, and 51 meets it as foreign. The answer gives 50 and not 40, so the next poll starts
// past the records that were not chat.
void CommsChannel::wait(std::int64_t after, std::int64_t timeoutMillis, PollAnswer answer)
{
    // A cursor beyond the server's own sequence comes from other data: the device must synchronise.
    room_.await([this, after] { return lastChatSeq_ > after || after > currentSeq_; }, deadline(room_.clock(), timeoutMillis),
                [this, answer = std::move(answer)](bool changed) {
                    JsonObject out;
                    out["changed"] = changed;
                    out["seq"] = currentSeq_;
                    answer(std::move(out));
                });
}

JsonObject AlarmBoard::raise(JsonObject alarm)
{
    room_.update([&] {
        if (JsonMembers::stdStringOr(alarm, "id").empty()) alarm["id"] = Secrets::newId();
        alarm["seq"] = ++seq_;
        if (!alarm.contains("acks") || !alarm["acks"].is_object()) alarm["acks"] = JsonObject();
        if (!alarm.contains("recipients") || !alarm["recipients"].is_array()) alarm["recipients"] = JsonArray();
        const std::string id = JsonMembers::stdStringOr(alarm, "id");
        // Raising a known id again replaces the stored alarm, its acks included, but keeps its
        // first place in raised_, so ofDuty lists it once.
        if (!alarms_.contains(id)) raised_.push_back(id);
        alarms_[id] = alarm;
    });
    return alarm;
}

bool AlarmBoard::cancel(const std::string& id, const std::string& atIso)
{
    bool found = false;
    room_.update([&] {
        auto it = alarms_.find(id);
        if (it == alarms_.end()) return;
        found = true;
        // The alarm is marked and not erased: the new number brings it to pollers once more, and
        // stoppedFor reads the mark.
        it->second["cancelledAt"] = std::string_view(atIso);
        it->second["seq"] = ++seq_;
    });
    return found;
}

bool AlarmBoard::acknowledge(const std::string& id, const std::string& userId, const std::string& atIso)
{
    bool found = false;
    room_.update([&] {
        auto it = alarms_.find(id);
        if (it == alarms_.end()) return;
        found = true;
        // raise made sure that acks is an object, which as_object() relies on. A repeated
        // acknowledgement keeps the first time but still takes a new number.
        JsonObject& acks = it->second["acks"].as_object();
        if (!acks.contains(userId)) acks[userId] = std::string_view(atIso);
        it->second["seq"] = ++seq_;
    });
    return found;
}

std::optional<JsonObject> AlarmBoard::find(const std::string& id)
{
    std::lock_guard lock(room_.mutex());
    const auto it = alarms_.find(id);
    if (it == alarms_.end()) return std::nullopt;
    return it->second;
}

JsonArray AlarmBoard::ofDuty(const std::string& dutyId)
{
    std::lock_guard lock(room_.mutex());
    JsonArray out;
    // Newest first, by first raising. at() finds each id because raise stores the alarm along with
    // it and cancel leaves it in place.
    for (auto it = raised_.rbegin(); it != raised_.rend(); ++it) {
        const JsonObject& alarm = alarms_.at(*it);
        if (JsonMembers::stdStringOr(alarm, "dutyId") == dutyId) out.push_back(alarm);
    }
    return out;
}

std::vector<std::string> AlarmBoard::listening(std::int64_t sinceMillis)
{
    std::lock_guard lock(room_.mutex());
    std::vector<std::string> out;
    // The first number counts the user's polls now waiting, the second is when the last one ended.
    // A user between two polls thus still counts as listening if that end is no older than
    // sinceMillis.
    for (const auto& [user, state] : listeners_)
        if (state.first > 0 || state.second >= sinceMillis) out.push_back(user);
    return out;
}

bool AlarmBoard::concerns(const JsonObject& alarm, const std::string& userId) const
{
    if (JsonMembers::stdStringOr(alarm, "byId") == userId) return true;
    const Json* recipients = alarm.if_contains("recipients");
    if (!recipients || !recipients->is_array()) return false;
    return std::any_of(recipients->as_array().begin(), recipients->as_array().end(), [&](const Json& entry) {
        return entry.is_string() && entry.as_string() == userId;
    });
}

bool AlarmBoard::stoppedFor(const std::string& id, const std::string& userId) const
{
    auto it = alarms_.find(id);
    // An alarm the board does not know counts as stopped, so a device still ringing for it is told
    // to stop.
    if (it == alarms_.end()) return true;
    const Json* cancelled = it->second.if_contains("cancelledAt");
    if (cancelled && !cancelled->is_null()) return true;
    const Json* acks = it->second.if_contains("acks");
    return acks && acks->is_object() && acks->as_object().contains(userId);
}

void AlarmBoard::wait(const std::string& userId, std::int64_t after, std::vector<std::string> ringing,
                     std::int64_t timeoutMillis, PollAnswer answer)
{
    struct Found {
        std::vector<std::string> stopped;
        JsonArray changed;
    };
    // Shared by the condition, which fills it, and the answer, which sends what the condition
    // found.
    auto found = std::make_shared<Found>();
    // Counted before the wait begins and taken back when the answer is built, so the two must stay
    // paired or the user would count as listening for good.
    room_.update([&] { ++listeners_[userId].first; });
    const auto collect = [this, found, userId, after, ringing = std::move(ringing)] {
        // The condition can run more than once, so each run starts from empty lists.
        found->stopped.clear();
        found->changed.clear();
        // With seq_ at 5, a cursor of 9 is read as 0, a fresh start. A cursor of 3 gets the alarms
        // numbered 4 and 5, cancelled ones too, so that the device learns of the change.
        const std::int64_t from = after > seq_ ? 0 : after;
        for (const auto& [id, alarm] : alarms_) {
            const Json& seq = alarm.at("seq");
            if (!seq.is_int64() || seq.as_int64() <= from || !concerns(alarm, userId)) continue;
            // A device starting afresh hears only of the alarms that still ring for its user.
            if (from == 0 && stoppedFor(id, userId)) continue;
            found->changed.push_back(alarm);
        }
        for (const std::string& id : ringing)
            if (stoppedFor(id, userId)) found->stopped.push_back(id);
        return !found->changed.empty() || !found->stopped.empty();
    };
    room_.await(collect, deadline(room_.clock(), timeoutMillis), [this, found, userId, answer = std::move(answer)](bool) {
        auto& listener = listeners_[userId];
        --listener.first;
        listener.second = room_.clock().nowMillis();
        JsonArray changed = std::move(found->changed);
        std::sort(changed.begin(), changed.end(),
                  [](const Json& a, const Json& b) { return a.at("seq").as_int64() < b.at("seq").as_int64(); });
        JsonObject out;
        out["seq"] = seq_;
        out["alarms"] = std::move(changed);
        JsonArray stoppedIds;
        for (const std::string& id : found->stopped) stoppedIds.emplace_back(std::string_view(id));
        out["stopped"] = std::move(stoppedIds);
        answer(std::move(out));
    });
}

bool CallBoard::reaches(const std::set<std::string>& users, const std::string& userId)
{
    // An empty set means everyone, not no one.
    return users.empty() || users.contains(userId);
}

std::int64_t CallBoard::publish(JsonObject event, const std::vector<std::string>& recipients)
{
    std::int64_t seq = 0;
    room_.update([&] {
        seq = ++seq_;
        const std::set<std::string> users(recipients.begin(), recipients.end());
        // An event that carries a call also updates the call table, where an ended call is
        // removed; events without one only enter the list.
        if (const Json* call = event.if_contains("call"); call && call->is_object()) {
            const std::string id = JsonMembers::stdStringOr(call->as_object(), "id");
            if (!id.empty()) {
                if (JsonMembers::stdStringOr(call->as_object(), "state") == "ended")
                    calls_.erase(id);
                else
                    calls_[id] = Call{call->as_object(), users};
            }
        }
        // The event is moved only now, as call points into it until here. The 1001st event pushes
        // out the oldest.
        events_.push_back(Event{seq, std::move(event), users});
        while (events_.size() > keptCallEvents) events_.pop_front();
    });
    return seq;
}

void CallBoard::wait(const std::string& userId, std::int64_t after, std::int64_t timeoutMillis, PollAnswer answer)
{
    const auto hasEvents = [this, userId, after] {
        // With seq_ at 3, a cursor of 7 is answered without waiting: no event lies beyond it, but
        // the answer brings the current calls and the number to go on from.
        if (after > seq_) return true;
        return std::any_of(events_.begin(), events_.end(),
                           [&](const Event& e) { return e.seq > after && reaches(e.recipients, userId); });
    };
    room_.await(hasEvents, deadline(room_.clock(), timeoutMillis), [this, userId, after, answer = std::move(answer)](bool) {
        JsonObject out;
        out["seq"] = seq_;
        JsonArray calls;
        // The calls under way are sent whatever the cursor, so a poller whose events were already
        // dropped still learns the present state.
        for (const auto& [id, call] : calls_)
            if (reaches(call.users, userId)) calls.push_back(call.body);
        out["calls"] = std::move(calls);
        JsonArray events;
        for (const Event& e : events_)
            if (e.seq > after && reaches(e.recipients, userId)) events.push_back(e.body);
        out["events"] = std::move(events);
        answer(std::move(out));
    });
}

} // namespace DevServer
