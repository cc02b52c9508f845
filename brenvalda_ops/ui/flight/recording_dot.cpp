/*
 * Draws a red "REC" pill and pulses it through one opacity effect that covers the icon and the
 * text together. The effect lives as long as the widget, while the animation exists only between a
 * show and the next hide, so a hidden pill costs no ticks.
 */
#include "ui/flight/recording_dot.h"

#include "ui/flight/hud_parts.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>

RecordingDot::RecordingDot(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flight-recording-dot"));
    const QColor red = ScreenColours::now().red;
    // The selector must match the object name set above, and it keeps the background off the two
    // labels.
    setStyleSheet(QStringLiteral("#flight-recording-dot { background: %1; border-radius: 12px; }").arg(cssColour(red, 0.2)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 10, 2);
    row->setSpacing(4);
    auto* dot = new QLabel;
    dot->setPixmap(materialIconPixmap(QStringLiteral("fiber_manual_record"), 12, red, devicePixelRatioF()));
    row->addWidget(dot);
    auto* text = new QLabel(QStringLiteral("REC"));
    text->setObjectName(QStringLiteral("flight-recording-text"));
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 900; font-size: 12pt;").arg(red.name()));
    row->addWidget(text);
    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(1.0);
    setGraphicsEffect(effect_);
}

void RecordingDot::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A further show event without a hide in between keeps the running animation.
    if (fade_) return;
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(2 * fadeMillis);
    // Both ends hold 0.35, so the endless loop restarts without a jump. One loop takes 2400 ms,
    // and at 600 ms the opacity is 0.675.
    fade_->setKeyValueAt(0.0, 0.35);
    fade_->setKeyValueAt(0.5, 1.0);
    fade_->setKeyValueAt(1.0, 0.35);
    fade_->setLoopCount(-1);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { effect_->setOpacity(v.toDouble()); });
    fade_->start();
    // The first value is no change to the animation, so it sends none.
    effect_->setOpacity(fade_->currentValue().toDouble());
}

void RecordingDot::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    delete fade_;
    // The next show event builds a new animation only if this is null.
    fade_ = nullptr;
}

double RecordingDot::opacity() const { return effect_->opacity(); }
