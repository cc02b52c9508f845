/*
 * Sums counted trips for reports and picks those of one paycheck month. travelTotals adds each
 * trip in range to three maps, by traveller, destination and month, so the three hold the same
 * trips grouped differently.
 */
#include "travel/travel_totals.h"

void TravelTotal::add(const Trip& trip)
{
    const auto allowance = trip.allowance();
    trips += 1;
    days += static_cast<int>(trip.days().size());
    bookings += trip.bookingsCost();
    otherCosts += trip.otherCost();
    allowances += allowance ? allowance->toDouble() : 0.0;
}

QStringList TravelTotalMap::keys() const
{
    QStringList out;
    for (const TravelTotal& t : entries_) out.append(t.key);
    return out;
}

// The pointer leads into the list itself, so a later at() that adds a key may leave it dangling.
const TravelTotal* TravelTotalMap::find(const QString& key) const
{
    for (const TravelTotal& t : entries_)
        if (t.key == key) return &t;
    return nullptr;
}

// The reference holds only until another key is added, as append may move the entries;
// travelTotals uses it at once.
TravelTotal& TravelTotalMap::at(const QString& key)
{
    for (TravelTotal& t : entries_)
        if (t.key == key) return t;
    entries_.append(TravelTotal{.key = key});
    return entries_.last();
}

namespace TravelLookups {

TravelTotals travelTotals(const RecordLookup& lookup, const QString& firstDay, const QString& lastDay)
{
    TravelTotals totals;
    for (const Trip& trip : countedTrips(lookup)) {
        // Only the day the trip leaves decides where it counts.
        const QString date = trip.date();
        if (date.isEmpty() || date < firstDay || date > lastDay) continue;
        totals.people.at(trip.userId()).add(trip);
        totals.bases.at(trip.toBaseId().value_or(trip.toSimId().value_or(QString()))).add(trip);
        totals.months.at(trip.month()).add(trip);
    }
    return totals;
}

QList<Trip> tripsForPaycheck(const RecordLookup& lookup, const QString& userId, const QString& month)
{
    QList<Trip> out;
    for (const Trip& trip : countedTrips(lookup, userId))
        if (trip.month() == month) out.append(trip);
    return out;
}

} // namespace TravelLookups
