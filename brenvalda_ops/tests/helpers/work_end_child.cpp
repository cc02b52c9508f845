// Helper process of the work threads' end test: its application object goes while a job of the
// work threads is still running, and it says whether the job was over once the object was gone.
#include "util/work_threads.h"

#include <QApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

// Outside main's frame: a job that outlived the application still writes somewhere valid.
std::atomic<bool> jobOver{false};
QSemaphore ending;

void releaseJob() { ending.release(); }

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QApplication app(argc, argv);
        QSemaphore started;
        WorkThreads::pool()->start([&started] {
            started.release();
            // Goes on only once the application object has begun to go.
            ending.acquire();
            const auto start = std::chrono::steady_clock::now();
            volatile unsigned spin = 0;
            while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100)) spin = spin + 1;
            jobOver = true;
        });
        started.acquire();
        // Added after the pool's own, so called before it as the application goes.
        qAddPostRoutine(&releaseJob);
    }
    std::puts(jobOver ? "over" : "running");
    std::fflush(stdout);
    return 0;
}
