/*
 * Paints an icon with a small "?" disc over its upper right corner and tells the message as a
 * tooltip. markSize() drives both sizeHint() and paintEvent(), so the two stay in step.
 */
#include "ui/widgets/hint_icon.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/rich_tooltip.h"

#include <QPainter>

#include <cmath>

double HintIcon::markSize(double size) { return std::clamp(0.55 * size, 9.0, 14.0); }

HintIcon::HintIcon(const QString& icon, const QString& message, double size, const QColor& colour, QWidget* parent)
    : QWidget(parent), icon_(icon), message_(message), size_(size), colour_(colour)
{
    setObjectName(QStringLiteral("hint-icon"));
    setAccessibleName(message);
    RichTooltip::attach(this, message, {.showAfter = std::chrono::milliseconds(250)});
}

QSize HintIcon::sizeHint() const
{
    // The disc sticks out by 0.45 of its size to the right and 0.35 upwards. For size 20 the mark
    // is 11 and the box 25 × 24.
    const double m = markSize(size_);
    return {static_cast<int>(std::ceil(size_ + 0.45 * m)), static_cast<int>(std::ceil(size_ + 0.35 * m))};
}

void HintIcon::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = displayThemeOf(this).scheme;
    const double m = markSize(size_);
    const QSize box = sizeHint();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon stands at the box's bottom left and is painted first, as the filled disc must cover
    // its corner.
    paintMaterialIcon(p, QRectF(0, box.height() - size_, size_, size_), icon_, colour_);
    const QRectF mark(box.width() - m, 0, m, m);
    p.setPen(QPen(s.outline, 0.8));
    p.setBrush(s.surface);
    p.drawEllipse(mark.adjusted(0.4, 0.4, -0.4, -0.4));
    p.setPen(s.onSurfaceVariant);
    p.setFont(sizedFont(font(), 0.72 * m, 800));
    paintLabel(p, mark, Qt::AlignCenter, QStringLiteral("?"));
}
