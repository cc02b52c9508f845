// The 3D view of a scan as a person uses it: drags turn and pan, a short click selects the room
// under it, "Walk" stands in a room, the move pad walks, "Reset view" frames everything again.
#include "scan/orbit_camera.h"
#include "scan/room_plan.h"
#include "scan/scan_model.h"
#include "scan/scan_model_painter.h"
#include "scan/room_edit_controller.h"
#include "ui/base/scans/room_plan_editor.h"
#include "ui/base/scans/scan_viewer.h"
#include "ui/theme/display_theme.h"
#include "ui_test_support.h"
#include "support/png_fixture.h"
#include "util/work_threads.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A floor 8 m by 6 m made of two grey triangles.
std::shared_ptr<const ScanModel> scanViewerFloor(bool pointCloud = false)
{
    // Four corners on the plane y = 0, listed as x, y, z. The 16 colour bytes make four for each
    // corner, and the two triangles share the corners 0 and 2.
    auto m = std::make_shared<ScanModel>();
    m->positions = {-4, 0, -3, 4, 0, -3, 4, 0, 3, -4, 0, 3};
    m->colors = QByteArray(16, '\x80');
    // Leaving the indices empty is what makes this model a point cloud for the viewer; the corners
    // and colours stay the same.
    if (!pointCloud) m->indices = QList<quint32>{0, 1, 2, 0, 2, 3};
    return m;
}

QByteArray scanViewerPng(QColor colour, int side = 2)
{
    return TestPng::filled(QSize(side, side), colour);
}

// Works on a copy of the floor and gives each corner one corner of the atlas, so the picture spans
// the floor once. The bytes are stored as they come, which lets a test pass an atlas that is no
// picture.
std::shared_ptr<const ScanModel> scanViewerTextured(QByteArray atlas)
{
    auto m = std::make_shared<ScanModel>(*scanViewerFloor());
    m->uvs = QList<float>{0, 0, 1, 0, 1, 1, 0, 1};
    m->atlas = std::move(atlas);
    return m;
}

// The decoding runs on a worker; its result comes back through the event loop.
void scanViewerDecoded()
{
    // Order matters: once the pool is idle the worker's result is waiting in the event queue, and
    // the pump then delivers it. Pumping first could return before there is anything to deliver.
    WorkThreads::pool()->waitForDone();
    UiTest::pump();
}

// One touch device for the whole process, made on the first call and shared by the viewer and the
// floor plan tests.
QPointingDevice* scanViewerFingers()
{
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Two rooms that share the wall at x = 1 and together cover the floor. The hall is 5 m by 6 m
// around (-1.5, 0), the office 3 m by 6 m around (2.5, 0); the tests aim at these centres and rely
// on the hall being the larger.
RoomPlanPtr scanViewerRooms()
{
    return RoomPlan::make({ScanRoom{"hall", "Hall", {{-4, -3}, {1, -3}, {1, 3}, {-4, 3}}, 0, 2.6},
                           ScanRoom{"office", "Office", {{1, -3}, {4, -3}, {4, 3}, {1, 3}}, 0, 2.6}});
}

// Keeps one viewer per test and records what its selection callback reports. The mouse helpers
// deliver their events synchronously, so a test can check the camera and the selections right
// after them.
class ScanViewerTest : public ::testing::Test {
protected:
    // Shows the viewer at 480 by 360, the size behind the fixed pixel positions in the tests;
    // (240, 180) is its centre. A further call replaces the viewer but keeps the recorded
    // selections.
    void make(std::shared_ptr<const ScanModel> model, RoomPlanPtr plan)
    {
        viewer = std::make_unique<ScanViewer>(std::move(model), std::move(plan), std::nullopt,
                                              [this](std::optional<QString> id) { selections.append(id); });
        viewer->resize(480, 360);
        viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons, quint64 time,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(type, at, viewer->mapToGlobal(at), button, buttons, modifiers);
        // The time is set by hand because the viewer tells a tap from a hold by the time between
        // press and release. A simulated 500 ms hold thus needs no waiting.
        e.setTimestamp(time);
        QApplication::sendEvent(viewer.get(), &e);
    }

    // Press, move along dx in steps, release after the given time.
    void click(QPointF at, double dx = 0, quint64 duration = 100, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, at, button, button, 1000, modifiers);
        // Moves in steps of at most 3 pixels: dx = 10 gives 3, 6, 9 and 10, and dx = 0 sends no
        // move at all. The last step is cut to dx, so the release comes where the last move ended.
        for (double moved = 0; moved < dx;) {
            moved = std::min(dx, moved + 3);
            send(QEvent::MouseMove, at + QPointF(moved, 0), Qt::NoButton, button, 1000 + duration / 2, modifiers);
        }
        send(QEvent::MouseButtonRelease, at + QPointF(dx, 0), button, Qt::NoButton, 1000 + duration, modifiers);
    }

    // Finds the widget position of a point in the scan with the current camera, so a result is out
    // of date once the view turns, pans or zooms. A point that cannot be projected gives (-1, -1),
    // outside the widget.
    QPointF screenOf(double x, double y, double z)
    {
        const auto p = viewer->camera().projection(QSizeF(viewer->size())).project(x, y, z);
        return p ? QPointF(p->x, p->y) : QPointF(-1, -1);
    }

    std::unique_ptr<ScanViewer> viewer;
    // One entry for each callback. An entry without a value means that the selection was cleared,
    // which differs from an empty list, where no callback came.
    QList<std::optional<QString>> selections;
};

} // namespace

TEST_F(ScanViewerTest, AShortClickSelectsTheRoomUnderItAndADragTurns)
{
    make(scanViewerFloor(), scanViewerRooms());
    EXPECT_FALSE(viewer->showWalls()) << "a meshed scan starts as the model with outlines";
    const QPointF office = screenOf(2.5, 0, 0);
    // Nine pixels of drift still count as a tap; the ten pixels further down do not. The two calls
    // pin the limit from both sides.
    click(office, 9);
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections.last(), "office");
    // Read after the tap, so that its nine pixels cannot enter the comparison below.
    const double yaw = viewer->camera().yaw();
    click(screenOf(-2, 0, 0), 10);
    EXPECT_EQ(selections.size(), 1) << "moved 10 pixels: a drag, no tap";
    // A drag to the right lowers the yaw by 0.008 a pixel, and all ten pixels count, including
    // those before the drag was recognised: 10 * 0.008 = 0.08.
    EXPECT_NEAR(viewer->camera().yaw(), yaw - 10 * 0.008, 1e-9);
    click(screenOf(-2, 0, 0), 0, 500);
    EXPECT_EQ(selections.size(), 1) << "held 500 ms: no tap";
    click(QPointF(4, 350));
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections.last(), std::nullopt) << "beside every room clears the selection";

    // The right button, or Shift, pans.
    const ScanVec3 target = viewer->camera().target();
    click(QPointF(240, 180), 30, 100, Qt::RightButton);
    EXPECT_GT((viewer->camera().target() - target).length(), 0.1);
    // A fresh reference after the first pan, so the Shift drag has to move the target by itself.
    const ScanVec3 panned = viewer->camera().target();
    click(QPointF(240, 180), 30, 100, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_GT((viewer->camera().target() - panned).length(), 0.1);

    const QImage shot = viewer->grab().toImage();
    const QRgb background = shot.pixel(2, 60);
    // Projected anew because the drags above have turned and panned the view.
    const QPoint centre = screenOf(-2, 0, 0).toPoint();
    EXPECT_NE(shot.pixel(centre), background) << "the floor and its room are drawn";
}

TEST_F(ScanViewerTest, WithoutRoomsClicksSelectNothing)
{
    make(scanViewerFloor(), RoomPlan::empty());
    click(QPointF(240, 180));
    // Without rooms there is no callback at all, not even the empty one that a click beside
    // existing rooms sends.
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_FALSE(viewer->findChild<QPushButton*>("viewer-walls")->isVisible());
    // The model is all there is to show here, so it stays on and its button cannot switch it off.
    EXPECT_FALSE(viewer->findChild<QPushButton*>("viewer-model")->isEnabled());
    EXPECT_TRUE(viewer->showModel());
}

TEST_F(ScanViewerTest, WalkStandsInTheLargestRoomAndResetReturnsToOrbit)
{
    make(scanViewerFloor(true), scanViewerRooms());
    EXPECT_TRUE(viewer->showWalls()) << "a point cloud with rooms starts as shaded rooms";
    EXPECT_FALSE(viewer->showModel());
    EXPECT_EQ(viewer->findChild<QPushButton*>("viewer-model")->text(), "Points");
    const double yaw = viewer->camera().yaw();
    QTest::mouseClick(viewer->findChild<QToolButton*>("viewer-walk"), Qt::LeftButton);
    ASSERT_TRUE(viewer->camera().walking());
    // The hall has 5 * 6 = 30 square metres against 18 for the office, so the eye stands at the
    // hall's centre, 1.6 m above the floor.
    EXPECT_NEAR((viewer->camera().walkEye() - ScanVec3{-1.5, 1.6, 0}).length(), 1e-9, 1e-6);
    EXPECT_DOUBLE_EQ(viewer->camera().pitch(), 0);
    // Entering the walk levels the view but keeps the heading, so the user goes on looking the
    // same way.
    EXPECT_DOUBLE_EQ(viewer->camera().yaw(), yaw);

    QTest::keyClick(viewer.get(), Qt::Key_W);
    // One key press is a single step of 0.3 m, unlike the pad, which moves by time.
    EXPECT_NEAR((viewer->camera().walkEye() - ScanVec3{-1.5, 1.6, 0}).length(), 0.3, 1e-9);

    auto* forward = viewer->findChild<QToolButton*>("pad-forward");
    ASSERT_TRUE(forward && forward->isVisible());
    // Held for a second (62 ticks of 16 ms): about 2 m ahead; releasing stops the repeat.
    auto* repeat = viewer->findChild<QTimer*>("viewer-move-repeat");
    ASSERT_NE(repeat, nullptr);
    const ScanVec3 before = viewer->camera().walkEye();
    QTest::mousePress(forward, Qt::LeftButton);
    EXPECT_TRUE(repeat->isActive());
    EXPECT_EQ(repeat->interval(), 16);
    EXPECT_EQ(viewer->camera().walkEye(), before) << "the first step comes one period after the press";
    // The ticks are fired by hand, so the distance follows from their number and not from how fast
    // the test runs.
    for (int tick = 0; tick < 62; ++tick) QMetaObject::invokeMethod(repeat, "timeout");
    QTest::mouseRelease(forward, Qt::LeftButton);
    EXPECT_FALSE(repeat->isActive()) << "releasing stops at once";
    const ScanVec3 walked = viewer->camera().walkEye() - before;
    // 2 m per second over 62 ticks of 0.016 s gives 1.984 m.
    EXPECT_NEAR(walked.length(), 62 * 2 * 0.016, 1e-9);
    EXPECT_NEAR(walked.y, 0, 1e-12);
    auto* turnLeft = viewer->findChild<QToolButton*>("pad-turn-left");
    const double heading = viewer->camera().yaw();
    QTest::mousePress(turnLeft, Qt::LeftButton);
    for (int tick = 0; tick < 10; ++tick) QMetaObject::invokeMethod(repeat, "timeout");
    QTest::mouseRelease(turnLeft, Qt::LeftButton);
    // Turning left raises the yaw by 1.6 per second: ten ticks give 10 * 1.6 * 0.016 = 0.256.
    EXPECT_NEAR(viewer->camera().yaw() - heading, 10 * 1.6 * 0.016, 1e-9);

    QTest::mouseClick(viewer->findChild<QPushButton*>("viewer-reset"), Qt::LeftButton);
    EXPECT_FALSE(viewer->camera().walking());
    EXPECT_FALSE(forward->isVisible());
    EXPECT_NEAR(viewer->camera().target().x, 0, 1e-9);
    // The orbit centres on the rooms' volume: halfway between the floor and 2.6 m is 1.3 m.
    EXPECT_NEAR(viewer->camera().target().y, 1.3, 1e-9);

    // Switching walls and points off leaves the outlines.
    QTest::mouseClick(viewer->findChild<QPushButton*>("viewer-walls"), Qt::LeftButton);
    // One click is enough to leave both off, because a point cloud with rooms started with its
    // points hidden.
    EXPECT_FALSE(viewer->showWalls());
    EXPECT_FALSE(viewer->showModel());
}

TEST_F(ScanViewerTest, TheAtlasIsDecodedAsideAndALateImageNeverReachesANewModel)
{
    make(scanViewerTextured("not a picture"), RoomPlan::empty());
    scanViewerDecoded();
    EXPECT_TRUE(viewer->modelPainter().atlasImage().isNull()) << "an undecodable atlas draws flat, without a message";

    const auto green = scanViewerTextured(scanViewerPng(Qt::green));
    viewer->setConfiguration(green, RoomPlan::empty(), std::nullopt);
    // Still decoding: the view is drawn flat and answers the pointer meanwhile.
    EXPECT_TRUE(viewer->modelPainter().atlasImage().isNull());
    const double yaw = viewer->camera().yaw();
    click(QPointF(240, 180), 12);
    EXPECT_NE(viewer->camera().yaw(), yaw);
    EXPECT_FALSE(viewer->grab().toImage().isNull());
    scanViewerDecoded();
    // Stops the test here if no image arrived, as the pixel check below needs one.
    ASSERT_FALSE(viewer->modelPainter().atlasImage().isNull());
    EXPECT_EQ(viewer->modelPainter().atlasImage().pixelColor(0, 0), QColor(Qt::green));

    // Replaced while decoding: the new model gets its own image, or none.
    viewer->setConfiguration(scanViewerTextured(scanViewerPng(Qt::blue)), RoomPlan::empty(), std::nullopt);
    // Both decodings can be finished before the event loop delivers either. The blue result must
    // be dropped even so, whichever worker ends first.
    viewer->setConfiguration(scanViewerTextured(scanViewerPng(Qt::red)), RoomPlan::empty(), std::nullopt);
    scanViewerDecoded();
    EXPECT_EQ(viewer->modelPainter().atlasImage().pixelColor(0, 0), QColor(Qt::red));
    viewer->setConfiguration(green, RoomPlan::empty(), std::nullopt);
    // The plain floor has no atlas and starts no decoding that could replace the green image, so a
    // late green result would show up here.
    viewer->setConfiguration(scanViewerFloor(), RoomPlan::empty(), std::nullopt);
    scanViewerDecoded();
    EXPECT_TRUE(viewer->modelPainter().atlasImage().isNull());

    // Closed before the decoding ends: the result touches nothing.
    viewer->setConfiguration(scanViewerTextured(scanViewerPng(Qt::yellow, 1500)), RoomPlan::empty(), std::nullopt);
    // The large picture keeps the worker busy for longer, so the viewer is likely gone before the
    // result comes. There is no expectation to check: the test passes if delivering the result
    // does no harm.
    viewer.reset();
    scanViewerDecoded();
}

TEST_F(ScanViewerTest, FingersTurnAndPinchButOnlyALoneQuickFingerTaps)
{
    make(scanViewerFloor(), scanViewerRooms());
    QPointingDevice* fingers = scanViewerFingers();
    const QPoint office = screenOf(2.5, 0, 0).toPoint();
    // Each touchEvent statement is sent as one touch event when it ends. Fingers that change
    // together must therefore share a statement, and a finger that merely rests is named with
    // stationary().
    QTest::touchEvent(viewer.get(), fingers).press(0, office);
    QTest::touchEvent(viewer.get(), fingers).release(0, office);
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections.last(), "office");

    // Two fingers never select, whether they lift together or one after the other.
    const QPoint beside = office + QPoint(4, 0);
    // The fingers are 4 pixels apart, both over the office, and neither moves. Neither distance
    // nor time rules out a tap here, only the second finger.
    QTest::touchEvent(viewer.get(), fingers).press(0, office);
    QTest::touchEvent(viewer.get(), fingers).stationary(0).press(1, beside);
    QTest::touchEvent(viewer.get(), fingers).release(0, office).release(1, beside);
    QTest::touchEvent(viewer.get(), fingers).press(0, office);
    QTest::touchEvent(viewer.get(), fingers).stationary(0).press(1, beside);
    QTest::touchEvent(viewer.get(), fingers).stationary(0).release(1, beside);
    EXPECT_TRUE(viewer->interacting()) << "one finger is still down";
    QTest::touchEvent(viewer.get(), fingers).release(0, office);
    EXPECT_EQ(selections.size(), 1);
    EXPECT_FALSE(viewer->interacting());

    // One finger turns the orbit view, and moving it is no tap.
    const double yaw = viewer->camera().yaw();
    QTest::touchEvent(viewer.get(), fingers).press(0, QPoint(200, 200));
    QTest::touchEvent(viewer.get(), fingers).move(0, QPoint(230, 200));
    QTest::touchEvent(viewer.get(), fingers).release(0, QPoint(230, 200));
    // A finger turns at the mouse's rate: 30 * 0.008 = 0.24.
    EXPECT_NEAR(viewer->camera().yaw(), yaw - 30 * 0.008, 1e-9);
    EXPECT_EQ(selections.size(), 1);

    // Pinching apart to twice the finger distance halves the orbit distance.
    const double distance = viewer->camera().distance();
    QTest::touchEvent(viewer.get(), fingers).press(0, QPoint(200, 180));
    QTest::touchEvent(viewer.get(), fingers).stationary(0).press(1, QPoint(280, 180));
    // The fingers go from 80 to 160 pixels apart while their midpoint stays at x = 240, so this is
    // a pure zoom by 2 without a pan.
    QTest::touchEvent(viewer.get(), fingers).move(0, QPoint(160, 180)).move(1, QPoint(320, 180));
    QTest::touchEvent(viewer.get(), fingers).release(0, QPoint(160, 180)).release(1, QPoint(320, 180));
    EXPECT_NEAR(viewer->camera().distance(), distance / 2, 1e-9);
    EXPECT_EQ(selections.size(), 1);

    // Walking, a finger on the move pad holds its button; the same pinch steps forward.
    QTest::mouseClick(viewer->findChild<QToolButton*>("viewer-walk"), Qt::LeftButton);
    auto* forward = viewer->findChild<QToolButton*>("pad-forward");
    const QPoint onForward = forward->mapTo(viewer.get(), QPoint(23, 23));
    QTest::touchEvent(viewer.get(), fingers).press(0, onForward);
    EXPECT_TRUE(viewer->findChild<QTimer*>("viewer-move-repeat")->isActive());
    EXPECT_FALSE(viewer->interacting()) << "the pad's finger is no gesture of the view";
    QTest::touchEvent(viewer.get(), fingers).release(0, onForward);
    EXPECT_FALSE(viewer->findChild<QTimer*>("viewer-move-repeat")->isActive());
    const ScanVec3 eye = viewer->camera().walkEye();
    const OrbitCamera::Basis basis = viewer->camera().basis();
    QTest::touchEvent(viewer.get(), fingers).press(0, QPoint(200, 180));
    QTest::touchEvent(viewer.get(), fingers).stationary(0).press(1, QPoint(280, 180));
    QTest::touchEvent(viewer.get(), fingers).stationary(0).move(1, QPoint(360, 180));
    QTest::touchEvent(viewer.get(), fingers).release(0, QPoint(200, 180)).release(1, QPoint(360, 180));
    const ScanVec3 step = viewer->camera().walkEye() - eye;
    // Moving one finger 80 px right: scale 2 ((2 - 1) * 4 m ahead) and the midpoint 40 px right.
    const double ahead = (step.x * basis.forward.x + step.z * basis.forward.z) /
                         std::hypot(basis.forward.x, basis.forward.z);
    EXPECT_NEAR(ahead, 4, 1e-9);
    // The midpoint's 40 pixels become 0.4 m sideways, 0.01 m a pixel. With 4 m ahead already
    // checked, the total length leaves exactly that much at right angles.
    EXPECT_NEAR(step.length(), std::hypot(4, 0.4), 1e-9);
}

TEST_F(ScanViewerTest, TheMovePadTakesTheSurfaceColourOfEachLook)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // Set before the viewer is built, so each pass starts with a viewer made under its own
        // look.
        applyDisplayTheme(look);
        make(scanViewerFloor(true), scanViewerRooms());
        QTest::mouseClick(viewer->findChild<QToolButton*>("viewer-walk"), Qt::LeftButton);
        UiTest::pump();
        const QImage shot = viewer->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/scan-viewer-walk-%1.png").arg(key(look));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        auto* forward = viewer->findChild<QToolButton*>("pad-forward");
        const QPoint inside = forward->mapTo(viewer.get(), QPoint(6, 23));
        // The grabbed image counts device pixels while the point is in widget units, hence the
        // factor on scaled displays.
        const QColor pad = shot.pixelColor(inside * shot.devicePixelRatio());
        const QColor surface = displayThemeOf(viewer.get()).scheme.surface;
        // 85 % of the surface colour over whatever the scene has there.
        for (const auto& [got, want] : {std::pair{pad.red(), surface.red()}, {pad.green(), surface.green()}, {pad.blue(), surface.blue()}})
            EXPECT_NEAR(got, want, 0.15 * 255 + 2) << key(look).toStdString();
        EXPECT_EQ(forward->toolTip(), "Forward");
    }
    // The loop ends on nvis, and without this line that look would stay set for the tests that
    // follow.
    applyDisplayTheme(ResolvedDisplay::night);
}

// The floor plan under fingers: a lone finger taps and drags as the mouse does; two fingers
// zoom about the point between them and never move a corner, also when one went down on it.
TEST(RoomPlanEditorFingers, OneFingerEditsAndTwoZoomAboutTheirMidpoint)
{
    int changes = 0;
    // The callback counts edits. Neither the reset below nor a selection may count, as the check
    // for 0 changes after the pinch shows.
    RoomEditController rooms([&changes] { ++changes; });
    rooms.reset(scanViewerRooms());
    RoomPlanEditor editor(&rooms, nullptr, true);
    editor.resize(600, 400);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QPointingDevice* fingers = scanViewerFingers();
    const QPoint inHall = editor.toScreen(-1.5, 0).toPoint();
    QTest::touchEvent(&editor, fingers).press(0, inHall);
    QTest::touchEvent(&editor, fingers).release(0, inHall);
    ASSERT_EQ(rooms.selectedId(), "hall") << "a finger's tap selects";

    // A copy, so a later edit of the plan cannot change what it is compared with.
    const ScanRoom before = *rooms.plan()->room("hall");
    const QPoint corner = editor.toScreen(-4, -3).toPoint();
    const QPoint beside = corner + QPoint(100, 0);
    const QPointF focal = (QPointF(corner) + QPointF(beside)) / 2;
    // The plan point under the midpoint. Zooming about the midpoint means that this point stays
    // under it.
    const QPointF world = editor.toWorld(focal);
    const double scale = editor.scale();
    QTest::touchEvent(&editor, fingers).press(0, corner);
    QTest::touchEvent(&editor, fingers).stationary(0).press(1, beside);
    // Each finger moves 50 pixels outwards, from 100 to 200 apart, which doubles the scale and
    // leaves the midpoint where it was. The first finger began on the hall's corner, so a drag
    // started too early would move that corner.
    QTest::touchEvent(&editor, fingers).move(0, corner - QPoint(50, 0)).move(1, beside + QPoint(50, 0));
    QTest::touchEvent(&editor, fingers).release(0, corner - QPoint(50, 0)).release(1, beside + QPoint(50, 0));
    EXPECT_NEAR(editor.scale(), 2 * scale, 1e-9);
    EXPECT_NEAR(editor.toWorld(focal).x(), world.x(), 1e-9);
    EXPECT_NEAR(editor.toWorld(focal).y(), world.y(), 1e-9);
    EXPECT_EQ(*rooms.plan()->room("hall"), before) << "two fingers move no corner";
    EXPECT_FALSE(rooms.canUndo());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(rooms.selectedId(), "hall") << "and are no tap";

    // One finger on a corner drags it onto the grid, one change.
    const QPoint from = editor.toScreen(-4, -3).toPoint();
    const QPoint to = editor.toScreen(-4.33, -3.21).toPoint();
    QTest::touchEvent(&editor, fingers).press(0, from);
    // A step on the way to the goal: several moves within one drag must still end as a single
    // change.
    QTest::touchEvent(&editor, fingers).move(0, from + QPoint(8, 8));
    QTest::touchEvent(&editor, fingers).move(0, to);
    QTest::touchEvent(&editor, fingers).release(0, to);
    const PlanPoint moved = rooms.plan()->room("hall")->outline[0];
    // Expected from the rounded pixel and not from -4.33, since toPoint() has already shifted the
    // goal a little. The y of toWorld() is the plan's z.
    EXPECT_NEAR(moved.x, RoomPlanEditor::roundToGrid(editor.toWorld(to).x()), 1e-9);
    EXPECT_NEAR(moved.z, RoomPlanEditor::roundToGrid(editor.toWorld(to).y()), 1e-9);
    EXPECT_TRUE(rooms.canUndo());
    EXPECT_EQ(changes, 1);
}
