#include "medical/medical_rules.h"

#include "flight/flight_log.h"
#include "model/duty.h"
#include "model/lookups.h"

#include <algorithm>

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

bool MedicalSigning::isContentKey(const QString& key)
{
    return key != u"createdAt" && key != u"signedAt" && key != u"signedBy" && key != u"_deleted";
}

FieldChanges MedicalSigning::afterWrite(const SyncRecord* before, const SyncRecord& after, const QStringList& changedKeys,
                                        const QDateTime& now)
{
    FieldChanges out;
    if (after.isDeleted()) return out;
    const Json stamp = FlightTime::isoUtcJson(now);
    // Retention runs from the first creation time; a later one sent by another device is put back.
    if (before && before->has("createdAt") && before->str("createdAt") != after.str("createdAt"))
        out.set(QStringLiteral("createdAt"), before->str("createdAt").value_or(QString()));
    else if (!after.has("createdAt"))
        out.set(QStringLiteral("createdAt"), stamp);
    const bool signerChanged = changedKeys.contains(QStringLiteral("signedBy"));
    if (signerChanged && after.has("signedBy")) {
        if (!changedKeys.contains(QStringLiteral("signedAt")) || !after.has("signedAt"))
            out.set(QStringLiteral("signedAt"), stamp);
        return out;
    }
    const bool wasSigned = after.has("signedAt") || after.has("signedBy") || (before && before->has("signedAt"));
    const bool contentChanged = std::any_of(changedKeys.begin(), changedKeys.end(), isContentKey);
    if (wasSigned && (contentChanged || signerChanged)) {
        if (after.has("signedAt")) out.clear(QStringLiteral("signedAt"));
        if (after.has("signedBy")) out.clear(QStringLiteral("signedBy"));
    }
    return out;
}
