#include "ui/widgets/map_threads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <mutex>

namespace {

Q_GLOBAL_STATIC(QThreadPool, mapThreadsPool)

} // namespace

QThreadPool* MapThreads::drawing() { return mapThreadsPool(); }

void MapThreads::paintUnsplit(const std::function<void()>& paint)
{
    QThreadPool* shared = QThreadPool::globalInstance();
    if (!shared || shared->contains(QThread::currentThread())) {
        paint();
        return;
    }
    // The shared pool gets a thread for each drawing thread and one for the interface thread,
    // so these paints never take a thread the window's own fills count on.
    static std::once_flag widened;
    std::call_once(widened, [shared] { shared->setMaxThreadCount(shared->maxThreadCount() + drawing()->maxThreadCount() + 1); });
    QSemaphore done;
    shared->start([&] {
        paint();
        done.release();
    });
    done.acquire();
}
