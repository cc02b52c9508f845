#include "ui/widgets/line_raster.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LINE_RASTER_AVX2 1
#endif

namespace LineRaster {
namespace {

// Coverage of one line over its box in the image, one byte a pixel, kept zero between lines;
// each row remembers the columns it visited.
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

// The integer at or above (below) a coordinate, kept within [lo - 1, hi + 1] so that points far
// away convert; without the library's rounding calls, which cost more than the rest of a row.
int ceilIndex(double v, int lo, int hi)
{
    const double c = !(v >= lo - 1) ? lo - 1 : (v > hi + 1 ? hi + 1 : v);
    const int i = int(c);
    return i + (c > i);
}
int floorIndex(double v, int lo, int hi)
{
    const double c = !(v >= lo - 1) ? lo - 1 : (v > hi + 1 ? hi + 1 : v);
    const int i = int(c);
    return i - (c < i);
}

// What every row of one segment's stroke needs: its direction, its widths and its outline.
struct SegmentStroke {
    Segment s;
    double r = 0, w = 0, length = 0, ux = 0, uy = 0, perUx = 0;
    // Between these distances along the segment a pixel's coverage depends only on its distance
    // across: no round end is near and any flat end is a half pixel away or more.
    double middleFrom = 0, middleTo = 0;
    float edge = 0;
    int full = 0;
    double top = 0, bottom = 0;
    // The rectangle's sides as x along y; a side level with the rows is never crossed.
    struct Edge {
        double y0, y1, x0, slope;
    } edges[4];
};

// The stroke of a segment `r` wide on each side and `w` wide in all; none for a segment of no
// length or off every finite point.
bool strokeOf(const Segment& s, double r, double w, SegmentStroke& st)
{
    if (!std::isfinite(s.a.x()) || !std::isfinite(s.a.y()) || !std::isfinite(s.b.x()) || !std::isfinite(s.b.y())) return false;
    const double dx = s.b.x() - s.a.x(), dy = s.b.y() - s.a.y();
    const double length = std::hypot(dx, dy);
    if (length < 1e-9) return false;
    st.s = s, st.r = r, st.w = w, st.length = length;
    st.ux = dx / length, st.uy = dy / length;
    st.perUx = std::abs(st.ux) < 1e-9 ? 0 : 1 / st.ux;
    st.middleFrom = s.flatStart ? 0.5 : 0, st.middleTo = length - (s.flatEnd ? 0.5 : 0);
    st.edge = float(r + 0.5);
    st.full = int(std::min(w, 1.0) * 255 + 0.5);
    // Every pixel whose centre lies in this rectangle around the segment may have coverage.
    const double reach = r + 0.5;
    const QPointF along(st.ux * reach, st.uy * reach), across(-st.uy * reach, st.ux * reach);
    const QPointF corners[4] = {s.a - along + across, s.b + along + across, s.b + along - across, s.a - along - across};
    st.top = st.bottom = corners[0].y();
    for (const QPointF& c : corners) st.top = std::min(st.top, c.y()), st.bottom = std::max(st.bottom, c.y());
    for (int i = 0; i < 4; ++i) {
        const QPointF p = corners[i], q = corners[(i + 1) % 4];
        st.edges[i] = {p.y(), q.y(), p.x(), q.y() != p.y() ? (q.x() - p.x()) / (q.y() - p.y()) : 0};
    }
    return true;
}

// Pixels `from` to `to` of a row, near an end or anywhere: `t0` and `p0` are the distances along
// and across the segment at the row's first pixel, each a linear step a pixel.
inline void coverGeneral(const SegmentStroke& st, quint8* out, int from, int to, double t0, double p0)
{
    const Segment& s = st.s;
    for (int k = from; k < to; ++k) {
        const double t = t0 + k * st.ux, perp = std::abs(p0 + k * st.uy);
        double distance = perp;
        if (t < 0 && !s.flatStart) distance = std::sqrt(t * t + perp * perp);
        else if (t > st.length && !s.flatEnd) distance = std::sqrt((t - st.length) * (t - st.length) + perp * perp);
        double c = clamp01(std::min(st.w, st.r + 0.5 - distance));
        if (c <= 0) continue;
        if (s.flatStart || s.flatEnd) {
            const double fromStart = s.flatStart ? clamp01(t + 0.5) : 1, fromEnd = s.flatEnd ? clamp01(st.length - t + 0.5) : 1;
            c *= std::max(0.0, fromStart + fromEnd - 1);
        }
        out[k] = std::max(out[k], quint8(c * 255 + 0.5));
    }
}

// The bulk of a line's pixels, `first` to `last` of a row, in single precision so that it runs
// several at once.
inline void coverMiddle(const SegmentStroke& st, quint8* out, int first, int last, double p0)
{
    const float across0 = float(p0), step = float(st.uy);
    quint8* middle = out + first;
    const float start = float(first);
    // Clamped as integers: the compiler keeps float comparisons as branches.
    for (int k = 0; k <= last - first; ++k) {
        const int value = std::min(st.full, int((st.edge - std::abs(across0 + (start + float(k)) * step)) * 255.0f + 0.5f));
        middle[k] = quint8(std::max(value, int(middle[k])));
    }
}

// The pixels of a row `n` long, starting at `t0` along the segment, that lie in its middle
// stretch: none when first > last.
inline void middleOfRow(const SegmentStroke& st, int n, double t0, int& first, int& last)
{
    first = n, last = -1;
    if (st.middleTo < st.middleFrom) return;
    if (st.perUx == 0) {
        if (t0 >= st.middleFrom && t0 <= st.middleTo) first = 0, last = n - 1;
        return;
    }
    double k1 = (st.middleFrom - t0) * st.perUx, k2 = (st.middleTo - t0) * st.perUx;
    if (k1 > k2) std::swap(k1, k2);
    first = std::max(ceilIndex(k1, 0, n - 1), 0), last = std::min(floorIndex(k2, 0, n - 1), n - 1);
}

// Where the row through `yc` crosses the stroke's outline; false where it does not.
inline bool rowSpan(const SegmentStroke& st, double yc, double& left, double& right)
{
    left = INFINITY, right = -INFINITY;
    for (const SegmentStroke::Edge& e : st.edges) {
        if ((e.y0 <= yc) == (e.y1 <= yc)) continue;
        const double x = e.x0 + (yc - e.y0) * e.slope;
        left = std::min(left, x), right = std::max(right, x);
    }
    return left <= right;
}

// The stroke's half width `r` and full width `w`: each pixel covers what a pixel-wide box
// centred on it overlaps of the line's cross-section, so that a line thinner than a pixel stays
// as faint as it is thin.
void cover(Mask& mask, const Segment& s, double r, double w)
{
    SegmentStroke st;
    if (!strokeOf(s, r, w, st)) return;
    const QRect& box = mask.box;
    const int firstRow = std::max(box.top(), ceilIndex(st.top - 0.5, box.top(), box.bottom()));
    const int lastRow = std::min(box.bottom(), floorIndex(st.bottom - 0.5, box.top(), box.bottom()));
    for (int y = firstRow; y <= lastRow; ++y) {
        const double yc = y + 0.5;
        double left, right;
        if (!rowSpan(st, yc, left, right)) continue;
        const int firstColumn = std::max(box.left(), ceilIndex(left - 0.5, box.left(), box.right()));
        const int lastColumn = std::min(box.right(), floorIndex(right - 0.5, box.left(), box.right()));
        const int n = lastColumn - firstColumn + 1;
        if (n <= 0) continue;
        const std::size_t row = std::size_t(y - box.top());
        quint8* out = mask.cover.data() + row * std::size_t(box.width()) + (firstColumn - box.left());
        const double px = firstColumn + 0.5 - s.a.x(), py = yc - s.a.y();
        const double t0 = px * st.ux + py * st.uy, p0 = px * st.uy - py * st.ux;
        int middleFirst, middleLast;
        middleOfRow(st, n, t0, middleFirst, middleLast);
        if (middleFirst > middleLast) {
            coverGeneral(st, out, 0, n, t0, p0);
        } else {
            coverGeneral(st, out, 0, middleFirst, t0, p0);
            coverMiddle(st, out, middleFirst, middleLast, p0);
            coverGeneral(st, out, middleLast + 1, n, t0, p0);
        }
        mask.from[row] = std::min(mask.from[row], firstColumn);
        mask.to[row] = std::max(mask.to[row], lastColumn + 1);
    }
}

// Eight bytes at once, wherever they lie.
quint64 wordAt(const quint8* bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// All four channels of a pixel times a / 255, two at a time.
inline uint mulPixel(uint x, uint a)
{
    uint t = (x & 0xff00ffu) * a + 0x800080u;
    t = ((t + ((t >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a + 0x800080u;
    x = (x + ((x >> 8) & 0xff00ffu)) & 0xff00ff00u;
    return x | t;
}

// Source-over of the colour through the mask, which is left zero again.
void blend(Mask& mask, QImage& image, QColor colour, double opacity)
{
    const uint alpha = uint(std::lround(std::clamp(colour.alphaF() * opacity, 0.0, 1.0) * 255));
    const uint premultiplied = mulPixel(colour.rgb(), alpha);
    // The colour at each coverage.
    uint shade[256];
    for (uint c = 0; c < 256; ++c) shade[c] = mulPixel(premultiplied, c);
    // Held apart from the mask: a byte written through the mask could be anything to the compiler.
    const QRect box = mask.box;
    quint8* const coverage = mask.cover.data();
    const std::size_t width = std::size_t(box.width());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::size_t row = std::size_t(y - box.top());
        const int from = mask.from[row], to = mask.to[row];
        if (from >= to) continue;
        quint8* cover = coverage + row * width - box.left();
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = from; x < to; ++x) {
            // A row's touched columns are mostly empty between a line's bends: skip them by words.
            while (x + 8 <= to && !wordAt(cover + x)) x += 8;
            if (x >= to) break;
            const uint c = cover[x];
            if (!c) continue;
            cover[x] = 0;
            const uint source = shade[c];
            const QRgb d = pixels[x];
            pixels[x] = d ? source + mulPixel(d, 255 - (source >> 24)) : source;
        }
    }
}

// The colour over the pixel at coverage c of 255, each channel rounded once; exact at 0 and 255.
inline uint lerpPixel(uint colour, uint pixel, uint c)
{
    const uint rest = 255 - c;
    uint t = (colour & 0xff00ffu) * c + (pixel & 0xff00ffu) * rest + 0x800080u;
    t = ((t + ((t >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    uint u = ((colour >> 8) & 0xff00ffu) * c + ((pixel >> 8) & 0xff00ffu) * rest + 0x800080u;
    u = (u + ((u >> 8) & 0xff00ffu)) & 0xff00ff00u;
    return u | t;
}

// A segment's coverage: per row the distances along and across at the row's first pixel, each a
// linear step a pixel; its colour opaque.
struct SegmentReach {
    float stepT, stepA, along, across, full;
    uint colour;
};

// One row of a segment: its first pixel, how many it covers, how many may be written from there
// within the area, and the distances at the first.
struct RowSpan {
    QRgb* pixels;
    int n, room;
    float t, a;
};

// Rows are gathered and blended a batch at a time, so that the blend's setup is once a segment.
constexpr int rowBatch = 64;

float coverageAt(const SegmentReach& s, const RowSpan& row, int k)
{
    const float ca = std::clamp(std::min(s.full, s.across - std::abs(row.a + float(k) * s.stepA)), 0.0f, 1.0f);
    const float cu = std::clamp(s.along - std::abs(row.t + float(k) * s.stepT), 0.0f, 1.0f);
    return ca * cu;
}

// Blends the row's pixels from k to n one at a time.
void blendRow(const SegmentReach& s, const RowSpan& row, int k, int n)
{
    for (; k < n; ++k) row.pixels[k] = lerpPixel(s.colour, row.pixels[k], uint(coverageAt(s, row, k) * 255.0f + 0.5f));
}

#if defined(__SSE2__)
// How many of the row's pixels go four at a time: pixels past the row's reach take no coverage,
// so the last four may run on over them while they are within the area.
int drawnByFours(const RowSpan& row)
{
    const int fours = (row.n + 3) / 4 * 4;
    return fours <= row.room ? fours : row.n / 4 * 4;
}

__m128i sourceOf(uint colour)
{
    return _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128());
}

// A segment's values in four lanes.
struct FourLanes {
    __m128 along, across, full, stepT, stepA;
    __m128i source;  // the colour's channels in 16-bit lanes, twice

    explicit FourLanes(const SegmentReach& s)
        : along(_mm_set1_ps(s.along)), across(_mm_set1_ps(s.across)), full(_mm_set1_ps(s.full)), stepT(_mm_set1_ps(s.stepT)),
          stepA(_mm_set1_ps(s.stepA)), source(sourceOf(s.colour))
    {
    }
};

// Four pixels under the colour at their coverages (32-bit lanes), each as lerpPixel works it.
inline void blendFour(QRgb* at, __m128i source, __m128i c)
{
    const __m128i bytes = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    // Each pixel's coverage across its four channels.
    const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(c, c), _mm_packs_epi32(c, c));
    const __m128i cLow = _mm_unpacklo_epi32(pairs, pairs), cHigh = _mm_unpackhi_epi32(pairs, pairs);
    auto* pixels = reinterpret_cast<__m128i*>(at);
    const __m128i d = _mm_loadu_si128(pixels);
    const auto mix = [&](__m128i pixel, __m128i cover) {
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(source, cover), _mm_mullo_epi16(pixel, _mm_sub_epi16(c255, cover)));
        v = _mm_add_epi16(v, half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    _mm_storeu_si128(pixels, _mm_packus_epi16(mix(_mm_unpacklo_epi8(d, bytes), cLow), mix(_mm_unpackhi_epi8(d, bytes), cHigh)));
}

// The row's pixels k to k + 3 (their numbers in ks), each lane working its distances as
// coverageAt does.
inline void blendFourOfRow(const FourLanes& l, const RowSpan& row, int k, __m128 ks)
{
    const __m128 sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1);
    const __m128 a = _mm_add_ps(_mm_set1_ps(row.a), _mm_mul_ps(ks, l.stepA)), t = _mm_add_ps(_mm_set1_ps(row.t), _mm_mul_ps(ks, l.stepT));
    // Absolute values: the sign bit cleared.
    const __m128 ca = _mm_max_ps(zero, _mm_min_ps(one, _mm_min_ps(l.full, _mm_sub_ps(l.across, _mm_andnot_ps(sign, a)))));
    const __m128 cu = _mm_max_ps(zero, _mm_min_ps(one, _mm_sub_ps(l.along, _mm_andnot_ps(sign, t))));
    blendFour(row.pixels + k, l.source, _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(ca, cu), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f))));
}

// The row's pixels from k (a multiple of four) on.
inline void blendRowByFours(const FourLanes& l, const SegmentReach& s, const RowSpan& row, int k)
{
    const int drawn = drawnByFours(row);
    for (__m128 ks = _mm_add_ps(_mm_set_ps(3, 2, 1, 0), _mm_set1_ps(float(k))); k < drawn; k += 4, ks = _mm_add_ps(ks, _mm_set1_ps(4)))
        blendFourOfRow(l, row, k, ks);
    blendRow(s, row, drawn, row.n);
}

void blendRowsByFours(const SegmentReach& s, const RowSpan* rows, int count)
{
    const FourLanes l(s);
    for (const RowSpan* row = rows; row != rows + count; ++row) blendRowByFours(l, s, *row, 0);
}

#if defined(LINE_RASTER_AVX2)
// The colour over pixels' channels at their coverages, in 16-bit lanes, as blendFour's mix.
__attribute__((target("avx2"))) inline __m256i mixEight(__m256i source, __m256i pixel, __m256i cover)
{
    __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(source, cover), _mm256_mullo_epi16(pixel, _mm256_sub_epi16(_mm256_set1_epi16(255), cover)));
    v = _mm256_add_epi16(v, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
}

// Eight pixels at a time where the processor has the wide registers, each lane working exactly as
// the four lanes do (no fused multiply-add, so the same roundings); the last four by them. Most
// rows of the map's roads cover three to eight pixels: one step of four or eight.
__attribute__((target("avx2"))) void blendRowsByEights(const SegmentReach& s, const RowSpan* rows, int count)
{
    const FourLanes l(s);
    const __m256 sign = _mm256_set1_ps(-0.0f), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1);
    const __m256 full = _mm256_set1_ps(s.full), along = _mm256_set1_ps(s.along), across = _mm256_set1_ps(s.across);
    const __m256 stepT = _mm256_set1_ps(s.stepT), stepA = _mm256_set1_ps(s.stepA);
    const __m256 firstEight = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0), eight = _mm256_set1_ps(8);
    const __m256i source = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(s.colour)), _mm256_setzero_si256());
    const __m256i bytes = _mm256_setzero_si256();
    // The row's pixels k to k + 7, their numbers in ks.
    const auto blendEight = [&](const RowSpan& row, int k, __m256 ks) __attribute__((target("avx2"))) {
        const __m256 a = _mm256_add_ps(_mm256_set1_ps(row.a), _mm256_mul_ps(ks, stepA));
        const __m256 t = _mm256_add_ps(_mm256_set1_ps(row.t), _mm256_mul_ps(ks, stepT));
        const __m256 ca = _mm256_max_ps(zero, _mm256_min_ps(one, _mm256_min_ps(full, _mm256_sub_ps(across, _mm256_andnot_ps(sign, a)))));
        const __m256 cu = _mm256_max_ps(zero, _mm256_min_ps(one, _mm256_sub_ps(along, _mm256_andnot_ps(sign, t))));
        const __m256i c = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(ca, cu), _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
        // Each half of the registers works as blendFour does on its four pixels.
        const __m256i packed = _mm256_packs_epi32(c, c);
        const __m256i pairs = _mm256_unpacklo_epi16(packed, packed);
        const __m256i cLow = _mm256_unpacklo_epi32(pairs, pairs), cHigh = _mm256_unpackhi_epi32(pairs, pairs);
        auto* at = reinterpret_cast<__m256i*>(row.pixels + k);
        const __m256i d = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_packus_epi16(mixEight(source, _mm256_unpacklo_epi8(d, bytes), cLow),
                                                    mixEight(source, _mm256_unpackhi_epi8(d, bytes), cHigh)));
    };
    for (const RowSpan* row = rows; row != rows + count; ++row) {
        const int drawn = drawnByFours(*row);
        int k = 0;
        for (__m256 ks = firstEight; k + 8 <= drawn; k += 8, ks = _mm256_add_ps(ks, eight))
            blendEight(*row, k, ks);
        blendRowByFours(l, s, *row, k);
    }
}

// Asked once; the detection is started here as this may run before the runtime's own start.
const bool wideRegisters = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif
#endif

void blendRows(const SegmentReach& s, const RowSpan* rows, int count)
{
#if defined(LINE_RASTER_AVX2)
    if (wideRegisters) return blendRowsByEights(s, rows, count);
#endif
#if defined(__SSE2__)
    blendRowsByFours(s, rows, count);
#else
    for (const RowSpan* row = rows; row != rows + count; ++row) blendRow(s, *row, 0, row->n);
#endif
}

#if defined(__SSE2__)
// The products of three rows of bytes, sixteen at a time, each rounded as times rounds it.
inline __m128i timesSixteen(__m128i a, __m128i b)
{
    const __m128i bytes = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const auto product = [&](__m128i x, __m128i y) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    return _mm_packus_epi16(product(_mm_unpacklo_epi8(a, bytes), _mm_unpacklo_epi8(b, bytes)),
                            product(_mm_unpackhi_epi8(a, bytes), _mm_unpackhi_epi8(b, bytes)));
}
#endif

}  // namespace

bool drawsSegmentsInto(const QImage& image)
{
    // Opaque RGB pixels are premultiplied ones of full alpha, and an opaque colour keeps them so.
    return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
}

void segments(QImage& image, const QList<QLineF>& lines, QColor colour, double width, const QRect& clip)
{
    if (lines.isEmpty() || !(width > 0) || !std::isfinite(width) || colour.alpha() != 255 || !drawsSegmentsInto(image)) return;
    const QRect area = clip.isEmpty() ? image.rect() : image.rect().intersected(clip);
    if (area.isEmpty()) return;
    const uint rgb = colour.rgba();
    const double r = width / 2;
    // Across the segment a pixel's box covers up to r + 0.5 from its axis (never more than the
    // width); along it, up to r + 0.5 past each end.
    const double across = r + 0.5;
    const float full = float(std::min(width, 1.0));
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const QLineF& line : lines) {
        const double ax = line.x1(), ay = line.y1(), bx = line.x2(), by = line.y2();
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) continue;
        const double dx = bx - ax, dy = by - ay;
        // The library's hypot guards against overflow at several times the cost; only a length
        // past the doubles' range needs it.
        double length = std::sqrt(dx * dx + dy * dy);
        if (!std::isfinite(length)) length = std::hypot(dx, dy);
        // A segment of no length is a square across the width, level.
        double ux = 1, uy = 0;
        if (length > 1e-9) ux = dx * (1 / length), uy = dy * (1 / length);
        else length = 0;
        const double cx = (ax + bx) / 2, cy = (ay + by) / 2;
        const double along = length / 2 + across;
        const double extentY = std::abs(uy) * along + std::abs(ux) * across;
        const int firstRow = std::max(area.top(), ceilIndex(cy - extentY - 0.5, area.top(), area.bottom()));
        const int lastRow = std::min(area.bottom(), floorIndex(cy + extentY - 0.5, area.top(), area.bottom()));
        const bool level = std::abs(ux) > 1e-12, upright = std::abs(uy) > 1e-12;
        // Where a row meets the segment: between the bounds that keep the distance along (from
        // the middle) and the one across within reach, each a straight line in the row's height,
        // stepped from row to row. A segment neither level nor upright has only the other bound;
        // its rows already keep to it.
        double alongFrom = -INFINITY, alongTo = INFINITY, alongSlope = 0;
        double acrossFrom = -INFINITY, acrossTo = INFINITY, acrossSlope = 0;
        if (level) {
            const double per = 1 / ux;
            alongSlope = -uy * per, alongTo = along * std::abs(per), alongFrom = -alongTo;
        }
        if (upright) {
            const double per = 1 / uy;
            acrossSlope = ux * per, acrossTo = across * std::abs(per), acrossFrom = -acrossTo;
        }
        const double firstRy = firstRow + 0.5 - cy;
        // In columns: a pixel's centre is half a pixel past its column.
        alongFrom += cx - 0.5 + firstRy * alongSlope, alongTo += cx - 0.5 + firstRy * alongSlope;
        acrossFrom += cx - 0.5 + firstRy * acrossSlope, acrossTo += cx - 0.5 + firstRy * acrossSlope;
        const double leftmost = area.left(), rightmost = area.right();
        const SegmentReach reach{float(ux), float(-uy), float(along), float(across), full, rgb};
        RowSpan rows[rowBatch];
        int count = 0;
        for (int y = firstRow; y <= lastRow; ++y, alongFrom += alongSlope, alongTo += alongSlope, acrossFrom += acrossSlope, acrossTo += acrossSlope) {
            // Kept within the area (a column past either side when the row misses it), where
            // truncation rounds down.
            const double from = std::min(std::max(std::max(alongFrom, acrossFrom), leftmost), rightmost + 1);
            const double to = std::max(std::min(std::min(alongTo, acrossTo), rightmost), leftmost - 1);
            const int fromColumn = int(from), firstColumn = fromColumn + (from > fromColumn);
            const int lastColumn = int(to + 1) - 1;
            if (firstColumn > lastColumn) continue;
            const double ry = y + 0.5 - cy;
            const double t0 = ry * uy, a0 = ry * ux;
            QRgb* const pixels = reinterpret_cast<QRgb*>(bits + stride * y) + firstColumn;
            const double px = firstColumn + 0.5 - cx;
            rows[count++] = {pixels, lastColumn - firstColumn + 1, area.right() - firstColumn + 1, float(px * ux + t0), float(a0 - px * uy)};
            if (count == rowBatch) blendRows(reach, rows, count), count = 0;
        }
        blendRows(reach, rows, count);
    }
}

void halo(QImage& image, const QImage& shapes, QPoint at, QColor colour, const QRect& clip)
{
    if (colour.alpha() != 255 || shapes.format() != QImage::Format_Alpha8 || shapes.isNull() || !drawsSegmentsInto(image)) return;
    const int w = shapes.width(), h = shapes.height();
    // The grown shapes reach a pixel past the picture.
    const QRect area = image.rect().intersected(clip.isEmpty() ? image.rect() : clip).intersected(QRect(at, shapes.size()).adjusted(-1, -1, 1, 1));
    if (area.isEmpty()) return;
    // What the shapes leave uncovered of each pixel, its left and its right neighbour together
    // (a product, as the text drawn over itself shifted would leave); column j is the picture's
    // column j - 1, so that the row reaches a pixel past either side.
    const auto times = [](uint a, uint b) {
        const uint t = a * b + 128;
        return (t + (t >> 8)) >> 8;
    };
    thread_local std::vector<quint8> wide;
    const std::size_t rowLength = std::size_t(w) + 2;
    wide.assign(rowLength * std::size_t(h), 255);
    for (int y = 0; y < h; ++y) {
        const quint8* from = shapes.constScanLine(y);
        quint8* to = wide.data() + rowLength * std::size_t(y);
        for (int x = 0; x < w; ++x) {
            // Most of the picture is empty between the labels: skipped by words.
            if (x + 8 <= w && !wordAt(from + x)) {
                x += 7;
                continue;
            }
            if (!from[x]) continue;
            const uint left = 255 - from[x];
            for (int k = 0; k < 3; ++k) to[x + k] = quint8(times(to[x + k], left));
        }
    }
    // Rows above and below the picture leave everything uncovered.
    thread_local std::vector<quint8> open;
    open.assign(rowLength, 255);
    const uint rgb = colour.rgba();
#if defined(__SSE2__)
    const __m128i source = sourceOf(rgb), ones = _mm_set1_epi8(char(0xff));
#endif
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The rows above, at and below in the picture.
        const int py = y - at.y();
        const quint8* rows[3];
        for (int k = 0; k < 3; ++k) {
            const int r = py - 1 + k;
            rows[k] = r >= 0 && r < h ? wide.data() + rowLength * std::size_t(r) : open.data();
        }
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        int x = area.left();
#if defined(__SSE2__)
        for (; x + 16 <= area.right() + 1; x += 16) {
            const std::size_t j = std::size_t(x - at.x() + 1);
            const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + j));
            const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + j));
            const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + j));
            // Most of the picture is empty between the labels.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(_mm_and_si128(r0, r1), r2), ones)) == 0xffff) continue;
            const __m128i cover = _mm_sub_epi8(ones, timesSixteen(timesSixteen(r0, r1), r2));
            const __m128i bytes = _mm_setzero_si128();
            const __m128i low = _mm_unpacklo_epi8(cover, bytes), high = _mm_unpackhi_epi8(cover, bytes);
            blendFour(pixels + x, source, _mm_unpacklo_epi16(low, bytes));
            blendFour(pixels + x + 4, source, _mm_unpackhi_epi16(low, bytes));
            blendFour(pixels + x + 8, source, _mm_unpacklo_epi16(high, bytes));
            blendFour(pixels + x + 12, source, _mm_unpackhi_epi16(high, bytes));
        }
#endif
        for (; x <= area.right(); ++x) {
            const std::size_t j = std::size_t(x - at.x() + 1);
            const uint left = times(times(rows[0][j], rows[1][j]), rows[2][j]);
            if (left < 255) pixels[x] = lerpPixel(rgb, pixels[x], 255 - left);
        }
    }
}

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
