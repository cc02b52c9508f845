/*
 * Answers what the crew card asks about a duty's seats, roster and helicopter. Each answer is
 * computed afresh from the records passed in, and nothing is changed.
 */
#include "duty/duty_crew.h"

#include "duty/duty_start.h"

namespace DutyCrew {

QList<CrewRole> emptySeats(const Duty& duty, const Activity& activity)
{
    QList<CrewRole> out;
    for (CrewRole role : activity.crewRoles())
        if (!duty.slot(role)) out.append(role);
    return out;
}

bool mayTake(const Duty& duty, CrewRole role, const std::optional<Person>& person, bool creatorAllRoles)
{
    if (!person) return false;
    const auto seat = duty.slot(role);
    // Only the person's own seat is refused; one held by somebody else can still be taken over.
    if (seat && seat->userId == person->id()) return false;
    return person->seats(creatorAllRoles).contains(role);
}

QSet<QString> rostered(const std::optional<Roster>& roster)
{
    // A set, because the same person can be listed both among the people and in the team.
    QSet<QString> out;
    if (!roster) return out;
    for (const QString& id : roster->people()) out.insert(id);
    for (const TeamMember& m : roster->team()) out.insert(m.personId);
    return out;
}

HelicopterOrigin helicopterOrigin(const RecordLookup& lookup, const Duty& duty, const Activity& activity)
{
    const auto roster = DutyStart::rosterOf(lookup, duty);
    const std::optional<QString> rosterHeli = roster ? roster->helicopterId() : std::nullopt;
    const std::optional<QString> suggestion = rosterHeli ? rosterHeli : DutyStart::defaultHelicopter(lookup, activity);
    const std::optional<QString> current = duty.helicopterId();
    // Testing current first keeps a duty without a helicopter from matching a roster without one.
    // The base fleet counts only when the roster names none; a duty on the fleet's helicopter
    // while the roster names another is "chosen", with the roster's as suggestion.
    if (current && current == rosterHeli) return {.kind = HelicopterOrigin::Kind::roster};
    if (!rosterHeli && current && current == suggestion) return {.kind = HelicopterOrigin::Kind::baseFleet};
    return {.kind = HelicopterOrigin::Kind::chosen, .suggestion = suggestion, .suggestionFromRoster = rosterHeli.has_value()};
}

} // namespace DutyCrew
