#pragma once

// The company's automatic roster: for every shift of the chosen bases that nobody stands on yet,
// the people who may fill each seat of the activity, are free that day, have no wish to be off
// and would break no roster rule, the one with the fewest planned days first. The result is a
// draft for planners to review; nothing here writes a roster.

#include "model/field_changes.h"
#include "model/record_lookup.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct AutoRosterPlan {
    // Draft entry key ("e.<activity>|<day>|<shift>") → {"people", "team", "phone"}.
    QMap<QString, Json> entries;
    // One text per seat nobody could fill.
    QStringList gaps;
};

namespace RosterAutoPlan {

// The plan for the days from..to (ISO, both included) of the given bases (every active base
// when none is given).
AutoRosterPlan plan(const RecordLookup& lookup, const QString& from, const QString& to,
                    const std::optional<QStringList>& baseIds = std::nullopt);

// The fields that turn the draft record into this plan: the period, the gaps, the plan's
// entries, and every entry of the previous draft that the plan does not hold cleared.
FieldChanges draftFields(const AutoRosterPlan& plan, const QString& from, const QString& to,
                         const SyncRecord* previous);

} // namespace RosterAutoPlan
