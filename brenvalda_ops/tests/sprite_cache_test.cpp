/*
 * Checks that drawing through a SpriteCache gives the same result as calling the painting function
 * directly. The first test compares pixels: each case is painted once straight onto an image and
 * twice through a new cache, and the images may differ only slightly. The second test counts how
 * often the painting function really runs and collects the labels reported while a widget is
 * grabbed, so a copy from the cache must report its text just as a real painting does.
 */
#include "ui/widgets/paint_kit.h"
#include "ui/widgets/sprite_cache.h"
#include "ui_test_support.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// A chip: a translucent rounded bar with a solid edge, whose antialiased borders show where it
// lies to a fraction of a pixel.
void paintBar(QPainter& p, const QRectF& box)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 40, 160), 1));
    p.setBrush(QColor(200, 30, 30, 97));
    // The inset leaves room for the pen: a 40 wide box gets an outline centred on 1 and 39, so its
    // ink ends at 39.5, inside the box.
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
}

// The largest difference of one channel between the two pictures.
int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    // The bounds come from the first picture alone, so the second must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(int((pa >> shift) & 0xff) - int((pb >> shift) & 0xff)));
        }
    return most;
}

QImage ground()
{
    // Large enough for the scaled case: the bar's ink ends at (6 + 20.5) * 1.5 = 39.75, just
    // within 40 rows.
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 240, 230));
    return image;
}

// A widget that paints what it is given, so that its labels are told as a screen's are.
class Canvas : public QWidget {
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paint(p);
    }
};

} // namespace

TEST(SpriteCache, APictureLooksAsThePaintingItStandsFor)
{
    struct Case {
        const char* what;
        QPointF at;
        double scale;
        SpriteCache::Place place;
        qsizetype room;
    } const cases[] = {
        {"at whole pixels", {10, 6}, 1, SpriteCache::Place::exact, 10'000},
        {"a quarter in", {10.25, 6}, 1, SpriteCache::Place::exact, 10'000},
        {"between pixels both ways", {10.5, 6.75}, 1, SpriteCache::Place::exact, 10'000},
        {"to the nearest pixel", {10, 6}, 1, SpriteCache::Place::nearestPixel, 10'000},
        {"scaled, painted in place", {10.3, 6}, 1.5, SpriteCache::Place::exact, 10'000},
        {"larger than all the room", {10.5, 6}, 1, SpriteCache::Place::exact, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF box(c.at, QSizeF(40, 21));
        QImage direct = ground();
        {
            QPainter p(&direct);
            p.scale(c.scale, c.scale);
            p.translate(box.topLeft());
            paintBar(p, QRectF(QPointF(0, 0), box.size()));
        }
        // A new cache for each case, so round 0 never finds a picture left by an earlier one.
        SpriteCache cache(c.room);
        // Twice: painted into its picture, then copied from it.
        for (int round = 0; round < 2; ++round) {
            QImage kept = ground();
            QPainter p(&kept);
            p.scale(c.scale, c.scale);
            cache.paint(p, QStringLiteral("bar"), box, QRectF(QPointF(0, 0), box.size()), c.place, paintBar);
            // Painting has to be finished before the image is read, as the inner braces ensure for
            // the direct one.
            p.end();
            EXPECT_LE(largestDifference(direct, kept), 2) << "round " << round;
        }
    }
}

TEST(SpriteCache, PaintsEachLookOnceAndTellsItsLabelsWhereverItIsDrawn)
{
    SpriteCache cache(100'000);
    // Never reset between rounds, so it must still be 2 after the second: one painting for "a",
    // though drawn at two places, and one for "b".
    int painted = 0;
    const auto draw = [&](const QString& text) {
        return [&painted, text](QPainter& p, const QRectF& box) {
            ++painted;
            paintLabel(p, box, Qt::AlignCenter, text);
        };
    };
    Canvas canvas;
    canvas.resize(200, 60);
    canvas.paint = [&](QPainter& p) {
        // A painter moved, as a view that scrolls its contents moves it.
        p.translate(3, 2);
        for (const QPointF at : {QPointF(5, 5), QPointF(105, 30)})
            cache.paint(p, QStringLiteral("a"), QRectF(at, QSizeF(50, 20)), QRectF(0, 0, 50, 20), SpriteCache::Place::exact, draw("ABC"));
        cache.paint(p, QStringLiteral("b"), QRectF(60, 5, 40, 20), QRectF(0, 0, 40, 20), SpriteCache::Place::exact, draw("XY"));
    };
    for (int round = 0; round < 2; ++round) {
        QList<std::pair<QString, QRectF>> told;
        const PaintedLabels::Listening listening([&](const PaintedLabels::Label& l) { told.append({l.text, l.rect}); });
        canvas.grab();
        EXPECT_EQ(painted, 2) << "round " << round;
        // Widget coordinates in drawing order, with the painter's shift included: (5, 5) moved by
        // (3, 2) gives (8, 7).
        const QList<std::pair<QString, QRectF>> expected{
            {QStringLiteral("ABC"), QRectF(8, 7, 50, 20)}, {QStringLiteral("ABC"), QRectF(108, 32, 50, 20)}, {QStringLiteral("XY"), QRectF(63, 7, 40, 20)}};
        EXPECT_EQ(told, expected) << "round " << round;
    }
}
