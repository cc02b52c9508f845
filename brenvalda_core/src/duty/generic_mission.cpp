/*
 * Maps each generic duty kind to its fixed texts and its reserved activity, and back again. The
 * activity id is the link: dutyFields and dutyId write it into a new duty, and the lookups find
 * and classify duties by it. The "generic" field is written too, but the code here does not read
 * it back. One table holds the texts, and the small accessors read it by row.
 */
#include "duty/generic_mission.h"

#include "flight/flight_log.h"
#include "model/enum_table.h"
#include "model/ids.h"
#include "model/lookups.h"

#include <algorithm>

namespace {

struct GenericMissionRow {
    const char* name;
    const char* activityId;
    const char* label;
    const char* title;
    const char* banner;
    const char* slug;
};
// Rows follow the declaration order of GenericMission, because rowOf picks them by position. The
// name and the activity id end up in stored duties, so changing them cuts the tie to existing
// records; genericMissionOfActivity would no longer recognise those duties.
constexpr GenericMissionRow rows[] = {
    {"freeFlight", "act-free-flight", "Free flight", "Free Flight Mission", "FREE FLIGHT", "free-flight"},
    {"training", "act-training", "Training", "Training", "TRAINING", "training"},
    {"ferryFlight", "act-ferry-flight", "Ferry flight", "Ferry flight", "FERRY FLIGHT", "ferry-flight"},
    {"maintenanceFlight", "act-maintenance-flight", "Maintenance flight", "Maintenance flight",
     "MAINTENANCE FLIGHT", "maintenance-flight"},
};

const GenericMissionRow& rowOf(GenericMission kind) { return rows[EnumTable::row(kind)]; }

} // namespace

QString name(GenericMission kind) { return QString::fromLatin1(rowOf(kind).name); }
QString activityId(GenericMission kind) { return QString::fromLatin1(rowOf(kind).activityId); }
QString label(GenericMission kind) { return QString::fromLatin1(rowOf(kind).label); }
QString title(GenericMission kind) { return QString::fromLatin1(rowOf(kind).title); }
QString banner(GenericMission kind) { return QString::fromLatin1(rowOf(kind).banner); }
QString slug(GenericMission kind) { return QString::fromLatin1(rowOf(kind).slug); }

std::optional<GenericMission> genericMissionOf(const Duty& duty) { return genericMissionOfActivity(duty.activityId()); }

std::optional<GenericMission> genericMissionOfActivity(const QString& id)
{
    // The match is exact, so a duty with an ordinary activity yields no kind.
    for (GenericMission kind : allGenericMissions)
        if (activityId(kind) == id) return kind;
    return std::nullopt;
}

FieldChanges dutyFields(GenericMission kind, const QString& isoDate, const std::optional<QString>& createdBy,
                        const QDateTime& now)
{
    // The base is stored as an empty text, since no base roster owns the duty, and the shift is
    // fixed to "day" whatever the time of creation.
    FieldChanges out{
        {QStringLiteral("activityId"), toJson(activityId(kind))},
        {QStringLiteral("baseId"), toJson(QString())},
        {QStringLiteral("date"), toJson(isoDate)},
        {QStringLiteral("shift"), toJson(QStringLiteral("day"))},
        {QStringLiteral("generic"), toJson(name(kind))},
    };
    if (createdBy) out.set(QStringLiteral("createdBy"), toJson(*createdBy));
    out.set(QStringLiteral("createdAt"), FlightTime::isoUtcJson(now));
    out.set(QStringLiteral("_deleted"), Json(false));
    return out;
}

QString dutyId(GenericMission kind, const QString& isoDate, const QString& suffix)
{
    // For ferryFlight on date D with suffix x1 this gives duty:act-ferry-flight:D:ferryflight-x1.
    return QStringLiteral("duty:") + activityId(kind) + u':' + isoDate + u':' + name(kind).toLower() + u'-' + suffix;
}

QString newDutyId(GenericMission kind, const QString& isoDate) { return dutyId(kind, isoDate, newId()); }

QList<Duty> GenericMissionLookups::genericMissions(const RecordLookup& lookup, const GenericMissionsOptions& options)
{
    QList<Duty> out;
    for (GenericMission kind : allGenericMissions) {
        if (options.type && *options.type != kind) continue;
        // Duties come in kind by kind, with archived ones left out; the sort below merges the
        // kinds into one list.
        for (const Duty& duty : Lookups::duties(lookup, {.activityId = activityId(kind), .date = std::nullopt, .includeArchived = false}))
            if (!options.isoDate || duty.date() == *options.isoDate) out.append(duty);
    }
    // Compared as text, which follows time as long as the values share one ISO format. An id from
    // dutyId begins with "d", which ranks above digits, so duties without "createdAt" lead the
    // list.
    const auto created = [](const Duty& d) { return d.record().str("createdAt").value_or(d.id()); };
    std::stable_sort(out.begin(), out.end(), [&](const Duty& a, const Duty& b) { return created(a) > created(b); });
    return out;
}

std::optional<Activity> GenericMissionLookups::genericActivity(const RecordLookup& lookup, GenericMission kind)
{
    return Lookups::activity(lookup, activityId(kind));
}
