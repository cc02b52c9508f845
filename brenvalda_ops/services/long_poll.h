#pragma once

// Keeps one request waiting at the server: when it answers, the next one goes out at once;
// when it fails, the next one follows after a pause of 2 s per failure in a row, at most 30 s,
// and the count starts over after an answer. The poll runs while ready() holds (client, token and signed-in
// user present); the owner starts it again when that changes.

#include "services/life_guard.h"
#include "services/service_clock.h"
#include "util/json.h"

#include <QObject>

#include <QCoroTask>

#include <cstdint>
#include <functional>

class LongPoll : public QObject {
    Q_OBJECT

public:
    using Request = std::function<QCoro::Task<JsonObject>()>;

    static constexpr std::int64_t pausePerFailureMillis = 2'000;
    static constexpr std::int64_t maxPauseMillis = 30'000;

    LongPoll(const ServiceClock& clock, Request request, std::function<bool()> ready,
             QObject* parent = nullptr);
    ~LongPoll() override;

    // Starts polling unless already polling or not ready.
    void start();
    // The request under way is left to end; its answer is dropped.
    void stop();
    bool isRunning() const { return running_; }
    // Failures since the last answer.
    int failures() const { return failures_; }
    // The pause after the given number of failures in a row.
    static std::int64_t pauseAfter(int failures);

Q_SIGNALS:
    void answered(const JsonObject& answer);
    void failed(const QString& reason);

private:
    QCoro::Task<> loop(std::uint64_t generation);

    const ServiceClock& clock_;
    Request request_;
    std::function<bool()> ready_;
    bool running_ = false;
    std::uint64_t generation_ = 0;
    int failures_ = 0;
    LifeGuard guard_;
};
