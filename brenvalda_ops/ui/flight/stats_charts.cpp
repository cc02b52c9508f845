#include "ui/flight/stats_charts.h"

#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/paint_kit.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void statsChartsText(QPainter& p, const QString& text, const QColor& colour, const QRectF& box, Qt::Alignment align)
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
        const QRectF inside = p.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
        if (line.bottom() > inside.bottom()) line.moveBottom(inside.bottom());
        if (line.top() < inside.top()) line.moveTop(inside.top());
        // Past the right edge the box ends there, the text staying where it is while it fits.
        if (line.right() > inside.right())
            line.setRight(std::max(inside.right(), std::min(line.right(), line.left() + QFontMetricsF(font).horizontalAdvance(text) + 1)));
        if (line.right() > inside.right()) line.moveRight(inside.right());
    }
    paintLabel(p, line, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

} // namespace

double StatsChartMath::niceMax(double x)
{
    if (x <= 0) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    for (const double f : {1.0, 2.0, 4.0, 8.0, 10.0})
        if (f * p >= x - 1e-12 * p) return f * p;
    return 10 * p;
}

int StatsChartMath::indexAt(int steps, double x, double width)
{
    if (steps <= 0) return 0;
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

// --- Timeline ---------------------------------------------------------------------------

StatsTimelinePlot::StatsTimelinePlot(QList<StatsBucket> steps, StatsKindColours kinds, std::optional<int> selected,
                                     std::function<void(std::optional<int>)> onSelect, QWidget* parent)
    : QWidget(parent), steps_(std::move(steps)), kinds_(std::move(kinds)), selected_(selected), onSelect_(std::move(onSelect))
{
    setObjectName(QStringLiteral("stats-timeline"));
    setFixedHeight(210);
}

void StatsTimelinePlot::mousePressEvent(QMouseEvent* event)
{
    if (steps_.isEmpty() || event->button() != Qt::LeftButton) return;
    const int index = StatsChartMath::indexAt(int(steps_.size()), event->position().x(), width());
    if (onSelect_) onSelect_(selected_ == index ? std::nullopt : std::optional<int>(index));
}

void StatsTimelinePlot::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    // The top grid label stands half above its line: keep room for it.
    p.translate(0, 6);
    const double plot = height() - 20 - 6;
    int most = 0;
    for (const StatsBucket& b : steps_) most = std::max(most, b.flightMinutes);
    const double top = StatsChartMath::niceMax(most / 60.0);

    QColor grid = theme.scheme.outline;
    grid.setAlphaF(0.7);
    for (int i = 0; i <= 4; ++i) {
        const double y = plot - plot * i / 4;
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(34, y), QPointF(w, y));
        statsChartsText(p, StatsChartMath::gridLabel(i * top / 4), theme.scheme.onSurfaceVariant, QRectF(0, y - 6, 30, 12),
                        Qt::AlignRight);
    }
    const auto slots = StatsChartMath::timelineSlots(int(steps_.size()), w);
    for (int i = 0; i < steps_.size(); ++i) {
        const StatsBucket& bucket = steps_[i];
        const double slotStart = 34 + i * slots.slot;
        const double x = slotStart + (slots.slot - slots.bar) / 2;
        double y = plot;
        QList<std::pair<QColor, double>> segments;
        for (const auto& [kind, colour] : kinds_) {
            const auto it = bucket.minutesByKind.find(kind);
            if (it != bucket.minutesByKind.end() && it->second > 0) segments.append({colour, it->second / 60.0 * plot / top});
        }
        for (int s = 0; s < segments.size(); ++s) {
            const auto& [colour, height] = segments[s];
            const QRectF rect(x, y - height, slots.bar, height);
            QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
            QColor faded = colour;
            faded.setAlphaF(0.55);
            fill.setColorAt(0, colour);
            fill.setColorAt(1, faded);
            QPainterPath path;
            if (s == segments.size() - 1) {
                const double r = std::min(3.0, std::min(rect.width(), rect.height()) / 2);
                path.moveTo(rect.bottomLeft());
                path.lineTo(rect.left(), rect.top() + r);
                path.quadTo(rect.topLeft(), QPointF(rect.left() + r, rect.top()));
                path.lineTo(rect.right() - r, rect.top());
                path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + r));
                path.lineTo(rect.bottomRight());
                path.closeSubpath();
            } else {
                path.addRect(rect);
            }
            p.fillPath(path, fill);
            y -= height;
        }
        if (selected_ == i) {
            QColor mark = theme.scheme.primary;
            mark.setAlphaF(0.12);
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawRoundedRect(QRectF(slotStart + 1, 0, slots.slot - 2, plot), 4, 4);
        }
        if (i % slots.labelEvery == 0)
            statsChartsText(p, bucket.label, selected_ == i ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant,
                            QRectF(slotStart + slots.slot / 2 - 20, plot + 5, 40, 12), Qt::AlignHCenter);
    }
}

// --- Donut ------------------------------------------------------------------------------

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
    const double r = std::min(width(), height()) / 2.0 - 8;
    const QRectF ring(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme.scheme.outline, 14, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    QList<double> values;
    for (const auto& part : parts_) values.append(part.second);
    const auto arcs = StatsChartMath::donutArcs(values);
    for (int i = 0; i < arcs.size(); ++i) {
        p.setPen(QPen(parts_[i].first, 14, Qt::SolidLine, Qt::FlatCap));
        // Qt counts sixteenths of a degree, anticlockwise from three o'clock.
        const double startDeg = -arcs[i].first * 180 / std::numbers::pi;
        const double sweepDeg = -arcs[i].second * 180 / std::numbers::pi;
        p.drawArc(ring, int(std::lround(startDeg * 16)), int(std::lround(sweepDeg * 16)));
    }
    QColor disc = theme.scheme.primary;
    disc.setAlphaF(0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(centre, r - 14, r - 14);
}

// --- Take-offs by hour ------------------------------------------------------------------

StatsHourPlot::StatsHourPlot(QList<int> hours, QWidget* parent) : QWidget(parent), hours_(std::move(hours))
{
    setObjectName(QStringLiteral("stats-hours"));
    setFixedHeight(120);
}

QColor StatsHourPlot::colourOf(int hour, const QColor& day) { return hour < 7 || hour >= 19 ? ScreenColours::now().violet : day; }

void StatsHourPlot::paintEvent(QPaintEvent*)
{
    const DisplayTheme& theme = displayThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double base = height() - 16;
    const double slot = width() / 24.0;
    const int most = hours_.isEmpty() ? 0 : *std::max_element(hours_.begin(), hours_.end());
    for (int i = 0; i < 24 && i < hours_.size(); ++i) {
        const int count = hours_[i];
        double h = most > 0 ? count * base / most : 0;
        if (count > 0) h = std::max(h, 2.0);
        const QRectF bar(i * slot + 0.18 * slot, base - h, 0.64 * slot, h);
        QColor colour = colourOf(i, theme.look.warn);
        colour.setAlphaF(0.85);
        if (h > 0) {
            QPainterPath path;
            path.addRoundedRect(bar.adjusted(0, 0, 0, std::min(2.0, h)), 2, 2);
            p.save();
            p.setClipRect(QRectF(bar.left(), bar.top(), bar.width(), h));
            p.fillPath(path, colour);
            p.restore();
        }
        p.fillRect(QRectF(bar.left(), base, bar.width(), 1), theme.scheme.outline);
        if (i % 6 == 0) statsChartsText(p, two(i), theme.scheme.onSurfaceVariant, QRectF(i * slot, base + 3, 24, 12), Qt::AlignLeft);
    }
}
