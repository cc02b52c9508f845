#pragma once

// The server's notion of time. Long polls wait through it, so tests drive time by hand
// (ManualClock) and never wait for real.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace DevServer {

class ServerClock {
public:
    virtual ~ServerClock() = default;
    // UTC milliseconds since 1970.
    virtual std::int64_t nowMillis() const = 0;
    // Blocks on cv (lock held by the caller) until notified or until the clock reaches
    // untilMillis; may return early, so callers re-check their condition in a loop.
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           std::int64_t untilMillis) = 0;
    // A waiter's condition variable and its mutex, poked whenever a hand-driven clock moves.
    virtual void watch(std::mutex&, std::condition_variable&) {}
    virtual void unwatch(std::condition_variable&) {}
};

class SystemClock final : public ServerClock {
public:
    std::int64_t nowMillis() const override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   std::int64_t untilMillis) override;
};

class ManualClock final : public ServerClock {
public:
    explicit ManualClock(std::int64_t startMillis) : now_(startMillis) {}

    std::int64_t nowMillis() const override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   std::int64_t untilMillis) override;
    void watch(std::mutex& mutex, std::condition_variable& cv) override;
    void unwatch(std::condition_variable& cv) override;

    // Moves the clock on and wakes every waiter so that it re-checks its deadline.
    void advance(std::int64_t millis);

private:
    mutable std::mutex mutex_;
    std::int64_t now_;
    std::vector<std::pair<std::mutex*, std::condition_variable*>> watched_;
};

} // namespace DevServer

#include <string>

namespace DevServer {

// "2024-05-01T07:30:00.000Z" for UTC milliseconds since 1970.
std::string isoTime(std::int64_t millis);

} // namespace DevServer
