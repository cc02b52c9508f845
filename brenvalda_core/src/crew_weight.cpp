/*
 * Picks one crew seat's weight in kg; a missing user or profile weight leaves the seat's own typed
 * weight, if set.
 */
#include "crew_weight.h"

#include "model/lookups.h"

std::optional<double> CrewWeight::kg(const RecordLookup& lookup, const CrewSlot& seat)
{
    const auto person = Lookups::person(lookup, seat.userId);
    const std::optional<double> profile = person ? person->weight() : std::nullopt;
    std::optional<double> own;
    if (seat.weight && seat.weight->toDouble() != profile) own = seat.weight->toDouble();
    return own ? own : profile;
}
