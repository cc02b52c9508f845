/*
 * Paints BrandImage::mark() across the whole of a fixed square widget, with smooth scaling where
 * the image's size differs from the widget's.
 */
#include "ui/shell/brand_mark.h"

#include "ui/widgets/brand_image.h"

#include <QPainter>
#include <QPixmap>

namespace Shell {

BrandMark::BrandMark(int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(size, size);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), BrandImage::mark());
}

} // namespace Shell
