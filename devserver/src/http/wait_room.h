#pragma once

// Where long polls wait: a mutex-guarded state, the waits on it and the server clock. No thread
// is held by a wait: its condition is checked when the state changes, and one thread of the
// room's own wakes for deadlines and for moves of a hand-driven clock. A wait ends when its
// condition holds, when its deadline passes on the clock, or when the room closes at shutdown.

#include "http/server_clock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace DevServer {

class WaitRoom {
public:
    explicit WaitRoom(ServerClock& clock);
    ~WaitRoom();
    WaitRoom(const WaitRoom&) = delete;
    WaitRoom& operator=(const WaitRoom&) = delete;

    // `ready` runs under the room's lock now, after every update and when the clock moves, until
    // it is true or the deadline passes; then `done` runs once with its last result, under the
    // lock too (so it must be quick and must not call the room).
    void await(std::function<bool()> ready, std::int64_t untilMillis, std::function<void(bool)> done);
    // Changes the state under the lock and ends the waits whose condition now holds.
    void update(const std::function<void()>& change);
    // Ends every wait, as it stands, and every later one at once.
    void close();

    ServerClock& clock() { return clock_; }
    std::mutex& mutex() { return mutex_; }

    // For tests: blocks (for real, up to limit) until count waits are open.
    bool awaitWaiters(int count, std::chrono::milliseconds limit);
    int waiters() const;

private:
    struct Wait {
        std::function<bool()> ready;
        std::int64_t untilMillis;
        std::function<void(bool)> done;
    };
    // With the lock held: ends the waits that are over.
    void settle();
    void watchDeadlines();

    ServerClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable waitersChanged_;
    std::list<Wait> waits_;
    bool closed_ = false;
    bool ending_ = false;
    std::thread watcher_;
};

} // namespace DevServer
