/*
 * Draws a ring whose coloured arc grows clockwise from the top with the share of seats booked, and
 * prints both figures in the middle.
 */
#include "ui/booking/booking_seat_gauge.h"

#include "ui/theme/display_theme.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

BookingSeatGauge::BookingSeatGauge(int booked, int seats, QWidget* parent) : QWidget(parent), booked_(booked), seats_(seats)
{
    setObjectName(QStringLiteral("booking-seat-gauge"));
    setFixedSize(46, 46);
    setToolTip(QString::number(booked) + QStringLiteral(" of ") + QString::number(seats) + QStringLiteral(" seats booked"));
}

void BookingSeatGauge::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(theme.scheme.outline, 4));
    p.drawEllipse(ring);
    // Without seats the share stays zero, which avoids a division by zero; 12 booked on 10 is held
    // at a full ring.
    const double share = seats_ <= 0 ? 0.0 : std::clamp(double(booked_) / seats_, 0.0, 1.0);
    if (share > 0) {
        p.setPen(QPen(full() ? theme.look.warn : theme.look.ok, 4, Qt::SolidLine, Qt::FlatCap));
        // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock, so half
        // booked gives a span of -2880.
        p.drawArc(ring, 90 * 16, -int(std::lround(share * 360 * 16)));
    }
    p.setPen(theme.scheme.onSurface);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    paintLabel(p, rect(), Qt::AlignCenter, QString::number(booked_) + u'/' + QString::number(seats_));
}
