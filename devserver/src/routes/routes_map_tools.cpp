// Map tools: what the server offers for offline maps (GET /api/maps/info), a place gazetteer
// for the map's search field and its what's-here panel (GET /api/geocode, /api/geocode/reverse,
// made of the company's bases and landing sites and a short table of towns), the aerodromes
// and navigation aids of the served area (GET /api/aero), and webcams near a point
// (GET /api/webcams, offered once an administrator set the webcam service up).

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/schema.h"
#include "store/store_lookup.h"

#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/json_members.h"
#include "model/landing_site.h"
#include "model/lookups.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace DevServer {

namespace {

// Answers map questions from small fixed tables, the company's own records and the server's
// configuration. The place search builds a fresh list on each request, ranks it and returns the
// best ten, and the reverse lookup keeps the closest place. Query numbers go through one strict
// parser, where NaN means that an optional number was absent, and positions are range-checked
// before distances are worked out. The towns, aerodromes and webcams are static tables that
// handlers read but do not change, so they need no lock.
struct MapToolPlace {
    std::string name;
    std::string display;
    std::string address;
    std::string city;
    std::string country;
    double lat = 0;
    double lon = 0;
};

// Built on the first call and shared afterwards. Callers that add places must copy it, as the
// gazetteer does.
const std::vector<MapToolPlace>& mapToolTowns()
{
    static const std::vector<MapToolPlace> towns{
        {"Napoli", "Napoli, Campania, Italia", "Piazza del Plebiscito", "Napoli", "Italia", 40.8359, 14.2488},
        {"Salerno", "Salerno, Campania, Italia", "Piazza della Libert\xc3\xa0", "Salerno", "Italia", 40.6758, 14.7533},
        {"Caserta", "Caserta, Campania, Italia", "Piazza Carlo di Borbone", "Caserta", "Italia", 41.0723, 14.3311},
        {"Avellino", "Avellino, Campania, Italia", "Piazza Libert\xc3\xa0", "Avellino", "Italia", 40.9146, 14.7906},
        {"Positano", "Positano, Campania, Italia", "Via dei Mulini", "Positano", "Italia", 40.6281, 14.4850},
        {"Palermo", "Palermo, Sicilia, Italia", "Piazza Pretoria", "Palermo", "Italia", 38.1157, 13.3615},
        {"Catania", "Catania, Sicilia, Italia", "Piazza del Duomo", "Catania", "Italia", 37.5079, 15.0830},
        {"Messina", "Messina, Sicilia, Italia", "Piazza Duomo", "Messina", "Italia", 38.1938, 15.5540},
        {"Roma", "Roma, Lazio, Italia", "Piazza Venezia", "Roma", "Italia", 41.8960, 12.4823},
        {"Milano", "Milano, Lombardia, Italia", "Piazza del Duomo", "Milano", "Italia", 45.4642, 9.1900},
    };
    return towns;
}

struct MapToolAerodrome {
    // The last row of the table shows the two gaps allowed: an empty icao text, and a null
    // freqDescription for a field without a radio frequency. The other texts must not be null.
    const char* ident;
    const char* icao;
    const char* name;
    const char* type;
    double lat, lon, elevationFt;
    const char* freqDescription;
    double mhz;
};

const std::vector<MapToolAerodrome>& mapToolAerodromes()
{
    static const std::vector<MapToolAerodrome> table{
        {"LIRN", "LIRN", "Napoli Capodichino", "large_airport", 40.8860, 14.2908, 294, "TWR", 118.5},
        {"LIRI", "LIRI", "Salerno Costa d'Amalfi", "medium_airport", 40.6203, 14.9117, 119, "TWR", 119.3},
        {"LICC", "LICC", "Catania Fontanarossa", "large_airport", 37.4668, 15.0664, 39, "TWR", 118.7},
        {"LICJ", "LICJ", "Palermo Punta Raisi", "large_airport", 38.1759, 13.0910, 65, "TWR", 118.1},
        {"LIRU", "LIRU", "Roma Urbe", "small_airport", 41.9519, 12.4989, 55, "TWR", 123.8},
        {"IT-0042", "", "Elisuperficie Ospedale Cardarelli", "heliport", 40.8706, 14.2355, 450, nullptr, 0},
    };
    return table;
}

// Returns a finite number or throws a bad request. NaN comes back in one case only, when an
// optional key is absent or empty, so callers can test for it with isnan.
double mapToolNumber(const Request& request, const std::string& key, bool required)
{
    const std::string text = request.query(key);
    if (text.empty()) {
        if (required) throw badRequest("Missing " + key);
        return std::nan("");
    }
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        throw badRequest("Bad " + key);
    }
    // stod stops at the first character it cannot use, so "12abc" would pass as 12 without the
    // length test. It also accepts "nan" and "inf"; refusing those keeps NaN free to mean absent.
    if (used != text.size() || !std::isfinite(v)) throw badRequest("Bad " + key);
    return v;
}

void mapToolCheckPoint(double lat, double lon)
{
    // NaN would pass both comparisons, so callers test for absent numbers first. The limits
    // themselves, 90 and 180, are allowed.
    if (std::abs(lat) > 90 || std::abs(lon) > 180) throw badRequest("Position out of range");
}

// Goes through QString because lower-casing the bytes one by one would miss accented letters in
// UTF-8.
std::string mapToolLower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// The towns and the company's bases and open landing sites, as places.
std::vector<MapToolPlace> mapToolGazetteer(Server& server)
{
    // A copy, since bases and sites are appended for this request alone.
    std::vector<MapToolPlace> places = mapToolTowns();
    // Held until the list is complete, because bases and sites are read through the lookup on this
    // database.
    auto db = server.database().lock();
    StoreLookup lookup(db);
    // Bases without a position are left out, as a place needs coordinates for the distance and for
    // the answer.
    for (const Base& base : Lookups::bases(lookup))
        if (const std::optional<GeoPoint> at = BasePlaces::of(base))
            places.push_back({base.name().toStdString(), "Base " + base.name().toStdString(), {}, {}, "Italia", at->lat, at->lon});
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
        if (const std::optional<GeoPoint> at = site.point(); at && !site.closed())
            places.push_back({site.displayName().toStdString(), "Landing site " + site.displayName().toStdString(), {}, {}, "Italia",
                              at->lat, at->lon});
    return places;
}

JsonObject mapToolPlaceJson(const MapToolPlace& p)
{
    return JsonObject{{"name", p.name}, {"display", p.display}, {"address", p.address}, {"city", p.city},
                      {"country", p.country}, {"lat", p.lat}, {"lon", p.lon}};
}

// Gives an empty text when there is no configuration or it cannot be read, so callers need one
// test for "not set". It takes the database lock itself; the webcam route calls it while holding
// none.
std::string mapToolConfigText(Server& server, const std::string& section, const std::string& key)
{
    auto db = server.database().lock();
    const std::optional<std::string> text = readMeta(db, "config");
    if (!text) return {};
    const std::optional<Json> config = JsonText::tryParse(*text);
    if (!config || !config->is_object()) return {};
    return JsonMembers::stdStringOr(JsonMembers::map(config->as_object(), section), key);
}

} // namespace

void addMapToolRoutes(Routes& routes, Server& server)
{
    routes.get("/api/maps/info", RouteAccess::signedIn, [](const Request&) {
        // Vector tiles come from the batch route of the offline packs; no elevation source here.
        return Reply::json(JsonObject{{"vector", JsonObject{{"available", true}, {"maxZoom", 15}, {"format", "mvt"}}},
                                      {"terrain", JsonObject{{"available", false}, {"maxZoom", 12}, {"format", "terrarium"}}}});
    });

    // Matches by name, name start before name part; near the given centre first.
    routes.get("/api/geocode", RouteAccess::signedIn, [&server](const Request& request) {
        // Trimmed and lower-cased like the names it is compared with. A query of blanks becomes
        // empty and is refused below.
        const std::string q = mapToolLower(QString::fromStdString(request.query("q")).trimmed().toStdString());
        if (q.empty()) throw badRequest("Missing q");
        // Counted in UTF-8 bytes, so an accented letter uses more than one of the 200.
        if (q.size() > 200) throw badRequest("q too long");
        const double lat = mapToolNumber(request, "lat", false);
        const double lon = mapToolNumber(request, "lon", false);
        // Both numbers are needed for a centre. With just one of them the search runs as if none
        // was given, though that one must still be a valid number.
        const bool centred = !std::isnan(lat) && !std::isnan(lon);
        if (centred) mapToolCheckPoint(lat, lon);
        struct Ranked {
            int rank;
            double metres;
            MapToolPlace place;
        };
        std::vector<Ranked> found;
        for (const MapToolPlace& p : mapToolGazetteer(server)) {
            const std::string name = mapToolLower(p.name);
            const std::size_t at = name.find(q);
            if (at == std::string::npos && mapToolLower(p.display).find(q) == std::string::npos) continue;
            // For "na" Napoli gets 0, for "poli" it gets 1, and for "campania", found only in the
            // display text, it gets 2. A search for "base" reaches the bases in this way, through
            // the word before their names.
            const int rank = at == 0 ? 0 : at != std::string::npos ? 1 : 2;
            // Without a centre every distance is 0, so distance does not separate places of equal
            // rank.
            found.push_back({rank, centred ? distanceMetres({lat, lon}, {p.lat, p.lon}) : 0.0, p});
        }
        // Rank decides before distance: a name that starts with the query beats a nearer one that
        // merely contains it. The stable sort keeps gazetteer order for ties, with towns first,
        // then bases, then landing sites.
        std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.metres < b.metres;
        });
        JsonArray places;
        // The cut comes after sorting, so it drops the weakest matches.
        for (std::size_t i = 0; i < found.size() && i < 10; ++i) places.push_back(mapToolPlaceJson(found[i].place));
        return Reply::json(JsonObject{{"places", std::move(places)}});
    });

    // The nearest place within 30 km; "place" null when there is none.
    routes.get("/api/geocode/reverse", RouteAccess::signedIn, [](const Request& request) {
        const double lat = mapToolNumber(request, "lat", true);
        const double lon = mapToolNumber(request, "lon", true);
        mapToolCheckPoint(lat, lon);
        const MapToolPlace* best = nullptr;
        // The starting value is also the limit. A place at exactly 30 km still counts, and with
        // none inside best stays null.
        double bestMetres = 30'000;
        // Must stay alive until the reply is built, because best points into it.
        const std::vector<MapToolPlace> places = mapToolTowns();
        for (const MapToolPlace& p : places) {
            const double d = distanceMetres({lat, lon}, {p.lat, p.lon});
            if (d <= bestMetres) {
                bestMetres = d;
                best = &p;
            }
        }
        return Reply::json(JsonObject{{"place", best ? Json(mapToolPlaceJson(*best)) : Json()}});
    });

    routes.get("/api/aero", RouteAccess::signedIn, [](const Request&) {
        JsonArray airports;
        for (const MapToolAerodrome& a : mapToolAerodromes()) {
            JsonArray freqs;
            // Without a frequency the list stays empty but is still sent, so a reader can loop
            // over it unconditionally.
            if (a.freqDescription) freqs.push_back(JsonObject{{"description", a.freqDescription}, {"mhz", a.mhz}, {"type", a.freqDescription}});
            airports.push_back(JsonObject{{"ident", a.ident}, {"icao", a.icao}, {"name", a.name}, {"type", a.type},
                                          {"lat", a.lat}, {"lon", a.lon}, {"elevationFt", a.elevationFt}, {"freqs", std::move(freqs)}});
        }
        // The frequency is text here, unlike the airports' mhz, which keeps the final zero of
        // "115.20".
        JsonArray navaids{
            JsonObject{{"ident", "CDC"}, {"name", "Capodichino"}, {"type", "VOR-DME"}, {"lat", 40.8790}, {"lon", 14.2810},
                       {"frequency", "115.20"}, {"dmeChannel", "99X"}},
            JsonObject{{"ident", "PAL"}, {"name", "Palermo"}, {"type", "VOR-DME"}, {"lat", 38.1530}, {"lon", 13.1010},
                       {"frequency", "112.30"}, {"dmeChannel", "70X"}},
        };
        return Reply::json(JsonObject{{"source", "stand-in table"}, {"airports", std::move(airports)}, {"navaids", std::move(navaids)}});
    });

    routes.get("/api/webcams", RouteAccess::signedIn, [&server](const Request& request) {
        const double lat = mapToolNumber(request, "lat", true);
        const double lon = mapToolNumber(request, "lon", true);
        mapToolCheckPoint(lat, lon);
        const double km = mapToolNumber(request, "km", true);
        // The limits are part of the range. This and the position checks come first, so a bad
        // request is refused even where webcams are not set up.
        if (km < 5 || km > 250) throw badRequest("km must be 5 to 250");
        // The setup flag lets the client tell "not set up" from "no webcam near", which has an
        // empty list as well but setup true.
        if (mapToolConfigText(server, "webcams", "windyKey").empty())
            return Reply::json(JsonObject{{"webcams", JsonArray{}}, {"setup", false}});
        struct Cam {
            const char* id;
            const char* title;
            const char* place;
            double lat, lon;
        };
        static const std::vector<Cam> cams{
            {"cam-vesuvio", "Vesuvio crater", "Ercolano", 40.8210, 14.4260},
            {"cam-amalfi", "Amalfi harbour", "Amalfi", 40.6340, 14.6027},
            {"cam-etna", "Etna south", "Nicolosi", 37.6600, 14.9950},
            {"cam-roma", "Roma skyline", "Roma", 41.8960, 12.4823},
        };
        // The pointers stay valid because the table they point into is static and does not change.
        std::vector<std::pair<double, const Cam*>> near;
        // Distances come in metres and are compared in kilometres, like the km parameter.
        for (const Cam& c : cams)
            if (const double d = distanceMetres({lat, lon}, {c.lat, c.lon}) / 1000; d <= km) near.push_back({d, &c});
        std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        JsonArray list;
        // The distance is rounded for display alone, after filtering and sorting: 12.34 is sent as
        // 12.3.
        for (const auto& [d, c] : near)
            list.push_back(JsonObject{{"id", c->id}, {"title", c->title}, {"place", c->place},
                                      {"km", std::round(d * 10) / 10},
                                      {"image", "https://webcams.example/" + std::string(c->id) + ".jpg"},
                                      {"link", "https://webcams.example/" + std::string(c->id)}});
        return Reply::json(JsonObject{{"webcams", std::move(list)}, {"setup", true}});
    });
}

} // namespace DevServer
