/*
 * Reads stored route records leniently: list entries that do not parse as points are dropped, and
 * an id yields a route only if its record exists, has the right type and is not deleted. The
 * roster search resolves ids through that same check, so a roster naming an unusable route is
 * passed over and the next one is tried.
 */
#include "line/preset_route.h"

#include "model/lookups.h"
#include "model/record_lookup.h"

QString PresetRoute::name() const
{
    const QString n = trimmed("name");
    return n.isEmpty() ? QStringLiteral("Route") : n;
}

QList<TaskPoint> PresetRoute::points() const
{
    QList<TaskPoint> out;
    for (const Json& item : record().list("points"))
        if (auto p = TaskPoint::fromJson(item)) out.append(*p);
    return out;
}

QString PresetRoute::pointLabel(const TaskPoint& point)
{
    return point.lid.isEmpty() ? point.routeName() : point.lid + u' ' + point.routeName();
}

std::optional<PresetRoute> PresetRouteLookups::presetRoute(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    if (!rec || rec->type != PresetRoute::recordType || rec->isDeleted()) return std::nullopt;
    return PresetRoute(*rec);
}

std::optional<PresetRoute> PresetRouteLookups::rosterRoute(const RecordLookup& lookup, const QString& activityId,
                                                           const QString& date, std::optional<Shift> shift)
{
    for (const Roster& roster : Lookups::rostersOn(lookup, date)) {
        // Without a shift, rosters of every shift that day qualify, and the first with a usable
        // route wins.
        if (roster.activityId() != activityId || (shift && roster.shift() != *shift)) continue;
        const QString routeId = roster.record().str("routeId").value_or(QString());
        if (routeId.isEmpty()) continue;
        if (auto route = presetRoute(lookup, routeId)) return route;
    }
    return std::nullopt;
}
