#include "medical/medical_rules.h"

#include "flight/flight_log.h"
#include "model/duty.h"
#include "model/lookups.h"

bool MedicalRules::archived(const std::optional<QString>& createdAt, const std::optional<QDateTime>& now)
{
    if (!createdAt) return false;
    const std::optional<QDateTime> created = FlightTime::parse(toJson(*createdAt));
    if (!created) return false;
    return created->msecsTo(now.value_or(QDateTime::currentDateTimeUtc())) >= 10LL * 86'400'000;
}

bool MedicalRules::canAccess(const std::optional<Person>& person, const std::optional<QString>& dutyId,
                             const RecordLookup& store, const std::optional<QString>& createdAt,
                             const std::optional<QDateTime>& now)
{
    if (!person) return false;
    if (person->canManagePeople()) return true;
    if (archived(createdAt, now)) return false;
    if (person->isSecretary()) return true;
    const std::optional<Duty> duty = Lookups::duty(store, dutyId);
    if (!duty || duty->isDeleted()) return false;
    const std::optional<CrewRole> role = duty->roleOf(person->id());
    return role == CrewRole::doctor || role == CrewRole::nurse;
}
