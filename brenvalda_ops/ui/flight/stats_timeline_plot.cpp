/*
 * Paints flight minutes per step as stacked bars over an hour grid and turns a left click into a
 * step index. Painting and hit testing both pass the step count and the widget width to
 * StatsChartMath, so those inputs have to stay the same for a click to match the bar under it. A
 * click does not change selected_; it only goes out through onSelect_, and the highlight shows the
 * value given at construction.
 */
#include "ui/flight/stats_timeline_plot.h"

#include "ui/theme/display_theme.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

StatsTimelinePlot::StatsTimelinePlot(QList<StatsBucket> steps, StatsKindColours kinds, std::optional<int> selected,
                                     std::function<void(std::optional<int>)> onSelect, QWidget* parent)
    : QWidget(parent), steps_(std::move(steps)), kinds_(std::move(kinds)), selected_(selected), onSelect_(std::move(onSelect))
{
    setObjectName(QStringLiteral("stats-timeline"));
    setFixedHeight(210);
}

// Clicking the selected step again clears the selection: with 3 selected, a click on 3 hands out
// none and a click on 5 hands out 5.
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
    // The 20 pixels below the baseline hold the step labels and the 6 make up for the translate,
    // so a height of 210 leaves 184 for the bars.
    const double plot = height() - 20 - 6;
    int most = 0;
    for (const StatsBucket& b : steps_) most = std::max(most, b.flightMinutes);
    // The scale is in hours while the buckets hold minutes. If top is 4, a segment of 90 minutes
    // is 1.5 * 184 / 4 = 69 pixels high.
    const double top = StatsChartMath::niceMax(most / 60.0);

    QColor grid = theme.scheme.outline;
    grid.setAlphaF(0.7);
    for (int i = 0; i <= 4; ++i) {
        const double y = plot - plot * i / 4;
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(34, y), QPointF(w, y));
        StatsChartParts::text(p, StatsChartMath::gridLabel(i * top / 4), theme.scheme.onSurfaceVariant, QRectF(0, y - 6, 30, 12),
                        Qt::AlignRight);
    }
    const auto slots = StatsChartMath::timelineSlots(int(steps_.size()), w);
    for (int i = 0; i < steps_.size(); ++i) {
        const StatsBucket& bucket = steps_[i];
        const double slotStart = 34 + i * slots.slot;
        const double x = slotStart + (slots.slot - slots.bar) / 2;
        double y = plot;
        QList<std::pair<QColor, double>> segments;
        // The order of kinds_ is the stacking order from the baseline up. Kinds without minutes
        // are left out here, so the last entry is the visible top of the bar and gets the rounded
        // corners.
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
                // Half the shorter side caps the radius, so a segment 2 pixels high gets radius 1
                // and its corner curves stay inside it.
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
        // Labels are 40 pixels wide however narrow the slot is, hence the thinning: a labelEvery
        // of 3 labels steps 0, 3, 6 and so on.
        if (i % slots.labelEvery == 0)
            StatsChartParts::text(p, bucket.label, selected_ == i ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant,
                            QRectF(slotStart + slots.slot / 2 - 20, plot + 5, 40, 12), Qt::AlignHCenter);
    }
}
