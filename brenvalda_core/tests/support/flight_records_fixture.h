#pragma once

// A small store of recorded flights, helicopters, landing sites and refuellings for the flight
// tests.

#include "flight/flight_log.h"
#include "support/flight_track_fixture.h"
#include "model/memory_lookup.h"

namespace FlightFixture {

class FlightStore
{
public:
    MemoryLookup lookup;

    // A recording with the given fields; times given as QDateTime are stored as UTC ISO text.
    FlightLog flight(const QString& id, FieldChanges fields)
    {
        lookup.patch(FlightLog::recordType, id, fields);
        return FlightLog(*lookup.get(id));
    }

    FlightLog flight(const QString& id) const { return FlightLog(*lookup.get(id)); }

    // Event times, all automatic unless `handSet` names the event.
    static FieldChanges times(std::initializer_list<std::pair<FlightEvent, QDateTime>> events,
                              std::initializer_list<FlightEvent> handSet = {})
    {
        FieldChanges fields;
        for (const auto& [event, time] : events) {
            fields.set(FlightLog::timeKey(event), iso(time));
            if (std::find(handSet.begin(), handSet.end(), event) == handSet.end())
                fields.set(FlightLog::autoKey(event), Json(true));
        }
        return fields;
    }

    void site(const QString& id, const QString& name, GeoPoint at, FieldChanges extra = {})
    {
        extra.set(QStringLiteral("name"), name);
        extra.set(QStringLiteral("lat"), Json(at.lat));
        extra.set(QStringLiteral("lon"), Json(at.lon));
        lookup.patch(QStringLiteral("landingSite"), id, extra);
    }

    void helicopter(const QString& id, const QString& typeId, FieldChanges typeFields)
    {
        lookup.patch(QStringLiteral("heliType"), typeId, typeFields);
        lookup.patch(QStringLiteral("helicopter"), id, FieldChanges{{QStringLiteral("typeId"), toJson(typeId)}});
    }

    void refuelling(const QString& id, const QString& helicopterId, const QDateTime& at, FieldChanges fields)
    {
        fields.set(QStringLiteral("helicopterId"), helicopterId);
        fields.set(QStringLiteral("at"), iso(at));
        lookup.patch(QStringLiteral("fuel"), id, fields);
    }
};

// Merges two change sets; later keys replace earlier ones.
inline FieldChanges operator+(FieldChanges a, const FieldChanges& b)
{
    for (const auto& [key, value] : b) a.set(key, value);
    return a;
}

} // namespace FlightFixture
