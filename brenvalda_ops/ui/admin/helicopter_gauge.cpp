/*
 * Paints a fixed 118-pixel dial that runs 270° clockwise from lower left to lower right, with the
 * share drawn as a coloured arc over the track and a dot at its end. Without a share, painting
 * stops after the track and the ticks.
 */
#include "ui/admin/helicopter_gauge.h"

#include "ui/theme/hud.h"

#include <QConicalGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

HelicopterGauge::HelicopterGauge(std::optional<double> fraction, QColor colour, QWidget* parent)
    : QWidget(parent), fraction_(fraction), colour_(std::move(colour))
{
    setFixedSize(118, 118);
}

void HelicopterGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = s / 2 - 6;
    const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt counts angles counter-clockwise from 3 o'clock in 1/16 degrees.
    QPen track(Hud::line(), 7, Qt::SolidLine, Qt::RoundCap);
    p.setPen(track);
    p.drawArc(arc, -135 * 16, -270 * 16);
    QColor tick = Hud::s().onSurfaceVariant;
    tick.setAlphaF(0.7);
    for (int k = 0; k <= 10; ++k) {
        // Here y points down, so angles grow clockwise: 135° is lower left, and k = 5 gives 270°,
        // the top.
        const double a = (135 + k * 27) * M_PI / 180;
        const bool major = k % 5 == 0;
        p.setPen(QPen(tick, major ? 2 : 1));
        const double inner = r - (major ? 17 : 13);
        p.drawLine(QPointF(c.x() + (r - 10) * std::cos(a), c.y() + (r - 10) * std::sin(a)),
                   QPointF(c.x() + inner * std::cos(a), c.y() + inner * std::sin(a)));
    }
    if (!fraction_) return;
    // A share outside 0 to 1 stops at the ends of the dial. At 0.6 the arc spans 162° and the dot
    // sits at 135 + 162 = 297°, right of the top.
    const double f = std::clamp(*fraction_, 0.0, 1.0);
    QConicalGradient sweep(c, -135);
    QColor faint = colour_;
    faint.setAlphaF(0.35);
    sweep.setColorAt(0, faint);
    sweep.setColorAt(0.75, colour_);
    p.setPen(QPen(QBrush(sweep), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(arc, -135 * 16, static_cast<int>(-f * 270 * 16));
    const double end = (135 + f * 270) * M_PI / 180;
    const QPointF dot(c.x() + r * std::cos(end), c.y() + r * std::sin(end));
    p.setPen(Qt::NoPen);
    QColor halo = colour_;
    halo.setAlphaF(0.25);
    p.setBrush(halo);
    p.drawEllipse(dot, 9, 9);
    p.setBrush(colour_);
    p.drawEllipse(dot, 5, 5);
}
