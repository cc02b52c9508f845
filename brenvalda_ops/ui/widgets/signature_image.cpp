/*
 * Shows a signature from the repo, scaled to fit the widget. setBlob takes cached bytes at once
 * and otherwise starts load, which fills in the picture later; both then renew the size hint and
 * repaint.
 */
#include "ui/widgets/signature_image.h"

#include "services/repo.h"

#include <QPainter>
#include <QPointer>

SignatureImage::SignatureImage(Repo& repo, std::optional<QString> blobId, int height, QWidget* parent)
    : QWidget(parent), repo_(repo), height_(height)
{
    setObjectName(QStringLiteral("signature-image"));
    setBlob(blobId);
}

void SignatureImage::setBlob(const std::optional<QString>& blobId)
{
    // The same id is skipped only once its picture is there; with none yet, calling again makes a
    // new attempt.
    if (blobId == blobId_ && (!image_.isNull() || !blobId)) return;
    blobId_ = blobId;
    if (!blobId) {
        image_ = {};
        updateGeometry();
        update();
        return;
    }
    if (const auto bytes = repo_.cachedBlob(*blobId)) {
        QImage img;
        if (img.loadFromData(*bytes)) image_ = img;
        updateGeometry();
        update();
        return;
    }
    load(*blobId);
}

QCoro::Task<> SignatureImage::load(QString id)
{
    QPointer<SignatureImage> self(this);
    const auto bytes = co_await repo_.blob(id);
    // Another id may have been set during the wait, and a late answer for the old one must not
    // replace its picture.
    if (!self || self->blobId_ != id || !bytes) co_return;
    QImage img;
    if (img.loadFromData(*bytes)) self->image_ = img;
    self->updateGeometry();
    self->update();
}

QSize SignatureImage::sizeHint() const
{
    // At height 40 the placeholder is 100 wide, while a 300 by 100 picture asks for 120 by 40.
    if (image_.isNull() || image_.height() == 0) return {int(height_ * 2.5), height_};
    return {int(image_.width() * double(height_) / image_.height()), height_};
}

void SignatureImage::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) return;
    QImage shown = image_.convertToFormat(QImage::Format_ARGB32);
    // InvertRgb leaves alpha alone, so the transparent ground stays clear and dark ink turns
    // light. Testing at each paint follows a theme change.
    if (palette().color(QPalette::Window).lightness() < 128) shown.invertPixels(QImage::InvertRgb);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize target = shown.size().scaled(size(), Qt::KeepAspectRatio);
    // Left-aligned and centred in height: 300 by 100 in a widget of 90 by 40 becomes 90 by 30,
    // starting 5 down.
    p.drawImage(QRect(QPoint(0, (height() - target.height()) / 2), target), shown);
}
