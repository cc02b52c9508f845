/*
 * Backs the clock interface with Qt's system time and a precise single-shot QTimer, and builds an
 * awaitable sleep on whichever clock is passed in.
 */
#include "services/service_clock.h"

#include <QDateTime>
#include <QTimer>

#include "services/signal_await.h"

#include <algorithm>
#include <limits>

namespace {

class SystemTimer final : public ServiceTimer {
public:
    SystemTimer()
    {
        // Found from its timer events: whose wait it is.
        timer_.setParent(this);
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &ServiceTimer::timeout);
    }

    void start(std::int64_t delayMillis) override
    {
        // QTimer takes an int here: a negative delay becomes 0, and one above 2147483647 ms (about
        // 24.8 days) fires at that limit instead of overflowing the cast.
        const std::int64_t bounded =
            std::clamp<std::int64_t>(delayMillis, 0, std::numeric_limits<int>::max());
        timer_.start(static_cast<int>(bounded));
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

class SystemClock final : public ServiceClock {
public:
    std::int64_t nowMillis() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<ServiceTimer> makeTimer() const override { return std::make_unique<SystemTimer>(); }
};

} // namespace

const ServiceClock& ServiceClock::system()
{
    static const SystemClock clock;
    return clock;
}

QCoro::Task<> sleepFor(const ServiceClock& clock, std::int64_t delayMillis)
{
    // The coroutine owns the timer, so it stays alive while suspended and is destroyed when the
    // sleep ends.
    std::unique_ptr<ServiceTimer> timer = clock.makeTimer();
    timer->start(delayMillis);
    co_await nextSignal(timer.get(), &ServiceTimer::timeout);
}
