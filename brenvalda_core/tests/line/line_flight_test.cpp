/*
 * Checks how a stored line flight is read: free seats, status, fares, local day, range lookups and
 * route, and how the fields of a new flight and the copy of a route are written. Records enter
 * through LineFixture and are wrapped in LineFlight, which answers from the stored fields and
 * falls back where one is missing or unreadable. A route comes either from the built-in ones by
 * key or from the copy kept on the flight. The last tests read such copies and map-point stop keys
 * back to prove that nothing is lost.
 */
#include "line/booking.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

JsonObject lineFlightSeats(int maxPax, Json legSeats, int adults, int children, int infants)
{
    JsonObject f{{"departAt", "2026-06-01T08:00:00.000Z"}, {"maxPax", maxPax}, {"bookedAdults", adults},
                 {"bookedChildren", children}, {"bookedInfants", infants}};
    // A null leaves the key out altogether, so a flight without the list can be tested as well as
    // one with an empty list.
    if (!legSeats.is_null()) f["legSeats"] = legSeats;
    return f;
}

} // namespace

// Free seats are maxPax minus the fullest entry of legSeats, so 6 with {2, 6, 3} leaves 0. Only
// when there are no entries are the booked adults and children subtracted instead: 6 - (3 + 1) =
// 2. Infants never count.
TEST(LineFlightSeats, TheBusiestLegDecidesTheFreeSeatsAndInfantsSitOnALap)
{
    // The result stays between 0 and maxPax: 4 seats with 7 taken give 0, and 3 seats with -3
    // taken give 3, not 6. With the list {"x", 4} the five booked adults are ignored and 6 - 4 = 2
    // remain.
    struct Case {
        const char* name;
        JsonObject fields;
        int free;
    } cases[] = {
        {"busiest leg full", lineFlightSeats(6, JsonArray{2, 6, 3}, 0, 0, 0), 0},
        {"no leg counts: adults and children", lineFlightSeats(6, JsonArray{}, 3, 1, 0), 2},
        {"infants take no seat", lineFlightSeats(6, Json(), 4, 2, 2), 0},
        {"overbooked leg never below 0", lineFlightSeats(4, JsonArray{7}, 0, 0, 0), 0},
        {"a leg count that is no number reads 0", lineFlightSeats(6, JsonArray{"x", 4}, 5, 0, 0), 2},
        {"negative counts read as none taken", lineFlightSeats(3, JsonArray{-3}, 2, 0, 0), 3},
        {"seats as text with a comma", JsonObject{{"departAt", "2026-06-01T08:00:00.000Z"}, {"maxPax", "7,0"}}, 7},
    };
    for (const Case& c : cases) {
        LineFixture fx;
        const LineFlight f(fx.flight("lineFlight:1", c.fields));
        // Called without an argument, seatsFreeOn looks at the whole flight and must agree with
        // seatsFree.
        EXPECT_EQ(f.seatsFreeOn(), c.free) << c.name;
        EXPECT_EQ(f.seatsFree(), c.free) << c.name;
    }
    // The unreadable entry becomes 0 and is not dropped; otherwise the 4 would move to the first
    // leg.
    LineFixture fx;
    EXPECT_EQ(LineFlight(fx.flight("lineFlight:2", lineFlightSeats(6, JsonArray{"x", 4}, 0, 0, 0))).legSeats(),
              (QList<int>{0, 4}));
}

TEST(LineFlightReading, StatusFaresAndDepartureReadTolerantly)
{
    LineFixture fx;
    // Three values that do not read cleanly: the status has a capital and falls back to draft, the
    // departure is no date and counts as missing, and the fare is cut to 4950, not rounded up.
    const LineFlight f(fx.flight("lineFlight:1", {{"status", "Open"}, {"departAt", "tomorrow"}, {"priceAdult", 4950.7}}));
    EXPECT_EQ(f.status(), LineFlightStatus::draft);
    EXPECT_FALSE(f.departAt());
    EXPECT_EQ(f.date(), "");
    EXPECT_EQ(f.price(PaxCategory::adult), 4950);
    // A fare that is not stored is empty, so it cannot be taken for a free seat.
    EXPECT_FALSE(f.price(PaxCategory::child));
    // text gives the enum's qualified name, label the words meant for people.
    EXPECT_EQ(text(LineFlightStatus::cancelled), "LineFlightStatus.cancelled");
    EXPECT_EQ(label(LineFlightStatus::open), "On sale");
    EXPECT_EQ(parseLineFlightStatus(Json(3)), LineFlightStatus::draft);
    EXPECT_EQ(parseLineFlightStatus(Json("flown")), LineFlightStatus::flown);
    // Not listed without a departure, still found by id.
    EXPECT_TRUE(LineFlightLookups::lineFlights(fx.store).isEmpty());
    EXPECT_TRUE(LineFlightLookups::lineFlight(fx.store, QStringLiteral("lineFlight:1")));
    EXPECT_FALSE(LineFlightLookups::lineFlight(fx.store, QStringLiteral("settings")));
}

TEST(LineFlightReading, TheDayOfALateDepartureIsTheLocalDay)
{
    LineFixture fx;
    // 23:30 UTC on 1 June is 01:30 on 2 June in the company's summer time.
    const LineFlight f(fx.flight("lineFlight:1", {{"departAt", "2026-06-01T23:30:00.000Z"}}));
    // Taking the date from the first characters of the stored UTC text would give 1 June, a day
    // too early.
    EXPECT_EQ(f.date(), "2026-06-02");
}

TEST(LineFlightLookupsRange, FromIncludesAndToExcludesTheDeparture)
{
    LineFixture fx;
    // The later flight is stored first, so the expected order cannot come from the order of
    // storing.
    fx.flight("lineFlight:b", {{"departAt", "2026-06-01T10:00:00.000Z"}});
    fx.flight("lineFlight:a", {{"departAt", "2026-06-01T08:00:00.000Z"}});
    // Its departure lies between the other two, so it would show up in the open range if deleted
    // records were not skipped.
    fx.flight("lineFlight:gone", {{"departAt", "2026-06-01T09:00:00.000Z"}, {"_deleted", true}});
    const QDateTime eight = QDateTime::fromString("2026-06-01T08:00:00Z", Qt::ISODate);
    const QDateTime ten = QDateTime::fromString("2026-06-01T10:00:00Z", Qt::ISODate);
    const auto ids = [&](const LineFlightLookups::Range& range) {
        QStringList out;
        for (const LineFlight& f : LineFlightLookups::lineFlights(fx.store, range)) out.append(f.id());
        return out;
    };
    EXPECT_EQ(ids({}), (QStringList{"lineFlight:a", "lineFlight:b"}));
    EXPECT_EQ(ids({.from = eight}), (QStringList{"lineFlight:a", "lineFlight:b"}));
    EXPECT_EQ(ids({.from = std::nullopt, .to = ten}), (QStringList{"lineFlight:a"}));
    // With both ends at ten the range is empty, although a flight leaves at exactly that time: the
    // excluded end wins.
    EXPECT_EQ(ids({.from = ten, .to = ten}), QStringList());
}

TEST(LineFlightRoute, TheStoredCopyWinsOverTheBuiltInRouteAndAnUnknownTypeNeedsIt)
{
    LineFixture fx;
    const JsonObject copy{{"name", "Morning loop"}, {"code", ""}, {"stops", JsonArray{"valdora", "pralto", "valdora"}},
                          {"names", JsonObject{{"pralto", "Pralto church"}}}};
    // The key shortCw is another spelling of the short route and reads as the id "short".
    const LineFlight alias(fx.flight("lineFlight:1", {{"route", "shortCw"}}));
    const LineFlight copied(fx.flight("lineFlight:2", {{"route", "short"}, {"routeType", copy}}));
    // This type is not built in and the flight has no copy of it, so there is no route and the
    // label is made from the two end points. The second has no name and shows its position in
    // degrees and minutes: 46.8 is 46 degrees 48.0 minutes.
    const LineFlight unknown(fx.flight(
        "lineFlight:3", {{"route", "type-1"}, {"from", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Valdora"}}},
                         {"to", JsonObject{{"lat", 46.8}, {"lon", 11.6}}}}));
    // Too few usable stops remain in this copy, so the built-in long route with its five stops is
    // taken instead.
    const LineFlight brokenCopy(fx.flight("lineFlight:4", {{"route", "longCw"}, {"routeType", JsonObject{{"stops", JsonArray{"x", "", 7}}}}}));

    ASSERT_TRUE(alias.route());
    EXPECT_EQ(alias.route()->id, "short");
    EXPECT_EQ(alias.routeLabel(), "Valdora → Lago Alto → Valdora");
    ASSERT_TRUE(copied.route());
    EXPECT_EQ(copied.routeLabel(), "Valdora → Pralto church → Valdora");
    // The copy's empty code is kept; the code shown is the name in capitals.
    EXPECT_EQ(copied.route()->code(), "MORNING LOOP");
    // The copy has no colour, so the built-in short route's colour is used.
    EXPECT_EQ(copied.route()->color, 0xFF26A69Au);
    EXPECT_FALSE(unknown.route());
    EXPECT_EQ(unknown.routeLabel(), "Valdora → N4648.0 E01136.0");
    EXPECT_EQ(brokenCopy.route()->stops.size(), 5);
}

TEST(LineFlightFields, TheFieldsComeInStoredOrderAndTheRouteOnlyWhenGiven)
{
    const TaskPoint from{46.5, 11.3, "Valdora", std::nullopt, "", false};
    const TaskPoint to{46.8, 11.6, "Lago Alto", std::nullopt, "", false};
    const QDateTime depart(QDate(2026, 6, 1), QTime(9, 30), localZone());
    // Arrival and route are not given, and their keys must then be missing, not null.
    const JsonObject plain = LineFlight::fields({.departAt = depart, .from = from, .to = to, .helicopterId = "h1", .maxPax = 6,
                                                 .status = LineFlightStatus::open});
    QStringList keys;
    for (const auto& m : plain) keys.append(toQString(std::string_view(m.key())));
    EXPECT_EQ(keys, (QStringList{"from", "to", "departAt", "helicopterId", "maxPax", "status"}));
    // 09:30 local is 07:30 UTC in summer, and UTC is what is stored.
    EXPECT_EQ(plain.at("departAt"), Json("2026-06-01T07:30:00.000Z"));

    const JsonObject routed = LineFlight::fields({.departAt = depart, .from = from, .to = to, .helicopterId = "h1", .maxPax = 6,
                                                  .status = LineFlightStatus::open, .arriveAt = depart.addSecs(3600),
                                                  .route = LineRoute::tryParse(QStringLiteral("longCcw"))});
    keys.clear();
    for (const auto& m : routed) keys.append(toQString(std::string_view(m.key())));
    // The arrival goes right behind the departure and not to the end. A route adds two keys: its
    // id and the full copy that lets the flight be read without the built-in list.
    EXPECT_EQ(keys, (QStringList{"from", "to", "departAt", "arriveAt", "helicopterId", "maxPax", "status", "route", "routeType"}));
    // The colour is a plain number above the signed 32-bit range, so it has to be handled as
    // unsigned.
    EXPECT_EQ(JsonText::serialize(routed.at("routeType")),
              R"({"name":"Line long counterclockwise","code":"LONG","dir":"ccw","stops":["valdora","lago","fenice","pralto","valdora"],"color":4290406600})");
}

TEST(LineRouteCopy, ReadsTheCopyWithItsFallbacks)
{
    // The name is trimmed. The direction must be in lower case, so "CW" counts as none and the
    // badge has no arrow; a colour with a fraction is not accepted.
    const auto capsDir = LineRoute::fromSnapshot("type-9", JsonText::parse(std::string_view(
                                                               R"({"name":"  Evening ","dir":"CW","stops":["a","b"],"color":1.5})")));
    ASSERT_TRUE(capsDir);
    EXPECT_EQ(capsDir->name, "Evening");
    EXPECT_EQ(capsDir->dir, "");
    EXPECT_EQ(capsDir->badge(), "Evening");
    // This id is not a built-in route, so there is no colour to fall back on and 0 remains.
    EXPECT_EQ(capsDir->color, 0u);
    // A colour past 32 bits (also past 2^63 - 1) is none: the built-in route keeps its own.
    for (const char* color : {"9223372036854775808", "4294967296", "-1"})
        EXPECT_EQ(LineRoute::fromSnapshot("short", JsonText::parse(std::string(R"({"stops":["a","b"],"color":)") + color + "}"))->color,
                  0xFF26A69Au)
            << color;
    EXPECT_EQ(capsDir->stopsLine(), "a → b");
    // A name of only spaces counts as missing, and for a built-in id the name and code are then
    // filled from the built-in route.
    const auto builtInName = LineRoute::fromSnapshot("longCw", JsonText::parse(std::string_view(R"({"name":" ","stops":["a","b"]})")));
    EXPECT_EQ(builtInName->name, "Line long clockwise");
    EXPECT_EQ(builtInName->storedCode, "LONG");
    EXPECT_FALSE(LineRoute::fromSnapshot("x", Json("short")));
    EXPECT_FALSE(LineRoute::tryParse(Json(1)));
    EXPECT_EQ(LineRoute::tryParse(QStringLiteral("longCw"))->badge(), "Long ↻");
    EXPECT_EQ(LineRoute("type-1", "Tour", {"a", "b"}, "ccw").badge(), "Tour ↺");

    // Written and read back, a route keeps every value.
    const LineRoute tour("type-1", "Tour", {"valdora", "pt:46.1000,11.2000"}, "cw", "TR", {{"pt:46.1000,11.2000", "Meadow"}},
                         0xFF112233);
    // The snapshot does not contain the id, so it has to be handed in again.
    const auto again = LineRoute::fromSnapshot("type-1", tour.snapshot());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->snapshot(), tour.snapshot());
}

TEST(LineStopsKeys, PointKeysHaveFourDecimalsAndReadBack)
{
    // The fixed number of decimals gives one point one spelling, which matters because stops are
    // compared and named by key.
    EXPECT_EQ(LineStops::pointKey(GeoPoint{10.5, -20.25}), "pt:10.5000,-20.2500");
    const auto p = LineStops::pointOf("pt:10.5,-20.25");
    // Reading is looser than writing: one or two decimals are accepted, latitude first. The prefix
    // and two real numbers are required.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lat, 10.5);
    EXPECT_EQ(p->lon, -20.25);
    EXPECT_FALSE(LineStops::pointOf("pt:10.5"));
    EXPECT_FALSE(LineStops::pointOf("pt:a,b"));
    EXPECT_FALSE(LineStops::pointOf("10.5,2"));
    EXPECT_EQ(LineStops::name("lago"), "Lago Alto");
    // A key without a known name is shown as it is.
    EXPECT_EQ(LineStops::name("landingSite:x"), "landingSite:x");
}
