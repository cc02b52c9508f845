/*
 * Checks the money side of travel: the allowance and base pay a person gets, the cost sums of a
 * single trip, and the totals and paycheck trips drawn from many. The rates combine the settings
 * record, the person's roles and the person's own payRates, while the sums are read from the trip
 * records. Amounts may be stored as numbers or as text with a decimal comma, and a value that
 * cannot be read falls back or adds nothing. Totals and paychecks both place a trip on the day it
 * leaves.
 */
#include "support/entity_fixture.h"
#include "model/person.h"
#include "personnel/pay.h"
#include "travel/travel_allowances.h"
#include "travel/travel_totals.h"

#include <gtest/gtest.h>

namespace {

// The amount is found in steps: the preset of the role or else 125, replaced by the person's own
// amount if there is one, then changed by the person's own percentage.
TEST(TravelAllowanceFor, RolePresetsAndOwnRateOverTheTableEdges)
{
    struct Case {
        const char* name;
        JsonObject settings; // empty: no settings record
        JsonObject person;
        double allowance;
    };
    // Own amount 100.5 plus 10 percent gives 110.55, and -50 percent of 125 gives 62.5. A preset
    // wins even when it is lower than the built-in amount, as with 20 for the nurse. Settings that
    // are no map fall back to the built-in presets, so the pilot still gets 150.
    const Case cases[] = {
        {"no roles, no own rate", {}, {}, 125},
        {"own percentage only", {}, {{"payRates", JsonObject{{"travel", JsonObject{{"pct", 10}}}}}}, 137.5},
        {"own percentage as text", {}, {{"payRates", JsonObject{{"travel", JsonObject{{"pct", "-50"}}}}}}, 62.5},
        {"own amount and percentage", {}, {{"payRates", JsonObject{{"travel", JsonObject{{"amount", "100,5"}, {"pct", 10}}}}}}, 110.55},
        {"own rate of another item", {}, {{"payRates", JsonObject{{"duty", JsonObject{{"amount", 1}}}}}}, 125},
        {"own rate that is no map", {}, {{"payRates", JsonObject{{"travel", 99}}}}, 125},
        {"pilot and copilot, built-in presets", {}, {{"roles", JsonArray{"copilot", "pilot"}}}, 150},
        {"copilot", {}, {{"roles", JsonArray{"copilot"}}}, 125},
        {"nurse without a preset", {}, {{"roles", JsonArray{"nurse"}}}, 125},
        {"preset below the built-in amount", {{"travelAllowances", JsonObject{{"nurse", 20}}}}, {{"roles", JsonArray{"nurse"}}}, 20},
        {"pilot preset as text", {{"travelAllowances", JsonObject{{"pilot", "140,5"}}}}, {{"roles", JsonArray{"pilot"}}}, 140.5},
        {"copilot without a preset in the stored table", {{"travelAllowances", JsonObject{{"pilot", "140,5"}}}},
         {{"roles", JsonArray{"copilot"}}}, 125},
        {"presets that are no map", {{"travelAllowances", "150"}}, {{"roles", JsonArray{"pilot"}}}, 150},
        {"travel in the pay table is ignored", {{"payRates", JsonObject{{"nurse", JsonObject{{"travel", 300}}}}}},
         {{"roles", JsonArray{"nurse"}}}, 125},
        {"preset and own amount", {{"travelAllowances", JsonObject{{"doctor", 90}}}},
         {{"roles", JsonArray{"doctor"}}, {"payRates", JsonObject{{"travel", JsonObject{{"amount", 70}}}}}}, 70},
    };
    for (const Case& c : cases) {
        EntityFixture f;
        // An empty object would still create a record, so the put is skipped to test a store
        // without settings.
        if (!c.settings.empty()) f.put("settings", "settings", c.settings);
        const Person person(f.put("user", "u", c.person));
        const auto got = PayLookups::travelAllowanceFor(f.store, person);
        ASSERT_TRUE(got) << c.name;
        EXPECT_NEAR(*got, c.allowance, 1e-9) << c.name;
    }
    EntityFixture f;
    // No person gives no allowance at all, unlike a person without roles, who gets 125.
    EXPECT_FALSE(PayLookups::travelAllowanceFor(f.store, std::nullopt));
}

TEST(PayBase, LargestRoleRateElseBuiltIn)
{
    EntityFixture f;
    // The table mixes a number, a number as text, an unreadable text and an entry that is no map.
    f.put("settings", "settings", {{"payRates", JsonObject{{"pilot", JsonObject{{"service", 100}, {"duty", "abc"}}},
                                                           {"copilot", JsonObject{{"service", "120"}}},
                                                           {"nurse", "flat"}}}});
    const Person both(f.put("user", "a", {{"roles", JsonArray{"pilot", "copilot"}}}));
    const Person nurse(f.put("user", "n", {{"roles", JsonArray{"nurse"}}}));
    // With several roles the largest readable rate counts: 120 from the copilot beats 100 from the
    // pilot. For duty the pilot's "abc" is skipped and the copilot has none, so the built-in 40 is
    // used.
    EXPECT_EQ(PayLookups::payBase(f.store, both, PayItem::service), 120);
    EXPECT_EQ(PayLookups::payBase(f.store, both, PayItem::duty), 40);
    EXPECT_EQ(PayLookups::payBase(f.store, nurse, PayItem::service), 80);
    EXPECT_EQ(PayLookups::payBase(f.store, std::nullopt, PayItem::travel), 125);
    // The nurse's entry is no map and is dropped, which leaves two presets.
    EXPECT_EQ(PayLookups::payPresets(f.store).size(), 2);
    // An own amount replaces the base before the percentage is added: 40 plus 10 percent is 44,
    // but with an own amount of 50 the same call gives 55.
    EXPECT_NEAR((PayPersonal{std::nullopt, Number(10)}.apply(40)), 44, 1e-9);
    EXPECT_NEAR((PayPersonal{Number(50), Number(10)}.apply(40)), 55, 1e-9);
    EXPECT_EQ(label(PayItem::travel), "Travel day");
}

TEST(TripCosts, BookingsOtherCostsAndAllowance)
{
    EntityFixture f;
    // The bookings add up to 12.25 + 7.75 = 20, as the cost "x" adds nothing. The one readable
    // other cost is 10.5, and with the allowance of 150.5 the total is 181.
    const Trip trip(f.put("trip", "trip:1",
                          {{"allowance", "150,5"},
                           {"bookings", JsonArray{JsonObject{{"cost", 12.25}}, JsonObject{{"cost", "7,75"}}, JsonObject{{"cost", "x"}}}},
                           {"costs", JsonArray{JsonObject{{"id", "c1"}, {"what", "Taxi"}, {"amount", "10,5"}, {"receipt", "r1"}},
                                               JsonObject{{"id", "c2"}, {"receipt", ""}}, "not a cost"}}}));
    EXPECT_DOUBLE_EQ(trip.bookingsCost(), 20);
    EXPECT_DOUBLE_EQ(trip.otherCost(), 10.5);
    EXPECT_DOUBLE_EQ(trip.total(), 181);
    const auto costs = trip.costs();
    // The bare string is skipped, while a cost that has just an id is kept. Its empty receipt
    // reads as no receipt.
    ASSERT_EQ(costs.size(), 2);
    EXPECT_EQ(costs[0].receipt, QStringLiteral("r1"));
    EXPECT_FALSE(costs[1].receipt);
    EXPECT_FALSE(costs[1].amount);
    // A missing amount and receipt are left out of the JSON, but an empty description is written.
    EXPECT_EQ(JsonText::serialize(costs[1].toJson()), R"({"id":"c2","what":""})");
    EXPECT_EQ(PaycheckCost::fromJson(costs[0].toJson()), costs[0]);
    EXPECT_DOUBLE_EQ(Trip(f.put("trip", "trip:2", {})).total(), 0);
}

// The trips share a few users and destinations so that rows have to be added up. One crosses a
// month end, one has neither traveller nor destination, one is only proposed and one leaves after
// the range.
struct TotalsFixture : EntityFixture {
    TotalsFixture()
    {
        put("trip", "trip:jan", {{"userId", "u1"}, {"date", "2025-01-31"}, {"endDate", "2025-02-02"}, {"toBaseId", "b1"},
                                 {"allowance", 150}, {"bookings", JsonArray{JsonObject{{"cost", 40.5}}}}});
        put("trip", "trip:feb", {{"userId", "u2"}, {"date", "2025-02-10"}, {"toSimId", "s1"}, {"toBaseId", nullptr},
                                 {"costs", JsonArray{JsonObject{{"amount", 9}}}}});
        put("trip", "trip:feb2", {{"userId", "u1"}, {"date", "2025-02-11"}, {"toBaseId", "b1"}, {"allowance", "12,5"}});
        put("trip", "trip:nowhere", {{"date", "2025-02-12"}});
        put("trip", "trip:proposed", {{"userId", "u1"}, {"date", "2025-02-13"}, {"status", "proposed"}, {"allowance", 1}});
        put("trip", "trip:march", {{"userId", "u1"}, {"date", "2025-03-01"}, {"toBaseId", "b1"}});
    }
};

TEST(TravelTotalsTest, ByDestinationMonthAndPersonOnTheDayTheTripLeaves)
{
    TotalsFixture f;
    const TravelTotals all = TravelLookups::travelTotals(f.store, "2025-01-01", "2025-02-28");
    EXPECT_EQ(all.months.keys(), QStringList({"2025-01", "2025-02"}));
    // The empty key collects trips without a destination, and in the people map those without a
    // traveller, so no cost drops out of the totals. The proposed trip is counted nowhere.
    EXPECT_EQ(all.bases.keys(), QStringList({"b1", "s1", ""}));
    EXPECT_EQ(all.people.keys(), QStringList({"u1", "u2", ""}));

    const TravelTotal* jan = all.months.find("2025-01");
    ASSERT_TRUE(jan);
    EXPECT_EQ(jan->trips, 1);
    EXPECT_EQ(jan->days, 3) << "all travel days count in the month it leaves";
    EXPECT_DOUBLE_EQ(jan->total(), 190.5);

    struct Row {
        const TravelTotalMap* map;
        const char* key;
        int trips, days;
        double bookings, otherCosts, allowances;
    };
    // For b1 the January trip gives 3 days and an allowance of 150, and trip:feb2 adds 1 day and
    // 12.5: together 4 days and 162.5. A trip without an end date counts as one day.
    const Row rows[] = {
        {&all.bases, "b1", 2, 4, 40.5, 0, 162.5},
        {&all.bases, "s1", 1, 1, 0, 9, 0},
        {&all.people, "", 1, 1, 0, 0, 0},
        {&all.months, "2025-02", 3, 3, 0, 9, 12.5},
    };
    for (const Row& r : rows) {
        const TravelTotal* t = r.map->find(r.key);
        ASSERT_TRUE(t) << r.key;
        EXPECT_EQ(t->trips, r.trips) << r.key;
        EXPECT_EQ(t->days, r.days) << r.key;
        EXPECT_DOUBLE_EQ(t->bookings, r.bookings) << r.key;
        EXPECT_DOUBLE_EQ(t->otherCosts, r.otherCosts) << r.key;
        EXPECT_DOUBLE_EQ(t->allowances, r.allowances) << r.key;
    }

    // trip:jan is still under way on 1 and 2 February, but it left on 31 January. Its days and
    // costs are not split between the months.
    const TravelTotals fromFeb = TravelLookups::travelTotals(f.store, "2025-02-01", "2025-02-28");
    EXPECT_FALSE(fromFeb.months.find("2025-01")) << "a trip that left before the first day is not counted";
    EXPECT_EQ(fromFeb.people.find("u1")->trips, 1);
    EXPECT_TRUE(TravelLookups::travelTotals(f.store, "2025-04-01", "2025-04-30").people.entries().isEmpty());
}

TEST(TripsForPaycheck, CountedTripsOfTheUserLeavingInTheMonth)
{
    TotalsFixture f;
    QStringList ids;
    for (const Trip& t : TravelLookups::tripsForPaycheck(f.store, "u1", "2025-02")) ids.append(t.id());
    // u1 also has trip:jan and trip:proposed. The first leaves in January although it ends in
    // February, and the second does not count yet, so a trip is paid in one month only.
    EXPECT_EQ(ids, QStringList({"trip:feb2"}));
    EXPECT_EQ(TravelLookups::tripsForPaycheck(f.store, "u1", "2025-01").size(), 1);
    EXPECT_TRUE(TravelLookups::tripsForPaycheck(f.store, "u2", "2025-1").isEmpty());
}

} // namespace
