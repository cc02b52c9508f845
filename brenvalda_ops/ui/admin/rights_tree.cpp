/*
 * Turns a person's record into tick nodes, and a change of those nodes back into record fields.
 * Each leaf carries the key of its role or right as its id, which the set functions parse again,
 * so they need no knowledge of the tree around it. Nothing is remembered between calls: every
 * change starts from the record passed in and writes whole lists, not single differences.
 * setRosterRoles runs setRoles first and derives the categories from the set it returns.
 */
#include "ui/admin/rights_tree.h"
#include <algorithm>

#include "model/people_rules.h"
#include "ui/widgets/tick_branch.h"

namespace RightsTree {

namespace {

struct RoleGroupRow {
    const char* title;
    QList<UserRole> roles;
};

// The order here is the order of the branches and leaves in the role tree. The list is built at
// the first call and lives until the program ends, so the returned reference stays valid.
const QList<RoleGroupRow>& rightsTreeRoleGroups()
{
    static const QList<RoleGroupRow> groups{
        {"Flight crew", {UserRole::pilot, UserRole::copilot, UserRole::pilotOther, UserRole::tcm}},
        {"Medical", {UserRole::doctor, UserRole::nurse, UserRole::alpineRescuer}},
        {"Technical", {UserRole::technician, UserRole::fuelTechnician}},
        {"Company", {UserRole::secretary, UserRole::safetyOffice, UserRole::management}},
        {"Rights", {UserRole::creator, UserRole::softwareSpecialist}},
        {"Other", {UserRole::coc, UserRole::station, UserRole::other}},
    };
    return groups;
}

// Not the same split as the role tree: tcm counts as maintenance here but as flight crew there.
// Roles in none of the four lists, such as creator or station, put nobody in a roster category.
QList<UserRole> rightsTreeRosterRoles(RosterCategory category)
{
    switch (category) {
    case RosterCategory::flightCrew: return {UserRole::pilot, UserRole::copilot, UserRole::pilotOther};
    case RosterCategory::medical: return {UserRole::doctor, UserRole::nurse, UserRole::alpineRescuer};
    case RosterCategory::office: return {UserRole::secretary, UserRole::safetyOffice, UserRole::management};
    case RosterCategory::maintenance: return {UserRole::technician, UserRole::fuelTechnician, UserRole::tcm};
    }
    return {};
}

TickNode rightsTreeRoleLeaf(const std::optional<Person>& viewer, const Person& person, UserRole role)
{
    return TickNode{.id = key(role), .label = label(role), .ticked = person.hasRole(role),
                    .enabled = canGive(viewer, role)};
}

} // namespace

bool canGive(const std::optional<Person>& viewer, UserRole role) { return PeopleRules::canGiveRole(viewer, role); }

QList<TickNode> roleNodes(const std::optional<Person>& viewer, const Person& person)
{
    QList<TickNode> out;
    for (const RoleGroupRow& group : rightsTreeRoleGroups()) {
        TickNode node{.id = QString::fromUtf8(group.title), .label = QString::fromUtf8(group.title)};
        // A role the viewer cannot give still appears when the person holds it, as a ticked but
        // disabled leaf; otherwise it is left out.
        for (UserRole role : group.roles)
            if (canGive(viewer, role) || person.hasRole(role))
                node.children.append(rightsTreeRoleLeaf(viewer, person, role));
        if (!node.children.isEmpty()) out.append(node);
    }
    return out;
}

QList<TickNode> rosterNodes(const std::optional<Person>& viewer, const Person& person)
{
    QList<TickNode> out;
    for (RosterCategory category : allRosterCategories) {
        TickNode node{.id = key(category), .label = label(category)};
        // Unlike the role tree, every role of the category is listed, so a viewer without the
        // right to give one sees it disabled.
        for (UserRole role : rightsTreeRosterRoles(category)) node.children.append(rightsTreeRoleLeaf(viewer, person, role));
        out.append(node);
    }
    return out;
}

// Leaves not passed in keep their state: with nurse held and the pilot leaf ticked, the result is
// nurse and pilot. An id that parses to no role is skipped.
std::set<UserRole> setRoles(const FieldWriter& writer, const Person& person, const QList<TickNode>& leaves, bool ticked)
{
    const QList<UserRole> now = person.roles();
    std::set<UserRole> roles(now.begin(), now.end());
    for (const TickNode& leaf : leaves)
        if (const std::optional<UserRole> role = tryParseUserRole(leaf.id)) {
            if (ticked)
                roles.insert(*role);
            else
                roles.erase(*role);
        }
    // Walking allUserRoles gives the written list a fixed order, whatever the order of ticking.
    JsonArray keys;
    for (UserRole role : allUserRoles)
        if (roles.count(role)) keys.push_back(toJson(key(role)));
    writer(QStringLiteral("roles"), std::move(keys));
    return roles;
}

void setRosterRoles(const FieldWriter& writer, const Person& person, const QList<TickNode>& leaves, bool ticked)
{
    // The person still holds the roles from before the change, so the categories must come from
    // the returned set.
    const std::set<UserRole> roles = setRoles(writer, person, leaves, ticked);
    JsonArray categories;
    for (RosterCategory category : allRosterCategories) {
        const QList<UserRole> members = rightsTreeRosterRoles(category);
        // One role is enough for a category: pilot and nurse together give flightCrew and medical.
        if (std::any_of(members.begin(), members.end(), [&](UserRole r) { return roles.count(r) > 0; }))
            categories.push_back(toJson(key(category)));
    }
    writer(QStringLiteral("rosterCategories"), std::move(categories));
}

bool mayGive(const std::optional<Person>& viewer, Access right) { return PeopleRules::canGiveRight(viewer, right); }

QList<TickNode> accessNodes(const std::optional<Person>& viewer, const Person& person)
{
    const AccessSet fromRoles = AccessRules::fromRoles(person.roles());
    const AccessSet effective = AccessRules::effective(person.record());
    TickNode pages{.id = QStringLiteral("pages"), .label = QStringLiteral("Pages")};
    TickNode functions{.id = QStringLiteral("functions"), .label = QStringLiteral("Functions")};
    for (Access right : allAccess) {
        TickNode leaf{.id = key(right), .label = label(right), .ticked = effective.contains(right),
                      .enabled = mayGive(viewer, right)};
        // Say the roles give A and B while B and C are in effect: A is unticked and noted
        // "removed", B has no note, and C is ticked and noted "added".
        if (effective.contains(right) && !fromRoles.contains(right)) leaf.note = QStringLiteral("added");
        if (!effective.contains(right) && fromRoles.contains(right)) leaf.note = QStringLiteral("removed");
        (kind(right) == AccessKind::page ? pages : functions).children.append(leaf);
    }
    return {pages, functions};
}

void setRights(const FieldWriter& writer, const Person& person, const QList<TickNode>& leaves, bool ticked)
{
    const AccessSet fromRoles = AccessRules::fromRoles(person.roles());
    // Starting from the rights in effect keeps the earlier exceptions that this change does not
    // touch.
    AccessSet rights = AccessRules::effective(person.record());
    for (const TickNode& leaf : leaves)
        if (const std::optional<Access> right = tryParseAccess(leaf.id)) {
            if (ticked)
                rights.insert(*right);
            else
                rights.remove(*right);
        }
    JsonArray added;
    JsonArray removed;
    for (Access right : allAccess) {
        // Only differences from the roles' rights are stored, so ticking a removed right again
        // just takes it off the removed list.
        if (rights.contains(right) && !fromRoles.contains(right)) added.push_back(toJson(key(right)));
        if (!rights.contains(right) && fromRoles.contains(right)) removed.push_back(toJson(key(right)));
    }
    // Both lists are written even when empty, which clears exceptions that no longer apply.
    writer(QStringLiteral("accessAdd"), std::move(added));
    writer(QStringLiteral("accessRemove"), std::move(removed));
}

} // namespace RightsTree
