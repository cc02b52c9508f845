/*
 * Shows the wordmark at a fixed height inside a rounded, paper-coloured box. sizeHint() and
 * paintEvent() both start from imageSize(), so the space asked for matches the box drawn.
 */
#include "ui/widgets/brand_wordmark.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/asset_path.h"

#include <QPainter>

BrandWordmark::BrandWordmark(double height, QWidget* parent)
    : QWidget(parent), height_(height), image_(assetPath(QStringLiteral("assets/branding/wordmark.jpg")))
{
    setObjectName(QStringLiteral("brand-wordmark"));
    setAccessibleName(QStringLiteral("Brenvalda"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSizeF BrandWordmark::imageSize() const
{
    // Without a usable image a 4 to 1 shape holds the place: height 64 gives 256 by 64, and a hint
    // of 288 by 84.
    if (image_.isNull() || image_.height() == 0) return {height_ * 4, height_};
    return {height_ * image_.width() / image_.height(), height_};
}

QSize BrandWordmark::sizeHint() const
{
    const QSizeF s = imageSize();
    return {static_cast<int>(std::ceil(s.width() + 32)), static_cast<int>(std::ceil(s.height() + 2 * 9.6))};
}

void BrandWordmark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF inner = imageSize();
    const QSizeF box(inner.width() + 32, inner.height() + 2 * 9.6);
    // Centred, since a layout may give more width than the hint.
    const QRectF frame(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
    p.setPen(Qt::NoPen);
    p.setBrush(ScreenColours::now().paper);
    p.drawRoundedRect(frame, 12, 12);
    if (!image_.isNull()) p.drawImage(QRectF(frame.topLeft() + QPointF(16, 9.6), inner), image_);
}
