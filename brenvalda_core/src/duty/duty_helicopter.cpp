/*
 * Works out a person's helicopter, duty and crew kind by trying sources from the most certain to
 * the least and stopping at the first that answers. What is recorded on duties comes before what
 * is only planned on rosters, and for the helicopter the base's fleet comes last. A source that
 * exists but gives nothing usable does not end the search. Each call reads the records again, and
 * the date comes from the time passed in.
 */
#include "duty/duty_helicopter.h"

#include "comms/comms.h"
#include "model/day_status.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>
#include <utility>

namespace {

using ShiftOf = std::pair<QString, Shift>; // activity id, shift

// The duties of the day that are neither closed, finished nor extra; day before night.
QList<Duty> openDutiesOn(const RecordLookup& lookup, const QString& date)
{
    QList<Duty> out = Lookups::duties(lookup, {.activityId = std::nullopt, .date = date, .includeArchived = false});
    out.removeIf([](const Duty& d) { return d.isClosed() || d.isFinished() || d.isExtra(); });
    return out;
}

// A non-empty id that names a helicopter record.
std::optional<QString> validHelicopter(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id || id->isEmpty() || !Lookups::helicopter(lookup, *id)) return std::nullopt;
    return id;
}

bool inMaintenance(const std::optional<DayStatus>& status, const QString& helicopterId)
{
    // A day without a status record counts as having nothing in maintenance.
    return status && status->inMaintenance(helicopterId);
}

} // namespace

std::optional<QString> DutyHelicopter::idFor(const std::optional<QString>& personId, const RecordLookup& lookup,
                                             const QDateTime& now)
{
    if (!personId) return std::nullopt;
    const QString& person = *personId;
    // An active duty with no helicopter, or with an id that names no record, falls through to the
    // steps below.
    if (const auto active = CommsRules::activeDutyOf(person, lookup, now))
        if (auto id = validHelicopter(lookup, active->helicopterId())) return id;

    const QString today = todayIso(now);
    // Holds each activity and shift once, in roster order, and that order decides which one is
    // tried first further down.
    QList<ShiftOf> rostered;
    for (const Roster& roster : Lookups::rostersOn(lookup, today))
        if (roster.includes(person) && !rostered.contains(ShiftOf{roster.activityId(), roster.shift()}))
            rostered.append({roster.activityId(), roster.shift()});

    const QList<Duty> open = openDutiesOn(lookup, today);
    // A seat on any open duty beats being rostered, hence two full passes: with a seat on the
    // second duty and a roster place for the first, the second duty's helicopter is returned.
    for (const Duty& duty : open)
        if (duty.roleOf(person))
            if (auto id = validHelicopter(lookup, duty.helicopterId())) return id;
    for (const Duty& duty : open)
        if (rostered.contains(ShiftOf{duty.activityId(), duty.shift()}))
            if (auto id = validHelicopter(lookup, duty.helicopterId())) return id;

    // Maintenance is checked only from here on. A helicopter set on a duty is returned above even
    // while in maintenance, since it was entered for that duty.
    const auto status = DayStatusLookups::dayStatus(lookup, today);
    for (const auto& [activityId, shift] : rostered)
        if (const auto roster = Lookups::roster(lookup, activityId, today, shift))
            if (auto id = validHelicopter(lookup, roster->helicopterId()); id && !inMaintenance(status, *id)) return id;

    for (const auto& [activityId, shift] : rostered) {
        const auto activity = Lookups::activity(lookup, activityId);
        // The base must not be empty: a helicopter without a known location reads as an empty text
        // below and would then match it.
        if (!activity || activity->baseId().isEmpty()) continue;
        const QString base = activity->baseId();
        QList<Helicopter> there = Lookups::helicopters(lookup, {.baseId = base, .includeInactive = false});
        const QHash<QString, QString> at = HelicopterLocation::heliBaseIds(lookup, there, {.date = today});
        // Belonging to the base is not enough; a helicopter located elsewhere today, or nowhere
        // known, is dropped. If one of two is away, the other is the answer.
        there.removeIf([&](const Helicopter& h) { return at.value(h.id()) != base || inMaintenance(status, h.id()); });
        // With several helicopters at the base there is no telling which one.
        if (there.size() == 1) return there.front().id();
    }
    return std::nullopt;
}

std::optional<Duty> DutyHelicopter::currentDutyOf(const QString& personId, const RecordLookup& lookup, const QDateTime& time)
{
    // Unlike idFor, this takes the active duty whether or not it has a valid helicopter.
    if (auto active = CommsRules::activeDutyOf(personId, lookup, time)) return active;
    const QString date = todayIso(time);
    const QList<Duty> open = openDutiesOn(lookup, date);
    for (const Duty& duty : open)
        if (duty.roleOf(personId)) return duty;
    // Reached only when the person has no seat on any open duty of that day, so a roster place
    // never overrides a seat.
    for (const Duty& duty : open) {
        const auto roster = Lookups::roster(lookup, duty.activityId(), date, duty.shift());
        if (roster && roster->includes(personId)) return duty;
    }
    return std::nullopt;
}

std::optional<ChecklistCrew> DutyHelicopter::checklistCrewFor(const std::optional<QString>& personId,
                                                              const RecordLookup& lookup, const QDateTime& now)
{
    if (!personId) return std::nullopt;
    // No current duty, or one that gives no crew kind, leads on to the rosters.
    if (auto kind = checklistCrewOf(currentDutyOf(*personId, lookup, now))) return kind;

    const QString today = todayIso(now);
    QList<Shift> running;
    // Running shifts that belong to another date are left out, because the rosters below are all
    // today's and would otherwise match on the shift alone.
    for (const auto& [date, shift] : CommsRules::shiftsAt(now))
        if (date == today) running.append(shift);
    QList<Roster> rosters;
    for (const SyncRecord* rec : lookup.indexed(RecordIndexSpec::field(Roster::recordType, QStringLiteral("date")), today)) {
        const Roster roster(*rec);
        if (!roster.isDeleted() && roster.date() == today && roster.includes(*personId)) rosters.append(roster);
    }
    // Only moves the running shifts to the front; the others stay as candidates. The stable form
    // keeps the lookup's order within both parts, so the same records give the same answer.
    std::stable_partition(rosters.begin(), rosters.end(), [&](const Roster& r) { return running.contains(r.shift()); });

    for (const Roster& roster : rosters) {
        bool captain = false;
        bool copilot = false;
        for (const TeamMember& member : roster.team()) {
            captain = captain || member.slot == TeamSlot::captain;
            copilot = copilot || member.slot == TeamSlot::copilot;
        }
        // Both pilots mean multi, either one alone means single. A team with neither decides
        // nothing, and the next roster is tried.
        if (captain && copilot) return ChecklistCrew::multi;
        if (captain || copilot) return ChecklistCrew::single;
    }
    return std::nullopt;
}
