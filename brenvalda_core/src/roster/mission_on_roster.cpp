/*
 * Tries three sources in falling priority and returns at the first hit, so a later source is read
 * only when the earlier ones gave nothing.
 */
#include "roster/mission_on_roster.h"

#include "model/lookups.h"
#include "roster/roster_events.h"

std::optional<MissionOnRoster> MissionOnRoster::of(const RecordLookup& lookup, const QString& personId, const QString& date)
{
    // A roster whose activity is not found is passed over, and the person can still be matched
    // further down.
    for (const Roster& roster : Lookups::rostersOn(lookup, date))
        if (roster.includes(personId) && Lookups::activity(lookup, roster.activityId()))
            return MissionOnRoster{std::nullopt, roster};

    // A duty that genericMissionOf gives no kind for does not end the search.
    for (const Duty& duty : GenericMissionLookups::genericMissions(lookup, {.isoDate = date, .type = std::nullopt}))
        if (duty.includes(personId))
            if (const auto kind = genericMissionOf(duty)) return MissionOnRoster{kind, std::nullopt};

    for (const RosterEvent& event : RosterEventLookups::rosterEventsBetween(lookup, date, date)) {
        const QString kind = event.kind();
        const bool training = RosterEventKind::courseId(kind) || RosterEventKind::simulatorId(kind)
                              || RosterEventKind::aircraftId(kind);
        // Attendance is looked up only for the three training kinds; other events never count.
        if (training && RosterEventLookups::attends(lookup, event, personId))
            return MissionOnRoster{GenericMission::training, std::nullopt};
    }
    return std::nullopt;
}
