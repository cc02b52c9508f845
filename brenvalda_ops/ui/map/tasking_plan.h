#pragma once

// The route being drawn on the operational map: idle, a "Fly to" for one helicopter, or free
// planning of a route to save. Every operation that changes the plan emits changed() once.

#include "duty/tasking.h"
#include "model/geo_point.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Base;
class PresetRoute;
class RecordLookup;
class Repo;

class TaskingPlan : public QObject {
    Q_OBJECT

public:
    // Fills the LID of a point that has none, given the point before it.
    using LidResolver = std::function<TaskPoint(const TaskPoint& point, const std::optional<TaskPoint>& previous)>;

    explicit TaskingPlan(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QString>& helicopterId() const { return helicopterId_; }
    QList<TaskPoint> points() const { return points_; }
    qsizetype count() const { return points_.size(); }
    bool freePlanning() const { return freePlanning_; }
    bool active() const { return helicopterId_.has_value() || freePlanning_; }
    bool planning() const { return freePlanning_ && !helicopterId_; }
    const std::optional<QDateTime>& when() const { return when_; }
    bool anyTime() const { return anyTime_; }
    const std::optional<QString>& picking() const { return picking_; }
    const std::optional<QString>& editingTaskingId() const { return editingTaskingId_; }
    const std::optional<QString>& editingRouteId() const { return editingRouteId_; }

    void setLidResolver(LidResolver resolver) { lidResolver_ = std::move(resolver); }

    void start(const QString& helicopterId);
    void startPlanning();
    void stop();
    void edit(const Tasking& tasking);
    void editRoute(const QString& routeId, const QList<TaskPoint>& points);
    void load(const QList<TaskPoint>& points);
    void add(const TaskPoint& point);
    void insert(qsizetype index, const TaskPoint& point);
    void replaceWith(const QList<TaskPoint>& points);
    void setDeparture(const TaskPoint& point);
    void setDestination(const TaskPoint& point);
    // A toggle: picking the target already set clears it.
    void pick(const std::optional<QString>& target);
    // `to` is the final index of the moved point.
    void move(qsizetype from, qsizetype to);
    void removeAt(qsizetype index);
    void undo() { removeAt(points_.size() - 1); }
    void setLid(qsizetype index, const QString& text);
    void setWhen(const std::optional<QDateTime>& when, bool anyTime = false);
    void setHelicopter(const QString& helicopterId);
    // Hands a new point over as the pick target says: departure, destination, else appended
    // (one point per "point" pick).
    void planPoint(const TaskPoint& point);

    // Where inserting the point lengthens the route least; 0 only when strictly cheaper than
    // appending and every segment.
    static qsizetype bestInsertIndex(const QList<TaskPoint>& points, const GeoPoint& point);

Q_SIGNALS:
    void changed();

private:
    TaskPoint recognised(const TaskPoint& point, const std::optional<TaskPoint>& previous) const;
    void startIfIdle();

    std::optional<QString> helicopterId_;
    QList<TaskPoint> points_;
    bool freePlanning_ = false;
    LidResolver lidResolver_;
    std::optional<QDateTime> when_;
    bool anyTime_ = false;
    std::optional<QString> picking_;
    std::optional<QString> editingTaskingId_;
    std::optional<QString> editingRouteId_;
};

// A route point for a base at the given position: named and linked through the base's landing
// site when the lookup holds it, else by the base's name.
TaskPoint baseTaskPoint(const Base& base, const GeoPoint& position, const RecordLookup* lookup);

// The route point for a position: the nearest landing site or base within 300 m, else the bare
// position.
TaskPoint taskPointAt(const RecordLookup& lookup, const GeoPoint& position);

struct SentTasking {
    QString id;
    bool isNew = true;
};

// Writes the plan as a tasking record (new, or the three-field edit of the tasking being
// edited) and stops the plan. New taskings carry their sender and sending time so that the
// lists and the day's expected flights can place them. Throws std::invalid_argument without a
// helicopter or points.
SentTasking sendTasking(Repo& repo, TaskingPlan& plan, const QDateTime& now);

// The message shown after sending.
QString sentTaskingMessage(const QString& registration, qsizetype pointCount,
                           const std::optional<QDateTime>& when, bool anyTime);

// The planning bar's main button label: "Send", "Plan" or "Save", with the point count from
// two points on.
QString taskingSendLabel(bool hasHelicopter, bool editing, bool hasTime, qsizetype pointCount);
