#include "ui/shared/pdf/pdf_worker.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Wide antialiased shapes with a gradient: the raster engine splits their spans over Qt's shared
// pool and waits for the pieces.
void paintWideShapes()
{
    QImage image(1600, 1600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 1600, 1600);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    p.fillRect(image.rect(), gradient);
    p.setBrush(gradient);
    p.setPen(QPen(Qt::black, 9));
    p.drawEllipse(QRectF(20, 20, 1560, 1560));
    p.drawLine(QPointF(0, 0), QPointF(1600, 1600));
}

} // namespace

// Jobs of ours that run long must not take every thread of Qt's shared pool: the window's own
// painting waits there for its pieces and would stand still until the jobs end.
TEST(PdfWorker, LongJobsLeaveTheDrawingThreadsFree)
{
    const int shared = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    auto gate = std::make_shared<QSemaphore>(0);
    std::vector<QFuture<WorkerResult<int>>> held;
    for (int i = 0; i < shared; ++i)
        held.push_back(PdfWorker::start<int>([gate] {
            gate->acquire();
            return 1;
        }));

    std::packaged_task<void()> painting(paintWideShapes);
    std::future<void> painted = painting.get_future();
    std::thread painter(std::move(painting));
    // Only a fault waits this long; a sound pool paints at once.
    const bool done = painted.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    gate->release(shared);
    painter.join();
    for (QFuture<WorkerResult<int>>& job : held) EXPECT_EQ(job.result().value, 1);
    EXPECT_TRUE(done) << "the painting waited for the held jobs";
}
