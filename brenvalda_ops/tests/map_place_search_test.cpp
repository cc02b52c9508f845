// Place search: which sources match and in which order, the limit of local hits, when the
// geocoder is asked and with what; the recent searches of the last 7 days; the aeronautical
// data with its duplicates removed; and the server's gazetteer, aerodromes, webcams and offline
// map information over real HTTP.
#include "devserver_support.h"
#include "shell_test_support.h"
#include "ui/map/weather_service.h"
#include "ui/shared/map/place_search.h"

#include "store/schema.h"

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Exercises place search, search history, weather addresses and webcam replies, first on an
// in-memory set-up and then through a signed-in client against the development server. The search
// tests fill a store with bases and landing sites, pass it to searchPlaces together with optional
// aeronautical data and a feed, and compare the hits as flat strings. The feed is the seam between
// the two halves: the earlier tests hand in an empty or scripted one, while the server test builds
// it from a client. Coroutine results go through finish before get() reads the value or rethrows
// the error.
struct PlaceStore : ShellTest::Store {
    // A base given no position gets neither a lat nor a lon field, which is how the search test
    // produces a record that matches by name and still has to be skipped. The codes are stored
    // exactly as passed, so "lirn" goes in as lower case and the upper-case text in the expected
    // hits comes from the search.
    void base(const QString& id, const QString& name, const QStringList& icaos, std::optional<GeoPoint> at)
    {
        JsonArray codes;
        for (const QString& c : icaos) codes.push_back(toJson(c));
        FieldChanges c{{QStringLiteral("name"), toJson(name)}, {QStringLiteral("icaos"), Json(codes)}};
        if (at) {
            c.set(QStringLiteral("lat"), Json(at->lat));
            c.set(QStringLiteral("lon"), Json(at->lon));
        }
        repo->patch(QStringLiteral("base"), id, c);
    }
    // An empty code is allowed and leads to a hit named without brackets, as "Pad 11" in the
    // geocoder test shows; with one, the hit reads "Campo (NAPC)".
    void site(const QString& id, const QString& name, const QString& code, const char* kind, std::optional<GeoPoint> at)
    {
        FieldChanges c{{QStringLiteral("name"), toJson(name)}, {QStringLiteral("code"), toJson(code)}, {QStringLiteral("kind"), kind}};
        if (at) {
            c.set(QStringLiteral("lat"), Json(at->lat));
            c.set(QStringLiteral("lon"), Json(at->lon));
        }
        repo->patch(QStringLiteral("landingSite"), id, c);
    }
};

// Sample data where each record tests one rule. The first airport has its longitude as text, the
// second has no ICAO code, the third repeats the ident LIRN and the fourth has a latitude that is
// no number, so two of four remain. Of the three navaids the first two share type and rounded
// position, and the third differs in type, so two remain.
MapAeroData placeAero()
{
    return MapAeroData::fromJson(JsonText::parse(std::string_view(R"({"source":"t","airports":[
        {"ident":"LIRN","icao":"LIRN","name":"Napoli Capodichino","type":"large_airport","lat":40.886,"lon":"14.2908"},
        {"ident":"IT-7","icao":"","name":"Nola heliport","type":"heliport","lat":40.93,"lon":14.53},
        {"ident":"LIRN","icao":"LIRN","name":"Duplicate","type":"small_airport","lat":1,"lon":1},
        {"ident":"BAD","name":"No position","lat":"north","lon":1}],
        "navaids":[{"ident":"CDC","type":"VOR","lat":40.87901,"lon":14.28101},{"ident":"CDC","type":"VOR","lat":40.87904,"lon":14.28104},
                   {"ident":"CDC","type":"NDB","lat":40.87901,"lon":14.28101}]})")).as_object());
}

// Joins kind, name and display text into one string per hit, so that a single list comparison
// checks the texts, the number of hits and their order together.
QStringList placeNames(const QList<PlaceHit>& hits)
{
    QStringList out;
    for (const PlaceHit& h : hits) out << h.kind + u':' + h.name + u':' + h.display;
    return out;
}

} // namespace

TEST(PlaceSearch, LocalSourcesInOrderWithTheirTexts)
{
    PlaceStore s;
    s.base(QStringLiteral("b1"), QStringLiteral("Napoli"), {QStringLiteral("lirn"), QStringLiteral("LIRQ")}, GeoPoint{40.88, 14.29});
    s.base(QStringLiteral("b2"), QStringLiteral("Napoli Est"), {}, std::nullopt); // no position: skipped
    s.base(QStringLiteral("b3"), QStringLiteral("Salerno"), {QStringLiteral("LIRI")}, GeoPoint{40.62, 14.91});
    s.site(QStringLiteral("s1"), QStringLiteral("Ospedale Napoli"), QStringLiteral("ONAP"), "hospital", GeoPoint{40.87, 14.23});
    s.site(QStringLiteral("s2"), QStringLiteral("Campo"), QStringLiteral("NAPC"), "field", GeoPoint{40.8, 14.1});
    s.site(QStringLiteral("s3"), QStringLiteral("Napoli Porto"), QString(), "helipad", std::nullopt);
    const MapAeroData aero = placeAero();
    struct Case {
        const char* text;
        bool withAero;
        QStringList expected;
    };
    // One character finds nothing, even with aeronautical data at hand. "  NA " shows that the
    // text is trimmed and compared without regard to case: it finds Napoli by name, Campo through
    // its code NAPC and Ospedale Napoli in the middle of its name. "lirq" hits a base by its
    // second code, and "lir" shows bases ahead of airports. "duplicate" is the name of the airport
    // record that was dropped on reading, so it must not turn up.
    const std::vector<Case> cases{
        {"n", true, {}},
        {"  NA ", false,
         {"Base:Napoli:Base · LIRN, LIRQ", "Landing site:Campo (NAPC):Landing site · Field",
          "Landing site:Ospedale Napoli (ONAP):Landing site · Hospital"}},
        {"lirq", true, {"Base:Napoli:Base · LIRN, LIRQ"}},
        {"lir", true, {"Base:Napoli:Base · LIRN, LIRQ", "Base:Salerno:Base · LIRI", "Airport:LIRN Napoli Capodichino:Airport"}},
        {"nola", true, {"Heliport:IT-7 Nola heliport:Heliport"}},
        {"duplicate", true, {}},
    };
    for (const Case& c : cases) {
        // The empty feed keeps the geocoder out of this test, and the null pointer stands for
        // aeronautical data that is not there. Both are legal inputs and simply contribute no
        // hits.
        auto done = finish(searchPlaces(QString::fromUtf8(c.text), c.withAero ? &aero : nullptr, {}, std::nullopt, *s.repo));
        ASSERT_TRUE(done->done);
        EXPECT_EQ(placeNames(done->get()), c.expected) << c.text;
    }
}

TEST(PlaceSearch, GeocoderOnlyFromThreeCharactersAfterTwelveLocalHits)
{
    PlaceStore s;
    // Twenty matching pads are more than the limit of twelve. The numbers are padded with zeros so
    // that the order as text equals the order as numbers; without that, "Pad 10" would sort before
    // "Pad 2" and the check on hits[11] would mean something else.
    for (int i = 0; i < 20; ++i)
        s.site(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Pad %1").arg(i, 2, 10, QLatin1Char('0')), QString(),
               "helipad", GeoPoint{40 + i * 0.01, 14});
    // The feed lambda below captures both variables by reference: it records what it was asked in
    // the first, and the test switches it to failing through the second without building another
    // feed.
    QList<std::pair<QString, ApiQuery>> asked;
    bool fail = false;
    // Path and query are taken by value because the body is a coroutine, whose frame must own what
    // it uses. The captures live in the lambda object, not in the frame, so the lambda has to
    // outlive the tasks it starts; as a local of the test it does.
    const PlaceFeed feed = [&](QString path, ApiQuery query) -> QCoro::Task<JsonObject> {
        asked.push_back({path, query});
        if (fail) throw ApiException(0, QStringLiteral("No server can be reached"));
        // Only the first of the three places is usable. One has no position and one has its
        // latitude as text, which is refused here although the aeronautical data accepts a
        // longitude written that way.
        co_return JsonText::parse(std::string_view(
                                      R"({"places":[{"name":"Padula","lat":40.34,"lon":15.65,"city":"Padula"},{"name":"no position"},{"name":"text lat","lat":"1","lon":2}]})"))
            .as_object();
    };
    // Two characters are enough for the local sources but not for the geocoder, so the list stops
    // at twelve and nothing is recorded in asked.
    auto two = finish(searchPlaces(QStringLiteral("pa"), nullptr, feed, GeoPoint{40.123456, 14.98765}, *s.repo));
    EXPECT_EQ(two->get().size(), 12);
    EXPECT_TRUE(asked.isEmpty());

    // The blanks are removed before the length is judged and before the text is sent, so " Pad "
    // counts as three characters and goes out as "Pad", with its case kept.
    auto three = finish(searchPlaces(QStringLiteral(" Pad "), nullptr, feed, GeoPoint{40.123456, 14.98765}, *s.repo));
    ASSERT_TRUE(three->done);
    const QList<PlaceHit> hits = three->get();
    // Twelve local hits plus the one usable place. The limit covers the local part alone, so the
    // geocoder's answer is appended after it. The assertion also guards the fixed indexes that
    // follow.
    ASSERT_EQ(hits.size(), 13);
    EXPECT_EQ(hits[11].name, QStringLiteral("Pad 11"));
    EXPECT_EQ(hits[12].name, QStringLiteral("Padula"));
    EXPECT_EQ(hits[12].kind, QStringLiteral("Place"));
    EXPECT_EQ(hits[12].point, (GeoPoint{40.34, 15.65}));
    EXPECT_EQ(hits[12].city, QStringLiteral("Padula"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, QStringLiteral("/api/geocode"));
    // The map position goes out with three decimals: 40.123456 becomes 40.123 and 14.98765 becomes
    // 14.988.
    EXPECT_EQ(asked[0].second, (ApiQuery{{"q", "Pad"}, {"lat", "40.123"}, {"lon", "14.988"}}));

    fail = true;
    auto failed = finish(searchPlaces(QStringLiteral("pad"), nullptr, feed, std::nullopt, *s.repo));
    EXPECT_EQ(failed->get().size(), 12); // the local hits stay
    // The failing call was recorded before it threw, so its query can still be checked. Without a
    // position, lat and lon are left out altogether.
    EXPECT_EQ(asked.back().second, (ApiQuery{{"q", "pad"}}));
}

TEST(PlaceSearch, AeroDataDropsDuplicatesAndReadsLooseNumbers)
{
    const MapAeroData aero = placeAero();
    ASSERT_EQ(aero.airports.size(), 2);
    // Of two records with the same ident the first one stays, so the name is not "Duplicate".
    EXPECT_EQ(aero.airports[0].name, QStringLiteral("Napoli Capodichino"));
    EXPECT_EQ(aero.airports[0].point.lon, 14.2908);
    // Navaids differing in the fifth decimal are one; another type is another.
    EXPECT_EQ(aero.navaids.size(), 2);
    // Maps the type words of the data to the words shown to the user. Large and medium airports
    // share one word, and "closed" ends up with the general "Aerodrome".
    for (const auto& [type, kind] : std::vector<std::pair<const char*, const char*>>{{"heliport", "Heliport"},
                                                                                    {"large_airport", "Airport"},
                                                                                    {"medium_airport", "Airport"},
                                                                                    {"small_airport", "Airfield"},
                                                                                    {"seaplane_base", "Seaplane base"},
                                                                                    {"closed", "Aerodrome"}})
        EXPECT_EQ((MapAeroAirport{.type = QString::fromLatin1(type)}.kind()), QString::fromLatin1(kind));
    // From this point the heliport lies about 4 km away and Capodichino about 18 km. Both are
    // inside the default limit and come back nearest first, although the data lists them the other
    // way round. With a limit of 1 neither is left.
    const auto near = aero.airportsNear({40.9, 14.5});
    ASSERT_EQ(near.size(), 2);
    EXPECT_EQ(near[0].airport.ident, QStringLiteral("IT-7"));
    EXPECT_LT(near[0].metres, near[1].metres);
    EXPECT_TRUE(aero.airportsNear({40.9, 14.5}, 1).isEmpty());
}

TEST(SearchHistory, KeepsSevenDaysNewestFirstAndOnePerPlace)
{
    PlaceStore s;
    const std::int64_t now = 1'714'548'600'000;
    // Builds an entry by its age relative to now. A negative age gives a time after now, which the
    // later steps use to make an entry newer than those already stored without moving the clock.
    const auto entry = [now](const char* name, std::int64_t ageMillis, double lat = 40) {
        return SearchEntry{QStringLiteral("q"), QString::fromUtf8(name), QString(), QStringLiteral("Place"), {lat, 14},
                           QDateTime::fromMSecsSinceEpoch(now - ageMillis, Qt::UTC)};
    };
    // Saved oldest first, so the expected order proves the sorting. An entry exactly keepMillis
    // old is still kept, and one a second older is dropped.
    SearchHistory::save(*s.repo, {entry("old", SearchHistory::keepMillis + 1000), entry("edge", SearchHistory::keepMillis), entry("new", 0)});
    QStringList names;
    for (const SearchEntry& e : SearchHistory::load(*s.repo, now)) names << e.name;
    EXPECT_EQ(names, (QStringList{"new", "edge"}));
    // The trimmed list was written back.
    EXPECT_FALSE(s.repo->metaText(SearchHistory::metaKey)->contains(QStringLiteral("\"old\"")));

    // The latitude differs from the stored 40 by 0.000005 degrees, which still counts as the same
    // place. The new entry replaces the old one and brings its own coordinates, so the list below
    // shows 40.000005.
    SearchHistory::add(*s.repo, entry("edge", -5, 40.000005), now); // the same place again
    SearchHistory::add(*s.repo, entry("edge", -6, 41), now);         // another place of that name
    names.clear();
    for (const SearchEntry& e : SearchHistory::load(*s.repo, now)) names << e.name + u'@' + QString::number(e.point.lat, 'f', 6);
    // The order follows the times: 6 ms after now, 5 ms after now, then now itself. Name and
    // position together identify a place, which is why two entries called "edge" can stand side by
    // side.
    EXPECT_EQ(names, (QStringList{"edge@41.000000", "edge@40.000005", "new@40.000000"}));

    // The latitude changes with i so that the entries are not merged as one place. Together with
    // the three already stored that makes 48, enough to reach the limit on the number of entries.
    for (int i = 0; i < 45; ++i) SearchHistory::add(*s.repo, entry("many", -i, i), now);
    EXPECT_EQ(SearchHistory::load(*s.repo, now).size(), SearchHistory::maxEntries);
    // After one removal the size is one below the limit, which shows that entries cut off earlier
    // were really discarded and do not move up again.
    SearchHistory::remove(*s.repo, SearchHistory::load(*s.repo, now).front(), now);
    EXPECT_EQ(SearchHistory::load(*s.repo, now).size(), SearchHistory::maxEntries - 1);
    SearchHistory::clear(*s.repo);
    EXPECT_FALSE(s.repo->metaText(SearchHistory::metaKey));

    // Damaged text deletes the key; unreadable members are skipped.
    s.repo->setMeta(SearchHistory::metaKey, QStringLiteral("{oops"));
    // Text that cannot be parsed counts as an empty history. The key goes as well, so the next
    // load starts from nothing instead of failing on the same text.
    EXPECT_TRUE(SearchHistory::load(*s.repo, now).isEmpty());
    EXPECT_FALSE(s.repo->metaText(SearchHistory::metaKey));
    // An entry needs a time, so "no time" is skipped, as is the bare number 7. The first one lacks
    // the search text, the display text and the kind, yet it is kept.
    s.repo->setMeta(SearchHistory::metaKey, QStringLiteral(R"([{"n":"x","lat":1,"lon":2,"t":1714548600000},{"n":"no time","lat":1,"lon":2},7])"));
    const auto kept = SearchHistory::load(*s.repo, now);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].kind, QStringLiteral("Place"));
    // Writing the entry back shows the defaults filled in on reading: empty strings for q and d,
    // and "Place" for k.
    EXPECT_EQ(kept[0].toJson(), (JsonObject{{"q", ""}, {"n", "x"}, {"d", ""}, {"k", "Place"}, {"lat", 1.0}, {"lon", 2.0}, {"t", 1714548600000}}));
}

TEST(WeatherService, EmbedAndPageAddresses)
{
    Windy w;
    const QUrl embed = w.embed({40.123456, 14.5}, 2.6);
    EXPECT_EQ(embed.path(), QStringLiteral("/embed2.html"));
    // Positions are written with exactly four decimals, so 40.123456 is rounded to 40.1235 and
    // 14.5 is padded to 14.5000. The query is compared fully decoded, so the degree sign can stand
    // in the expected text as itself.
    EXPECT_EQ(embed.query(QUrl::FullyDecoded),
              QStringLiteral("lat=40.1235&lon=14.5000&detailLat=40.1235&detailLon=14.5000&zoom=3&level=surface&overlay=wind&product=ecmwf"
                             "&menu=&message=true&marker=&calendar=now&pressure=&type=map&location=coordinates&detail=&metricWind=kt"
                             "&metricTemp=\u00b0C&radarRange=-1"));
    struct Case {
        double mapZoom;
        int service;
    };
    // The map's fractional zoom is rounded down and then held between 3 and 11: 8.99 gives 8, 2.6
    // gives 2 and is raised to 3, and 20 is lowered to 11.
    for (const Case& c : std::vector<Case>{{2.6, 3}, {11.7, 11}, {8.99, 8}, {0, 3}, {20, 11}})
        EXPECT_EQ(Windy::zoomFor(c.mapZoom), c.service) << c.mapZoom;
    // The page address has a higher zoom limit than the embedded map: 17 becomes 16 here, not 11.
    // Layer and level do not appear while they have their starting values.
    EXPECT_TRUE(w.at({40, 14}, 17).toString().endsWith(QStringLiteral("?40.0000,14.0000,16")));
    w.setLayer(WindyLayer::radar);
    w.setLevel(WindyLevel::h850);
    // Once changed, layer and level precede the position, in that order. The same object then also
    // builds the embedded address with them, so both addresses follow one state.
    EXPECT_TRUE(w.at({40, 14}, 1.2).toString().endsWith(QStringLiteral("?radar,850h,40.0000,14.0000,3")));
    EXPECT_TRUE(w.embed({40, 14}, 9).query().contains(QStringLiteral("level=850h&overlay=radar")));
    EXPECT_EQ(windyLabel(WindyLevel::h150), QStringLiteral("150 hPa (about FL440)"));
}

TEST(WeatherService, WebcamRadiusAndReply)
{
    // The radius comes from the distance between two points and is held between 5 and 250 km. The
    // first pair lies more than 1000 km apart, the second under 200 m. In the third, half a degree
    // of latitude is about 55.6 km, given as 56.
    EXPECT_EQ(webcamRadiusKm({40, 14}, {49, 23}), 250);
    EXPECT_EQ(webcamRadiusKm({40, 14}, {40.001, 14.001}), 5);
    EXPECT_EQ(webcamRadiusKm({40, 14}, {40.5, 14}), 56);
    const auto cams = Webcam::listOf(JsonText::parse(std::string_view(
                                                         R"({"webcams":[{"id":"a","title":"T","place":"P","km":3.5,"image":"i","link":"l"},{"id":"b"},5]})"))
                                         .as_object());
    // An entry with nothing but an id is still listed, with its distance read as 0; the member
    // that is no object is skipped.
    ASSERT_EQ(cams.size(), 2);
    EXPECT_EQ(cams[0].km, 3.5);
    EXPECT_EQ(cams[1].km, 0);
    EXPECT_EQ(webcamsErrorText(QStringLiteral("x")), QStringLiteral("Webcams not available: x"));
}

// Adds nothing to the server fixture and only gives these tests a suite name of their own.
class MapToolsServerTest : public DevServerTest {};

TEST_F(MapToolsServerTest, GazetteerAerodromesWebcamsAndMapInfo)
{
    auto d = signedInDevice("anna");
    const std::shared_ptr<ApiClient> client = d->session.client();
    const PlaceFeed feed = placeFeedOf(client);
    // An empty feed is a valid value that means no geocoder, so it has to be ruled out before the
    // first call.
    ASSERT_TRUE(feed);
    // Names starting with the text come first, then the nearest.
    auto places = finish(feed(QStringLiteral("/api/geocode"), {{"q", "na"}, {"lat", "40.836"}, {"lon", "14.249"}}));
    ASSERT_NO_THROW(places->get());
    QStringList names;
    for (const Json& p : places->get().at("places").as_array()) names << placeHitFromJson(p)->name;
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.front(), QStringLiteral("Napoli"));

    auto reverse = finish(feed(QStringLiteral("/api/geocode/reverse"), {{"lat", "40.676000"}, {"lon", "14.754000"}}));
    EXPECT_EQ(placeHitFromJson(reverse->get().at("place"))->city, QStringLiteral("Salerno"));
    // A point with no known place nearby is answered normally, with a null place, and not as an
    // error.
    auto nowhere = finish(feed(QStringLiteral("/api/geocode/reverse"), {{"lat", "0"}, {"lon", "0"}}));
    EXPECT_TRUE(nowhere->get().at("place").is_null());

    auto aero = finish(feed(QStringLiteral("/api/aero"), {}));
    EXPECT_FALSE(MapAeroData::fromJson(aero->get()).airports.isEmpty());

    auto info = finish(feed(QStringLiteral("/api/maps/info"), {}));
    EXPECT_TRUE(info->get().at("vector").is_object());

    // Webcams: not set up, then set up by an administrator.
    auto unset = finish(feed(QStringLiteral("/api/webcams"), {{"lat", "40.821"}, {"lon", "14.426"}, {"km", "20"}}));
    // Missing set-up is likewise an ordinary answer with a flag, so the caller can tell it from a
    // request that failed.
    EXPECT_EQ(unset->get().at("setup"), Json(false));
    {
        // The inner block ends the life of db before the next request is sent, so the test does
        // not hold on to the server's database while the server answers. The new key takes effect
        // without a restart.
        auto db = server->server().database().lock();
        DevServer::writeMeta(db, "config", R"({"webcams":{"windyKey":"k"}})");
    }
    auto set = finish(feed(QStringLiteral("/api/webcams"), {{"lat", "40.821"}, {"lon", "14.426"}, {"km", "50"}}));
    EXPECT_EQ(set->get().at("setup"), Json(true));
    const QList<Webcam> cams = Webcam::listOf(set->get());
    ASSERT_EQ(cams.size(), 2);
    EXPECT_EQ(cams[0].id, QStringLiteral("cam-vesuvio"));

    struct Bad {
        const char* path;
        ApiQuery query;
    };
    // Blank text, a latitude beyond 90, a latitude that is no number, and a radius of 300 km. The
    // last one lies above the 250 km at which webcamRadiusKm stops, so a radius computed there
    // does not run into this refusal.
    for (const Bad& b : std::vector<Bad>{{"/api/geocode", {{"q", " "}}},
                                         {"/api/geocode/reverse", {{"lat", "95"}, {"lon", "1"}}},
                                         {"/api/geocode/reverse", {{"lat", "x"}, {"lon", "1"}}},
                                         {"/api/webcams", {{"lat", "40"}, {"lon", "14"}, {"km", "300"}}}}) {
        auto refused = finish(feed(QString::fromLatin1(b.path), b.query));
        EXPECT_THROW(refused->get(), ApiException) << b.path;
    }
    // Without a token nothing is answered.
    const std::shared_ptr<ApiClient> anonymous = ApiClient::create({.baseUrl = server->address(), .network = network, .clock = &clock});
    auto denied = finish(anonymous->getJson(QStringLiteral("/api/geocode"), {{"q", "napoli"}}));
    // Written out with try and catch because the status has to be read from the exception.
    // ADD_FAILURE covers the case where get() returns normally, which would otherwise pass
    // unnoticed.
    try {
        denied->get();
        ADD_FAILURE() << "answered without a token";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 401);
    }
}
