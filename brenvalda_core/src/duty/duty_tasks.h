#pragma once

#include "duty/duty_phase.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/field_changes.h"
#include "model/roles.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The to-do lists of an activity's duties and each person's ticks on a duty.
//
// Activity fields "dutyTask." + role key ("all" or a crew role key) + "." + phase key + "." +
// task id hold the task texts; duty fields "taskDone." + person id + "." + task id are true
// while that person has ticked the task.


struct DutyTask {
    QString id;
    QString text;
    // "all" or a crew role key.
    QString role;
    DutyPhase phase;

    bool operator==(const DutyTask&) const = default;
};

namespace DutyTasks {

// The readable tasks of the activity, by task id; malformed fields are skipped.
QList<DutyTask> of(const Activity& activity);
// The tasks with exactly that role key and phase.
QList<DutyTask> own(const Activity& activity, const QString& roleKey, DutyPhase phase);
// The tasks of the phase meant for everyone or for the role.
QList<DutyTask> forRole(const Activity& activity, CrewRole role, DutyPhase phase);
// before until the start, during until the end, after from then on.
DutyPhase phaseAt(const QDateTime& end, const QDateTime& now, const QDateTime& start);

bool isDone(const Duty& duty, const QString& personId, const QString& taskId);
QString doneKey(const QString& personId, const QString& taskId);
QString key(const QString& roleKey, DutyPhase phase, const QString& taskId);
// The current time in microseconds since 1970 (newIdAt), so that ids sort by creation.
QString newId();
// Microseconds in base 36, padded with "0" to 12 characters.
QString newIdAt(qint64 microsSinceEpoch);

// The activity field change that adds a task with the trimmed text under a new id.
FieldChanges add(const QString& roleKey, DutyPhase phase, const QString& text);
// The activity field change that removes the task.
FieldChanges remove(const DutyTask& task);

} // namespace DutyTasks
