/*
 * Groups the live flight forms by duty and the live legs by flight in the constructor, then sorts
 * each group once, so that later reads are hash lookups and a duty's legs come from chaining the
 * two tables.
 */
#include "model/flight_plan_index.h"

#include "model/record_lookup.h"
#include "model/sort_keys.h"

FlightPlanIndex::FlightPlanIndex(const RecordLookup& lookup)
{
    for (const SyncRecord* rec : lookup.ofType(FormRecord::recordType))
        if (!rec->isDeleted() && rec->str("formType") == u"ofp")
            flights_[rec->str("dutyId").value_or(QString())].append(FormRecord(*rec));
    for (auto& flights : flights_) sortByKey(flights, [](const FormRecord& f) { return f.createdAt(); });

    for (const SyncRecord* rec : lookup.ofType(Leg::recordType))
        if (!rec->isDeleted()) legs_[rec->str("flightId").value_or(QString())].append(Leg(*rec));
    // The id breaks ties, so legs sharing an index keep a fixed order.
    for (auto& legs : legs_) sortByKey(legs, [](const Leg& l) { return std::pair(l.index(), l.id()); });
}

QList<Leg> FlightPlanIndex::legsOfDuty(const QString& dutyId) const
{
    QList<Leg> out;
    for (const FormRecord& flight : flightsOf(dutyId)) out.append(legsOf(flight.id()));
    return out;
}
