#pragma once

#include "duty/generic_mission.h"
#include "model/record_lookup.h"
#include "model/roster.h"

#include <QString>

#include <optional>

// What a person is on the roster for on a day: a roster shift, or a generic mission (a
// generic duty with the person on it, or training from a course, simulator or aircraft
// event). Exactly one of the two is set.
struct MissionOnRoster {
    std::optional<GenericMission> genericMission;
    std::optional<Roster> roster;

    // The first roster of the day that holds the person and whose activity exists; else the
    // first generic duty of the day with the person on it; else training when a course,
    // simulator or aircraft event of the day has the person; else nullopt.
    static std::optional<MissionOnRoster> of(const RecordLookup& lookup, const QString& personId, const QString& date);
};
