/*
 * Reports a flight whose take-off and landing lie too far apart for the time between them. The
 * check turns both events into positions, derives the average speed over the great-circle distance
 * and yields a result only above the limit. That result carries the figures from which its title
 * and message are worded; the flight is only read.
 */
#include "flight/flight_plausibility.h"

#include "flight/flight_merge.h"
#include "model/record_lookup.h"

#include <cmath>

namespace {

constexpr double metresPerNm = 1852;
constexpr double impossibleKt = 240;

// A matched site without a position falls through to the stored GPS place, so a site's name can go
// with a distance measured from the fix.
std::optional<GeoPoint> pointOf(const RecordLookup& lookup, const FlightLog& flight, FlightEvent event)
{
    if (const auto site = LandingSiteLookups::landingSite(lookup, flight.siteId(event)))
        if (auto point = site->point()) return point;
    if (const auto place = flight.place(event)) return place->point();
    return std::nullopt;
}

} // namespace

QString ImpossibleFlight::title() const
{
    return QStringLiteral("Impossible flight: ") + from + QStringLiteral(" → ") + to;
}

QString ImpossibleFlight::body() const
{
    // Whole minutes, cut down: 59 shows as "59 s" and 90 as "1 min".
    const QString duration = seconds < 60 ? QString::number(seconds) + QStringLiteral(" s")
                                          : QString::number(seconds / 60) + QStringLiteral(" min");
    return QString::number(distanceNm, 'f', 1) + QStringLiteral(" nm in ") + duration + QStringLiteral(" is ")
        + QString::number(std::llround(speedKt)) + QStringLiteral(" kt; the normal cruise speed is ")
        + QString::number(static_cast<int>(cruiseKt))
        + QStringLiteral(" kt. Nothing was changed: correct the times if they are wrong.");
}

namespace FlightPlausibility {

std::optional<ImpossibleFlight> check(const RecordLookup& lookup, const FlightLog& flight)
{
    const auto takeoff = flight.time(FlightEvent::takeoff);
    const auto landing = flight.time(FlightEvent::landing);
    const auto from = pointOf(lookup, flight, FlightEvent::takeoff);
    const auto to = pointOf(lookup, flight, FlightEvent::landing);
    if (!takeoff || !landing || !from || !to) return std::nullopt;

    const double nm = distanceMetres(*from, *to) / metresPerNm;
    // Over such a short hop, small errors in position or time would weigh too much in the speed.
    if (nm < 1) return std::nullopt;
    const qint64 seconds = takeoff->msecsTo(*landing) / 1000;
    // Equal or backward times give no usable speed and would break the division below.
    if (seconds <= 0) return std::nullopt;
    const double speed = nm / (static_cast<double>(seconds) / 3600);
    // 50 nm in 600 s is 300 kt and is reported; 40 nm in the same time is exactly 240 kt and is
    // not.
    if (speed <= impossibleKt) return std::nullopt;

    return ImpossibleFlight{.from = FlightLogLeg::placeName(lookup, flight, FlightEvent::takeoff),
                            .to = FlightLogLeg::placeName(lookup, flight, FlightEvent::landing),
                            .distanceNm = nm,
                            .seconds = seconds,
                            .speedKt = speed};
}

} // namespace FlightPlausibility
