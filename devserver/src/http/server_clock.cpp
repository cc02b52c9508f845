/*
 * Supplies the current time and deadline waits from one of two clocks: the system's, or one that
 * moves only through advance. Waiters on the second must register their condition variable, since
 * nothing else ends their wait when time moves. A formatter for UTC timestamps follows.
 */
#include "http/server_clock.h"

#include <algorithm>
#include <chrono>

namespace DevServer {

std::int64_t SystemClock::nowMillis() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            std::int64_t untilMillis)
{
    // A steady deadline, so that a wall-clock jump neither ends nor stretches the wait.
    const std::int64_t left = untilMillis - nowMillis();
    if (left <= 0) return;
    cv.wait_for(lock, std::chrono::milliseconds(left));
}

std::int64_t ManualClock::nowMillis() const
{
    std::lock_guard guard(mutex_);
    return now_;
}

void ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            std::int64_t untilMillis)
{
    if (nowMillis() >= untilMillis) return;
    // No timeout is set: only a notification ends this wait, which is why advance pokes each
    // watched variable.
    cv.wait(lock);
}

void ManualClock::watch(std::mutex& mutex, std::condition_variable& cv)
{
    std::lock_guard guard(mutex_);
    watched_.emplace_back(&mutex, &cv);
}

void ManualClock::unwatch(std::condition_variable& cv)
{
    std::lock_guard guard(mutex_);
    std::erase_if(watched_, [&](const auto& entry) { return entry.second == &cv; });
}

void ManualClock::advance(std::int64_t millis)
{
    // The list is copied so that mutex_ is free before a waiter's mutex is taken. A waiter holds
    // its own mutex while nowMillis takes mutex_, so holding both here in the opposite order could
    // deadlock.
    std::vector<std::pair<std::mutex*, std::condition_variable*>> watched;
    {
        std::lock_guard guard(mutex_);
        now_ += millis;
        watched = watched_;
    }
    for (auto [mutex, cv] : watched) {
        // Taking the waiter's mutex orders the wake-up after its deadline check.
        std::lock_guard guard(*mutex);
        cv->notify_all();
    }
}

} // namespace DevServer

#include <QDateTime>

namespace DevServer {

std::string isoTime(std::int64_t millis)
{
    // For example, 1500 gives "1970-01-01T00:00:01.500Z".
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

} // namespace DevServer
