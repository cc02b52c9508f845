#pragma once

// A recorded flight: its six events, one GPS fix (`TrackPoint`) with the row and place forms
// the "flightLog" record stores, and the two geometric helpers every flight reader shares.

#include "util/json.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Latitude and longitude in degrees.
struct GeoPoint
{
    double lat = 0;
    double lon = 0;
    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

enum class FlightEvent { engineOn, blockOff, takeoff, landing, blockOn, engineOff };

// Every event in flight order; walks over all events use this order.
inline constexpr std::array<FlightEvent, 6> allFlightEvents{
    FlightEvent::engineOn, FlightEvent::blockOff, FlightEvent::takeoff,
    FlightEvent::landing,  FlightEvent::blockOn,  FlightEvent::engineOff};

QString key(FlightEvent event);
QString label(FlightEvent event);
std::optional<FlightEvent> tryParseFlightEvent(const QString& key);

// One GPS fix. Time and position are always there; the rest only when the device gave it.
struct TrackPoint
{
    QDateTime time; // UTC
    double lat = 0;
    double lon = 0;
    std::optional<double> alt;       // metres
    std::optional<double> speed;     // metres per second
    std::optional<double> course;    // degrees
    std::optional<double> acc;       // horizontal accuracy, metres
    std::optional<double> pressure;  // as the barometer reports it
    std::optional<double> accelPeak; // largest accelerometer value since the previous stored fix

    GeoPoint point() const { return {lat, lon}; }

    // The compact track row: seconds since `start`, position, then the optional members,
    // trailing nulls dropped.
    Json toRow(const QDateTime& start) const;
    static std::optional<TrackPoint> fromRow(const Json& row, const QDateTime& start);

    // The place map stored as an event's position.
    Json toPlace() const;
    static std::optional<TrackPoint> fromPlace(const Json& place);
};

// Great-circle distance in metres (haversine on the mean Earth sphere).
double distanceMetres(const GeoPoint& a, const GeoPoint& b);

// "46.5000N 0.2500W".
QString formatPosition(const GeoPoint& point);

namespace FlightTime {

// Any ISO 8601 text as UTC; a text without zone is local time. Nullopt when it does not read.
std::optional<QDateTime> parse(const Json& value);
// UTC ISO 8601 with milliseconds and a trailing "Z".
QString isoUtc(const QDateTime& time);
Json isoUtcJson(const QDateTime& time);

} // namespace FlightTime

namespace JsonNumber {

// A JSON number (whole or real) as a real; nullopt for every other kind.
std::optional<double> of(const Json& value);
// Rounds half away from zero to `decimals` places.
double rounded(double value, int decimals);

} // namespace JsonNumber
