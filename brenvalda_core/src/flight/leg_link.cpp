#include "flight/leg_link.h"

#include "flight/flight_fuel.h"
#include "flight/flight_merge.h"
#include "model/record_lookup.h"

namespace {

Json ovrValue(const QStringList& names) { return names.isEmpty() ? Json() : toJson(names); }

// Numbers compare by value (512 equals 512.0); everything else as stored.
bool sameValue(const Json& a, const Json& b)
{
    if (a.is_number() && b.is_number()) return a.to_number<double>() == b.to_number<double>();
    return a == b;
}

} // namespace

const QStringList& LegLink::linkedFields()
{
    static const QStringList fields{"blockOff", "takeoff", "landing", "blockOn", "from", "to", "fob", "fobEnd"};
    return fields;
}

FieldChanges LegLink::recordingValues(const RecordLookup& lookup, const FlightLog& flight, const FuelByEvent& fuel)
{
    FieldChanges out = FlightLogLeg::values(lookup, flight);
    if (const auto on = fuel.find(FlightEvent::engineOn); on != fuel.end()) out.set("fob", Json(on->second.kg));
    if (const auto off = fuel.find(FlightEvent::engineOff); off != fuel.end()) out.set("fobEnd", Json(off->second.kg));
    return out;
}

FieldChanges LegLink::values(const RecordLookup& lookup, const Leg& leg)
{
    FieldChanges out;
    const auto flight = LandingSiteLookups::flightLog(lookup, leg.flightLogId());
    if (!flight) return out;
    const FieldChanges given = recordingValues(lookup, *flight, FlightFuel::of(lookup, *flight));
    for (const QString& field : linkedFields())
        if (const Json* value = given.find(field)) out.set(field, *value);
    return out;
}

QStringList LegLink::overridden(const Leg& leg) { return leg.ovr(); }

std::optional<FieldChanges> LegLink::syncPatch(const RecordLookup& lookup, const Leg& leg)
{
    if (!leg.flightLogId()) return std::nullopt;
    const QStringList typed = overridden(leg);
    FieldChanges changes;
    for (const auto& [field, value] : values(lookup, leg)) {
        if (typed.contains(field) || sameValue(leg.record()[field], value)) continue;
        changes.set(field, value);
    }
    if (changes.empty()) return std::nullopt;
    return changes;
}

FieldChanges LegLink::linkAll(const RecordLookup& lookup, const FlightLog& flight)
{
    FieldChanges out = recordingValues(lookup, flight, FlightFuel::of(lookup, flight));
    out.clear(QStringLiteral("ovr"));
    return out;
}

FieldChanges LegLink::override(const Leg& leg, const QString& field)
{
    QStringList names = overridden(leg);
    if (!names.contains(field)) names.append(field);
    return FieldChanges{{QStringLiteral("ovr"), ovrValue(names)}};
}

FieldChanges LegLink::relink(const RecordLookup& lookup, const Leg& leg, const QString& field)
{
    QStringList names = overridden(leg);
    names.removeAll(field);
    FieldChanges out{{QStringLiteral("ovr"), ovrValue(names)}};
    // Held here: a pointer into a temporary would dangle past the condition.
    const FieldChanges linked = values(lookup, leg);
    if (const Json* value = linked.find(field)) out.set(field, *value);
    return out;
}
