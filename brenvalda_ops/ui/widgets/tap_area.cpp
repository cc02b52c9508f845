#include "ui/widgets/tap_area.h"

#include <QMouseEvent>
#include <QPainter>

TapArea::TapArea(QWidget* parent, std::chrono::milliseconds longPressAfter) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    pressTimer_.setSingleShot(true);
    pressTimer_.setInterval(longPressAfter);
    connect(&pressTimer_, &QTimer::timeout, this, [this] {
        if (!pressed_) return;
        longFired_ = true;
        Q_EMIT longPressed();
    });
}

void TapArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    longFired_ = false;
    pressTimer_.start();
    update();
}

void TapArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    pressTimer_.stop();
    update();
    if (!longFired_ && rect().contains(event->position().toPoint())) Q_EMIT tapped();
}

void TapArea::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void TapArea::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void TapArea::paintEvent(QPaintEvent*)
{
    if (!highlight_ || (!hovered_ && !pressed_)) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(pressed_ ? 0.12f : 0.06f);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}
