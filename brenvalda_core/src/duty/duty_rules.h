#pragma once

// Who may write the records of a duty's work: the duty itself, its flights and legs, and its
// forms.

#include "model/duty.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>

namespace DutyRules {

// Anyone who does crew work (Person::seesCrewWork; station logins included), and whoever may
// edit the roster and the bases: who may start a duty.
bool canWrite(const Person& person);

// Whether the person may change a duty that exists: its crew (a seat or the additional
// crew), and those canPlan admits.
bool canChange(const Person& person, const Duty& duty, const RecordLookup& lookup);
// Whether the person may set up or change the duty without sitting in it: the people its
// roster lists, the station logins of its base or helicopter, those who manage bases or
// people, and the operation centre whose region holds its base. It reads no crew: a new duty
// that seats the person gives them no right by itself.
bool canPlan(const Person& person, const Duty& duty, const RecordLookup& lookup);
// The part of canPlan that holds for every duty: those who manage bases or people.
bool canPlanAll(const Person& person);

// Whether starting a later duty lets the person finish this open one, as starting does with
// the earlier open duties of the activity: the duty's shift has ended, or the person sits in
// or is rostered on a later shift of the same activity.
bool canFinishAsEarlier(const Person& person, const Duty& duty, const RecordLookup& lookup, const QDateTime& now);

} // namespace DutyRules
