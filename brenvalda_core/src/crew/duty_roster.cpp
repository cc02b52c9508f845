/*
 * Finds the roster behind a duty and uses it to choose among several duties for a person.
 */
#include "crew/duty_roster.h"

#include "model/lookups.h"

std::optional<Roster> DutyStart::rosterOf(const RecordLookup& lookup, const Duty& duty)
{
    if (duty.isExtra()) {
        const auto extraId = duty.extraId();
        const SyncRecord* rec = extraId ? lookup.get(*extraId) : nullptr;
        // An extra duty names its roster by id. If that record is unusable the answer is none,
        // with no fallback to the search by activity, date and shift.
        if (!rec || rec->isDeleted() || rec->type != Roster::recordType) return std::nullopt;
        return Roster(*rec);
    }
    return Lookups::roster(lookup, duty.activityId(), duty.date(), duty.shift());
}

std::optional<Duty> DutyStart::preferred(const RecordLookup& lookup, const QString& personId, const QList<Duty>& duties)
{
    for (const Duty& duty : duties) {
        const auto roster = rosterOf(lookup, duty);
        if (roster && roster->includes(personId)) return duty;
    }
    // No roster includes the person, so the first duty given is taken and the caller's order
    // decides.
    if (duties.isEmpty()) return std::nullopt;
    return duties.front();
}
