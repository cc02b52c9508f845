#pragma once

// What the person's record holds of skills, access details and courses, and who may see it.

#include "model/person.h"
#include "skills/skill_access.h"
#include "skills/skill_holding.h"
#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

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
