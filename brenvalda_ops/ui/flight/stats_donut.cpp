/*
 * Paints a full outline ring, lays the arcs from StatsChartMath::donutArcs over it and tints the
 * hole; with no positive total there are no arcs and the plain ring remains.
 */
#include "ui/flight/stats_donut.h"

#include "ui/flight/stats_charts.h"
#include "ui/theme/display_theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

StatsDonut::StatsDonut(QList<std::pair<QColor, double>> parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts))
{
    setObjectName(QStringLiteral("stats-donut"));
    setFixedHeight(150);
}

void StatsDonut::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    // The 14 pixel pen reaches 7 beyond the radius, so 8 keeps the ring inside the widget.
    const double r = std::min(width(), height()) / 2.0 - 8;
    const QRectF ring(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme.scheme.outline, 14, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    QList<double> values;
    // Nothing is filtered out, because arc i takes its colour from part i.
    for (const auto& part : parts_) values.append(part.second);
    const auto arcs = StatsChartMath::donutArcs(values);
    for (int i = 0; i < arcs.size(); ++i) {
        p.setPen(QPen(parts_[i].first, 14, Qt::SolidLine, Qt::FlatCap));
        // Qt counts sixteenths of a degree, anticlockwise from three o'clock.
        const double startDeg = -arcs[i].first * 180 / std::numbers::pi;
        const double sweepDeg = -arcs[i].second * 180 / std::numbers::pi;
        // The first arc begins at 90 degrees, passed as 1440.
        p.drawArc(ring, int(std::lround(startDeg * 16)), int(std::lround(sweepDeg * 16)));
    }
    QColor disc = theme.scheme.primary;
    disc.setAlphaF(0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    // The ring's inner edge is at r - 7, which leaves 7 pixels free around the disc.
    p.drawEllipse(centre, r - 14, r - 14);
}
