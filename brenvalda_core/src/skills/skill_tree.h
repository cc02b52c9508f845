#pragma once

// The company's skill tree: licences, medical certificates, ranks, activity extensions, courses
// and base qualifications, each a node of one immutable list; an edit returns a new tree, which
// the caller stores back whole with Repo::patch. The tree also reads what a person holds of it.

#include "model/base.h"
#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "skills/skill_holding.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// One node of the tree; the node id keys the person-side records.
struct SkillNode {
    QString id;
    QString name;
    // none for a top-level node.
    std::optional<QString> parent;
    // Position among the siblings, lower first.
    int order = 0;
    // Made at run time from other records (course list, partners, bases); never stored.
    bool generated = false;
    // A group even when nothing hangs below it (the company and partner branches).
    bool branch = false;
    // Holdings of this skill never expire.
    bool noExpiry = false;
    // Audience selectors (PollAudience keys); empty means everybody.
    QStringList audience;

    // nullopt unless a map with a non-empty text "id". generated and branch are never read.
    static std::optional<SkillNode> fromJson(const Json& value);
    // {"id", "name", "parent" when set, "order", "noExpiry" when set, "for" when not empty}.
    JsonObject toJson() const;

    bool operator==(const SkillNode&) const = default;
};

// An immutable list of nodes linked by parent ids. The top-level nodes are the nodes without
// a parent and the orphans (a parent id that no node has). A course is a node that no node
// names as its parent and that is not a branch; every other node is a group.
class SkillTree
{
public:
    // The empty tree.
    SkillTree();
    explicit SkillTree(QList<SkillNode> nodes);

    // The elements of a stored list that read as nodes; an empty tree for any other value.
    static SkillTree fromJson(const Json& value);
    // The stored "skillTree" of the settings record; the default tree when the record or the
    // field is missing or null.
    static SkillTree of(const SyncRecord* settings);
    // The stored "courses" with every parent dropped; the default course list when missing.
    static SkillTree coursesOf(const SyncRecord* settings);
    // The default tree (18 nodes) and course list (18 courses and the "ca" node).
    static const SkillTree& defaults();
    static const SkillTree& defaultCourses();
    // The company certification node: "ca", "Company certification (CA)", no expiry.
    static SkillNode caNode(int order);
    // Ids for nodes made by the editors: "skill-<uuid>", "course-<uuid>".
    static QString newSkillId();
    static QString newCourseId();

    const QList<SkillNode>& nodes() const;
    bool isEmpty() const { return nodes().isEmpty(); }

    // The first node with the id.
    std::optional<SkillNode> node(const QString& id) const;
    // Sorted by order, then by name in lower case; the top-level nodes for none.
    QList<SkillNode> children(const std::optional<QString>& id) const;
    // Every course, in list order.
    QList<SkillNode> courses() const;
    // An id that no node has counts as a course.
    bool isCourse(const QString& id) const;
    // For a course that node alone (nothing for an unknown id); for a group the courses under
    // each child in child order, depth first.
    QList<SkillNode> coursesUnder(const QString& id) const;
    // The courses under "licenses"; empty without that node.
    QList<SkillNode> licences() const;
    // Nodes on the path up to the root, the node included: 1 for a top-level node and for an
    // unknown id, 0 for none.
    int depth(const std::optional<QString>& id) const;
    // Every node that is not generated, in list order.
    JsonArray toJson() const;

    // Edits. Each returns a new tree; the caller stores toJson() as "skillTree" (or "courses").
    // Appends a node after the parent's children (order = their highest + 1).
    SkillTree add(const QString& id, const QString& name, const std::optional<QString>& parent) const;
    // Moves the node by that many places among its siblings and renumbers them 0..n-1; the tree
    // is unchanged when the new place lies outside.
    SkillTree move(const QString& id, int by) const;
    // Change that field of every node with the id.
    SkillTree rename(const QString& id, const QString& name) const;
    SkillTree setNoExpiry(const QString& id, bool noExpiry) const;
    SkillTree setAudience(const QString& id, const QStringList& selectors) const;
    // Drops the node and everything below it.
    SkillTree remove(const QString& id) const;

    // The company tree, assembled at run time from generated nodes (never stored).
    // Hangs the course list under "addons" (or a generated top-level group "courses").
    SkillTree withCourses(const SkillTree& courseList) const;
    // Course id to partner name, in order: the company branch "courses-brenvalda", one branch
    // per partner (the preset partner always), courses moved under them.
    SkillTree withPartnerBranches(const QList<std::pair<QString, QString>>& partners) const;
    // The group "bases" with "base:<id>" per base and the course "raf:<id>" below each.
    SkillTree withBases(const QList<Base>& bases) const;
    // What the person sees: the courses held or meant for the person, the branches and the
    // groups leading to either; empty for a person who holds no skills.
    SkillTree forPerson(const Person& person, const RecordLookup& store) const;
    // The node and every ancestor include the person in their audience.
    bool isFor(const QString& id, const Person& person, const RecordLookup& store) const;

    // What a person holds.
    // The own holding, else the one of the higher skill that covers it; without the expiry
    // date on a node marked noExpiry. nullopt for a person who holds no skills.
    std::optional<SkillHolding> holding(const Person& person, const QString& skillId) const;
    // The higher skill through which the person holds the skill: "atpl" covers "cpl",
    // "medical1" covers "medical2"; only without an own holding.
    static std::optional<QString> viaOf(const Person& person, const QString& skillId);
    SkillStatus status(const Person& person, const QString& skillId, const QString& on) const;
    // Held, taken on or before the day (text order) and valid, expiring or critical that day.
    bool isValidOn(const Person& person, const QString& skillId, const QString& on) const;
    // {"skill.<id>": holding}.
    static FieldChanges holdingPatch(const QString& skillId, const SkillHolding& holding);

    bool operator==(const SkillTree& other) const { return nodes() == other.nodes(); }

private:
    struct Data;
    std::shared_ptr<const Data> d_;

    const SkillNode* find(const QString& id) const;
    // Indices of the children of the node (top level for none), sorted.
    QList<qsizetype> childIndices(const std::optional<QString>& id) const;
    bool isTopLevel(const SkillNode& node) const;
    int highestTopLevelOrder() const;
    int highestChildOrder(const QString& id) const;
};

// The name trimmed and every whole-word "Dorvik Aviation" written "Dorv Aviation".
QString partnerDisplayName(const QString& name);
