/*
 * Shows one blob's picture for the life of the widget, moving from none or loading to shown or
 * failed. The constructor tries the decoded pictures, then the cached bytes, then an asynchronous
 * load; bytes from the last two go through show(), which decodes them, sets the state and fills
 * the shared cache. paintEvent() follows the state, drawing either the fitted picture or an icon
 * on a plain box.
 */
#include "ui/widgets/blob_image.h"

#include "services/repo.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/image_cache.h"
#include "ui/widgets/material_icon.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

#include <limits>

QImage decodeImage(const QByteArray& bytes, int maxWidthPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The huge height leaves the width as the one limit: 4000 x 3000 with a limit of 200 is read
    // as 200 x 150. When the reader can't tell the size beforehand, the image is decoded in full.
    if (maxWidthPixels > 0 && size.isValid() && size.width() > maxWidthPixels)
        reader.setScaledSize(size.scaled(QSize(maxWidthPixels, std::numeric_limits<int>::max()), Qt::KeepAspectRatio));
    return reader.read();
}

void paintFitted(QPainter& painter, const QRectF& box, const QImage& image, ImageFit fit)
{
    if (image.isNull() || box.isEmpty()) return;
    const QSizeF source = image.size();
    QRectF target = box;
    QRectF from(QPointF(0, 0), source);
    if (fit == ImageFit::contain) {
        const QSizeF scaled = source.scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    } else if (fit == ImageFit::cover) {
        // Cover crops in the source instead of clipping: for a 100 x 100 box and a 400 x 200 image
        // the part is 200 x 200, taken from x = 100. Fill keeps the defaults above and stretches
        // the whole image.
        const QSizeF part = box.size().scaled(source, Qt::KeepAspectRatio);
        from = QRectF(QPointF((source.width() - part.width()) / 2, (source.height() - part.height()) / 2), part);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image, from);
    painter.restore();
}

BlobImage::BlobImage(Repo& repo, std::optional<QString> blobId, BlobImageOptions options, QWidget* parent)
    : QWidget(parent), blobId_(std::move(blobId)), options_(options)
{
    setObjectName(QStringLiteral("blob-image"));
    if (options_.width > 0 && options_.height > 0) setFixedSize(options_.width, options_.height);
    if (!blobId_ || blobId_->isEmpty()) return;
    // A picture found here or in the byte cache is in place before the constructor returns, so a
    // caller learns of it from state(); loaded() serves the later load.
    if (auto decoded = ImageCache::shared().get(cacheKey())) {
        image_ = std::move(*decoded);
        state_ = State::shown;
        return;
    }
    if (const auto cached = repo.cachedBlob(*blobId_)) {
        show(*cached);
        return;
    }
    state_ = State::loading;
    // The lambda captures nothing and takes parameters instead: they live in the coroutine's
    // frame, while captures would go with the temporary lambda at the first suspension.
    [](QPointer<BlobImage> self, QPointer<Repo> repo, QString id) -> QCoro::Task<> {
        const std::optional<QByteArray> bytes = co_await repo->blob(id);
        if (!self) co_return;
        if (bytes) self->show(*bytes);
        else {
            self->state_ = State::failed;
            self->update();
        }
    }(QPointer<BlobImage>(this), &repo, *blobId_);
}

int BlobImage::decodeWidth() const
{
    // Device pixels, so the picture stays sharp on dense screens: width 96 at ratio 1.5 decodes to
    // 144. 0 means full size.
    return options_.width > 0 ? qRound(options_.width * devicePixelRatioF()) : 0;
}

QString BlobImage::cacheKey() const
{
    // A blob id names its bytes (their digest), so one key serves every store.
    return blobId_.value_or(QString()) + u'@' + QString::number(decodeWidth());
}

void BlobImage::show(const QByteArray& bytes)
{
    image_ = decodeImage(bytes, decodeWidth());
    state_ = image_.isNull() ? State::failed : State::shown;
    // Failed decodes stay out of the cache. The key carries the decode width, so one blob shown at
    // two widths has two entries.
    if (state_ == State::shown) ImageCache::shared().put(cacheKey(), image_);
    update();
    if (state_ == State::shown) Q_EMIT loaded();
}

QString BlobImage::placeholderIcon() const
{
    switch (state_) {
    case State::none: return QStringLiteral("no_photography_outlined");
    case State::loading: return QStringLiteral("image_outlined");
    case State::failed: return QStringLiteral("cloud_off");
    case State::shown: break;
    }
    return {};
}

QSize BlobImage::sizeHint() const
{
    if (options_.width > 0 && options_.height > 0) return {options_.width, options_.height};
    // The image is in device pixels and the hint in logical ones, hence the division.
    if (!image_.isNull()) return (QSizeF(image_.size()) / devicePixelRatioF()).toSize();
    return {96, 96};
}

void BlobImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (state_ == State::shown) {
        paintFitted(p, rect(), image_, options_.fit);
        return;
    }
    const ColorScheme& s = displayThemeOf(this).scheme;
    p.fillRect(rect(), s.surfaceContainerHighest);
    // A third of the shorter side, at least 12: a 96 x 60 box gets an icon of 20.
    const int side = qMax(12, qMin(width(), height()) / 3);
    paintMaterialIcon(p, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), placeholderIcon(), s.outline);
}
