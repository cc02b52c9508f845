/*
 * Reads and writes stored routes, which come as plain routes, sectors and trips made of sectors.
 * The writers build on one another: sectorFields and tripFields prepare the points, let fields
 * make the common changes and then add the level. A trip keeps both the ids of its sectors and a
 * joined copy of their points, so a later change to a sector does not reach the trip's points by
 * itself. The lookups leave out deleted records, and the lists of sectors and trips keep the name
 * order of presetRoutes.
 */
#include "duty/preset_route.h"

#include "model/lookups.h"
#include "model/record_lookup.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QString PresetRoute::name() const
{
    const QString n = trimmed("name");
    return n.isEmpty() ? QStringLiteral("Route") : n;
}

QList<TaskPoint> PresetRoute::points() const
{
    QList<TaskPoint> out;
    // An entry that cannot be read as a point is skipped, so the route may have fewer points than
    // the stored list.
    for (const Json& item : record().list("points"))
        if (auto p = TaskPoint::fromJson(item)) out.append(*p);
    return out;
}

QString PresetRoute::pointLabel(const TaskPoint& point)
{
    return point.lid.isEmpty() ? point.routeName() : point.lid + u' ' + point.routeName();
}

QString PresetRoute::label() const
{
    QStringList parts;
    for (const TaskPoint& p : points()) parts.append(pointLabel(p));
    return parts.join(QStringLiteral(" → "));
}

QString PresetRoute::time() const
{
    // Two digits, a colon and two digits are required: "07:30" is returned, while "7:30" or a
    // value that is not text gives an empty time.
    static const QRegularExpression hhmm(QStringLiteral("^\\d{2}:\\d{2}$"));
    const QString t = record()["time"].is_string() ? text("time") : QString();
    return hhmm.match(t).hasMatch() ? t : QString();
}

QStringList PresetRoute::sectorIds() const
{
    QStringList out;
    for (const Json& item : record().list("sectorIds"))
        if (item.is_string()) out.append(toQString(item.as_string()));
    return out;
}

QString PresetRoute::lid() const
{
    const QList<TaskPoint> all = points();
    // The number of a sector sits on its last point, where sectorFields puts it.
    return isSector() && !all.isEmpty() ? all.back().lid : QString();
}

FieldChanges PresetRoute::fields(const QString& name, const QList<TaskPoint>& points, const FieldOptions& options)
{
    JsonArray stored;
    for (const TaskPoint& p : points) stored.push_back(p.toJson());
    FieldChanges out{{QStringLiteral("name"), toJson(name.trimmed())}, {QStringLiteral("points"), Json(std::move(stored))}};
    // An empty note is left out of the changes, so it does not overwrite a note already stored.
    if (!options.note.isEmpty()) out.set(QStringLiteral("note"), options.note);
    out.set(QStringLiteral("kind"), options.preset ? QStringLiteral("preset") : QStringLiteral("saved"));
    // A time is written only for a preset and then wins over clearTime. If neither branch applies,
    // the changes do not mention the time at all.
    if (options.preset && options.time) out.set(QStringLiteral("time"), *options.time);
    else if (options.clearTime) out.clear(QStringLiteral("time"));
    return out;
}

FieldChanges PresetRoute::sectorFields(const QString& name, const TaskPoint& from, const TaskPoint& to, const QString& lid,
                                       const QList<TaskPoint>& via)
{
    // Only the destination carries the number; any number on the start or on a point between is
    // removed. joinSectors relies on this where two sectors meet.
    QList<TaskPoint> points{from.withLid(QString())};
    for (TaskPoint p : via) {
        p = p.withLid(QString());
        p.via = true;
        points.append(p);
    }
    points.append(to.withLid(lid));
    return fields(name, points).set(QStringLiteral("level"), QStringLiteral("sector"));
}

FieldChanges PresetRoute::tripFields(const QString& name, const QList<PresetRoute>& sectors)
{
    QStringList ids;
    for (const PresetRoute& s : sectors) ids.append(s.id());
    return fields(name, joinSectors(sectors)).set(QStringLiteral("level"), QStringLiteral("trip")).set(QStringLiteral("sectorIds"), toJson(ids));
}

QList<TaskPoint> PresetRoute::joinSectors(const QList<PresetRoute>& sectors)
{
    QList<TaskPoint> out;
    for (const PresetRoute& sector : sectors)
        for (const TaskPoint& p : sector.points()) {
            // Neighbouring points less than 0.0005 degrees apart, about 55 m in latitude, count as
            // one place. A to B with number 1 joined with B to C with number 2 gives A, B (1), C
            // (2).
            if (!out.isEmpty() && std::abs(out.back().lat - p.lat) < 0.0005 && std::abs(out.back().lon - p.lon) < 0.0005) {
                // The first of the two points stays and takes the later one's number only if there
                // is one, so an arrival number survives the unnumbered start of the next sector.
                if (!p.lid.trimmed().isEmpty()) out.back() = out.back().withLid(p.lid);
                continue;
            }
            out.append(p);
        }
    return out;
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
        // Without a shift, a roster of either kind of shift may supply the route.
        if (roster.activityId() != activityId || (shift && roster.shift() != *shift)) continue;
        const QString routeId = roster.record().str("routeId").value_or(QString());
        if (routeId.isEmpty()) continue;
        // A roster whose route is deleted or not found is passed over, and the next matching
        // roster gets its chance.
        if (auto route = presetRoute(lookup, routeId)) return route;
    }
    return std::nullopt;
}

QList<PresetRoute> PresetRouteLookups::presetRoutes(const RecordLookup& lookup)
{
    QList<PresetRoute> out;
    for (const SyncRecord* rec : lookup.ofType(PresetRoute::recordType))
        if (!rec->isDeleted()) out.append(PresetRoute(*rec));
    // Character code by character code, as the stored names compare everywhere else.
    std::stable_sort(out.begin(), out.end(), [](const PresetRoute& a, const PresetRoute& b) {
        // Sorts by the shown name, so routes without a name stand under "route".
        return QString::compare(a.name().toLower(), b.name().toLower(), Qt::CaseSensitive) < 0;
    });
    return out;
}

QList<PresetRoute> PresetRouteLookups::sectorRoutes(const RecordLookup& lookup)
{
    QList<PresetRoute> out;
    for (const PresetRoute& r : presetRoutes(lookup))
        if (r.isSector()) out.append(r);
    return out;
}

QList<PresetRoute> PresetRouteLookups::tripRoutes(const RecordLookup& lookup)
{
    QList<PresetRoute> out;
    for (const PresetRoute& r : presetRoutes(lookup))
        if (r.isTrip()) out.append(r);
    return out;
}

QList<PresetRoute> PresetRouteLookups::sectorsOf(const RecordLookup& lookup, const PresetRoute& trip)
{
    QList<PresetRoute> out;
    // Follows the order of the trip's ids, and a sector flown twice appears twice. Ids that no
    // longer lead to a live sector are dropped, so the result can be shorter than sectorIds.
    for (const QString& id : trip.sectorIds())
        if (const auto r = presetRoute(lookup, id); r && r->isSector()) out.append(*r);
    return out;
}
