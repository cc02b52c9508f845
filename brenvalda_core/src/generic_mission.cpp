/*
 * Looks up the fixed texts and the reserved activity id of a generic duty kind in one constant
 * table, and finds the kind again from an activity id by comparing it with those same table
 * entries.
 */
#include "generic_mission.h"

#include "model/enum_table.h"

namespace {

struct Row {
    const char* name;
    const char* activityId;
    const char* label;
    const char* title;
    const char* banner;
    const char* slug;
};
// The rows follow the order of the GenericMission enumerators, because rowOf picks a row from the
// kind alone and compares no name; a new kind needs its row at the matching place.
constexpr Row rows[] = {
    {"freeFlight", "act-free-flight", "Free flight", "Free Flight Mission", "FREE FLIGHT", "free-flight"},
    {"training", "act-training", "Training", "Training", "TRAINING", "training"},
    {"ferryFlight", "act-ferry-flight", "Ferry flight", "Ferry flight", "FERRY FLIGHT", "ferry-flight"},
    {"maintenanceFlight", "act-maintenance-flight", "Maintenance flight", "Maintenance flight",
     "MAINTENANCE FLIGHT", "maintenance-flight"},
};

const Row& rowOf(GenericMission kind) { return rows[EnumTable::row(kind)]; }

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
    // The comparison is exact: "act-training" gives training, while an empty id or one in another
    // case matches no row.
    for (GenericMission kind : allGenericMissions)
        if (activityId(kind) == id) return kind;
    return std::nullopt;
}
