/*
 * Reads the preset route that a roster record names, and writes flights, legs and the shift's
 * route through a RecordLookup, which holds the state. paintFlightPlan plans or removes one day's
 * flight under an id that paintedFlightId derives from route, helicopter and day, so painting the
 * same day again meets the same record. addRouteToFlightPlan leaves the choice of legs to
 * TaskingRules::addRoute, and setRoute patches the roster record of the shift itself.
 */
#include "roster/roster_route.h"

#include "model/day_status.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "util/dates.h"
#include "util/json.h"

#include <QRegularExpression>

namespace RosterRoute {

std::optional<QString> idOf(const Roster& roster)
{
    const std::optional<QString> id = roster.record().str("routeId");
    // The raw value is checked as well, so a routeId stored as another JSON type counts as no
    // route.
    if (!id || id->isEmpty() || !roster.record()["routeId"].is_string()) return std::nullopt;
    return id;
}

std::optional<PresetRoute> routeOf(const RecordLookup& lookup, const std::optional<Roster>& roster)
{
    if (!roster) return std::nullopt;
    return PresetRouteLookups::presetRoute(lookup, idOf(*roster));
}

// The date goes in unchanged: route "r:1" and helicopter "h.2" on day D give
// "tasking:roster-r_1-h_2-D". Changing this format would cut the brush off from the flights it has
// already painted.
QString paintedFlightId(const QString& routeId, const QString& helicopterId, const QString& date)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]"));
    QString r = routeId;
    QString h = helicopterId;
    r.replace(other, QStringLiteral("_"));
    h.replace(other, QStringLiteral("_"));
    return QStringLiteral("tasking:roster-") + r + u'-' + h + u'-' + date;
}

std::optional<QString> timeOf(const PresetRoute& route)
{
    static const QRegularExpression hhmm(QStringLiteral("^\\d\\d:\\d\\d$"));
    const std::optional<QString> t = route.record().str("time");
    if (!t || !hhmm.match(*t).hasMatch()) return std::nullopt;
    return t;
}

std::optional<QString> paintFlightPlan(RecordLookup& lookup, const QString& date, const PresetRoute& route,
                                       const std::optional<QString>& helicopterId, BrushMode mode, const QDateTime& now)
{
    if (!helicopterId || helicopterId->isEmpty()) return std::nullopt;
    const QString id = paintedFlightId(route.id(), *helicopterId, date);
    const SyncRecord* existing = lookup.get(id);
    if (mode == BrushMode::remove) {
        // A flight that has appliedAt is kept. Removal comes before the day checks, so a past day
        // or a maintenance day can still be painted out.
        if (existing && !existing->isDeleted() && !existing->has("appliedAt")) lookup.remove(Tasking::recordType, id);
        return std::nullopt;
    }
    if (date < todayIso(now)) return QStringLiteral("that day is over");
    if (const auto status = DayStatusLookups::dayStatus(lookup, date);
        status && !status->isDeleted() && status->inMaintenance(*helicopterId))
        return QStringLiteral("in maintenance that day");
    const QList<TaskPoint> points = route.points();
    if (points.isEmpty()) return QStringLiteral("the flight has no route");
    // A live flight is left as it stands; a missing or deleted one is written below.
    if (existing && !existing->isDeleted()) return std::nullopt;
    const std::optional<QDate> day = tryParseIsoDay(date);
    if (!day) return std::nullopt;
    const std::optional<QString> time = timeOf(route);
    QDateTime planned(*day, time ? QTime::fromString(*time, QStringLiteral("HH:mm")) : QTime(0, 0), now.timeZone());
    // A day and time that form no valid moment in the zone of now fall back to midnight of that
    // day.
    if (!planned.isValid()) planned = QDateTime(*day, QTime(0, 0), now.timeZone());
    FieldChanges fields = FieldChanges::fromJson(Tasking::fields(*helicopterId, points, !time, planned));
    fields.set(QStringLiteral("presetRouteId"), route.id());
    // The id is the same after a removal, so the old record must be undeleted in this patch or the
    // planned flight would stay deleted.
    if (existing && existing->isDeleted()) fields.set(QStringLiteral("_deleted"), false);
    lookup.patch(Tasking::recordType, id, fields);
    return std::nullopt;
}

int addRouteToFlightPlan(RecordLookup& lookup, const Duty& duty, const PresetRoute& route, const QDateTime& now)
{
    const TaskingRules::AddedRoute added = TaskingRules::addRoute(
        lookup, [&lookup](const QString& type, const QString& id, const FieldChanges& changes) { lookup.patch(type, id, changes); },
        duty, route.points(), now);
    return static_cast<int>(added.legIds.size());
}

void setRoute(RecordLookup& lookup, const Activity& activity, const QString& date, Shift shift,
              const std::optional<QString>& routeId)
{
    const QString id = Ids::roster(activity.id(), date, key(shift));
    FieldChanges patch = Roster::keyFields(activity, date, shift);
    // A route chosen for a removed shift brings the shift back; else the row would go on
    // saying there is no route.
    if (const SyncRecord* existing = lookup.get(id); existing && existing->isDeleted() && routeId)
        patch.set(QStringLiteral("_deleted"), false);
    // Clearing writes an explicit null, since a field left out of the patch would not be changed
    // by it.
    patch.set(QStringLiteral("routeId"), routeId ? Json(toJson(*routeId)) : Json());
    lookup.patch(Roster::recordType, id, patch);
}

} // namespace RosterRoute
