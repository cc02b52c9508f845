#pragma once

// Preset routes: named, stored lists of route points (record type "presetRoute").

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/shift.h"
#include "duty/tasking.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class PresetRoute : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("presetRoute");

    // The trimmed "name"; "Route" when empty.
    QString name() const;
    QList<TaskPoint> points() const;
    QList<TaskPoint> landings() const { return TaskPoint::landings(points()); }
    // The point's LID, when it has one, and its route name, joined by a blank.
    static QString pointLabel(const TaskPoint& point);
    // Every point's label joined by " → ".
    QString label() const;
    // The planned departure of a preset flight when it is exactly "HH:MM"; "" otherwise.
    QString time() const;
    bool isSector() const { return text("level") == u"sector"; }
    bool isTrip() const { return text("level") == u"trip"; }
    QStringList sectorIds() const;
    // A sector's arrival LID; "" otherwise.
    QString lid() const;

    struct FieldOptions {
        QString note;
        bool preset = false;
        std::optional<QString> time;
        bool clearTime = false;
    };
    // The fields of a saved route or (with preset) a preset flight.
    static FieldChanges fields(const QString& name, const QList<TaskPoint>& points, const FieldOptions& options);
    static FieldChanges fields(const QString& name, const QList<TaskPoint>& points) { return fields(name, points, FieldOptions{}); }
    // A sector: the departure, the via points flown over, the arrival with its LID.
    static FieldChanges sectorFields(const QString& name, const TaskPoint& from, const TaskPoint& to, const QString& lid,
                                     const QList<TaskPoint>& via);
    static FieldChanges tripFields(const QString& name, const QList<PresetRoute>& sectors);
    // The sectors' points as one route: an arrival and the next departure at the same place
    // (within 0.0005 degrees) become one point carrying the arrival's LID.
    static QList<TaskPoint> joinSectors(const QList<PresetRoute>& sectors);
};

namespace PresetRouteLookups {

std::optional<PresetRoute> presetRoute(const RecordLookup& lookup, const std::optional<QString>& id);
// Not deleted, by name in lower case.
QList<PresetRoute> presetRoutes(const RecordLookup& lookup);
QList<PresetRoute> sectorRoutes(const RecordLookup& lookup);
QList<PresetRoute> tripRoutes(const RecordLookup& lookup);
// The trip's sectors that still exist, in flying order.
QList<PresetRoute> sectorsOf(const RecordLookup& lookup, const PresetRoute& trip);
// The route named by "routeId" of the first roster of the day for the activity (and shift,
// when given) that names an existing route.
std::optional<PresetRoute> rosterRoute(const RecordLookup& lookup, const QString& activityId, const QString& date,
                                       std::optional<Shift> shift = std::nullopt);

} // namespace PresetRouteLookups
