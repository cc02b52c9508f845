/*
 * Works out where the boxes of a checklist line fall on the cockpit picture, and paints them
 * there. Boxes are held as fractions of the picture, so one list serves any picture size and
 * pixels come in only when a width and height are multiplied in. The close-up and the fitted view
 * both start from the common bounds of the list, while a drag goes the other way and turns two
 * points into a new box.
 */
#include "ui/checklists/cockpit_parts.h"

#include "ui/checklists/cockpit_drawing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

struct CockpitBounds {
    double minX, minY, maxX, maxY;
};

CockpitBounds cockpitViewBounds(const QList<CockpitArea>& boxes)
{
    // The start values are inverted so that the first box within 0 to 1 replaces them. An empty
    // list returns them as they are, with a negative extent, so callers must deal with that case
    // first.
    CockpitBounds b{1, 1, 0, 0};
    for (const CockpitArea& a : boxes) {
        b.minX = std::min(b.minX, a.x);
        b.minY = std::min(b.minY, a.y);
        b.maxX = std::max(b.maxX, a.x + a.w);
        b.maxY = std::max(b.maxY, a.y + a.h);
    }
    return b;
}

} // namespace

void CockpitParts::paintBoxes(QPainter& p, double pw, double ph, const QList<CockpitArea>& boxes,
                              const std::optional<CockpitArea>& pending, const QColor& colour)
{
    QList<CockpitArea> all = boxes;
    if (pending) all.append(*pending);
    QColor fill = colour;
    fill.setAlphaF(0.16);
    // On a picture 1000 wide the box grows by 2 on each side and the pen is 3 wide, so the outline
    // runs just outside the marked control instead of over it.
    const double grow = pw * 0.002;
    const double radius = pw * 0.004;
    p.setPen(QPen(colour, std::max(2.0, pw * 0.003)));
    for (const CockpitArea& a : all) {
        const QRectF r = QRectF(QPointF(a.x * pw, a.y * ph), QPointF((a.x + a.w) * pw, (a.y + a.h) * ph)).adjusted(-grow, -grow, grow, grow);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, fill);
        p.drawPath(path);
    }
}

QSizeF CockpitGeometry::pictureSize(double width, double height)
{
    const double w = std::min(width, height * CockpitMap::aspect);
    return {w, w / CockpitMap::aspect};
}

QTransform CockpitGeometry::fit(const QSizeF& viewport, const QSizeF& picture, const QList<CockpitArea>& boxes)
{
    const double W = viewport.width(), H = viewport.height();
    if (boxes.isEmpty()) return QTransform::fromTranslate((W - picture.width()) / 2, 0);
    const CockpitBounds b = cockpitViewBounds(boxes);
    const double bw = std::max(1.0, (b.maxX - b.minX) * picture.width());
    const double bh = std::max(1.0, (b.maxY - b.minY) * picture.height());
    // In a viewport of 1000 × 800, bounds of 200 × 40 allow 600 / 200 = 3 and 480 / 40 = 12; the
    // smaller, 3, keeps both directions in view. Bounds 20 wide and high would ask for 24 and are
    // held at 5.
    const double s = std::clamp(std::min(W * 0.6 / bw, H * 0.6 / bh), 1.0, 5.0);
    const double cx = (b.minX + b.maxX) / 2 * picture.width();
    const double cy = (b.minY + b.maxY) / 2 * picture.height();
    // A point x lands at x * s + W / 2 - cx * s, so the centre of the bounds comes to the middle
    // of the viewport at any scale.
    return QTransform(s, 0, 0, s, W / 2 - cx * s, H / 2 - cy * s);
}

QRectF CockpitGeometry::closeUp(const QList<CockpitArea>& boxes)
{
    const CockpitBounds b = cockpitViewBounds(boxes);
    // The margin is 40 % of the extent with a floor for small boxes: a width of 0.2 gets 0.08 on
    // each side, a width of 0.05 gets 0.03 instead of 0.02. At the picture's edge the clamp below
    // cuts it short, and the boxes are then off centre.
    const double mx = std::max(0.03, (b.maxX - b.minX) * 0.4);
    const double my = std::max(0.02, (b.maxY - b.minY) * 0.4);
    const double left = std::clamp(b.minX - mx, 0.0, 1.0), top = std::clamp(b.minY - my, 0.0, 1.0);
    const double right = std::clamp(b.maxX + mx, 0.0, 1.0), bottom = std::clamp(b.maxY + my, 0.0, 1.0);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::optional<CockpitArea> CockpitGeometry::boxFromDrag(QPointF start, QPointF end)
{
    const auto clampPoint = [](QPointF p) { return QPointF(std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0)); };
    start = clampPoint(start);
    end = clampPoint(end);
    // Taking the smaller coordinates as the corner lets the drag run in any direction.
    const double x = std::min(start.x(), end.x()), y = std::min(start.y(), end.y());
    const double w = std::abs(end.x() - start.x()), h = std::abs(end.y() - start.y());
    // The picture is drawn at fractions that carry float noise: compare at the stored precision.
    const auto above = [](double v) { return std::round(v * 1e9) > 0.004 * 1e9; };
    if (!above(w) || !above(h)) return std::nullopt;
    return CockpitArea{x, y, w, h, {}};
}

QImage cockpitPicture(const CockpitMap& map)
{
    // A picture shipped under the map's path goes first; else the program draws its own.
    QImage image(QStringLiteral(":/") + map.image());
    if (!image.isNull()) return image;
    return CockpitDrawing::picture(map);
}
