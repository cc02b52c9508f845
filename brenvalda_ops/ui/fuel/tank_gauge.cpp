/*
 * Paints a tank's level as a coloured fill rising inside an outlined box. The constructor copies
 * fraction, colour and whether litres are known, so painting needs no TankLevel.
 */
#include "ui/fuel/tank_gauge.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

namespace {

// Low wins over the fraction. Otherwise 0.5 and above is green and less is orange; a missing
// fraction counts as 0.
QColor baseTanksColour(const TankLevel& level)
{
    if (level.low()) return ScreenColours::now().red;
    return level.fraction().value_or(0) >= 0.5 ? ScreenColours::now().green : ScreenColours::now().orange;
}

} // namespace

TankGauge::TankGauge(const TankLevel& level, QWidget* parent)
    : QWidget(parent), fill_(level.fraction()), known_(level.liters.has_value()), colour_(baseTanksColour(level))
{
    setObjectName(QStringLiteral("tank-gauge"));
    setFixedSize(34, 52);
}

void TankGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the two-pixel outline is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor outline = palette().color(QPalette::Mid);
    if (fill_ && *fill_ > 0) {
        QColor c = colour_;
        c.setAlphaF(0.85);
        // Measured up from the bottom: the box is 50 high, so a fraction of 0.3 fills 15.
        const double h = box.height() * *fill_;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(box.left(), box.bottom() - h, box.width(), h), 4, 4);
    }
    p.setPen(QPen(outline, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 5, 5);
    if (!known_) {
        p.setPen(palette().color(QPalette::WindowText));
        paintLabel(p, box, Qt::AlignCenter, QStringLiteral("?"));
    }
}
