#pragma once

// The rooms of a scanned building: outlines in the model's ground plane (x, z in metres) with
// floor and ceiling heights, their JSON form, and the plane geometry that editing them needs.
// Plans and rooms are immutable: every edit gives a new plan, so earlier plans can be kept
// for undo as they are.

#include "util/json.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct PlanPoint {
    double x = 0;
    double z = 0;
    bool operator==(const PlanPoint&) const = default;
};

// A height that is present and no number.
class RoomPlanFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScanRoom {
    QString id;
    QString name;
    QList<PlanPoint> outline;
    double floorY = 0;
    double ceilingY = 2.7;

    double area() const;
    PlanPoint centroid() const;
    bool contains(double x, double z) const;

    static std::optional<ScanRoom> fromJson(const Json& value);
    JsonObject toJson() const;

    bool operator==(const ScanRoom&) const = default;
};

namespace RoomGeometry {

double polygonArea(const QList<PlanPoint>& points);
PlanPoint centroid(const QList<PlanPoint>& points);
bool pointInPolygon(const QList<PlanPoint>& points, double x, double z);
// The union of two outlines traced on a 5 cm grid; the convex hull when they do not meet, or
// when together they span more than about 100 m by 100 m.
QList<PlanPoint> unionOutline(const QList<PlanPoint>& a, const QList<PlanPoint>& b);
// The largest boundary loop of the filled cells (row after row, cell = columns * row + column).
QList<PlanPoint> traceOutline(const QList<bool>& cells, int columns, int rows, double x0, double z0);
QList<PlanPoint> simplifyPolygon(const QList<PlanPoint>& points, double epsilon);
QList<PlanPoint> convexHull(const QList<PlanPoint>& points);

} // namespace RoomGeometry

class RoomPlan;
using RoomPlanPtr = std::shared_ptr<const RoomPlan>;

// Operations answer shared pointers so that "the same plan" can be told from "an equal plan":
// merge answers the very plan it was called on when it cannot join.
class RoomPlan : public std::enable_shared_from_this<RoomPlan> {
public:
    static RoomPlanPtr make(QList<ScanRoom> rooms = {});
    static RoomPlanPtr empty() { return make(); }

    // The empty plan for anything but an object with a "rooms" array; rooms that cannot be
    // read are left out. RoomPlanFormatError for a height that is no number.
    static RoomPlanPtr fromJson(const Json& value);
    JsonObject toJson() const;

    const QList<ScanRoom>& rooms() const { return rooms_; }
    const ScanRoom* room(const QString& id) const;
    // The smallest room holding the point; the earlier of equal ones.
    const ScanRoom* roomAt(double x, double z) const;

    RoomPlanPtr translate(const QString& id, double dx, double dz) const;
    RoomPlanPtr movePoint(const QString& id, int index, double x, double z) const;
    RoomPlanPtr insertPointAfter(const QString& id, int index) const;
    RoomPlanPtr removePoint(const QString& id, int index) const;
    RoomPlanPtr addRectangle(double x, double z) const;
    RoomPlanPtr remove(const QString& id) const;
    RoomPlanPtr merge(const QString& id, const QString& other) const;
    RoomPlanPtr setHeights(const QString& id, std::optional<double> floorY, std::optional<double> ceilingY) const;
    RoomPlanPtr rename(const QString& id, const QString& name) const;

    explicit RoomPlan(QList<ScanRoom> rooms) : rooms_(std::move(rooms)) {}

private:
    template <typename Change>
    RoomPlanPtr replaced(const QString& id, Change change) const;

    QList<ScanRoom> rooms_;
};
