#include "comms/mission_of_duty.h"

#include "comms/comms_lookups.h"
#include "model/duty.h"

std::optional<ChatMessage> MissionOfDuty::currentMissionOf(const RecordLookup& lookup, const QString& dutyId,
                                                           const std::optional<QDateTime>& now)
{
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now, 72LL * 3600 * 1000))
        if (m.dutyId() == dutyId) return m;
    return std::nullopt;
}

namespace {

bool missionOfDutyDeclined(const ChatMessage& m, const QString& dutyId)
{
    return !m.record()[ChatMessage::declinedKey(dutyId)].is_null();
}

} // namespace

QList<ChatMessage> ActiveMission::activeMissionsFor(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                                    const QStringList& excludedIds, const std::optional<QDateTime>& now)
{
    QList<ChatMessage> out;
    if (!duty) return out;
    const QString id = duty->id();
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now, 72LL * 3600 * 1000))
        if (m.dutyId() == id && !excludedIds.contains(m.id()) && !missionOfDutyDeclined(m, id)) out << m;
    const QString base = duty->baseId();
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now)) {
        if (excludedIds.contains(m.id()) || missionOfDutyDeclined(m, id) || m.takenByUser() || m.dutyId() == id) continue;
        const std::optional<CocMission> mission = m.mission();
        if (mission && mission->baseId == base) out << m;
    }
    return out;
}

std::optional<ChatMessage> ActiveMission::activeMissionFor(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                                           const QStringList& excludedIds,
                                                           const std::optional<QDateTime>& now)
{
    const QList<ChatMessage> all = activeMissionsFor(lookup, duty, excludedIds, now);
    if (all.isEmpty()) return std::nullopt;
    return all.front();
}
