#pragma once

#include "model/duty.h"
#include "model/record_lookup.h"

#include <optional>

namespace CrewWeight {

// The weight in kg of a crew entry: its own typed weight when set and different from the
// profile weight of its user, else that profile weight; nullopt when neither is known.
std::optional<double> kg(const RecordLookup& lookup, const CrewSlot& seat);

} // namespace CrewWeight
