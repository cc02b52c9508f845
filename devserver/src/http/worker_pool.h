#pragma once

// The request threads of the server. The library's own pool hands each connection to the
// thread that has waited longest, so over time every one of its threads serves requests and
// each keeps a stack and a heap arena of its own warm: an idle server grows towards the
// memory of all of them. This pool starts threads only as connections need them (up to the
// limit, as every waiting long poll holds one) and gives work to the thread that became free
// last, so a quiet server keeps using the same few threads and its memory stays flat.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace DevServer {

class WorkerPool final : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t limit);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs what is still waiting, then ends every thread.
    void shutdown() override;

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
