/*
 * Checks the centre-of-gravity chart in two stages: the geometry computed from an envelope and the
 * fuel steps, then the pixels it paints. CgChartGeom is built from an MbDefinition and an
 * MbResult, settles its axis ranges at that point, and px, py and paint work from them. The
 * painting tests draw into a QImage and count exact colours, so they need no reference picture.
 */
#include "support/qt_printers.h"
#include "mb/cg_chart.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Each pair is C.G. first, mass second. A missing step is kept as nullopt and not dropped, because
// a marker's colour goes by the step's index.
MbResult chartSteps(const QList<std::optional<std::pair<double, double>>>& cgMass)
{
    MbResult r;
    for (const auto& s : cgMass) {
        if (!s) {
            r.steps.append(std::nullopt);
            continue;
        }
        MbFuelStep step;
        step.cg = s->first;
        step.mass = s->second;
        r.steps.append(step);
    }
    return r;
}

// Counts exact matches, so pixels blended at a marker's edge are left out; the limits used below
// allow for that.
int countColour(const QImage& img, QColor colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour) ++n;
    return n;
}

} // namespace

TEST(CgChartGeom, AxisRangesAndTicks)
{
    struct Case {
        const char* name;
        QList<MbLimit> envelope;
        QList<std::optional<std::pair<double, double>>> steps;
        double cgLo, cgHi, mLo, mHi;
        // Both axis ends are ticks, with whole hundreds between them. A hundred only 40 from an
        // end gets no tick: on the axis from 4860 to 5340, 4900 and 5300 are missing.
        QList<double> cgTicks;
    };
    const Case cases[] = {
        {"no envelope", {}, {std::pair(5200.0, 4000.0)}, 4960, 5540, 2800, 5200, {4960, 5100, 5200, 5300, 5400, 5540}},
        {"envelope in any order", {{4500, 5000, 5250}, {3000, 4900, 5300}}, {std::pair(5100.0, 3500.0), std::nullopt},
         4860, 5340, 2800, 4600, {4860, 5000, 5100, 5200, 5340}},
        // A step outside the envelope widens the axes so that its marker stays inside.
        {"step outside", {{3000, 4900, 5300}, {4500, 5000, 5250}}, {std::pair(5400.0, 4700.0)}, 4860, 5440, 2800, 4800,
         {4860, 5000, 5100, 5200, 5300, 5440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MbDefinition d;
        d.envelope = c.envelope;
        // The C.G. axis reaches 40 beyond the outermost value: an envelope from 4900 to 5300 gives
        // 4860 to 5340, and a step at 5400 moves the upper end to 5440.
        const CgChartGeom g(d, chartSteps(c.steps));
        EXPECT_EQ(g.cgLo(), c.cgLo);
        EXPECT_EQ(g.cgHi(), c.cgHi);
        EXPECT_EQ(g.mLo(), c.mLo);
        EXPECT_EQ(g.mHi(), c.mHi);
        EXPECT_EQ(g.cgTicks(), c.cgTicks);
        EXPECT_EQ(g.massTicks().first(), c.mLo);
        EXPECT_EQ(g.massTicks().last(), c.mHi);
        EXPECT_EQ(g.massTicks()[1] - g.massTicks()[0], 200);
        EXPECT_DOUBLE_EQ(g.px(c.cgLo), 30);
        EXPECT_DOUBLE_EQ(g.py(c.mHi), 22 + 194);
    }
}

TEST(CgChartGeom, PaintsTheOutlineAndOneMarkerPerExistingStep)
{
    MbDefinition d;
    d.envelope = {{4500, 5000, 5250}, {3000, 4900, 5300}};
    QList<std::optional<std::pair<double, double>>> steps;
    // C.G. rises by 20 and mass falls by 150 from step to step, which keeps the markers apart so
    // that none hides another's colour.
    for (int i = 0; i < 7; ++i) steps.append(std::pair(5050.0 + 20 * i, 4200.0 - 150 * i));
    steps[2] = std::nullopt;
    const CgChartGeom g(d, chartSteps(steps));
    QImage img(200, 240, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter p(&img);
        g.paint(p, QRectF(10, 10, CgChartGeom::boxWidth, CgChartGeom::boxHeight));
    }
    EXPECT_GT(countColour(img, QColor(0x3B, 0xA0, 0xE6)), 100);
    // Each marker is a 6 x 6 square (its edges may blend); the seventh step takes the first
    // colour again, and the missing third step has none.
    EXPECT_GE(countColour(img, CgChartGeom::stepColor(0)), 2 * 16);
    // 36 is the full 6 x 6 square, 16 the inner 4 x 4 that remains if its edges blend.
    EXPECT_LE(countColour(img, CgChartGeom::stepColor(5)), 36);
    EXPECT_GE(countColour(img, CgChartGeom::stepColor(5)), 16);
    EXPECT_EQ(countColour(img, CgChartGeom::stepColor(2)), 0);
    // The take-off marker stands where px and py put it (y counted from the box's foot).
    const QPointF takeoff(10 + g.px(5050), 10 + CgChartGeom::boxHeight - g.py(4200));
    EXPECT_EQ(img.pixelColor(takeoff.toPoint()), CgChartGeom::stepColor(0));

    QImage blank(200, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    {
        QPainter p(&blank);
        CgChartGeom(MbDefinition(), chartSteps(steps)).paint(p, QRectF(10, 10, 180, 222));
    }
    // Without an envelope nothing is painted, not even markers for the steps that exist.
    EXPECT_EQ(countColour(blank, Qt::white), 200 * 240);
}
