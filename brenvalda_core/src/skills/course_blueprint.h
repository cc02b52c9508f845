#pragma once

// The descriptions of the courses ("courseInfo." + course id in the settings record): how a
// course is taken, where or at which link, and its files.

#include "model/field_changes.h"
#include "model/record_lookup.h"
#include "skills/skill_holding.h"
#include "skills/skill_tree.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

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
