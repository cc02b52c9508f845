#include "travel/travel_days.h"

#include "model/day_status.h"
#include "model/ids.h"
#include "model/record_lookup.h"

#include <algorithm>

namespace {

std::optional<DayState> stateOn(const RecordLookup& lookup, const QString& day, const QString& personId)
{
    const SyncRecord* rec = lookup.get(Ids::dayStatus(day));
    if (!rec || rec->type != DayStatus::recordType || rec->isDeleted()) return std::nullopt;
    return DayStatus(*rec).of(personId);
}

FieldChanges& changeOf(TravelDayChanges& out, const QString& day)
{
    auto it = out.days.find(day);
    if (it == out.days.end()) it = out.days.insert(day, FieldChanges{{QStringLiteral("date"), toJson(day)}});
    return *it;
}

} // namespace

namespace TravelLookups {

TravelDayChanges travelDayChanges(const RecordLookup& lookup, const std::optional<Trip>& before,
                                  const std::optional<Trip>& after)
{
    TravelDayChanges out;
    const QString traveller = after ? after->userId() : before ? before->userId() : QString();
    const QStringList oldPainted = before ? before->painted() : QStringList();
    QStringList newDays;
    if (after && (after->state() == TripState::accepted || after->state() == TripState::booked)) newDays = after->days();
    // A trip without a traveller marks nobody: "p." alone names no person.
    if (traveller.isEmpty()) newDays.clear();

    for (const QString& day : newDays) {
        const auto state = stateOn(lookup, day, traveller);
        if (!state) {
            changeOf(out, day).set(QStringLiteral("p.") + traveller, toJson(key(DayState::travelling)));
            out.painted.append(day);
        } else if (*state == DayState::travelling && oldPainted.contains(day)) {
            out.painted.append(day);
        }
    }

    const QString previous = before ? before->userId() : traveller;
    const QString tripId = after ? after->id() : before ? before->id() : QString();
    if (!previous.isEmpty()) {
        for (const QString& day : oldPainted) {
            if (newDays.contains(day) && previous == traveller) continue;
            if (stateOn(lookup, day, previous) != DayState::travelling) continue;
            const QList<Trip> others = tripsOn(lookup, previous, day);
            if (std::any_of(others.begin(), others.end(), [&](const Trip& t) { return t.id() != tripId; })) continue;
            changeOf(out, day).clear(QStringLiteral("p.") + previous);
        }
    }
    std::sort(out.painted.begin(), out.painted.end());
    return out;
}

} // namespace TravelLookups
