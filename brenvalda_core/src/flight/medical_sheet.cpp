/*
 * Builds patient summary ids, reads summary fields with their fallbacks, and collects one duty's
 * summaries through the record index.
 */
#include "flight/medical_sheet.h"

#include "flight/flight_log.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"

QString MedicalSummary::idFor(const QString& scope, int patientNo)
{
    return QStringLiteral("medsum:") + scope + u':' + QString::number(patientNo);
}

int MedicalSummary::patientNo() const { return static_cast<int>(record().whole("patientNo").value_or(1)); }

std::optional<double> MedicalSummary::ageYears() const
{
    // The test is for presence, not value, so an override of 0 still wins over "ageYears".
    if (const auto age = record().real("ageOverride")) return age;
    return record().real("ageYears");
}

std::optional<QDateTime> MedicalSummary::recoveredAt() const { return FlightTime::parse(record()["recoveredAt"]); }

std::optional<double> MedicalSummary::standardKg(const QString& sex)
{
    if (sex == u"M") return 96;
    if (sex == u"F") return 78;
    return std::nullopt;
}

QList<MedicalSummary> MedicalSummaries::medicalSummaries(const RecordLookup& lookup, const std::optional<QString>& dutyId)
{
    QList<MedicalSummary> out;
    if (!dutyId) return out;
    static const RecordIndexSpec& byDuty = RecordIndexSpec::field(MedicalSummary::recordType, QStringLiteral("dutyId"));
    // Deleted records drop out here, and the duty id is compared again on the record itself
    // instead of relying on the index alone.
    for (const SyncRecord* rec : lookup.indexed(byDuty, *dutyId))
        if (!rec->isDeleted() && rec->str("dutyId") == *dutyId) out.append(MedicalSummary(*rec));
    // A summary without a readable number sorts as patient 1 of its mission.
    sortByKey(out, [](const MedicalSummary& s) { return std::pair(s.missionId(), s.patientNo()); });
    return out;
}
