#include "generic_mission.h"

#include "model/enum_table.h"

using EnumTable::row;

namespace {

struct MissionRow {
    const char* key;
    const char* activityId;
    const char* label;
    const char* title;
    const char* banner;
    const char* slug;
};

constexpr MissionRow missionRows[] = {
    {"freeFlight", "act-free-flight", "Free flight", "Free Flight Mission", "FREE FLIGHT", "free-flight"},
    {"training", "act-training", "Training", "Training", "TRAINING", "training"},
    {"ferryFlight", "act-ferry-flight", "Ferry flight", "Ferry flight", "FERRY FLIGHT", "ferry-flight"},
    {"maintenanceFlight", "act-maintenance-flight", "Maintenance flight", "Maintenance flight",
     "MAINTENANCE FLIGHT", "maintenance-flight"},
};

} // namespace

QString key(GenericMission kind) { return QString::fromLatin1(missionRows[row(kind)].key); }
QString label(GenericMission kind) { return QString::fromLatin1(missionRows[row(kind)].label); }
QString activityId(GenericMission kind) { return QString::fromLatin1(missionRows[row(kind)].activityId); }
QString title(GenericMission kind) { return QString::fromLatin1(missionRows[row(kind)].title); }
QString banner(GenericMission kind) { return QString::fromLatin1(missionRows[row(kind)].banner); }
QString slug(GenericMission kind) { return QString::fromLatin1(missionRows[row(kind)].slug); }

std::optional<GenericMission> tryParseGenericMission(QStringView key)
{
    return EnumTable::byKey(key, allGenericMissions, missionRows);
}

std::optional<GenericMission> GenericMissions::of(const Duty& duty) { return ofActivity(duty.activityId()); }

std::optional<GenericMission> GenericMissions::ofActivity(QStringView id)
{
    for (GenericMission kind : allGenericMissions)
        if (id == QLatin1StringView(missionRows[row(kind)].activityId)) return kind;
    return std::nullopt;
}
