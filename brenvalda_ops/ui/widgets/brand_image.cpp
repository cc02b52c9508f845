#include "ui/widgets/brand_image.h"

#include "services/store_state.h"
#include "ui/widgets/asset_path.h"
#include "util/work_threads.h"

#include <QFuture>
#include <QImage>
#include <QtConcurrent>

namespace {

QImage readMark() { return QImage(assetPath(QStringLiteral("assets/branding/mark.png"))); }

// The application's reading of the brand mark, under way or done.
struct BrandMarkReading {
    QFuture<QImage> future;
};

QFuture<QImage>& reading() { return AppState::of<BrandMarkReading>().future; }

} // namespace

namespace BrandImage {

void prepare()
{
    if (reading().isValid()) return;
    // Images may be read on any thread; only the pixmap is the window's.
    reading() = QtConcurrent::run(WorkThreads::pool(), readMark);
}

void ready()
{
    if (reading().isValid()) reading().waitForFinished();
}

const QPixmap& mark()
{
    static const QPixmap pixmap = QPixmap::fromImage(reading().isValid() ? reading().result() : readMark());
    return pixmap;
}

} // namespace BrandImage
