#pragma once

// Where an event time of a recorded flight came from: the source maps written beside each
// time ("src." + event key) and the texts the flight screens show for them.

#include "flight/flight_log.h"

#include <functional>

namespace FlightSource {

// Display name of a person id; "" when unknown.
using NameOf = std::function<QString(const QString& personId)>;

// {"m": method} with "by" only when given: a button press or a later correction.
JsonObject manual(const QString& method, const std::optional<QString>& by = std::nullopt);
// {"m": "derived", "from": event key, "min": minutes}.
JsonObject derivedFrom(FlightEvent event, qint64 minutes);

// The full sentence of the sources section; nullopt when the event has no time.
std::optional<QString> describe(const FlightLog& flight, FlightEvent event, const NameOf& nameOf);
// The short tag beside each recording of a merged flight; nullopt when the event has no time.
std::optional<QString> brief(const FlightLog& flight, FlightEvent event, const NameOf& nameOf);

} // namespace FlightSource
