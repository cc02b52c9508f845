#pragma once

// The skill tree, a person's holdings and the course descriptions, as far as the roster
// rules read them: course and skill names, a holding's status on a day, and a course's
// information lines.

#include "model/base.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

// One node of the skill tree; a JSON element of the settings lists "skillTree" and "courses".
struct SkillNode {
    QString id;
    QString name;
    std::optional<QString> parent;
    int order = 0;
    // Made at run time from other records; never stored.
    bool generated = false;
    // A group even with nothing below it (the company and partner branches).
    bool branch = false;
    bool noExpiry = false;
    // People selectors ("for"); empty means everybody.
    QStringList audience;

    // nullopt unless a map with a non-empty text "id".
    static std::optional<SkillNode> fromJson(const Json& value);

    bool operator==(const SkillNode&) const = default;
};

class SkillTree;

// The status of a holding on a day, in this order.
enum class SkillStatus { none, valid, expiring, critical, expired };

inline constexpr std::array allSkillStatuses{
    SkillStatus::none, SkillStatus::valid, SkillStatus::expiring, SkillStatus::critical, SkillStatus::expired,
};

QString label(SkillStatus status);

// A file attached to a holding or a course description.
struct SkillFile {
    QString blob;
    QString name;
    bool pdf = false;

    // nullopt unless a map with a non-empty text "blob".
    static std::optional<SkillFile> fromJson(const Json& value);
    bool operator==(const SkillFile&) const = default;
};

// What a person holds of one skill ("skill." + skill id on the person's record).
struct SkillHolding {
    QString taken;
    std::optional<QString> expires;
    QList<SkillFile> files;
    std::optional<QString> code;

    // nullopt unless a map whose "taken" starts with an ISO day.
    static std::optional<SkillHolding> fromJson(const Json& value);
    // Whole days from the day to the expiry, negative after it; nullopt without expiry.
    std::optional<qint64> daysLeft(const QString& on) const;
    // daysLeft over the days from taken to expiry; nullopt without expiry.
    std::optional<double> remaining(const QString& on) const;
    SkillStatus status(const QString& on) const;

    bool operator==(const SkillHolding&) const = default;
};

namespace SkillsOfPerson {

// False for people with the operation-centre role.
bool holdsSkills(const Person& person);
// The person's own holding read from "skill." + id.
std::optional<SkillHolding> skill(const Person& person, const QString& skillId);

} // namespace SkillsOfPerson

// The skill tree: an immutable list of nodes whose structure comes from the parent ids.
class SkillTree
{
public:
    SkillTree() = default;
    explicit SkillTree(QList<SkillNode> nodes) : nodes_(std::move(nodes)) {}

    // The stored "skillTree" of the settings record; the default tree when the record or the
    // field is missing; an empty tree for a value that is no list.
    static SkillTree of(const SyncRecord* settings);
    // The stored "courses" with every parent dropped; the default course list when missing.
    static SkillTree coursesOf(const SyncRecord* settings);
    static const SkillTree& defaults();
    static const SkillTree& defaultCourses();
    // The company certification course "ca" at that order.
    static SkillNode caNode(int order);

    const QList<SkillNode>& nodes() const { return nodes_; }
    // The first node with the id.
    const SkillNode* node(const QString& id) const;
    // The children of the node by order, then name in lower case; for none the top-level
    // nodes (no parent, or a parent that no node has).
    QList<SkillNode> children(const std::optional<QString>& id) const;
    // No node hangs below it and it is no branch; also an id that no node has.
    bool isCourse(const QString& id) const;

    // The company tree's additions: the course list under "addons" (or a generated
    // "courses" group), the company and partner branches, the bases with their RAF courses.
    SkillTree withCourses(const SkillTree& courseList) const;
    SkillTree withPartnerBranches(const QList<std::pair<QString, QString>>& partners) const;
    SkillTree withBases(const QList<Base>& bases) const;

    // A person's holding of a skill: the own one, else the one of a higher skill that covers
    // it ("atpl" covers "cpl", "medical1" covers "medical2"); without expiry for a node that
    // never expires. None for people who hold no skills.
    std::optional<SkillHolding> holding(const Person& person, const QString& skillId) const;
    static std::optional<QString> viaOf(const Person& person, const QString& skillId);
    SkillStatus status(const Person& person, const QString& skillId, const QString& on) const;

private:
    int highestTopOrder() const;
    int highestChildOrder(const QString& id) const;

    QList<SkillNode> nodes_;
};

// The name trimmed, with the partner's legal name "Dorvik Aviation" as whole words shortened
// to "Dorv Aviation".
QString partnerDisplayName(const QString& name);

// How a course is taken; stored by its name.
enum class CourseMode { inPerson, online, mixed, selfPaced };

QString key(CourseMode mode);
QString label(CourseMode mode);
// The mode whose name equals the text; inPerson for anything else.
CourseMode parseCourseMode(const Json& value);

// The description of a course ("courseInfo." + course id on the settings record).
struct CourseBlueprint {
    CourseMode mode = CourseMode::inPerson;
    QString description;
    QString location;
    QString link;
    QString instructions;
    std::optional<int> minutes;
    QList<SkillFile> files;
    QString partner;

    static QString key(const QString& courseId) { return QStringLiteral("courseInfo.") + courseId; }
    // nullopt for a value that is no map.
    static std::optional<CourseBlueprint> fromJson(const Json& value);
    // "1 h 30 min", "45 min"; "" without minutes.
    QString durationLabel() const;
    // The mode's label, the duration, the description, then where (in person, mixed), the
    // link and how to join (every mode but in person).
    QStringList infoLines() const;
};

namespace SkillLookups {

// The course list of the settings record.
SkillTree courseList(const RecordLookup& lookup);
// The company tree: the stored tree with the course list, the partner branches and the
// active bases.
SkillTree skillTree(const RecordLookup& lookup);

} // namespace SkillLookups

namespace CourseBlueprints {

// The course's description; the empty blueprint when none reads.
CourseBlueprint courseBlueprint(const RecordLookup& lookup, const QString& courseId);

} // namespace CourseBlueprints
