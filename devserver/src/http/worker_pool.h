#pragma once

// The threads that run the routes' work (the database's, the answers' writing). A pool that
// hands work to the thread that has waited longest has, over time, every one of its threads
// keep a stack and a heap arena of its own warm: an idle server grows towards the memory of
// all of them. This pool starts threads only as work needs them, up to its limit, and gives
// work to the thread that became free last, so a quiet server keeps using the same few
// threads and its memory stays flat.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace DevServer {

class WorkerPool final {
public:
    explicit WorkerPool(std::size_t limit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Work beyond the limit waits its turn; after shutdown it is dropped.
    void enqueue(std::function<void()> job);
    // Runs what is still waiting, then ends every thread.
    void shutdown();

    // Threads started so far, and those of them waiting for work.
    std::size_t threads() const;
    std::size_t idle() const;

private:
    struct Worker {
        std::condition_variable wake;
        std::function<void()> job;
    };
    void run(Worker& worker);

    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> threads_;
    std::vector<Worker*> idle_; // the last one became free last
    std::deque<std::function<void()>> waiting_;
    bool stopping_ = false;
};

} // namespace DevServer
