/*
 * Holds pending waits in a list and ends each one through its callback. A wait that is not over at
 * once is stored; updates, closing and the watcher thread then all go through settle, under the
 * one mutex.
 */
#include "http/wait_room.h"

#include <algorithm>
#include <climits>

namespace DevServer {

WaitRoom::WaitRoom(ServerClock& clock) : clock_(clock)
{
    clock_.watch(mutex_, changed_);
    watcher_ = std::thread([this] { watchDeadlines(); });
}

WaitRoom::~WaitRoom()
{
    close();
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the watcher cannot miss it between testing the flag and going to
        // sleep. The join precedes unwatch because the watcher uses changed_ until it ends.
        ending_ = true;
        changed_.notify_all();
    }
    watcher_.join();
    clock_.unwatch(changed_);
}

void WaitRoom::await(std::function<bool()> ready, std::int64_t untilMillis, std::function<void(bool)> done)
{
    std::lock_guard lock(mutex_);
    const bool now = ready();
    // The condition is tested first, so a wait that is ready reports true even when its deadline
    // has passed or the room is closed.
    if (now || closed_ || clock_.nowMillis() >= untilMillis) {
        done(now);
        return;
    }
    waits_.push_back(Wait{std::move(ready), untilMillis, std::move(done)});
    waitersChanged_.notify_all();
    // The watcher's next deadline may be this one.
    changed_.notify_all();
}

void WaitRoom::update(const std::function<void()>& change)
{
    std::lock_guard lock(mutex_);
    change();
    settle();
}

void WaitRoom::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    settle();
}

void WaitRoom::settle()
{
    if (waits_.empty()) return;
    const std::int64_t now = clock_.nowMillis();
    const std::size_t before = waits_.size();
    for (auto it = waits_.begin(); it != waits_.end();) {
        const bool ready = it->ready();
        if (!ready && !closed_ && now < it->untilMillis) {
            ++it;
            continue;
        }
        // The callback lives in the list node, so it must run before the node is erased.
        it->done(ready);
        it = waits_.erase(it);
    }
    if (waits_.size() != before) waitersChanged_.notify_all();
}

void WaitRoom::watchDeadlines()
{
    std::unique_lock lock(mutex_);
    while (!ending_) {
        settle();
        if (waits_.empty()) {
            changed_.wait(lock);
            continue;
        }
        std::int64_t next = LLONG_MAX;
        // Sleeping until the earliest deadline serves every wait: with 5000 and 3000 open, the
        // thread wakes at 3000, settles, then sleeps until 5000.
        for (const Wait& wait : waits_) next = std::min(next, wait.untilMillis);
        clock_.waitUntil(lock, changed_, next);
    }
}

bool WaitRoom::awaitWaiters(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return waitersChanged_.wait_for(lock, limit, [&] { return static_cast<int>(waits_.size()) >= count; });
}

int WaitRoom::waiters() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(waits_.size());
}

} // namespace DevServer
