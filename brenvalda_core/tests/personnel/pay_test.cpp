/*
 * Checks what a person earns in a month and the paycheck record behind it. Pay for a day joins the
 * live roster, day statuses and trips with the entries of that month's paycheck, then applies role
 * rates, personal changes and a rate set for the day. Amounts may be stored as numbers or as text
 * with a decimal comma, and unreadable ones must not upset the rest. The last tests cover reading
 * the record, the order of paychecks and who may see or edit them.
 */
#include "personnel/pay.h"
#include "personnel/paycheck.h"
#include "support/roster_fixture.h"

#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// A pilot's March 2024: rostered days, a day off the roster, a travel day by day status and
// one by a booked trip, a skipped roster, a day's own rate and a personal change of the duty.
struct PayMonthFixture : RosterFixture {
    PayMonthFixture()
    {
        // Captain has no duty rate, so the pilot's 45,5 is the one that counts. The travel value
        // of 999 must not show up in any result: the travel days below pay 150.
        put("settings", "settings",
            {{"payRates", JsonObject{{"pilot", JsonObject{{"service", 100}, {"duty", "45,5"}, {"travel", 999}}},
                                     {"captain", JsonObject{{"service", 90}}}}}});
        // The personal 10 % applies to duty only, so service keeps the plain role rate.
        person("p1", "Anna", "Pilota", {"pilot", "captain"},
               {{"payRates", JsonObject{{"duty", JsonObject{{"pct", 10}}}}}});
        put("activity", "act-1", {{"name", "HEMS"}});
        put("serviceType", "st-1", {{"name", "Ground school"}, {"order", 1}});
        shift("act-1", "2024-03-04", "day", {"p1"});
        shift("act-1", "2024-03-05", "day", {"p1"});
        dayState("2024-03-07", "p1", "travelling");
        dayState("2024-03-08", "p1", "travelling");
        put("trip", "trip-1", {{"userId", "p1"}, {"date", "2024-03-09"}, {"state", "booked"}});
        // Entries for single days sit under keys made of a prefix and the date: "d." for what was
        // done or skipped, "rate." for a rate of that day. The skip list names a rostered service
        // by its roster id, so that id must match the shift put above for the 5th. The 6th has no
        // shift and gets its service from here alone.
        put("paycheck", Paycheck::idFor("p1", "2024-03"),
            {{"userId", "p1"},
             {"month", "2024-03"},
             {"d.2024-03-05", JsonObject{{"skip", JsonArray{toJson(Ids::roster("act-1", "2024-03-05", "day"))}}}},
             {"d.2024-03-06", JsonObject{{"services", JsonArray{"st-1"}}}},
             {"d.2024-03-08", JsonObject{{"skip", JsonArray{"dayStatus:2024-03-08"}}}},
             {"rate.2024-03-06", JsonObject{{"service", "12,5"}}}});
    }
};

} // namespace

TEST(PayMonth, PilotsMarchCheckedByHand)
{
    PayMonthFixture f;
    const PayMonth month = PayLookups::pay(f.store, "p1", "2024-03");
    QStringList dates;
    for (const auto& d : month.days) dates.append(d.date);
    // The 5th is skipped and has nothing else; every other day of March earns nothing.
    EXPECT_EQ(dates, (QStringList{"2024-03-04", "2024-03-06", "2024-03-07", "2024-03-08", "2024-03-09"}));

    const double duty = 45.5 * 1.1; // role rate from a decimal comma, plus the personal 10 %
    // An amount is an optional: a day without that item has none, rather than 0, as the travel
    // check on this day shows.
    EXPECT_DOUBLE_EQ(*month.days[0].amount(PayItem::service), 100); // the larger of 100 and 90
    EXPECT_DOUBLE_EQ(*month.days[0].amount(PayItem::duty), duty);
    EXPECT_FALSE(month.days[0].amount(PayItem::travel));
    EXPECT_DOUBLE_EQ(*month.days[1].amount(PayItem::service), 12.5); // the day's own rate
    // The day's own rate names service alone, so duty still comes from the role with the personal
    // 10 % on top.
    EXPECT_DOUBLE_EQ(*month.days[1].amount(PayItem::duty), duty);
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(month.days[i].travel) << month.days[i].date.toStdString();
        EXPECT_FALSE(month.days[i].amount(PayItem::service));
        EXPECT_DOUBLE_EQ(*month.days[i].amount(PayItem::travel), 150); // a pilot without travel settings
    }
    // Service is paid on the 4th and the 6th, which makes 100 + 12.5 = 112.5. Duty is paid on all
    // five days, travel days included.
    EXPECT_EQ(month.count(PayItem::service), 2);
    EXPECT_EQ(month.count(PayItem::duty), 5);
    EXPECT_EQ(month.count(PayItem::travel), 3);
    EXPECT_DOUBLE_EQ(month.sum(PayItem::service), 112.5);
    // Worked through: duty is 45.5 * 1.1 = 50.05 a day, so 250.25 for five days; with 112.5 for
    // service and 3 * 150 = 450 for travel the month comes to 812.75.
    EXPECT_DOUBLE_EQ(month.total(), 112.5 + 5 * duty + 450);
    EXPECT_EQ(Paycheck::formatEuro(month.total()), "€ 812.75");
    EXPECT_EQ(month.travelDates(), (QStringList{"2024-03-07", "2024-03-08", "2024-03-09"}));
}

TEST(PayRates, PersonalChangesAndBuiltIns)
{
    struct Case {
        JsonObject personal;
        double base;
        double pay;
    };
    // A personal amount replaces the base before the percentage is applied: 50 plus 10 % is 55,
    // and the base of 40 plays no part. A percentage may be text, and an amount that cannot be
    // read leaves the base as it was.
    const Case cases[] = {
        {JsonObject{{"pct", 10}}, 40, 44},
        {JsonObject{{"pct", -50}}, 40, 20},
        {JsonObject{{"amount", 50}, {"pct", "10"}}, 40, 55},
        {JsonObject{{"amount", "abc"}}, 40, 40},
        {JsonObject{}, 40, 40},
    };
    for (const auto& c : cases) EXPECT_NEAR(PayPersonal::fromJson(c.personal).apply(c.base), c.pay, 1e-9);

    // No rates are put in the settings at this point, so the built-in ones apply: 80 for service,
    // 40 for duty and 125 for travel. A missing person gets the built-in service rate too.
    RosterFixture f;
    f.person("nobody", "No", "Rates", {"technician"});
    const auto p = Lookups::person(f.store, "nobody");
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, p, std::nullopt, "2024-01-01", PayItem::service), 80);
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, p, std::nullopt, "2024-01-01", PayItem::duty), 40);
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, p, std::nullopt, "2024-01-01", PayItem::travel), 125);
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, std::nullopt, std::nullopt, "2024-01-01", PayItem::service), 80);
    // Having rates is not enough to be paid: a month with nothing done has no days at all.
    EXPECT_TRUE(PayLookups::pay(f.store, "nobody", "2024-01").days.isEmpty());

    // Of the presets of a person's roles the highest applies, item by item; a preset of 0 is a rate too.
    f.put("settings", "settings",
          {{"payRates", JsonObject{{"pilot", JsonObject{{"service", 100}, {"duty", 30}}}, {"tcm", JsonObject{{"service", 90}, {"duty", 50}}},
                                   {"technician", JsonObject{{"duty", 0}}}}}});
    f.person("both", "Two", "Roles", {"tcm", "pilot"});
    const auto both = Lookups::person(f.store, "both");
    // Service comes from the pilot preset and duty from the tcm one, so one person's rates can mix
    // two roles.
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, both, std::nullopt, "2024-01-01", PayItem::service), 100);
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, both, std::nullopt, "2024-01-01", PayItem::duty), 50);
    const auto unpaid = Lookups::person(f.store, "nobody");
    // The technician preset sets duty to 0, which holds, but has no service rate, so service falls
    // back to the built-in 80.
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, unpaid, std::nullopt, "2024-01-01", PayItem::duty), 0);
    EXPECT_DOUBLE_EQ(PayLookups::payFor(f.store, unpaid, std::nullopt, "2024-01-01", PayItem::service), 80);
}

TEST(PaycheckRecord, MonthsAndDates)
{
    // A month that is not written as four digits, hyphen, two digits is returned as it stands, and
    // datesOf gives no dates for it.
    EXPECT_EQ(Paycheck::monthLabel("2024-03"), "March 2024");
    EXPECT_EQ(Paycheck::monthLabel("2024-3"), "2024-3");
    EXPECT_EQ(Paycheck::monthLabel("abc"), "abc");
    const QStringList feb = Paycheck::datesOf("2024-02");
    EXPECT_EQ(feb.size(), 29);
    EXPECT_EQ(feb.last(), "2024-02-29");
    EXPECT_TRUE(Paycheck::datesOf("").isEmpty());
    EXPECT_TRUE(Paycheck::datesOf("2024-2").isEmpty());
    EXPECT_EQ(Paycheck::formatEuro(12.5), "€ 12.50");
    EXPECT_EQ(Paycheck::idFor("u1", "2024-03"), "paycheck:u1:2024-03");
}

TEST(PaycheckRecord, DaysCostsAndTrips)
{
    RosterFixture f;
    // The record mixes good and bad entries on purpose of the checks below: a cost that is no map
    // is dropped, one with an unreadable amount stays without an amount, and an empty vehicle id
    // counts as none.
    const auto& r = f.put(
        "paycheck", "paycheck:u1:2024-03",
        {{"userId", "u1"},
         {"month", "2024-03"},
         {"d.2024-03-02", JsonObject{{"costs", JsonArray{JsonObject{{"id", "c1"}, {"amount", "12,5"}},
                                                           JsonObject{{"id", "c2"}, {"amount", "lots"}}, 7}},
                                    {"trips", JsonArray{JsonObject{{"id", "t1"}, {"km", "10,5"}, {"vehicleId", ""}}}}}},
         {"d.2024-03-01", JsonObject{{"notes", "   "}}},
         {"d.2024-03-03", "not a map"},
         {"extraCosts", JsonArray{JsonObject{{"id", "x"}, {"amount", 3}}}},
         {"planned", JsonObject{{"2024-03-04", JsonArray{}}}}});
    const Paycheck p(r);
    ASSERT_EQ(p.days().size(), 1); // notes of blanks only and a non-map are empty days
    const PaycheckDay d = p.days().first();
    ASSERT_EQ(d.costs.size(), 2);
    EXPECT_EQ(d.costs[0].amount, Number(12.5));
    EXPECT_FALSE(d.costs[1].amount);
    EXPECT_DOUBLE_EQ(d.costTotal().toDouble(), 12.5);
    EXPECT_FALSE(d.trips[0].vehicleId);
    EXPECT_DOUBLE_EQ(p.km().toDouble(), 10.5);
    // The month's total adds the extra costs, which belong to no day: 12.5 + 3 = 15.5.
    EXPECT_DOUBLE_EQ(p.costTotal().toDouble(), 15.5);
    // Emptiness and writing follow different rules: a day with blank notes counts as empty, yet
    // its JSON is not.
    EXPECT_TRUE(p.day("2024-03-01").isEmpty());
    EXPECT_FALSE(p.day("2024-03-01").toJson().empty()) << "notes of blanks are still written as they are";

    // The frozen plan holding the day with an empty list wins over the live roster.
    f.shift("act-1", "2024-03-04", "day", {"u1"});
    // An empty list under a date means nothing was planned, which is not the same as a date
    // missing from the plan. The live roster, asked directly below, does hold a shift for that
    // day.
    EXPECT_TRUE(PaycheckLookups::plannedFor(f.store, p, "u1", "2024-03-04").isEmpty());
    EXPECT_EQ(PaycheckLookups::plannedServices(f.store, "u1", "2024-03-04").size(), 1);
    EXPECT_EQ(PaycheckLookups::plannedServices(f.store, "u1", "2024-03-04").first().label, "Roster · Day");
}

TEST(PaycheckLookups, OrderVehiclesAndRights)
{
    RosterFixture f;
    f.put("paycheck", "paycheck:b:2024-09", {{"userId", "b"}, {"month", "2024-09"}});
    f.put("paycheck", "paycheck:b:2024-10", {{"userId", "b"}, {"month", "2024-10"}, {"status", "sent"}});
    f.put("paycheck", "paycheck:a:2024-10", {{"userId", "a"}, {"month", "2024-10"}});
    f.put("paycheck", "paycheck:c:2024-10", {{"userId", "c"}, {"month", "2024-10"}, {"_deleted", true}});
    QStringList order;
    for (const auto& p : PaycheckLookups::paychecks(f.store)) order.append(p.id());
    // The newest month comes first, and within a month a stands before b. The deleted record of c
    // is left out here and in the direct lookup below.
    EXPECT_EQ(order, (QStringList{"paycheck:a:2024-10", "paycheck:b:2024-10", "paycheck:b:2024-09"}));
    // The September record has no status and counts as a draft; October is sent, so one is left.
    EXPECT_EQ(PaycheckLookups::paychecks(f.store, {.userId = "b", .status = PaycheckStatus::draft}).size(), 1);
    EXPECT_FALSE(PaycheckLookups::paycheck(f.store, "c", "2024-10"));

    f.person("owner", "O", "W", {"pilot"},
             {{"vehicle.v2", JsonObject{{"plate", " ab123cd "}, {"type", "Car"}}},
              {"vehicle.v1", JsonObject{{"plate", "AA000AA"}, {"type", "Motorcycle"}, {"model", "Bike"}}},
              {"vehicle.bad", 3}});
    f.person("office", "O", "F", {"secretary"});
    f.person("other", "O", "T", {"pilot"});
    const auto owner = Lookups::person(f.store, "owner");
    const auto vehicles = PersonVehicles::vehicles(*owner);
    // The entry that is no map is skipped, and v1 comes before v2 although it was stored after it.
    // A label is the trimmed plate in upper case followed by the model, or by the type when there
    // is no model.
    ASSERT_EQ(vehicles.size(), 2);
    EXPECT_EQ(vehicles[0].label(), "AA000AA · Bike");
    EXPECT_EQ(vehicles[1].label(), "AB123CD · Car");

    const auto office = Lookups::person(f.store, "office");
    const auto other = Lookups::person(f.store, "other");
    using S = PaycheckStatus;
    // A denied month goes back to its owner for changes, while a sent one is closed to the owner
    // and open to the reviewer. Once accepted, it is closed to the reviewer as well. Another
    // pilot, or nobody, may not edit even a draft.
    EXPECT_TRUE(PaycheckRules::canEditDays(owner, "owner", S::denied));
    EXPECT_FALSE(PaycheckRules::canEditDays(owner, "owner", S::sent));
    EXPECT_TRUE(PaycheckRules::canEditDays(office, "owner", S::sent));
    EXPECT_FALSE(PaycheckRules::canEditDays(office, "owner", S::accepted));
    EXPECT_FALSE(PaycheckRules::canEditDays(other, "owner", S::draft));
    EXPECT_FALSE(PaycheckRules::canEditDays(std::nullopt, "owner", S::draft));
    // The months are seen by their owner and the reviewers only.
    const std::pair<std::optional<Person>, bool> seen[] = {{owner, true}, {office, true}, {other, false}, {std::nullopt, false}};
    for (const auto& [viewer, sees] : seen)
        EXPECT_EQ(PaycheckRules::canSee(viewer, "owner"), sees) << (viewer ? viewer->id().toStdString() : "nobody");
    // The secretary role makes a reviewer here; owning the paycheck does not.
    EXPECT_TRUE(PaycheckRules::isReviewer(office));
    EXPECT_FALSE(PaycheckRules::isReviewer(owner));
}
