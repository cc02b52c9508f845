#pragma once

// Two OFP legs that are one flight cut in two (a landing and a take-off within minutes, the
// same people on board) are joined into the first; the caller writes the changes on the first
// leg and deletes the second.

#include "model/field_changes.h"
#include "model/leg.h"

namespace LegMerge {

// The second leg takes off 0 to 3 minutes after the first lands (over midnight counts) with
// the same adults, children and infants.
bool suggest(const Leg& first, const Leg& second);
// The first leg's changes: "to", then "landing" and "blockOn" when the second has them,
// "landings", "night" only when the second was flown at night, and "merged".
FieldChanges values(const Leg& first, const Leg& second);

} // namespace LegMerge
