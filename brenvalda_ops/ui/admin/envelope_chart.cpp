/*
 * Paints mass against arm: grid, envelope outline, a dashed maximum-mass line and a marker for the
 * empty aircraft. paintEvent hands over to paintChart, which sorts a copy of the points, derives
 * one EnvelopeGeom from them and passes it to the helpers, so the layers share the same scale. The
 * order of the calls is the stacking order, with later layers covering earlier ones. The helpers
 * leave their pen and brush set on the painter, so each step sets what it needs before it draws.
 */
#include "ui/admin/envelope_chart.h"

#include "ui/theme/hud.h"
#include "ui/widgets/paint_kit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// The inputs are moved in and have no setter, so other values need another chart.
EnvelopeChart::EnvelopeChart(EnvelopeChartInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setMinimumHeight(120);
}

namespace {

// A label beside, centred on or ending at its anchor, centred on it vertically.
void envelopeChartLabel(QPainter& painter, QPointF anchor, const QString& s, Qt::Alignment h)
{
    const QFontMetricsF fm(painter.font());
    const double w = fm.horizontalAdvance(s);
    // For a label 30 wide at x 100, left stays 100 when it starts at the anchor, becomes 85 when
    // centred and 70 when it ends there.
    double left = anchor.x();
    if (h == Qt::AlignHCenter) left -= w / 2;
    if (h == Qt::AlignRight) left -= w;
    paintLabel(painter, QRectF(left, anchor.y() - fm.height() / 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
}

// The grid lines with the arm under each and the mass beside each.
void envelopeChartGrid(QPainter& painter, const EnvelopeGeom& g, const QColor& grid, const QColor& label)
{
    for (double x : g.xLines()) {
        const QPointF bottom = g.at(x, g.yLo);
        // The pen is set again on each pass because the label drawn at the end of the previous
        // pass changed it to the text colour.
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(bottom.x(), g.plot.bottom()), QPointF(bottom.x(), g.plot.top()));
        painter.setPen(label);
        envelopeChartLabel(painter, QPointF(bottom.x(), g.plot.bottom() + 12), QString::number(std::lround(x)), Qt::AlignHCenter);
    }
    for (double y : g.yLines()) {
        const QPointF at = g.at(g.xLo, y);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(g.plot.left(), at.y()), QPointF(g.plot.right(), at.y()));
        painter.setPen(label);
        envelopeChartLabel(painter, QPointF(g.plot.left() - 6, at.y()), QString::number(std::lround(y)), Qt::AlignRight);
    }
}

// Up the forward limits, down the aft ones: the envelope, with a dot at each point.
void envelopeChartOutline(QPainter& painter, const EnvelopeGeom& g, const QList<JsonArray>& sorted, const QColor& ground)
{
    const QColor blue = Hud::cyan();
    QPolygonF outline;
    // A point is [mass, forward limit, aft limit], so the arm at index 1 is x and the mass at
    // index 0 is y. Sorted points [2000, 100, 200] and [3000, 110, 190] give (100, 2000), (110,
    // 3000), (190, 3000), (200, 2000), and drawPolygon closes the shape.
    for (const JsonArray& p : sorted) outline << g.at(MbEdit::number(p[1]).value_or(0), MbEdit::number(p[0]).value_or(0));
    // The aft limits run from the heaviest point back to the lightest; in ascending order the
    // outline would cross itself.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        outline << g.at(MbEdit::number((*it)[2]).value_or(0), MbEdit::number((*it)[0]).value_or(0));
    QColor fill = blue;
    fill.setAlphaF(0.18);
    painter.setBrush(fill);
    QPen edge(blue, 2.2);
    edge.setJoinStyle(Qt::RoundJoin);
    painter.setPen(edge);
    painter.drawPolygon(outline);
    painter.setPen(Qt::NoPen);
    // A disc of radius 4 with a background disc of radius 2 on top reads as a ring.
    for (const QPointF& pt : outline) {
        painter.setBrush(blue);
        painter.drawEllipse(pt, 4, 4);
        painter.setBrush(ground);
        painter.drawEllipse(pt, 2, 2);
    }
}

} // namespace

void EnvelopeChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintChart(painter, size());
}

void EnvelopeChart::paintChart(QPainter& painter, QSizeF size) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);
    // With too few points the hint is painted on its own rounded background, before a clip is set
    // or a geometry computed.
    if (!drawsEnvelope()) {
        painter.fillPath(clip, pal.color(QPalette::AlternateBase));
        painter.setPen(pal.color(QPalette::WindowText));
        paintLabel(painter, QRectF(QPointF(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap, tooFewText());
        return;
    }
    painter.setClipPath(clip);
    painter.fillRect(QRectF(QPointF(0, 0), size), pal.color(QPalette::Base));
    // A copy is sorted, as this method is const and the table's order belongs to the caller. The
    // sort is stable, so points of equal mass keep their order. Each point must have elements 0 to
    // 2, which MbEdit::points ensures when called with a minimum of 3.
    QList<JsonArray> sorted = inputs_.points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const JsonArray& a, const JsonArray& b) {
        return MbEdit::number(a[0]).value_or(0) < MbEdit::number(b[0]).value_or(0);
    });
    const EnvelopeGeom g = EnvelopeGeom::of(sorted, inputs_.emptyMass, inputs_.emptyCg, inputs_.mtom, size);
    const QColor text = pal.color(QPalette::WindowText);
    QColor label = text;
    label.setAlphaF(0.7);
    QFont small = painter.font();
    small.setPixelSize(10);
    painter.setFont(small);
    envelopeChartGrid(painter, g, pal.color(QPalette::Mid), label);
    painter.setPen(label);
    envelopeChartLabel(painter, QPointF(g.plot.right(), size.height() - 6), inputs_.axisTitle, Qt::AlignRight);
    envelopeChartLabel(painter, QPointF(6, 8), QStringLiteral("kg"), Qt::AlignLeft);
    envelopeChartOutline(painter, g, sorted, pal.color(QPalette::Base));
    // EnvelopeGeom::of uses the same test before widening the mass range, so a line drawn here
    // falls inside the plot. Change both together.
    if (inputs_.mtom && *inputs_.mtom > 0) {
        const QColor red = Hud::red();
        const double y = g.at(g.xLo, *inputs_.mtom).y();
        painter.setPen(QPen(red, 1.4));
        // Dashes are 4 long with gaps of 4, and std::min trims the last one. In a chart 300 wide
        // the plot runs from 52 to 286, so the dash starting at 284 ends at 286 instead of 288.
        for (double x = g.plot.left(); x < g.plot.right(); x += 8)
            painter.drawLine(QPointF(x, y), QPointF(std::min(x + 4, g.plot.right()), y));
        envelopeChartLabel(painter, QPointF(g.plot.right() - 2, y - 9), QStringLiteral("MTOM %1").arg(std::lround(*inputs_.mtom)), Qt::AlignRight);
    }
    // The marker needs both coordinates; one alone widens its range but draws nothing.
    if (inputs_.emptyMass && inputs_.emptyCg) {
        const QPointF dot = g.at(*inputs_.emptyCg, *inputs_.emptyMass);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Hud::amber());
        painter.drawEllipse(dot, 6, 6);
        painter.setPen(text);
        const QString s = QStringLiteral("Empty %1 mm").arg(std::lround(*inputs_.emptyCg));
        // Near the right edge the text moves to the left of the dot so that it stays inside the
        // chart. At a width of 300 the switch happens beyond x 210.
        if (dot.x() > size.width() - 90) envelopeChartLabel(painter, QPointF(dot.x() - 9, dot.y()), s, Qt::AlignRight);
        else envelopeChartLabel(painter, QPointF(dot.x() + 9, dot.y()), s, Qt::AlignLeft);
    }
}
