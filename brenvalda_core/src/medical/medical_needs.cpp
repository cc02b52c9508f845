/*
 * Works out how many patients a mission has to account for, and which announced ones still lack a
 * summary record.
 */
#include "medical/medical_needs.h"

#include "comms/comms.h"
#include "flight/medical_sheet.h"
#include "model/record_lookup.h"

#include <algorithm>

QString MedicalNeeds::noPatientKey(const QString& scope) { return QStringLiteral("noPatient.") + scope; }

bool MedicalNeeds::noPatientSaid(const SyncRecord* duty, const QString& scope)
{
    if (!duty) return false;
    const Json& mark = (*duty)[noPatientKey(scope)];
    // Only a stored true counts; other types read as not said.
    return mark.is_bool() && mark.as_bool();
}

// A recorded patient outweighs the statement that there was none. Nothing announced or recorded
// still gives 1; announced 3 with 1 recorded gives 3.
int MedicalNeeds::due(bool noPatientSaid, std::optional<int> announced, int recorded)
{
    if (recorded == 0 && (noPatientSaid || announced == 0)) return 0;
    return std::max(recorded, std::max(announced.value_or(1), 1));
}

QList<int> MedicalNeeds::announcedToCreate(const RecordLookup& lookup, const ChatMessage& mission, const QString& dutyId)
{
    QList<int> out;
    if (const std::optional<QString> taken = mission.dutyId(); taken && *taken != dutyId) return out;
    const std::optional<CocMission> sheet = mission.mission();
    const int announced = sheet ? sheet->patients.value_or(0) : 0;
    if (announced < 1 || noPatientSaid(lookup.get(dutyId), mission.id())) return out;
    // Each number is checked by itself, so gaps are filled: with 3 announced and only 2 present,
    // the result is 1 and 3.
    for (int n = 1; n <= std::min(announced, maxAnnouncedPatients); ++n)
        if (!lookup.get(MedicalSummary::idFor(mission.id(), n))) out.append(n);
    return out;
}
