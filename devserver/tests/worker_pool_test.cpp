#include "http/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <set>
#include <thread>

namespace DevServer {
namespace {

// One request after another (a quiet server): the same thread serves them all, so the rest of
// the pool never comes to life.
TEST(WorkerPool, QuietWorkStaysOnTheThreadThatBecameFreeLast)
{
    WorkerPool pool(64);
    std::set<std::thread::id> served;
    for (int i = 0; i < 200; ++i) {
        std::promise<std::thread::id> done;
        std::future<std::thread::id> id = done.get_future();
        pool.enqueue([&done] { done.set_value(std::this_thread::get_id()); });
        served.insert(id.get());
        // The request is over once its thread is free again (it is, a moment after answering).
        while (pool.idle() != pool.threads()) std::this_thread::yield();
    }
    EXPECT_EQ(pool.threads(), 1u) << "threads start only when every started one is busy";
    EXPECT_EQ(served.size(), 1u);
}

// Held requests (long polls) each hold a thread up to the limit; beyond it they wait their turn
// and nothing is lost; shutting down runs what waits.
TEST(WorkerPool, BusyThreadsGrowToTheLimitAndLaterWorkWaits)
{
    WorkerPool pool(3);
    std::latch holding(3);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i)
        pool.enqueue([&, released] {
            holding.count_down();
            released.wait();
            ++ran;
        });
    holding.wait();
    EXPECT_EQ(pool.threads(), 3u);
    for (int i = 0; i < 5; ++i) pool.enqueue([&] { ++ran; });
    EXPECT_EQ(pool.threads(), 3u) << "never more than the limit";
    EXPECT_EQ(ran.load(), 0);
    release.set_value();
    pool.shutdown();
    EXPECT_EQ(ran.load(), 8);
}

} // namespace
} // namespace DevServer
