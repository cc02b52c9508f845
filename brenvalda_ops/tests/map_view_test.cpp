// The map view as a person drives it: wheel zoom about the pointer, double click, drag, arrow
// keys, the touchpad's pan-zoom gesture, taps that markers take or let through, and tiles
// painted from memory.
#include "ui/map/map_tiles.h"
#include "ui/map/map_view.h"
#include "ui_test_support.h"

#include <QBuffer>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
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
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(view->camera(), still);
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
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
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
