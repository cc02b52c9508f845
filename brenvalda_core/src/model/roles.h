#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class SyncRecord;

// The roles a person holds; each key is what the person's list field "roles" stores.
enum class UserRole {
    pilot,
    copilot,
    pilotOther,
    tcm,
    doctor,
    nurse,
    alpineRescuer,
    technician,
    fuelTechnician,
    secretary,
    safetyOffice,
    management,
    creator,
    softwareSpecialist,
    coc,
    station,
    other,
};

// The six crew seats of a duty (ordinal 0 to 5); the key is also stored in "crew." + key.
enum class CrewRole { commander, copilot, tcm, doctor, nurse, alpineRescuer };

// The team slots of a roster, stored in "team." + key.
enum class TeamSlot { captain, copilot, technician, medic, nurse, alpineRescuer, other };

// Named groups of user roles; the key is the group's name ("role:" + key in poll audiences).
enum class PeopleGroup {
    pilots,
    captain,
    copilot,
    technician,
    office,
    safetyOffice,
    management,
    nurse,
    medic,
    alpineRescuer,
    softwareSpecialist,
    coc,
};

// The roster categories a person belongs to ("rosterCategories").
enum class RosterCategory { flightCrew, medical, office, maintenance };

inline constexpr std::array allUserRoles{
    UserRole::pilot, UserRole::copilot, UserRole::pilotOther, UserRole::tcm, UserRole::doctor,
    UserRole::nurse, UserRole::alpineRescuer, UserRole::technician, UserRole::fuelTechnician,
    UserRole::secretary, UserRole::safetyOffice, UserRole::management, UserRole::creator,
    UserRole::softwareSpecialist, UserRole::coc, UserRole::station, UserRole::other,
};
inline constexpr std::array allCrewRoles{
    CrewRole::commander, CrewRole::copilot, CrewRole::tcm, CrewRole::doctor, CrewRole::nurse, CrewRole::alpineRescuer,
};
inline constexpr std::array allTeamSlots{
    TeamSlot::captain, TeamSlot::copilot, TeamSlot::technician, TeamSlot::medic,
    TeamSlot::nurse, TeamSlot::alpineRescuer, TeamSlot::other,
};
inline constexpr std::array allPeopleGroups{
    PeopleGroup::pilots, PeopleGroup::captain, PeopleGroup::copilot, PeopleGroup::technician,
    PeopleGroup::office, PeopleGroup::safetyOffice, PeopleGroup::management, PeopleGroup::nurse,
    PeopleGroup::medic, PeopleGroup::alpineRescuer, PeopleGroup::softwareSpecialist, PeopleGroup::coc,
};
inline constexpr std::array allRosterCategories{
    RosterCategory::flightCrew, RosterCategory::medical, RosterCategory::office, RosterCategory::maintenance,
};

QString key(UserRole role);
QString label(UserRole role);
std::optional<UserRole> tryParseUserRole(QStringView key);
// The crew seats a role may take, in seat order: pilot commander; pilotOther commander and
// copilot; copilot copilot; tcm, doctor, nurse and alpineRescuer their own seat; others none.
QList<CrewRole> seats(UserRole role);
// creator and softwareSpecialist.
bool isPrivileged(UserRole role);
// The roles named in a person record's list field "roles", in stored order; keys that name
// no role are left out.
QList<UserRole> userRolesOf(const SyncRecord& person);

QString key(CrewRole role);
QString label(CrewRole role);
// The print label in capitals with a colon ("COMMANDER:").
QString formLabel(CrewRole role);
// The crew title ("Captain" for commander).
QString title(CrewRole role);
int ordinal(CrewRole role);
std::optional<CrewRole> tryParseCrewRole(QStringView key);

QString key(TeamSlot slot);
QString label(TeamSlot slot);
std::optional<TeamSlot> tryParseTeamSlot(QStringView key);
// The crew role of a slot; other has none.
std::optional<CrewRole> crewRole(TeamSlot slot);
// The user roles that may fill the slot (offered by the person picker); empty for other.
QList<UserRole> userRoles(TeamSlot slot);
// The slots whose crew role is in the list, in slot order, and other always.
QList<TeamSlot> teamSlotsOf(const QList<CrewRole>& crewRoles);

QString key(PeopleGroup group);
QString label(PeopleGroup group);
QString pluralLabel(PeopleGroup group);
std::optional<PeopleGroup> tryParsePeopleGroup(QStringView key);
QList<UserRole> userRoles(PeopleGroup group);
// Whether any of the roles belongs to the group.
bool inGroup(const QList<UserRole>& roles, PeopleGroup group);

QString key(RosterCategory category);
QString label(RosterCategory category);
std::optional<RosterCategory> tryParseRosterCategory(QStringView key);
