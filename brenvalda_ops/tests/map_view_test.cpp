// The map view as a person drives it: wheel zoom about the pointer, double click, drag, arrow
// keys, the touchpad's pan-zoom gesture, taps that markers take or let through, and tiles
// painted from memory.
#include "ui/widgets/map_threads.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/paint_kit.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QPointingDevice>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>

using UiTest::pump;

namespace {

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = UiTest::shownWindow(800, 600);
        view = new MapView(window.get());
        view->setGeometry(0, 0, 800, 600);
        view->setZoomLimits(4, 21);
        view->setDoubleClickMillis(0);
        view->setFlingEnabled(false);
        view->show();
        view->setCamera({{41.0, 14.5}, 9.3});
        pump();
    }

    void wheel(QPointF at, int units)
    {
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, units), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    }

    void gesture(Qt::NativeGestureType type, QPointF at, double value = 0, QPointF delta = {})
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, view->mapToGlobal(at),
                                  value, delta);
        QApplication::sendEvent(view, &event);
    }

    std::unique_ptr<QWidget> window;
    MapView* view = nullptr;
};

} // namespace

TEST_F(MapViewTest, WheelZoomKeepsThePointUnderThePointer)
{
    ASSERT_TRUE(view->isReady());
    for (const QPoint at : {QPoint(100, 80), QPoint(700, 550), QPoint(400, 300), QPoint(13, 590)}) {
        for (const int units : {120, -120, 360, -45}) {
            const GeoPoint under = view->toGeo(at);
            const double before = view->zoom();
            wheel(at, units);
            EXPECT_NEAR(view->zoom(), before + units * MapView::wheelSpeed, 1e-9);
            const QPointF again = view->toScreen(under);
            EXPECT_LT(QLineF(again, at).length(), 1.0) << at.x() << "," << at.y() << " " << units;
        }
    }
    // At the limit the zoom stops and the point still stays put.
    view->setCamera({{41.0, 14.5}, 20.9});
    const GeoPoint under = view->toGeo(QPoint(600, 100));
    wheel(QPoint(600, 100), 600);
    EXPECT_EQ(view->zoom(), 21);
    EXPECT_LT(QLineF(view->toScreen(under), QPointF(600, 100)).length(), 1.0);
}

TEST_F(MapViewTest, DoubleClickDragAndArrowKeys)
{
    const QPoint at(620, 140);
    const GeoPoint under = view->toGeo(at);
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    EXPECT_NEAR(view->zoom(), 10.3, 1e-9);
    EXPECT_LT(QLineF(view->toScreen(under), at).length(), 1.0);

    // A drag moves the content with the pointer.
    const GeoPoint grabbed = view->toGeo(QPoint(300, 300));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(view, QPoint(320, 310));
    QTest::mouseMove(view, QPoint(380, 250));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(380, 250));
    EXPECT_LT(QLineF(view->toScreen(grabbed), QPointF(380, 250)).length(), 1.0);

    const QPointF before = view->toScreen(grabbed);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Up);
    const QPointF after = view->toScreen(grabbed);
    EXPECT_NEAR(after.x() - before.x(), MapView::keyPanPixels, 1e-6);
    EXPECT_NEAR(after.y() - before.y(), MapView::keyPanPixels, 1e-6);
    // Letter keys neither pan nor zoom.
    const MapCamera still = view->camera();
    QTest::keyClick(view, Qt::Key_W);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(view->camera(), still);

    // Plus and minus, alone or with Ctrl, zoom a whole step about the middle, within the limits.
    const GeoPoint middle = view->toGeo(QRectF(view->rect()).center());
    const double zoom = view->zoom();
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_NEAR(view->zoom(), std::round(zoom) + 1, 1e-9);
    EXPECT_LT(QLineF(view->toScreen(middle), QRectF(view->rect()).center()).length(), 1e-6);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_NEAR(view->zoom(), std::round(zoom) - 1, 1e-9);
    view->setZoomLimits(0, std::round(zoom));
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_NEAR(view->zoom(), std::round(zoom), 1e-9);
}

TEST_F(MapViewTest, TouchpadPinchZoomsAboutThePointerAndPansWithTheFingers)
{
    const QPointF at(200, 450);
    const GeoPoint under = view->toGeo(at);
    gesture(Qt::BeginNativeGesture, at);
    gesture(Qt::ZoomNativeGesture, at, 1.0); // scale 1 → 2
    EXPECT_NEAR(view->zoom(), 10.3, 1e-9);
    EXPECT_LT(QLineF(view->toScreen(under), at).length(), 1e-6);
    gesture(Qt::ZoomNativeGesture, at, -0.5); // back to 1
    EXPECT_NEAR(view->zoom(), 9.3, 1e-9);
    // A slide of 100 to the right moves the content 100 to the right.
    const QPointF before = view->toScreen(under);
    gesture(Qt::PanNativeGesture, at, 0, QPointF(100, 0));
    EXPECT_NEAR(view->toScreen(under).x() - before.x(), 100, 1e-6);
    gesture(Qt::EndNativeGesture, at);

    // The next gesture starts from scale 1 again, and stops at the zoom limit.
    view->setCamera({view->centre(), 20.5});
    gesture(Qt::BeginNativeGesture, at);
    gesture(Qt::ZoomNativeGesture, at, 1.0);
    EXPECT_EQ(view->zoom(), 21);
    gesture(Qt::EndNativeGesture, at);
}

TEST(TouchpadZoom, ScaleChangesApplyOnlyTheirDifference)
{
    TouchpadZoom pad;
    const QSizeF view(800, 600);
    MapCamera camera{{41, 14}, 8};
    camera = pad.update(camera, view, 2, {}, {400, 300}, 0, 21);
    EXPECT_NEAR(camera.zoom, 9, 1e-12);
    camera = pad.update(camera, view, 2, {}, {400, 300}, 0, 21); // unchanged scale: no zoom
    EXPECT_NEAR(camera.zoom, 9, 1e-12);
    camera = pad.update(camera, view, 0, {}, {400, 300}, 0, 21); // a scale of 0 is ignored
    EXPECT_NEAR(camera.zoom, 9, 1e-12);
    camera = pad.update(camera, view, 1, {}, {400, 300}, 0, 21);
    EXPECT_NEAR(camera.zoom, 8, 1e-12);
}

TEST_F(MapViewTest, MarkersTakeTheirTapsAndPassThroughOnesLetThemOn)
{
    int opaqueTaps = 0, throughTaps = 0, options = 0;
    const GeoPoint spot = view->toGeo(QPoint(400, 300));
    MapLayer layer;
    layer.markers.append({.point = spot, .size = {40, 40}, .key = "through", .onTap = [&] { ++throughTaps; },
                          .passThrough = true});
    MapLayer top;
    top.markers.append({.point = view->toGeo(QPoint(600, 300)), .size = {30, 30}, .key = "opaque",
                        .onTap = [&] { ++opaqueTaps; }, .onOptions = [&](QPoint) { ++options; }});
    view->setLayers({layer, top});
    QSignalSpy taps(view, &MapView::tapped);
    QSignalSpy secondary(view, &MapView::secondaryTapped);

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(405, 298));
    EXPECT_EQ(throughTaps, 1);
    ASSERT_EQ(taps.size(), 1); // the map had the tap too
    EXPECT_NEAR(taps.first().at(0).value<GeoPoint>().lat, view->toGeo(QPoint(405, 298)).lat, 1e-9);

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(610, 290));
    EXPECT_EQ(opaqueTaps, 1);
    EXPECT_EQ(taps.size(), 1);
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(600, 300));
    EXPECT_EQ(options, 1);
    EXPECT_EQ(secondary.size(), 0);
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(secondary.size(), 1);

    // A long press asks the marker's options.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(600, 300));
    QMetaObject::invokeMethod(&view->longPressTimer(), "timeout");
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_EQ(options, 2);
    EXPECT_EQ(opaqueTaps, 1);
}

TEST_F(MapViewTest, TilesArePaintedFromMemoryAndFetchedOnce)
{
    int fetches = 0;
    MapTileLayer tiles([&](TileId id) -> QCoro::Task<QByteArray> {
        ++fetches;
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill((id.x + id.y) % 2 ? QColor(0, 120, 0) : QColor(0, 0, 160));
        const QByteArray png = TestPng::encoded(image);
        co_return png;
    });
    view->setTileLayers({&tiles});
    view->setCamera({{41.0, 14.5}, 9.0});
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        view->render(p);
    }
    pump();
    const int first = fetches;
    const int z = tiles.tileZoom(9.0);
    EXPECT_EQ(z, 9);
    EXPECT_GE(first, int(tiles.tilesFor(view->camera(), view->size(), z, 0).size()));
    // The second frame draws the tiles and asks for nothing it has.
    {
        QPainter p(&frame);
        view->render(p);
    }
    const QRgb centre = frame.pixel(400, 300);
    EXPECT_TRUE(qGreen(centre) == 120 || qBlue(centre) == 160);
    pump();
    const int again = fetches;
    {
        QPainter p(&frame);
        view->render(p);
    }
    pump();
    EXPECT_EQ(fetches, again);
    // At zoom 9.7 the zoom-10 tiles are drawn; until they come, their parents stand in.
    view->setCamera({{41.0, 14.5}, 9.7});
    {
        QPainter p(&frame);
        view->render(p);
    }
    const QRgb scaled = frame.pixel(400, 300);
    EXPECT_TRUE(qGreen(scaled) == 120 || qBlue(scaled) == 160);
    EXPECT_EQ(tiles.tileZoom(17.8), 17); // deeper zooms enlarge the deepest tiles
}

namespace {

QList<MapLayer> mapViewShapeLayers(QColor lineColour)
{
    MapLayer under, markers, over;
    for (int i = 0; i < 6; ++i) {
        MapPolyline line{.colour = lineColour, .width = 2.5 + i % 2};
        for (int k = 0; k < 8; ++k) line.points.append({40.8 + i * 0.05 + std::sin(k) * 0.03, 14.0 + k * 0.15});
        if (i % 2) line.dashes = {6, 4};
        under.lines.append(line);
    }
    under.circles.append({.centre = {41.0, 14.5}, .radiusMetres = 3000, .fill = QColor(255, 255, 0, 90)});
    markers.markers.append({.point = {41.0, 14.5}, .size = {30, 30}, .paint = [](QPainter& p, const QRectF& box) {
                                p.fillRect(box, Qt::red);
                            }});
    over.lines.append({.points = {{41.0, 14.3}, {41.0, 14.7}}, .colour = Qt::blue, .width = 6});
    return {under, markers, over};
}

int mapViewPixelsApart(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size()) return -1;
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            apart += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                     std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return apart;
}

QImage mapViewFrame(MapView& view)
{
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&frame);
    view.render(p);
    return frame;
}

} // namespace

// A pan over tiles that are not in memory yet: each frame after they arrive shows them, and a
// layer that draws its own tiles (the vector tiles) gives images that are drawn as they are.
TEST_F(MapViewTest, PanningOverNewTilesShowsThemAsTheyArrive)
{
    const auto png = [](QColor colour) {
        return TestPng::filled(QSize(256, 256), colour);
    };
    const QByteArray green = png(QColor(0, 120, 0));
    MapTileLayer raster([&](TileId) -> QCoro::Task<QByteArray> { co_return green; });
    MapTileLayer drawn([](TileId id) -> QCoro::Task<QImage> {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(id.x % 2 ? QColor(0, 0, 160) : QColor(0, 0, 150));
        co_return image;
    });
    for (MapTileLayer* tiles : {&raster, &drawn}) {
        SCOPED_TRACE(tiles == &raster ? "raster tiles" : "drawn tiles");
        view->setTileLayers({tiles});
        view->setCamera({{41.0, 14.5}, 9.4});
        for (int step = 0; step < 12; ++step) {
            view->setCamera(MapProjection::panBy(view->camera(), {-150, 0}));
            mapViewFrame(*view);
            pump();
            const QImage frame = mapViewFrame(*view);
            for (const QPoint at : {QPoint(20, 20), QPoint(400, 300), QPoint(780, 580)}) {
                const QColor c = frame.pixelColor(at);
                EXPECT_TRUE(tiles == &raster ? c == QColor(0, 120, 0) : c.blue() >= 150 && c.red() == 0 && c.green() == 0)
                    << "step " << step << " at " << at.x() << "," << at.y();
            }
        }
    }
}

// The shapes are kept as a picture between frames; every frame must still match one drawn from
// nothing at the same camera, the layers keep their order and a change of layers shows at once.
TEST_F(MapViewTest, FramesFromKeptShapesMatchFreshOnes)
{
    view->setLayers(mapViewShapeLayers(QColor(0, 200, 0, 160)));
    const QImage first = mapViewFrame(*view);
    // The line of the top layer crosses the marker drawn under it.
    EXPECT_EQ(first.pixelColor(400, 300), QColor(Qt::blue));

    const struct {
        const char* what;
        QPointF pan;
    } moves[] = {{"whole pixels", {-37, 12}}, {"back and up", {50, -60}}, {"half a pixel", {0.5, 0}}, {"past the margin", {-400, 0}}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        view->setCamera(MapProjection::panBy(view->camera(), move.pan));
        const QImage kept = mapViewFrame(*view);
        MapView fresh;
        fresh.resize(view->size());
        fresh.setCamera(view->camera());
        fresh.setLayers(view->layers());
        // Panning in map coordinates leaves the fraction of a pixel off by rounding, which may
        // move an edge pixel's shade by a step or two; anything more is a wrong picture.
        EXPECT_EQ(mapViewPixelsApart(kept, mapViewFrame(fresh), 4), 0);
    }

    view->setCamera({{41.0, 14.5}, 9.3});
    const QPoint onLine = view->toScreen({41.0, 14.6}).toPoint();
    const QImage before = mapViewFrame(*view);
    view->setLayers(mapViewShapeLayers(QColor(200, 0, 200)));
    const QImage after = mapViewFrame(*view);
    EXPECT_NE(before, after);
    EXPECT_EQ(after.pixelColor(onLine), QColor(Qt::blue)); // the top line still covers its layers
}

// While the map moves, each layer's picture is scaled and moved to where its shapes are now
// instead of being drawn in the frame; drawn anew off the interface thread once the map
// stands, the frame matches one drawn from nothing.
TEST_F(MapViewTest, WhileTheMapMovesThePicturesStandInUntilDrawnAnew)
{
    view->setLayers(mapViewShapeLayers(QColor(0, 200, 0, 160)));
    mapViewFrame(*view);
    const struct {
        const char* what;
        std::function<void()> start;
        std::function<void()> end;
    } moves[] = {
        {"a wheel zoom", [&] { wheel({300, 200}, 120); }, [&] { view->settle(); }},
        {"a drag past the margin",
         [&] {
             QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 300));
             QTest::mouseMove(view, QPoint(300, 320));
             QTest::mouseMove(view, QPoint(150, 340));
         },
         [&] { QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 340)); }},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        const int drawn = view->shapeDraws();
        move.start();
        EXPECT_TRUE(view->moving());
        const QImage moving = mapViewFrame(*view);
        EXPECT_EQ(view->shapeDraws(), drawn) << "no shapes are drawn in a frame of the motion";
        // The top line lies where the old picture, scaled and moved, puts it.
        EXPECT_EQ(moving.pixelColor(view->toScreen({41.0, 14.5}).toPoint()), QColor(Qt::blue));

        move.end();
        mapViewFrame(*view);
        ASSERT_TRUE(UiTest::waitUntil([&] { return !view->drawingShapes(); }));
        EXPECT_GT(view->shapeDraws(), drawn);
        const QImage settled = mapViewFrame(*view);
        EXPECT_FALSE(view->moving());
        MapView fresh;
        fresh.resize(view->size());
        fresh.setCamera(view->camera());
        fresh.setLayers(view->layers());
        EXPECT_EQ(mapViewPixelsApart(settled, mapViewFrame(fresh), 4), 0);
    }
}

// Screens hand over all their layers on each change; only the layers whose shapes changed are
// drawn again.
TEST_F(MapViewTest, OnlyTheLayersWhoseShapesChangedAreDrawnAgain)
{
    view->setLayers(mapViewShapeLayers(QColor(0, 200, 0, 160)));
    mapViewFrame(*view);
    const int drawn = view->shapeDraws();
    EXPECT_EQ(drawn, 2) << "the two layers with shapes";
    view->setLayers(mapViewShapeLayers(QColor(0, 200, 0, 160)));
    mapViewFrame(*view);
    EXPECT_EQ(view->shapeDraws(), drawn);

    QList<MapLayer> moved = mapViewShapeLayers(QColor(0, 200, 0, 160));
    moved[2].lines[0].points[1] = {41.02, 14.7};
    view->setLayers(moved);
    const QImage frame = mapViewFrame(*view);
    EXPECT_EQ(view->shapeDraws(), drawn + 1);
    MapView fresh;
    fresh.resize(view->size());
    fresh.setCamera(view->camera());
    fresh.setLayers(moved);
    EXPECT_EQ(mapViewPixelsApart(frame, mapViewFrame(fresh), 4), 0);
}

// The pulse redraws the rings of the markers whose picture moved on, and nothing else of the map.
TEST_F(MapViewTest, APulseStepRedrawsOnlyTheRingsThatChanged)
{
    QRegion painted;
    struct Log : QObject {
        QRegion& into;
        explicit Log(QRegion& r) : into(r) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) into += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } log(painted);
    const auto drawn = [](QPainter& p, const QRectF& box) { p.fillRect(box, Qt::red); };
    const QRectF ring(30, 30, 40, 40);
    MapLayer layer;
    layer.markers.append({.point = view->toGeo(QPoint(200, 200)), .size = {100, 100}, .key = "slow", .paint = drawn,
                          .pulseSteps = 30, .pulseBox = ring});
    layer.markers.append({.point = view->toGeo(QPoint(500, 300)), .size = {100, 100}, .key = "fast", .paint = drawn,
                          .pulseSteps = 60, .pulseBox = ring});
    layer.markers.append({.point = view->toGeo(QPoint(650, 450)), .size = {100, 100}, .key = "still", .paint = drawn});
    layer.markers.append({.point = view->toGeo(QPoint(2000, 300)), .size = {100, 100}, .key = "outside", .paint = drawn,
                          .pulseSteps = 60, .pulseBox = ring});
    view->setLayers({layer});
    EXPECT_EQ(view->pulseSteps(), 60);
    pump();
    view->installEventFilter(&log);

    const QRect slowRing = QRect(180, 180, 40, 40).adjusted(-1, -1, 1, 1);
    const QRect fastRing = QRect(480, 280, 40, 40).adjusted(-1, -1, 1, 1);
    struct Case {
        double from, to;
        QRegion expected;
    } cases[] = {
        {1.5 / 60, 2.5 / 60, QRegion(slowRing) + fastRing}, // both move on
        {2.5 / 60, 3.5 / 60, QRegion(fastRing)},            // the slow one keeps its picture
        {3.5 / 60, 3.5 / 60, QRegion()},                    // nothing changed
    };
    for (const Case& c : cases) {
        painted = {};
        view->updatePulse(c.from, c.to);
        pump();
        EXPECT_EQ(painted, c.expected) << c.from << " to " << c.to << ": painted " << painted.boundingRect().x() << ","
                                       << painted.boundingRect().y() << " " << painted.boundingRect().width() << "x"
                                       << painted.boundingRect().height();
    }
    view->removeEventFilter(&log);
}

// The map's paints go to a thread of Qt's shared pool, also while every thread the window's own
// fills count on is taken; a paint already on the pool runs where it is.
TEST(MapThreads, APaintRunsOnTheSharedPoolBesideTheWindowsFills)
{
    QThreadPool* shared = QThreadPool::globalInstance();
    const auto paintFrom = [](QThread*& outer, QThread*& inner) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        MapThreads::paintUnsplit([&] {
            outer = QThread::currentThread();
            MapThreads::paintUnsplit([&] { inner = QThread::currentThread(); });
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{{4, 4}, {60, 30}, {4, 60}});
        });
        return qAlpha(image.pixel(32, 17));
    };

    QThread* outer = nullptr;
    QThread* inner = nullptr;
    EXPECT_GT(paintFrom(outer, inner), 0) << "painted before the call returned";
    EXPECT_NE(outer, QThread::currentThread());
    EXPECT_TRUE(outer && shared->contains(outer));
    EXPECT_EQ(inner, outer) << "a paint on the pool runs in place";

    QSemaphore release, started;
    const int fills = QThread::idealThreadCount();
    for (int i = 0; i < fills; ++i)
        shared->start([&] {
            started.release();
            release.acquire();
        });
    ASSERT_TRUE(started.tryAcquire(fills, 10000)) << "the pool's threads did not all start";
    outer = nullptr;
    const bool painted = paintFrom(outer, inner) > 0;
    const bool onThePool = outer && outer != QThread::currentThread() && shared->contains(outer);
    release.release(fills);
    shared->waitForDone();
    EXPECT_TRUE(painted);
    EXPECT_TRUE(onThePool);
}

// A font copy shares its glyph engines, which belong to the thread that loaded them: a label
// painted on a map's thread and shown on the interface thread, or the application's font used
// there, let one thread free the other's font faces (a crash in the next text laid out). Text
// painted off the interface thread comes and goes in fonts of their own.
TEST(MapThreads, TextPaintedOffTheInterfaceThreadSharesNoFontWithIt)
{
    QFont bold = QGuiApplication::font();
    bold.setPixelSize(17);
    bold.setWeight(QFont::DemiBold);
    for (const QFont& font : {QGuiApplication::font(), bold}) {
        const QFont own = fontOfItsOwn(font);
        EXPECT_FALSE(own.isCopyOf(font));
        EXPECT_EQ(own, font) << qPrintable(own.toString()) << " against " << qPrintable(font.toString());
        EXPECT_EQ(own.families(), font.families());
        EXPECT_EQ(QFontMetricsF(own).horizontalAdvance(QStringLiteral("Hoist 12")),
                  QFontMetricsF(font).horizontalAdvance(QStringLiteral("Hoist 12")));
    }

    // The painter's font is compared on its own thread: a copy of it carried here would be the
    // very sharing this guards against.
    QList<PaintedLabels::Label> labels;
    bool copiesPainters = true;
    bool samePainters = false;
    QThread* painter = QThread::create([&] {
        QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const PaintedLabels::Recording recording;
        QPainter p(&image);
        p.setFont(bold);
        paintLabel(p, QRectF(0, 0, 120, 30), Qt::AlignCenter, QStringLiteral("LIBF"));
        labels = recording.labels();
        if (!labels.isEmpty()) {
            copiesPainters = labels.front().font.isCopyOf(p.font());
            samePainters = labels.front().font == p.font();
        }
        p.end();
    });
    painter->start();
    ASSERT_TRUE(painter->wait(10000));
    delete painter;
    ASSERT_EQ(labels.size(), 1);
    EXPECT_FALSE(copiesPainters) << "the label keeps the painting thread's font";
    EXPECT_TRUE(samePainters);
}
