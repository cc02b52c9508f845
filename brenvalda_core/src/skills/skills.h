#pragma once

// The company's skill tree (licences, medical certificates, ranks, activity extensions, courses
// and base qualifications), what each person holds of it, the courses assigned to people and
// the descriptions of the courses.
//
// Everything here is a pure function over immutable values: an edit of a tree returns a new
// tree, which the caller stores back whole with Repo::patch.

#include "model/base.h"
#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Holdings, access details and course tasks: fields of the person's "user" record.

// A file attached to a holding or to a course description; blob names a stored file.
struct SkillFile {
    QString blob;
    QString name;
    bool pdf = false;

    // nullopt unless a map with a non-empty text "blob".
    static std::optional<SkillFile> fromJson(const Json& value);
    // The elements of a list that read as files; nothing for any other value.
    static QList<SkillFile> listFromJson(const Json& value);
    JsonObject toJson() const;
    static JsonArray toJson(const QList<SkillFile>& files);
    bool operator==(const SkillFile&) const = default;
};

// The status of a holding on a date. Screens colour by position: none grey, valid green,
// expiring orange, critical and expired red.
enum class SkillStatus { none, valid, expiring, critical, expired };

inline constexpr std::array allSkillStatuses{SkillStatus::none, SkillStatus::valid, SkillStatus::expiring,
                                             SkillStatus::critical, SkillStatus::expired};
// "Not held", "Valid", "Expiring", "Expires soon", "Expired".
QString label(SkillStatus status);

// What a person holds of one skill ("skill." + skill id).
struct SkillHolding {
    // An ISO date text as stored (it starts with a valid date).
    QString taken;
    std::optional<QString> expires;
    QList<SkillFile> files;
    // A short reference such as the company certification's number.
    std::optional<QString> code;

    static QString key(const QString& skillId) { return QStringLiteral("skill.") + skillId; }

    // nullopt unless a map whose "taken" starts with an ISO date.
    static std::optional<SkillHolding> fromJson(const Json& value);
    JsonObject toJson() const;
    SkillHolding copyWith(const QList<SkillFile>& newFiles) const;

    // Whole calendar days from on to the expiry date, negative after it; nullopt without a
    // valid expiry date (or when on is no date).
    std::optional<qint64> daysLeft(const QString& on) const;
    // The share of the validity left: daysLeft over the days from taken to expires; for a span
    // that is not positive -1 once expired, else 0.
    std::optional<double> remaining(const QString& on) const;
    // valid without expiry; expired after it; critical at most 20 % left, expiring at most 30 %.
    SkillStatus status(const QString& on) const;

    bool operator==(const SkillHolding&) const = default;
};

// A person's access details for the outside platform of a course or skill
// ("skillAccess." + id).
//
// The password is never written into the shared record: every device holds a full copy of the
// company's records, so a password there would lie in the clear on all of them. It stays in
// the protected storage of the device on which it was typed (CoursePasswords).
struct SkillAccess {
    QString notes;
    QString link;
    QString username;
    QString password;

    static QString key(const QString& id) { return QStringLiteral("skillAccess.") + id; }

    // nullopt for a value that is not a map and for empty details. A password found in the
    // shared value (written by an older program) is read so that it can be moved away.
    static std::optional<SkillAccess> fromJson(const Json& value);
    // The shared form: notes, link and user name trimmed, each only when not blank. No password.
    JsonObject toJson() const;
    // Notes, link and user name blank after trimming and no password.
    bool isEmpty() const;
    // The link as a web address: trimmed, no white space inside, "https://" put in front when
    // it has no scheme; only http and https with a host. nullopt otherwise.
    std::optional<QString> uri() const;

    bool operator==(const SkillAccess&) const = default;
};

// The device's protected storage of the passwords of course platforms. The application puts
// the platform keychain behind it; tests use the memory store.
class CoursePasswords
{
public:
    virtual ~CoursePasswords() = default;
    virtual std::optional<QString> read(const QString& key) const = 0;
    // Stores the password under the key; an empty password removes it. False when the storage
    // refused (none on this device, access denied).
    virtual bool write(const QString& key, const QString& password) = 0;
};

class MemoryCoursePasswords final : public CoursePasswords
{
public:
    std::optional<QString> read(const QString& key) const override;
    bool write(const QString& key, const QString& password) override;

    // false: behaves like a device without protected storage.
    void setAvailable(bool available) { available_ = available; }
    qsizetype size() const { return passwords_.size(); }

private:
    bool available_ = true;
    QHash<QString, QString> passwords_;
};

// Reading and saving access details with the password kept out of the shared record.
namespace SkillAccessStore {

// The key of the password in protected storage: "skillAccess." + person id + "." + id.
QString passwordKey(const QString& personId, const QString& id);
// The person's details with the password of this device's protected storage (a password left
// in the shared value when the storage has none); nullopt when both are empty.
std::optional<SkillAccess> load(const Person& person, const QString& id, const CoursePasswords& passwords);
// Puts the password into protected storage and gives the patch of the person's record: the
// shared details, or null when only a password (or nothing) is left, which also clears a
// password an older program wrote there. nullopt when the storage refused the password: then
// nothing was changed.
std::optional<FieldChanges> save(const QString& personId, const QString& id, const SkillAccess& details,
                                 CoursePasswords& passwords);

} // namespace SkillAccessStore

// A course assigned to a person ("courseTask." + course id).
struct CourseTask {
    QString courseId;
    // ISO date of the assignment.
    QString assigned;
    std::optional<QString> due;
    // The "courseDone." date when not empty.
    std::optional<QString> done;

    static QString key(const QString& courseId) { return QStringLiteral("courseTask.") + courseId; }
    static QString doneKey(const QString& courseId) { return QStringLiteral("courseDone.") + courseId; }
    static QString authKey(const QString& courseId) { return QStringLiteral("courseAuth.") + courseId; }
    static QString certKey(const QString& courseId) { return QStringLiteral("courseCert.") + courseId; }

    // {"assigned", "due"}, "due" only when not empty.
    static JsonObject assignJson(const QString& assigned, const std::optional<QString>& due);
    // Clears the task, its done and its authorisation date in one patch.
    static FieldChanges removal(const QString& courseId);

    bool operator==(const CourseTask&) const = default;
};

// ---------------------------------------------------------------------------------------------
// The skill tree.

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

// What the person's record holds of the skill tree.
namespace SkillsOfPerson {

std::optional<SkillHolding> skill(const Person& person, const QString& skillId);
// Skill id to holding for every "skill." field that reads as one, in field order.
QList<std::pair<QString, SkillHolding>> skills(const Person& person);
// False for operation-centre people, who hold no skills.
bool holdsSkills(const Person& person);
// Id to details for every "skillAccess." field that reads as non-empty details, in field order.
QList<std::pair<QString, SkillAccess>> skillAccess(const Person& person);
std::optional<SkillAccess> access(const Person& person, const QString& id);
// One's own skills, or anybody's with the right to manage people.
bool canSeeSkillsOf(const Person& person, const QString& personId);
// Anybody's skills: the people managers.
bool canSeeEveryonesSkills(const Person& person);

} // namespace SkillsOfPerson

namespace CourseTasksOfPerson {

// Every "courseTask." field that reads as a task, with its done date, in field order.
QList<CourseTask> courseTasks(const Person& person);
// The "courseAuth." date when it is a non-empty text.
std::optional<QString> courseAuthorized(const Person& person, const QString& courseId);
// The "courseCert." map a partner's certificate arrives as ("valid", "code").
std::optional<JsonObject> courseCertificate(const Person& person, const QString& courseId);

} // namespace CourseTasksOfPerson

// ---------------------------------------------------------------------------------------------
// Course descriptions ("courseInfo." + course id in the settings record).

// How a course is taken; the key is the value's name.
enum class CourseMode { inPerson, online, mixed, selfPaced };

inline constexpr std::array allCourseModes{CourseMode::inPerson, CourseMode::online, CourseMode::mixed,
                                           CourseMode::selfPaced};
QString key(CourseMode mode);
QString label(CourseMode mode);
// The mode whose name is the text; inPerson for anything else.
CourseMode parseCourseMode(const Json& value);

struct CourseBlueprint {
    CourseMode mode = CourseMode::inPerson;
    QString description;
    // In person and mixed courses.
    QString location;
    // All modes but in person; instructions hold no personal logins (those are SkillAccess).
    QString link;
    QString instructions;
    // Duration, at least 1 when set.
    std::optional<int> minutes;
    QList<SkillFile> files;
    // Display name of the partner training firm; "" for the company's own courses.
    QString partner;

    static QString key(const QString& courseId) { return QStringLiteral("courseInfo.") + courseId; }

    // nullopt for a value that is not a map.
    static std::optional<CourseBlueprint> fromJson(const Json& value);
    // "mode" always, then "partner", "description", "location", "link", "instructions" trimmed
    // when not blank, "minutes" when set, "files" when not empty.
    JsonObject toJson() const;
    bool isEmpty() const;
    // "45 min", "1 h", "1 h 30 min"; "" without minutes.
    QString durationLabel() const;
    // The mode's label, the duration, the description, where, the link and how to join, as
    // far as the mode shows them.
    QStringList infoLines() const;

    // What the course editor writes: no partner, the location only for in-person and mixed
    // courses, link and instructions only for the other modes.
    CourseBlueprint edited() const;
    // The duration field's minutes: a whole number of at least 1, else none.
    static std::optional<int> minutesFromField(const QString& text);

    bool operator==(const CourseBlueprint&) const = default;
};

namespace CourseBlueprints {

// The course's description, or the empty one when it has none that reads.
CourseBlueprint courseBlueprint(const RecordLookup& lookup, const QString& courseId);
// The settings patch that deletes a course: the course list without it, its description null.
FieldChanges deletion(const SkillTree& courseList, const QString& courseId);

} // namespace CourseBlueprints

namespace SkillLookups {

// SkillTree::coursesOf of the settings record.
SkillTree courseList(const RecordLookup& lookup);
// The company tree: the stored tree with the course list, the partner branches and the
// active bases. Assembled afresh on every call.
SkillTree skillTree(const RecordLookup& lookup);

} // namespace SkillLookups
