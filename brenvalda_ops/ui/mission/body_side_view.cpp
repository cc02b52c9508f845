/*
 * Draws one side of the body and turns taps into positions on it. drawing() gives the rectangle of
 * the figure, and both painting and taps go by it, so a mark appears where the tap was. Marks are
 * stored as fractions of that rectangle and scaled when painted. A tap is only reported; a new
 * mark shows once setMarks() brings it in.
 */
#include "ui/mission/body_side_view.h"

#include "ui/mission/body_map_parts.h"
#include "ui/theme/screen_colours.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numbers>

namespace {
void addRoundRect(QPainterPath& path, double x0, double y0, double x1, double y1, double r)
{
    path.addRoundedRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)), r, r);
}
} // namespace

BodySideView::BodySideView(const QString& side, QWidget* parent) : QWidget(parent), side_(side)
{
    setObjectName(QStringLiteral("body-") + side);
    setMinimumSize(80, 160);
    setMaximumWidth(190);
    setMaximumHeight(380);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Together with hasHeightForWidth() this asks layouts for a height of twice the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BodySideView::setMarks(const QList<BodyMark>& marks)
{
    QList<BodyMark> mine;
    for (const BodyMark& m : marks)
        if (m.side == side_) mine.append(m);
    // The body map passes the whole list to both sides on each change, so the side whose marks
    // stayed the same skips the repaint.
    if (mine == marks_) return;
    marks_ = mine;
    update();
}

QRectF BodySideView::drawing() const
{
    // The largest 1:2 rectangle that fits, centred across and set at the top: a widget of 190 by
    // 300 gives w = 150 and a left edge of 20.
    const double w = std::min<double>(width(), height() / 2.0);
    return QRectF((width() - w) / 2.0, 0, w, 2 * w);
}

void BodySideView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF d = drawing();
    p.translate(d.topLeft());
    const double W = d.width(), H = d.height();
    QPainterPath body;
    // Neighbouring shapes overlap, such as torso and legs between 0.49 and 0.5 of the height. The
    // default odd-even rule would leave holes there; simplified() below merges the shapes so that
    // no inner edges are drawn.
    body.setFillRule(Qt::WindingFill);
    body.addEllipse(QPointF(0.5 * W, 0.062 * H), 0.11 * W, 0.049 * H);
    body.addRoundedRect(QRectF(0.5 * W - 0.045 * W, 0.128 * H - 0.0175 * H, 0.09 * W, 0.035 * H), 4, 4);
    addRoundRect(body, 0.27 * W, 0.145 * H, 0.73 * W, 0.5 * H, 0.075 * W);
    addRoundRect(body, 0.10 * W, 0.155 * H, 0.26 * W, 0.46 * H, 0.08 * W);
    addRoundRect(body, 0.74 * W, 0.155 * H, 0.90 * W, 0.46 * H, 0.08 * W);
    body.addEllipse(QPointF(0.16 * W, 0.49 * H), 0.05 * W, 0.02 * H);
    body.addEllipse(QPointF(0.84 * W, 0.49 * H), 0.05 * W, 0.02 * H);
    addRoundRect(body, 0.29 * W, 0.49 * H, 0.49 * W, 0.93 * H, 0.07 * W);
    addRoundRect(body, 0.51 * W, 0.49 * H, 0.71 * W, 0.93 * H, 0.07 * W);
    body.addEllipse(QPointF(0.37 * W, 0.955 * H), 0.1 * W, 0.02 * H);
    body.addEllipse(QPointF(0.63 * W, 0.955 * H), 0.1 * W, 0.02 * H);
    const QColor outline = palette().color(QPalette::Mid);
    p.fillPath(body.simplified(), palette().color(QPalette::AlternateBase));
    p.setPen(QPen(outline, 1.4));
    p.drawPath(body.simplified());
    QColor detail = outline;
    detail.setAlphaF(0.6);
    p.setPen(QPen(detail, 1.0));
    if (side_ == u"front") {
        p.drawLine(QPointF(0.5 * W, 0.49 * H), QPointF(0.5 * W, 0.52 * H));
        p.setPen(Qt::NoPen);
        p.setBrush(outline);
        for (QPointF c : {QPointF(0.43 * W, 0.2 * H), QPointF(0.57 * W, 0.2 * H), QPointF(0.5 * W, 0.36 * H)})
            p.drawEllipse(c, 1.6, 1.6);
    } else {
        p.drawLine(QPointF(0.5 * W, 0.15 * H), QPointF(0.5 * W, 0.48 * H));
        for (double x0 : {0.32, 0.5}) {
            QPainterPath arc;
            const QRectF box(QPointF(x0 * W, 0.19 * H), QPointF((x0 + 0.18) * W, 0.3 * H));
            // Qt counts degrees counter-clockwise; the drawing's angles run clockwise.
            arc.arcMoveTo(box, -3.6 * 180 / std::numbers::pi);
            // The start is 3.6 radians, about 206 degrees, and the sweep 2.2 radians, about 126
            // degrees.
            arc.arcTo(box, -3.6 * 180 / std::numbers::pi, -2.2 * 180 / std::numbers::pi);
            p.drawPath(arc);
        }
    }
    const QColor red = ScreenColours::now().emphasis;
    QColor fill = red;
    fill.setAlphaF(0.28);
    for (const BodyMark& m : marks_) {
        p.setPen(QPen(red, 2));
        p.setBrush(fill);
        p.drawEllipse(QPointF(m.x * W, m.y * H), BodyMapParts::markRadius, BodyMapParts::markRadius);
    }
}

void BodySideView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const QRectF d = drawing();
    const QPointF at = event->position() - d.topLeft();
    // A widget without width or height would make the fractions below divide by zero.
    if (d.width() <= 0) return;
    Q_EMIT tapped(QPointF(at.x() / d.width(), at.y() / d.height()), at);
}
