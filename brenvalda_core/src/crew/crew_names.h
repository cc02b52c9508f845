#pragma once

#include "model/duty.h"
#include "model/record_lookup.h"

#include <QString>

#include <optional>

// The name a crew slot prints as: the person's form name, else the name typed in the slot.
QString crewSlotName(const RecordLookup& lookup, const std::optional<CrewSlot>& slot);
