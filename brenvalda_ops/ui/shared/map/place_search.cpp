/*
 * Finds places for a typed text and keeps a history of searches. searchPlaces() takes matches from
 * the local records and the aeronautical data first, then appends those the server's geocoder
 * returns through a PlaceFeed. JSON is read leniently: a member without a usable position is
 * dropped and the rest stays. The history is one JSON list under a single meta key, so adding or
 * removing an entry loads the whole list, changes it and saves it again.
 */
#include "ui/shared/map/place_search.h"

#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/json_members.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "planning/geo_formats.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/offline_cache.h"
#include "services/repo.h"
#include "services/session.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// JSON keeps 12 and 12.0 as different kinds, so each kind is read by its own accessor. A text such
// as "12" gives nothing here; placeLooseNumber() accepts it.
std::optional<double> placeNumber(const Json* v)
{
    if (!v) return std::nullopt;
    if (v->is_double()) return v->as_double();
    if (v->is_int64()) return static_cast<double>(v->as_int64());
    if (v->is_uint64()) return static_cast<double>(v->as_uint64());
    return std::nullopt;
}

// A number, or a text that reads as one.
std::optional<double> placeLooseNumber(const Json* v)
{
    if (const std::optional<double> n = placeNumber(v)) return n;
    if (v && v->is_string()) {
        bool ok = false;
        const double d = toQString(v->as_string()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

} // namespace

std::optional<PlaceHit> placeHitFromJson(const Json& value)
{
    if (!value.is_object()) return std::nullopt;
    const JsonObject& map = value.as_object();
    const std::optional<double> lat = placeNumber(map.if_contains("lat"));
    const std::optional<double> lon = placeNumber(map.if_contains("lon"));
    // The test is for presence, not for a value, so a latitude or longitude of 0 is a valid
    // position.
    if (!lat || !lon) return std::nullopt;
    return PlaceHit{JsonMembers::text(map, "name"), JsonMembers::text(map, "display"), QStringLiteral("Place"), {*lat, *lon},
                    JsonMembers::text(map, "address"), JsonMembers::text(map, "city"), JsonMembers::text(map, "country")};
}

PlaceHit coordinatePlaceHit(const GeoPoint& point, const QString& via)
{
    // With via "Grid" the description starts "Coordinates (Grid)", followed by the formatted
    // point. The name is the decimal pair at five places, so 47.123456 appears as 47.12346.
    QString description = QStringLiteral("Coordinates");
    if (!via.isEmpty()) description += QStringLiteral(" (") + via + u')';
    description += QStringLiteral(" \u00b7 ") + GeoFormats::format(point, GeoFormat::ddm);
    return PlaceHit{QString::number(point.lat, 'f', 5) + QStringLiteral(", ") + QString::number(point.lon, 'f', 5),
                    description, QStringLiteral("Coordinates"), point, {}, {}, {}};
}

std::optional<PlaceHit> coordinateHitOf(const QString& text)
{
    const std::optional<GeoPoint> point = GeoFormats::parse(text);
    if (!point) return std::nullopt;
    return coordinatePlaceHit(*point);
}

std::optional<SearchEntry> SearchEntry::fromJson(const Json& value)
{
    if (!value.is_object()) return std::nullopt;
    const JsonObject& map = value.as_object();
    const std::optional<double> lat = placeNumber(map.if_contains("lat"));
    const std::optional<double> lon = placeNumber(map.if_contains("lon"));
    const std::optional<double> t = placeNumber(map.if_contains("t"));
    // The time must be finite because it is cast to an integer below, which is undefined for NaN
    // or infinity.
    if (!lat || !lon || !t || !std::isfinite(*t)) return std::nullopt;
    SearchEntry e;
    // The one-letter keys are the ones toJson() writes; both sides must change together, or stored
    // entries lose their fields.
    e.query = JsonMembers::text(map, "q");
    e.name = JsonMembers::text(map, "n");
    e.description = JsonMembers::text(map, "d");
    // Without "k" the entry keeps the kind it was constructed with, where reading the missing
    // member would overwrite it.
    if (map.if_contains("k")) e.kind = JsonMembers::text(map, "k");
    e.point = {*lat, *lon};
    e.at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::trunc(*t)), Qt::UTC);
    return e;
}

JsonObject SearchEntry::toJson() const
{
    // The leading :: is needed: inside this method a plain toJson would find the member, which
    // takes no argument.
    return JsonObject{{"q", ::toJson(query)}, {"n", ::toJson(name)}, {"d", ::toJson(description)}, {"k", ::toJson(kind)},
                      {"lat", point.lat},     {"lon", point.lon},    {"t", at.toMSecsSinceEpoch()}};
}

namespace SearchHistory {

void save(Repo& store, const QList<SearchEntry>& entries)
{
    // An empty history is stored as no entry at all, so load() returns early for it.
    if (entries.isEmpty()) {
        store.removeMeta(metaKey);
        return;
    }
    JsonArray list;
    for (const SearchEntry& e : entries) list.push_back(e.toJson());
    store.setMeta(metaKey, QString::fromUtf8(JsonText::serialize(Json(std::move(list)))));
}

// Reading can also write: unreadable text is removed, and the list is saved again when entries
// have expired. Callers get the newest entry first.
QList<SearchEntry> load(Repo& store, std::int64_t nowMillis)
{
    const std::optional<QString> text = store.metaText(metaKey);
    if (!text || text->isEmpty()) return {};
    const std::optional<Json> json = JsonText::tryParse(text->toStdString());
    if (!json || !json->is_array()) {
        store.removeMeta(metaKey);
        return {};
    }
    QList<SearchEntry> all;
    for (const Json& member : json->as_array())
        if (std::optional<SearchEntry> e = SearchEntry::fromJson(member)) all << *e;
    QList<SearchEntry> kept;
    // An entry exactly keepMillis old is still kept.
    for (const SearchEntry& e : all)
        if (nowMillis - e.at.toMSecsSinceEpoch() <= keepMillis) kept << e;
    std::stable_sort(kept.begin(), kept.end(), [](const SearchEntry& a, const SearchEntry& b) { return a.at > b.at; });
    // The comparison is with the entries that could be read, so a malformed member alone does not
    // cause a save; it disappears with the next one.
    if (kept.size() != all.size()) save(store, kept);
    return kept;
}

QList<SearchEntry> add(Repo& store, const SearchEntry& entry, std::int64_t nowMillis)
{
    // The new entry goes first and the loaded ones follow from newest to oldest, so cutting from
    // the end drops the oldest.
    QList<SearchEntry> entries{entry};
    for (const SearchEntry& e : load(store, nowMillis)) {
        // Searching a place again replaces its earlier entry instead of adding a second. Name and
        // position decide, and the query is ignored; latitudes 47.123450 and 47.123456 differ by
        // 0.000006 and count as equal.
        const bool samePlace = e.name == entry.name && std::abs(e.point.lat - entry.point.lat) < 0.00001 &&
                               std::abs(e.point.lon - entry.point.lon) < 0.00001;
        if (!samePlace) entries << e;
    }
    while (entries.size() > maxEntries) entries.removeLast();
    save(store, entries);
    return entries;
}

void noteCoordinates(Repo& store, const QString& label, double lat, double lon, std::int64_t nowMillis)
{
    // Written as negated comparisons so that NaN is refused too: every comparison with NaN is
    // false, and abs(lat) > 90 would let it through. The limits 90 and 180 themselves are
    // accepted.
    if (!(std::abs(lat) <= 90) || !(std::abs(lon) <= 180)) return;
    const PlaceHit hit = coordinatePlaceHit({lat, lon}, label);
    SearchEntry e;
    e.name = hit.name;
    e.description = hit.display;
    e.kind = hit.kind;
    e.point = hit.point;
    e.at = QDateTime::fromMSecsSinceEpoch(nowMillis, Qt::UTC);
    add(store, e, nowMillis);
}

QList<SearchEntry> remove(Repo& store, const SearchEntry& entry, std::int64_t nowMillis)
{
    QList<SearchEntry> entries = load(store, nowMillis);
    // Time and name together identify the entry. If the last one goes, save() removes the stored
    // list.
    entries.removeIf([&](const SearchEntry& e) { return e.at == entry.at && e.name == entry.name; });
    save(store, entries);
    return entries;
}

void clear(Repo& store) { store.removeMeta(metaKey); }

} // namespace SearchHistory

QString MapAeroAirport::kind() const
{
    // A type not named here, or an empty one, ends as "Aerodrome".
    if (type == u"heliport") return QStringLiteral("Heliport");
    if (type == u"large_airport" || type == u"medium_airport") return QStringLiteral("Airport");
    if (type == u"small_airport") return QStringLiteral("Airfield");
    if (type == u"seaplane_base") return QStringLiteral("Seaplane base");
    return QStringLiteral("Aerodrome");
}

MapAeroData MapAeroData::fromJson(const JsonObject& map)
{
    MapAeroData data;
    data.source = JsonMembers::text(map, "source");
    // A null error counts as no error, the same as a missing one.
    if (const Json* error = map.if_contains("error"); error && !error->is_null()) data.error = JsonMembers::text(map, "error");
    // A missing member or one that is not an array becomes an empty list, so the loops below need
    // no check of their own. The result is a copy, which the range loop keeps alive while it runs.
    const auto listOf = [&map](const char* key) -> JsonArray {
        const Json* v = map.if_contains(key);
        return v && v->is_array() ? v->as_array() : JsonArray{};
    };
    QSet<QString> idents;
    for (const Json& member : listOf("airports")) {
        if (!member.is_object()) continue;
        const JsonObject& m = member.as_object();
        const std::optional<double> lat = placeLooseNumber(m.if_contains("lat"));
        const std::optional<double> lon = placeLooseNumber(m.if_contains("lon"));
        if (!lat || !lon) continue;
        MapAeroAirport a{JsonMembers::text(m, "ident"), JsonMembers::text(m, "icao"), JsonMembers::text(m, "name"),
                         JsonMembers::text(m, "type"), {*lat, *lon}, placeLooseNumber(m.if_contains("elevationFt")), {}};
        if (const Json* freqs = m.if_contains("freqs"); freqs && freqs->is_array())
            for (const Json& f : freqs->as_array()) {
                if (!f.is_object()) continue;
                const std::optional<double> mhz = placeLooseNumber(f.as_object().if_contains("mhz"));
                // A frequency without a readable number is left out, but its airport stays.
                if (!mhz) continue;
                a.freqs << MapAeroFrequency{JsonMembers::text(f.as_object(), "description"), *mhz,
                                            JsonMembers::text(f.as_object(), "type")};
            }
        // The first airport with an ident wins; later ones are dropped together with their
        // frequencies.
        if (idents.contains(a.ident)) continue;
        idents.insert(a.ident);
        data.airports << a;
    }
    QSet<QString> navKeys;
    for (const Json& member : listOf("navaids")) {
        if (!member.is_object()) continue;
        const JsonObject& m = member.as_object();
        const std::optional<double> lat = placeLooseNumber(m.if_contains("lat"));
        const std::optional<double> lon = placeLooseNumber(m.if_contains("lon"));
        if (!lat || !lon) continue;
        MapAeroNavaid n{JsonMembers::text(m, "ident"), JsonMembers::text(m, "name"), JsonMembers::text(m, "type"), {*lat, *lon},
                     JsonMembers::text(m, "frequency"), JsonMembers::text(m, "dmeChannel")};
        // Navaids may share an ident, so type and position belong to the key. Four decimals make
        // near-equal positions one: 47.12341 and 47.12344 both give 47.1234.
        const QString key = n.ident + u'-' + n.type + u'-' + QString::number(*lat, 'f', 4) + u'-' + QString::number(*lon, 'f', 4);
        if (navKeys.contains(key)) continue;
        navKeys.insert(key);
        data.navaids << n;
    }
    return data;
}

QList<MapAeroData::Near> MapAeroData::airportsNear(const GeoPoint& point, double km) const
{
    QList<Near> out;
    for (const MapAeroAirport& a : airports) {
        const double d = distanceMetres(point, a.point);
        // The radius comes in kilometres and the distance in metres; a point exactly on the radius
        // is included.
        if (d <= km * 1000) out << Near{a, d};
    }
    std::stable_sort(out.begin(), out.end(), [](const Near& a, const Near& b) { return a.metres < b.metres; });
    return out;
}

QList<MapAeroData::NearNavaid> MapAeroData::navaidsNear(const GeoPoint& point) const
{
    QList<NearNavaid> out;
    for (const MapAeroNavaid& n : navaids) {
        const double d = distanceMetres(point, n.point);
        // The radius is fixed at 60 km, unlike that of airportsNear(), and the nearest again comes
        // first.
        if (d <= 60'000) out << NearNavaid{n, d};
    }
    std::stable_sort(out.begin(), out.end(), [](const NearNavaid& a, const NearNavaid& b) { return a.metres < b.metres; });
    return out;
}

std::function<QCoro::Task<QByteArray>()> offlineAeroFile(AppServices* services)
{
    std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
    // Without services or a client the returned function is empty, so it must be tested before it
    // is called.
    if (!client) return {};
    // The shared pointer keeps the client alive inside the function, but services is a plain
    // pointer and must outlive it.
    return [services, client]() -> QCoro::Task<QByteArray> {
        // The cache gets the download as a function taking the etag, so the request is made only
        // if the cache calls it.
        const OfflineCache::Fetch fetch = [client](std::optional<QString> etag) { return client->fetchCached(QStringLiteral("/api/aero"), etag); };
        const CachedFile cached = co_await services->offlineCache().get(QStringLiteral("file:/api/aero"), fetch);
        QByteArray bytes = cached.bytes;
        co_return bytes;
    };
}

PlaceFeed placeFeedOf(const std::shared_ptr<ApiClient>& client)
{
    if (!client) return {};
    // Path and query are taken by value, so they live in the coroutine while it waits for the
    // answer. An empty feed, returned without a client, makes searchPlaces() stay with its local
    // hits.
    return [client](QString path, ApiQuery query) -> QCoro::Task<JsonObject> {
        JsonObject answer = co_await client->getJson(path, query);
        co_return answer;
    };
}

// The needle must already be in lower case, since only the names are lowered here; searchPlaces()
// sees to that. An empty needle would match everything.
QList<PlaceHit> localPlaceHits(const QString& needle, const MapAeroData* aero, const RecordLookup& lookup)
{
    QList<PlaceHit> hits;
    for (const Base& base : Lookups::bases(lookup)) {
        const QStringList icaos = base.icaos();
        bool match = base.name().toLower().contains(needle);
        for (const QString& icao : icaos) match = match || icao.toLower().contains(needle);
        if (!match) continue;
        const std::optional<GeoPoint> at = BasePlaces::of(base);
        // A base that matches but has no known place is left out, because a hit needs a point.
        if (!at) continue;
        QString display = QStringLiteral("Base");
        if (!icaos.isEmpty()) display += QStringLiteral(" \u00b7 ") + icaos.join(QStringLiteral(", "));
        hits << PlaceHit{base.name(), display, QStringLiteral("Base"), *at, {}, {}, {}};
    }
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup)) {
        const std::optional<GeoPoint> at = site.point();
        if (!at) continue;
        if (!site.displayName().toLower().contains(needle) && !site.routeName().toLower().contains(needle)) continue;
        hits << PlaceHit{site.displayName(), QStringLiteral("Landing site \u00b7 ") + label(site.kind()),
                         QStringLiteral("Landing site"), *at, {}, {}, {}};
    }
    if (aero)
        for (const MapAeroAirport& a : aero->airports) {
            if (!a.name.toLower().contains(needle) && !a.icao.toLower().contains(needle) && !a.ident.toLower().contains(needle))
                continue;
            // The name starts with the ICAO code, or with the ident when that code is empty.
            hits << PlaceHit{(a.icao.isEmpty() ? a.ident : a.icao) + u' ' + a.name, a.kind(), a.kind(), a.point, {}, {}, {}};
        }
    // Cutting at the end favours bases, then landing sites, then airports, in the order they were
    // added.
    if (hits.size() > maxLocalPlaceHits) hits.resize(maxLocalPlaceHits);
    return hits;
}

QCoro::Task<QList<PlaceHit>> searchPlaces(QString text, const MapAeroData* aero, PlaceFeed feed, std::optional<GeoPoint> centre,
                                          const RecordLookup& lookup)
{
    const QString needle = text.trimmed().toLower();
    // One character finds nothing, two search the local data, and from three on the geocoder is
    // asked as well. Outer spaces do not count.
    if (needle.size() < 2) co_return QList<PlaceHit>{};
    // The aeronautical data and the lookup are used only here, before the first wait, and not
    // after it.
    QList<PlaceHit> hits = localPlaceHits(needle, aero, lookup);
    if (!feed || needle.size() < 3) co_return hits;
    ApiQuery query{{QStringLiteral("q"), text.trimmed()}};
    if (centre) {
        // Three decimals give the centre to about 100 m in latitude.
        query << std::pair{QStringLiteral("lat"), QString::number(centre->lat, 'f', 3)}
              << std::pair{QStringLiteral("lon"), QString::number(centre->lon, 'f', 3)};
    }
    try {
        // These hits follow the local ones and are not counted against maxLocalPlaceHits.
        const JsonObject reply = co_await feed(QStringLiteral("/api/geocode"), query);
        if (const Json* places = reply.if_contains("places"); places && places->is_array())
            for (const Json& p : places->as_array())
                if (std::optional<PlaceHit> hit = placeHitFromJson(p)) hits << *hit;
    } catch (const std::exception&) {
        // The geocoder's failure leaves the local hits.
    }
    co_return hits;
}

QCoro::Task<std::optional<PlaceHit>> reversePlace(PlaceFeed feed, GeoPoint point)
{
    const ApiQuery query{{QStringLiteral("lat"), QString::number(point.lat, 'f', 6)},
                         {QStringLiteral("lon"), QString::number(point.lon, 'f', 6)}};
    const QString path = QStringLiteral("/api/geocode/reverse");
    // A failure here reaches the awaiting caller, unlike in searchPlaces(). The feed must not be
    // empty, as calling an empty std::function throws.
    const JsonObject reply = co_await feed(path, query);
    // A place that is null or lacks a numeric position also gives no hit.
    if (const Json* place = reply.if_contains("place")) co_return placeHitFromJson(*place);
    co_return std::nullopt;
}
