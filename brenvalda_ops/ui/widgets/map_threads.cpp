#include "ui/widgets/map_threads.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace {

// Made with the pool that draws the tiles, the shared pool is widened by as many threads again,
// and one, so the map's paints never take a thread the window's own fills count on. Its tiles
// are finished while the application object goes, as the other work threads' jobs are.
class MapDrawingPool : public QThreadPool {
public:
    MapDrawingPool()
    {
        QThreadPool* shared = QThreadPool::globalInstance();
        shared->setMaxThreadCount(shared->maxThreadCount() + maxThreadCount() + 1);
        qAddPostRoutine(&MapDrawingPool::finish);
    }

private:
    static void finish();
};

Q_GLOBAL_STATIC(MapDrawingPool, mapThreadsPool)

void MapDrawingPool::finish()
{
    if (!mapThreadsPool.isDestroyed()) mapThreadsPool()->waitForDone();
}

} // namespace

QThreadPool* MapThreads::drawing() { return mapThreadsPool(); }

QThreadPool* MapThreads::painting()
{
    drawing();
    return QThreadPool::globalInstance();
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
