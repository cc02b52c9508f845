#pragma once

// Where long polls wait: a mutex-guarded state, a condition and the server clock. A waiter
// leaves when its condition holds, when its deadline passes on the clock, or when the room
// closes at shutdown.

#include "http/server_clock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace DevServer {

class WaitRoom {
public:
    explicit WaitRoom(ServerClock& clock);
    ~WaitRoom();
    WaitRoom(const WaitRoom&) = delete;
    WaitRoom& operator=(const WaitRoom&) = delete;

    // Runs ready() under the room's lock until it is true or the deadline passes; gives its last result.
    bool waitUntil(const std::function<bool()>& ready, std::int64_t untilMillis);
    // Changes the state under the lock and wakes every waiter.
    void update(const std::function<void()>& change);
    void close();

    ServerClock& clock() { return clock_; }
    std::mutex& mutex() { return mutex_; }

    // For tests: blocks (for real, up to limit) until count waiters are inside.
    bool awaitWaiters(int count, std::chrono::milliseconds limit);
    int waiters() const;

private:
    ServerClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable waitersChanged_;
    int waiters_ = 0;
    bool closed_ = false;
};

} // namespace DevServer
