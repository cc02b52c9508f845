#pragma once

#include "model/duty.h"
#include "model/field_changes.h"
#include "model/linked.h"
#include "model/record_lookup.h"

#include <QHash>

#include <optional>

// The weight of a crew seat: a weight typed for the day, else the person's profile weight. A
// typed weight equal to the profile weight is not stored, so the seat keeps following the
// profile.
namespace CrewWeight {

// The profile weight (linked), the typed weight when it differs (own), and the source
// "<full name>'s profile" ("" without a person).
Linked<double> of(const RecordLookup& lookup, const CrewSlot& seat);
// The weight in kg of a crew entry: its own typed weight when set and different from the
// profile weight of its user, else that profile weight; nullopt when neither is known.
std::optional<double> kg(const RecordLookup& lookup, const CrewSlot& seat);
// The seat with the typed weight, or without one when it equals the profile weight.
CrewSlot withTyped(const RecordLookup& lookup, const CrewSlot& seat, const std::optional<double>& typed);
// For every duty, archived ones included, the seats of the user that hold the given weight
// typed, without it: after a profile change from that weight they follow the new one.
QHash<QString, FieldChanges> followPatches(const RecordLookup& lookup, const QString& userId,
                                           const std::optional<double>& weight);

} // namespace CrewWeight
