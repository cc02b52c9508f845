/*
 * Strokes a path faintly and sets glowing dots along it. paintFlow splits the path with
 * flowContours, asks flowDotDistances where the dots sit on each contour, and paints them over the
 * line. Nothing is remembered between calls, so the dots move only when a caller repaints with a
 * new phase.
 */
#include "ui/data_flow/flow_paint.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

QList<double> flowDotDistances(double length, double phase, int dots, bool twoWay)
{
    QList<double> out;
    // The negated test also turns away a NaN length.
    if (!(length > 0) || dots <= 0) return out;
    for (int i = 0; i < dots; ++i) {
        // Dots are spaced evenly and wrap at the end: length 100, phase 0.25 and three dots give
        // 25, 58.3 and 91.7, with twins at 75, 41.7 and 8.3. fmod keeps the sign, so a negative
        // phase is lifted back into range below.
        double t = std::fmod(double(i) / dots + phase, 1.0);
        if (t < 0) t += 1.0;
        out.append(t * length);
        if (twoWay) out.append((1.0 - t) * length);
    }
    return out;
}

QList<QPainterPath> flowContours(const QPainterPath& path)
{
    QList<QPainterPath> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || out.isEmpty()) {
            out.append(QPainterPath(QPointF(e.x, e.y)));
            if (e.isMoveTo()) continue;
        }
        if (e.isLineTo()) {
            out.last().lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            out.last().cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            // A cubic takes up three elements, so the two read ahead are skipped.
            i += 2;
        }
    }
    return out;
}

namespace {

void flowPaintDot(QPainter& painter, const QPainterPath& contour, const QColor& color, double distance)
{
    const double length = contour.length();
    if (!(length > 0)) return;
    // Equal steps in percent are not equal distances on a curve, hence the conversion from length.
    const QPointF at = contour.pointAtPercent(contour.percentAtLength(std::min(distance, length)));
    // The glow: a soft disc fading out to about twice the blur's sigma.
    QRadialGradient glow(at, 12);
    QColor inner = color;
    inner.setAlphaF(0.45);
    QColor outer = color;
    outer.setAlphaF(0);
    glow.setColorAt(0, inner);
    glow.setColorAt(0.5, inner);
    glow.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(at, 12, 12);
    // Mixes in 60% white: a channel of 0.5 becomes 0.8.
    const QColor core = QColor::fromRgbF(color.redF() + (1 - color.redF()) * 0.6, color.greenF() + (1 - color.greenF()) * 0.6,
                                         color.blueF() + (1 - color.blueF()) * 0.6, color.alphaF());
    painter.setBrush(core);
    painter.drawEllipse(at, 2.6, 2.6);
}

} // namespace

void paintFlow(QPainter& painter, const QPainterPath& path, const QColor& color, bool twoWay, double phase, int dots,
               double width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faint = color;
    faint.setAlphaF(0.3);
    painter.setPen(QPen(faint, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    for (const QPainterPath& contour : flowContours(path))
        for (double d : flowDotDistances(contour.length(), phase, dots, twoWay)) flowPaintDot(painter, contour, color, d);
    painter.restore();
}
