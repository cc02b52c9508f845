/*
 * Puts small JSON entities into a store through EntityFixture and checks what the travel code
 * reads out of them: trip states and days, booking titles, lookups, allowances and who may manage
 * travel. Trip and Person are built from what f.put returns, while TravelLookups goes through
 * f.store, so its answers depend on what was put before the call. Several inputs have a wrong type
 * or an unknown word; the result is then a default or an empty value.
 */
#include "support/entity_fixture.h"
#include "model/person.h"
#include "travel/travel.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return JsonText::parse(std::string_view(text)); }

TEST(TripStateRule, FollowsStatusAndBookings)
{
    EntityFixture f;
    const JsonArray two = {JsonObject{{"id", "b1"}}, JsonObject{{"id", "b2"}}};
    struct Case {
        JsonObject fields;
        TripState state;
    };
    // "proposed" and "denied" hold even with two bookings. Without a status, one object in the
    // list, even an empty one, gives booked; 3 and "x" are not objects, so they do not count. An
    // unknown status with no usable list ends as accepted.
    const Case cases[] = {
        {{{"status", "proposed"}, {"bookings", two}}, TripState::proposed},
        {{{"bookings", JsonArray{JsonObject{}}}}, TripState::booked},
        {{{"bookings", JsonArray{3, "x"}}}, TripState::accepted},
        {{{"status", "accepted"}}, TripState::accepted},
        {{{"status", "denied"}, {"bookings", two}}, TripState::denied},
        {{{"status", "odd"}, {"bookings", "not a list"}}, TripState::accepted},
    };
    int i = 0;
    for (const Case& c : cases) EXPECT_EQ(Trip(f.put("trip", QString::number(++i), c.fields)).state(), c.state) << i;
}

TEST(TravelBookingJson, MeansKeysNumbersAndTitles)
{
    // Only the stored key own_car is recognised; the enumerator's spelling falls back to other and
    // the booking is still read.
    EXPECT_EQ(TravelBooking::fromJson(parse(R"({"means":"ownCar"})"))->means, TravelMeans::other);
    // A decimal comma is accepted, so "12,50" is 12.5, while text that is no number leaves nights
    // unset.
    const auto car = TravelBooking::fromJson(parse(R"({"id":"b","means":"own_car","cost":"12,50","nights":"many"})"));
    EXPECT_EQ(car->means, TravelMeans::ownCar);
    EXPECT_DOUBLE_EQ(car->cost->toDouble(), 12.5);
    EXPECT_FALSE(car->nights);
    EXPECT_EQ(car->toJson().at("means"), Json("own_car"));
    // Unset fields are left out of the JSON, which lets the round trip below give an equal
    // booking.
    EXPECT_FALSE(car->toJson().contains("nights"));
    EXPECT_EQ(TravelBooking::fromJson(car->toJson()), car);

    // A numeric seat is kept as text, and an empty hotelId counts as none.
    const auto bare = TravelBooking::fromJson(parse(R"({"id":"b","means":"bus","hotelId":"","seat":12})"));
    EXPECT_EQ(bare->seat, "12");
    EXPECT_FALSE(bare->hotelId);
    EXPECT_EQ(JsonText::serialize(TravelBooking::fromJson(parse(R"({"id":"b","means":"bus"})"))->toJson()), R"({"id":"b","means":"bus"})");
    EXPECT_FALSE(TravelBooking::fromJson(parse("[1]")));

    // The carrier alone makes this title although from is set. Without one, the title is the means
    // and the route, and a missing end leaves a blank before the arrow.
    EXPECT_EQ(TravelBooking::fromJson(parse(R"({"means":"hotel","carrier":"Alpina","from":"X"})"))->title(), "Alpina");
    EXPECT_EQ(TravelBooking::fromJson(parse(R"({"means":"train","from":"Milan","to":"Rome"})"))->title(), "Train · Milan → Rome");
    EXPECT_EQ(TravelBooking::fromJson(parse(R"({"means":"plane","to":"Rome"})"))->title(), "Plane ·  → Rome");

    // A file needs a non-empty blob, so one of three remains. The size is asserted first because
    // files[0] needs an element.
    const auto withFiles = TravelBooking::fromJson(parse(R"({"files":[{"blob":"x","pdf":"true"},{"blob":""},{"name":"n"}]})"));
    ASSERT_EQ(withFiles->files.size(), 1);
    EXPECT_FALSE(withFiles->files[0].pdf);
    EXPECT_EQ(TravelMeansRules::transport().size(), 8);
}

TEST(TripDays, EndDayDaysAndMonth)
{
    EntityFixture f;
    struct Case {
        JsonObject fields;
        const char* end;
        qsizetype days;
        const char* month;
    };
    // An end before the start is replaced by the start, giving one day. A whole year lists 62 days
    // but keeps its real end date. "soon" is handed back as the end, yet yields no days and no
    // month.
    const Case cases[] = {
        {{{"date", "2025-03-10"}, {"endDate", "2025-03-08"}}, "2025-03-10", 1, "2025-03"},
        {{{"date", "2025-03-10"}}, "2025-03-10", 1, "2025-03"},
        {{{"date", "2025-01-01"}, {"endDate", "2025-12-31"}}, "2025-12-31", 62, "2025-01"},
        {{{"date", "soon"}}, "soon", 0, ""},
        {{}, "", 0, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        const Trip t(f.put("trip", QString::number(++i), c.fields));
        EXPECT_EQ(t.endDate(), c.end) << i;
        EXPECT_EQ(t.days().size(), c.days) << i;
        EXPECT_EQ(t.month(), c.month) << i;
    }
}

TEST(TravelLookupsQuery, ListingCoverageAndRoutes)
{
    EntityFixture f;
    f.put("base", "b1", {{"name", "Alpha"}});
    f.put("simulator", "s1", {{"name", "Sim One"}});
    f.put("trip", "trip:undated", {{"userId", "u1"}});
    f.put("trip", "trip:late", {{"userId", "u1"}, {"date", "2025-03-10"}, {"time", "10:00"}, {"endDate", "2025-03-12"},
                                {"fromBaseId", "b1"}, {"toSimId", "s1"}});
    f.put("trip", "trip:early", {{"userId", "u1"}, {"date", "2025-03-10"}, {"time", "08:00"}});
    f.put("trip", "trip:proposed", {{"userId", "u1"}, {"date", "2025-03-11"}, {"status", "proposed"}});
    f.put("trip", "trip:gone", {{"userId", "u1"}, {"date", "2025-03-11"}, {"_deleted", true}});
    f.put("trip", "trip:other", {{"userId", "u2"}, {"date", "2025-03-01"}});

    QStringList ids;
    for (const Trip& t : TravelLookups::trips(f.store, {.states = std::nullopt, .userId = QStringLiteral("u1")})) ids.append(t.id());
    // Order is by date, then time, with undated trips last: 08:00 precedes 10:00 although it was
    // stored later. With no state filter the proposal is listed; the deleted trip is not.
    EXPECT_EQ(ids, QStringList({"trip:early", "trip:late", "trip:proposed", "trip:undated"}));
    EXPECT_EQ(TravelLookups::tripsOn(f.store, "u1", "2025-03-12").size(), 1);
    EXPECT_TRUE(TravelLookups::tripsOn(f.store, "u1", "2025-03-13").isEmpty());
    EXPECT_TRUE(TravelLookups::tripsOn(f.store, "u1", "2025-03-11").size() == 1) << "a proposal does not count";
    // Only trip:late, which runs until the 12th, is left: trip:early ended on the 10th.
    EXPECT_EQ(TravelLookups::currentAndUpcomingTrips(f.store, "2025-03-11").size(), 1);
    EXPECT_FALSE(TravelLookups::trip(f.store, QStringLiteral("trip:gone")));
    EXPECT_FALSE(TravelLookups::trip(f.store, QStringLiteral("b1")));

    EXPECT_EQ(TravelLookups::tripRoute(f.store, *TravelLookups::trip(f.store, QStringLiteral("trip:late"))), "Alpha → Sim One");
    EXPECT_EQ(TravelLookups::tripRoute(f.store, *TravelLookups::trip(f.store, QStringLiteral("trip:early"))), "? → ?");

    // The flag must be the JSON boolean true; the text "true" grants nothing.
    EXPECT_FALSE(PersonTravel::isTravelDesk(Person(f.put("user", "u1", {{"travelDesk", "true"}}))));
    EXPECT_TRUE(PersonTravel::canManageTravel(Person(f.put("user", "u3", {{"travelDesk", true}}))));
    EXPECT_TRUE(PersonTravel::canManageTravel(Person(f.put("user", "u4", {{"roles", JsonArray{"secretary"}}}))));
    EXPECT_FALSE(PersonTravel::canManageTravel(Person(f.put("user", "u5", {{"roles", JsonArray{"pilot"}}}))));
}

} // namespace

#include "travel/travel_allowances.h"

namespace {

TEST(TravelAllowancePresets, DefaultsStoredTextsAndHighestRole)
{
    EntityFixture f;
    const Person both(f.put("user", "u1", {{"roles", JsonArray{"copilot", "pilot"}}}));
    const Person copilot(f.put("user", "u2", {{"roles", JsonArray{"copilot"}}}));
    EXPECT_EQ(TravelLookups::travelAllowancePreset(f.store, both)->toDouble(), 150);
    EXPECT_FALSE(TravelLookups::travelAllowancePreset(f.store, std::nullopt));
    // Stored presets replace the defaults as a whole, so the 150 had to be checked before this
    // put. " 140,5" is read as 140.5; "much" and true are dropped, leaving one preset, and the
    // copilot gets none.
    f.put("settings", "settings", {{"travelAllowances", JsonObject{{"pilot", " 140,5"}, {"nurse", "much"}, {"doctor", true}}}});
    EXPECT_EQ(TravelLookups::travelAllowancePresets(f.store).size(), 1);
    EXPECT_DOUBLE_EQ(TravelLookups::travelAllowancePreset(f.store, both)->toDouble(), 140.5);
    EXPECT_FALSE(TravelLookups::travelAllowancePreset(f.store, copilot));
    EXPECT_EQ(TravelAllowances::roles().size(), 15);
}

} // namespace
