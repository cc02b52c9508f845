/*
 * Draws a rounded bar split into coloured stretches, each as wide as its segment's share of the
 * summed parts, and answers a hover with the tip of the stretch under the pointer. Painting and
 * hit testing walk the same widths from the left, so a change to one loop has to be made in the
 * other.
 */
#include "ui/admin/fuel_plan_bar.h"

#include "ui/theme/display_theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

FuelPlanBar::FuelPlanBar(QList<Segment> segments, QWidget* parent) : QWidget(parent), segments_(std::move(segments))
{
    setObjectName(QStringLiteral("fuel-plan-bar"));
    setFixedHeight(22);
    setMouseTracking(true);
}

// 0.0004 scales to 0.4, rounds to 0 and is raised to 1. The clamp works on the double, because
// casting one too large for qint64 is undefined.
qint64 FuelPlanBar::partsOf(double amount)
{
    const double scaled = std::round(amount * 1000.0);
    constexpr double most = 1073741824.0;
    return static_cast<qint64>(std::clamp(scaled, 1.0, most));
}

void FuelPlanBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.setClipPath(clip);
    p.fillRect(rect(), displayThemeOf(this).scheme.surfaceContainerHigh);
    qint64 total = 0;
    for (const Segment& s : segments_) total += s.parts;
    // With nothing to divide by, the plain background stays.
    if (total <= 0) return;
    double x = 0;
    for (const Segment& s : segments_) {
        const double w = width() * static_cast<double>(s.parts) / static_cast<double>(total);
        p.fillRect(QRectF(x, 0, w, height()), QColor::fromRgba(s.colour));
        x += w;
    }
}

bool FuelPlanBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        qint64 total = 0;
        for (const Segment& s : segments_) total += s.parts;
        double x = 0;
        for (const Segment& s : segments_) {
            const double w = total > 0 ? width() * static_cast<double>(s.parts) / static_cast<double>(total) : 0;
            // The right edge is exclusive: with parts 1 and 3 on a width of 200, x = 50 belongs to
            // the second segment.
            if (help->pos().x() >= x && help->pos().x() < x + w) {
                QToolTip::showText(help->globalPos(), s.tip, this);
                return true;
            }
            x += w;
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
