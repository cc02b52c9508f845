#pragma once

// How long the interface thread stays away from its event loop while a test drives it. A timer
// that fires on every pass of the loop notes, for the time since the pass before, the wall time,
// the processor time of the thread and, where the system tells, the time the thread stood ready
// to run while the processor went to others. A stall is the wall time less that waiting: the
// thread's own work and every wait it made itself (a lock, the disk, another process) count, a
// busy machine that leaves the whole program waiting does not, so the longest stall is that of
// the code, also on a loaded 2-core machine. Without that figure (outside Linux) the stall is
// the processor time alone.

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>

#ifdef Q_OS_LINUX
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif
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
#ifdef Q_OS_LINUX
        // The zero timer keeps the loop from sleeping between passes: any time off the processor
        // that is not spent waiting for it is a wait of the code.
        schedstat_ = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
#endif
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        last_ = now();
        timer_.start();
    }
    ~StallWatch() override
    {
#ifdef Q_OS_LINUX
        if (schedstat_ >= 0) ::close(schedstat_);
#endif
    }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // The longest stall between two passes of the event loop.
    std::chrono::milliseconds longest() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longest_); }
    // Its parts: the thread's processor time alone, and the plain wall time (a loaded machine's
    // waiting included).
    std::chrono::milliseconds longestWork() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longestCpu_); }
    std::chrono::milliseconds longestWall() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longestWall_); }
    int passes() const { return passes_; }

private:
    struct Times {
        std::chrono::nanoseconds wall{};
        std::chrono::nanoseconds cpu{};
        std::optional<std::chrono::nanoseconds> waitingToRun;
    };

    Times now() const
    {
        Times t;
        t.wall = std::chrono::steady_clock::now().time_since_epoch();
#ifdef Q_OS_UNIX
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        t.cpu = std::chrono::seconds(cpu.tv_sec) + std::chrono::nanoseconds(cpu.tv_nsec);
#else
        static QElapsedTimer clock;
        if (!clock.isValid()) clock.start();
        t.cpu = std::chrono::nanoseconds(clock.nsecsElapsed());
#endif
#ifdef Q_OS_LINUX
        // "<on the processor> <waiting to run> <time slices>", in nanoseconds.
        char text[96] = {};
        if (schedstat_ >= 0)
            if (const ssize_t n = ::pread(schedstat_, text, sizeof text - 1, 0); n > 0) {
                unsigned long long running = 0, waiting = 0;
                if (std::sscanf(text, "%llu %llu", &running, &waiting) == 2) t.waitingToRun = std::chrono::nanoseconds(waiting);
            }
#endif
        return t;
    }

    void tick()
    {
        const Times t = now();
        const std::chrono::nanoseconds wall = t.wall - last_.wall;
        const std::chrono::nanoseconds cpu = t.cpu - last_.cpu;
        const std::chrono::nanoseconds stall =
            t.waitingToRun && last_.waitingToRun ? std::max(cpu, wall - (*t.waitingToRun - *last_.waitingToRun)) : cpu;
        longest_ = std::max(longest_, stall);
        longestCpu_ = std::max(longestCpu_, cpu);
        longestWall_ = std::max(longestWall_, wall);
        last_ = t;
        ++passes_;
    }

    QTimer timer_;
    int schedstat_ = -1;
    Times last_;
    std::chrono::nanoseconds longest_{};
    std::chrono::nanoseconds longestCpu_{};
    std::chrono::nanoseconds longestWall_{};
    int passes_ = 0;
};

} // namespace UiTest
