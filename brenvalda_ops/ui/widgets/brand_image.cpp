#include "ui/widgets/brand_image.h"

#include "ui/widgets/asset_path.h"
#include "util/work_threads.h"

#include <QFuture>
#include <QImage>
#include <QtConcurrent>

namespace {

QImage readMark() { return QImage(assetPath(QStringLiteral("assets/branding/mark.png"))); }

QFuture<QImage>& reading()
{
    static QFuture<QImage> future;
    return future;
}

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
