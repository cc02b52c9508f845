#include "ui/widgets/asset_image.h"

#include "services/store_state.h"
#include "ui/widgets/asset_path.h"

#include <QCache>
#include <QPainter>

#include <algorithm>

namespace {

// A shipped picture does not change while the program runs: it is read from its file once
// while kept (a card that shows one is built again on many notices of the store).
struct ShippedPictures {
    QCache<QString, QImage> kept{32 * 1024 * 1024};
};

QImage assetImageOf(const QString& asset)
{
    QCache<QString, QImage>& kept = AppState::of<ShippedPictures>().kept;
    if (const QImage* image = kept.object(asset)) return *image;
    QImage image(assetPath(asset));
    kept.insert(asset, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
}

} // namespace

AssetImage::AssetImage(const QString& asset, ImageFit fit, int width, int height, QWidget* parent)
    : QWidget(parent), asset_(asset), image_(assetImageOf(asset)), fit_(fit), width_(width), height_(height)
{
    setObjectName(QStringLiteral("asset-image"));
    if (width_ > 0) setFixedWidth(width_);
    if (height_ > 0) setFixedHeight(height_);
}

QSize AssetImage::sizeHint() const
{
    if (width_ > 0 && height_ > 0) return {width_, height_};
    if (image_.isNull()) return {width_, height_};
    const double ratio = double(image_.width()) / std::max(1, image_.height());
    if (width_ > 0) return {width_, qRound(width_ / ratio)};
    if (height_ > 0) return {qRound(height_ * ratio), height_};
    return image_.size().scaled(320, 320, Qt::KeepAspectRatio);
}

void AssetImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintFitted(p, rect(), image_, fit_);
}
