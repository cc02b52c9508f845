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

// After the current frame: the automatic links and the carry-over in one duty patch.
void sync(Repo& repo, const Duty& duty);
// The active taskings of the duty's day and helicopter that are not yet in the flight plan.
QList<Tasking> waitingFor(const RecordLookup& lookup, const Duty& duty, const QDateTime& now);
// The card of those taskings less the ones left out; nullptr when none remains.
QWidget* card(Repo& repo, const Duty& duty, const QSet<QString>& leaveOut, const QDateTime& now);

} // namespace PlannedForDuty
