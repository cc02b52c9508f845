/*
 * Builds the checklist a person sees for a duty. The duty's working hours are worked out first,
 * the phase follows from them and the current time, and then the activity's configured tasks are
 * collected per phase, either for the person's own role or, for someone acting as all roles, in
 * one group per role. The result holds copies made at that moment, so a new tick or a later phase
 * shows only after building it again.
 */
#include "duty/duty_checklist.h"

#include "duty/duty_start.h"
#include "duty/duty_tasks.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "model/settings.h"
#include "model/shift.h"
#include "util/dates.h"

namespace {

ChecklistTask dutyChecklistTaskOf(const DutyTask& t) { return {t.id, t.text, t.role, t.phase}; }

QList<ChecklistTask> dutyChecklistTasks(const QList<DutyTask>& tasks)
{
    QList<ChecklistTask> out;
    for (const DutyTask& t : tasks) out.append(dutyChecklistTaskOf(t));
    return out;
}

bool dutyChecklistAny(const PhaseTasks& tasks)
{
    for (const auto& list : tasks)
        if (!list.isEmpty()) return true;
    return false;
}

// PhaseTasks has three entries, so a phase must convert to 0, 1 or 2; another value would index
// past the array.
int dutyChecklistIndex(DutyPhase phase) { return int(phase); }

} // namespace

QList<ChecklistGroup> DutyChecklist::shownGroups() const
{
    if (groups) return *groups;
    return {ChecklistGroup{QString(), tasks}};
}

QList<ChecklistTask> DutyChecklist::all() const
{
    QList<ChecklistTask> out;
    for (const ChecklistGroup& g : shownGroups())
        for (const auto& list : g.tasks) out.append(list);
    return out;
}

std::pair<QDateTime, QDateTime> DutyChecklist::window(const RecordLookup& lookup, const Duty& duty, const Activity& activity,
                                                      const QDateTime& now)
{
    const QString dutyDate = duty.record().str("date").value_or(QString());
    // A missing or unreadable duty date counts as today, so a window always comes out.
    const std::optional<QDate> parsed = tryParseIsoDay(dutyDate);
    const QDate day = parsed ? *parsed : toLocal(now).date();
    const QString iso = isoDate(day);
    const auto at = [](const QDate& d, int minutes) {
        return QDateTime(d, QTime(minutes / 60, minutes % 60), localZone());
    };
    if (!duty.isExtra()) {
        // Both ends are needed; with only one of them the settings hours below apply.
        const ShiftWindow w = activity.shiftWindow(iso, duty.shift());
        if (w.start && w.end) return {*w.start, *w.end};
    } else if (const std::optional<Roster> roster = DutyStart::rosterOf(lookup, duty)) {
        const auto start = minutesOfDay(roster->start());
        const auto end = minutesOfDay(roster->end());
        if (start && end) {
            // A roster that ends at or before its start runs into the next day: 20:00 to 08:00
            // ends tomorrow, and equal times give a full day.
            const QDate endDay = *start >= *end ? day.addDays(1) : day;
            return {at(day, *start), at(endDay, *end)};
        }
    }
    // Last resort for shifts and rosters without usable times. With a day start of 7 and a night
    // start of 19, a night duty runs from 19:00 to 07:00 the next day and any other from 07:00 to
    // 19:00. Extra duties get the day hours whatever their shift says.
    const int dayStart = GlobalSettings::dayStartHour(lookup);
    const int nightStart = GlobalSettings::nightStartHour(lookup);
    if (!duty.isExtra() && duty.shift() == Shift::night) return {at(day, nightStart * 60), at(day.addDays(1), dayStart * 60)};
    return {at(day, dayStart * 60), at(day, nightStart * 60)};
}

bool DutyChecklist::rosteredNextDay(const RecordLookup& lookup, const Duty& duty, const QString& personId)
{
    const std::optional<QDate> day = tryParseIsoDay(duty.record().str("date").value_or(QString()));
    // Without a readable date there is no next day to look up, so the person counts as not
    // rostered and keeps the after tasks.
    if (!day) return false;
    for (const Roster& r : Lookups::rostersOn(lookup, isoDate(day->addDays(1))))
        if (r.activityId() == duty.activityId() && !r.isExtra() && r.shift() == duty.shift() && r.includes(personId))
            return true;
    return false;
}

std::optional<DutyChecklist> DutyChecklist::forDuty(const RecordLookup& lookup, const Person& person, const Duty& duty,
                                                    const QDateTime& now)
{
    const bool allRoles = person.actsAsAllRoles(lookup.creatorActsAsAllRoles());
    const std::optional<CrewRole> role = duty.roleOf(person.id());
    const std::optional<Activity> activity = Lookups::activity(lookup, duty.activityId());
    // Past this line a person who does not act as all roles is sure to have a role, which the
    // dereference at the end relies on.
    if (!activity || (!role && !allRoles)) return std::nullopt;

    const auto [start, end] = window(lookup, duty, *activity, now);
    const DutyPhase phase = DutyTasks::phaseAt(end, now, start);
    // Someone who carries on the next day in the same activity and shift gets no after tasks yet;
    // on an extra duty they always apply.
    const bool afterApplies = duty.isExtra() || !rosteredNextDay(lookup, duty, person.id());

    DutyChecklist out{.duty = duty, .activity = *activity, .role = role, .groups = std::nullopt, .phase = phase, .tasks = {}};
    // Left-out after tasks become an empty list, not a missing one, so the phase indexes stay the
    // same. listFor decides whose tasks are taken.
    const auto collect = [&](auto&& listFor) {
        PhaseTasks t;
        for (DutyPhase p : allDutyPhases)
            if (p != DutyPhase::after || afterApplies) t[dutyChecklistIndex(p)] = dutyChecklistTasks(listFor(p));
        return t;
    };
    // Acting as all roles wins over holding a seat: the person sees every group, even when role is
    // set.
    if (allRoles) {
        QList<ChecklistGroup> groups;
        const PhaseTasks everyone = collect([&](DutyPhase p) { return DutyTasks::own(*activity, QStringLiteral("all"), p); });
        if (dutyChecklistAny(everyone)) groups.append({QStringLiteral("Everyone"), everyone});
        for (CrewRole r : allCrewRoles) {
            const PhaseTasks own = collect([&](DutyPhase p) { return DutyTasks::own(*activity, key(r), p); });
            if (dutyChecklistAny(own)) groups.append({title(r), own});
        }
        if (groups.isEmpty()) return std::nullopt;
        // The flat lists hold the same tasks as the groups, joined phase by phase with those for
        // everyone first, so code that reads only tasks misses none.
        for (const ChecklistGroup& g : groups)
            for (int i = 0; i < 3; ++i) out.tasks[i].append(g.tasks[i]);
        out.groups = groups;
        return out;
    }
    out.tasks = collect([&](DutyPhase p) { return DutyTasks::forRole(*activity, *role, p); });
    if (!dutyChecklistAny(out.tasks)) return std::nullopt;
    return out;
}

QList<DutyChecklist> DutyChecklist::of(const RecordLookup& lookup, const Person& person, const QDateTime& now)
{
    const QString cutOff = isoDate(toLocal(now).date().addDays(-3));
    QList<DutyChecklist> out;
    for (const Duty& duty : Lookups::duties(lookup)) {
        if (duty.isDeleted() || duty.isClosed() || duty.isFinished()) continue;
        // ISO dates sort as text, so a string comparison is enough: on the 10th the cut-off is the
        // 7th, and a duty of the 7th stays. A missing date is empty, sorts before every cut-off
        // and is skipped. Duties dated in the future pass.
        if (duty.record().str("date").value_or(QString()) < cutOff) continue;
        if (auto checklist = forDuty(lookup, person, duty, now)) out.append(*checklist);
    }
    return out;
}

bool DutyChecklist::isDone(const Duty& duty, const QString& personId, const QString& taskId)
{
    return DutyTasks::isDone(duty, personId, taskId);
}

// Returns the change without applying it. It depends on the duty passed in, so two calls with the
// same duty give the same change; toggling back needs the updated duty.
std::pair<QString, Json> DutyChecklist::toggle(const Duty& duty, const QString& personId, const QString& taskId)
{
    const QString field = DutyTasks::doneKey(personId, taskId);
    if (isDone(duty, personId, taskId)) return {field, nullptr};
    return {field, true};
}
