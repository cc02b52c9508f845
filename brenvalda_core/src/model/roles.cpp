/*
 * Ties the role, seat, slot, group and category enums to their stored keys and display texts, and
 * works out which roles fit which seats. Each enum has a table that key() and label() read at
 * row(value) and the tryParse functions search by key. Seating rests on seats() and the slot
 * table: userRoles(TeamSlot) and teamSlotsOf() are derived from them, so a change there reaches
 * both. People groups are listed on their own in userRoles(PeopleGroup) and don't follow the
 * seats.
 */
#include "model/roles.h"

#include "model/enum_table.h"
#include "model/sync_record.h"

namespace {

// The key is stored data: after renaming one, userRolesOf() would no longer recognise the role in
// records that hold the old text.
struct UserRoleRow {
    const char* key;
    const char* label;
};
// The rows stand in the order of the enum's values, as in the other tables here; a new role needs
// its row at the same place. Keys can't be derived from the enumerators: pilotOther is
// "pilot_other", but softwareSpecialist keeps its capital.
constexpr UserRoleRow userRoleRows[] = {
    {"pilot", "Captain"},
    {"copilot", "Co-pilot"},
    {"pilot_other", "Pilot"},
    {"tcm", "HEMS technical crew (TCM)"},
    {"doctor", "Medic (doctor)"},
    {"nurse", "Nurse"},
    {"alpine_rescuer", "Alpine rescuer"},
    {"technician", "Mechanical technician"},
    {"fuel_technician", "Fuel technician"},
    {"secretary", "Operations office"},
    {"safety_office", "Safety office"},
    {"management", "Management"},
    {"creator", "Creator"},
    {"softwareSpecialist", "Software specialist"},
    {"coc", "OC operator"},
    {"station", "Base / helicopter / terminal login"},
    {"other", "Other"},
};

// One seat has several wordings by use: tcm is "HEMS technical crew" as label but "Technician" as
// title.
struct CrewRoleRow {
    const char* key;
    const char* label;
    const char* formLabel;
    const char* title;
};
constexpr CrewRoleRow crewRoleRows[] = {
    {"commander", "Commander", "COMMANDER:", "Captain"},
    {"copilot", "Co-pilot", "CO-PILOT:", "Co-pilot"},
    {"tcm", "HEMS technical crew", "HEMS TECHNICAL CREW:", "Technician"},
    {"doctor", "Doctor", "DOCTOR:", "Medic"},
    {"nurse", "Nurse", "NURSE:", "Nurse"},
    {"alpine_rescuer", "Alpine rescuer", "ALPIN RESCUER:", "Alpine rescuer"},
};

// Links a slot to the seat it fills, since the two go by different keys: the slot "captain" is the
// seat "commander", and "medic" is "doctor". A slot key therefore can't be parsed as a crew role
// in general.
struct TeamSlotRow {
    const char* key;
    const char* label;
    std::optional<CrewRole> crewRole;
};
// A slot with nullopt has no seat: no user role is offered for it, and teamSlotsOf() includes it
// whatever the crew.
constexpr TeamSlotRow teamSlotRows[] = {
    {"captain", "Captain", CrewRole::commander},
    {"copilot", "Co-pilot", CrewRole::copilot},
    {"technician", "Technician", CrewRole::tcm},
    {"medic", "Medic", CrewRole::doctor},
    {"nurse", "Nurse", CrewRole::nurse},
    {"alpine_rescuer", "Alpine rescuer", CrewRole::alpineRescuer},
    {"other", "Other", std::nullopt},
};

// The plural is spelled out because it can't be formed from the label: "Alpine rescueman" becomes
// "Alpine Rescuemen", and "Management" stays as it is.
struct PeopleGroupRow {
    const char* key;
    const char* label;
    const char* plural;
};
constexpr PeopleGroupRow peopleGroupRows[] = {
    {"pilots", "Pilot", "Pilots"},
    {"captain", "Captain", "Captains"},
    {"copilot", "Copilot", "Copilots"},
    {"technician", "Technician", "Technicians"},
    {"office", "Operations office", "Operations office"},
    {"safetyOffice", "Safety office", "Safety office"},
    {"management", "Management", "Management"},
    {"nurse", "Nurse", "Nurses"},
    {"medic", "Medic", "Medics"},
    {"alpineRescuer", "Alpine rescueman", "Alpine Rescuemen"},
    {"softwareSpecialist", "Software specialist", "Software specialists"},
    {"coc", "OC operator", "OC operators"},
};

struct RosterCategoryRow {
    const char* key;
    const char* label;
};
constexpr RosterCategoryRow rosterCategoryRows[] = {
    {"flightCrew", "Flight Crew"},
    {"medical", "Medical"},
    {"office", "Office"},
    {"maintenance", "Maintenance"},
};

using EnumTable::byKey;
using EnumTable::row;

} // namespace

// fromLatin1 turns each byte into one character, so the table texts must stay plain ASCII; an
// accented letter in a UTF-8 source would come out as two wrong characters.
QString key(UserRole role) { return QString::fromLatin1(userRoleRows[row(role)].key); }
QString label(UserRole role) { return QString::fromLatin1(userRoleRows[row(role)].label); }
std::optional<UserRole> tryParseUserRole(QStringView key) { return byKey(key, allUserRoles, userRoleRows); }

// Both userRoles(TeamSlot) and the choice of people for a slot follow from this list.
QList<CrewRole> seats(UserRole role)
{
    switch (role) {
    case UserRole::pilot: return {CrewRole::commander};
    case UserRole::pilotOther: return {CrewRole::commander, CrewRole::copilot};
    case UserRole::copilot: return {CrewRole::copilot};
    case UserRole::tcm: return {CrewRole::tcm};
    case UserRole::doctor: return {CrewRole::doctor};
    case UserRole::nurse: return {CrewRole::nurse};
    case UserRole::alpineRescuer: return {CrewRole::alpineRescuer};
    // A role added to the enum without a case lands here and gets no seat, with no compiler
    // warning about the missing case.
    default: return {};
    }
}

bool isPrivileged(UserRole role) { return role == UserRole::creator || role == UserRole::softwareSpecialist; }

// Entries that aren't strings are skipped like unknown keys, and duplicates stay: ["pilot", 7,
// "pilot"] gives pilot twice.
QList<UserRole> userRolesOf(const SyncRecord& person)
{
    QList<UserRole> roles;
    for (const Json& item : person.list("roles"))
        if (const auto* text = item.if_string())
            if (const auto role = tryParseUserRole(toQString(*text))) roles.append(*role);
    return roles;
}

QString key(CrewRole role) { return QString::fromLatin1(crewRoleRows[row(role)].key); }
QString label(CrewRole role) { return QString::fromLatin1(crewRoleRows[row(role)].label); }
QString formLabel(CrewRole role) { return QString::fromLatin1(crewRoleRows[row(role)].formLabel); }
QString title(CrewRole role) { return QString::fromLatin1(crewRoleRows[row(role)].title); }
// The number is the place in the enum's declaration, so reordering CrewRole changes it.
int ordinal(CrewRole role) { return static_cast<int>(role); }
std::optional<CrewRole> tryParseCrewRole(QStringView key) { return byKey(key, allCrewRoles, crewRoleRows); }

QString key(TeamSlot slot) { return QString::fromLatin1(teamSlotRows[row(slot)].key); }
QString label(TeamSlot slot) { return QString::fromLatin1(teamSlotRows[row(slot)].label); }
std::optional<TeamSlot> tryParseTeamSlot(QStringView key) { return byKey(key, allTeamSlots, teamSlotRows); }
std::optional<CrewRole> crewRole(TeamSlot slot) { return teamSlotRows[row(slot)].crewRole; }

// For captain the seat is commander, which gives pilot and pilotOther. The technician slot gives
// tcm alone: UserRole::technician has no seat, though the people group technician includes it.
QList<UserRole> userRoles(TeamSlot slot)
{
    // The roles whose seats include the slot's crew role.
    QList<UserRole> roles;
    const auto seat = crewRole(slot);
    if (!seat) return roles;
    for (UserRole role : allUserRoles)
        if (seats(role).contains(*seat)) roles.append(role);
    return roles;
}

// The order of crewRoles doesn't matter: {tcm, commander} gives captain, technician, other. An
// empty list gives other alone.
QList<TeamSlot> teamSlotsOf(const QList<CrewRole>& crewRoles)
{
    QList<TeamSlot> slots;
    for (TeamSlot slot : allTeamSlots) {
        const auto seat = crewRole(slot);
        if (!seat || crewRoles.contains(*seat)) slots.append(slot);
    }
    return slots;
}

QString key(PeopleGroup group) { return QString::fromLatin1(peopleGroupRows[row(group)].key); }
QString label(PeopleGroup group) { return QString::fromLatin1(peopleGroupRows[row(group)].label); }
QString pluralLabel(PeopleGroup group) { return QString::fromLatin1(peopleGroupRows[row(group)].plural); }
std::optional<PeopleGroup> tryParsePeopleGroup(QStringView key)
{
    return byKey(key, allPeopleGroups, peopleGroupRows);
}

// Groups overlap: pilotOther is in pilots, captain and copilot. The roles fuelTechnician, creator,
// station and other are in no group.
QList<UserRole> userRoles(PeopleGroup group)
{
    // There is no default case, so a compiler that checks enum switches can point out a group left
    // without roles.
    switch (group) {
    case PeopleGroup::pilots: return {UserRole::pilot, UserRole::copilot, UserRole::pilotOther};
    case PeopleGroup::captain: return {UserRole::pilot, UserRole::pilotOther};
    case PeopleGroup::copilot: return {UserRole::copilot, UserRole::pilotOther};
    case PeopleGroup::technician: return {UserRole::tcm, UserRole::technician};
    case PeopleGroup::office: return {UserRole::secretary};
    case PeopleGroup::safetyOffice: return {UserRole::safetyOffice};
    case PeopleGroup::management: return {UserRole::management};
    case PeopleGroup::nurse: return {UserRole::nurse};
    case PeopleGroup::medic: return {UserRole::doctor};
    case PeopleGroup::alpineRescuer: return {UserRole::alpineRescuer};
    case PeopleGroup::softwareSpecialist: return {UserRole::softwareSpecialist};
    case PeopleGroup::coc: return {UserRole::coc};
    }
    // Reached only with a value that is none of the enumerators.
    return {};
}

// One shared role is enough; a person without roles is in no group.
bool inGroup(const QList<UserRole>& roles, PeopleGroup group)
{
    const QList<UserRole> members = userRoles(group);
    for (UserRole role : roles)
        if (members.contains(role)) return true;
    return false;
}

QString key(RosterCategory category) { return QString::fromLatin1(rosterCategoryRows[row(category)].key); }
QString label(RosterCategory category) { return QString::fromLatin1(rosterCategoryRows[row(category)].label); }
std::optional<RosterCategory> tryParseRosterCategory(QStringView key)
{
    return byKey(key, allRosterCategories, rosterCategoryRows);
}
