/*
 * Draws the rooms of a plan into the 3D view and finds the room under a point, in two ways.
 * RoomOverlay paints see-through floor outlines and tests clicks by projecting the rooms again.
 * RoomShells paints filled floors, walls and ceilings and remembers each painted polygon, so its
 * hit() answers for the last paint(). Both use the same label painting and the same
 * point-in-polygon test.
 */
#include "scan/room_overlay.h"

#include "scan/orbit_camera.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QColor roomOverlayWithOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

// The label's text blurred in the shadow colour, and where its top-left corner goes. A blur
// radius r spreads like a Gaussian of sigma r / sqrt(3) + 0.5.
std::pair<QImage, QPointF> roomLabelShadow(const QString& text, const QFont& font, const QRectF& box, const QColor& colour,
                                           double blurRadius, qreal dpr)
{
    // Everything below counts in device pixels, hence the factor dpr. A blur radius of 4 at dpr 2
    // gives a sigma of about 5.62 and a reach of 17 pixels, which is a margin of 8.5 logical
    // units.
    const double sigma = (blurRadius * 0.57735 + 0.5) * dpr;
    // Beyond three sigma a Gaussian adds almost nothing, so the kernel is cut there.
    const int reach = int(std::ceil(sigma * 3));
    const double margin = reach / dpr;
    const int width = int(std::ceil((box.width() + 2 * margin) * dpr));
    const int height = int(std::ceil((box.height() + 2 * margin) * dpr));
    if (width <= 0 || height <= 0) return {};
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    mask.setDevicePixelRatio(dpr);
    {
        // The painter lives in its own block because it must have finished before the pixels are
        // read. Its colour does not matter, as only the alpha is used.
        QPainter p(&mask);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(margin, margin, box.width(), box.height()), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    std::vector<double> kernel(size_t(2 * reach + 1));
    double total = 0;
    for (int i = -reach; i <= reach; ++i) total += kernel[size_t(i + reach)] = std::exp(-(i * i) / (2 * sigma * sigma));
    // The weights are scaled to a sum of 1, so the blur spreads the text's alpha without making it
    // stronger or weaker overall.
    for (double& k : kernel) k /= total;
    std::vector<double> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x) alpha[size_t(y) * size_t(width) + size_t(x)] = qAlpha(line[x]) / 255.0;
    }
    // A Gaussian can be split into a pass along the rows and one along the columns. With a reach
    // of 17 that takes 70 samples per pixel instead of 1225. Pixels outside the image count as
    // transparent.
    std::vector<double> pass(alpha.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int at = x + i;
                if (at >= 0 && at < width) sum += kernel[size_t(i + reach)] * alpha[size_t(y) * size_t(width) + size_t(at)];
            }
            pass[size_t(y) * size_t(width) + size_t(x)] = sum;
        }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = -reach; i <= reach; ++i) {
                const int at = y + i;
                if (at >= 0 && at < height) sum += kernel[size_t(i + reach)] * pass[size_t(at) * size_t(width) + size_t(x)];
            }
            const int a = std::clamp(int(std::lround(sum * colour.alpha())), 0, 255);
            // The image format holds premultiplied colours, so the shadow's red, green and blue
            // must be scaled by the new alpha.
            line[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a));
        }
    }
    // The image is larger than the box by the margin on each side; moving it back by that much
    // puts the blurred text exactly behind the sharp one.
    return {shadow, box.topLeft() - QPointF(margin, margin)};
}

} // namespace

std::optional<QPolygonF> RoomOverlay::floorOutline(const Projection& projection, const ScanRoom& room, bool ceiling)
{
    const double height = ceiling ? room.ceilingY : room.floorY;
    QPolygonF points;
    for (const PlanPoint& p : room.outline) {
        const auto s = projection.project(p.x, height, p.z);
        // One corner behind or too close to the eye drops the whole outline, since nothing is
        // clipped here. paint() and hit() then pass over it.
        if (!s) return std::nullopt;
        points.append(QPointF(s->x, s->y));
    }
    return points;
}

// Counts the edges that a ray to the right of the point crosses; an odd number means inside. In a
// square from 0 to 10 the point (5, 5) crosses only the edge at x = 10. An empty polygon contains
// nothing.
bool RoomOverlay::inside(const QPolygonF& points, QPointF point)
{
    bool odd = false;
    for (qsizetype i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const QPointF& a = points[i];
        const QPointF& b = points[j];
        // The first test skips horizontal edges, so the division never meets a zero, and it counts
        // a corner shared by two edges once.
        if ((a.y() > point.y()) != (b.y() > point.y()) && point.x() < a.x() + (b.x() - a.x()) * (point.y() - a.y()) / (b.y() - a.y()))
            odd = !odd;
    }
    return odd;
}

const ScanRoom* RoomOverlay::hit(const Projection& projection, const RoomPlan& plan, QPointF point)
{
    const ScanRoom* best = nullptr;
    for (const ScanRoom& room : plan.rooms())
        for (bool ceiling : {false, true}) {
            const auto outline = floorOutline(projection, room, ceiling);
            if (!outline || !inside(*outline, point)) continue;
            // Where outlines overlap the smallest room wins, otherwise a small room within a large
            // one could not be picked. The area comes from the plan, not the screen, and is taken
            // without its sign because that depends on the corner order.
            if (!best || std::abs(RoomGeometry::polygonArea(room.outline)) < std::abs(RoomGeometry::polygonArea(best->outline)))
                best = &room;
        }
    return best;
}

void RoomOverlay::paintLabel(QPainter& canvas, const Projection& projection, const ScanRoom& room, const RoomLabelStyle& labelStyle)
{
    const PlanPoint c = room.centroid();
    // The label sits 5 cm above the floor at the room's centroid, and is left out when that point
    // cannot be projected.
    const auto p = projection.project(c.x, room.floorY + 0.05, c.z);
    if (!p) return;
    QFont font = canvas.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // Long names end in an ellipsis at 160 units, and the box below is limited to the same width.
    const QString text = metrics.elidedText(room.name, Qt::ElideRight, 160);
    const QSizeF size(std::min(160.0, metrics.horizontalAdvance(text)), metrics.height());
    const QRectF box(p->x - size.width() / 2, p->y - size.height() / 2, size.width(), size.height());
    canvas.save();
    canvas.setFont(font);
    // A blurred shadow in the surface colour keeps the name readable over any scan.
    const qreal dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    const auto [shadow, at] = roomLabelShadow(text, font, box, labelStyle.shadow, labelStyle.shadowBlur, dpr);
    if (!shadow.isNull()) canvas.drawImage(at, shadow);
    canvas.setPen(labelStyle.color);
    canvas.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    canvas.restore();
}

void RoomOverlay::paint(QPainter& canvas, const Projection& projection, const RoomPlan& plan, const std::optional<QString>& selectedId,
                        const QColor& color, const QColor& selectedColor, const RoomLabelStyle& labelStyle)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    for (const ScanRoom& room : plan.rooms()) {
        const bool selected = selectedId == room.id;
        const QColor c = selected ? selectedColor : color;
        const auto floor = floorOutline(projection, room);
        if (!floor) continue;
        canvas.setPen(QPen(c, selected ? 3 : 1.5));
        canvas.setBrush(roomOverlayWithOpacity(c, selected ? 0.45 : 0.22));
        canvas.drawPolygon(*floor);
        if (selected) {
            if (const auto ceiling = floorOutline(projection, room, true)) {
                canvas.setPen(QPen(c, 1.5));
                canvas.setBrush(Qt::NoBrush);
                canvas.drawPolygon(*ceiling);
                // Both outlines come from the same corners in the same order, so equal indices are
                // the lower and upper end of one vertical edge.
                for (qsizetype i = 0; i < floor->size(); ++i) canvas.drawLine((*floor)[i], (*ceiling)[i]);
            }
        }
        paintLabel(canvas, projection, room, labelStyle);
    }
    canvas.restore();
}

// Mixes 45 % of the selection colour into the base, then multiplies by the brightness factor. A
// component of 0.8 with a selection of 0.2 becomes 0.53, and factor 0.62 turns that into 84 of
// 255. The result is opaque.
QColor RoomShells::tint(QColor base, std::optional<QColor> selected, double factor)
{
    double r = base.redF(), g = base.greenF(), b = base.blueF();
    if (selected) {
        r += (selected->redF() - r) * 0.45;
        g += (selected->greenF() - g) * 0.45;
        b += (selected->blueF() - b) * 0.45;
    }
    const auto scale = [factor](double component) { return std::clamp(int(std::lround(255 * component * factor)), 0, 255); };
    return QColor(scale(r), scale(g), scale(b));
}

std::optional<QString> RoomShells::hit(QPointF point) const
{
    // Polygons are stored in painting order, so searching from the back finds the one drawn on
    // top.
    for (qsizetype i = hits_.size() - 1; i >= 0; --i)
        if (RoomOverlay::inside(hits_[i].first, point)) return hits_[i].second;
    return std::nullopt;
}

void RoomShells::paint(QPainter& canvas, const Projection& projection, const RoomPlan& plan, const std::optional<QString>& selectedId,
                       const QColor& selectedColor, const RoomLabelStyle& labelStyle)
{
    // The remembered polygons belong to one projection and must be dropped before a new frame.
    hits_.clear();
    const ScanVec3 eye = projection.eye;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    const auto selectedOf = [&](const ScanRoom& room) {
        return selectedId == room.id ? std::optional<QColor>(selectedColor) : std::nullopt;
    };
    const auto at = [](const QList<PlanPoint>& outline, double y) {
        QList<ScanVec3> points;
        for (const PlanPoint& p : outline) points.append({p.x, y, p.z});
        return points;
    };
    const auto fill = [&](const QList<ScanVec3>& points, const QColor& colour, const QString& id, bool stroke) {
        // Clipping keeps the part of a large surface that lies in front of the eye; fewer than
        // three points leave no area to paint.
        const QPolygonF path(projection.projectClipped(points));
        if (path.size() < 3) return;
        canvas.setPen(stroke ? QPen(QColor::fromRgba(0x33000000), 1) : QPen(Qt::NoPen));
        canvas.setBrush(colour);
        canvas.drawPolygon(path);
        hits_.append({path, id});
    };
    // Floors go first so that the walls, painted later, cover them.
    for (const ScanRoom& room : plan.rooms())
        fill(at(room.outline, room.floorY), tint(QColor::fromRgba(kFloor), selectedOf(room), 1), room.id, true);

    struct Wall {
        QColor color;
        double d;
        QString id;
        QPolygonF path;
    };
    QList<Wall> walls;
    for (const ScanRoom& room : plan.rooms()) {
        // A ceiling is painted only with the eye inside that room. From anywhere else it would
        // hide the floor.
        if (room.floorY < eye.y && eye.y < room.ceilingY && RoomGeometry::pointInPolygon(room.outline, eye.x, eye.z))
            fill(at(room.outline, room.ceilingY), tint(QColor::fromRgba(kCeiling), selectedOf(room), 0.92), room.id, false);
        // The sign of the area gives the corner order, which decides the side of a wall that faces
        // into the room. For a counter-clockwise wall from (0, 0) to (4, 0) the normal is (0, 1):
        // an eye at z = 2 sees the wall, one at z = -3 does not.
        const bool ccw = RoomGeometry::polygonArea(room.outline) > 0;
        const double midY = (room.floorY + room.ceilingY) / 2;
        for (qsizetype i = 0; i < room.outline.size(); ++i) {
            const PlanPoint a = room.outline[i];
            const PlanPoint b = room.outline[(i + 1) % room.outline.size()];
            const double dx = b.x - a.x, dz = b.z - a.z;
            const double len = std::hypot(dx, dz);
            // Two corners at the same place give no direction, and dividing by their distance
            // would fail.
            if (len < 1e-6) continue;
            const double nx = ccw ? -dz / len : dz / len;
            const double nz = ccw ? dx / len : -dx / len;
            // Walls between the eye and the room's inside are left out.
            if (nx * (eye.x - a.x) + nz * (eye.z - a.z) <= 0) continue;
            const ScanVec3 w = eye - ScanVec3{(a.x + b.x) / 2, midY, (a.z + b.z) / 2};
            const double dist = w.length();
            // The cosine of the angle between the wall's normal and the line from its centre to
            // the eye: 1 seen head-on, near 0 seen edge-on.
            const double facing = dist < 1e-6 ? 1 : std::clamp((nx * w.x + nz * w.z) / dist, 0.0, 1.0);
            const QPolygonF path(projection.projectClipped(
                {{a.x, room.floorY, a.z}, {b.x, room.floorY, b.z}, {b.x, room.ceilingY, b.z}, {a.x, room.ceilingY, a.z}}));
            if (path.size() < 3) continue;
            // Head-on walls get full brightness and edge-on ones 0.62, so corners stay visible
            // between walls of one colour; facing 0.5 gives 0.81.
            walls.append({tint(QColor::fromRgba(kWall), selectedOf(room), 0.62 + 0.38 * facing), dist, room.id, path});
        }
    }
    // The walls of all rooms are sorted together, farthest first, so nearer ones paint over those
    // behind. Walls at equal distance keep their plan order, so they do not swap between frames.
    std::stable_sort(walls.begin(), walls.end(), [](const Wall& l, const Wall& r) { return l.d > r.d; });
    for (const Wall& wall : walls) {
        canvas.setPen(QPen(QColor::fromRgba(0x40000000), 1));
        canvas.setBrush(wall.color);
        canvas.drawPolygon(wall.path);
        // Appended in the sorted order, because hit() takes the last match as the front one.
        hits_.append({wall.path, wall.id});
    }
    // Labels wait until every wall is drawn, so no wall covers a name.
    for (const ScanRoom& room : plan.rooms()) RoomOverlay::paintLabel(canvas, projection, room, labelStyle);
    canvas.restore();
}
