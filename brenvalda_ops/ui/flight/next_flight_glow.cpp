/*
 * Wraps a child widget in a green drop shadow that pulses for as long as the widget lives. The
 * timer calls flip, which sends an animation of the same length towards the other intensity, and
 * each animated value passes through setIntensity to recolour the shadow.
 */
#include "ui/flight/next_flight_glow.h"

#include "ui/theme/screen_colours.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVariantAnimation>

NextFlightGlow::NextFlightGlow(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flight-new-glow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(child);
    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setOffset(0, 0);
    // The shadow has no spread of its own: the margin round the child stands in for it.
    shadow_->setBlurRadius(18 + 3);
    child->setGraphicsEffect(shadow_);
    move_ = new QVariantAnimation(this);
    move_->setDuration(pulseMillis);
    move_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setIntensity(v.toDouble()); });
    timer_.setInterval(pulseMillis);
    connect(&timer_, &QTimer::timeout, this, &NextFlightGlow::flip);
    timer_.start();
    setIntensity(1.0);
}

void NextFlightGlow::flip()
{
    on_ = !on_;
    move_->stop();
    // Starting from the current intensity avoids a jump if a flip comes before the last move has
    // ended.
    move_->setStartValue(intensity_);
    move_->setEndValue(on_ ? 1.0 : 0.15);
    move_->start();
}

void NextFlightGlow::setIntensity(double value)
{
    intensity_ = value;
    QColor glow = ScreenColours::now().green;
    // The alpha runs from 0.75 at full glow down to 0.1125 at intensity 0.15.
    glow.setAlphaF(0.75 * value);
    shadow_->setColor(glow);
}
