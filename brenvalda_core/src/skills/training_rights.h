#pragma once

// Who may give training roles on a training flight and who may grade its checklists. The
// results go into authority documents, so a crew member cannot make themself examiner: only
// people managers give or take the instructor and examiner roles, and a grader also holds a
// valid instructor or examiner qualification, given by the office as a skill holding.

#include "model/person.h"
#include "skills/training.h"

#include <QString>

#include <optional>

namespace TrainingRights {

// The skill holdings ("skill." + id on the user record) that qualify a person for a role.
inline const QString instructorSkill = QStringLiteral("qual-instructor");
inline const QString examinerSkill = QStringLiteral("qual-examiner");

// The qualification for "instructor" or "examiner", taken on or before the day and not
// expired on it. False for any other role.
bool qualifiedAs(const Person& person, const QString& role, const QString& onIsoDay);
// Giving or taking "instructor" or "examiner" needs managePeople; "trainee" and no role may
// be set by anyone who may change the duty.
bool canSetRole(const std::optional<Person>& writer, const std::optional<QString>& before,
                const std::optional<QString>& after);
// Offered in the role menu: instructor and examiner only to people managers.
bool canOffer(const std::optional<Person>& viewer, const QString& role);
// A signed-in person who is not a trainee of the flight and holds the qualification of their
// role on it (instructor or examiner), or, without a role there, is a people manager holding
// either qualification. The day is the duty's date.
bool canGrade(const std::optional<Person>& grader, const TrainingFlight& flight, const QString& onIsoDay);
// The duty's date, or the day given when it has none that reads.
QString dayOf(const TrainingFlight& flight, const QString& fallbackIsoDay);

} // namespace TrainingRights
