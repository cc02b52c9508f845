#include "comms/mission_of_duty.h"

#include "comms/comms_lookups.h"

std::optional<ChatMessage> MissionOfDuty::currentMissionOf(const RecordLookup& lookup, const QString& dutyId,
                                                           const std::optional<QDateTime>& now)
{
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now, 72LL * 3600 * 1000))
        if (m.dutyId() == dutyId) return m;
    return std::nullopt;
}
