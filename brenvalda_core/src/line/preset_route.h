#pragma once

// Preset routes: named, stored lists of route points (record type "presetRoute").

#include "model/entity.h"
#include "model/shift.h"
#include "duty/tasking.h"

#include <QList>
#include <QString>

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
};

namespace PresetRouteLookups {

std::optional<PresetRoute> presetRoute(const RecordLookup& lookup, const std::optional<QString>& id);
// The route named by "routeId" of the first roster of the day for the activity (and shift,
// when given) that names an existing route.
std::optional<PresetRoute> rosterRoute(const RecordLookup& lookup, const QString& activityId, const QString& date,
                                       std::optional<Shift> shift = std::nullopt);

} // namespace PresetRouteLookups
