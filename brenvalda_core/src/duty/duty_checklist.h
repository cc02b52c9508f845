#pragma once

// Which of an activity's configured duty tasks apply to one person on one duty, in which
// phase the duty is, and the person's ticks. A checklist is a snapshot made at one moment.
//
// Kept apart from the configured task type (duty_tasks.h): the screens that show a checklist
// also show the document tasks of a duty, which bear the same name in the application.

#include "duty/duty_phase.h"
#include "model/activity.h"
#include "model/duty.h"
#include "model/person.h"
#include "model/roles.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

class RecordLookup;

struct ChecklistTask {
    QString id;
    QString text;
    // "all" or a crew role key.
    QString role;
    DutyPhase phase = DutyPhase::before;

    bool operator==(const ChecklistTask&) const = default;
};

// The tasks of each phase, before, during, after.
using PhaseTasks = std::array<QList<ChecklistTask>, 3>;

struct ChecklistGroup {
    QString label;
    PhaseTasks tasks;
};

struct DutyChecklist {
    Duty duty;
    Activity activity;
    std::optional<CrewRole> role;
    // Only for a person who acts as all roles: "Everyone", then one group per crew role.
    std::optional<QList<ChecklistGroup>> groups;
    DutyPhase phase = DutyPhase::before;
    PhaseTasks tasks;

    // The groups, or one group without label holding the tasks.
    QList<ChecklistGroup> shownGroups() const;
    // Every task of the checklist, group by group and phase by phase.
    QList<ChecklistTask> all() const;

    // nullopt when the activity is unknown, the person holds no seat (and does not act as all
    // roles) or nothing applies.
    static std::optional<DutyChecklist> forDuty(const RecordLookup& lookup, const Person& person, const Duty& duty,
                                                const QDateTime& now);
    // The open duties (neither closed nor finished) dated three days ago or later, newest
    // first, each with its checklist when it has one.
    static QList<DutyChecklist> of(const RecordLookup& lookup, const Person& person, const QDateTime& now);
    // The local start and end of the duty's working hours.
    static std::pair<QDateTime, QDateTime> window(const RecordLookup& lookup, const Duty& duty, const Activity& activity,
                                                  const QDateTime& now);
    // Rostered the next day on the same activity and shift (not an extra roster).
    static bool rosteredNextDay(const RecordLookup& lookup, const Duty& duty, const QString& personId);
    static bool isDone(const Duty& duty, const QString& personId, const QString& taskId);
    // The duty field that ticks the task: null when it is done, else true.
    static std::pair<QString, Json> toggle(const Duty& duty, const QString& personId, const QString& taskId);
};
