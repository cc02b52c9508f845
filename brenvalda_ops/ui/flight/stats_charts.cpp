/*
 * Holds the calculations behind the statistics charts, apart from the widgets that paint them,
 * plus one helper that draws a label. The StatsChartMath functions keep no state and answer from
 * their arguments alone. indexAt and timelineSlots must divide the width in the same way, or a tap
 * would select another step than the one drawn under it.
 */
#include "ui/flight/stats_charts.h"

#include "ui/widgets/paint_kit.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

void StatsChartParts::text(QPainter& p, const QString& text, const QColor& colour, const QRectF& box, Qt::Alignment align)
{
    QFont font = p.font();
    font.setPointSizeF(9);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(colour);
    // As high as a line of the font about the same middle, so that no line of pixels is cut,
    // and kept inside the chart at its edges.
    const double high = std::max(box.height(), std::ceil(QFontMetricsF(font).height()));
    QRectF line(box.left(), box.center().y() - high / 2, box.width(), high);
    if (const QPaintDevice* device = p.device()) {
        // The device's edges are mapped back into the painter's coordinates, so the limits also
        // hold when the painter is translated or scaled.
        const QRectF inside = p.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
        // The bottom is corrected before the top, so in a chart lower than one line the top edge
        // wins.
        if (line.bottom() > inside.bottom()) line.moveBottom(inside.bottom());
        if (line.top() < inside.top()) line.moveTop(inside.top());
        // Past the right edge the box ends there, the text staying where it is while it fits.
        if (line.right() > inside.right())
            line.setRight(std::max(inside.right(), std::min(line.right(), line.left() + QFontMetricsF(font).horizontalAdvance(text) + 1)));
        if (line.right() > inside.right()) line.moveRight(inside.right());
    }
    paintLabel(p, line, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

double StatsChartMath::niceMax(double x)
{
    if (x <= 0) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    // For 45 the power is 10; 10, 20 and 40 are too small, so the scale ends at 80. The tiny
    // tolerance keeps a rounding error from pushing an exact match up a step.
    for (const double f : {1.0, 2.0, 4.0, 8.0, 10.0})
        if (f * p >= x - 1e-12 * p) return f * p;
    return 10 * p;
}

int StatsChartMath::indexAt(int steps, double x, double width)
{
    if (steps <= 0) return 0;
    // The left 34 pixels lie outside the plot. With 12 steps in a width of 394 a slot is 30 wide,
    // and x = 100 falls in step 2.
    const double slot = (width - 34) / steps;
    const int index = slot > 0 ? int(std::floor((x - 34) / slot)) : 0;
    return std::clamp(index, 0, steps - 1);
}

QString StatsChartMath::gridLabel(double hours)
{
    if (std::abs(hours - std::round(hours)) < 1e-9) return QString::number(qint64(std::llround(hours))) + u'h';
    return formatDuration(std::llround(hours * 60));
}

StatsChartMath::TimelineSlots StatsChartMath::timelineSlots(int steps, double width)
{
    TimelineSlots out;
    if (steps <= 0) return out;
    out.slot = (width - 34) / steps;
    out.bar = std::clamp(0.66 * out.slot, 2.0, 28.0);
    // Keeps labels at least 34 pixels apart: slots 10 wide give ceil(3.4), so every 4th step is
    // labelled.
    out.labelEvery = std::max(1, out.slot > 0 ? int(std::ceil(34 / out.slot)) : 1);
    return out;
}

QList<std::pair<double, double>> StatsChartMath::donutArcs(const QList<double>& values)
{
    QList<std::pair<double, double>> arcs;
    double total = 0;
    for (double v : values) total += v;
    if (total <= 0) return arcs;
    const bool gaps = values.size() >= 2;
    double at = -std::numbers::pi / 2;
    for (double v : values) {
        // One arc is returned per value, zeros included, so callers can match them by index. The
        // position advances by the full share, so the gaps do not add up; values 1 and 3 start a
        // quarter turn apart.
        const double share = 2 * std::numbers::pi * v / total;
        if (gaps)
            arcs.append({at + 0.015, std::max(0.0, share - 0.03)});
        else
            arcs.append({at, share});
        at += share;
    }
    return arcs;
}

QString StatsChartMath::busiestHour(const QList<int>& hours)
{
    int best = 0;
    int hour = 0;
    for (int i = 0; i < hours.size(); ++i)
        if (hours[i] > best) {
            best = hours[i];
            hour = i;
        }
    if (best == 0) return {};
    return QStringLiteral("Busiest hour ") + two(hour) + QStringLiteral(":00 - ") + two(hour + 1) + QStringLiteral(":00 · ") +
           counted(best, QStringLiteral("takeoff"));
}

QString StatsChartMath::stepCaption(const StatsBucket& bucket)
{
    const QString sub = bucket.sub == QLatin1String("week") ? QStringLiteral("(week)") : bucket.sub;
    return bucket.label + u' ' + sub + QStringLiteral(": ") + formatDuration(bucket.flightMinutes) + QStringLiteral(" h · ") +
           QString::number(bucket.legs) + QStringLiteral(" legs");
}
