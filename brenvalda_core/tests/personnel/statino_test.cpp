/*
 * These tests check the monthly statement built for one person from rosters, day states, trips,
 * vehicles and the stored paycheck record. The fixture writes a May 2024 in which nearly every
 * entry stands for one rule, and the tests read the same month for its days, its cost rows and its
 * training rows. Records are put into the store first and the month is computed afterwards, so a
 * changed setting or a new record shows only after another lookup. The last test covers the
 * training rows offered from duties, which reach their minutes through a form and its legs.
 */
#include "personnel/statino.h"
#include "personnel/paycheck.h"
#include "support/roster_fixture.h"

#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// A pilot's May 2024: a rostered day, a day whose only roster she skipped, a travel day
// without services, a per-diem switched by hand, a private drive, a travel desk trip with an
// allowance and a cost, and a cost of the month as a whole.
struct StatinoFixture : RosterFixture {
    StatinoFixture()
    {
        // The vehicles are stored with the later plate first, so a test can tell choosing by plate
        // (AA111AA) from choosing by stored order or by the car of a drive (ZZ999ZZ).
        person("p1", "Anna", "Pilota", {"pilot"},
               {{"vehicle.v2", JsonObject{{"plate", "ZZ999ZZ"}, {"type", "Car"}, {"model", "Panda"}}},
                {"vehicle.v1", JsonObject{{"plate", "AA111AA"}, {"type", "Car"}, {"model", "Golf"}}}});
        put("activity", "act-1", {{"name", "HEMS"}});
        shift("act-1", "2024-05-02", "day", {"p1"});
        // This roster is cancelled out by the skip list in the paycheck below, which names it by
        // the same activity, date and shift. Changing one of the three here without the other
        // brings the service back.
        shift("act-1", "2024-05-03", "day", {"p1"});
        dayState("2024-05-04", "p1", "travelling");
        put("base", "b-bz", {{"name", "Bolzano"}});
        // The trip spans two days but counts on its first one. Its allowance ends up in the
        // kilometre amount column, and its cost has no description, so the row falls back to a
        // generic text with the route.
        put("trip", "trip-1",
            {{"userId", "p1"}, {"date", "2024-05-20"}, {"endDate", "2024-05-21"}, {"status", "accepted"},
             {"fromPlace", "Milano"}, {"toBaseId", "b-bz"}, {"allowance", 150},
             {"costs", JsonArray{JsonObject{{"id", "c1"}, {"what", ""}, {"amount", 20}}}}});
        // A trip that is only proposed must leave no trace: its 99 is missing from the expected
        // rows and totals.
        put("trip", "trip-2", {{"userId", "p1"}, {"date", "2024-05-25"}, {"status", "proposed"}, {"allowance", 99}});
        // The paycheck keeps its entries in flat keys: "d." plus a date for the day, "dia." plus a
        // date for the per-diem switch, and "tng." plus a row key for training. The record id is
        // derived from person and month, so both must match what the lookup asks for.
        put("paycheck", Paycheck::idFor("p1", "2024-05"),
            {{"userId", "p1"},
             {"month", "2024-05"},
             {"d.2024-05-03", JsonObject{{"skip", JsonArray{toJson(Ids::roster("act-1", "2024-05-03", "day"))}}}},
             {"d.2024-05-06",
              JsonObject{{"notes", " Hangar "},
                         {"costs", JsonArray{JsonObject{{"id", "k1"}, {"what", "Parking"}, {"amount", "7,5"}, {"receipt", "blob-r"}}}},
                         {"trips", JsonArray{JsonObject{{"id", "t1"}, {"vehicleId", "v2"}, {"from", "Trento"}, {"to", "Bolzano"}, {"km", 120}},
                                             JsonObject{{"id", "t2"}, {"from", ""}, {"to", ""}}}}}},
             {"dia.2024-05-02", false},
             {"dia.2024-05-07", true},
             {"dia.2024-05-08", "true"},
             {"extraCosts", JsonArray{JsonObject{{"id", "x1"}, {"what", "Headset"}, {"amount", 30}}}},
             {"tng.b", JsonObject{{"date", "2024-05-10"}, {"type", "OPC"}, {"applicant", "Rossi"}, {"cat", "fi"}, {"min", 89.6}}},
             {"tng.a", JsonObject{{"date", "2024-05-10"}, {"type", "LPC"}, {"cat", "?"}}},
             {"tng.bad", JsonObject{{"type", "no date"}}}});
    }

    // The reference points into the month passed in, so that month has to outlive it. An unknown
    // date throws, which fails the test instead of comparing an empty day.
    static const StatinoDay& day(const StatinoMonth& m, const QString& date)
    {
        for (const StatinoDay& d : m.days)
            if (d.date == date) return d;
        throw std::runtime_error("no such day");
    }
};

} // namespace

TEST(Statino, DaysServicesTravelAndPerDiem)
{
    StatinoFixture f;
    const StatinoMonth m = StatinoLookups::statino(f.store, "p1", "2024-05");
    // Every day of the month is listed, with or without entries, hence 31 for May.
    ASSERT_EQ(m.days.size(), 31);
    // The label is taken from the paycheck lookup, so the day's text is compared with the planned
    // service rather than with a copy of its full wording. An empty list would give an empty label
    // and fail the next check.
    const QString hems = PaycheckLookups::plannedServices(f.store, "p1", "2024-05-02").value(0).label;
    EXPECT_TRUE(hems.startsWith("HEMS"));
    struct Case {
        const char* date;
        bool inService;
        QString services;
        bool perDiem;
    };
    const Case cases[] = {
        {"2024-05-01", false, "", false},
        {"2024-05-02", true, hems, false},       // switched off by hand
        {"2024-05-03", false, "", false},        // the only roster skipped
        {"2024-05-04", false, "Viaggio", true},  // travelling without a service
        {"2024-05-07", false, "", true},         // switched on by hand
        {"2024-05-08", false, "", false},        // the text "true" is no override
        {"2024-05-20", false, "", false},        // a trip alone makes no travel day
    };
    for (const Case& c : cases) {
        const StatinoDay& d = StatinoFixture::day(m, c.date);
        EXPECT_EQ(d.inService, c.inService) << c.date;
        EXPECT_EQ(d.services, c.services) << c.date;
        EXPECT_EQ(d.perDiem, c.perDiem) << c.date;
    }
    // Only 2 May counts: the roster of 3 May is skipped, and travelling on 4 May is no service.
    EXPECT_EQ(m.serviceDays(), 1);
    // The two per-diems are 4 May, given by the travelling state, and 7 May, switched on by hand.
    // The service on 2 May adds none because its switch is false.
    EXPECT_EQ(m.diarie(), 2);
    EXPECT_EQ(StatinoFixture::day(m, "2024-05-06").notes, "Hangar");
    EXPECT_EQ(StatinoFixture::day(m, "2024-05-20").notes, "Milano → Bolzano");
    EXPECT_EQ(StatinoFixture::day(m, "2024-05-21").notes, ""); // only on the day the trip leaves
}

TEST(Statino, CostsKilometresAllowancesAndTheirOrder)
{
    StatinoFixture f;
    const StatinoMonth m = StatinoLookups::statino(f.store, "p1", "2024-05");
    QStringList rows;
    for (const StatinoCost& c : m.costs) {
        // A missing number is written as "-", which keeps it distinct from a real 0 in the
        // compared rows.
        const auto n = [](const std::optional<double>& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        rows << c.date + u'|' + c.description + u'|' + n(c.amount) + u'|' + n(c.km) + u'|' + n(c.kmAmount) + u'|' + c.note;
    }
    // Rows go by date, and within 6 May the cost comes before the drives. The typed "7,5" is read
    // with a decimal comma, the 120 km are paid at the default rate of 0.5, giving 60, and a drive
    // without places still gets a row with just the word for a trip.
    EXPECT_EQ(rows, (QStringList{
                        "2024-05-06|Parking|7.5|-|-|Ricevuta",
                        "2024-05-06|Viaggio Trento > Bolzano|-|120|60|",
                        "2024-05-06|Viaggio|-|-|-|",
                        "2024-05-20|Viaggio Milano > Bolzano|-|-|150|Indennità di viaggio",
                        "2024-05-20|Spesa (Milano > Bolzano)|20|-|-|",
                        "|Headset|30|-|-|", // the month's own costs come after every dated row
                    }));
    // Costs are 7.5 + 20 + 30 = 57.5. The kilometre total is money, not distance: 60 for the drive
    // plus the 150 allowance makes 210, and both together 267.5.
    EXPECT_DOUBLE_EQ(m.costTotal(), 57.5);
    EXPECT_DOUBLE_EQ(m.kmTotal(), 210);
    EXPECT_DOUBLE_EQ(m.total(), 267.5);
    // The car of the drive, not the first by plate.
    ASSERT_TRUE(m.vehicle);
    EXPECT_EQ(m.vehicle->plate, "ZZ999ZZ");
}

TEST(Statino, KmRateTrainingRowsAndNoPaycheck)
{
    StatinoFixture f;
    // The rate may be typed with a comma. At 0.25 the same 120 km give 30 instead of 60.
    f.put("settings", "settings", {{"kmRate", "0,25"}});
    StatinoMonth m = StatinoLookups::statino(f.store, "p1", "2024-05");
    EXPECT_DOUBLE_EQ(m.kmRate, 0.25);
    // The fallback of -1 turns a missing amount into a failed comparison instead of an exception.
    EXPECT_DOUBLE_EQ(m.costs[1].kmAmount.value_or(-1), 30);
    ASSERT_EQ(m.training.size(), 2); // the row without a date is dropped
    // Both rows have the same date, and "a" comes before "b" although it was stored after it.
    EXPECT_EQ(m.training[0].key, "a");
    // The stored category "?" is unknown and is read as tri.
    EXPECT_EQ(m.training[0].category, TngCategory::tri);
    EXPECT_FALSE(m.training[0].minutes);
    // The stored 89.6 minutes are rounded to the whole 90, and the sum per category below uses the
    // rounded value.
    EXPECT_EQ(m.training[1].minutes, 90);
    EXPECT_EQ(m.tngMinutes(TngCategory::fi), 90);
    // Text that is no number falls back to the default rate of 0.5.
    f.put("settings", "settings", {{"kmRate", "fast"}});
    EXPECT_DOUBLE_EQ(StatinoLookups::kmRate(f.store), 0.5);

    // June has no paycheck: the roster, the day states and the desk's trips alone.
    f.shift("act-1", "2024-06-03", "day", {"p1"});
    f.put("trip", "trip-3", {{"userId", "p1"}, {"date", "2024-06-10"}, {"status", "accepted"}});
    m = StatinoLookups::statino(f.store, "p1", "2024-06");
    EXPECT_FALSE(m.paycheck);
    EXPECT_EQ(m.serviceDays(), 1);
    EXPECT_TRUE(m.costs.isEmpty()); // a trip without an allowance or costs adds no row
    EXPECT_TRUE(m.training.isEmpty());
    ASSERT_TRUE(m.vehicle);
    EXPECT_EQ(m.vehicle->plate, "AA111AA"); // no drive: the first vehicle by plate
}

TEST(Statino, TrainingRowsRoundTrip)
{
    // Every member is set, so a field lost in either direction breaks the equality. The key is not
    // part of the JSON and has to be handed in again when reading.
    const TngRow row{.key = "k", .date = "2024-05-01", .type = "OPC", .applicant = "Rossi", .category = TngCategory::gi, .minutes = 75, .dutyId = "d1"};
    EXPECT_EQ(TngRow::fromJson("k", Json(row.toJson())), row);
    const TngRow bare{.key = "k", .date = "2024-05-01"};
    const JsonObject o = bare.toJson();
    // Unset minutes and an empty duty id are left out of the JSON rather than written as null or
    // empty.
    EXPECT_FALSE(o.contains("min"));
    EXPECT_FALSE(o.contains("dutyId"));
    EXPECT_FALSE(TngRow::fromJson("k", Json("2024-05-01")));
    // A row needs an object with a text date; a bare string or a numeric date gives no row at all.
    EXPECT_FALSE(TngRow::fromJson("k", Json(JsonObject{{"date", 5}})));
}

TEST(Statino, SuggestsTrainingGivenOnTheMonthsMissions)
{
    StatinoFixture f;
    // This trainee has a form name and the next one has not, so the applicant text shows both
    // outcomes: the form name where set, otherwise first and last name.
    f.person("p2", "Bruno", "Allievo", {"pilot"}, {{"formName", "ALLIEVO Bruno"}});
    f.person("p3", "Carla", "Verdi", {"pilot"});
    f.put("helicopter", "h1", {{"registration", "I-ABCD"}, {"model", "AW169"}});
    // The extra fields are taken by value, so the lambda can add the common ones and the roles to
    // its own copy before storing it.
    const auto duty = [&f](const QString& id, const QString& date, const JsonObject& roles, JsonObject more = {}) {
        more["activityId"] = "act-training";
        more["date"] = toJson(date);
        more["createdAt"] = toJson(date + "T08:00:00Z");
        for (const auto& r : roles) more[r.key()] = r.value();
        f.put("duty", id, more);
    };
    // The later duty is stored first, so the expected order of the offers can only come from
    // sorting by date.
    duty("dt-late", "2024-05-20", {{"training.role.p1", "examiner"}, {"training.role.p2", "trainee"}});
    // The role of "ghost" belongs to no stored person and must not show up among the applicants.
    duty("dt-early", "2024-05-12",
         {{"training.role.p1", "instructor"}, {"training.role.p2", "trainee"}, {"training.role.p3", "trainee"}, {"training.role.ghost", "trainee"}},
         {{"training.kind", "TRPC"}, {"helicopterId", "h1"}});
    // The next three duties must not be offered: here the person is the trainee, then comes a duty
    // in June, then one already taken into a training row. The last is recognised by its duty id,
    // as the dates no longer agree.
    duty("dt-trainee", "2024-05-13", {{"training.role.p1", "trainee"}});
    duty("dt-june", "2024-06-01", {{"training.role.p1", "instructor"}});
    duty("dt-taken", "2024-05-14", {{"training.role.p1", "instructor"}});
    f.put("paycheck", Paycheck::idFor("p1", "2024-05"),
          {{"tng.x", JsonObject{{"date", "2024-05-30"}, {"dutyId", "dt-taken"}}}}); // its date was changed by hand
    // The minutes are found from the duty to its form and from the form to its legs. Leg 1 gives
    // 09:00 to 10:15, so 75; leg 2 has no block-on time and adds nothing.
    f.put("form", "ofp-1", {{"formType", "ofp"}, {"dutyId", "dt-early"}});
    f.put("leg", "leg-1", {{"flightId", "ofp-1"}, {"index", 0}, {"blockOff", "09:00"}, {"blockOn", "10:15"}});
    f.put("leg", "leg-2", {{"flightId", "ofp-1"}, {"index", 1}, {"blockOff", "11:00"}});

    const QList<TngRow> offers = StatinoLookups::suggestedTng(f.store, "p1", "2024-05");
    ASSERT_EQ(offers.size(), 2);
    EXPECT_EQ(offers[0].dutyId, "dt-early");
    EXPECT_EQ(offers[0].date, "2024-05-12");
    EXPECT_EQ(offers[0].type, "TRPC - AW169");
    EXPECT_EQ(offers[0].applicant, "ALLIEVO Bruno, Carla Verdi");
    EXPECT_EQ(offers[0].category, TngCategory::tri);
    EXPECT_EQ(offers[0].minutes, 75);
    EXPECT_TRUE(offers[0].key.startsWith("duty-"));
    EXPECT_EQ(offers[1].dutyId, "dt-late");
    // Without a training kind and a helicopter the type is the plain word, and without legs the
    // minutes stay unset rather than 0.
    EXPECT_EQ(offers[1].type, "Training");
    EXPECT_FALSE(offers[1].minutes);
    // The key is the same for the duty on every call.
    EXPECT_EQ(StatinoLookups::suggestedTng(f.store, "p1", "2024-05")[0].key, offers[0].key);
    EXPECT_NE(offers[0].key, offers[1].key);
}
