/*
 * Works out what a person may open or do from their roles and the two override lists on their
 * record. Rights are gathered in a bit set: the common pages first, then what each role brings,
 * then the person's additions, and last the removals. Page checks translate a section key to a
 * right and then ask the same calculation. Nothing is cached, so each check reads the record as it
 * stands.
 */
#include "model/access.h"

#include "model/enum_table.h"
#include "model/sync_record.h"

#include <bit>

namespace {

// The row is found from the enum value, not from its key. A right added to Access therefore needs
// its row at the matching place here, and an entry in allAccess to be found by key or listed.
struct AccessRow {
    const char* key;
    const char* label;
    AccessKind kind;
};
constexpr AccessRow accessRows[] = {
    {"page.people", "People", AccessKind::page},
    {"page.base", "Base", AccessKind::page},
    {"page.roster", "Roster", AccessKind::page},
    {"page.travel", "Travel", AccessKind::page},
    {"page.voting", "Voting", AccessKind::page},
    {"page.fuel", "Fuel", AccessKind::page},
    {"page.maintenance", "Maintenance", AccessKind::page},
    {"page.mel", "MEL", AccessKind::page},
    {"page.gear", "Gear", AccessKind::page},
    {"page.documents", "Documents and notices", AccessKind::page},
    {"page.safety", "SMS, skills and courses", AccessKind::page},
    {"page.logbook", "Logbook", AccessKind::page},
    {"page.paychecks", "Paychecks", AccessKind::page},
    {"page.website", "Website", AccessKind::page},
    {"page.stats", "Statistics", AccessKind::page},
    {"page.backup", "Backup", AccessKind::page},
    {"page.coc", "OC", AccessKind::page},
    {"fn.managePeople", "Manage people, roles and logins", AccessKind::function},
    {"fn.manageBases", "Edit bases, activities and the roster", AccessKind::function},
    {"fn.seeAllLogbooks", "See everyone's logbook", AccessKind::function},
    {"fn.recordFuel", "Record fuel uplifts", AccessKind::function},
    {"fn.seeActivity", "See who changed what (Activity)", AccessKind::function},
    {"fn.removePeople", "Remove people", AccessKind::function},
};

// Shell section keys whose names differ from the page right's key.
struct PageRow {
    const char* section;
    Access right;
};
// The activity section is gated by a function right, which the search by name in pageRight would
// not find, since it looks at page rights only.
constexpr PageRow pageRows[] = {
    {"sms", Access::pageSafety},
    {"ntc", Access::pageDocuments},
    {"activity", Access::seeActivity},
};

AccessSet rightsOfList(const SyncRecord& person, const char* field)
{
    AccessSet out;
    for (const QString& k : person.strings(field))
        if (const auto a = tryParseAccess(k)) out.insert(*a);
    return out;
}

} // namespace

QString key(Access access) { return QString::fromLatin1(accessRows[EnumTable::row(access)].key); }
QString label(Access access) { return QString::fromUtf8(accessRows[EnumTable::row(access)].label); }
AccessKind kind(Access access) { return accessRows[EnumTable::row(access)].kind; }
std::optional<Access> tryParseAccess(QStringView key) { return EnumTable::byKey(key, allAccess, accessRows); }

AccessSet AccessSet::all()
{
    AccessSet set;
    for (Access a : allAccess) set.insert(a);
    return set;
}

// Each right has its own bit, so counting the bits that are set counts the rights.
int AccessSet::size() const { return std::popcount(bits_); }

// The order is that of allAccess, whatever the order in which the rights were inserted.
QList<Access> AccessSet::toList() const
{
    QList<Access> out;
    for (Access a : allAccess)
        if (contains(a)) out.append(a);
    return out;
}

namespace AccessRules {

AccessSet forRole(UserRole role)
{
    switch (role) {
    case UserRole::creator:
    case UserRole::softwareSpecialist:
        return AccessSet::all();
    case UserRole::secretary:
    case UserRole::safetyOffice:
    case UserRole::management:
        return {Access::managePeople, Access::manageBases, Access::seeAllLogbooks, Access::pageWebsite,
                Access::pageStats, Access::pageBackup, Access::pageCoc};
    case UserRole::technician:
    case UserRole::fuelTechnician:
        return {Access::recordFuel};
    case UserRole::coc:
        return {Access::pageCoc};
    // These roles bring nothing of their own, but fromRoles still gives them the common pages.
    default:
        return {};
    }
}

AccessSet fromRoles(const QList<UserRole>& roles)
{
    AccessSet out;
    // all_of is true for an empty list, so the first test is what lets a person without roles keep
    // the common pages. A list of coc alone gets pageCoc only; coc with technician gets the
    // thirteen pages, recordFuel and pageCoc, fifteen rights.
    const bool onlyCoc = !roles.isEmpty()
        && std::all_of(roles.begin(), roles.end(), [](UserRole r) { return r == UserRole::coc; });
    // Goes by the numbers of the enum, so a right declared between pagePeople and pagePaychecks
    // would be given to nearly everyone.
    if (!onlyCoc)
        for (int i = static_cast<int>(Access::pagePeople); i <= static_cast<int>(Access::pagePaychecks); ++i)
            out.insert(static_cast<Access>(i));
    for (UserRole role : roles) out |= forRole(role);
    return out;
}

AccessSet effective(const SyncRecord& person)
{
    const QList<UserRole> roles = userRolesOf(person);
    // Returns before the override lists are read, so accessRemove takes nothing from a creator. A
    // softwareSpecialist also starts with every right but can lose some.
    if (roles.contains(UserRole::creator)) return AccessSet::all();
    AccessSet out = fromRoles(roles);
    out |= rightsOfList(person, "accessAdd");
    // Removal comes last, so a right named in both lists is not held.
    for (Access a : rightsOfList(person, "accessRemove").toList()) out.remove(a);
    return out;
}

} // namespace AccessRules

namespace PersonAccess {

bool can(const SyncRecord& person, Access access) { return AccessRules::effective(person).contains(access); }

std::optional<Access> pageRight(QStringView pageKey)
{
    // The special names are tried first; a section that matches neither them nor a page right gets
    // no right at all.
    for (const PageRow& r : pageRows)
        if (pageKey == QLatin1StringView(r.section)) return r.right;
    // Otherwise a page right gates the section named like it ("page.stats" for "stats").
    for (Access a : allAccess)
        if (kind(a) == AccessKind::page && QStringView(key(a)).mid(5) == pageKey) return a;
    return std::nullopt;
}

bool canOpenPage(const SyncRecord& person, QStringView pageKey)
{
    const auto right = pageRight(pageKey);
    // A new section is thus open to everyone until a page right or a row in pageRows matches its
    // key.
    return !right || can(person, *right);
}

} // namespace PersonAccess
