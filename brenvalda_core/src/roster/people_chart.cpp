/*
 * Reads, edits and queries the tree of branches that people are placed in. The tree is a flat list
 * of nodes linked by parent id, and PeopleChartTree::of makes sure that it holds the root. The
 * edit methods leave the tree as it is and return a complete new node list as JSON for the caller
 * to store. placeOf ties people to the tree through their stored branch or their roles.
 */
#include "roster/people_chart.h"

#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/roles.h"

#include <algorithm>
#include <cmath>

namespace {

// Must stay the id of the first built-in row, because that row stands in whenever a stored chart
// lacks its root.
const QString rootId = QStringLiteral("company");

JsonArray toArray(const QList<ChartNode>& nodes)
{
    JsonArray out;
    for (const ChartNode& n : nodes) out.push_back(n.toJson());
    return out;
}

struct RoleBranch {
    UserRole role;
    const char* branch;
};

// The order of the rows is a priority: placeOf takes the first row that fits, so someone with both
// the management and the pilot role lands in "management". The branch texts are ids of built-in
// nodes, so changing an id there means changing it here.
constexpr RoleBranch roleBranches[] = {
    {UserRole::creator, "creators"},         {UserRole::management, "management"},
    {UserRole::secretary, "operations"},     {UserRole::safetyOffice, "safety"},
    {UserRole::softwareSpecialist, "software"}, {UserRole::pilot, "captains"},
    {UserRole::copilot, "copilots"},         {UserRole::pilotOther, "pilots"},
    {UserRole::technician, "technicians"},   {UserRole::fuelTechnician, "technicians"},
    {UserRole::tcm, "technicians"},          {UserRole::nurse, "nurses"},
    {UserRole::doctor, "medics"},            {UserRole::alpineRescuer, "alpine"},
    {UserRole::coc, "coc"},
};

} // namespace

// An entry without an id or a name gives no node; the other members fall back to defaults.
std::optional<ChartNode> ChartNode::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const auto id = JsonMembers::string(*o, "id");
    const auto name = JsonMembers::string(*o, "name");
    if (!id || !name) return std::nullopt;
    ChartNode n{.id = *id, .name = *name, .parent = JsonMembers::string(*o, "parent"),
                .icon = JsonMembers::string(*o, "icon").value_or(QStringLiteral("groups")), .order = 0};
    // An order that is not a whole number, or is as large as 2,000,000,000, leaves the node at 0.
    if (const auto order = JsonMembers::whole<int>(*o, "order"); order && std::abs(*order) < 1'000'000'000) n.order = *order;
    return n;
}

JsonObject ChartNode::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    o["name"] = ::toJson(name);
    if (parent) o["parent"] = ::toJson(*parent);
    o["icon"] = ::toJson(icon);
    // Zero is left out since fromJson reads a missing order as 0, so nothing is lost on the way
    // back.
    if (order != 0) o["order"] = order;
    return o;
}

const QList<ChartNode>& PeopleChartTree::builtIn()
{
    // Filled on the first call and kept for the life of the program, so the returned reference
    // stays valid. The "company" row has to come first, as root() and of() take the first node for
    // the root.
    static const QList<ChartNode> nodes = [] {
        struct Row {
            const char *id, *name, *parent, *icon;
            int order;
        };
        const Row rows[] = {
            {"company", "Brenvalda", nullptr, "company", 0},
            {"leadership", "Leadership", "company", "star", 1},
            {"creators", "Creators", "leadership", "creator", 1},
            {"management", "Management", "leadership", "management", 2},
            {"offices", "Offices", "company", "office", 2},
            {"operations", "Operations office", "offices", "badge", 1},
            {"safety", "Safety office", "offices", "safety", 2},
            {"software", "Software specialists", "offices", "code", 3},
            {"crew", "Crew", "company", "groups", 3},
            {"pilots", "Pilots", "crew", "flight", 1},
            {"captains", "Captains", "pilots", "flight", 1},
            {"copilots", "Co-pilots", "pilots", "seat", 2},
            {"technicians", "Technicians", "crew", "build", 2},
            {"nurses", "Nurses", "crew", "healing", 3},
            {"medics", "Medics", "crew", "medical", 4},
            {"alpine", "Alpine rescuemen", "crew", "terrain", 5},
            {"coc", "Operation centres", "company", "support", 4},
        };
        QList<ChartNode> out;
        for (const Row& r : rows)
            out.append({.id = QString::fromLatin1(r.id), .name = QString::fromLatin1(r.name),
                         .parent = r.parent ? std::optional(QString::fromLatin1(r.parent)) : std::nullopt,
                         .icon = QString::fromLatin1(r.icon), .order = r.order});
        return out;
    }();
    return nodes;
}

PeopleChartTree PeopleChartTree::of(const SyncRecord* settingsRecord)
{
    // Only a missing field selects the built-in chart. A field holding an empty list gives a chart
    // of the root alone.
    if (!settingsRecord || !settingsRecord->has("peopleChart")) return PeopleChartTree(builtIn());
    QList<ChartNode> nodes;
    for (const Json& e : settingsRecord->list("peopleChart"))
        if (auto n = ChartNode::fromJson(e)) nodes.append(*n);
    if (std::none_of(nodes.begin(), nodes.end(), [](const ChartNode& n) { return n.id == rootId; }))
        nodes.prepend(builtIn().first());
    return PeopleChartTree(std::move(nodes));
}

ChartNode PeopleChartTree::root() const { return node(rootId).value_or(builtIn().first()); }

std::optional<ChartNode> PeopleChartTree::node(const QString& id) const
{
    for (const ChartNode& n : nodes_)
        if (n.id == id) return n;
    return std::nullopt;
}

QList<ChartNode> PeopleChartTree::childrenOf(const QString& id) const
{
    QList<ChartNode> out;
    // A node without a parent matches no id. The root is left out even if its stored parent names
    // another node.
    for (const ChartNode& n : nodes_)
        if (n.parent == id && n.id != rootId) out.append(n);
    std::stable_sort(out.begin(), out.end(), [](const ChartNode& a, const ChartNode& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return out;
}

QString PeopleChartTree::placeOf(const Person& person) const
{
    // A stored branch that has since been removed from the tree is ignored, and the roles decide.
    if (const auto stored = person.record().str("chartNode"); stored && node(*stored)) return *stored;
    QList<UserRole> roles;
    for (const QString& key : person.record().strings("roles"))
        if (const auto r = tryParseUserRole(key)) roles.append(*r);
    for (const RoleBranch& row : roleBranches) {
        const QString branch = QString::fromLatin1(row.branch);
        // When a row's branch is gone the search moves on to the next rows, not to the parent
        // branch. A person with only the pilot role goes to the root once "captains" is removed.
        if (roles.contains(row.role) && node(branch)) return branch;
    }
    return rootId;
}

JsonArray PeopleChartTree::without(const QString& id) const
{
    const auto removed = node(id);
    if (!removed || id == rootId) return toArray(nodes_);
    QList<ChartNode> out;
    for (ChartNode n : nodes_) {
        if (n.id == id) continue;
        // Children move up one level: removing "pilots" from the built-in chart puts "captains"
        // and "copilots" directly under "crew".
        if (n.parent == id && removed->parent) n.parent = removed->parent;
        out.append(n);
    }
    return toArray(out);
}

JsonArray PeopleChartTree::withName(const QString& id, const QString& name) const
{
    QList<ChartNode> out = nodes_;
    for (ChartNode& n : out)
        if (n.id == id) n.name = name;
    return toArray(out);
}

JsonArray PeopleChartTree::withBranch(const QString& parentId, const QString& name) const
{
    JsonArray out = toArray(nodes_);
    // The order is one more than the number of children: a branch added under "company" in the
    // built-in chart, which has four, gets 5 and comes last.
    const ChartNode added{.id = QStringLiteral("n-") + newId().left(8), .name = name, .parent = parentId,
                          .icon = QStringLiteral("groups"), .order = static_cast<int>(childrenOf(parentId).size()) + 1};
    out.push_back(added.toJson());
    return out;
}

namespace PeopleChartLookups {

PeopleChartTree peopleChart(const RecordLookup& lookup) { return PeopleChartTree::of(Lookups::settingsRecord(lookup)); }

} // namespace PeopleChartLookups
