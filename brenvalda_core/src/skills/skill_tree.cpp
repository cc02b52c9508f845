/*
 * Keeps skills and courses as a flat list of nodes linked by parent ids, and answers which of them
 * a person sees and how a holding stands on a day. The list and its lookup tables are filled in
 * the constructor and not changed afterwards; an edit copies the list and builds a new tree. The
 * stored settings or the built-in rows give the plain trees. withCourses, withPartnerBranches and
 * withBases add generated nodes, which toJson leaves out; withPartnerBranches moves courses
 * already present, so it comes after withCourses. forPerson thins the result for one person.
 */
#include "skills/skill_tree.h"

#include "model/ids.h"
#include "model/json_members.h"
#include "safety/poll.h"
#include "skills/skill_json.h"
#include "skills/skills_of_person.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using JsonMembers::member;
using SkillJson::textOnly;
using SkillJson::wholeNumber;

// ---------------------------------------------------------------------------------------------
// Nodes and the tree

std::optional<SkillNode> SkillNode::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    SkillNode n;
    n.id = textOnly(member(*m, "id"));
    if (n.id.isEmpty()) return std::nullopt;
    n.name = textOf(member(*m, "name")).value_or(QString());
    if (auto parent = jsonText(member(*m, "parent")); parent && !parent->isEmpty()) n.parent = std::move(parent);
    n.order = wholeNumber(member(*m, "order")).value_or(0);
    n.noExpiry = JsonMembers::flag(*m, "noExpiry");
    if (const auto* list = member(*m, "for").if_array())
        for (const Json& e : *list)
            if (auto t = jsonText(e)) n.audience.append(std::move(*t));
    return n;
}

JsonObject SkillNode::toJson() const
{
    JsonObject out{{"id", ::toJson(id)}, {"name", ::toJson(name)}};
    if (parent) out["parent"] = ::toJson(*parent);
    out["order"] = order;
    if (noExpiry) out["noExpiry"] = true;
    if (!audience.isEmpty()) out["for"] = ::toJson(audience);
    return out;
}

// Filled once by the constructor. first holds positions in nodes, so the list must not be
// reordered or cut after that.
struct SkillTree::Data {
    QList<SkillNode> nodes;
    // The index of the first node of each id.
    QHash<QString, qsizetype> first;
    // Every id some node names as its parent.
    QSet<QString> parents;
};

SkillTree::SkillTree() : SkillTree(QList<SkillNode>()) {}

SkillTree::SkillTree(QList<SkillNode> nodes)
{
    auto d = std::make_shared<Data>();
    d->nodes = std::move(nodes);
    d->first.reserve(d->nodes.size());
    // Backwards, so that a repeated id keeps its first node.
    for (qsizetype i = d->nodes.size() - 1; i >= 0; --i) {
        const SkillNode& n = d->nodes[i];
        // insert replaces an earlier entry: for the ids a, b, a the position 2 of a gives way to
        // 0.
        d->first.insert(n.id, i);
        if (n.parent) d->parents.insert(*n.parent);
    }
    d_ = std::move(d);
}

const QList<SkillNode>& SkillTree::nodes() const { return d_->nodes; }

const SkillNode* SkillTree::find(const QString& id) const
{
    const auto it = d_->first.constFind(id);
    return it == d_->first.constEnd() ? nullptr : &d_->nodes[*it];
}

SkillTree SkillTree::fromJson(const Json& value)
{
    QList<SkillNode> nodes;
    if (const auto* list = value.if_array())
        for (const Json& element : *list)
            if (auto n = SkillNode::fromJson(element)) nodes.append(std::move(*n));
    return SkillTree(std::move(nodes));
}

SkillTree SkillTree::of(const SyncRecord* settings)
{
    // Defaults apply only while the field is absent. A stored value that is not a list gives an
    // empty tree, not the default one.
    if (!settings || !settings->has("skillTree")) return defaults();
    return fromJson((*settings)["skillTree"]);
}

SkillTree SkillTree::coursesOf(const SyncRecord* settings)
{
    if (!settings || !settings->has("courses")) return defaultCourses();
    QList<SkillNode> nodes = fromJson((*settings)["courses"]).nodes();
    // Courses form a flat list: without parents every node is top level, so withCourses, which
    // asks for the top-level children, gets them all.
    for (SkillNode& n : nodes) n.parent.reset();
    return SkillTree(std::move(nodes));
}

namespace {

struct DefaultRow {
    const char* id;
    const char* name;
    const char* parent;
    int order;
};

// parent names the id of another row, and order counts among the rows of the same parent. Code
// further down looks up ids such as licenses, addons, atpl and medical1 by their text, so a
// changed id has to change there too.
constexpr DefaultRow defaultTreeRows[] = {
    {"licenses", "Licenses", nullptr, 0},
    {"ppl", "PPL", "licenses", 0},
    {"cpl", "CPL", "licenses", 1},
    {"atpl", "ATPL", "licenses", 2},
    {"medical", "Medical", nullptr, 1},
    {"medical1", "Medical class 1", "medical", 0},
    {"medical2", "Medical class 2", "medical", 1},
    {"ranks", "Ranks", nullptr, 2},
    {"rank-seconda", "Pilota di seconda", "ranks", 0},
    {"rank-prima", "Pilota di prima", "ranks", 1},
    {"rank-fo", "Primo ufficiale", "ranks", 2},
    {"rank-capt", "Capitano", "ranks", 3},
    {"extensions", "Extensions", nullptr, 3},
    {"activity", "Activity", "extensions", 0},
    {"line", "LINE", "activity", 0},
    {"hems", "HEMS", "activity", 1},
    {"offshore", "OFFSHORE", "activity", 2},
    {"addons", "Courses", "extensions", 1},
};

constexpr std::pair<const char*, const char*> defaultCourseRows[] = {
    {"nvis", "NVIS"},
    {"hho", "HHO"},
    {"mcc", "MCC"},
    {"crm", "CRM"},
    {"dgr-cat-10", "DGR CAT 10"},
    {"sms", "SMS"},
    {"mel", "MEL"},
    {"security-a13", "Security A13"},
    {"aviation-security", "Aviation Security"},
    {"frm", "Fatigue Risk Management"},
    {"ads-b", "ADS-B"},
    {"tcas", "TCAS"},
    {"taws", "TAWS"},
    {"cfit", "CFIT"},
    {"efb", "EFB"},
    {"winter-ops", "Winter operations"},
    {"lvo", "LVO"},
    {"psychoactive", "Psychoactive Substances"},
};

SkillNode plainNode(const QString& id, const QString& name, std::optional<QString> parent, int order)
{
    SkillNode n;
    n.id = id;
    n.name = name;
    n.parent = std::move(parent);
    n.order = order;
    return n;
}

// The generated mark keeps a node out of toJson. branch marks a group that forPerson keeps and
// isCourse does not take for a course, even when nothing lies below it.
SkillNode generatedNode(const QString& id, const QString& name, std::optional<QString> parent, int order,
                        bool branch = false)
{
    SkillNode n = plainNode(id, name, std::move(parent), order);
    n.generated = true;
    n.branch = branch;
    return n;
}

const QString addonsId = QStringLiteral("addons");
const QString coursesId = QStringLiteral("courses");
const QString companyBranchId = QStringLiteral("courses-brenvalda");
const QString presetPartner = QStringLiteral("Dorv Aviation");

// The name in lower case; every run of characters other than a-z and 0-9 one "-", none at
// either end.
QString partnerSlug(const QString& name)
{
    QString out;
    bool dash = false;
    for (const QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // The dash waits for the next kept character, which joins a run into one and drops it
            // at the end; the empty test drops it at the start. "(A&B) Air" becomes "a-b-air".
            if (dash && !out.isEmpty()) out.append(u'-');
            dash = false;
            out.append(c);
        } else {
            dash = true;
        }
    }
    return out;
}

} // namespace

const SkillTree& SkillTree::defaults()
{
    static const SkillTree tree = [] {
        QList<SkillNode> nodes;
        for (const DefaultRow& r : defaultTreeRows)
            nodes.append(plainNode(QString::fromLatin1(r.id), QString::fromLatin1(r.name),
                                   r.parent ? std::optional(QString::fromLatin1(r.parent)) : std::nullopt, r.order));
        return SkillTree(std::move(nodes));
    }();
    return tree;
}

const SkillTree& SkillTree::defaultCourses()
{
    static const SkillTree tree = [] {
        QList<SkillNode> nodes;
        int order = 0;
        for (const auto& [id, name] : defaultCourseRows)
            nodes.append(plainNode(QString::fromLatin1(id), QString::fromLatin1(name), std::nullopt, order++));
        // order has counted the 18 rows from 0 to 17, so this node gets 18 and comes last.
        nodes.append(caNode(order));
        return SkillTree(std::move(nodes));
    }();
    return tree;
}

SkillNode SkillTree::caNode(int order)
{
    SkillNode n = plainNode(QStringLiteral("ca"), QStringLiteral("Company certification (CA)"), std::nullopt, order);
    n.noExpiry = true;
    return n;
}

QString SkillTree::newSkillId() { return QStringLiteral("skill-") + newId(); }
QString SkillTree::newCourseId() { return QStringLiteral("course-") + newId(); }

// A node whose parent is not in the tree also counts as top level, so it stays reachable from the
// root.
bool SkillTree::isTopLevel(const SkillNode& node) const { return !node.parent || !find(*node.parent); }

// Without an id the top-level nodes are meant. The result holds positions, not copies, so that
// move can write to the same places in its copy of the list.
QList<qsizetype> SkillTree::childIndices(const std::optional<QString>& id) const
{
    QList<qsizetype> out;
    const QList<SkillNode>& all = nodes();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SkillNode& n = all[i];
        if (id ? n.parent == *id : isTopLevel(n)) out.append(i);
    }
    // Stable: equal order and name keep list order.
    std::stable_sort(out.begin(), out.end(), [&all](qsizetype a, qsizetype b) {
        if (all[a].order != all[b].order) return all[a].order < all[b].order;
        return all[a].name.toLower() < all[b].name.toLower();
    });
    return out;
}

std::optional<SkillNode> SkillTree::node(const QString& id) const
{
    if (const SkillNode* n = find(id)) return *n;
    return std::nullopt;
}

QList<SkillNode> SkillTree::children(const std::optional<QString>& id) const
{
    QList<SkillNode> out;
    for (qsizetype i : childIndices(id)) out.append(nodes()[i]);
    return out;
}

// A course is a leaf: no branch, and not the parent of a node. An unknown id also gives true, so
// coursesUnder looks the node up before asking.
bool SkillTree::isCourse(const QString& id) const
{
    const SkillNode* n = find(id);
    return !n || (!n->branch && !d_->parents.contains(id));
}

QList<SkillNode> SkillTree::courses() const
{
    QList<SkillNode> out;
    for (const SkillNode& n : nodes())
        if (!n.branch && !d_->parents.contains(n.id)) out.append(n);
    return out;
}

// Walks depth first through the sorted children and collects the leaves. Asked for a leaf, it
// returns that node alone; for an unknown id, nothing.
QList<SkillNode> SkillTree::coursesUnder(const QString& id) const
{
    QList<SkillNode> out;
    QSet<QString> walked;
    // A loop of parent links in corrupt data is walked once.
    const auto collect = [&](const auto& self, const QString& at) -> void {
        const SkillNode* n = find(at);
        if (!n) return;
        if (isCourse(at)) {
            out.append(*n);
            return;
        }
        if (walked.contains(at)) return;
        walked.insert(at);
        for (qsizetype i : childIndices(at)) self(self, nodes()[i].id);
    };
    collect(collect, id);
    return out;
}

QList<SkillNode> SkillTree::licences() const
{
    const QString licenses = QStringLiteral("licenses");
    return find(licenses) ? coursesUnder(licenses) : QList<SkillNode>();
}

// Counts the nodes from id up to its top level, id included: line, activity, extensions in the
// default tree give 3. No id gives 0 and an unknown one 1. The seen ids end a loop, so a under b
// under a gives 2.
int SkillTree::depth(const std::optional<QString>& id) const
{
    if (!id) return 0;
    int count = 0;
    QSet<QString> seen;
    QString at = *id;
    while (true) {
        ++count;
        seen.insert(at);
        const SkillNode* n = find(at);
        if (!n || !n->parent || seen.contains(*n->parent) || !find(*n->parent)) break;
        at = *n->parent;
    }
    return count;
}

JsonArray SkillTree::toJson() const
{
    JsonArray out;
    for (const SkillNode& n : nodes())
        if (!n.generated) out.emplace_back(n.toJson());
    return out;
}

int SkillTree::highestTopLevelOrder() const
{
    // Starting at -1 makes the next order 0 when there are no nodes yet; highestChildOrder does
    // the same.
    int top = -1;
    for (qsizetype i : childIndices(std::nullopt)) top = std::max(top, nodes()[i].order);
    return top;
}

int SkillTree::highestChildOrder(const QString& id) const
{
    int last = -1;
    for (qsizetype i : childIndices(id)) last = std::max(last, nodes()[i].order);
    return last;
}

// Puts the new node after its siblings: under ranks in the default tree the highest order is 3, so
// it gets 4. The id should be unused, since find sees only the first node of an id.
SkillTree SkillTree::add(const QString& id, const QString& name, const std::optional<QString>& parent) const
{
    QList<SkillNode> out = nodes();
    const int order = (parent ? highestChildOrder(*parent) : highestTopLevelOrder()) + 1;
    out.append(plainNode(id, name, parent, order));
    return SkillTree(std::move(out));
}

// Shifts a node by places among its sorted siblings, and returns the tree unchanged when the
// target lies outside their list. Moving rank-capt by -1 in the default tree takes it from place 3
// to 2 and leaves rank-fo at 3.
SkillTree SkillTree::move(const QString& id, int by) const
{
    const SkillNode* n = find(id);
    if (!n) return *this;
    QList<qsizetype> siblings = childIndices(n->parent);
    const qsizetype b = siblings.indexOf(d_->first.value(id));
    const qsizetype a = b + by;
    if (b < 0 || a < 0 || a >= siblings.size()) return *this;
    siblings.move(b, a);
    QList<SkillNode> out = nodes();
    // All siblings are renumbered from 0, because with equal or gapped orders a change to the
    // moved node alone might not give the wanted place.
    for (qsizetype k = 0; k < siblings.size(); ++k) out[siblings[k]].order = int(k);
    return SkillTree(std::move(out));
}

namespace {

// Applies the change to a copy of the list and builds a new tree from it. Nodes sharing the id all
// change, and an unknown id gives a tree with the same nodes.
template <typename Change>
SkillTree changed(const SkillTree& tree, const QString& id, Change change)
{
    QList<SkillNode> out = tree.nodes();
    for (SkillNode& n : out)
        if (n.id == id) change(n);
    return SkillTree(std::move(out));
}

} // namespace

SkillTree SkillTree::rename(const QString& id, const QString& name) const
{
    return changed(*this, id, [&](SkillNode& n) { n.name = name; });
}

SkillTree SkillTree::setNoExpiry(const QString& id, bool noExpiry) const
{
    return changed(*this, id, [&](SkillNode& n) { n.noExpiry = noExpiry; });
}

SkillTree SkillTree::setAudience(const QString& id, const QStringList& selectors) const
{
    return changed(*this, id, [&](SkillNode& n) { n.audience = selectors; });
}

// Removes the node with everything below it. A child may stand before its parent in the list, so
// the pass repeats until no id is added: with c under b, b under a and the list c, b, a, removing
// a finds b in the first round and c in the second.
SkillTree SkillTree::remove(const QString& id) const
{
    QSet<QString> gone{id};
    for (bool grew = true; grew;) {
        grew = false;
        for (const SkillNode& n : nodes())
            if (n.parent && gone.contains(*n.parent) && !gone.contains(n.id)) {
                gone.insert(n.id);
                grew = true;
            }
    }
    QList<SkillNode> out;
    for (const SkillNode& n : nodes())
        if (!gone.contains(n.id)) out.append(n);
    return SkillTree(std::move(out));
}

// Brings two spellings of one partner together, so that withPartnerBranches gives them a single
// branch. The word boundaries leave longer words that contain the text alone.
QString partnerDisplayName(const QString& name)
{
    static const QRegularExpression dorvik(QStringLiteral("\\bDorvik Aviation\\b"));
    return name.trimmed().replace(dorvik, QStringLiteral("Dorv Aviation"));
}

// ---------------------------------------------------------------------------------------------
// The company tree

SkillTree SkillTree::withCourses(const SkillTree& courseList) const
{
    const bool hasAddons = find(addonsId) != nullptr;
    if (courseList.isEmpty()) {
        // Left without children, the addons group would itself count as a course, so it is taken
        // out when there are no courses to put in it.
        if (!hasAddons || !childIndices(addonsId).isEmpty()) return *this;
        QList<SkillNode> out;
        for (const SkillNode& n : nodes())
            if (n.id != addonsId) out.append(n);
        return SkillTree(std::move(out));
    }
    const QString group = hasAddons ? addonsId : coursesId;
    // New courses follow what the group already holds. With no children last is -1 and the first
    // course gets 0; with a highest order of 4 it gets 5.
    const int last = highestChildOrder(group);
    QList<SkillNode> out = nodes();
    if (!hasAddons) out.append(generatedNode(coursesId, QStringLiteral("Courses"), std::nullopt, highestTopLevelOrder() + 1));
    int i = 0;
    for (const SkillNode& course : courseList.children(std::nullopt)) {
        SkillNode copy = generatedNode(course.id, course.name, group, last + 1 + i++);
        // Later questions go to the merged tree, where holding reads noExpiry and isFor reads
        // audience.
        copy.noExpiry = course.noExpiry;
        copy.audience = course.audience;
        out.append(std::move(copy));
    }
    return SkillTree(std::move(out));
}

SkillTree SkillTree::withPartnerBranches(const QList<std::pair<QString, QString>>& partners) const
{
    QHash<QString, QString> partnerOf; // course id -> display name
    // The preset partner comes first and so has a branch even when no course names it.
    QStringList names{partnerDisplayName(presetPartner)};
    for (const auto& [courseId, raw] : partners) {
        const QString name = partnerDisplayName(raw);
        if (name.isEmpty()) continue;
        // The first usable partner given for a course wins; a later one still gets a branch of its
        // own.
        if (!partnerOf.contains(courseId)) partnerOf.insert(courseId, name);
        if (!names.contains(name)) names.append(name);
    }

    QList<SkillNode> out = nodes();
    QString group = addonsId;
    if (!find(addonsId)) {
        group = coursesId;
        if (!find(coursesId)) out.append(generatedNode(coursesId, QStringLiteral("Courses"), std::nullopt, highestTopLevelOrder() + 1));
    }
    const int last = highestChildOrder(group);

    QHash<QString, QString> branchOf; // partner name -> branch id
    for (const QString& name : names) branchOf.insert(name, QStringLiteral("partner-") + partnerSlug(name));

    for (SkillNode& n : out) {
        // A partner's course moves from wherever it stands, the others only when directly in the
        // group. isCourse asks this unchanged tree, so moves already made in out do not affect the
        // answer.
        if (const auto it = partnerOf.constFind(n.id); it != partnerOf.constEnd()) n.parent = branchOf.value(*it);
        else if (n.parent == group && isCourse(n.id)) n.parent = companyBranchId;
    }
    // Branches come after the group's present children: with a highest order of 18 the company
    // gets 19 and the partners 20 and up.
    out.append(generatedNode(companyBranchId, QStringLiteral("Brenvalda"), group, last + 1, true));
    for (qsizetype k = 0; k < names.size(); ++k)
        out.append(generatedNode(branchOf.value(names[k]), names[k], group, last + 2 + int(k), true));
    return SkillTree(std::move(out));
}

SkillTree SkillTree::withBases(const QList<Base>& bases) const
{
    if (bases.isEmpty()) return *this;
    QList<SkillNode> out = nodes();
    const QString group = QStringLiteral("bases");
    out.append(generatedNode(group, QStringLiteral("Base"), std::nullopt, highestTopLevelOrder() + 1));
    for (qsizetype i = 0; i < bases.size(); ++i) {
        // Each base gets a group and one skill below it; that child is what keeps the group from
        // counting as a course itself. The prefixes keep the ids of the two nodes apart.
        const QString baseNode = QStringLiteral("base:") + bases[i].id();
        const QString name = bases[i].name();
        out.append(generatedNode(baseNode, name, group, int(i)));
        out.append(generatedNode(QStringLiteral("raf:") + bases[i].id(), QStringLiteral("RAF ") + name, baseNode, 0));
    }
    return SkillTree(std::move(out));
}

bool SkillTree::isFor(const QString& id, const Person& person, const RecordLookup& store) const
{
    // A walk longer than the tree has nodes runs in a loop of parent links; every node of the
    // loop has been looked at by then, as when it stops at the first repeated id.
    std::optional<QString> at = id;
    for (qsizetype steps = 0; at && steps <= nodes().size(); ++steps) {
        const SkillNode* n = find(*at);
        if (!n) break;
        // The audience of a group above limits the course too: one refusal on the way up is
        // enough. An unknown id or a missing parent ends the walk without a refusal.
        if (!PollAudience::includes(n->audience, person, store)) return false;
        at = n->parent;
    }
    return true;
}

SkillTree SkillTree::forPerson(const Person& person, const RecordLookup& store) const
{
    if (!SkillsOfPerson::holdsSkills(person)) return SkillTree();
    // What the person holds or has access details for stays visible even when its audience leaves
    // the person out.
    QSet<QString> held;
    for (const auto& entry : SkillsOfPerson::skills(person)) held.insert(entry.first);
    for (const auto& entry : SkillsOfPerson::skillAccess(person)) held.insert(entry.first);

    QHash<QString, bool> visible; // course id -> shown
    const auto courseVisible = [&](const QString& id) {
        auto it = visible.constFind(id);
        if (it == visible.constEnd()) it = visible.insert(id, held.contains(id) || isFor(id, person, store));
        return *it;
    };
    // A group stays when a branch or a visible course lies below it. A loop of parent links in
    // corrupt data counts as holding nothing.
    QHash<QString, bool> groupKept;
    QSet<QString> walking;
    const auto keep = [&](const auto& self, const QString& id) -> bool {
        const SkillNode* n = find(id);
        if (!n) return false;
        if (n->branch) return true;
        if (isCourse(id)) return courseVisible(id);
        if (const auto it = groupKept.constFind(id); it != groupKept.constEnd()) return *it;
        if (walking.contains(id)) return false;
        walking.insert(id);
        bool kept = false;
        for (qsizetype i : childIndices(id))
            if (self(self, nodes()[i].id)) {
                kept = true;
                break;
            }
        walking.remove(id);
        groupKept.insert(id, kept);
        return kept;
    };

    QList<SkillNode> out;
    for (const SkillNode& n : nodes())
        if (n.branch || keep(keep, n.id)) out.append(n);
    return SkillTree(std::move(out));
}

// ---------------------------------------------------------------------------------------------
// What a person holds

std::optional<QString> SkillTree::viaOf(const Person& person, const QString& skillId)
{
    static const std::pair<QString, QString> covers[] = {
        {QStringLiteral("atpl"), QStringLiteral("cpl")},
        {QStringLiteral("medical1"), QStringLiteral("medical2")},
    };
    // The person's own holding goes first even when expired, so a higher skill stands in only
    // where there is none: medical1 for medical2, but not the reverse.
    if (!SkillsOfPerson::holdsSkills(person) || SkillsOfPerson::skill(person, skillId)) return std::nullopt;
    for (const auto& [higher, covered] : covers)
        if (skillId == covered && SkillsOfPerson::skill(person, higher)) return higher;
    return std::nullopt;
}

std::optional<SkillHolding> SkillTree::holding(const Person& person, const QString& skillId) const
{
    if (!SkillsOfPerson::holdsSkills(person)) return std::nullopt;
    auto h = SkillsOfPerson::skill(person, skillId);
    if (!h)
        if (const auto via = viaOf(person, skillId)) h = SkillsOfPerson::skill(person, *via);
    if (!h) return std::nullopt;
    // The skill asked for decides, not the higher one that stands in. Only the local copy loses
    // its expiry; the person's record stays as it is.
    if (const SkillNode* n = find(skillId); n && n->noExpiry) h->expires.reset();
    return h;
}

SkillStatus SkillTree::status(const Person& person, const QString& skillId, const QString& on) const
{
    const auto h = holding(person, skillId);
    return h ? h->status(on) : SkillStatus::none;
}

bool SkillTree::isValidOn(const Person& person, const QString& skillId, const QString& on) const
{
    const auto h = holding(person, skillId);
    // status does not look whether the holding has begun, so that is tested here: taken on the
    // 2nd, it is not valid on the 1st. Plain ISO days compare as text in date order.
    if (!h || h->taken > on) return false;
    const SkillStatus s = h->status(on);
    return s == SkillStatus::valid || s == SkillStatus::expiring || s == SkillStatus::critical;
}

FieldChanges SkillTree::holdingPatch(const QString& skillId, const SkillHolding& holding)
{
    // The value is the whole holding, not a difference, so start from the present one when only a
    // part changes.
    return FieldChanges{{SkillHolding::key(skillId), holding.toJson()}};
}
