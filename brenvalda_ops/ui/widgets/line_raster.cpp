#include "ui/widgets/line_raster.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <vector>

namespace LineRaster {
namespace {

// Coverage of one line over its box in the image, one byte a pixel, kept zero between lines;
// each row remembers the columns it touched.
struct Mask {
    QRect box;
    std::vector<quint8> cover;
    std::vector<int> from, to;

    void start(const QRect& area)
    {
        box = area;
        const std::size_t size = std::size_t(area.width()) * std::size_t(area.height());
        if (cover.size() < size) cover.assign(size, 0);
        from.assign(std::size_t(area.height()), INT_MAX);
        to.assign(std::size_t(area.height()), INT_MIN);
    }
};

// One a thread: the map's pictures are drawn on several at once.
thread_local Mask scratch;

struct Segment {
    QPointF a, b;
    bool flatStart = false, flatEnd = false;
};

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The stroke's half width `r` and full width `w`: each pixel covers what a pixel-wide box
// centred on it overlaps of the line's cross-section, so that a line thinner than a pixel stays
// as faint as it is thin.
void cover(Mask& mask, const Segment& s, double r, double w)
{
    if (!std::isfinite(s.a.x()) || !std::isfinite(s.a.y()) || !std::isfinite(s.b.x()) || !std::isfinite(s.b.y())) return;
    const double dx = s.b.x() - s.a.x(), dy = s.b.y() - s.a.y();
    const double length = std::hypot(dx, dy);
    if (length < 1e-9) return;
    const double ux = dx / length, uy = dy / length;
    // Every pixel with any coverage lies in this rectangle around the segment.
    const double reach = r + 1;
    const QPointF along(ux * reach, uy * reach), across(-uy * reach, ux * reach);
    const QPointF corners[4] = {s.a - along + across, s.b + along + across, s.b + along - across, s.a - along - across};
    double top = corners[0].y(), bottom = top;
    for (const QPointF& c : corners) top = std::min(top, c.y()), bottom = std::max(bottom, c.y());
    const QRect& box = mask.box;
    const int firstRow = std::max(box.top(), int(std::floor(top))), lastRow = std::min(box.bottom(), int(std::ceil(bottom)));
    for (int y = firstRow; y <= lastRow; ++y) {
        const double yc = y + 0.5;
        double left = INFINITY, right = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const QPointF p = corners[i], q = corners[(i + 1) % 4];
            if ((p.y() <= yc) == (q.y() <= yc)) continue;
            const double x = p.x() + (yc - p.y()) * (q.x() - p.x()) / (q.y() - p.y());
            left = std::min(left, x), right = std::max(right, x);
        }
        if (left > right) continue;
        const int firstColumn = std::max(box.left(), int(std::floor(left - 0.5)));
        const int lastColumn = std::min(box.right(), int(std::ceil(right - 0.5)));
        if (firstColumn > lastColumn) continue;
        const std::size_t row = std::size_t(y - box.top());
        quint8* out = mask.cover.data() + row * std::size_t(box.width()) - box.left();
        bool touched = false;
        const double py = yc - s.a.y();
        for (int x = firstColumn; x <= lastColumn; ++x) {
            const double px = x + 0.5 - s.a.x();
            const double t = px * ux + py * uy;
            const double perp = std::abs(px * uy - py * ux);
            double distance = perp;
            if (t < 0 && !s.flatStart) distance = std::sqrt(t * t + perp * perp);
            else if (t > length && !s.flatEnd) distance = std::sqrt((t - length) * (t - length) + perp * perp);
            double c = clamp01(std::min(w, r + 0.5 - distance));
            if (c <= 0) continue;
            if (s.flatStart || s.flatEnd) {
                const double fromStart = s.flatStart ? clamp01(t + 0.5) : 1, fromEnd = s.flatEnd ? clamp01(length - t + 0.5) : 1;
                c *= std::max(0.0, fromStart + fromEnd - 1);
            }
            const auto value = quint8(c * 255 + 0.5);
            if (value > out[x]) out[x] = value, touched = true;
        }
        if (touched) {
            mask.from[row] = std::min(mask.from[row], firstColumn);
            mask.to[row] = std::max(mask.to[row], lastColumn + 1);
        }
    }
}

inline uint mul255(uint x, uint a)
{
    const uint t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Source-over of the colour through the mask, which is left zero again.
void blend(Mask& mask, QImage& image, QColor colour, double opacity)
{
    const uint alpha = uint(std::lround(std::clamp(colour.alphaF() * opacity, 0.0, 1.0) * 255));
    const uint red = mul255(uint(colour.red()), alpha), green = mul255(uint(colour.green()), alpha),
               blue = mul255(uint(colour.blue()), alpha);
    const QRect& box = mask.box;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::size_t row = std::size_t(y - box.top());
        if (mask.from[row] >= mask.to[row]) continue;
        quint8* cover = mask.cover.data() + row * std::size_t(box.width()) - box.left();
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = mask.from[row]; x < mask.to[row]; ++x) {
            // A row's touched columns are mostly empty between a line's bends: skip them by words.
            while (x + 8 <= mask.to[row]) {
                quint64 word;
                std::memcpy(&word, cover + x, sizeof word);
                if (word) break;
                x += 8;
            }
            if (x >= mask.to[row]) break;
            const uint c = cover[x];
            if (!c) continue;
            cover[x] = 0;
            const uint a = mul255(alpha, c);
            if (!a) continue;
            const uint keep = 255 - a;
            const QRgb d = pixels[x];
            pixels[x] = qRgba(int(mul255(red, c) + mul255(uint(qRed(d)), keep)), int(mul255(green, c) + mul255(uint(qGreen(d)), keep)),
                              int(mul255(blue, c) + mul255(uint(qBlue(d)), keep)), int(a + mul255(uint(qAlpha(d)), keep)));
        }
    }
}

}  // namespace

void stroke(QImage& image, const QPolygonF& points, const Stroke& stroke, double opacity)
{
    if (points.size() < 2 || !(stroke.width > 0) || image.format() != QImage::Format_ARGB32_Premultiplied || opacity <= 0 ||
        stroke.colour.alpha() == 0)
        return;
    const double w = stroke.width, r = w / 2;
    const QRectF reach = points.boundingRect().adjusted(-r - 2, -r - 2, r + 2, r + 2);
    if (!std::isfinite(reach.left()) || !std::isfinite(reach.right()) || !std::isfinite(reach.top()) || !std::isfinite(reach.bottom()))
        return;
    const QRect area = image.rect().intersected(
        QRect(QPoint(int(std::max(-1e9, std::floor(reach.left()))), int(std::max(-1e9, std::floor(reach.top())))),
              QPoint(int(std::min(1e9, std::ceil(reach.right()))), int(std::min(1e9, std::ceil(reach.bottom()))))));
    if (area.isEmpty()) return;
    Mask& mask = scratch;
    mask.start(area);

    double period = 0;
    QList<double> pattern;
    for (double d : stroke.dashes) pattern.append(std::max(0.01, d)), period += pattern.last();
    if (pattern.size() % 2) pattern.append(pattern.last());
    if (pattern.isEmpty() || !std::isfinite(period)) {
        for (qsizetype i = 1; i < points.size(); ++i) cover(mask, {points[i - 1], points[i]}, r, w);
    } else {
        // Dashes with flat ends, their bends round; the pattern runs on across the corners.
        qsizetype dash = 0;
        double left = pattern[0];
        bool on = true, inDash = false;
        Segment last;
        const auto flush = [&](bool ends) {
            if (!inDash) return;
            last.flatEnd = ends;
            cover(mask, last, r, w);
            inDash = false;
        };
        for (qsizetype i = 1; i < points.size(); ++i) {
            const QPointF p = points[i - 1], q = points[i];
            const double length = QLineF(p, q).length();
            if (!(length > 1e-9) || !std::isfinite(length)) continue;
            const QPointF unit = (q - p) / length;
            double at = 0;
            while (at < length) {
                const double step = std::min(left, length - at);
                if (on) {
                    // A piece going on from the corner: the last piece ends round.
                    const bool opens = !inDash;
                    flush(false);
                    last = {p + unit * at, p + unit * (at + step), opens, false};
                    inDash = true;
                }
                at += step;
                left -= step;
                if (left <= 1e-9) {
                    if (on) flush(true);
                    dash = (dash + 1) % pattern.size();
                    left = pattern[dash];
                    on = !on;
                }
            }
        }
        flush(true);
    }
    blend(mask, image, stroke.colour, opacity);
}

}  // namespace LineRaster
