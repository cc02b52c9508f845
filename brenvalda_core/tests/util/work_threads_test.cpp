#include "util/work_threads.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// Every item once, for run sizes that divide the count, leave a short last run, or exceed it.
TEST(WorkThreads, InRunsCoversEveryItemOnce)
{
    for (const std::size_t run : {1u, 7u, 100u, 1000u}) {
        std::vector<std::atomic<int>> seen(250);
        WorkThreads::inRuns(seen.size(), run, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) ++seen[i];
        });
        for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << "run " << run << ", item " << i;
    }
}

// Called from the pool's only thread (a machine of one core), the runs are done on it.
TEST(WorkThreads, InRunsFromThePoolsOnlyThreadFinishes)
{
    QThreadPool* pool = WorkThreads::pool();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::atomic<std::size_t> items{0};
    QFuture<void> nested = QtConcurrent::run(pool, [&] {
        WorkThreads::inRuns(5000, 512, [&](std::size_t from, std::size_t to) { items += to - from; });
    });
    nested.waitForFinished();
    pool->setMaxThreadCount(before);
    EXPECT_EQ(items.load(), 5000u);
}

TEST(WorkThreads, InRunsThrowsARunsExceptionOnceAllAreDone)
{
    std::atomic<int> runs{0};
    EXPECT_THROW(WorkThreads::inRuns(100, 10,
                                     [&](std::size_t from, std::size_t) {
                                         ++runs;
                                         if (from == 30) throw std::runtime_error("run failed");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(runs.load(), 10);
}

} // namespace
