/*
 * Reads skills, holdings and course descriptions from JSON records and builds the company's skill
 * tree from them. SkillLookups::skillTree is where the parts meet: it takes the stored or default
 * tree, adds the course list, sorts the courses into company and partner branches and appends the
 * bases. Each of these steps returns a new SkillTree and leaves its source unchanged, and their
 * order matters because each works on the nodes the one before has placed. A person's status is
 * found separately: the holding is read from the person's record, replaced by a covering skill's
 * if needed, and then judged by the share of its validity that is left.
 */
#include "skills.h"

#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/sort_keys.h"
#include "util/dates.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// Does not trim: a text of blanks only still counts as non-empty.
std::optional<QString> nonEmptyText(const Json& value)
{
    auto text = jsonText(value);
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

// A null parent makes a top-level node.
SkillNode plainNode(const char* id, const char* name, const char* parent, int order)
{
    SkillNode n;
    n.id = QString::fromUtf8(id);
    n.name = QString::fromUtf8(name);
    if (parent) n.parent = QString::fromUtf8(parent);
    n.order = order;
    return n;
}

SkillNode generatedNode(QString id, QString name, std::optional<QString> parent, int order, bool branch = false)
{
    SkillNode n;
    n.id = std::move(id);
    n.name = std::move(name);
    n.parent = std::move(parent);
    n.order = order;
    n.generated = true;
    n.branch = branch;
    return n;
}

// Elements that do not read as a node are skipped without failing the list, and a value that is no
// list gives no nodes. Repeated ids are kept; SkillTree::node then finds the first.
QList<SkillNode> nodesOf(const Json& value, bool dropParents)
{
    QList<SkillNode> out;
    if (const auto* list = value.if_array())
        for (const Json& element : *list)
            if (auto node = SkillNode::fromJson(element)) {
                if (dropParents) node->parent.reset();
                out.append(std::move(*node));
            }
    return out;
}

// Lower case, every run of other characters than a-z and 0-9 one "-", no "-" at either end.
QString slug(const QString& name)
{
    QString out;
    bool dash = false;
    for (QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // The "-" is written only when another kept character follows, which is what leaves
            // both ends free of it: "Alfa & Beta" becomes "alfa-beta". Accented letters count as
            // other characters, so "Été Air" becomes "t-air".
            if (dash && !out.isEmpty()) out += u'-';
            dash = false;
            out += c;
        } else {
            dash = true;
        }
    }
    return out;
}

// The node of the stored tree that takes the courses; "courses" is the generated group used in its
// place when the tree has no such node.
const QString addonsId = QStringLiteral("addons");
const QString coursesId = QStringLiteral("courses");
const QString companyBranchId = QStringLiteral("courses-brenvalda");
const QString presetPartner = QStringLiteral("Dorv Aviation");

} // namespace

std::optional<SkillNode> SkillNode::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto id = nonEmptyText(JsonMembers::member(*map, "id"));
    if (!id) return std::nullopt;
    SkillNode n;
    n.id = *id;
    n.name = JsonMembers::text(*map, "name");
    // An empty parent text counts as no parent, which puts the node at the top level.
    n.parent = nonEmptyText(JsonMembers::member(*map, "parent"));
    // Without a readable number the order stays 0, so such nodes sort among themselves by name.
    if (const auto order = Numbers::fromJson(JsonMembers::member(*map, "order"))) n.order = static_cast<int>(order->toInt());
    n.noExpiry = JsonMembers::flag(*map, "noExpiry");
    if (const auto* audience = JsonMembers::member(*map, "for").if_array())
        for (const Json& s : *audience)
            if (const auto text = jsonText(s)) n.audience.append(*text);
    return n;
}

QString label(SkillStatus status)
{
    // In the order of SkillStatus, whose row picks the text: a new status needs its label at the
    // same position.
    static const char* const labels[] = {"Not held", "Valid", "Expiring", "Expires soon", "Expired"};
    return QString::fromLatin1(labels[EnumTable::row(status)]);
}

std::optional<SkillFile> SkillFile::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto blob = nonEmptyText(JsonMembers::member(*map, "blob"));
    if (!blob) return std::nullopt;
    return SkillFile{*blob, JsonMembers::text(*map, "name"), JsonMembers::flag(*map, "pdf")};
}

namespace {

// Shared by holdings and course descriptions. An entry without a blob is left out; the others
// still read.
QList<SkillFile> filesOf(const JsonObject& map)
{
    QList<SkillFile> out;
    if (const auto* list = JsonMembers::member(map, "files").if_array())
        for (const Json& element : *list)
            if (auto file = SkillFile::fromJson(element)) out.append(std::move(*file));
    return out;
}

// A text that starts with an ISO day.
std::optional<QString> datedText(const Json& value)
{
    // The whole text is returned, including whatever follows the day.
    auto text = jsonText(value);
    if (!text || !tryParseIsoDay(*text)) return std::nullopt;
    return text;
}

} // namespace

std::optional<SkillHolding> SkillHolding::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto taken = datedText(JsonMembers::member(*map, "taken"));
    if (!taken) return std::nullopt;
    SkillHolding h;
    h.taken = *taken;
    // An expiry that is no date reads as no expiry, and status() then reports the holding as
    // valid.
    h.expires = datedText(JsonMembers::member(*map, "expires"));
    h.files = filesOf(*map);
    if (const auto code = jsonText(JsonMembers::member(*map, "code"))) {
        const QString trimmed = code->trimmed();
        // The limit applies to the untrimmed text: 39 characters with a blank at both ends make 41
        // and are dropped. A dropped code does not reject the holding.
        if (!trimmed.isEmpty() && code->size() <= 40) h.code = trimmed;
    }
    return h;
}

std::optional<qint64> SkillHolding::daysLeft(const QString& on) const
{
    // An absent expiry is passed on as nullopt, so a missing and an unreadable date end in the
    // same result.
    const auto expiry = tryParseIsoDay(expires ? std::optional<QStringView>(*expires) : std::nullopt);
    const auto day = tryParseIsoDay(on);
    if (!expiry || !day) return std::nullopt;
    return day->daysTo(*expiry);
}

std::optional<double> SkillHolding::remaining(const QString& on) const
{
    const auto left = daysLeft(on);
    if (!left) return std::nullopt;
    const auto start = tryParseIsoDay(taken);
    // Reading expires is allowed here because daysLeft has a value only when expires is present
    // and parses.
    const qint64 span = start ? start->daysTo(*tryParseIsoDay(*expires)) : 0;
    if (span > 0) return static_cast<double>(*left) / static_cast<double>(span);
    // With no positive span there is no share to compute, for instance when taken and expiry are
    // the same day. The sign alone is kept: -1 once expired, otherwise 0, which status() rates as
    // critical.
    return *left < 0 ? -1.0 : 0.0;
}

// Never gives none; that comes from SkillTree::status when nothing is held. An unreadable day,
// like a missing expiry, gives valid.
SkillStatus SkillHolding::status(const QString& on) const
{
    const auto left = daysLeft(on);
    if (!left) return SkillStatus::valid;
    // The expiry day itself has 0 days left, so it is still critical and not expired.
    if (*left < 0) return SkillStatus::expired;
    const double r = *remaining(on);
    // Both limits are inclusive and relative to the full validity. Of 100 days, 31 left is valid,
    // 30 is expiring and 20 is critical.
    if (r <= 0.2) return SkillStatus::critical;
    if (r <= 0.3) return SkillStatus::expiring;
    return SkillStatus::valid;
}

bool SkillsOfPerson::holdsSkills(const Person& person) { return !person.hasRole(UserRole::coc); }

// Reads the person's record alone. The role, covering skills and skills that never expire are
// handled by SkillTree::holding.
std::optional<SkillHolding> SkillsOfPerson::skill(const Person& person, const QString& skillId)
{
    return SkillHolding::fromJson(person.record()[QStringLiteral("skill.") + skillId]);
}

SkillTree SkillTree::of(const SyncRecord* settings)
{
    // Only a missing field brings the defaults; a stored empty list stays an empty tree.
    if (!settings || !settings->has("skillTree")) return defaults();
    return SkillTree(nodesOf((*settings)["skillTree"], false));
}

SkillTree SkillTree::coursesOf(const SyncRecord* settings)
{
    if (!settings || !settings->has("courses")) return defaultCourses();
    // Without parents each course is top-level, so children(std::nullopt), which withCourses and
    // skillTree use, returns the complete list.
    return SkillTree(nodesOf((*settings)["courses"], true));
}

// Built on first use and shared from then on. Orders count from 0 within each parent. The id
// "addons" must stay as it is, since withCourses and withPartnerBranches look for it to place the
// courses.
const SkillTree& SkillTree::defaults()
{
    static const SkillTree tree(QList<SkillNode>{
        plainNode("licenses", "Licenses", nullptr, 0),
        plainNode("ppl", "PPL", "licenses", 0),
        plainNode("cpl", "CPL", "licenses", 1),
        plainNode("atpl", "ATPL", "licenses", 2),
        plainNode("medical", "Medical", nullptr, 1),
        plainNode("medical1", "Medical class 1", "medical", 0),
        plainNode("medical2", "Medical class 2", "medical", 1),
        plainNode("ranks", "Ranks", nullptr, 2),
        plainNode("rank-seconda", "Pilota di seconda", "ranks", 0),
        plainNode("rank-prima", "Pilota di prima", "ranks", 1),
        plainNode("rank-fo", "Primo ufficiale", "ranks", 2),
        plainNode("rank-capt", "Capitano", "ranks", 3),
        plainNode("extensions", "Extensions", nullptr, 3),
        plainNode("activity", "Activity", "extensions", 0),
        plainNode("line", "LINE", "activity", 0),
        plainNode("hems", "HEMS", "activity", 1),
        plainNode("offshore", "OFFSHORE", "activity", 2),
        plainNode("addons", "Courses", "extensions", 1),
    });
    return tree;
}

const SkillTree& SkillTree::defaultCourses()
{
    static const SkillTree tree = [] {
        static const char* const courses[][2] = {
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
        QList<SkillNode> nodes;
        int order = 0;
        // The position in the table becomes the order, 0 to 17, and the company certification
        // follows with 18.
        for (const auto& c : courses) nodes.append(plainNode(c[0], c[1], nullptr, order++));
        nodes.append(caNode(order));
        return SkillTree(std::move(nodes));
    }();
    return tree;
}

SkillNode SkillTree::caNode(int order)
{
    SkillNode n = plainNode("ca", "Company certification (CA)", nullptr, order);
    // Makes SkillTree::holding drop any expiry stored for this course, so a held one is valid on
    // any day.
    n.noExpiry = true;
    return n;
}

// The pointer leads into this tree's own list and must not outlive the tree.
const SkillNode* SkillTree::node(const QString& id) const
{
    for (const SkillNode& n : nodes_)
        if (n.id == id) return &n;
    return nullptr;
}

QList<SkillNode> SkillTree::children(const std::optional<QString>& id) const
{
    QList<SkillNode> out;
    for (const SkillNode& n : nodes_) {
        // A node whose parent id is unknown is treated as top-level, so it stays reachable when
        // its parent is gone from the stored list.
        const bool top = !n.parent || !node(*n.parent);
        if (id ? n.parent == id : top) out.append(n);
    }
    sortByKey(out, [](const SkillNode& n) { return std::pair(n.order, n.name.toLower()); });
    return out;
}

bool SkillTree::isCourse(const QString& id) const
{
    // A branch is a group even while empty. Any other node without children counts as a course,
    // including a group that has lost its last child.
    if (const SkillNode* n = node(id); n && n->branch) return false;
    return std::none_of(nodes_.begin(), nodes_.end(), [&](const SkillNode& n) { return n.parent == id; });
}

// Gives -1 when there are no top-level nodes, so that callers adding 1 start at 0. The optional
// keeps negative orders correct: a single node of order -5 gives -5 and not -1.
int SkillTree::highestTopOrder() const
{
    std::optional<int> top;
    for (const SkillNode& n : children(std::nullopt)) top = std::max(top.value_or(n.order), n.order);
    return top.value_or(-1);
}

// Same rule as highestTopOrder, for the direct children of one node.
int SkillTree::highestChildOrder(const QString& id) const
{
    std::optional<int> last;
    for (const SkillNode& n : nodes_)
        if (n.parent == id) last = std::max(last.value_or(n.order), n.order);
    return last.value_or(-1);
}

SkillTree SkillTree::withCourses(const SkillTree& courseList) const
{
    const QString group = node(addonsId) ? addonsId : coursesId;
    QList<SkillNode> nodes = nodes_;
    // With no courses to add, an "addons" node without children is taken out, because isCourse
    // would otherwise report the empty group as a course. One that has children stays.
    if (courseList.nodes().isEmpty()) {
        const bool addonsUsed = std::any_of(nodes_.begin(), nodes_.end(), [](const SkillNode& n) { return n.parent == addonsId; });
        if (addonsUsed || !node(addonsId)) return *this;
        nodes.removeIf([](const SkillNode& n) { return n.id == addonsId; });
        return SkillTree(std::move(nodes));
    }
    // Both orders are taken from this tree before anything is appended, so the additions sort
    // behind what is already there.
    const int top = highestTopOrder();
    const int last = highestChildOrder(group);
    if (group == coursesId) nodes.append(generatedNode(coursesId, QStringLiteral("Courses"), std::nullopt, top + 1));
    int i = 0;
    for (SkillNode course : courseList.children(std::nullopt)) {
        course.parent = group;
        // Numbered anew in sorted order, which closes gaps in the list's own orders. If the
        // group's last child has order 4, the courses get 5, 6, 7 and so on.
        course.order = last + 1 + i++;
        course.generated = true;
        course.branch = false;
        nodes.append(std::move(course));
    }
    return SkillTree(std::move(nodes));
}

SkillTree SkillTree::withPartnerBranches(const QList<std::pair<QString, QString>>& partners) const
{
    QHash<QString, QString> partnerOf;
    // The preset partner heads the list, so it gets a branch even when no course names it.
    QStringList names{partnerDisplayName(presetPartner)};
    for (const auto& [courseId, name] : partners) {
        const QString shown = partnerDisplayName(name);
        // The first entry for a course decides its partner; later ones can still add a branch by
        // their name.
        if (!partnerOf.contains(courseId)) partnerOf.insert(courseId, shown);
        // An empty name gets no branch, and its course falls through to the company branch below.
        if (!shown.isEmpty() && !names.contains(shown)) names.append(shown);
    }

    QList<SkillNode> nodes = nodes_;
    QString group;
    if (node(addonsId)) group = addonsId;
    else if (node(coursesId)) group = coursesId;
    else {
        group = coursesId;
        nodes.append(generatedNode(coursesId, QStringLiteral("Courses"), std::nullopt, highestTopOrder() + 1));
    }
    const int last = highestChildOrder(group);

    // Branches sort behind the group's existing children. With a last order of 18 the company
    // branch gets 19, the preset partner 20 and the next partner 21.
    QList<SkillNode> branches{generatedNode(companyBranchId, QStringLiteral("Brenvalda"), group, last + 1, true)};
    QHash<QString, QString> branchOf;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString id = QStringLiteral("partner-") + slug(names[k]);
        branchOf.insert(names[k], id);
        branches.append(generatedNode(id, names[k], group, last + 2 + static_cast<int>(k), true));
    }

    for (SkillNode& n : nodes) {
        // A course with a partner moves to that branch from wherever it sits. Of the rest, only
        // direct children of the group that count as courses go to the company branch, so
        // subgroups with children stay in place. isCourse asks this unchanged tree, so moves made
        // earlier in the loop do not affect the answer.
        const auto partner = partnerOf.constFind(n.id);
        if (partner != partnerOf.cend() && branchOf.contains(*partner)) n.parent = branchOf.value(*partner);
        else if (n.parent == group && isCourse(n.id)) n.parent = companyBranchId;
    }
    // Added only after the loop. Inside it, isCourse would say true for these ids, which this tree
    // does not know, and the branches would be hung below the company branch.
    nodes.append(branches);
    return SkillTree(std::move(nodes));
}

SkillTree SkillTree::withBases(const QList<Base>& bases) const
{
    if (bases.isEmpty()) return *this;
    QList<SkillNode> nodes = nodes_;
    const QString basesId = QStringLiteral("bases");
    // Takes the place after the last top-level node; the default tree ends at 3, so there the
    // group gets 4.
    nodes.append(generatedNode(basesId, QStringLiteral("Base"), std::nullopt, highestTopOrder() + 1));
    int i = 0;
    for (const Base& base : bases) {
        const QString baseNode = QStringLiteral("base:") + base.id();
        // The prefixes keep the two nodes made from one base apart: a base with id "x1" gives the
        // group "base:x1" and below it the course "raf:x1".
        nodes.append(generatedNode(baseNode, base.name(), basesId, i++));
        nodes.append(generatedNode(QStringLiteral("raf:") + base.id(), QStringLiteral("RAF ") + base.name(), baseNode, 0));
    }
    return SkillTree(std::move(nodes));
}

std::optional<QString> SkillTree::viaOf(const Person& person, const QString& skillId)
{
    // The person's own holding takes precedence even when it has expired, so a valid higher skill
    // does not hide an expired lower one.
    if (!SkillsOfPerson::holdsSkills(person) || SkillsOfPerson::skill(person, skillId)) return std::nullopt;
    static const std::pair<const char*, const char*> covers[] = {{"atpl", "cpl"}, {"medical1", "medical2"}};
    for (const auto& [higher, covered] : covers) {
        const QString higherId = QString::fromLatin1(higher);
        if (skillId == QLatin1StringView(covered) && SkillsOfPerson::skill(person, higherId)) return higherId;
    }
    return std::nullopt;
}

std::optional<SkillHolding> SkillTree::holding(const Person& person, const QString& skillId) const
{
    if (!SkillsOfPerson::holdsSkills(person)) return std::nullopt;
    // A stored holding that does not read, for example without a taken day, counts as not held and
    // lets the covering skill step in.
    auto held = SkillsOfPerson::skill(person, skillId);
    if (!held)
        if (const auto via = viaOf(person, skillId)) held = SkillsOfPerson::skill(person, *via);
    if (!held) return std::nullopt;
    // Decided by the node asked for and not by the covering skill the holding may come from.
    if (const SkillNode* n = node(skillId); n && n->noExpiry) held->expires.reset();
    return held;
}

SkillStatus SkillTree::status(const Person& person, const QString& skillId, const QString& on) const
{
    const auto held = holding(person, skillId);
    return held ? held->status(on) : SkillStatus::none;
}

QString partnerDisplayName(const QString& name)
{
    // Compiled once and case-sensitive. The word boundaries leave longer words that merely contain
    // the name alone.
    static const QRegularExpression legalName(QStringLiteral("\\bDorvik Aviation\\b"));
    return name.trimmed().replace(legalName, QStringLiteral("Dorv Aviation"));
}

namespace {

// The stored spelling of each mode. Keys and labels both follow the order of CourseMode; a changed
// key would make stored values read as inPerson.
constexpr const char* courseModeKeys[] = {"inPerson", "online", "mixed", "selfPaced"};
constexpr const char* courseModeLabels[] = {"In person", "Online", "In person and online", "Online, self-paced"};
constexpr std::array allCourseModes{CourseMode::inPerson, CourseMode::online, CourseMode::mixed, CourseMode::selfPaced};

} // namespace

QString key(CourseMode mode) { return QString::fromLatin1(courseModeKeys[EnumTable::row(mode)]); }
QString label(CourseMode mode) { return QString::fromLatin1(courseModeLabels[EnumTable::row(mode)]); }

CourseMode parseCourseMode(const Json& value)
{
    if (const auto text = jsonText(value))
        for (CourseMode mode : allCourseModes)
            if (*text == QLatin1StringView(courseModeKeys[EnumTable::row(mode)])) return mode;
    return CourseMode::inPerson;
}

std::optional<CourseBlueprint> CourseBlueprint::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    // A missing or non-text member becomes an empty text, which infoLines leaves out.
    const auto textOf = [map](std::string_view key) { return jsonText(JsonMembers::member(*map, key)).value_or(QString()); };
    CourseBlueprint b;
    b.mode = parseCourseMode(JsonMembers::member(*map, "mode"));
    // Shortened already on reading, so both spellings of a partner lead to the same branch.
    b.partner = partnerDisplayName(textOf("partner"));
    b.description = textOf("description");
    b.location = textOf("location");
    b.link = textOf("link");
    b.instructions = textOf("instructions");
    // Zero, negative or unreadable values leave the duration unset, and values beyond the range of
    // int are capped at its maximum.
    if (const auto n = Numbers::fromJson(JsonMembers::member(*map, "minutes")); n && n->toDouble() > 0 && n->toInt() >= 1)
        b.minutes = static_cast<int>(std::min<qint64>(n->toInt(), std::numeric_limits<int>::max()));
    b.files = filesOf(*map);
    return b;
}

QString CourseBlueprint::durationLabel() const
{
    if (!minutes) return {};
    const int h = *minutes / 60;
    const int m = *minutes % 60;
    QStringList parts;
    if (h > 0) parts.append(QString::number(h) + QStringLiteral(" h"));
    // The minutes are left out only next to hours: 120 gives "2 h", while 0 gives "0 min" and not
    // an empty text.
    if (m > 0 || h == 0) parts.append(QString::number(m) + QStringLiteral(" min"));
    return parts.join(u' ');
}

QStringList CourseBlueprint::infoLines() const
{
    QStringList lines{label(mode)};
    if (minutes) lines.append(QStringLiteral("Duration: ") + durationLabel());
    if (const QString d = description.trimmed(); !d.isEmpty()) lines.append(d);
    // A mixed course passes both tests and can show the place as well as the link and the joining
    // steps. A location stored on a purely online course is not shown.
    const bool inPerson = mode == CourseMode::inPerson;
    if (inPerson || mode == CourseMode::mixed)
        if (const QString where = location.trimmed(); !where.isEmpty()) lines.append(QStringLiteral("Where: ") + where);
    if (!inPerson) {
        if (const QString l = link.trimmed(); !l.isEmpty()) lines.append(QStringLiteral("Link: ") + l);
        if (const QString i = instructions.trimmed(); !i.isEmpty()) lines.append(QStringLiteral("How to join: ") + i);
    }
    return lines;
}

SkillTree SkillLookups::courseList(const RecordLookup& lookup)
{
    return SkillTree::coursesOf(Lookups::settingsRecord(lookup));
}

SkillTree SkillLookups::skillTree(const RecordLookup& lookup)
{
    const SkillTree courses = courseList(lookup);
    // The courses must be in the tree before the partner branches are made, or they would stay
    // directly under the group. The bases come last so that they sort behind a "Courses" group
    // added by the earlier steps.
    SkillTree tree = SkillTree::of(Lookups::settingsRecord(lookup)).withCourses(courses);
    QList<std::pair<QString, QString>> partners;
    // Only courses that name a partner are passed on; the others end up in the company branch.
    for (const SkillNode& course : courses.children(std::nullopt))
        if (const QString partner = CourseBlueprints::courseBlueprint(lookup, course.id).partner.trimmed(); !partner.isEmpty())
            partners.append({course.id, partner});
    return tree.withPartnerBranches(partners).withBases(Lookups::bases(lookup));
}

CourseBlueprint CourseBlueprints::courseBlueprint(const RecordLookup& lookup, const QString& courseId)
{
    if (const SyncRecord* settings = Lookups::settingsRecord(lookup))
        if (auto b = CourseBlueprint::fromJson((*settings)[CourseBlueprint::key(courseId)])) return std::move(*b);
    // Reached without a settings record or when the entry is no map; the empty blueprint still has
    // the mode inPerson, so infoLines gives one line.
    return {};
}
