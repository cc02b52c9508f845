/*
 * Reads skills, access details and courses from the flat fields of a person's record, where a
 * prefix such as "skill." is followed by the id. Single lookups build the full key; the lists walk
 * a prefix and take the rest of the key as the id. A field that does not parse is skipped or gives
 * nullopt, just like an absent one.
 */
#include "skills/skills_of_person.h"

#include "model/access.h"
#include "model/json_members.h"

using JsonMembers::member;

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
    // The id is compared first, so people see their own skills without the right to manage people.
    return person.id() == personId || canSeeEveryonesSkills(person);
}

bool SkillsOfPerson::canSeeEveryonesSkills(const Person& person) { return PersonAccess::can(person.record(), Access::managePeople); }

QList<CourseTask> CourseTasksOfPerson::courseTasks(const Person& person)
{
    QList<CourseTask> out;
    for (const auto& m : person.record().withPrefix(u"courseTask.")) {
        const auto* task = m.value().if_object();
        if (!task) continue;
        // The "assigned" text is what makes a task. An empty text passes here, whereas an empty
        // "due" or "done" counts as none.
        const auto assigned = jsonText(member(*task, "assigned"));
        if (!assigned) continue;
        CourseTask t;
        t.courseId = toQString(std::string_view(m.key()));
        t.assigned = *assigned;
        if (auto due = jsonText(member(*task, "due")); due && !due->isEmpty()) t.due = std::move(due);
        // The done date is a separate field of the record, so one without its "courseTask." entry
        // does not show up in the list.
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
    // Only the shape is checked: a map whose "valid" member is false is still returned, and the
    // caller has to look inside.
    if (const auto* cert = person.record()[CourseTask::certKey(courseId)].if_object()) return *cert;
    return std::nullopt;
}
