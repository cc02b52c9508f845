#pragma once

// A person's configured duty tasks: on the For you screen a compact card per duty with the
// tasks still to do and an archive of the ticked ones; on the Duty tab a grid of tiles per
// phase. Ticks are the person's own fields on the duty record.

#include "duty/duty_checklist.h"

class QWidget;
class Repo;

namespace DutyTasksCards {

// Ticks the task for the person, or takes the tick back.
void toggle(Repo& repo, const Duty& duty, const QString& personId, const QString& taskId);

} // namespace DutyTasksCards

// The For you card; nullptr when nothing is to do and nothing is ticked.
QWidget* dutyTasksCard(Repo& repo, const QList<DutyChecklist>& checklists, const Person& person);
// The Duty tab's grid, keyed "duty-tasks-grid-" + duty id.
QWidget* dutyTasksGrid(Repo& repo, const DutyChecklist& checklist, const Person& person);
