#include "ui/widgets/map_threads.h"

#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, mapThreadsPool)

} // namespace

QThreadPool* MapThreads::drawing() { return mapThreadsPool(); }
