// The map's lines drawn straight into the picture look as Qt's stroker draws them: the same
// caps, joins and dashes, a line's own overlaps blended once, the same colour over what lies
// beneath; and points far away or broken draw nothing wrong.
#include "ui/widgets/line_raster.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Widths and dash lengths are in pixels, the dashes being lengths drawn and skipped in turn; an
// empty list means a solid line. The default colour is translucent, so a place blended twice would
// come out darker than the rest and be noticed.
struct LineCase {
    const char* name;
    QPolygonF points;
    double width;
    QList<double> dashes;
    QColor colour = QColor(40, 200, 120, 170);
    double opacity = 1;
};

// Points step to the right from x = 10 on a sine wave about y. With 12 points, a step of 20 and an
// amplitude of 25 about 60, the line runs from x = 10 to 230 and stays between y = 35 and 85,
// inside the test image.
QPolygonF wiggle(double y, int points, double step, double amplitude)
{
    QPolygonF out;
    for (int k = 0; k < points; ++k) out.append({10 + k * step, y + amplitude * std::sin(k * 0.7)});
    return out;
}

// The fill takes the raw pixel value. The grounds used are either opaque or wholly transparent
// black, for which premultiplied and plain values are the same.
QImage groundOf(QImage::Format format, QRgb under)
{
    QImage image(240, 160, format);
    image.fill(under);
    return image;
}

QImage blank(QRgb under) { return groundOf(QImage::Format_ARGB32_Premultiplied, under); }

// The most any channel of the two differs.
int channelsApart(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// The colour at coverage a over the pixel g, worked out in real numbers.
QRgb blendOver(QRgb g, QColor colour, double a)
{
    // All four channels are weighed alike, which makes the result a premultiplied value: white at
    // coverage 0.5 over nothing gives 128 in each channel, alpha included. Over an opaque ground
    // the alpha stays 255.
    const double keep = 1 - a;
    return qRgba(int(colour.red() * a + qRed(g) * keep + 0.5), int(colour.green() * a + qGreen(g) * keep + 0.5),
                 int(colour.blue() * a + qBlue(g) * keep + 0.5), int(255 * a + qAlpha(g) * keep + 0.5));
}

QImage byQt(const LineCase& c, QRgb under)
{
    QImage image = blank(under);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(c.opacity);
    QPen pen(c.colour, c.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (!c.dashes.isEmpty()) {
        QList<qreal> pattern;
        // Qt counts dash lengths in pen widths, not pixels: dashes of 6 and 6 at width 2 become 3
        // and 3.
        for (double d : c.dashes) pattern.append(d / c.width);
        // Round caps would lengthen a dash by half the width at both ends and eat into the gaps.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(pattern);
    }
    p.setPen(pen);
    p.drawPolyline(c.points);
    return image;
}

QImage byRaster(const LineCase& c, QRgb under)
{
    QImage image = blank(under);
    // Opacity is passed apart from the colour, as the painter in byQt has it, so the two must
    // multiply it with the colour's own alpha in the same way.
    LineRaster::stroke(image, c.points, {.colour = c.colour, .width = c.width, .dashes = c.dashes}, c.opacity);
    return image;
}

}  // namespace

TEST(LineRaster, LinesLookAsQtStrokesThem)
{
    // The two ways of smoothing edges never agree to the last bit, so the comparison is of the
    // whole ink and of the number of pixels that are far apart, not of exact values.
    const QList<LineCase> cases = {
        {"a wiggling line", wiggle(60, 12, 20, 25), 2.4, {}},
        {"a wide line turning back on itself", QPolygonF{{20, 40}, {200, 60}, {30, 90}, {210, 130}}, 9, {}},
        {"a steep line at half opacity", QPolygonF{{100, 5}, {112, 150}}, 3.4, {}, QColor(200, 40, 40, 255), 0.5},
        {"dashes running on across the bends", wiggle(80, 12, 20, 30), 2, {6, 6}},
        {"long dashes over sharp corners", QPolygonF{{20, 20}, {120, 30}, {40, 70}, {220, 80}, {30, 140}}, 3, {23, 7}},
        {"uneven dashes", wiggle(70, 10, 23, 18), 1.4, {9, 3, 2, 3}},
        {"a level line turning upright", QPolygonF{{20, 30.5}, {200, 30.5}, {200, 140}}, 2.6, {}},
        {"level and upright dashes", QPolygonF{{20, 40}, {180.3, 40}, {180.3, 150}}, 2, {7, 5}},
    };
    // On nothing, the alpha the line leaves behind is tested too; over an opaque ground only the
    // colours can move.
    for (QRgb under : {qRgba(0, 0, 0, 0), qRgba(90, 110, 190, 255)}) {
        for (const LineCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (qAlpha(under) ? " over a ground" : " on nothing"));
            const QImage qt = byQt(c, under), ours = byRaster(c, under);
            const QImage ground = blank(under);
            // Channel by channel, how far each image moved from the ground, and how they differ.
            double qtMoved = 0, ourMoved = 0;
            int drawn = 0, apart = 0;
            for (int y = 0; y < qt.height(); ++y)
                for (int x = 0; x < qt.width(); ++x) {
                    const QRgb a = qt.pixel(x, y), b = ours.pixel(x, y), g = ground.pixel(x, y);
                    const auto moved = [&](QRgb v) {
                        return std::abs(qRed(v) - qRed(g)) + std::abs(qGreen(v) - qGreen(g)) + std::abs(qBlue(v) - qBlue(g)) +
                               std::abs(qAlpha(v) - qAlpha(g));
                    };
                    qtMoved += moved(a), ourMoved += moved(b);
                    // A pixel counts when either image changed it, so ink that only one of them
                    // has enters the total as well.
                    if (a != g || b != g) ++drawn;
                    if (channelsApart(a, b) > 64) ++apart;
                }
            // Two images that both stayed empty must not pass as alike.
            ASSERT_GT(drawn, 50);
            EXPECT_NEAR(ourMoved / qtMoved, 1.0, 0.06);
            // About one pixel in fifty may be far off, and two more so that small figures are not
            // failed by a corner: with 2000 pixels drawn, fewer than 42.
            EXPECT_LT(apart, drawn / 50 + 2) << apart << " of " << drawn << " pixels";
        }
    }
}

// Every pixel takes what a pixel-wide box centred on it overlaps of the line's cross-section (and,
// at a dash's flat end, of its length), the most any piece of the line gives it, blended once.
// Worked out here pixel by pixel over the whole image, without the drawing's row spans.
struct Piece {
    QPointF a, b;
    bool flat = false;   // a dash, flat at both ends; otherwise round ends
};

// Pieces must have some length, since the distances are divided by it.
QImage byDefinition(const QList<Piece>& pieces, double width, QColor colour, QRgb under)
{
    const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const double r = width / 2;
    QImage image = blank(under);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            double most = 0;
            for (const Piece& piece : pieces) {
                const QPointF d = piece.b - piece.a, p = QPointF(x + 0.5, y + 0.5) - piece.a;
                const double length = std::hypot(d.x(), d.y());
                // Here t is how far along the piece the pixel's centre lies, counted from a, and
                // across how far it is to the side. For a piece from (0,0) to (10,0) and a point
                // at (12,1), t is 12 and across is 1.
                const double t = (p.x() * d.x() + p.y() * d.y()) / length, across = std::abs(p.x() * d.y() - p.y() * d.x()) / length;
                // How far the point lies past the nearer end, 2 in that example. Together with the
                // distance to the side it gives the distance to the end point, which makes the end
                // round.
                const double beyond = piece.flat ? 0 : std::max({0.0, -t, t - length});
                // A line of width 2.6 centred on a row of pixels covers that row fully and the
                // rows above and below by 0.8, together 2.6. The limit at the width is for thin
                // lines: at width 0.3 the middle row would otherwise get 0.65.
                double c = clamp01(std::min(width, r + 0.5 - std::hypot(beyond, across)));
                // The part of the pixel's box that lies between the dash's two ends. Subtracting 1
                // keeps it right for a dash shorter than a pixel: a length of 0.4 seen from its
                // middle gives 0.7 + 0.7 - 1 = 0.4.
                if (piece.flat) c *= std::max(0.0, clamp01(t + 0.5) + clamp01(length - t + 0.5) - 1);
                // The greatest coverage and not the sum, so that pieces meeting at a bend do not
                // darken the pixels they share.
                most = std::max(most, c);
            }
            image.setPixel(x, y, blendOver(image.pixel(x, y), colour, colour.alphaF() * most));
        }
    return image;
}

TEST(LineRaster, EachPixelTakesTheCoverageOfItsBox)
{
    // The pieces are the dashes worked out by hand from the pattern, and have to be changed along
    // with points or dashes. Dashes of 12 and 6 from y = 10 give 10 to 22, 28 to 40 and 46 to 52,
    // the last one cut off by the line's end.
    struct Case {
        const char* name;
        QPolygonF points;
        double width;
        QList<double> dashes;
        QList<Piece> pieces;
    };
    const auto u = QPointF(3, 4) / 5;
    const QList<Case> cases = {
        {"a sharp bend", QPolygonF{{20, 20}, {200, 60}, {30, 75}}, 3.4, {}, {{{20, 20}, {200, 60}}, {{200, 60}, {30, 75}}}},
        {"a thin zigzag", QPolygonF{{10, 100}, {60, 130.4}, {110, 99.2}, {160, 141}}, 1.4, {},
         {{{10, 100}, {60, 130.4}}, {{60, 130.4}, {110, 99.2}}, {{110, 99.2}, {160, 141}}}},
        {"level dashes off the pixel grid", QPolygonF{{20.3, 40.5}, {75.3, 40.5}}, 2.2, {10, 10},
         {{{20.3, 40.5}, {30.3, 40.5}, true}, {{40.3, 40.5}, {50.3, 40.5}, true}, {{60.3, 40.5}, {70.3, 40.5}, true}}},
        {"upright dashes", QPolygonF{{150.5, 10}, {150.5, 52}}, 3, {12, 6},
         {{{150.5, 10}, {150.5, 22}, true}, {{150.5, 28}, {150.5, 40}, true}, {{150.5, 46}, {150.5, 52}, true}}},
        {"slanting dashes", QPolygonF{{100, 60}, QPointF(100, 60) + u * 50}, 2.6, {10, 10},
         {{{100, 60}, QPointF(100, 60) + u * 10, true}, {QPointF(100, 60) + u * 20, QPointF(100, 60) + u * 30, true},
          {QPointF(100, 60) + u * 40, QPointF(100, 60) + u * 50, true}}},
    };
    const QColor colour(40, 200, 120, 170);
    for (QRgb under : {qRgba(0, 0, 0, 0), qRgba(90, 110, 190, 255)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (qAlpha(under) ? " over a ground" : " on nothing"));
            const QImage expected = byDefinition(c.pieces, c.width, colour, under);
            QImage ours = blank(under);
            LineRaster::stroke(ours, c.points, {.colour = colour, .width = c.width, .dashes = c.dashes}, 1);
            int worst = 0, drawn = 0;
            QPoint at;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    const QRgb a = expected.pixel(x, y), b = ours.pixel(x, y);
                    drawn += a != under;
                    const int off = channelsApart(a, b);
                    // Remembers where the greatest difference is, so that a failure names the
                    // pixel to look at.
                    if (off > worst) worst = off, at = QPoint(x, y);
                }
            ASSERT_GT(drawn, 50);
            // Rounding: the coverage in 256 steps, the blend in integers.
            EXPECT_LE(worst, 3) << "at " << at.x() << "," << at.y();
        }
    }
}

// Qt draws lines under a pixel wide as one pixel wide and faint; here the ink is the width's.
// A line that runs back over itself inks its pixels once.
TEST(LineRaster, ALineThinnerThanAPixelIsAsFaintAsItIsThin)
{
    // Black on an empty image leaves just the coverage in the alpha, so the sum is the inked area
    // in pixels.
    const auto ink = [](const QPolygonF& points, double width) {
        QImage image = blank(qRgba(0, 0, 0, 0));
        LineRaster::stroke(image, points, {.colour = Qt::black, .width = width}, 1);
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y)) / 255.0;
        return sum;
    };
    for (double width : {0.3, 0.6, 1.0, 1.5}) {
        SCOPED_TRACE(width);
        const double once = ink(QPolygonF{{20, 40.3}, {220, 40.3}, {220, 120}}, width);
        // The area should be width times length: 200 level and 79.7 upright, from 40.3 to 120. The
        // margin of 4% takes in the round ends and the corner, where the two parts overlap.
        EXPECT_NEAR(once / (width * (200 + 79.7)), 1.0, 0.04);
        // The same path out and back again: if the way back were blended separately, the partly
        // covered pixels would gain ink.
        const double back = ink(QPolygonF{{20, 40.3}, {220, 40.3}, {220, 120}, {220, 40.3}, {20, 40.3}}, width);
        EXPECT_NEAR(back / once, 1.0, 0.01);
    }
}

TEST(LineRaster, PointsFarOffOrBrokenDrawNothingWrong)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QPolygonF points;
        bool draws;
    };
    // A broken point takes with it the pieces that touch it and no others, so the line goes on
    // from (100, 30). A line far outside must be cut to the image, not walked point by point in
    // full length.
    const QList<Case> cases = {
        {"far away", QPolygonF{{-1e7, -1e7}, {-1e7 + 500, -1e7 + 90}}, false},
        {"one point twice", QPolygonF{{50, 50}, {50, 50}}, false},
        {"a broken point", QPolygonF{{nan, 40}, {100, 40}}, false},
        {"from far away into the image", QPolygonF{{-1e6, 80}, {120, 80}}, true},
        {"a broken point between good ones", QPolygonF{{10, 30}, {nan, nan}, {100, 30}, {200, 30}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = blank(qRgba(0, 0, 0, 0));
        LineRaster::stroke(image, c.points, {.colour = Qt::black, .width = 3}, 1);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_EQ(drawn > 0, c.draws) << drawn;
        if (c.draws) {
            // Column 110 lies on both lines that draw: the one that ends at x = 120 on row 80 and
            // the good piece from 100 to 200 on row 30. At width 3 these rows are covered fully,
            // hence 255.
            EXPECT_EQ(qAlpha(image.pixel(110, c.points.last().y() > 50 ? 80 : 30)), 255);
        }
    }
}

// A vector tile's opaque roads, drawn as segments with square ends straight into the tile.
namespace {

// The image comes by value, so the caller's ground stays unchanged for the other drawings to start
// from.
QImage segmentsByQt(const QList<QLineF>& lines, double width, QColor colour, QImage image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap));
    p.drawLines(lines);
    return image;
}

// Each segment in turn, over the whole image: a pixel takes what a pixel-wide box centred on it
// covers of the segment's cross-section (never more than the width) times what it covers of its
// length, the ends reaching half the width past the points.
QImage segmentsByDefinition(const QList<QLineF>& lines, double width, QColor colour, QImage image)
{
    const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const double r = width / 2;
    for (const QLineF& line : lines) {
        const double length = line.length();
        // A segment without length has no direction; taking it as level makes its two square ends
        // an upright square with sides of the line's width.
        const QPointF u = length > 0 ? (line.p2() - line.p1()) / length : QPointF(1, 0), middle = (line.p1() + line.p2()) / 2;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QPointF p = QPointF(x + 0.5, y + 0.5) - middle;
                // Measured from the middle, both halves of the segment look the same, so absolute
                // distances do for both ends at once.
                const double along = std::abs(p.x() * u.x() + p.y() * u.y()), across = std::abs(p.x() * u.y() - p.y() * u.x());
                const double c = clamp01(std::min(width, r + 0.5 - across)) * clamp01(length / 2 + r + 0.5 - along);
                // Reads and writes the stored 32-bit value directly, which suits both formats the
                // test uses.
                QRgb& g = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
                // The segments are blended one after another, unlike the pieces of a stroked line:
                // a pixel half covered by two of them ends up three quarters covered. The coverage
                // is first rounded to a 255th.
                g = blendOver(g, colour, int(c * 255 + 0.5) / 255.0);
            }
    }
    return image;
}

// Neighbouring segments share a point, so 12 points make 11 segments; a single point makes none.
QList<QLineF> joined(const QPolygonF& points)
{
    QList<QLineF> out;
    for (qsizetype i = 1; i < points.size(); ++i) out.append(QLineF(points[i - 1], points[i]));
    return out;
}

}  // namespace

TEST(LineRaster, OpaqueSegmentsLookAsQtDrawsThemAndTakeTheirBoxesCoverage)
{
    struct Case {
        const char* name;
        QList<QLineF> lines;
        double width;
    };
    // The segment without length is drawn here, as a square, while the stroke above draws nothing
    // for a point given twice.
    const QList<Case> cases = {
        {"a road of joined segments", joined(wiggle(70, 12, 20, 25)), 2.4},
        {"a level segment off the pixel grid", {QLineF(20.3, 40.5, 200.7, 40.5)}, 2.2},
        {"an upright segment", {QLineF(150.5, 10, 150.5, 140)}, 3},
        {"a thin steep segment", {QLineF(60, 10, 75, 150)}, 0.7},
        {"a wide slanting segment crossing another", {QLineF(20, 20, 220, 140), QLineF(20, 140, 220, 20)}, 7},
        {"a segment of no length", {QLineF(100.2, 100.7, 100.2, 100.7)}, 4},
    };
    const QColor colour(250, 210, 110);
    const struct {
        QImage::Format format;
        QRgb under;
        const char* name;
    } grounds[] = {{QImage::Format_RGB32, qRgb(90, 110, 190), "an opaque tile"},
                   {QImage::Format_ARGB32_Premultiplied, qRgba(0, 0, 0, 0), "nothing"},
                   {QImage::Format_ARGB32_Premultiplied, qRgba(90, 110, 190, 255), "a ground"}};
    for (const auto& ground : grounds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + ground.name);
            const QImage blankImage = groundOf(ground.format, ground.under);
            QImage ours = blankImage;
            LineRaster::segments(ours, c.lines, colour, c.width);
            const QImage qt = segmentsByQt(c.lines, c.width, colour, blankImage);
            const QImage expected = segmentsByDefinition(c.lines, c.width, colour, blankImage);
            double qtMoved = 0, ourMoved = 0;
            int drawn = 0, apart = 0, worst = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    const QRgb a = qt.pixel(x, y), b = ours.pixel(x, y), e = expected.pixel(x, y), g = blankImage.pixel(x, y);
                    // Movement is here the most that one channel changed, not the sum over the
                    // channels as in the test of strokes.
                    qtMoved += channelsApart(a, g), ourMoved += channelsApart(b, g);
                    if (a != g || b != g) ++drawn;
                    if (channelsApart(a, b) > 64) ++apart;
                    worst = std::max(worst, channelsApart(e, b));
                }
            // The bound is low because of the segment without length: its square of side 4 touches
            // only 5 by 5 pixels. For those 25 the limit below allows a single pixel to be far
            // off.
            ASSERT_GT(drawn, 10);
            EXPECT_NEAR(ourMoved / qtMoved, 1.0, 0.08);
            EXPECT_LT(apart, drawn / 50 + 2) << apart << " of " << drawn << " pixels";
            // Rounding: the coverage in 256 steps, the blend in integers.
            EXPECT_LE(worst, 3);
        }
    }
}

TEST(LineRaster, SegmentsKeepToTheClipAndDrawOnlyOpaqueColoursIntoTheirFormats)
{
    const QList<QLineF> road = joined(wiggle(80, 12, 20, 40));
    const QImage blankImage = groundOf(QImage::Format_RGB32, qRgb(255, 255, 255));
    // Drawn without a clip, this is what the clipped drawings must match exactly inside their
    // rectangle, with no margin for rounding: the clip may leave pixels out but not alter them.
    QImage whole = blankImage;
    LineRaster::segments(whole, road, Qt::red, 3);
    // Right edges a pixel apart: rows drawn four pixels at a time end on every side of them.
    for (int width = 100; width < 108; ++width) {
        SCOPED_TRACE(width);
        QImage clipped = blankImage;
        const QRect clip(50, 20, width, 80);
        LineRaster::segments(clipped, road, Qt::red, 3, clip);
        int inside = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb expected = clip.contains(x, y) ? whole.pixel(x, y) : blankImage.pixel(x, y);
                ASSERT_EQ(clipped.pixel(x, y), expected) << x << "," << y;
                // Counts the road's pixels inside the clip, since a drawing that did nothing could
                // otherwise agree on too little.
                inside += clip.contains(x, y) && clipped.pixel(x, y) != blankImage.pixel(x, y);
            }
        EXPECT_GT(inside, 100);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QList<QLineF> lines;
        QColor colour;
        QImage::Format format;
        bool draws;
    };
    // A colour that is not opaque, or an image of a format it does not draw into, must leave the
    // picture untouched rather than roughly drawn. A broken segment is skipped by itself, and the
    // one after it is still drawn.
    const QList<Case> cases = {
        {"a translucent colour", road, QColor(255, 0, 0, 200), QImage::Format_RGB32, false},
        {"an image of another format", road, Qt::red, QImage::Format_RGB888, false},
        {"far away", {QLineF(-1e7, -1e7, -1e7 + 500, -1e7 + 90)}, Qt::red, QImage::Format_RGB32, false},
        {"a broken point", {QLineF(nan, 40, 100, 40)}, Qt::red, QImage::Format_RGB32, false},
        {"from far away into the image", {QLineF(-1e6, 80, 120, 80)}, Qt::red, QImage::Format_RGB32, true},
        {"a broken segment among good ones", {QLineF(10, 30, nan, nan), QLineF(100, 30, 200, 30)}, Qt::red, QImage::Format_RGB32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = groundOf(c.format, qRgb(255, 255, 255));
        QImage image = before;
        LineRaster::segments(image, c.lines, c.colour, 3);
        EXPECT_EQ(image != before, c.draws);
        if (c.draws) {
            // The two cases that draw end on row 80 or row 30, and column 110 lies well within
            // both segments, so the pixel there must be pure red.
            const int y = c.lines.last().y2() > 50 ? 80 : 30;
            EXPECT_EQ(image.pixel(110, y), qRgb(255, 0, 0));
        }
    }
}

// A label's halo: its glyphs' shapes grown by a pixel each way, blended once in the halo's
// colour at the shapes' coverage, also a pixel past the picture, and only inside the clip.
TEST(LineRaster, AHaloIsTheShapesGrownAPixelInEveryDirection)
{
    const QRgb ground = qRgb(30, 60, 90);
    const QColor white(255, 255, 255);
    // Dots far enough apart that their halos do not meet, across the picture's width (drawn
    // sixteen pixels at a time and the rest one by one) and at its top and right edges.
    struct Dot {
        int x, y, coverage;
    };
    const QList<Dot> dots = {{3, 3, 255}, {6, 0, 128}, {15, 5, 255}, {20, 3, 255}, {24, 5, 60}, {38, 6, 200}, {39, 2, 255}};
    QImage shapes(40, 7, QImage::Format_Alpha8);
    shapes.fill(0);
    // An Alpha8 picture has one byte to a pixel, so the column is the index into the row.
    for (const Dot& d : dots) shapes.scanLine(d.y)[d.x] = uchar(d.coverage);
    const QPoint at(10, 10);
    // Pixels of the image and the coverage the halo gives each.
    const auto expected = [&](int x, int y) {
        // Turned into the picture's own coordinates, which run from -1 to 40 across the halo's
        // width: a dot in the first or last column or row spreads outside the picture.
        const int px = x - at.x(), py = y - at.y();
        // The first dot within a pixel is the answer, which holds only as long as the halos do not
        // meet. Dots placed closer would need the greatest coverage of those around.
        for (const Dot& d : dots)
            if (std::abs(px - d.x) <= 1 && std::abs(py - d.y) <= 1) return d.coverage;
        return 0;
    };
    struct Case {
        const char* name;
        // An empty rectangle stands for no clip at all, not for one that lets nothing through.
        QRect clip;
    };
    // The last clip ends where sixteen pixels from the area's start end, a pixel short of a halo.
    for (const Case& c : {Case{"the whole image", {}}, Case{"clipped", QRect(0, 0, 16, 40)}, Case{"clipped on the left", QRect(30, 0, 100, 40)},
                          Case{"clipped at the end of sixteen", QRect(0, 0, 24, 40)}}) {
        SCOPED_TRACE(c.name);
        QImage image = groundOf(QImage::Format_RGB32, ground);
        LineRaster::halo(image, shapes, at, white, c.clip);
        // The halo takes columns 9 to 50 and rows 9 to 17 of the image, so the area looked at also
        // holds ground that must stay as it was.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                const int coverage = c.clip.isEmpty() || c.clip.contains(x, y) ? expected(x, y) : 0;
                ASSERT_LE(channelsApart(image.pixel(x, y), blendOver(ground, white, coverage / 255.0)), 1) << x << "," << y;
            }
        // The dot at column 39 and row 2 of the picture lies at (49, 12) in the image, so its halo
        // reaches (50, 13), one column past the picture, at full coverage.
        EXPECT_EQ(image.pixel(50, 13), c.clip.isEmpty() || c.clip.contains(50, 13) ? qRgb(255, 255, 255) : ground)
            << "a pixel past the picture's right edge";
    }

    // One condition is broken at a time and the others hold, so a case fails if just its own check
    // is lost. ARGB32 has 32 bits to a pixel like RGB32, so the depth alone is not enough to be
    // accepted.
    struct Refused {
        const char* name;
        QImage::Format image, picture;
        QColor colour;
    };
    for (const Refused& c : {Refused{"a translucent colour", QImage::Format_RGB32, QImage::Format_Alpha8, QColor(255, 255, 255, 200)},
                             Refused{"an image of another format", QImage::Format_ARGB32, QImage::Format_Alpha8, white},
                             Refused{"a picture that is not alpha", QImage::Format_RGB32, QImage::Format_Grayscale8, white}}) {
        SCOPED_TRACE(c.name);
        const QImage before = groundOf(c.image, ground);
        QImage image = before;
        LineRaster::halo(image, shapes.convertToFormat(c.picture), at, c.colour, {});
        EXPECT_EQ(image, before);
    }
}
