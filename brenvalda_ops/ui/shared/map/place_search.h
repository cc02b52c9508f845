#pragma once

// Place search (bases, landing sites, aerodromes, then the server's geocoder), the recent
// searches kept on the device for 7 days, and the aeronautical data of the what's-here panel.

#include "model/geo_point.h"
#include "ui/widgets/picked_place.h"
#include "services/api_client.h"
#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppServices;
class RecordLookup;
class Repo;

// A search result (PlaceHit, shared with the mission position search) from the geocoder's JSON:
// a map with numeric "lat" and "lon"; the kind is "Place". The chosen place of a picker is
// PickedPlace (ui/widgets/picked_place.h).
std::optional<PlaceHit> placeHitFromJson(const Json& value);

// A hit of kind "Coordinates": named "lat, lon" with 5 decimals, described as "Coordinates",
// " (via)" when via is given, " · " and the point in degrees and decimal minutes.
PlaceHit coordinatePlaceHit(const GeoPoint& point, const QString& via = {});
// The hit of the point a text reads as in any notation, or none.
std::optional<PlaceHit> coordinateHitOf(const QString& text);

struct SearchEntry {
    QString query;
    QString name;
    QString description;
    QString kind = QStringLiteral("Place");
    GeoPoint point;
    QDateTime at; // UTC

    static std::optional<SearchEntry> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const SearchEntry&) const = default;
};

namespace SearchHistory {

inline const QString metaKey = QStringLiteral("map.searchHistory");
constexpr std::int64_t keepMillis = 7LL * 24 * 3600 * 1000;
constexpr int maxEntries = 40;

// Newest first, without entries older than 7 days (the trimmed list is written back); a
// damaged history is deleted.
QList<SearchEntry> load(Repo& store, std::int64_t nowMillis);
void save(Repo& store, const QList<SearchEntry>& entries);
// First in the list; older entries of the same name at the same place go; at most 40 kept.
// Returns the stored list.
QList<SearchEntry> add(Repo& store, const SearchEntry& entry, std::int64_t nowMillis);
// Typed coordinates, named by the point and described with the label; ignored out of range.
void noteCoordinates(Repo& store, const QString& label, double lat, double lon, std::int64_t nowMillis);
// Drops the entries of the same name picked at the same instant; returns the stored list.
QList<SearchEntry> remove(Repo& store, const SearchEntry& entry, std::int64_t nowMillis);
void clear(Repo& store);

} // namespace SearchHistory

// The aeronautical file ("/api/aero") read whole for the search and the what's-here panel:
// navigation aids, elevations and text numbers too, duplicates removed.
struct MapAeroFrequency {
    QString description;
    double mhz = 0;
    QString type;
};

struct MapAeroAirport {
    QString ident;
    QString icao;
    QString name;
    QString type;
    GeoPoint point;
    std::optional<double> elevationFt;
    QList<MapAeroFrequency> freqs;

    // "Heliport", "Airport", "Airfield", "Seaplane base" or "Aerodrome".
    QString kind() const;
};

struct MapAeroNavaid {
    QString ident;
    QString name;
    QString type;
    GeoPoint point;
    QString frequency;
    QString dmeChannel;
};

struct MapAeroData {
    QString source;
    std::optional<QString> error;
    QList<MapAeroAirport> airports;
    QList<MapAeroNavaid> navaids;

    // Duplicates removed: the first aerodrome of each ident, the first navaid of each ident,
    // type and position to 4 decimals.
    static MapAeroData fromJson(const JsonObject& map);

    struct Near {
        MapAeroAirport airport;
        double metres = 0;
    };
    // Within km of the point, nearest first.
    QList<Near> airportsNear(const GeoPoint& point, double km = 40) const;
    struct NearNavaid {
        MapAeroNavaid navaid;
        double metres = 0;
    };
    // Within 60 km of the point, nearest first.
    QList<NearNavaid> navaidsNear(const GeoPoint& point) const;
};

// The server's JSON GET, none while nobody is signed in.
using PlaceFeed = std::function<QCoro::Task<JsonObject>(QString path, ApiQuery query)>;
PlaceFeed placeFeedOf(const std::shared_ptr<ApiClient>& client);
// The geocoder's place at a point ("/api/geocode/reverse"); none where it names none. The
// feed's failures reach the caller.
QCoro::Task<std::optional<PlaceHit>> reversePlace(PlaceFeed feed, GeoPoint point);
// The aeronautical data file through the offline cache ("/api/aero"); empty while nobody is
// signed in.
std::function<QCoro::Task<QByteArray>()> offlineAeroFile(AppServices* services);

constexpr int maxLocalPlaceHits = 12;
QCoro::Task<QList<PlaceHit>> searchPlaces(QString text, const MapAeroData* aero, PlaceFeed feed,
                                          std::optional<GeoPoint> centre, const RecordLookup& lookup);
// The same without the geocoder: bases, landing sites and aerodromes, at most 12.
QList<PlaceHit> localPlaceHits(const QString& needle, const MapAeroData* aero, const RecordLookup& lookup);
