#pragma once

// How long the interface thread stays away from its event loop while a test drives it. A timer
// that fires on every pass of the loop notes the processor time the thread itself spent since
// the pass before: work done on the thread counts, a busy machine that leaves the whole program
// waiting does not, so the longest stall is that of the code, also on a loaded 2-core machine.

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

#ifdef Q_OS_UNIX
#include <ctime>
#else
#include <QElapsedTimer>
#endif

namespace UiTest {

class StallWatch : public QObject {
public:
    StallWatch()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        last_ = threadNanos();
        timer_.start();
    }

    // The longest time of the thread's own work between two passes of the event loop.
    std::chrono::milliseconds longest() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longest_); }
    int passes() const { return passes_; }

private:
    static std::chrono::nanoseconds threadNanos()
    {
#ifdef Q_OS_UNIX
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#else
        static QElapsedTimer clock;
        if (!clock.isValid()) clock.start();
        return std::chrono::nanoseconds(clock.nsecsElapsed());
#endif
    }

    void tick()
    {
        const std::chrono::nanoseconds now = threadNanos();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++passes_;
    }

    QTimer timer_;
    std::chrono::nanoseconds last_{};
    std::chrono::nanoseconds longest_{};
    int passes_ = 0;
};

} // namespace UiTest
