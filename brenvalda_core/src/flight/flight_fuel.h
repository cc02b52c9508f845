#pragma once

// Fuel on board at the events of a recorded flight: typed values where the crew gave them,
// otherwise worked out from the last known fuel and the burn rates of the helicopter type.

#include "flight/flight_log.h"

#include <map>

class RecordLookup;

struct FuelOnBoard
{
    qint64 kg = 0;
    bool estimated = false;
    friend bool operator==(const FuelOnBoard&, const FuelOnBoard&) = default;
};

using FuelByEvent = std::map<FlightEvent, FuelOnBoard>;

// The last known fuel of a helicopter and where it comes from.
struct StartFuelSource
{
    qint64 kg = 0;
    QString text;
};

namespace FlightFuel {

struct SourceQuery
{
    // No limit when absent.
    std::optional<QDateTime> before = std::nullopt;
    std::optional<QString> exceptLogId = std::nullopt;
    std::optional<QString> exceptUpliftId = std::nullopt;
    // The clock for "today" in the texts and for APU mode without a limit; the system clock
    // when not set.
    std::optional<QDateTime> now = std::nullopt;
};

// Engine on, take-off, landing and engine off, those that get a value.
FuelByEvent of(const RecordLookup& lookup, const FlightLog& flight, std::optional<QDateTime> now = std::nullopt);
FuelByEvent compute(const FlightLog& flight, std::optional<double> flightRateKgH, std::optional<double> groundRateKgH,
                    std::optional<double> startFuelKg);

std::optional<StartFuelSource> startSource(const RecordLookup& lookup, const QString& helicopterId,
                                           const SourceQuery& query = {});
std::optional<qint64> startFob(const RecordLookup& lookup, const QString& helicopterId,
                               std::optional<QDateTime> before, std::optional<QString> exceptLogId,
                               std::optional<QDateTime> now = std::nullopt);

// Fallback burn rates in kg/h by type name, for types without their own.
std::optional<double> rfmFlightRate(const QString& typeName);
std::optional<double> groundRate(const QString& typeName);
// kg per minute in APU mode for a helicopter: its type's "burnApu", else 1.
double apuRate(const RecordLookup& lookup, const QString& helicopterId);

// "Typed in", "Estimated from the burn rates", "Linked: …" and the others.
QString sourceOf(const RecordLookup& lookup, const FlightLog& flight, FlightEvent event,
                 std::optional<QDateTime> now = std::nullopt);

} // namespace FlightFuel
