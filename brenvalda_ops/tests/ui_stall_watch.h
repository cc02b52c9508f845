#pragma once

// How long the interface thread stays away from its event loop while a test drives it. A timer
// that fires on every pass of the loop notes, for the time since the pass before, the wall time,
// the processor time of the thread and, where the system tells, the time the program's threads
// stood ready to run while the processor went to others. A stall is the wall time less that
// waiting: the thread's own work and every wait it made itself (a lock, the disk, another
// thread's work) count, a busy machine that leaves the program waiting does not (also when the
// interface thread waits for a worker that is kept from the processor), so the longest stall is
// that of the code, also on a loaded 2-core machine. It is never less than the thread's own
// processor time. Without those figures (outside Linux) the stall is the processor time alone.
//
// The others' waiting is summed, since the interface thread may have waited for several workers
// one after the other; but threads it did not wait for also wait on a loaded machine, so what is
// taken off for them never exceeds the interface thread's own blocked time less the longest any
// one of them ran: whatever it waited for, it waited at least for that much work. A thread that
// ended before the pass did (one the interface thread started and joined) is no longer listed:
// what the process ran beyond the listed threads is its work.

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>

#ifdef Q_OS_LINUX
#include <QDir>
#include <QFile>
#include <QHash>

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
        othersAtSnapshot_ = others();
        selfAtSnapshot_ = now();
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
        // The whole process's, threads that ended included.
        std::chrono::nanoseconds processCpu{};
        std::optional<std::chrono::nanoseconds> waitingToRun;
    };

#ifdef Q_OS_LINUX
    struct Sched {
        std::chrono::nanoseconds running{};
        std::chrono::nanoseconds waiting{};
    };

    // "<on the processor> <waiting to run> <time slices>", in nanoseconds.
    static std::optional<Sched> schedIn(const char* text)
    {
        unsigned long long running = 0, waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return std::nullopt;
        return Sched{std::chrono::nanoseconds(running), std::chrono::nanoseconds(waiting)};
    }

    // Every other thread of the program, by thread id.
    QHash<QString, Sched> others() const
    {
        QHash<QString, Sched> out;
        const QString self = QString::number(::gettid());
        for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (tid == self) continue;
            QFile file(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
            if (!file.open(QIODevice::ReadOnly)) continue;
            if (const auto sched = schedIn(file.read(95).constData())) out.insert(tid, *sched);
        }
        return out;
    }

    // What the others' waiting since the snapshot takes off a pass whose interface thread was
    // blocked (neither running nor waiting to run) for `blocked`; `self` is this thread's and the
    // process's figures now.
    std::chrono::nanoseconds othersKeptWaiting(const QHash<QString, Sched>& now, std::chrono::nanoseconds blocked, const Times& self) const
    {
        // A thread id taken again by a new thread starts from zero: its whole figures are new.
        const auto since = [](std::chrono::nanoseconds now, std::chrono::nanoseconds before) { return now >= before ? now - before : now; };
        std::chrono::nanoseconds waited{}, longestRun{}, listedRun{};
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const Sched before = othersAtSnapshot_.value(it.key());
            waited += since(it->waiting, before.waiting);
            const std::chrono::nanoseconds ran = since(it->running, before.running);
            listedRun += ran;
            longestRun = std::max(longestRun, ran);
        }
        const std::chrono::nanoseconds ended = (self.processCpu - selfAtSnapshot_.processCpu) - (self.cpu - selfAtSnapshot_.cpu) - listedRun;
        longestRun = std::max(longestRun, ended);
        return std::min(waited, std::max(blocked - longestRun, std::chrono::nanoseconds{}));
    }
#endif

    Times now() const
    {
        Times t;
        t.wall = std::chrono::steady_clock::now().time_since_epoch();
#ifdef Q_OS_UNIX
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        t.cpu = std::chrono::seconds(cpu.tv_sec) + std::chrono::nanoseconds(cpu.tv_nsec);
        timespec process{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
        t.processCpu = std::chrono::seconds(process.tv_sec) + std::chrono::nanoseconds(process.tv_nsec);
#else
        static QElapsedTimer clock;
        if (!clock.isValid()) clock.start();
        t.cpu = std::chrono::nanoseconds(clock.nsecsElapsed());
#endif
#ifdef Q_OS_LINUX
        char text[96] = {};
        if (schedstat_ >= 0)
            if (const ssize_t n = ::pread(schedstat_, text, sizeof text - 1, 0); n > 0)
                if (const auto sched = schedIn(text)) t.waitingToRun = sched->waiting;
#endif
        return t;
    }

    void tick()
    {
        const Times t = now();
        const std::chrono::nanoseconds wall = t.wall - last_.wall;
        const std::chrono::nanoseconds cpu = t.cpu - last_.cpu;
        std::chrono::nanoseconds stall = cpu;
        bool readOthers = false;
        if (t.waitingToRun && last_.waitingToRun) {
            const std::chrono::nanoseconds waited = *t.waitingToRun - *last_.waitingToRun;
            stall = wall - waited;
#ifdef Q_OS_LINUX
            // Only a long pass is worth reading every thread for; the others' figures are at
            // most a few milliseconds older than the pass began, which errs towards no stall on a
            // loaded machine and changes nothing on an idle one.
            if (stall > kLongPass) {
                auto current = others();
                stall -= othersKeptWaiting(current, wall - cpu - waited, t);
                othersAtSnapshot_ = std::move(current);
                selfAtSnapshot_ = t;
                snapshotAt_ = t.wall;
                readOthers = true;
            }
#endif
            stall = std::max(cpu, stall);
        }
#ifdef Q_OS_LINUX
        if (t.waitingToRun && t.wall - snapshotAt_ >= kSnapshotEvery) {
            othersAtSnapshot_ = others();
            selfAtSnapshot_ = now();
            snapshotAt_ = t.wall;
            readOthers = true;
        }
#endif
        longest_ = std::max(longest_, stall);
        longestCpu_ = std::max(longestCpu_, cpu);
        longestWall_ = std::max(longestWall_, wall);
        // Reading the other threads is the watch's own work, not the loop's.
        last_ = readOthers ? now() : t;
        ++passes_;
    }

    static constexpr std::chrono::milliseconds kLongPass{50};
    static constexpr std::chrono::milliseconds kSnapshotEvery{10};

    QTimer timer_;
    int schedstat_ = -1;
    Times last_;
#ifdef Q_OS_LINUX
    QHash<QString, Sched> othersAtSnapshot_;
    // This thread's and the process's figures when the others' were read.
    Times selfAtSnapshot_;
    std::chrono::nanoseconds snapshotAt_{};
#endif
    std::chrono::nanoseconds longest_{};
    std::chrono::nanoseconds longestCpu_{};
    std::chrono::nanoseconds longestWall_{};
    int passes_ = 0;
};

} // namespace UiTest
