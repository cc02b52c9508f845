#pragma once

// The operation-centre mission a duty is flying.

#include "comms/comms.h"

#include <optional>

class RecordLookup;

namespace MissionOfDuty {

// The first open mission of the last 72 hours taken for the duty; at now unless a moment is given.
std::optional<ChatMessage> currentMissionOf(const RecordLookup& lookup, const QString& dutyId,
                                            const std::optional<QDateTime>& now = std::nullopt);

} // namespace MissionOfDuty
