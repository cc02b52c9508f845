#include "model/people_rules.h"

namespace PeopleRules {

bool canGiveRole(const std::optional<Person>& viewer, UserRole role)
{
    if (!viewer) return false;
    switch (role) {
    case UserRole::creator:
    case UserRole::softwareSpecialist:
        return viewer->hasRole(UserRole::creator);
    case UserRole::station:
        return false;
    default:
        return viewer->canManagePeople();
    }
}

bool canGiveRight(const std::optional<Person>& viewer, Access right)
{
    if (!viewer || !viewer->canManagePeople()) return false;
    if (viewer->hasRole(UserRole::creator)) return true;
    if (right == Access::removePeople) return false;
    return PersonAccess::can(viewer->record(), right);
}

bool canAdminister(const std::optional<Person>& viewer)
{
    return viewer && (viewer->canManage() || viewer->canManagePeople());
}

bool canSetActive(const std::optional<Person>& viewer, const Person& person)
{
    if (!canAdminister(viewer)) return false;
    if (!person.hasRole(UserRole::creator)) return true;
    return viewer->hasRole(UserRole::creator) && viewer->id() != person.id();
}

bool canRemove(const std::optional<Person>& viewer, const QString& personId)
{
    return viewer && viewer->canRemovePeople() && viewer->id() != personId;
}

bool isRosterWish(QStringView key) { return key == u"pref.mustOff" || key == u"pref.preferOff"; }

bool canSetRosterWishes(const std::optional<Person>& viewer, const QString& personId)
{
    return viewer && (viewer->id() == personId || viewer->canManageBases());
}

} // namespace PeopleRules
