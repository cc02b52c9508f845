/*
 * Paints up to 24 bars scaled to the busiest hour, with a baseline under each and a label at every
 * sixth.
 */
#include "ui/flight/stats_hour_plot.h"

#include "ui/flight/stats_charts.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/screen_colours.h"
#include "util/dates.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

StatsHourPlot::StatsHourPlot(QList<int> hours, QWidget* parent) : QWidget(parent), hours_(std::move(hours))
{
    setObjectName(QStringLiteral("stats-hours"));
    setFixedHeight(120);
}

// Day runs from hour 7 up to and including 18; 19 to 6 is night.
QColor StatsHourPlot::colourOf(int hour, const QColor& day) { return hour < 7 || hour >= 19 ? ScreenColours::now().nightSeries : day; }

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
        // The busiest hour fills the height above the baseline. At a height of 120 that is 104, so
        // 1 take-off against a peak of 4 gives 26.
        double h = most > 0 ? count * base / most : 0;
        // Keeps a small count visible beside a large peak.
        if (count > 0) h = std::max(h, 2.0);
        const QRectF bar(i * slot + 0.18 * slot, base - h, 0.64 * slot, h);
        QColor colour = colourOf(i, theme.look.warn);
        colour.setAlphaF(0.85);
        if (h > 0) {
            QPainterPath path;
            // The rounded shape reaches below the baseline and is clipped there, so only the top
            // corners look round.
            path.addRoundedRect(bar.adjusted(0, 0, 0, std::min(2.0, h)), 2, 2);
            p.save();
            p.setClipRect(QRectF(bar.left(), bar.top(), bar.width(), h));
            p.fillPath(path, colour);
            p.restore();
        }
        p.fillRect(QRectF(bar.left(), base, bar.width(), 1), theme.scheme.outline);
        if (i % 6 == 0) StatsChartParts::text(p, two(i), theme.scheme.onSurfaceVariant, QRectF(i * slot, base + 3, 24, 12), Qt::AlignLeft);
    }
}
