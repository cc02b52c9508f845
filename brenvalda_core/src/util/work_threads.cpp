#include "util/work_threads.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace {

// A job still running when the program ends would go on into what is torn down after main (Qt's
// own statics among them): the pool finishes its jobs while the application object goes, before
// any of that.
class WorkPool : public QThreadPool {
public:
    WorkPool() { qAddPostRoutine(&WorkPool::finish); }

private:
    static void finish();
};

Q_GLOBAL_STATIC(WorkPool, workThreadsPool)

void WorkPool::finish()
{
    if (!workThreadsPool.isDestroyed()) workThreadsPool()->waitForDone();
}

} // namespace

QThreadPool* WorkThreads::pool() { return workThreadsPool(); }

void WorkThreads::inRuns(std::size_t count, std::size_t run, const std::function<void(std::size_t from, std::size_t to)>& fn)
{
    if (count == 0) return;
    run = std::max<std::size_t>(run, 1);
    const std::size_t runs = (count + run - 1) / run;
    if (runs == 1) {
        fn(0, count);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable helpersDone;
    std::size_t helpers = 0;
    std::exception_ptr error;
    const auto work = [&] {
        for (std::size_t r; (r = next.fetch_add(1)) < runs;) {
            try {
                fn(r * run, std::min(count, (r + 1) * run));
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
        }
    };
    // Helpers only on threads free now: called from one of the pool's own threads (with no
    // other free, on one core), waiting for work no thread can take would never end.
    for (std::size_t i = 1; i < runs; ++i) {
        {
            const std::lock_guard lock(mutex);
            ++helpers;
        }
        const bool started = pool()->tryStart([&] {
            work();
            // Told under the lock: the caller's state is gone once it sees the count at zero.
            const std::lock_guard lock(mutex);
            --helpers;
            helpersDone.notify_all();
        });
        if (!started) {
            const std::lock_guard lock(mutex);
            --helpers;
            break;
        }
    }
    work();
    std::unique_lock lock(mutex);
    helpersDone.wait(lock, [&] { return helpers == 0; });
    if (error) std::rethrow_exception(error);
}
