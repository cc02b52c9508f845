// The 3D view's camera: projection, near-plane clipping and the orbit and walk operations.

#include "scan/orbit_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A camera at the origin looking along -z (yaw 0, pitch 0), in walk mode at eye height 0.
OrbitCamera orbitCameraLookingDownZ()
{
    // Turning by the negated start angles brings both to zero. The walking eye is 1.6 above the
    // given floor, so a floor at -1.6 puts it at height 0.
    OrbitCamera camera;
    camera.orbit(-camera.yaw(), -camera.pitch());
    camera.walkTo(0, 0, -1.6);
    return camera;
}

} // namespace

TEST(OrbitCamera, NewCameraAndItsBasis)
{
    OrbitCamera camera;
    EXPECT_DOUBLE_EQ(camera.yaw(), 0.8);
    EXPECT_DOUBLE_EQ(camera.pitch(), 0.65);
    EXPECT_DOUBLE_EQ(camera.distance(), 15);
    EXPECT_FALSE(camera.walking());
    const OrbitCamera level = orbitCameraLookingDownZ();
    const auto b = level.basis();
    EXPECT_NEAR(b.forward.z, -1, 1e-12);
    EXPECT_NEAR(b.right.x, 1, 1e-12);
    EXPECT_NEAR(b.up.y, 1, 1e-12);
    camera.orbit(0, 10); // looking straight down: right falls back to +x
    EXPECT_DOUBLE_EQ(camera.pitch(), 1.5);
    // The step is added first and the sum then limited: 1.5 - 10 stops at -1.45. The range while
    // orbiting is not symmetric, and look() below has a narrower one of -1.4 to 1.4.
    camera.orbit(0, -10);
    EXPECT_DOUBLE_EQ(camera.pitch(), -1.45);
    camera.look(0, -10);
    EXPECT_DOUBLE_EQ(camera.pitch(), -1.4);
    camera.look(0, 10);
    EXPECT_DOUBLE_EQ(camera.pitch(), 1.4);
}

TEST(OrbitCamera, ProjectsFromTheNearPlaneOnAndClipsPolygonsThere)
{
    const OrbitCamera camera = orbitCameraLookingDownZ();
    const Projection p = camera.projection(QSizeF(200, 100));
    // Half the view height over the tangent of half the viewing angle. Walking uses 80 degrees, so
    // this is 50 / tan 40°, about 59.6; the orbit tests below use 25 degrees as the half angle.
    EXPECT_NEAR(p.focal, 50 / std::tan(40 * std::numbers::pi / 180), 1e-9);
    const auto centre = p.project(0, 0, -0.05);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->depth, 0.05, 1e-12);
    EXPECT_NEAR(centre->x, 100, 1e-9);
    EXPECT_NEAR(centre->y, 50, 1e-9);
    // The limit itself is still visible, and anything nearer gives no point. Clipping a polygon
    // cuts further out, at depth 0.1.
    EXPECT_FALSE(p.project(0, 0, -0.0499));
    const auto upRight = p.project(1, 1, -2);
    ASSERT_TRUE(upRight);
    EXPECT_GT(upRight->x, 100);
    EXPECT_LT(upRight->y, 50) << "screen y grows downwards";

    // Two corners in front, two behind: the visible corners and the crossings at depth 0.1.
    const QList<ScanVec3> quad{{-1, 0, -2}, {1, 0, -2}, {1, 0, 1}, {-1, 0, 1}};
    const QList<QPointF> clipped = p.projectClipped(quad);
    ASSERT_EQ(clipped.size(), 4);
    EXPECT_EQ(clipped[0], p.projectClipped({{-1, 0, -2}}).value(0));
    // At depth 0.1 a corner 1 to the side lands about 596 pixels from the centre, far outside the
    // view. The crossings follow the outline, so the right one comes before the left.
    const double crossingX = 100 + p.focal * 1 / 0.1;
    EXPECT_NEAR(clipped[2].x(), crossingX, 1e-6);
    EXPECT_NEAR(clipped[3].x(), 200 - crossingX, 1e-6);
    EXPECT_TRUE(p.projectClipped({{0, 0, 1}, {1, 0, 1}, {1, 1, 2}}).isEmpty());
}

TEST(OrbitCamera, ZoomsPansAndFitsInOrbitMode)
{
    OrbitCamera camera;
    // The distance is divided by the factor: 15 / 0.001 would be 15000 and is held at 500. Halving
    // from there passes 0.5 at the tenth step, and the remaining steps stay at that limit.
    camera.zoom(0.001);
    EXPECT_DOUBLE_EQ(camera.distance(), 500);
    for (int i = 0; i < 200; ++i) camera.zoom(2);
    EXPECT_DOUBLE_EQ(camera.distance(), 0.5);

    OrbitCamera centred;
    centred.zoomAt(QPointF(150, 100), QSizeF(300, 200), 2);
    EXPECT_NEAR(centred.distance(), 7.5, 1e-12);
    EXPECT_NEAR(centred.target().length(), 0, 1e-12) << "zooming at the centre keeps the target";

    // Zooming at a point keeps the scene point under it on the plane through the target.
    OrbitCamera aside;
    const QSizeF size(300, 200);
    const QPointF at(220, 60);
    const auto pointUnder = [&size](const OrbitCamera& c, QPointF s) {
        const auto b = c.basis();
        const double f = (size.height() / 2) / std::tan(c.fovRadians() / 2);
        // Screen y grows downwards, hence the minus on the up part. The forward part is exactly 1,
        // so t below equals the distance from the eye to the target.
        const ScanVec3 dir = b.forward + b.right * ((s.x() - size.width() / 2) / f) + b.up * (-(s.y() - size.height() / 2) / f);
        // The ray's crossing with the plane through the target facing the camera.
        const double t = b.forward.dot(c.target() - b.eye) / b.forward.dot(dir);
        return b.eye + dir * t;
    };
    const ScanVec3 before = pointUnder(aside, at);
    // The distance shrinks from 15 to about 8.8, so the target has to shift sideways for the same
    // scene point to stay under the cursor.
    aside.zoomAt(at, size, 1.7);
    EXPECT_NEAR((pointUnder(aside, at) - before).length(), 0, 1e-9);

    OrbitCamera panned;
    // Scene units per pixel at the target's distance, about 0.07 here. Dragging 10 pixels to the
    // right therefore moves the target about 0.7 to the left, and the scene follows the pointer.
    const double s = 15 * 2 * std::tan(25 * std::numbers::pi / 180) / 200;
    const auto b = panned.basis();
    panned.pan(size, 10, 0);
    EXPECT_NEAR((panned.target() - b.right * (-10 * s)).length(), 0, 1e-12);

    OrbitCamera point;
    // Starts in walk mode to show that fitting also returns to orbiting.
    point.walkTo(0, 0, 0);
    point.fit({2, 2, 2, 2, 2, 2});
    EXPECT_FALSE(point.walking());
    // A box without extent would give a distance of zero, so a radius of 1 is used: 1 / sin 25° *
    // 0.95 is about 2.25.
    EXPECT_NEAR(point.distance(), 1 / std::sin(25 * std::numbers::pi / 180) * 0.95, 1e-12);
    EXPECT_EQ(point.target(), (ScanVec3{2, 2, 2}));
}

TEST(OrbitCamera, WalksLevelAndReturnsToOrbitAhead)
{
    OrbitCamera camera;
    int notices = 0;
    camera.addListener([&notices] { ++notices; });
    camera.exitWalk();
    EXPECT_EQ(notices, 0) << "leaving a walk that never began changes nothing";

    // The arguments are x, z and the floor height, so the eye is at y = 1 + 1.6. The pitch is
    // levelled, while the heading is kept.
    camera.walkTo(3, 4, 1);
    EXPECT_EQ(camera.walkEye(), (ScanVec3{3, 2.6, 4}));
    EXPECT_DOUBLE_EQ(camera.pitch(), 0);
    EXPECT_DOUBLE_EQ(camera.yaw(), 0.8);
    camera.look(0, 1.2); // looking down steeply still walks level
    const ScanVec3 eye = camera.walkEye();
    camera.move(1, 0);
    const ScanVec3 step = camera.walkEye() - eye;
    EXPECT_DOUBLE_EQ(step.y, 0);
    EXPECT_NEAR(std::hypot(step.x, step.z), 1, 1e-12);
    EXPECT_NEAR(step.x, -std::sin(0.8), 1e-12);
    camera.move(0, 1); // a side step goes to the right
    const auto right = camera.basis().right;
    EXPECT_NEAR((camera.walkEye() - eye - step - right).length(), 0, 1e-12);
    const ScanVec3 before = camera.walkEye();
    camera.zoom(1.5);
    EXPECT_NEAR((camera.walkEye() - before).length(), 1, 1e-12) << "zooming in walk mode walks";

    OrbitCamera back;
    back.walkTo(1, 2, 0);
    // Read before leaving the walk, because exitWalk sets the pitch to 0.2 and so changes the
    // direction. The new target lies 15 ahead along the old, level one, at eye height.
    const auto forward = back.basis().forward;
    back.exitWalk();
    EXPECT_FALSE(back.walking());
    EXPECT_DOUBLE_EQ(back.pitch(), 0.2);
    EXPECT_NEAR((back.target() - (ScanVec3{1, 1.6, 2} + forward * 15)).length(), 0, 1e-12);
    EXPECT_NEAR(back.target().y, 1.6, 1e-12);
}
