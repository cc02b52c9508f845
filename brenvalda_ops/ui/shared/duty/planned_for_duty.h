#pragma once

// The day's taskings of a duty's helicopter that are not yet in its flight plan, which the
// Today page and the mission's passengers both show.

#include "duty/tasking.h"
#include "model/duty.h"

#include <QDateTime>
#include <QList>
#include <QSet>

class QWidget;
class Repo;
class RecordLookup;

namespace PlannedForDuty {

// After the current frame: the automatic links and the carry-over in one duty patch; while the
// focus is in one of the duty's legs, once it leaves them.
void sync(Repo& repo, const Duty& duty);
// Whether the focus is in a field of one of the duty's legs (named "leg/<id>/…").
bool typingInLegOf(const RecordLookup& lookup, const QString& dutyId);
// The active taskings of the duty's day and helicopter that are not yet in the flight plan.
QList<Tasking> waitingFor(const RecordLookup& lookup, const Duty& duty, const QDateTime& now);
// The card of those taskings less the ones left out; nullptr when none remains.
QWidget* card(Repo& repo, const Duty& duty, const QSet<QString>& leaveOut, const QDateTime& now);

} // namespace PlannedForDuty
