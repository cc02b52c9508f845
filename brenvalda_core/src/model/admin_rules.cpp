/*
 * Answers each access question from the viewer's role or right; without a viewer the answer is no,
 * as the optional is tested first.
 */
#include "model/admin_rules.h"

#include "model/access.h"

namespace AdminRules {

bool canSeeServers(const std::optional<Person>& viewer) { return viewer && viewer->hasRole(UserRole::creator); }

bool canSeeActivity(const std::optional<Person>& viewer)
{
    return viewer && PersonAccess::can(viewer->record(), Access::seeActivity);
}

bool canMakeSampleData(const std::optional<Person>& viewer) { return viewer && viewer->hasRole(UserRole::creator); }

} // namespace AdminRules
