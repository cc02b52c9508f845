#pragma once

#include "model/roles.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

class SyncRecord;

enum class AccessKind { page, function };

// Page and function rights; keys are stored in a person's lists "accessAdd" and
// "accessRemove".
enum class Access {
    pagePeople,
    pageBase,
    pageRoster,
    pageTravel,
    pageVoting,
    pageFuel,
    pageMaintenance,
    pageMel,
    pageGear,
    pageDocuments,
    pageSafety,
    pageLogbook,
    pagePaychecks,
    pageWebsite,
    pageStats,
    pageBackup,
    pageCoc,
    managePeople,
    manageBases,
    seeAllLogbooks,
    recordFuel,
    seeActivity,
    removePeople,
};

inline constexpr std::array allAccess{
    Access::pagePeople, Access::pageBase, Access::pageRoster, Access::pageTravel, Access::pageVoting,
    Access::pageFuel, Access::pageMaintenance, Access::pageMel, Access::pageGear, Access::pageDocuments,
    Access::pageSafety, Access::pageLogbook, Access::pagePaychecks, Access::pageWebsite, Access::pageStats,
    Access::pageBackup, Access::pageCoc, Access::managePeople, Access::manageBases, Access::seeAllLogbooks,
    Access::recordFuel, Access::seeActivity, Access::removePeople,
};

QString key(Access access);
QString label(Access access);
AccessKind kind(Access access);
std::optional<Access> tryParseAccess(QStringView key);

// A set of rights; iterates in declared order.
class AccessSet
{
public:
    AccessSet() = default;
    AccessSet(std::initializer_list<Access> rights)
    {
        for (Access a : rights) insert(a);
    }
    static AccessSet all();

    bool contains(Access a) const { return bits_ & bit(a); }
    void insert(Access a) { bits_ |= bit(a); }
    void remove(Access a) { bits_ &= ~bit(a); }
    AccessSet& operator|=(const AccessSet& other)
    {
        bits_ |= other.bits_;
        return *this;
    }
    bool empty() const { return bits_ == 0; }
    int size() const;
    QList<Access> toList() const;
    bool operator==(const AccessSet&) const = default;

private:
    static std::uint32_t bit(Access a) { return std::uint32_t{1} << static_cast<int>(a); }
    std::uint32_t bits_ = 0;
};

// Rights from roles and per-person overrides.
namespace AccessRules {

// creator and softwareSpecialist every right; secretary, safetyOffice and management
// managePeople, manageBases, seeAllLogbooks, pageWebsite, pageStats, pageBackup and pageCoc;
// technician and fuelTechnician recordFuel; coc pageCoc; every other role none.
AccessSet forRole(UserRole role);
// The thirteen common pages pagePeople to pagePaychecks unless the list is not empty and
// every role in it is coc, plus forRole of each role.
AccessSet fromRoles(const QList<UserRole>& roles);
// Every right for a creator; otherwise fromRoles of the person's roles, plus the rights in
// "accessAdd", minus those in "accessRemove" (keys that name no right are ignored).
AccessSet effective(const SyncRecord& person);

} // namespace AccessRules

namespace PersonAccess {

// Whether the person's effective rights hold the right.
bool can(const SyncRecord& person, Access access);
// The right that gates the shell section with that key, if any.
std::optional<Access> pageRight(QStringView pageKey);
// True for a section key tied to no right; otherwise can() of that right.
bool canOpenPage(const SyncRecord& person, QStringView pageKey);

} // namespace PersonAccess
