#pragma once

// The camera of the software 3D view of a scan: orbiting a centre or walking at eye height,
// and the per-frame perspective projection it gives (world: metres, y up, ground x/z).

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <functional>
#include <map>
#include <optional>

struct ScanVec3 {
    double x = 0;
    double y = 0;
    double z = 0;
    ScanVec3 operator+(const ScanVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ScanVec3 operator-(const ScanVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ScanVec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const ScanVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    ScanVec3 cross(const ScanVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const;
    bool operator==(const ScanVec3&) const = default;
};

struct ProjectedPoint {
    double depth = 0; // metres along the view direction
    double x = 0;     // viewport pixels, y grows downwards
    double y = 0;
};

class Projection {
public:
    static constexpr double kNear = 0.05;
    static constexpr double kClipNear = 0.1;

    Projection(ScanVec3 eye, ScanVec3 forward, ScanVec3 right, ScanVec3 up, QSizeF size, double focal)
        : eye(eye), forward(forward), right(right), up(up), size(size), focal(focal)
    {
    }

    // None for a point less than kNear in front of the eye.
    std::optional<ProjectedPoint> project(double x, double y, double z) const;
    std::optional<ProjectedPoint> project(const ScanVec3& p) const { return project(p.x, p.y, p.z); }
    // The polygon clipped at depth kClipNear, then projected; empty when wholly behind.
    QList<QPointF> projectClipped(const QList<ScanVec3>& polygon) const;
    double depthOf(const ScanVec3& p) const { return forward.dot(p - eye); }

    ScanVec3 eye;
    ScanVec3 forward;
    ScanVec3 right;
    ScanVec3 up;
    QSizeF size;
    double focal;
};

class OrbitCamera {
public:
    struct Basis {
        ScanVec3 forward;
        ScanVec3 eye;
        ScanVec3 right;
        ScanVec3 up;
    };

    int addListener(std::function<void()> listener);
    void removeListener(int id);
    // Listeners hear this too when something outside the camera changes what it shows.
    void notify();

    double yaw() const { return yaw_; }
    double pitch() const { return pitch_; }
    double distance() const { return distance_; }
    ScanVec3 target() const { return target_; }
    bool walking() const { return walking_; }
    ScanVec3 walkEye() const { return walkEye_; }
    double fovRadians() const;
    Basis basis() const;

    Projection projection(QSizeF size) const;
    void orbit(double dYaw, double dPitch);
    void look(double dYaw, double dPitch);
    void zoom(double factor);
    void zoomAt(QPointF point, QSizeF size, double factor);
    void pan(QSizeF size, double dx, double dy);
    void move(double forwardStep, double sideStep);
    // Minimum x, y, z then maximum x, y, z; leaves walk mode.
    void fit(const std::array<double, 6>& bounds);
    void walkTo(double x, double z, double floorY);
    void exitWalk();

private:
    void moveWithoutNotice(double forwardStep, double sideStep);

    double yaw_ = 0.8;
    double pitch_ = 0.65; // positive looks down
    double distance_ = 15;
    ScanVec3 target_;
    bool walking_ = false;
    ScanVec3 walkEye_{0, 1.6, 0};
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
};
