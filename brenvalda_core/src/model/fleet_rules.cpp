/*
 * Answers each fleet permission question from the viewer's own rights, so a missing viewer is
 * refused, and the preset rule widens the administrators' rule instead of replacing it.
 */
#include "model/fleet_rules.h"

namespace FleetRules {

bool canChange(const std::optional<Person>& viewer) { return viewer && viewer->isAdmin(); }

bool canChangeCreatorFields(const std::optional<Person>& viewer) { return viewer && viewer->hasRole(UserRole::creator); }

bool canEditFplPreset(const std::optional<Person>& viewer) { return canChange(viewer) || (viewer && viewer->canManagePeople()); }

bool canChooseCatA(const std::optional<Person>& viewer) { return canChange(viewer); }

bool isFplPresetField(QStringView key) { return key.startsWith(u"fpl."); }

} // namespace FleetRules
