/*
 * Keeps the camera's state and derives everything that is drawn from it. The state is yaw and
 * pitch, shared by both modes, plus a target and distance for orbiting and an eye position for
 * walking. basis() turns it into an eye and three axes, and projection() adds the focal length for
 * one viewport size. The methods that steer the camera change the state first and then notify the
 * listeners, who can ask for a fresh projection.
 */
#include "scan/orbit_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kOrbitCameraWalkFov = 80 * std::numbers::pi / 180;
constexpr double kOrbitCameraOrbitFov = 50 * std::numbers::pi / 180;

} // namespace

double ScanVec3::length() const { return std::sqrt(dot(*this)); }

std::optional<ProjectedPoint> Projection::project(double x, double y, double z) const
{
    const ScanVec3 v = ScanVec3{x, y, z} - eye;
    const double depth = forward.dot(v);
    if (depth < kNear) return std::nullopt;
    // Dividing by depth makes far things small. The vertical term is subtracted because up is
    // positive in the world while pixels grow downwards.
    return ProjectedPoint{depth, size.width() / 2 + focal * right.dot(v) / depth, size.height() / 2 - focal * up.dot(v) / depth};
}

QList<QPointF> Projection::projectClipped(const QList<ScanVec3>& polygon) const
{
    QList<ScanVec3> kept;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const ScanVec3& a = polygon[i];
        const ScanVec3& b = polygon[(i + 1) % polygon.size()];
        const double da = depthOf(a);
        const double db = depthOf(b);
        if (da >= kClipNear) kept.append(a);
        // The edge crosses the clip plane, so the crossing point is added. With depths -0.9 and
        // 1.1 the fraction is (0.1 + 0.9) / 2 = 0.5, the middle of the edge. kClipNear is larger
        // than kNear, so that project() does not reject these new points.
        if ((da >= kClipNear) != (db >= kClipNear)) kept.append(a + (b - a) * ((kClipNear - da) / (db - da)));
    }
    QList<QPointF> screen;
    for (const ScanVec3& p : kept)
        if (const auto s = project(p)) screen.append(QPointF(s->x, s->y));
    return screen;
}

int OrbitCamera::addListener(std::function<void()> listener)
{
    listeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void OrbitCamera::removeListener(int id) { listeners_.erase(id); }

void OrbitCamera::notify()
{
    // The loop runs over a copy, so a listener may add or remove listeners without breaking the
    // iteration.
    const auto copy = listeners_;
    for (const auto& [id, listener] : copy) listener();
}

double OrbitCamera::fovRadians() const { return walking_ ? kOrbitCameraWalkFov : kOrbitCameraOrbitFov; }

OrbitCamera::Basis OrbitCamera::basis() const
{
    // Yaw 0 and pitch 0 look along -z, which gives right = +x and up = +y.
    ScanVec3 forward{-std::sin(yaw_) * std::cos(pitch_), -std::sin(pitch_), -std::cos(yaw_) * std::cos(pitch_)};
    forward = forward * (1 / forward.length());
    const ScanVec3 eye = walking_ ? walkEye_ : target_ - forward * distance_;
    ScanVec3 right{-forward.z, 0, forward.x};
    const double len = right.length();
    // Looking straight up or down leaves right without a length; the x axis then stands in and
    // avoids a division by zero.
    right = len < 1e-6 ? ScanVec3{1, 0, 0} : right * (1 / len);
    return {forward, eye, right, right.cross(forward)};
}

Projection OrbitCamera::projection(QSizeF size) const
{
    const Basis b = basis();
    const double focal = (size.height() / 2) / std::tan(fovRadians() / 2);
    return Projection(b.eye, b.forward, b.right, b.up, size, focal);
}

void OrbitCamera::orbit(double dYaw, double dPitch)
{
    yaw_ += dYaw;
    // The limits stay short of a quarter turn (about 1.57), so the view cannot tip over the pole.
    pitch_ = std::clamp(pitch_ + dPitch, -1.45, 1.5);
    notify();
}

void OrbitCamera::look(double dYaw, double dPitch)
{
    yaw_ += dYaw;
    pitch_ = std::clamp(pitch_ + dPitch, -1.4, 1.4);
    notify();
}

void OrbitCamera::zoom(double factor)
{
    // Walking has no distance to change, so zooming becomes a step: factor 1.5 goes 1 metre
    // forward.
    if (walking_) return move((factor - 1) * 2, 0);
    distance_ = std::clamp(distance_ / factor, 0.5, 500.0);
    notify();
}

void OrbitCamera::zoomAt(QPointF point, QSizeF size, double factor)
{
    if (walking_) return move((factor - 1) * 2, 0);
    const Basis b = basis();
    const double focal = (size.height() / 2) / std::tan(fovRadians() / 2);
    const double a = (point.x() - size.width() / 2) / focal;
    const double c = -(point.y() - size.height() / 2) / focal;
    // The point under the cursor, on the plane through the target that faces the viewer.
    const ScanVec3 p = b.eye + (b.forward + b.right * a + b.up * c) * distance_;
    const double newDistance = std::clamp(distance_ / factor, 0.5, 500.0);
    // Moving the target by this share keeps p under the cursor. From distance 15 with factor 1.5
    // the new distance is 10 and k is 1/3. Using the clamped distance makes k 0 once a limit is
    // reached, so the target stops too.
    const double k = 1 - newDistance / distance_;
    target_ = target_ + (p - target_) * k;
    distance_ = newDistance;
    notify();
}

void OrbitCamera::pan(QSizeF size, double dx, double dy)
{
    const Basis b = basis();
    // Metres per pixel at the target's depth, so that the target plane follows the pointer
    // exactly.
    const double s = distance_ * 2 * std::tan(fovRadians() / 2) / size.height();
    target_ = target_ + (b.right * -dx + b.up * dy) * s;
    notify();
}

void OrbitCamera::moveWithoutNotice(double forwardStep, double sideStep)
{
    const Basis b = basis();
    double gx = b.forward.x;
    double gz = b.forward.z;
    const double len = std::hypot(gx, gz);
    // Only the ground direction counts, scaled to length 1, so looking down does not shorten a
    // step. A vertical view has no ground direction and uses -z.
    if (len < 1e-6) {
        gx = 0;
        gz = -1;
    } else {
        gx /= len;
        gz /= len;
    }
    walkEye_.x += gx * forwardStep - gz * sideStep;
    walkEye_.z += gz * forwardStep + gx * sideStep;
}

void OrbitCamera::move(double forwardStep, double sideStep)
{
    moveWithoutNotice(forwardStep, sideStep);
    notify();
}

void OrbitCamera::fit(const std::array<double, 6>& bounds)
{
    walking_ = false;
    target_ = {(bounds[0] + bounds[3]) / 2, (bounds[1] + bounds[4]) / 2, (bounds[2] + bounds[5]) / 2};
    const double r = std::max(1.0, ScanVec3{bounds[3] - bounds[0], bounds[4] - bounds[1], bounds[5] - bounds[2]}.length() / 2);
    // The distance at which a sphere of radius r just fills the orbit view, taken 5 % closer. A
    // box of 8 x 3 x 6 metres has r of about 5.22 and gives about 11.7.
    distance_ = r / std::sin(kOrbitCameraOrbitFov / 2) * 0.95;
    notify();
}

void OrbitCamera::walkTo(double x, double z, double floorY)
{
    walkEye_ = {x, floorY + 1.6, z};
    pitch_ = 0;
    walking_ = true;
    notify();
}

void OrbitCamera::exitWalk()
{
    if (!walking_) return;
    const Basis b = basis();
    // The target goes straight ahead of the walker at the old orbit distance, so the view
    // continues from the same place. The pitch is clamped only afterwards; a level view is raised
    // to 0.2 and then looks slightly down.
    target_ = walkEye_ + b.forward * distance_;
    pitch_ = std::clamp(pitch_, 0.2, 1.4);
    walking_ = false;
    notify();
}
