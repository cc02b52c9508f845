/*
 * Turns a scan model into pixels in two stages: the constructor does the work that does not depend
 * on the view, and paint() does the rest for the given projection. A mesh gets a normal and an
 * average colour per triangle; its triangles are then projected, ordered by depth in buckets and
 * filled into an image that is drawn on the canvas. A point cloud is regrouped once into 256
 * colour buckets, so that one pen serves a whole bucket. Whether the model has indices picks the
 * path in both stages, which keeps the prepared arrays and the paint path matched.
 */
#include "scan/scan_model_painter.h"

#include "scan/orbit_camera.h"
#include "scan/scan_model.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPainterDepthBuckets = 4096;

struct PainterScreenVertex {
    double x = 0;
    double y = 0;
    // Negative means not projected; paintTriangles leaves out a triangle with such a corner.
    double depth = -1;
};

// Fills one screen triangle into the image: a constant colour, or the texture looked up at the
// interpolated coordinates (nearest texel, edges clamped) times a grey.
void painterFillTriangle(QImage& target, const PainterScreenVertex* v, QRgb color, const QImage* texture, const double* tu,
                         const double* tv, int grey)
{
    // Twice the signed area. Dividing by it below makes the weights positive inside the triangle
    // for either winding, so back faces are filled too.
    const double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (area == 0 || !std::isfinite(area)) return;
    const int w = target.width();
    const int h = target.height();
    const int x0 = std::max(0, int(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    const int x1 = std::min(w - 1, int(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    const int y1 = std::min(h - 1, int(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    for (int y = y0; y <= y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            // Weights of the three corners at the pixel centre. For corners (0,0), (4,0), (0,4)
            // the area is 16, and pixel (1,1) with centre (1.5,1.5) gets 0.25, 0.375 and 0.375.
            const double w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) / area;
            const double w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) / area;
            const double w2 = 1 - w0 - w1;
            // A weight of exactly 0 still counts as inside, so a pixel centre on an edge shared by
            // two triangles leaves no gap; the one filled later wins.
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            if (!texture) {
                line[x] = color;
                continue;
            }
            // tu and tv are in texels, already multiplied by the texture size. The clamp keeps
            // coordinates at or beyond the border on a valid texel.
            const int tx = std::clamp(int(std::floor(w0 * tu[0] + w1 * tu[1] + w2 * tu[2])), 0, texture->width() - 1);
            const int ty = std::clamp(int(std::floor(w0 * tv[0] + w1 * tv[1] + w2 * tv[2])), 0, texture->height() - 1);
            const QRgb t = reinterpret_cast<const QRgb*>(texture->constScanLine(ty))[tx];
            line[x] = qRgb(qRed(t) * grey / 255, qGreen(t) * grey / 255, qBlue(t) * grey / 255);
        }
    }
}

} // namespace

// The model must not be null: it is read at once to choose the preparation.
ScanModelPainter::ScanModelPainter(std::shared_ptr<const ScanModel> model) : model_(std::move(model))
{
    if (model_->indices) prepareTriangles();
    else preparePoints();
}

void ScanModelPainter::prepareTriangles()
{
    const QList<quint32>& idx = *model_->indices;
    const QList<float>& p = model_->positions;
    const auto* c = reinterpret_cast<const uchar*>(model_->colors.constData());
    const qsizetype triangles = idx.size() / 3;
    normals_.resize(triangles * 3);
    flatColor_.resize(triangles);
    for (qsizetype t = 0; t < triangles; ++t) {
        const quint32 i0 = idx[3 * t], i1 = idx[3 * t + 1], i2 = idx[3 * t + 2];
        const ScanVec3 p0{p[3 * i0], p[3 * i0 + 1], p[3 * i0 + 2]};
        const ScanVec3 p1{p[3 * i1], p[3 * i1 + 1], p[3 * i1 + 2]};
        const ScanVec3 p2{p[3 * i2], p[3 * i2 + 1], p[3 * i2 + 2]};
        ScanVec3 n = (p1 - p0).cross(p2 - p0);
        const double len = n.length();
        // A triangle without area keeps a zero normal instead of dividing by zero; paintTriangles
        // then gives it the darkest shade.
        if (len > 0) n = n * (1 / len);
        normals_[3 * t] = float(n.x);
        normals_[3 * t + 1] = float(n.y);
        normals_[3 * t + 2] = float(n.z);
        quint32 rgb = 0;
        // Packs the integer mean of the corner colours as 0xRRGGBB and ignores alpha. Reds of 10,
        // 20 and 31 give 61 / 3 = 20.
        for (int k = 0; k < 3; ++k)
            rgb = (rgb << 8) | quint32((c[4 * i0 + k] + c[4 * i1 + k] + c[4 * i2 + k]) / 3);
        flatColor_[t] = rgb;
    }
}

void ScanModelPainter::preparePoints()
{
    // A counting sort by colour: count per bucket, turn the counts into start positions, then
    // place the points.
    const qsizetype n = model_->vertexCount();
    const auto* c = reinterpret_cast<const uchar*>(model_->colors.constData());
    QList<int> bucketOf(n);
    QList<qint64> sums(256 * 3, 0);
    bucketStart_.fill(0, 257);
    for (qsizetype i = 0; i < n; ++i) {
        const int b = colorBucket(c[4 * i], c[4 * i + 1], c[4 * i + 2]);
        bucketOf[i] = b;
        // Counted one place further on, so that the running sum below leaves the start of bucket b
        // at index b and its end at b + 1.
        ++bucketStart_[b + 1];
        for (int k = 0; k < 3; ++k) sums[3 * b + k] += c[4 * i + k];
    }
    bucketColor_.fill(0, 256);
    for (int b = 0; b < 256; ++b) {
        // Must be read before the running sum reaches this entry, while it is still a plain count.
        // Counts of 2, 0, 3 become starts 0, 2, 2, 5.
        const qint64 count = bucketStart_[b + 1];
        if (count > 0)
            bucketColor_[b] = 0xFF000000u | quint32(sums[3 * b] / count) << 16 | quint32(sums[3 * b + 1] / count) << 8 |
                              quint32(sums[3 * b + 2] / count);
        bucketStart_[b + 1] += bucketStart_[b];
    }
    // A separate write position per bucket, because paintPoints still needs bucketStart_
    // unchanged.
    QList<int> next(bucketStart_.begin(), bucketStart_.end() - 1);
    pts_.resize(n * 3);
    for (qsizetype i = 0; i < n; ++i) {
        const int at = next[bucketOf[i]]++;
        for (int k = 0; k < 3; ++k) pts_[3 * at + k] = model_->positions[3 * i + k];
    }
}

void ScanModelPainter::paint(QPainter& canvas, const Projection& projection, bool moving) const
{
    if (model_->indices) paintTriangles(canvas, projection);
    else paintPoints(canvas, projection, moving);
}

void ScanModelPainter::paintTriangles(QPainter& canvas, const Projection& projection) const
{
    const QList<float>& p = model_->positions;
    const QList<quint32>& idx = *model_->indices;
    QList<PainterScreenVertex> screen(model_->vertexCount());
    for (qsizetype i = 0; i < screen.size(); ++i)
        if (const auto s = projection.project(p[3 * i], p[3 * i + 1], p[3 * i + 2])) screen[i] = {s->x, s->y, s->depth};

    const qsizetype triangles = idx.size() / 3;
    QList<double> depth(triangles, -1);
    double nearest = std::numeric_limits<double>::infinity();
    double farthest = -nearest;
    for (qsizetype t = 0; t < triangles; ++t) {
        const double d0 = screen[idx[3 * t]].depth, d1 = screen[idx[3 * t + 1]].depth, d2 = screen[idx[3 * t + 2]].depth;
        // There is no clipping: one corner that did not project drops the whole triangle.
        if (d0 < 0 || d1 < 0 || d2 < 0) continue;
        depth[t] = (d0 + d1 + d2) / 3;
        nearest = std::min(nearest, depth[t]);
        farthest = std::max(farthest, depth[t]);
    }
    // Still infinite the wrong way round when no triangle was accepted, so there is nothing to
    // draw.
    if (!(farthest >= nearest)) return;
    // The lower limit avoids a division by zero when all accepted triangles have the same depth.
    const double range = std::max(farthest - nearest, 1e-6);
    QList<int> bucket(triangles, -1);
    QList<int> start(kPainterDepthBuckets + 1, 0);
    for (qsizetype t = 0; t < triangles; ++t) {
        if (depth[t] < 0) continue;
        // Bucket 0 is the farthest. With depths from 2 to 10, a triangle at 6 gets 4 * 4095 / 8 =
        // 2047.5, so bucket 2047. Triangles sharing a bucket keep their index order, whatever
        // their exact depths.
        bucket[t] = std::clamp(int(std::floor((farthest - depth[t]) * (kPainterDepthBuckets - 1) / range)), 0, kPainterDepthBuckets - 1);
        ++start[bucket[t] + 1];
    }
    for (int b = 0; b < kPainterDepthBuckets; ++b) start[b + 1] += start[b];
    QList<int> order(start[kPainterDepthBuckets]);
    // Uses start itself as the write position, so it no longer holds the bucket starts afterwards.
    for (qsizetype t = 0; t < triangles; ++t)
        if (bucket[t] >= 0) order[start[bucket[t]]++] = int(t);

    const bool textured = !atlasImage_.isNull() && model_->isTextured();
    // painterFillTriangle reads scan lines as QRgb, which needs a 32-bit format.
    const QImage texture = textured ? atlasImage_.convertToFormat(QImage::Format_RGB32) : QImage();
    const QSize size = projection.size.toSize();
    if (size.isEmpty()) return;
    QImage target(size, QImage::Format_ARGB32);
    // Pixels that no triangle covers stay transparent and let the canvas show through.
    target.fill(Qt::transparent);
    const ScanVec3& f = projection.forward;
    for (int t : order) {
        // The absolute value lights both sides of a face alike. Edge-on faces get c = 0, which
        // leaves 45 % of a flat colour (200 becomes 90) or a texture grey of 158.
        const double c = std::abs(normals_[3 * t] * f.x + normals_[3 * t + 1] * f.y + normals_[3 * t + 2] * f.z);
        const PainterScreenVertex v[3] = {screen[idx[3 * t]], screen[idx[3 * t + 1]], screen[idx[3 * t + 2]]};
        if (textured) {
            const int grey = std::clamp(int(std::lround((0.62 + 0.38 * c) * 255)), 0, 255);
            double tu[3], tv[3];
            for (int k = 0; k < 3; ++k) {
                tu[k] = (*model_->uvs)[2 * idx[3 * t + k]] * texture.width();
                tv[k] = (*model_->uvs)[2 * idx[3 * t + k] + 1] * texture.height();
            }
            painterFillTriangle(target, v, 0, &texture, tu, tv, grey);
        } else {
            const double s = 0.45 + 0.55 * c;
            const quint32 rgb = flatColor_[t];
            const auto shade = [s](quint32 component) { return std::clamp(int(std::lround(component * s)), 0, 255); };
            painterFillTriangle(target, v, qRgb(shade(rgb >> 16 & 0xff), shade(rgb >> 8 & 0xff), shade(rgb & 0xff)), nullptr, nullptr,
                                nullptr, 0);
        }
    }
    canvas.drawImage(QPointF(0, 0), target);
}

void ScanModelPainter::paintPoints(QPainter& canvas, const Projection& projection, bool moving) const
{
    // Thinning restarts in each bucket at its first point, so a bucket of two points still offers
    // one and small colour groups do not vanish while moving.
    const int stride = moving && model_->vertexCount() > kThinAbove ? 3 : 1;
    QPen pen;
    pen.setWidthF(2.5);
    pen.setCapStyle(Qt::SquareCap);
    QList<QPointF> visible;
    for (int b = 0; b < 256; ++b) {
        if (bucketStart_[b] == bucketStart_[b + 1]) continue;
        visible.clear();
        for (int i = bucketStart_[b]; i < bucketStart_[b + 1]; i += stride)
            if (const auto s = projection.project(pts_[3 * i], pts_[3 * i + 1], pts_[3 * i + 2])) visible.append(QPointF(s->x, s->y));
        if (visible.isEmpty()) continue;
        pen.setColor(QColor::fromRgba(bucketColor_[b]));
        canvas.setPen(pen);
        canvas.drawPoints(visible.constData(), int(visible.size()));
    }
}
