#pragma once

#include "model/checklists.h"
#include "model/duty.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Which helicopter a person flies today and whether with one pilot or two, from the person's
// current duty, today's duties and today's roster. Today and now are local.
namespace DutyHelicopter {

// The first valid helicopter of: the person's active duty; today's open duties that have
// the person on their crew; today's open duties of the activity and shift the person is
// rostered for; those rosters' own helicopters (when not in maintenance); the only
// helicopter of such an activity's base that is there today and not in maintenance.
std::optional<QString> idFor(const std::optional<QString>& personId, const RecordLookup& lookup,
                             const QDateTime& now = QDateTime::currentDateTime());
// The person's active duty at the time; else the first open duty of that day with the
// person on its crew; else the first whose regular roster holds the person.
std::optional<Duty> currentDutyOf(const QString& personId, const RecordLookup& lookup, const QDateTime& time);
// The crew kind of the person's current duty; else that of the first of today's rosters with
// the person whose team holds a captain or a copilot, rosters of a running shift first.
std::optional<ChecklistCrew> checklistCrewFor(const std::optional<QString>& personId, const RecordLookup& lookup,
                                              const QDateTime& now = QDateTime::currentDateTime());

} // namespace DutyHelicopter

// A choice made by hand on a screen that holds only while the computed default it was made
// against stays the same.
template <typename T>
struct FollowChoice {
    std::optional<T> choice;
    std::optional<T> against;

    void pick(const T& value, const std::optional<T>& currentDefault)
    {
        choice = value;
        against = currentDefault;
    }

    // The pick while the default is unchanged; else the default (the fallback when there is
    // none), and the pick is forgotten.
    std::optional<T> resolve(const std::optional<T>& currentDefault, const std::optional<T>& fallback = std::nullopt)
    {
        if (choice && against == currentDefault) return choice;
        choice.reset();
        return currentDefault ? currentDefault : fallback;
    }
};
