// The 3D view of a scan as a person uses it: drags turn and pan, a short click selects the room
// under it, "Walk" stands in a room, the move pad walks, "Reset view" frames everything again.
#include "scan/orbit_camera.h"
#include "scan/room_plan.h"
#include "scan/scan_model.h"
#include "scan/scan_model_painter.h"
#include "ui/base/scans/scan_viewer.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A floor 8 m by 6 m made of two grey triangles.
std::shared_ptr<const ScanModel> scanViewerFloor(bool pointCloud = false)
{
    auto m = std::make_shared<ScanModel>();
    m->positions = {-4, 0, -3, 4, 0, -3, 4, 0, 3, -4, 0, 3};
    m->colors = QByteArray(16, '\x80');
    if (!pointCloud) m->indices = QList<quint32>{0, 1, 2, 0, 2, 3};
    return m;
}

RoomPlanPtr scanViewerRooms()
{
    return RoomPlan::make({ScanRoom{"hall", "Hall", {{-4, -3}, {1, -3}, {1, 3}, {-4, 3}}, 0, 2.6},
                           ScanRoom{"office", "Office", {{1, -3}, {4, -3}, {4, 3}, {1, 3}}, 0, 2.6}});
}

class ScanViewerTest : public ::testing::Test {
protected:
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
        e.setTimestamp(time);
        QApplication::sendEvent(viewer.get(), &e);
    }

    // Press, move along dx in steps, release after the given time.
    void click(QPointF at, double dx = 0, quint64 duration = 100, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, at, button, button, 1000, modifiers);
        for (double moved = 0; moved < dx;) {
            moved = std::min(dx, moved + 3);
            send(QEvent::MouseMove, at + QPointF(moved, 0), Qt::NoButton, button, 1000 + duration / 2, modifiers);
        }
        send(QEvent::MouseButtonRelease, at + QPointF(dx, 0), button, Qt::NoButton, 1000 + duration, modifiers);
    }

    QPointF screenOf(double x, double y, double z)
    {
        const auto p = viewer->camera().projection(QSizeF(viewer->size())).project(x, y, z);
        return p ? QPointF(p->x, p->y) : QPointF(-1, -1);
    }

    std::unique_ptr<ScanViewer> viewer;
    QList<std::optional<QString>> selections;
};

} // namespace

TEST_F(ScanViewerTest, AShortClickSelectsTheRoomUnderItAndADragTurns)
{
    make(scanViewerFloor(), scanViewerRooms());
    EXPECT_FALSE(viewer->showWalls()) << "a meshed scan starts as the model with outlines";
    const QPointF office = screenOf(2.5, 0, 0);
    click(office, 9);
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections.last(), "office");
    const double yaw = viewer->camera().yaw();
    click(screenOf(-2, 0, 0), 10);
    EXPECT_EQ(selections.size(), 1) << "moved 10 pixels: a drag, no tap";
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
    const ScanVec3 panned = viewer->camera().target();
    click(QPointF(240, 180), 30, 100, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_GT((viewer->camera().target() - panned).length(), 0.1);

    const QImage shot = viewer->grab().toImage();
    const QRgb background = shot.pixel(2, 60);
    const QPoint centre = screenOf(-2, 0, 0).toPoint();
    EXPECT_NE(shot.pixel(centre), background) << "the floor and its room are drawn";
}

TEST_F(ScanViewerTest, WithoutRoomsClicksSelectNothing)
{
    make(scanViewerFloor(), RoomPlan::empty());
    click(QPointF(240, 180));
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_FALSE(viewer->findChild<QPushButton*>("viewer-walls")->isVisible());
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
    EXPECT_NEAR((viewer->camera().walkEye() - ScanVec3{-1.5, 1.6, 0}).length(), 1e-9, 1e-6);
    EXPECT_DOUBLE_EQ(viewer->camera().pitch(), 0);
    EXPECT_DOUBLE_EQ(viewer->camera().yaw(), yaw);

    QTest::keyClick(viewer.get(), Qt::Key_W);
    EXPECT_NEAR((viewer->camera().walkEye() - ScanVec3{-1.5, 1.6, 0}).length(), 0.3, 1e-9);

    auto* forward = viewer->findChild<QToolButton*>("pad-forward");
    ASSERT_TRUE(forward && forward->isVisible());
    const ScanVec3 before = viewer->camera().walkEye();
    QTest::mousePress(forward, Qt::LeftButton);
    QTest::qWait(200);
    QTest::mouseRelease(forward, Qt::LeftButton);
    const ScanVec3 released = viewer->camera().walkEye();
    EXPECT_GT((released - before).length(), 0.02);
    QTest::qWait(100);
    EXPECT_EQ(viewer->camera().walkEye(), released) << "releasing stops at once";

    QTest::mouseClick(viewer->findChild<QPushButton*>("viewer-reset"), Qt::LeftButton);
    EXPECT_FALSE(viewer->camera().walking());
    EXPECT_FALSE(forward->isVisible());
    EXPECT_NEAR(viewer->camera().target().x, 0, 1e-9);
    EXPECT_NEAR(viewer->camera().target().y, 1.3, 1e-9);

    // Switching walls and points off leaves the outlines.
    QTest::mouseClick(viewer->findChild<QPushButton*>("viewer-walls"), Qt::LeftButton);
    EXPECT_FALSE(viewer->showWalls());
    EXPECT_FALSE(viewer->showModel());
}

TEST_F(ScanViewerTest, AnUndecodableAtlasDrawsFlatAndALateImageNeverReachesANewModel)
{
    auto textured = std::make_shared<ScanModel>(*scanViewerFloor());
    textured->uvs = QList<float>{0, 0, 1, 0, 1, 1, 0, 1};
    textured->atlas = QByteArray("not a picture");
    make(textured, RoomPlan::empty());
    QTest::qWait(20);
    EXPECT_TRUE(viewer->modelPainter().atlasImage().isNull());

    QImage green(2, 2, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        green.save(&buffer, "PNG");
    }
    auto good = std::make_shared<ScanModel>(*textured);
    good->atlas = png;
    viewer->setConfiguration(good, RoomPlan::empty(), std::nullopt);
    viewer->setConfiguration(scanViewerFloor(), RoomPlan::empty(), std::nullopt); // replaced before decoding
    QTest::qWait(20);
    EXPECT_TRUE(viewer->modelPainter().atlasImage().isNull());
    viewer->setConfiguration(good, RoomPlan::empty(), std::nullopt);
    QTest::qWait(20);
    EXPECT_FALSE(viewer->modelPainter().atlasImage().isNull());
}
