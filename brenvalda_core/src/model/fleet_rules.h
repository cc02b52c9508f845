#pragma once

// Who may change the fleet: helicopters, helicopter types, other aircraft and simulators.
// Screens use these to enable controls; the company server refuses by them.

#include "model/person.h"

#include <QStringView>

#include <optional>

namespace FleetRules {

// Changes the fleet: the administrators (creator, software specialist).
bool canChange(const std::optional<Person>& viewer);
// The fields the creator alone keeps: a helicopter's kits, a type's valid combinations.
bool canChangeCreatorFields(const std::optional<Person>& viewer);
// A helicopter's flight-plan preset: the administrators, and the people managers, who may
// change nothing else of a helicopter.
bool canEditFplPreset(const std::optional<Person>& viewer);
// The Category A procedure chosen per helicopter type on a landing site: fleet data, the
// administrators'.
bool canChooseCatA(const std::optional<Person>& viewer);
// A field of the flight-plan preset ("fpl.speed", "fpl.endurance"…).
bool isFplPresetField(QStringView key);

} // namespace FleetRules
