#pragma once

// Watching that long work leaves the window live, without timing it: the program's work threads
// held busy so that the test sees the window while the work waits, and a count of the event
// loop's passes so that it sees the loop turn between the pieces of work sliced over passes.
// How long a pass takes is the benchmarks' to measure.

#include "util/work_threads.h"

#include <QObject>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace UiTest {

// Every thread of the work pool kept busy until release() (or the end of the scope): work
// started meanwhile waits its turn. Work done on the interface thread is done regardless, and
// work a caller waits for on the interface thread is taken over by it, so a result that is there
// while the threads are held was not worked out on them.
class HeldWorkers {
public:
    HeldWorkers() : gate_(std::make_shared<QSemaphore>()), threads_(WorkThreads::pool()->maxThreadCount())
    {
        auto started = std::make_shared<QSemaphore>();
        for (int i = 0; i < threads_; ++i)
            WorkThreads::pool()->start([gate = gate_, started] {
                started->release();
                gate->acquire();
            });
        // Work of an earlier test may still be running: held only once each thread is ours.
        started->acquire(threads_);
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    void release()
    {
        if (released_) return;
        released_ = true;
        gate_->release(threads_);
    }

private:
    std::shared_ptr<QSemaphore> gate_;
    int threads_;
    bool released_ = false;
};

// How many passes the event loop has made since the count began.
class LoopPasses : public QObject {
public:
    LoopPasses()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { ++passes_; });
        timer_.start();
    }
    int passes() const { return passes_; }

private:
    QTimer timer_;
    int passes_ = 0;
};

} // namespace UiTest
