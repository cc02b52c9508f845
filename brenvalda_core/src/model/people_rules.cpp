/*
 * Answers yes or no from the viewer's and the person's current data, changing nothing. Every rule
 * that takes a viewer refuses when there is none. Broader rules such as canAdminister and
 * canManageLogins feed the narrower ones, so loosening one of them widens all that call it.
 */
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
    // A role added to UserRole lands here, open to every people manager, unless it gets a case of
    // its own above.
    default:
        return viewer->canManagePeople();
    }
}

bool canGiveRight(const std::optional<Person>& viewer, Access right)
{
    if (!viewer || !viewer->canManagePeople()) return false;
    // Must stand before the removePeople test, which would otherwise refuse creators too.
    if (viewer->hasRole(UserRole::creator)) return true;
    if (right == Access::removePeople) return false;
    return PersonAccess::can(viewer->record(), right);
}

bool canAdminister(const std::optional<Person>& viewer)
{
    return viewer && (viewer->canManage() || viewer->canManagePeople());
}

bool canAddPeople(const std::optional<Person>& viewer) { return canAdminister(viewer); }

bool canChangeRecord(const std::optional<Person>& viewer, const QString& personId)
{
    return viewer && (viewer->id() == personId || canAdminister(viewer));
}

bool canSetActive(const std::optional<Person>& viewer, const Person& person)
{
    if (!canAdminister(viewer)) return false;
    if (!person.hasRole(UserRole::creator)) return true;
    // The viewer is read without a test because canAdminister has already refused an empty one.
    // With creators A and B, A can switch B but not A, so no creator switches off their own
    // account.
    return viewer->hasRole(UserRole::creator) && viewer->id() != person.id();
}

bool canChangeOfficeFields(const std::optional<Person>& viewer) { return viewer && viewer->canManagePeople(); }

bool canManageLogins(const std::optional<Person>& viewer) { return viewer && (viewer->isAdmin() || viewer->canManagePeople()); }

bool canChangeLogin(const std::optional<Person>& viewer, const Person& person)
{
    // Stations are refused here even to a creator.
    if (!canManageLogins(viewer) || person.isStation()) return false;
    const bool privileged = person.hasRole(UserRole::creator) || person.hasRole(UserRole::softwareSpecialist);
    return !privileged || viewer->hasRole(UserRole::creator);
}

bool canSignOut(const std::optional<Person>& viewer, const Person& person)
{
    // Unlike canChangeLogin, this holds back neither stations nor software specialists; only a
    // creator's sessions need a creator.
    return canManageLogins(viewer) && (!person.hasRole(UserRole::creator) || viewer->hasRole(UserRole::creator));
}

namespace {

// Only an explicit false makes a person inactive; a null or any other value counts as active.
bool peopleRulesActive(const Person& p) { return p.record()["active"] != Json(false); }

} // namespace

bool canSignIn(const std::optional<Person>& viewer, const Person& person)
{
    const auto active = peopleRulesActive;
    // These tests come before the comparison of ids, so a removed or inactive person is refused
    // even for their own account.
    if (!viewer || person.record().isDeleted() || !active(person)) return false;
    if (viewer->id() == person.id()) return true;
    return active(*viewer) && viewer->canManagePeople() &&
           (!person.hasRole(UserRole::creator) || viewer->hasRole(UserRole::creator));
}

bool canMailSignInLink(const std::optional<Person>& viewer, const Person& person)
{
    // canSignIn alone also accepts people acting for themselves; the tests before it narrow that
    // to active people managers, their own account included.
    return viewer && peopleRulesActive(*viewer) && viewer->canManagePeople() && canSignIn(viewer, person);
}

bool canSeeUnlistedContacts(const std::optional<Person>& viewer, const Person& person)
{
    return viewer && (viewer->id() == person.id() || viewer->isSecretary());
}

bool canActivateStations(const std::optional<Person>& viewer) { return viewer && viewer->hasRole(UserRole::creator); }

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
