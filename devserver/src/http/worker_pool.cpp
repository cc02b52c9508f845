/*
 * Runs jobs on threads started on demand. A new job goes to the most recently idled worker, else
 * to a new thread, else into a queue that workers empty as they finish. One mutex guards all of
 * this, but jobs run without it.
 */
#include "http/worker_pool.h"

#include <algorithm>

namespace DevServer {

WorkerPool::WorkerPool(std::size_t limit) : limit_(std::max<std::size_t>(1, limit)) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (!idle_.empty()) {
        Worker* worker = idle_.back();
        idle_.pop_back();
        worker->job = std::move(job);
        worker->wake.notify_one();
        return;
    }
    if (threads_.size() < limit_) {
        workers_.push_back(std::make_unique<Worker>());
        // The worker is held by pointer, so this reference stays valid for its thread when
        // workers_ grows.
        Worker& worker = *workers_.back();
        worker.job = std::move(job);
        threads_.emplace_back([this, &worker] { run(worker); });
        return;
    }
    waiting_.push_back(std::move(job));
}

void WorkerPool::run(Worker& worker)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        worker.wake.wait(lock, [&] { return worker.job || stopping_; });
        if (!worker.job) return;
        std::function<void()> job = std::move(worker.job);
        worker.job = nullptr;
        lock.unlock();
        job();
        job = nullptr; // what the job held goes before the thread waits again
        lock.lock();
        // The queue is looked at before stopping_, so jobs already accepted still run during
        // shutdown.
        if (!waiting_.empty()) {
            worker.job = std::move(waiting_.front());
            waiting_.pop_front();
            continue;
        }
        if (stopping_) return;
        idle_.push_back(&worker);
    }
}

void WorkerPool::shutdown()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        for (auto& worker : workers_) worker->wake.notify_all();
        // The threads are joined outside the lock, because workers need it to finish. A later call
        // finds the list empty and returns.
        threads.swap(threads_);
    }
    for (std::thread& t : threads) t.join();
    std::lock_guard lock(mutex_);
    idle_.clear();
}

std::size_t WorkerPool::idle() const
{
    std::lock_guard lock(mutex_);
    return idle_.size();
}

std::size_t WorkerPool::threads() const
{
    std::lock_guard lock(mutex_);
    // Counts workers_, since shutdown empties threads_.
    return workers_.size();
}

} // namespace DevServer
