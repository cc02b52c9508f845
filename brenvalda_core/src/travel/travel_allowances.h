#pragma once

#include "model/number.h"
#include "model/roles.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Person;
class RecordLookup;

namespace TravelAllowances {

// Every role but creator and coc, in declared order.
QList<UserRole> roles();

} // namespace TravelAllowances

namespace TravelLookups {

// Role key → allowance per trip, from the settings field "travelAllowances" in stored order;
// pilot 150 and copilot 125 when the field is no map.
QList<std::pair<QString, Number>> travelAllowancePresets(const RecordLookup& lookup);
// The largest preset among the person's roles (the first of equal ones).
std::optional<Number> travelAllowancePreset(const RecordLookup& lookup, const std::optional<Person>& person);

} // namespace TravelLookups
