#pragma once

// Completing a test duty's paperwork in one go: every open check ticked and every assigned
// signature marked, period forms the activity needs started first. Only a creator may do it,
// and only on a sample duty (every person on it is sample data). The marks it writes for other
// signers are on-behalf marks flagged "test": they show who still has to sign and never count
// as those people's own signatures.

#include "model/activity.h"
#include "model/duty.h"
#include "model/field_changes.h"
#include "model/person.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class FormContext;
class FormType;
class RecordLookup;

namespace DutyTesting {

struct PlanEntry {
    QString formId;
    int signatures = 0;
    int ticks = 0;
    FieldChanges values;
};

// Somebody is on the duty and every person on it with an account is sample data.
bool isSampleDuty(const RecordLookup& lookup, const Duty& duty);
// Tests duties: a creator, who is not held up by the signatures others still owe.
bool isTester(const Person& person);
// A tester on a sample duty.
bool mayRun(const RecordLookup& lookup, const Person& person, const Duty& duty);
// The required signatures other people still owe, as the form status words them.
QSet<QString> othersOpen(const FormContext& ctx, const Person& person);
// One entry per form instance of the duty that would change, with the ticks and marks.
QList<PlanEntry> plan(const RecordLookup& lookup, const Duty& duty, const Person& person, const QDateTime& now);
// The period forms the activity needs that no period form covers for the duty.
QList<const FormType*> missingPeriodForms(const RecordLookup& lookup, const Activity& activity, const Duty& duty);

} // namespace DutyTesting
