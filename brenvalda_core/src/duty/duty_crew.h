#pragma once

// What the crew card of an open duty shows is still to fill: the seats nobody sits in, who may
// take a seat, who is on the duty's roster, and where its helicopter comes from.

#include "model/activity.h"
#include "model/duty.h"
#include "model/person.h"
#include "model/roles.h"
#include "model/roster.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class RecordLookup;

namespace DutyCrew {

// The activity's crew roles nobody sits in, in the activity's order.
QList<CrewRole> emptySeats(const Duty& duty, const Activity& activity);
// The person's roles seat them in the role, and the seat is not theirs already.
bool mayTake(const Duty& duty, CrewRole role, const std::optional<Person>& person, bool creatorAllRoles);
// The people the roster names and its team: marked as rostered on the card.
QSet<QString> rostered(const std::optional<Roster>& roster);

// Where the duty's helicopter comes from: the roster's, else the fleet of the base; or a
// helicopter of its own that can be set back to that suggestion.
struct HelicopterOrigin {
    enum class Kind { roster, baseFleet, chosen };
    Kind kind = Kind::chosen;
    // What "chosen" can be set back to; none when there is nothing to suggest.
    std::optional<QString> suggestion;
    bool suggestionFromRoster = false;
};
HelicopterOrigin helicopterOrigin(const RecordLookup& lookup, const Duty& duty, const Activity& activity);

} // namespace DutyCrew
