#include "http/wait_room.h"

namespace DevServer {

WaitRoom::WaitRoom(ServerClock& clock) : clock_(clock) { clock_.watch(mutex_, changed_); }

WaitRoom::~WaitRoom() { clock_.unwatch(changed_); }

bool WaitRoom::waitUntil(const std::function<bool()>& ready, std::int64_t untilMillis)
{
    std::unique_lock lock(mutex_);
    ++waiters_;
    waitersChanged_.notify_all();
    bool result = ready();
    while (!result && !closed_ && clock_.nowMillis() < untilMillis) {
        clock_.waitUntil(lock, changed_, untilMillis);
        result = ready();
    }
    --waiters_;
    waitersChanged_.notify_all();
    return result;
}

void WaitRoom::update(const std::function<void()>& change)
{
    std::lock_guard lock(mutex_);
    change();
    changed_.notify_all();
}

void WaitRoom::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

bool WaitRoom::awaitWaiters(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return waitersChanged_.wait_for(lock, limit, [&] { return waiters_ >= count; });
}

int WaitRoom::waiters() const
{
    std::lock_guard lock(mutex_);
    return waiters_;
}

} // namespace DevServer
