// The map's lines drawn straight into the picture look as Qt's stroker draws them: the same
// caps, joins and dashes, a line's own overlaps blended once, the same colour over what lies
// beneath; and points far away or broken draw nothing wrong.
#include "ui/widgets/line_raster.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct LineCase {
    const char* name;
    QPolygonF points;
    double width;
    QList<double> dashes;
    QColor colour = QColor(40, 200, 120, 170);
    double opacity = 1;
};

QPolygonF wiggle(double y, int points, double step, double amplitude)
{
    QPolygonF out;
    for (int k = 0; k < points; ++k) out.append({10 + k * step, y + amplitude * std::sin(k * 0.7)});
    return out;
}

QImage blank(QRgb under)
{
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(under);
    return image;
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
        for (double d : c.dashes) pattern.append(d / c.width);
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
    LineRaster::stroke(image, c.points, {.colour = c.colour, .width = c.width, .dashes = c.dashes}, c.opacity);
    return image;
}

}  // namespace

TEST(LineRaster, LinesLookAsQtStrokesThem)
{
    const QList<LineCase> cases = {
        {"a wiggling line", wiggle(60, 12, 20, 25), 2.4, {}},
        {"a wide line turning back on itself", QPolygonF{{20, 40}, {200, 60}, {30, 90}, {210, 130}}, 9, {}},
        {"a steep line at half opacity", QPolygonF{{100, 5}, {112, 150}}, 3.4, {}, QColor(200, 40, 40, 255), 0.5},
        {"dashes running on across the bends", wiggle(80, 12, 20, 30), 2, {6, 6}},
        {"long dashes over sharp corners", QPolygonF{{20, 20}, {120, 30}, {40, 70}, {220, 80}, {30, 140}}, 3, {23, 7}},
        {"uneven dashes", wiggle(70, 10, 23, 18), 1.4, {9, 3, 2, 3}},
    };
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
                    if (a != g || b != g) ++drawn;
                    const int worst = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                    if (worst > 64) ++apart;
                }
            ASSERT_GT(drawn, 50);
            EXPECT_NEAR(ourMoved / qtMoved, 1.0, 0.06);
            EXPECT_LT(apart, drawn / 50 + 2) << apart << " of " << drawn << " pixels";
        }
    }
}

// Qt draws lines under a pixel wide as one pixel wide and faint; here the ink is the width's.
// A line that runs back over itself inks its pixels once.
TEST(LineRaster, ALineThinnerThanAPixelIsAsFaintAsItIsThin)
{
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
        EXPECT_NEAR(once / (width * (200 + 79.7)), 1.0, 0.04);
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
            EXPECT_EQ(qAlpha(image.pixel(110, c.points.last().y() > 50 ? 80 : 30)), 255);
        }
    }
}
