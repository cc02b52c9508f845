/*
 * Answers who may set training roles and who may grade, from the flight's roles, the person's own
 * skill holdings and the right to manage people. Days are compared as ISO texts; dayOf supplies
 * the day for which canGrade tests a qualification.
 */
#include "skills/training_rights.h"

#include "skills/skills.h"
#include "util/dates.h"

bool TrainingRights::qualifiedAs(const Person& person, const QString& role, const QString& onIsoDay)
{
    QString skill;
    if (role == u"instructor") skill = instructorSkill;
    else if (role == u"examiner") skill = examinerSkill;
    else return false;
    const std::optional<SkillHolding> held = SkillsOfPerson::skill(person, skill);
    // The cut to ten characters keeps the day alone. With a time behind it, a holding taken on
    // that same day would sort after onIsoDay and fail.
    if (!held || held->taken.left(10) > onIsoDay) return false;
    const SkillStatus status = held->status(onIsoDay);
    return status == SkillStatus::valid || status == SkillStatus::expiring || status == SkillStatus::critical;
}

namespace {

bool trainingRightsLeads(const std::optional<QString>& role) { return role && (*role == u"instructor" || *role == u"examiner"); }

} // namespace

bool TrainingRights::canSetRole(const std::optional<Person>& writer, const std::optional<QString>& before,
                                const std::optional<QString>& after)
{
    if (!writer) return false;
    // An unchanged role passes for any writer, even "examiner" to "examiner" without managePeople.
    if (before == after) return true;
    // Both sides count: "examiner" to "trainee" needs managePeople just as the reverse does.
    if (trainingRightsLeads(before) || trainingRightsLeads(after)) return writer->canManagePeople();
    return true;
}

bool TrainingRights::canOffer(const std::optional<Person>& viewer, const QString& role)
{
    return canSetRole(viewer, std::nullopt, role);
}

bool TrainingRights::canGrade(const std::optional<Person>& grader, const TrainingFlight& flight, const QString& onIsoDay)
{
    if (!grader || grader->id().isEmpty()) return false;
    const std::optional<QString> role = flight.roleOf(grader->id());
    if (role == u"trainee") return false;
    // The qualification must match the role: an instructor on the flight who holds only the
    // examiner one is refused.
    if (trainingRightsLeads(role)) return qualifiedAs(*grader, *role, onIsoDay);
    return grader->canManagePeople() &&
           (qualifiedAs(*grader, QStringLiteral("instructor"), onIsoDay) || qualifiedAs(*grader, QStringLiteral("examiner"), onIsoDay));
}

QString TrainingRights::dayOf(const TrainingFlight& flight, const QString& fallbackIsoDay)
{
    const QString date = flight.duty().record().str("date").value_or(QString());
    return tryParseIsoDay(date) ? date : fallbackIsoDay;
}
