/*
 * Paints a coloured glow that swells and fades around a ring of radius 45. The animation only
 * supplies a value from 0 to 1 and requests repaints; paintEvent derives the radius and opacity
 * from that value and draws nothing once the cycles have ended.
 */
#include "ui/fuel/fuel_pulse.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

FuelPulse::FuelPulse(bool active, const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    setFixedSize(90 + 48, 90 + 48);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (active) {
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setDuration(1400);
        animation_->setLoopCount(4);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        animation_->start();
    }
}

void FuelPulse::paintEvent(QPaintEvent*)
{
    // An inactive pulse has no animation at all, and a finished one is no longer Running, so both
    // leave the widget blank.
    if (!animation_ || animation_->state() != QAbstractAnimation::Running) return;
    const double v = animation_->currentValue().toDouble();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    // At v = 0.5, spread is 5 and blur 13, so the glow reaches radius 63 with an inner alpha of
    // 0.225.
    const double spread = 1 + 8 * v, blur = 6 + 14 * v;
    QRadialGradient g(c, 45 + spread + blur);
    QColor inner = colour_;
    inner.setAlphaF((1 - v) * 0.45);
    QColor outer = colour_;
    outer.setAlphaF(0);
    g.setColorAt(45.0 / (45 + spread + blur), inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 45 + spread + blur, 45 + spread + blur);
}
