/*
 * Draws the full track first and the level arc over it; an unknown or zero level leaves the bare
 * track.
 */
#include "ui/fuel/fuel_ring.h"

#include <QPainter>

FuelRing::FuelRing(std::optional<double> level, const QColor& track, const QColor& fill, QWidget* parent)
    : QWidget(parent), level_(level), track_(track), fill_(fill)
{
    setFixedSize(90, 90);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FuelRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    p.setPen(QPen(track_, 7));
    p.drawEllipse(box);
    if (level_ && *level_ > 0) {
        QPen pen(fill_, 7);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts sixteenths of a degree, counter-clockwise from three o'clock. Level 0.25
        // starts at 1440, the top, and spans -1440, a clockwise quarter.
        p.drawArc(box, 90 * 16, -int(*level_ * 360 * 16));
    }
}
