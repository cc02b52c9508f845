// The pieces the tests watch the program with: a held server answer stays held until the test
// lets it go, every message a bar puts up is kept although the next replaces it, and a wait of
// the interface thread counts as a stall although it costs no processor time.
#include "devserver_support.h"
#include "support/message_log.h"
#include "ui/widgets/message_bar.h"
#include "ui_stall_watch.h"
#include "ui_test_support.h"
#include "util/work_threads.h"

#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <ctime>
#ifdef Q_OS_LINUX
#include <sched.h>
#endif

using namespace ServiceTest;

TEST_F(DevServerTest, AHeldAnswerWaitsUntilTheGateOpens)
{
    auto d = signedInDevice("anna");
    server->gate.hold("/api/sync", "POST");
    auto running = track(d->sync.syncNow());
    ASSERT_TRUE(server->gate.waitHeld());
    // However long the test looks, the answer does not come.
    for (int i = 0; i < 20; ++i) pump();
    EXPECT_FALSE(running->done);
    EXPECT_TRUE(d->sync.isRunning());
    server->gate.open();
    ASSERT_TRUE(spinUntil([&] { return running->done; }));
    EXPECT_EQ(server->gate.held(), 1);
    // Open, later requests pass.
    d->syncOnce();
    EXPECT_EQ(server->gate.held(), 1);
}

TEST(MessageLogTest, KeepsEveryMessageAlsoOneReplacedAtOnce)
{
    auto window = UiTest::shownWindow(400, 300);
    UiTest::MessageLog log;
    showMessage(window.get(), QStringLiteral("Saved"));
    showMessage(window.get(), QStringLiteral("Not sent"), {.error = true});
    hideMessage(window.get());
    ASSERT_EQ(log.messages().size(), 2);
    EXPECT_EQ(log.texts(), (QStringList{"Saved", "Not sent"}));
    EXPECT_FALSE(log.messages()[0].error);
    EXPECT_TRUE(log.messages()[1].error);
    // A bar that was there before the log is heard too.
    UiTest::MessageLog later;
    showMessage(window.get(), QStringLiteral("Again"));
    EXPECT_EQ(later.texts(), QStringList{"Again"});
}

#ifdef Q_OS_LINUX
namespace {

std::chrono::nanoseconds threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The calling thread on that one processor, or on all of them again for -1.
void pinTo(int one)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (one >= 0) CPU_SET(one, &set);
    else
        for (int i = 0; i < CPU_SETSIZE; ++i) CPU_SET(i, &set);
    sched_setaffinity(0, sizeof set, &set);
}

} // namespace

// The interface thread waits for another thread's work: no processor time of its own, yet the
// window stands still for at least as long as that work took.
TEST(StallWatchTest, AWaitForAnotherThreadIsAStall)
{
    UiTest::StallWatch watch;
    UiTest::pump();
    std::chrono::nanoseconds worked{};
    QThread* worker = QThread::create([&worked] {
        const std::chrono::nanoseconds start = threadCpu();
        volatile unsigned spin = 0;
        while (threadCpu() - start < std::chrono::milliseconds(150)) spin = spin + 1;
        worked = threadCpu() - start;
    });
    bool waited = false;
    QTimer::singleShot(0, [worker, &waited] {
        worker->start();
        worker->wait();
        waited = true;
    });
    // Until the pass has run: its captures live on this stack.
    ASSERT_TRUE(UiTest::waitUntil([&] { return waited; }, 30'000));
    UiTest::pump();
    delete worker;
    EXPECT_GE(watch.longest(), std::chrono::duration_cast<std::chrono::milliseconds>(worked) * 9 / 10)
        << "stalled " << watch.longest().count() << " ms, the worker worked " << worked.count() / 1'000'000 << " ms";
    EXPECT_LT(watch.longestWork() * 2, watch.longest()) << "the waiting thread itself did little";
}

namespace {

// Starts a process that keeps the processor busy; false when it cannot be pinned there.
bool spinOn(QProcess& hog, int cpu)
{
    hog.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QString::number(cpu), QStringLiteral("sh"), QStringLiteral("-c"),
                                          QStringLiteral("while :; do :; done")});
    return hog.waitForStarted();
}

} // namespace

// The same wait while a busy process shares the worker's processor: the worker takes twice as long
// by the clock, but only its own work is a stall of the code, not the time the machine gave to
// others. Also when a thread of the program that the interface thread does not wait for is kept
// waiting on that processor too.
TEST(StallWatchTest, AWorkerKeptFromTheProcessorStallsOnlyForItsOwnWork)
{
    for (const bool busyNeighbour : {false, true}) {
        SCOPED_TRACE(busyNeighbour ? "with a busy thread beside the worker" : "the worker alone");
        const int cpu = sched_getcpu();
        ASSERT_GE(cpu, 0);
        QProcess hog;
        if (!spinOn(hog, cpu)) GTEST_SKIP() << "taskset is not available";
        std::atomic<bool> neighbourSpins{busyNeighbour};
        QSemaphore neighbourPinned;
        std::thread neighbour([&] {
            pinTo(cpu);
            neighbourPinned.release();
            volatile unsigned spin = 0;
            while (neighbourSpins.load(std::memory_order_relaxed)) spin = spin + 1;
        });
        neighbourPinned.acquire();
        UiTest::StallWatch watch;
        UiTest::pump();
        std::chrono::nanoseconds worked{};
        // A pool thread, as the program's workers are: it lives on after the work.
        QSemaphore done;
        bool waited = false;
        QTimer::singleShot(0, [&] {
            WorkThreads::pool()->start([&] {
                pinTo(cpu);
                const std::chrono::nanoseconds start = threadCpu();
                volatile unsigned spin = 0;
                while (threadCpu() - start < std::chrono::milliseconds(150)) spin = spin + 1;
                worked = threadCpu() - start;
                pinTo(-1);
                done.release();
            });
            done.acquire();
            waited = true;
        });
        // Until the pass has run (its captures live on this stack); the neighbour is joined
        // before any check may leave: a joinable thread left behind ends the whole run.
        const bool ran = UiTest::waitUntil([&] { return waited; }, 30'000);
        UiTest::pump();
        neighbourSpins = false;
        neighbour.join();
        hog.kill();
        hog.waitForFinished();
        ASSERT_TRUE(ran);
        const auto work = std::chrono::duration_cast<std::chrono::milliseconds>(worked);
        if (watch.longestWall() < work * 3 / 2) GTEST_SKIP() << "the busy process never shared the processor";
        EXPECT_GE(watch.longest(), work * 9 / 10) << "stalled " << watch.longest().count() << " ms for " << work.count() << " ms of work";
        // Beside the worker, the neighbour runs about as long as it does, never quite the same.
        EXPECT_LT(watch.longest(), busyNeighbour ? work * 3 / 2 : work * 5 / 4)
            << "stalled " << watch.longest().count() << " ms for " << work.count() << " ms of work, " << watch.longestWall().count()
            << " ms by the clock";
    }
}
// The interface thread starts a thread of its own and joins it, on a processor a busy process
// shares with threads of the program that wake often for a little work each (timers, idle
// workers of earlier tests): they wait to run far longer than they run, yet the ended thread's
// work is still a stall, although it is gone from the threads listed when the pass ends.
TEST(StallWatchTest, AJoinedThreadIsAStallBesideThreadsThatWaitOften)
{
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    QProcess hog;
    if (!spinOn(hog, cpu)) GTEST_SKIP() << "taskset is not available";
    std::atomic<bool> ticking{true};
    std::vector<std::thread> tickers;
    for (int i = 0; i < 8; ++i)
        tickers.emplace_back([&] {
            pinTo(cpu);
            while (ticking.load(std::memory_order_relaxed)) {
                const std::chrono::nanoseconds start = threadCpu();
                volatile unsigned spin = 0;
                while (threadCpu() - start < std::chrono::microseconds(100)) spin = spin + 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    UiTest::StallWatch watch;
    UiTest::pump();
    std::chrono::nanoseconds worked{};
    QThread* worker = QThread::create([&] {
        pinTo(cpu);
        const std::chrono::nanoseconds start = threadCpu();
        volatile unsigned spin = 0;
        while (threadCpu() - start < std::chrono::milliseconds(150)) spin = spin + 1;
        worked = threadCpu() - start;
    });
    bool waited = false;
    QTimer::singleShot(0, [&] {
        worker->start();
        worker->wait();
        waited = true;
    });
    // Until the pass has run (its captures live on this stack); the tickers are joined before any
    // check may leave.
    const bool ran = UiTest::waitUntil([&] { return waited; }, 30'000);
    UiTest::pump();
    ticking = false;
    for (std::thread& ticker : tickers) ticker.join();
    hog.kill();
    hog.waitForFinished();
    delete worker;
    ASSERT_TRUE(ran);
    const auto work = std::chrono::duration_cast<std::chrono::milliseconds>(worked);
    if (watch.longestWall() < work * 3 / 2) GTEST_SKIP() << "the busy process never shared the processor";
    EXPECT_GE(watch.longest(), work * 9 / 10) << "stalled " << watch.longest().count() << " ms for " << work.count() << " ms of work, "
                                              << watch.longestWall().count() << " ms by the clock";
}

#endif
