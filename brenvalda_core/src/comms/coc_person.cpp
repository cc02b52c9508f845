#include "comms/coc_person.h"

#include "model/access.h"
#include "model/person.h"

namespace CocPerson {

bool isCoc(const Person& person) { return person.hasRole(UserRole::coc); }

bool isCocOnly(const Person& person)
{
    const QList<UserRole> roles = person.roles();
    return !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](UserRole r) { return r == UserRole::coc; });
}

bool canUseCoc(const Person& person) { return isCoc(person) || person.canManagePeople(); }

bool canOpenCocView(const Person& person) { return canUseCoc(person) || PersonAccess::can(person.record(), Access::pageCoc); }

bool canActFor(const Person& person, const Person& other)
{
    return person.canManagePeople() && isCoc(other) && other.active() && !other.isDeleted();
}

QString cocRegionId(const Person& person) { return person.record().str("cocRegion").value_or(QString()); }

bool isAlpineCentre(const Person& person) { return isCoc(person) && person.record().str("cocKind") == u"alpine"; }

} // namespace CocPerson
