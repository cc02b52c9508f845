#include "util/work_threads.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace {

Q_GLOBAL_STATIC(QThreadPool, workThreadsPool)

} // namespace

QThreadPool* WorkThreads::pool() { return workThreadsPool(); }

void WorkThreads::inRuns(std::size_t count, std::size_t run, const std::function<void(std::size_t from, std::size_t to)>& fn)
{
    if (count == 0) return;
    run = std::max<std::size_t>(run, 1);
    if (count <= run) {
        fn(0, count);
        return;
    }
    std::vector<std::size_t> starts;
    starts.reserve(count / run + 1);
    for (std::size_t from = 0; from < count; from += run) starts.push_back(from);
    QtConcurrent::blockingMap(pool(), starts, [&](std::size_t from) { fn(from, std::min(count, from + run)); });
}
