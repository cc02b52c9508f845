#pragma once

// Whom a shared station login stands in for: the people at its helicopter or base who may ask it
// to sign on their behalf.

#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace StationRules {

// The user ids of the crew of the active duties on the station's helicopter, else of the crew on
// duty at its base; empty for a login that is no station. The moment is now when absent.
QStringList onDuty(const RecordLookup& lookup, const Person& person, const std::optional<QDateTime>& time = std::nullopt);

} // namespace StationRules
