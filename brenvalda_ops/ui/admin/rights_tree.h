#pragma once

// The three tick trees of a person's administration page: roles, the same roles by roster
// category, and the page and function rights with the person's own exceptions. The nodes are
// built from the record at every rebuild; a change writes "roles", "rosterCategories",
// "accessAdd" and "accessRemove" through the page's field writer.

#include "model/access.h"
#include "model/person.h"
#include "ui/widgets/tick_branch.h"
#include "util/json.h"

#include <QList>
#include <set>

#include <functional>
#include <optional>

namespace RightsTree {

// Writes one field of the person's record.
using FieldWriter = std::function<void(const QString& key, Json value)>;

QList<TickNode> roleNodes(const std::optional<Person>& viewer, const Person& person);
QList<TickNode> rosterNodes(const std::optional<Person>& viewer, const Person& person);
bool canGive(const std::optional<Person>& viewer, UserRole role);
// Applies a change of the leaves to the person's roles, writes "roles" and gives the new set.
std::set<UserRole> setRoles(const FieldWriter& writer, const Person& person, const QList<TickNode>& leaves, bool ticked);
// The roster tree's change: the roles, then "rosterCategories" from the new roles.
void setRosterRoles(const FieldWriter& writer, const Person& person, const QList<TickNode>& leaves, bool ticked);

// The rights tree: "pages" and "functions", each leaf noted "added" or "removed" against what
// the roles give.
QList<TickNode> accessNodes(const std::optional<Person>& viewer, const Person& person);
bool mayGive(const std::optional<Person>& viewer, Access right);
// Writes "accessAdd", then "accessRemove", as the new rights differ from the roles' rights.
void setRights(const FieldWriter& writer, const Person& person, const QList<TickNode>& leaves, bool ticked);

} // namespace RightsTree
