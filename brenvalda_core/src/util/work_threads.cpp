#include "util/work_threads.h"

#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, workThreadsPool)

} // namespace

QThreadPool* WorkThreads::pool() { return workThreadsPool(); }
