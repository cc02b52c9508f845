#include "skills/skills.h"

#include "model/access.h"
#include "model/enum_table.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "safety/poll.h"
#include "util/dates.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

using JsonMembers::member;

namespace {

// The value when it is a text, else "".
QString textOnly(const Json& value) { return jsonText(value).value_or(QString()); }

// Trimmed text as a JSON member, only when something is left.
void putTrimmed(JsonObject& out, std::string_view key, const QString& text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty()) out[key] = toJson(t);
}

// A JSON number cut toward zero and kept within int.
std::optional<int> wholeNumber(const Json& value)
{
    if (!value.is_number()) return std::nullopt;
    const auto n = Numbers::fromJson(value);
    if (!n) return std::nullopt;
    const double d = std::trunc(n->toDouble());
    return static_cast<int>(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Files, holdings, access details, course tasks

std::optional<SkillFile> SkillFile::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    const QString blob = textOnly(member(*m, "blob"));
    if (blob.isEmpty()) return std::nullopt;
    return SkillFile{blob, textOf(member(*m, "name")).value_or(QString()), JsonMembers::flag(*m, "pdf")};
}

QList<SkillFile> SkillFile::listFromJson(const Json& value)
{
    QList<SkillFile> out;
    if (const auto* list = value.if_array())
        for (const Json& element : *list)
            if (auto file = fromJson(element)) out.append(std::move(*file));
    return out;
}

JsonObject SkillFile::toJson() const
{
    JsonObject out{{"blob", ::toJson(blob)}, {"name", ::toJson(name)}};
    if (pdf) out["pdf"] = true;
    return out;
}

JsonArray SkillFile::toJson(const QList<SkillFile>& files)
{
    JsonArray out;
    for (const SkillFile& f : files) out.emplace_back(f.toJson());
    return out;
}

QString label(SkillStatus status)
{
    switch (status) {
    case SkillStatus::none: break;
    case SkillStatus::valid: return QStringLiteral("Valid");
    case SkillStatus::expiring: return QStringLiteral("Expiring");
    case SkillStatus::critical: return QStringLiteral("Expires soon");
    case SkillStatus::expired: return QStringLiteral("Expired");
    }
    return QStringLiteral("Not held");
}

std::optional<SkillHolding> SkillHolding::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    const auto taken = jsonText(member(*m, "taken"));
    if (!taken || !tryParseIsoDay(*taken)) return std::nullopt;
    SkillHolding h;
    h.taken = *taken;
    if (auto expires = jsonText(member(*m, "expires")); expires && tryParseIsoDay(*expires)) h.expires = std::move(expires);
    h.files = SkillFile::listFromJson(member(*m, "files"));
    if (const auto code = jsonText(member(*m, "code")); code && code->size() <= 40) {
        const QString t = code->trimmed();
        if (!t.isEmpty()) h.code = t;
    }
    return h;
}

JsonObject SkillHolding::toJson() const
{
    JsonObject out{{"taken", ::toJson(taken)}};
    if (expires && !expires->isEmpty()) out["expires"] = ::toJson(*expires);
    if (!files.isEmpty()) out["files"] = SkillFile::toJson(files);
    if (code) putTrimmed(out, "code", *code);
    return out;
}

SkillHolding SkillHolding::copyWith(const QList<SkillFile>& newFiles) const
{
    SkillHolding copy = *this;
    copy.files = newFiles;
    return copy;
}

std::optional<qint64> SkillHolding::daysLeft(const QString& on) const
{
    const auto end = tryParseIsoDay(expires);
    const auto day = tryParseIsoDay(on);
    if (!end || !day) return std::nullopt;
    return day->daysTo(*end);
}

std::optional<double> SkillHolding::remaining(const QString& on) const
{
    const auto left = daysLeft(on);
    if (!left) return std::nullopt;
    const auto start = tryParseIsoDay(taken);
    const qint64 span = start ? start->daysTo(*tryParseIsoDay(expires)) : 0;
    if (span > 0) return double(*left) / double(span);
    return *left < 0 ? -1.0 : 0.0;
}

SkillStatus SkillHolding::status(const QString& on) const
{
    const auto left = daysLeft(on);
    if (!left) return SkillStatus::valid;
    if (*left < 0) return SkillStatus::expired;
    const double r = *remaining(on);
    if (r <= 0.2) return SkillStatus::critical;
    if (r <= 0.3) return SkillStatus::expiring;
    return SkillStatus::valid;
}

std::optional<SkillAccess> SkillAccess::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    SkillAccess a{textOnly(member(*m, "notes")), textOnly(member(*m, "link")), textOnly(member(*m, "username")),
                  textOnly(member(*m, "password"))};
    if (a.isEmpty()) return std::nullopt;
    return a;
}

JsonObject SkillAccess::toJson() const
{
    JsonObject out;
    putTrimmed(out, "notes", notes);
    putTrimmed(out, "link", link);
    putTrimmed(out, "username", username);
    return out;
}

bool SkillAccess::isEmpty() const
{
    return notes.trimmed().isEmpty() && link.trimmed().isEmpty() && username.trimmed().isEmpty() && password.isEmpty();
}

std::optional<QString> SkillAccess::uri() const
{
    QString text = link.trimmed();
    if (text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    if (!text.contains(u"://")) text.prepend(u"https://");
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"http" && url.scheme() != u"https") return std::nullopt;
    return url.toString();
}

std::optional<QString> MemoryCoursePasswords::read(const QString& key) const
{
    if (!available_) return std::nullopt;
    const auto it = passwords_.constFind(key);
    if (it == passwords_.constEnd()) return std::nullopt;
    return *it;
}

bool MemoryCoursePasswords::write(const QString& key, const QString& password)
{
    if (!available_) return false;
    if (password.isEmpty()) passwords_.remove(key);
    else passwords_.insert(key, password);
    return true;
}

QString SkillAccessStore::passwordKey(const QString& personId, const QString& id)
{
    return SkillAccess::key(personId) + u'.' + id;
}

std::optional<SkillAccess> SkillAccessStore::load(const Person& person, const QString& id,
                                                  const CoursePasswords& passwords)
{
    SkillAccess details = SkillsOfPerson::access(person, id).value_or(SkillAccess{});
    if (const auto stored = passwords.read(passwordKey(person.id(), id)); stored && !stored->isEmpty())
        details.password = *stored;
    if (details.isEmpty()) return std::nullopt;
    return details;
}

std::optional<FieldChanges> SkillAccessStore::save(const QString& personId, const QString& id,
                                                   const SkillAccess& details, CoursePasswords& passwords)
{
    const QString key = passwordKey(personId, id);
    if (!details.password.isEmpty()) {
        if (!passwords.write(key, details.password)) return std::nullopt;
    } else {
        // Nothing to keep: a device without protected storage has nothing to remove either.
        passwords.write(key, QString());
    }
    const JsonObject shared = details.toJson();
    FieldChanges changes;
    if (shared.empty()) changes.clear(SkillAccess::key(id));
    else changes.set(SkillAccess::key(id), shared);
    return changes;
}

JsonObject CourseTask::assignJson(const QString& assigned, const std::optional<QString>& due)
{
    JsonObject out{{"assigned", toJson(assigned)}};
    if (due && !due->isEmpty()) out["due"] = toJson(*due);
    return out;
}

FieldChanges CourseTask::removal(const QString& courseId)
{
    FieldChanges out;
    out.clear(key(courseId));
    out.clear(doneKey(courseId));
    out.clear(authKey(courseId));
    return out;
}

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
    if (!settings || !settings->has("skillTree")) return defaults();
    return fromJson((*settings)["skillTree"]);
}

SkillTree SkillTree::coursesOf(const SyncRecord* settings)
{
    if (!settings || !settings->has("courses")) return defaultCourses();
    QList<SkillNode> nodes = fromJson((*settings)["courses"]).nodes();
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

bool SkillTree::isTopLevel(const SkillNode& node) const { return !node.parent || !find(*node.parent); }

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

SkillTree SkillTree::add(const QString& id, const QString& name, const std::optional<QString>& parent) const
{
    QList<SkillNode> out = nodes();
    const int order = (parent ? highestChildOrder(*parent) : highestTopLevelOrder()) + 1;
    out.append(plainNode(id, name, parent, order));
    return SkillTree(std::move(out));
}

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
    for (qsizetype k = 0; k < siblings.size(); ++k) out[siblings[k]].order = int(k);
    return SkillTree(std::move(out));
}

namespace {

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
        if (!hasAddons || !childIndices(addonsId).isEmpty()) return *this;
        QList<SkillNode> out;
        for (const SkillNode& n : nodes())
            if (n.id != addonsId) out.append(n);
        return SkillTree(std::move(out));
    }
    const QString group = hasAddons ? addonsId : coursesId;
    const int last = highestChildOrder(group);
    QList<SkillNode> out = nodes();
    if (!hasAddons) out.append(generatedNode(coursesId, QStringLiteral("Courses"), std::nullopt, highestTopLevelOrder() + 1));
    int i = 0;
    for (const SkillNode& course : courseList.children(std::nullopt)) {
        SkillNode copy = generatedNode(course.id, course.name, group, last + 1 + i++);
        copy.noExpiry = course.noExpiry;
        copy.audience = course.audience;
        out.append(std::move(copy));
    }
    return SkillTree(std::move(out));
}

SkillTree SkillTree::withPartnerBranches(const QList<std::pair<QString, QString>>& partners) const
{
    QHash<QString, QString> partnerOf; // course id -> display name
    QStringList names{partnerDisplayName(presetPartner)};
    for (const auto& [courseId, raw] : partners) {
        const QString name = partnerDisplayName(raw);
        if (name.isEmpty()) continue;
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
        if (const auto it = partnerOf.constFind(n.id); it != partnerOf.constEnd()) n.parent = branchOf.value(*it);
        else if (n.parent == group && isCourse(n.id)) n.parent = companyBranchId;
    }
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
        if (!PollAudience::includes(n->audience, person, store)) return false;
        at = n->parent;
    }
    return true;
}

SkillTree SkillTree::forPerson(const Person& person, const RecordLookup& store) const
{
    if (!SkillsOfPerson::holdsSkills(person)) return SkillTree();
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
    if (!h || h->taken > on) return false;
    const SkillStatus s = h->status(on);
    return s == SkillStatus::valid || s == SkillStatus::expiring || s == SkillStatus::critical;
}

FieldChanges SkillTree::holdingPatch(const QString& skillId, const SkillHolding& holding)
{
    return FieldChanges{{SkillHolding::key(skillId), holding.toJson()}};
}

std::optional<SkillHolding> SkillsOfPerson::skill(const Person& person, const QString& skillId)
{
    return SkillHolding::fromJson(person.record()[SkillHolding::key(skillId)]);
}

QList<std::pair<QString, SkillHolding>> SkillsOfPerson::skills(const Person& person)
{
    QList<std::pair<QString, SkillHolding>> out;
    for (const auto& m : person.record().withPrefix(u"skill."))
        if (auto h = SkillHolding::fromJson(m.value())) out.append({toQString(std::string_view(m.key())), std::move(*h)});
    return out;
}

bool SkillsOfPerson::holdsSkills(const Person& person) { return !person.hasRole(UserRole::coc); }

QList<std::pair<QString, SkillAccess>> SkillsOfPerson::skillAccess(const Person& person)
{
    QList<std::pair<QString, SkillAccess>> out;
    for (const auto& m : person.record().withPrefix(u"skillAccess."))
        if (auto a = SkillAccess::fromJson(m.value())) out.append({toQString(std::string_view(m.key())), std::move(*a)});
    return out;
}

std::optional<SkillAccess> SkillsOfPerson::access(const Person& person, const QString& id)
{
    return SkillAccess::fromJson(person.record()[SkillAccess::key(id)]);
}

bool SkillsOfPerson::canSeeSkillsOf(const Person& person, const QString& personId)
{
    return person.id() == personId || canSeeEveryonesSkills(person);
}

bool SkillsOfPerson::canSeeEveryonesSkills(const Person& person) { return PersonAccess::can(person.record(), Access::managePeople); }

QList<CourseTask> CourseTasksOfPerson::courseTasks(const Person& person)
{
    QList<CourseTask> out;
    for (const auto& m : person.record().withPrefix(u"courseTask.")) {
        const auto* task = m.value().if_object();
        if (!task) continue;
        const auto assigned = jsonText(member(*task, "assigned"));
        if (!assigned) continue;
        CourseTask t;
        t.courseId = toQString(std::string_view(m.key()));
        t.assigned = *assigned;
        if (auto due = jsonText(member(*task, "due")); due && !due->isEmpty()) t.due = std::move(due);
        if (auto done = jsonText(person.record()[CourseTask::doneKey(t.courseId)]); done && !done->isEmpty())
            t.done = std::move(done);
        out.append(std::move(t));
    }
    return out;
}

std::optional<QString> CourseTasksOfPerson::courseAuthorized(const Person& person, const QString& courseId)
{
    auto date = jsonText(person.record()[CourseTask::authKey(courseId)]);
    if (!date || date->isEmpty()) return std::nullopt;
    return date;
}

std::optional<JsonObject> CourseTasksOfPerson::courseCertificate(const Person& person, const QString& courseId)
{
    if (const auto* cert = person.record()[CourseTask::certKey(courseId)].if_object()) return *cert;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Course descriptions

namespace {

struct ModeRow {
    const char* key;
    const char* label;
};
constexpr ModeRow courseModeRows[] = {
    {"inPerson", "In person"},
    {"online", "Online"},
    {"mixed", "In person and online"},
    {"selfPaced", "Online, self-paced"},
};

} // namespace

QString key(CourseMode mode) { return QString::fromLatin1(courseModeRows[EnumTable::row(mode)].key); }
QString label(CourseMode mode) { return QString::fromLatin1(courseModeRows[EnumTable::row(mode)].label); }

CourseMode parseCourseMode(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return CourseMode::inPerson;
    return EnumTable::byKey(*text, allCourseModes, courseModeRows).value_or(CourseMode::inPerson);
}

std::optional<CourseBlueprint> CourseBlueprint::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    CourseBlueprint b;
    b.mode = parseCourseMode(member(*m, "mode"));
    b.partner = partnerDisplayName(textOnly(member(*m, "partner")));
    b.description = textOnly(member(*m, "description"));
    b.location = textOnly(member(*m, "location"));
    b.link = textOnly(member(*m, "link"));
    b.instructions = textOnly(member(*m, "instructions"));
    const Json& minutes = member(*m, "minutes");
    if (minutes.is_number() && Numbers::fromJson(minutes)->toDouble() > 0)
        if (const int whole = wholeNumber(minutes).value_or(0); whole >= 1) b.minutes = whole;
    b.files = SkillFile::listFromJson(member(*m, "files"));
    return b;
}

JsonObject CourseBlueprint::toJson() const
{
    JsonObject out{{"mode", ::toJson(::key(mode))}};
    putTrimmed(out, "partner", partner);
    putTrimmed(out, "description", description);
    putTrimmed(out, "location", location);
    putTrimmed(out, "link", link);
    putTrimmed(out, "instructions", instructions);
    if (minutes) out["minutes"] = *minutes;
    if (!files.isEmpty()) out["files"] = SkillFile::toJson(files);
    return out;
}

bool CourseBlueprint::isEmpty() const
{
    return description.trimmed().isEmpty() && location.trimmed().isEmpty() && link.trimmed().isEmpty()
        && instructions.trimmed().isEmpty() && !minutes && files.isEmpty() && mode == CourseMode::inPerson
        && partner.trimmed().isEmpty();
}

QString CourseBlueprint::durationLabel() const
{
    if (!minutes) return QString();
    const int h = *minutes / 60, m = *minutes % 60;
    QStringList parts;
    if (h > 0) parts.append(QString::number(h) + QStringLiteral(" h"));
    if (m > 0 || h == 0) parts.append(QString::number(m) + QStringLiteral(" min"));
    return parts.join(u' ');
}

QStringList CourseBlueprint::infoLines() const
{
    QStringList lines{label(mode)};
    if (minutes) lines.append(QStringLiteral("Duration: ") + durationLabel());
    if (const QString d = description.trimmed(); !d.isEmpty()) lines.append(d);
    if (mode == CourseMode::inPerson || mode == CourseMode::mixed)
        if (const QString where = location.trimmed(); !where.isEmpty()) lines.append(QStringLiteral("Where: ") + where);
    if (mode != CourseMode::inPerson) {
        if (const QString l = link.trimmed(); !l.isEmpty()) lines.append(QStringLiteral("Link: ") + l);
        if (const QString how = instructions.trimmed(); !how.isEmpty()) lines.append(QStringLiteral("How to join: ") + how);
    }
    return lines;
}

CourseBlueprint CourseBlueprint::edited() const
{
    CourseBlueprint b = *this;
    b.partner.clear();
    if (mode != CourseMode::inPerson && mode != CourseMode::mixed) b.location.clear();
    if (mode == CourseMode::inPerson) {
        b.link.clear();
        b.instructions.clear();
    }
    return b;
}

std::optional<int> CourseBlueprint::minutesFromField(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1) return std::nullopt;
    return n;
}

CourseBlueprint CourseBlueprints::courseBlueprint(const RecordLookup& lookup, const QString& courseId)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return CourseBlueprint{};
    return CourseBlueprint::fromJson((*settings)[CourseBlueprint::key(courseId)]).value_or(CourseBlueprint{});
}

FieldChanges CourseBlueprints::deletion(const SkillTree& courseList, const QString& courseId)
{
    FieldChanges out{{QStringLiteral("courses"), courseList.remove(courseId).toJson()}};
    out.clear(CourseBlueprint::key(courseId));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Queries

SkillTree SkillLookups::courseList(const RecordLookup& lookup)
{
    return SkillTree::coursesOf(Lookups::settingsRecord(lookup));
}

SkillTree SkillLookups::skillTree(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    const SkillTree courses = SkillTree::coursesOf(settings);
    QList<std::pair<QString, QString>> partners;
    for (const SkillNode& course : courses.children(std::nullopt)) {
        const QString partner = CourseBlueprints::courseBlueprint(lookup, course.id).partner.trimmed();
        if (!partner.isEmpty()) partners.append({course.id, partner});
    }
    return SkillTree::of(settings).withCourses(courses).withPartnerBranches(partners).withBases(Lookups::bases(lookup));
}
