#pragma once

// The operation-centre mission a duty is flying, and the missions its Mission tab works.

#include "comms/comms.h"

#include <QStringList>

#include <optional>

class Duty;
class RecordLookup;

namespace MissionOfDuty {

// The first open mission of the last 72 hours taken for the duty; at now unless a moment is given.
std::optional<ChatMessage> currentMissionOf(const RecordLookup& lookup, const QString& dutyId,
                                            const std::optional<QDateTime>& now = std::nullopt);
// Every mission taken for the duty (the taking's duty, else the message's own "dutyId"),
// deleted ones left out, in store order: read from the duty's messages alone.
QList<ChatMessage> missionsTakenFor(const RecordLookup& lookup, const QString& dutyId);

} // namespace MissionOfDuty

namespace ActiveMission {

// First the open missions of the last 72 hours taken for the duty, then those of the last 24
// hours waiting at its base that nobody took; each without the excluded ids and the missions
// the duty declined. Empty without a duty; at now unless a moment is given.
QList<ChatMessage> activeMissionsFor(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                     const QStringList& excludedIds = {}, const std::optional<QDateTime>& now = std::nullopt);
std::optional<ChatMessage> activeMissionFor(const RecordLookup& lookup, const std::optional<Duty>& duty,
                                            const QStringList& excludedIds = {},
                                            const std::optional<QDateTime>& now = std::nullopt);

} // namespace ActiveMission
