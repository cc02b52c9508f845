#pragma once

// A recorded flight whose take-off and landing lie further apart than any helicopter of the
// fleet can fly in the time between them.

#include "flight/flight_log.h"

class RecordLookup;

struct ImpossibleFlight
{
    static constexpr double cruiseKt = 120;

    QString from;
    QString to;
    double distanceNm = 0;
    qint64 seconds = 0;
    double speedKt = 0;

    QString title() const;
    QString body() const;
};

namespace FlightPlausibility {

// Faster than 240 kt over at least 1 NM; nullopt when plausible or when times or places
// are missing.
std::optional<ImpossibleFlight> check(const RecordLookup& lookup, const FlightLog& flight);

} // namespace FlightPlausibility
