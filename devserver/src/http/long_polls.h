#pragma once

// The three long polls: chat changes (from record synchronisation), alarms and call events.
// Each answers at once when something happened after the caller's cursor, else waits in its
// room until something does or the time limit passes. An answer is given to a callback, from
// whichever thread ended the wait, under the room's lock: it is to be handed on, not worked on.

#include "http/wait_room.h"
#include "util/json.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DevServer {

constexpr std::int64_t longPollLimitMillis = 25'000;

// Where a long poll's answer goes.
using PollAnswer = std::function<void(JsonObject)>;

class CommsChannel {
public:
    explicit CommsChannel(ServerClock& clock) : room_(clock) {}

    // The record types whose changes wake the chat long poll.
    static const std::vector<std::string>& chatTypes();

    void reset(std::int64_t currentSeq, std::int64_t lastChatSeq);
    // Called after every committed synchronisation that changed records.
    void recordsChanged(std::int64_t currentSeq, bool chatChanged);
    // {"changed", "seq"}
    void wait(std::int64_t after, std::int64_t timeoutMillis, PollAnswer answer);

    WaitRoom& room() { return room_; }

private:
    WaitRoom room_;
    std::int64_t currentSeq_ = 0;
    std::int64_t lastChatSeq_ = 0;
};

class AlarmBoard {
public:
    explicit AlarmBoard(ServerClock& clock) : room_(clock) {}

    // Raises an alarm: "id" is made when missing, "seq" and "acks" are set; "recipients" are
    // the users it goes to. Gives the alarm as stored.
    JsonObject raise(JsonObject alarm);
    bool cancel(const std::string& id, const std::string& atIso);
    bool acknowledge(const std::string& id, const std::string& userId, const std::string& atIso);
    std::optional<JsonObject> find(const std::string& id);
    // The duty's alarms, newest first.
    JsonArray ofDuty(const std::string& dutyId);
    // The users whose alarm wait is open now or ended at or after the moment.
    std::vector<std::string> listening(std::int64_t sinceMillis);

    // {"seq", "alarms", "stopped"}
    void wait(const std::string& userId, std::int64_t after, std::vector<std::string> ringing, std::int64_t timeoutMillis,
              PollAnswer answer);

    WaitRoom& room() { return room_; }

private:
    bool concerns(const JsonObject& alarm, const std::string& userId) const;
    bool stoppedFor(const std::string& id, const std::string& userId) const;

    WaitRoom room_;
    std::int64_t seq_ = 0;
    std::map<std::string, JsonObject> alarms_;
    // Ids in the order they were raised.
    std::vector<std::string> raised_;
    // Per user: open waits, and when the last one ended.
    std::map<std::string, std::pair<int, std::int64_t>> listeners_;
};

class CallBoard {
public:
    explicit CallBoard(ServerClock& clock) : room_(clock) {}

    // Adds an event for the given users (everyone when empty). An event with a "call" object
    // puts that call into the table shown to those users; a call whose "state" is "ended" leaves it.
    std::int64_t publish(JsonObject event, const std::vector<std::string>& recipients);

    // {"seq", "calls", "events"}
    void wait(const std::string& userId, std::int64_t after, std::int64_t timeoutMillis, PollAnswer answer);

    WaitRoom& room() { return room_; }

private:
    struct Event {
        std::int64_t seq;
        JsonObject body;
        std::set<std::string> recipients;
    };
    struct Call {
        JsonObject body;
        std::set<std::string> users;
    };
    static bool reaches(const std::set<std::string>& users, const std::string& userId);

    WaitRoom room_;
    std::int64_t seq_ = 0;
    std::deque<Event> events_;
    std::map<std::string, Call> calls_;
};

} // namespace DevServer
