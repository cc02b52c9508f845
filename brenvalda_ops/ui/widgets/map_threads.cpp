#include "ui/widgets/map_threads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <mutex>

namespace {

Q_GLOBAL_STATIC(QThreadPool, mapThreadsPool)

} // namespace

QThreadPool* MapThreads::drawing() { return mapThreadsPool(); }

QThreadPool* MapThreads::painting()
{
    QThreadPool* shared = QThreadPool::globalInstance();
    // Widened as many threads again as draw the tiles, and one, so the map's paints never take a
    // thread the window's own fills count on.
    static std::once_flag widened;
    std::call_once(widened, [shared] { shared->setMaxThreadCount(shared->maxThreadCount() + drawing()->maxThreadCount() + 1); });
    return shared;
}

void MapThreads::paintUnsplit(const std::function<void()>& paint)
{
    QThreadPool* shared = painting();
    if (shared->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    shared->start([&] {
        paint();
        done.release();
    });
    done.acquire();
}
