/*
 * Settles which weight counts for a crew seat and drops a typed weight that only repeats the
 * profile. Reading and writing make the same comparison with the profile, so a seat gives the same
 * weight before and after it is cleaned up. For a changed profile, followPatches returns the field
 * changes by duty id and leaves writing them to the caller.
 */
#include "flight/crew_weight.h"

#include "model/lookups.h"

#include <cmath>

namespace {

std::optional<double> profileOf(const RecordLookup& lookup, const CrewSlot& seat)
{
    const auto person = Lookups::person(lookup, seat.userId);
    return person ? person->weight() : std::nullopt;
}

} // namespace

Linked<double> CrewWeight::of(const RecordLookup& lookup, const CrewSlot& seat)
{
    const auto person = Lookups::person(lookup, seat.userId);
    const std::optional<double> profile = person ? person->weight() : std::nullopt;
    std::optional<double> own;
    // Without a profile weight the comparison is unequal, so a typed weight counts as own. With a
    // profile of 80, typed 80 gives no own weight and typed 82 gives 82.
    if (seat.weight && seat.weight->toDouble() != profile) own = seat.weight->toDouble();
    return {profile, own, person ? person->fullName() + QStringLiteral("'s profile") : QString()};
}

std::optional<double> CrewWeight::kg(const RecordLookup& lookup, const CrewSlot& seat) { return of(lookup, seat).value(); }

CrewSlot CrewWeight::withTyped(const RecordLookup& lookup, const CrewSlot& seat, const std::optional<double>& typed)
{
    CrewSlot out = seat;
    // An empty input also ends in the reset below, which clears an earlier typed weight.
    if (typed && typed != profileOf(lookup, seat))
        out.weight = std::floor(*typed) == *typed && std::abs(*typed) < 1e15 ? Number(static_cast<qint64>(*typed)) : Number(*typed);
    else out.weight.reset();
    return out;
}

QHash<QString, FieldChanges> CrewWeight::followPatches(const RecordLookup& lookup, const QString& userId,
                                                       const std::optional<double>& weight)
{
    QHash<QString, FieldChanges> out;
    if (!weight) return out;
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = std::nullopt, .date = std::nullopt, .includeArchived = true})) {
        FieldChanges changes;
        for (const auto& entry : duty.record().fields()) {
            if (!entry.key.startsWith(u"crew.") && !entry.key.startsWith(u"other.")) continue;
            const auto* map = entry.value.v.if_object();
            if (!map) continue;
            const Json* user = map->if_contains("userId");
            const Json* typed = map->if_contains("weight");
            // The match is exact: for a weight of 80, a seat typed 82 keeps its value.
            if (!user || jsonText(*user) != userId || !typed || !typed->is_number() || typed->to_number<double>() != *weight)
                continue;
            // The change replaces the whole field, so the seat's other keys must be copied along.
            JsonObject copy = *map;
            copy.erase("weight");
            changes.set(entry.key, copy);
        }
        if (!changes.empty()) out.insert(duty.id(), changes);
    }
    return out;
}
