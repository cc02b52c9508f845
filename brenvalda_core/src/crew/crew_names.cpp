/*
 * Finds the printed name of a crew slot; no slot, or neither a known person nor a typed name,
 * gives an empty string.
 */
#include "crew/crew_names.h"

#include "model/lookups.h"

QString crewSlotName(const RecordLookup& lookup, const std::optional<CrewSlot>& slot)
{
    if (!slot) return {};
    if (const auto p = Lookups::person(lookup, slot->userId)) return p->formName();
    return slot->name.value_or(QString());
}
