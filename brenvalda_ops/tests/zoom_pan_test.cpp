/*
 * Drives the pan and zoom camera at three levels: the controller through direct calls, the view
 * through made-up wheel, touchpad and mouse events, and the image widget through the view inside
 * it. A child point p shows at p × scale + offset, and most checks follow from that: a zoom must
 * leave the child point under the pointer where it was, a pan must change the offset alone. Events
 * go to the viewport, and the result is read back from the controller, which the view shares with
 * the test. Time stamps are passed in where taps are measured, so those tests need no real
 * waiting.
 */
#include "ui/widgets/zoom_pan_controller.h"
#include "ui/widgets/zoom_pan_image.h"
#include "ui/widgets/zoom_pan_view.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <cmath>

using UiTest::pump;

namespace {

// One device for the whole run, because events keep only a pointer to it. Its type is what sets
// these events apart from those of the primary pointing device, which wheel() uses by default.
const QPointingDevice* touchpad()
{
    static const QPointingDevice device(QStringLiteral("test touchpad"), 4242, QInputDevice::DeviceType::TouchPad,
                                        QPointingDevice::PointerType::Finger,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 5, 0);
    return &device;
}

// A wheel notch is 120 units; up (away from the user) is positive.
bool wheel(QWidget* target, QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QPointingDevice* device = QPointingDevice::primaryPointingDevice(), QPoint pixels = {})
{
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                      pixels.isNull() ? Qt::NoScrollPhase : Qt::ScrollUpdate, false, Qt::MouseEventNotSynthesized,
                      device);
    // As from the window system, so that it may travel up to enclosing views.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Calls notify directly, since sendEvent would reset the spontaneous mark set above.
    qApp->notify(target, &event);
    return event.isAccepted();
}

// For a zoom, value is the change in scale; for a pan, delta is the movement in pixels. The
// position counts as local and scene position alike.
void nativeGesture(QWidget* target, Qt::NativeGestureType type, QPointF at, double value = 0, QPointF delta = {})
{
    QNativeGestureEvent event(type, touchpad(), 2, at, at, target->mapToGlobal(at), value, delta);
    QApplication::sendEvent(target, &event);
}

// Content of a fixed size that paints nothing of its own.
QWidget* block(QSize size)
{
    auto* w = new QWidget;
    w->setFixedSize(size);
    return w;
}

// Offsets and mapped points come out of divisions and multiplications by the scale, so exact
// equality would be too strict.
void expectNear(QPointF a, QPointF b, double eps = 1e-6)
{
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
}

// A shown view of 400 × 300 over a child, with its own controller.
struct Stage {
    explicit Stage(ZoomPanOptions options, QSize child = {800, 600}, QWidget* content = nullptr)
        : window(UiTest::shownWindow(400, 300))
    {
        // Content passed in replaces the plain block, and the child size is then ignored.
        view = new ZoomPanView(&controller, content ? content : block(child), std::move(options), window.get());
        view->setGeometry(0, 0, 400, 300);
        view->show();
        pump();
    }
    QWidget* viewport() const { return view->viewport(); }

    // The order of the members matters. The window is destroyed first and takes the view with it,
    // and only then does the controller go, which the view points to.
    ZoomPanController controller;
    std::unique_ptr<QWidget> window;
    ZoomPanView* view = nullptr;
};

} // namespace

TEST(ZoomPanController, ZoomKeepsTheFocalPointAndStopsAtTheLimits)
{
    ZoomPanController c;
    QSignalSpy changed(&c, &ZoomPanController::changed);
    c.set({10, 20}, 2);
    const QPointF focal(130, 70);
    // With offset (10, 20) and scale 2 this is the child point (60, 25). At scale 3 the offset
    // must become (-50, -5) to keep it at (130, 70).
    const QPointF under = c.toChild(focal);
    c.zoomAt(focal, 1.5, 1, 6);
    EXPECT_DOUBLE_EQ(c.scale(), 3);
    expectNear(c.toChild(focal), under);

    // 3 × 10 would be 30 and is cut to 6. The offset has to follow the scale really reached,
    // (-230, -80), or the point would jump at the limit.
    c.zoomAt(focal, 10, 1, 6);
    EXPECT_DOUBLE_EQ(c.scale(), 6);
    expectNear(c.toChild(focal), under);
    changed.clear();
    c.zoomAt(focal, 2, 1, 6); // already at the limit
    EXPECT_EQ(changed.count(), 0);

    // Numbers that are no numbers never reach the transform.
    c.set({NAN, 0}, 2);
    c.set({0, 0}, std::numeric_limits<double>::infinity());
    c.zoomAt(focal, NAN, 1, 6);
    EXPECT_EQ(changed.count(), 0);
    // Still the scale from before: a bad number drops the whole call, including the valid values
    // passed along with it.
    EXPECT_DOUBLE_EQ(c.scale(), 6);
    EXPECT_TRUE(std::isfinite(c.matrix().dx()));
}

TEST(ZoomPanController, SettleCentresSmallContentAndKeepsLargeContentOverTheView)
{
    ZoomPanController c;
    c.set({50, -900}, 1);
    // Across, 200 pixels fit into 400, which leaves (400 - 200) / 2 = 100 on each side. Down, 1000
    // pixels do not fit into 300, so y must lie between 300 - 1000 = -700 and 0.
    c.settle({400, 300}, {200, 1000});
    EXPECT_EQ(c.offset(), QPointF(100, -700)); // x centred, y pulled back to the bottom edge
    c.set({-30, 40}, 2);
    // The content size is given unscaled: 300 at scale 2 is 600, larger than the view both ways.
    // An x of -30 lies between -200 and 0 and stays, while a y of 40 would leave a gap at the top
    // and goes to 0.
    c.settle({400, 300}, {300, 300});
    EXPECT_EQ(c.offset(), QPointF(-30, 0));

    QSignalSpy changed(&c, &ZoomPanController::changed);
    c.set({-30.05, 0}, 2);
    changed.clear();
    c.settle({400, 300}, {300, 300}); // within a tenth of a pixel: left alone
    EXPECT_EQ(changed.count(), 0);
}

TEST(ZoomPanViewWheel, ZoomsAboutThePointerAndKeepsThePointUnderIt)
{
    Stage s({.minScale = 0.5, .maxScale = 4});
    const QPointF at(120, 90);
    const QPointF under = s.controller.toChild(at);
    EXPECT_TRUE(wheel(s.viewport(), at, {0, 120}));
    // The scale grows by a power of e, so equal turns give equal ratios. One notch of 120 gives
    // about 1.121.
    EXPECT_NEAR(s.controller.scale(), std::exp(120.0 / 1050.0), 1e-9);
    expectNear(s.controller.toChild(at), under);

    // Down zooms out, again about the pointer.
    const QPointF other(300, 200);
    const QPointF under2 = s.controller.toChild(other);
    // Three notches down from 1.121 come to about 0.80 by the same formula, clear of the minimum
    // of 0.5.
    wheel(s.viewport(), other, {0, -360});
    EXPECT_LT(s.controller.scale(), 1.0);
    expectNear(s.controller.toChild(other), under2);
}

TEST(ZoomPanViewWheel, AtTheUpperLimitWheelUpDoesNothingAndWheelDownZoomsOut)
{
    Stage s({.minScale = 1, .maxScale = 2});
    s.controller.set({-40, -30}, 2);
    const QTransform before = s.controller.matrix();
    // Created after the set above, so it counts only what the wheel does.
    QSignalSpy changed(&s.controller, &ZoomPanController::changed);
    wheel(s.viewport(), {100, 100}, {0, 120});
    EXPECT_EQ(s.controller.matrix(), before);
    EXPECT_EQ(changed.count(), 0);
    const QPointF under = s.controller.toChild({100, 100});
    wheel(s.viewport(), {100, 100}, {0, -120});
    EXPECT_LT(s.controller.scale(), 2);
    expectNear(s.controller.toChild({100, 100}), under);
}

TEST(ZoomPanViewWheel, ZeroDeltaIsLeftToTheEnclosingView)
{
    Stage s({});
    // Sits on the window around the view and counts the wheel events that reach it. Returning
    // false lets them pass on unchanged.
    struct Outer : QObject {
        int wheels = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Wheel) ++wheels;
            return false;
        }
    } outer;
    s.window->installEventFilter(&outer);
    QSignalSpy changed(&s.controller, &ZoomPanController::changed);
    // Not accepted, so Qt hands the event on to the parent of the viewport and so up to the
    // window.
    EXPECT_FALSE(wheel(s.viewport(), {50, 50}, {0, 0}));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(outer.wheels, 1);
    // A real scroll is taken here and goes no further.
    wheel(s.viewport(), {50, 50}, {0, 120});
    EXPECT_EQ(outer.wheels, 1);
}

TEST(ZoomPanViewWheel, WithCtrlToZoomTheWheelPansAndCtrlZooms)
{
    Stage s({.minScale = 0.5, .maxScale = 4, .ctrlToZoom = true});
    s.controller.set({-100, -100}, 1);
    wheel(s.viewport(), {50, 50}, {0, -120}); // scroll down: the content moves up
    // One unit of wheel angle moves the content by one pixel: -100 - 120 = -220.
    EXPECT_EQ(s.controller.offset(), QPointF(-100, -220));
    EXPECT_DOUBLE_EQ(s.controller.scale(), 1);
    wheel(s.viewport(), {50, 50}, {0, -120}, Qt::ShiftModifier); // Shift: sideways
    EXPECT_EQ(s.controller.offset(), QPointF(-220, -220));
    wheel(s.viewport(), {50, 50}, {0, 120}, Qt::ControlModifier);
    EXPECT_GT(s.controller.scale(), 1);
}

TEST(ZoomPanViewWheel, TouchpadScrollPansAndNeverZooms)
{
    // Run with both settings, and with Ctrl held, because the device alone must decide: with a
    // mouse, Ctrl would zoom in the second case.
    for (bool ctrlToZoom : {false, true}) {
        Stage s({.minScale = 0.5, .maxScale = 4, .ctrlToZoom = ctrlToZoom});
        s.controller.set({-100, -100}, 1);
        wheel(s.viewport(), {50, 50}, {0, -30}, Qt::ControlModifier, touchpad(), {12, -25});
        EXPECT_DOUBLE_EQ(s.controller.scale(), 1) << ctrlToZoom;
        // The pixel delta (12, -25) counts, not the angle of -30 sent with it: -100 + 12 = -88 and
        // -100 - 25 = -125.
        EXPECT_EQ(s.controller.offset(), QPointF(-88, -125)) << ctrlToZoom;
    }
}

TEST(ZoomPanViewTouchpad, PinchZoomsAboutThePointer)
{
    Stage s({.minScale = 0.5, .maxScale = 4});
    const QPointF at(200, 150);
    const QPointF under = s.controller.toChild(at);
    nativeGesture(s.viewport(), Qt::BeginNativeGesture, at);
    nativeGesture(s.viewport(), Qt::ZoomNativeGesture, at, 0.5);
    nativeGesture(s.viewport(), Qt::ZoomNativeGesture, at, 0.2);
    // Each step multiplies the scale by one plus its value: 1 × 1.5 × 1.2 = 1.8. Adding the values
    // would give 1.7.
    EXPECT_NEAR(s.controller.scale(), 1.8, 1e-9);
    expectNear(s.controller.toChild(at), under);
    nativeGesture(s.viewport(), Qt::PanNativeGesture, at, 0, {10, 5});
    // The pan is in view pixels and is not multiplied by the scale of 1.8.
    expectNear(s.controller.toView(under), at + QPointF(10, 5));
    nativeGesture(s.viewport(), Qt::EndNativeGesture, at);
    // Comes after the end of the gesture and is still applied: 1.8 × 6 = 10.8, cut to 4.
    nativeGesture(s.viewport(), Qt::ZoomNativeGesture, at, 5); // beyond the limit
    EXPECT_DOUBLE_EQ(s.controller.scale(), 4);
}

TEST(ZoomPanViewTaps, DoubleTapNeedsTwoReleasesWithin300MsAnd100Px)
{
    int doubleTaps = 0;
    Stage s({.onDoubleTap = [&] { ++doubleTaps; }});
    UiTest::click(s.viewport(), {100, 100}, 1000);
    UiTest::click(s.viewport(), {150, 100}, 1250); // 250 ms and 50 px later
    EXPECT_EQ(doubleTaps, 1);
    // Only 200 ms after the last tap and on the same spot, but that tap was used up by the pair
    // before it. Three quick taps therefore make one double tap, not two.
    UiTest::click(s.viewport(), {150, 100}, 1450); // starts a new sequence
    EXPECT_EQ(doubleTaps, 1);
    UiTest::click(s.viewport(), {150, 100}, 1900); // too late after the last one
    // 100 ms after the last tap is soon enough, but 150 pixels is beyond the 100 allowed.
    UiTest::click(s.viewport(), {300, 100}, 2000); // too far
    EXPECT_EQ(doubleTaps, 1);

    // A press moved by 20 pixels before its release is no tap.
    UiTest::click(s.viewport(), {100, 100}, 5000);
    // The release comes 140 ms after the tap and 20 pixels from it, within both limits for a pair,
    // so neither of those can be what rules it out.
    UiTest::sendMouse(s.viewport(), QEvent::MouseButtonPress, {100, 100}, 5100, Qt::RightButton, Qt::RightButton);
    UiTest::sendMouse(s.viewport(), QEvent::MouseMove, {120, 100}, 5120, Qt::NoButton, Qt::RightButton);
    UiTest::sendMouse(s.viewport(), QEvent::MouseButtonRelease, {120, 100}, 5140, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(doubleTaps, 1);
}

TEST(ZoomPanViewDrag, DragAndMiddleButtonPanKeepingSmallContentCentred)
{
    Stage free({.minScale = 1, .maxScale = 6});
    QTest::mousePress(free.viewport(), Qt::LeftButton, {}, {100, 100});
    // The first move only starts the pan and its own distance is not applied. The offset counts
    // from here: -400 - 60 = -460 and 80 - 90 = -10.
    QTest::mouseMove(free.viewport(), {60, 90});
    QTest::mouseMove(free.viewport(), {-400, 80});
    QTest::mouseRelease(free.viewport(), Qt::LeftButton, {}, {-400, 80});
    // Without keepInView the content follows the pointer out of view.
    EXPECT_EQ(free.controller.offset(), QPointF(-460, -10));
    // The middle button pans from the press on, so the whole way of (20, -5) is added to the
    // offset the drag left.
    UiTest::sendMouse(free.viewport(), QEvent::MouseButtonPress, {50, 50}, 100, Qt::MiddleButton, Qt::MiddleButton);
    UiTest::sendMouse(free.viewport(), QEvent::MouseMove, {70, 45}, 120, Qt::NoButton, Qt::MiddleButton);
    UiTest::sendMouse(free.viewport(), QEvent::MouseButtonRelease, {70, 45}, 140, Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(free.controller.offset(), QPointF(-440, -15));

    // Content of 200 × 100 at scale 1 in a 400 × 300 view stays centred whatever is done.
    Stage kept({.minScale = 1, .maxScale = 6, .keepInView = true}, {200, 100});
    pump();
    EXPECT_EQ(kept.controller.offset(), QPointF(100, 100));
    QTest::mousePress(kept.viewport(), Qt::LeftButton, {}, {150, 150});
    QTest::mouseMove(kept.viewport(), {10, 10});
    QTest::mouseRelease(kept.viewport(), Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(kept.controller.offset(), QPointF(100, 100));
    // The pointer is outside the content, which begins at (100, 100). Centring wins over keeping
    // the point under the pointer.
    wheel(kept.viewport(), {20, 20}, {0, 120});
    EXPECT_GT(kept.controller.scale(), 1);
    // About 224 × 112 after one notch, still smaller than the view both ways, so the offset comes
    // to about (88, 94).
    const QSizeF scaled = QSizeF(200, 100) * kept.controller.scale();
    expectNear(kept.controller.offset(), QPointF((400 - scaled.width()) / 2, (300 - scaled.height()) / 2));
}

TEST(ZoomPanViewChild, ClicksReachTheChildThroughTheCameraButDragsDoNot)
{
    auto* content = new QWidget;
    content->setFixedSize(400, 300);
    auto* button = new QPushButton(QStringLiteral("Open"), content);
    button->setGeometry(100, 100, 80, 30);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Stage s({.minScale = 1, .maxScale = 6}, {}, content);
    s.controller.set({-100, -100}, 2); // the button now covers 100..260 × 100..160 of the view
    pump();
    // Maps back to (170, 125) in the content, inside the button, which ends at (180, 130). Taken
    // without the camera, (240, 150) would miss it.
    QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, {240, 150});
    EXPECT_EQ(clicks, 1);
    // Maps back to (125, 97.5), just above the top edge of the button at 100.
    QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, {150, 95}); // above it
    EXPECT_EQ(clicks, 1);

    // Dragging from the button pans and does not press it.
    QTest::mousePress(s.viewport(), Qt::LeftButton, {}, {200, 130});
    QTest::mouseMove(s.viewport(), {203, 130}); // the pan starts here
    QTest::mouseMove(s.viewport(), {233, 130});
    QTest::mouseRelease(s.viewport(), Qt::LeftButton, {}, {233, 130});
    EXPECT_EQ(clicks, 1);
    // Only the 30 pixels after the starting move count, in view pixels whatever the scale: -100 +
    // 30 = -70.
    EXPECT_EQ(s.controller.offset(), QPointF(-70, -100));
}

TEST(ZoomPanImage, DoubleTapAfterZoomingReturnsToScaleOne)
{
    auto window = UiTest::shownWindow(400, 300);
    auto* picture = new QLabel(QStringLiteral("picture"));
    // Lets the label grow with the view. The content size checked below is that of the view, not
    // of the short text.
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* image = new ZoomPanImage(picture, 1, 6, window.get());
    image->setGeometry(0, 0, 400, 300);
    image->show();
    pump();
    EXPECT_EQ(image->view()->contentSize(), QSizeF(400, 300));
    // Five notches in one event, about 1.77 by the wheel formula. The pointer is off the corner,
    // so the offset changes as well and the reset has both to undo.
    wheel(image->view()->viewport(), {300, 200}, {0, 600});
    pump();
    EXPECT_GT(image->controller()->scale(), 1.5);
    EXPECT_NE(image->controller()->offset(), QPointF(0, 0));
    // At another place than the zoom: the reset goes back to the start, not to a point under the
    // pointer.
    UiTest::doubleClick(image->view()->viewport(), {200, 150});
    EXPECT_DOUBLE_EQ(image->controller()->scale(), 1);
    EXPECT_EQ(image->controller()->offset(), QPointF(0, 0));
}
