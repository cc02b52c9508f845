#include "ui/shell/brand_mark.h"

#include "ui/widgets/asset_path.h"

#include <QPainter>
#include <QPixmap>

namespace Shell {

BrandMark::BrandMark(int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(size, size);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    static const QPixmap mark(assetPath(QStringLiteral("assets/branding/mark.png")));
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), mark);
}

} // namespace Shell
