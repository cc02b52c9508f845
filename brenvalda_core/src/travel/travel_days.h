#pragma once

#include "model/field_changes.h"
#include "travel/travel.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;

// What a saved or removed trip changes in the day states.
struct TravelDayChanges {
    // ISO day → the changes of the record Ids::dayStatus(day).
    QMap<QString, FieldChanges> days;
    // The days the trip now marks travelling, sorted.
    QStringList painted;
};

namespace TravelLookups {

// Marks the traveller travelling on the trip's days that have no state yet, and clears the
// days the trip marked before that it no longer covers, unless another counted trip of the
// same person covers them. A day already travelling by hand or by another trip is never
// claimed. before is the trip as stored before the change (nullopt for a new trip), after
// the trip as stored now (nullopt when it was removed).
TravelDayChanges travelDayChanges(const RecordLookup& lookup, const std::optional<Trip>& before,
                                  const std::optional<Trip>& after);

} // namespace TravelLookups
