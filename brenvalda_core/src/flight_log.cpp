/*
 * Converts GPS fixes and flight events to and from their stored JSON forms, and measures and
 * prints positions. A fix has two forms: a compact row whose columns are known only by their
 * index, and a named place map that keeps just position, altitude, accuracy and time. Writers
 * round and turn non-finite numbers into null; readers accept any JSON number, treat other kinds
 * as absent, and give up only when a required value is missing. Both directions share the number
 * and time helpers at the end, so a change to one side must be matched on the other.
 */
#include "flight_log.h"

#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace {

// Twice the mean radius of 6371 km, so the factor 2 of the haversine formula is already in it.
constexpr double earthDiameterMetres = 12'742'000.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// JSON has no NaN or infinity, so such a value is written as null, which JsonNumber::of reads back
// as absent.
Json roundedOrNull(double value, int decimals)
{
    if (!std::isfinite(value)) return nullptr;
    return JsonNumber::rounded(value, decimals);
}

Json wholeOrNull(double value)
{
    if (!std::isfinite(value)) return nullptr;
    return static_cast<std::int64_t>(std::llround(value));
}

Json optionalRounded(const std::optional<double>& value, int decimals)
{
    return value ? roundedOrNull(*value, decimals) : Json(nullptr);
}

Json optionalWhole(const std::optional<double>& value)
{
    return value ? wholeOrNull(*value) : Json(nullptr);
}

} // namespace

// These words are what tryParseFlightEvent compares with, so after a change here text stored
// earlier no longer reads back.
QString key(FlightEvent event)
{
    switch (event) {
    case FlightEvent::engineOn: return QStringLiteral("engineOn");
    case FlightEvent::blockOff: return QStringLiteral("blockOff");
    case FlightEvent::takeoff: return QStringLiteral("takeoff");
    case FlightEvent::landing: return QStringLiteral("landing");
    case FlightEvent::blockOn: return QStringLiteral("blockOn");
    case FlightEvent::engineOff: return QStringLiteral("engineOff");
    }
    return {};
}

QString label(FlightEvent event)
{
    switch (event) {
    case FlightEvent::engineOn: return QStringLiteral("Engine on");
    case FlightEvent::blockOff: return QStringLiteral("Block off");
    case FlightEvent::takeoff: return QStringLiteral("Takeoff");
    case FlightEvent::landing: return QStringLiteral("Landing");
    case FlightEvent::blockOn: return QStringLiteral("Block on");
    case FlightEvent::engineOff: return QStringLiteral("Engine off");
    }
    return {};
}

// The match is exact, case included: "takeoff" reads, the label "Takeoff" does not.
std::optional<FlightEvent> tryParseFlightEvent(const QString& text)
{
    for (FlightEvent event : allFlightEvents)
        if (key(event) == text) return event;
    return std::nullopt;
}

// The order of these nine columns is the format, as fromRow reads them by index. A value missing
// in the middle stays as null to hold its place: with speed but no altitude the row is seconds,
// lat, lon, null, speed. A fix taken before start gets negative seconds.
Json TrackPoint::toRow(const QDateTime& start) const
{
    JsonArray row;
    row.reserve(9);
    const qint64 ms = start.toUTC().msecsTo(time.toUTC());
    row.emplace_back(static_cast<double>(ms) / 1000.0);
    row.emplace_back(roundedOrNull(lat, 6));
    row.emplace_back(roundedOrNull(lon, 6));
    row.emplace_back(optionalWhole(alt));
    row.emplace_back(optionalRounded(speed, 1));
    row.emplace_back(optionalWhole(course));
    row.emplace_back(optionalWhole(acc));
    row.emplace_back(optionalRounded(pressure, 1));
    row.emplace_back(optionalRounded(accelPeak, 2));
    while (row.size() > 3 && row.back().is_null()) row.pop_back();
    return row;
}

// The start must be the one given to toRow, or every time shifts by the difference. Short rows are
// normal, since the columns past the end read as absent; a row without a numeric time, latitude or
// longitude gives no fix.
std::optional<TrackPoint> TrackPoint::fromRow(const Json& value, const QDateTime& start)
{
    const JsonArray* row = value.if_array();
    if (!row || row->size() <= 2) return std::nullopt;
    const auto seconds = JsonNumber::of((*row)[0]);
    const auto lat = JsonNumber::of((*row)[1]);
    const auto lon = JsonNumber::of((*row)[2]);
    if (!seconds || !lat || !lon) return std::nullopt;

    TrackPoint fix;
    // Seconds times 1000 can land just beside the whole millisecond, so the product is rounded,
    // not cut off.
    fix.time = start.toUTC().addMSecs(std::llround(*seconds * 1000.0));
    fix.lat = *lat;
    fix.lon = *lon;
    const auto element = [&](std::size_t index) -> std::optional<double> {
        return index < row->size() ? JsonNumber::of((*row)[index]) : std::nullopt;
    };
    fix.alt = element(3);
    fix.speed = element(4);
    fix.course = element(5);
    fix.acc = element(6);
    fix.pressure = element(7);
    fix.accelPeak = element(8);
    return fix;
}

// An absent altitude or accuracy is left out while a non-finite one is stored as null; fromPlace
// reads both as absent. Speed, course, pressure and accelerometer peak are not kept.
Json TrackPoint::toPlace() const
{
    JsonObject place;
    place["lat"] = roundedOrNull(lat, 6);
    place["lon"] = roundedOrNull(lon, 6);
    // The place keeps whole metres as reals, unlike the track row.
    if (alt) place["alt"] = std::isfinite(*alt) ? Json(std::round(*alt)) : Json(nullptr);
    if (acc) place["acc"] = std::isfinite(*acc) ? Json(std::round(*acc)) : Json(nullptr);
    place["at"] = FlightTime::isoUtcJson(time);
    return place;
}

std::optional<TrackPoint> TrackPoint::fromPlace(const Json& value)
{
    const JsonObject* place = value.if_object();
    if (!place) return std::nullopt;
    const auto member = [&](std::string_view name) -> std::optional<double> {
        const Json* v = place->if_contains(name);
        return v ? JsonNumber::of(*v) : std::nullopt;
    };
    const auto lat = member("lat");
    const auto lon = member("lon");
    if (!lat || !lon) return std::nullopt;

    TrackPoint fix;
    fix.lat = *lat;
    fix.lon = *lon;
    fix.alt = member("alt");
    fix.acc = member("acc");
    const Json* at = place->if_contains("at");
    const auto time = at ? FlightTime::parse(*at) : std::nullopt;
    // A place without a readable time still gives its position, dated 1 January 1970 UTC, so
    // callers must not take that time for a real one.
    fix.time = time ? *time : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return fix;
}

double distanceMetres(const GeoPoint& a, const GeoPoint& b)
{
    const double dLat = radians(b.lat - a.lat);
    const double dLon = radians(b.lon - a.lon);
    const double sLat = std::sin(dLat / 2);
    const double sLon = std::sin(dLon / 2);
    const double h = sLat * sLat + std::cos(radians(a.lat)) * std::cos(radians(b.lat)) * sLon * sLon;
    // For nearly opposite points rounding can push the root just above 1, where asin would give
    // NaN.
    return earthDiameterMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

// The sign becomes the letter and zero counts as north and east: latitude 0 prints as "0.0000N".
QString formatPosition(const GeoPoint& point)
{
    return QString::number(std::abs(point.lat), 'f', 4) + (point.lat >= 0 ? u'N' : u'S') + u' '
        + QString::number(std::abs(point.lon), 'f', 4) + (point.lon >= 0 ? u'E' : u'W');
}

namespace FlightTime {

// Anything but non-empty, readable date text gives none, so callers need no check of their own for
// null or empty values.
std::optional<QDateTime> parse(const Json& value)
{
    const auto text = jsonText(value);
    if (!text || text->isEmpty()) return std::nullopt;
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time.toUTC();
}

QString isoUtc(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

Json isoUtcJson(const QDateTime& time) { return toJson(isoUtc(time)); }

} // namespace FlightTime

namespace JsonNumber {

// A whole number may be held as a signed or unsigned integer, so all three kinds are accepted.
// Text such as "12" and booleans are not numbers here.
std::optional<double> of(const Json& value)
{
    if (value.is_double()) return value.get_double();
    if (value.is_int64()) return static_cast<double>(value.get_int64());
    if (value.is_uint64()) return static_cast<double>(value.get_uint64());
    return std::nullopt;
}

// With one decimal, 1.25 becomes 12.5, then 13, then 1.3, and -1.25 becomes -1.3. Callers that
// write JSON check for NaN and infinity first, as roundedOrNull does.
double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace JsonNumber
