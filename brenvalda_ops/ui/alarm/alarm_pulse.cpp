/*
 * Paints a bell icon that swells and shrinks without end: the animation writes scale_ and requests
 * a repaint, and paintEvent sizes the icon from that value.
 */
#include "ui/alarm/alarm_pulse.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <QVariantAnimation>

AlarmPulse::AlarmPulse(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("alarm-pulse"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Start and end are equal so that the endless loop has no jump: 0.9 to 1.1 in 600 ms, then
    // back in the next 600.
    animation_->setStartValue(0.9);
    animation_->setKeyValueAt(0.5, 1.1);
    animation_->setEndValue(0.9);
    animation_->setDuration(1200);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toReal();
        update();
    });
    animation_->start();
}

void AlarmPulse::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal side = 88 * scale_;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paintMaterialIcon(painter, box, QStringLiteral("notifications_active"), ScreenColours::now().onFill);
}
