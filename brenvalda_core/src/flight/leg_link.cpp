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

FieldChanges LegLink::values(const RecordLookup& lookup, const Leg& leg)
{
    FieldChanges out;
    const auto flight = LandingSiteLookups::flightLog(lookup, leg.flightLogId());
    if (!flight) return out;
    const FieldChanges legValues = FlightLogLeg::values(lookup, *flight);
    const FuelByEvent fuel = FlightFuel::of(lookup, *flight);
    const auto fuelAt = [&fuel](FlightEvent event) -> std::optional<Json> {
        const auto it = fuel.find(event);
        if (it == fuel.end()) return std::nullopt;
        return Json(it->second.kg);
    };
    for (const QString& field : linkedFields()) {
        std::optional<Json> value;
        if (field == u"fob") value = fuelAt(FlightEvent::engineOn);
        else if (field == u"fobEnd") value = fuelAt(FlightEvent::engineOff);
        else if (const Json* v = legValues.find(field)) value = *v;
        if (value) out.set(field, *value);
    }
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
    FieldChanges out = FlightLogLeg::values(lookup, flight);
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
