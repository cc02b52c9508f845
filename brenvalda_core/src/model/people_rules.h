#pragma once

// Who may change what of a person: the rules of the person administration and of its role and
// rights trees. Screens use them to enable controls; the company server refuses by them.

#include "model/access.h"
#include "model/person.h"

#include <optional>

namespace PeopleRules {

// May give or take the role: nobody without a viewer; creator and softwareSpecialist only a
// viewer holding the role creator; station nobody; every other role a holder of managePeople.
bool canGiveRole(const std::optional<Person>& viewer, UserRole role);
// May give or take the right: nobody without managePeople; a creator every right; anyone else
// never removePeople, and any other right only when holding it.
bool canGiveRight(const std::optional<Person>& viewer, Access right);
// Has the administration page of people: the office (secretary, safety office and the
// administrators) and every holder of managePeople.
bool canAdminister(const std::optional<Person>& viewer);
// Adds people: whoever has the administration page.
bool canAddPeople(const std::optional<Person>& viewer);
// The plain fields of a person's record (weight, photo, other names…), those no rule of their
// own keeps: the person themself, and whoever has the administration page.
bool canChangeRecord(const std::optional<Person>& viewer, const QString& personId);
// May switch the person's account active or inactive: whoever has the page; for a person who
// holds the role creator only another creator.
bool canSetActive(const std::optional<Person>& viewer, const Person& person);
// The fields of a person that the people managers keep: roster categories and colour, the
// terminal staff mark, the rights, the place in the people chart, the travel desk mark.
bool canChangeOfficeFields(const std::optional<Person>& viewer);
// Sets the logins of people (a password, a login by e-mail) and signs them out: the people
// managers and the administrators.
bool canManageLogins(const std::optional<Person>& viewer);
// The person's login: the login of a creator or software specialist opens their account, so
// only a creator sets it; a station login is changed on its own card.
bool canChangeLogin(const std::optional<Person>& viewer, const Person& person);
// Ends every session of the person; a creator's only by a creator.
bool canSignOut(const std::optional<Person>& viewer, const Person& person);
// Gives a one-time sign-in code or link for the person's account: to the person themself, and
// from an active people manager; a creator's only from a creator. Never for a removed or
// inactive person.
bool canSignIn(const std::optional<Person>& viewer, const Person& person);
// Mails the person a link that signs the program in: an active people manager, to whom
// canSignIn gives the person's sign-in.
bool canMailSignInLink(const std::optional<Person>& viewer, const Person& person);
// Sees the phone and the private e-mail the person did not make public: the person themself
// and the office (Person::isSecretary).
bool canSeeUnlistedContacts(const std::optional<Person>& viewer, const Person& person);
// Activates a station login or gives it a new password: a creator.
bool canActivateStations(const std::optional<Person>& viewer);
// May remove the person: a holder of removePeople, never on their own record.
bool canRemove(const std::optional<Person>& viewer, const QString& personId);
// The person's roster wishes ("pref.mustOff", "pref.preferOff"): the person themself, and
// whoever edits the roster (manageBases), who marks them on the roster board.
bool isRosterWish(QStringView key);
bool canSetRosterWishes(const std::optional<Person>& viewer, const QString& personId);

} // namespace PeopleRules
