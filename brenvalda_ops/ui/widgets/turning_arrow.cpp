/*
 * Draws one arrow icon turned by angle_, which an animation moves from the old state's angle to
 * the new one's, repainting at each step.
 */
#include "ui/widgets/turning_arrow.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>
#include <QVariantAnimation>

TurningArrow::TurningArrow(bool open, bool fromOpen, int size, QWidget* parent)
    : QWidget(parent), size_(size), angle_(fromOpen ? 180.0 : 0.0), turn_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_->setDuration(turnMs);
    turn_->setEasingCurve(QEasingCurve::InOutCubic);
    turn_->setStartValue(angle_);
    turn_->setEndValue(open ? 180.0 : 0.0);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        angle_ = v.toDouble();
        update();
    });
    // From closed to open it runs from 0 to 180 degrees; with no change it is put at its end
    // without running.
    if (open != fromOpen) turn_->start();
    else turn_->setCurrentTime(turnMs);
}

void TurningArrow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    // Rotation goes round the origin, so the centre is moved there and back; otherwise the arrow
    // would swing round the corner.
    p.translate(box.center());
    p.rotate(angle_);
    p.translate(-box.center());
    paintMaterialIcon(p, box, QStringLiteral("expand_more"), palette().color(QPalette::WindowText));
}
