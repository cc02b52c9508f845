/*
 * Checks the values worked out for a leg from the records around it: night, fuel at the start and
 * passengers on board. Each test fills a FlightPlanFixture with a duty, its flights and legs and
 * the records that can supply a value, then asks LegAuto. Fuel and passenger results carry a
 * LegSource that tells which record answered, and the tests put different numbers in the competing
 * sources to prove their order. After a record is changed the leg is read again through legOf, so
 * the answer reflects the stored change. LegAuto::resolve puts typed values before the computed
 * ones.
 */
#include "line/leg_auto.h"
#include "support/flight_plan_fixture.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// Bari airport, LIBD in the built-in table: 41.14 N, 16.76 E.
constexpr GeoPoint bari{41.1389, 16.7606};

// The lookup result is dereferenced unchecked, so the leg must have been put into the store first.
Leg legOf(FlightPlanFixture& f, const char* id) { return *Lookups::leg(f.store, QString::fromLatin1(id)); }

} // namespace

// The limit lies at 6 degrees below the horizon: a landing at -5.4 is still day, one at -6.2 is
// night. One dark end is enough, as in the leg that takes off at -1 and lands at -7.
TEST(LegAutoNightTest, SunElevationAtThePlaceAndTimeOfTakeOffAndLanding)
{
    struct Case {
        const char* name;
        const char* date;
        const char* from;
        const char* takeoff;
        const char* to;
        const char* landing;
        // Empty means that nothing can be said, which is kept apart from a definite day.
        std::optional<bool> night;
    };
    // Sun elevations at Bari: 21 June 20:10 +2°, 20:30 -1°, 20:45 -3°, 21:10 -7° (CEST);
    // 21 December 16:30 -1°, 16:55 -5.4°, 17:00 -6.2° (CET).
    const Case cases[] = {
        {"summer evening, still light", "2024-06-21", "LIBD", "20:10", "LIBD", "20:30", false},
        {"landing after civil twilight", "2024-06-21", "LIBD", "20:30", "LIBD", "21:10", true},
        {"winter, landing at -6.2 degrees", "2024-12-21", "LIBD", "16:30", "LIBD", "17:00", true},
        {"winter, landing at -5.4 degrees", "2024-12-21", "LIBD", "16:30", "LIBD", "16:55", false},
        {"only the landing known, at -3 degrees", "2024-06-21", "", "", "libd", "20:45", false},
        // 05:45 on the next day is 03:45 UTC after the clocks went forward (sun at -10.7°); the
        // same wall time on the duty's own date would be in daylight.
        {"landing after midnight and the clock change", "2024-03-30", "", "23:50", "LIBD", "05:45", true},
        // Without a block-off the take-off itself is the start, on the duty's own date: 19:00 CET
        // on 30 March is after sunset (-8°), 19:00 CEST on the 31st before it.
        {"take-off without block-off on the duty's date", "2024-03-30", "LIBD", "19:00", "", "", true},
        {"a place that is known nowhere", "2024-06-21", "ZZZZ", "22:00", "ZZZZ", "22:30", std::nullopt},
        {"no times", "2024-06-21", "LIBD", "", "LIBD", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightPlanFixture f;
        // The duty has no base here. With one, a missing take-off place would be filled by the
        // base and the rows with an empty place would test something else.
        f.duty("d1", c.date, {});
        f.flight("f1", "d1", QString::fromLatin1(c.date) + "T06:00:00.000Z");
        // The four times are block-off, take-off, landing and block-on. The outer two stay blank
        // so that the take-off has to open the leg.
        f.leg("L1", "f1", "d1", 1, {"", c.takeoff, c.landing, ""}, {{"from", c.from}, {"to", c.to}});
        EXPECT_EQ(LegAuto::night(f.store, legOf(f, "L1")), c.night);
    }
}

// The three possible sources of a place lie at different coordinates, so the result shows which
// one was used.
TEST(LegAutoNightTest, PlacesFromRecordingSitesAndBase)
{
    FlightPlanFixture f;
    // The base has no coordinates of its own; they come from the airport table through its code,
    // again in lower case.
    f.put("base", "b1", {{"name", "Bari"}, {"icaos", JsonArray{"libd"}}});
    f.put("landingSite", "s1", {{"name", "Ospedale Nord"}, {"lat", 45.0}, {"lon", 9.0}});
    f.put("flightLog", "flightLog:r1",
          {{"p.landing", JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"at", "2024-06-21T18:00:00Z"}}}});
    f.duty("d1", "2024-06-21", {}, {{"baseId", "b1"}});
    f.flight("f1", "d1", "2024-06-21T06:00:00.000Z");
    // The destination differs from the site's name in case and has spaces around it, yet must
    // still match.
    f.leg("L1", "f1", "d1", 1, {"", "22:00", "22:30", ""}, {{"to", " ospedale nord "}, {"flightLogId", "flightLog:r1"}});
    const Leg leg = legOf(f, "L1");
    // The last argument picks the end of the leg: false for the take-off, true for the landing.
    EXPECT_EQ(LegAuto::place(f.store, leg, false), (GeoPoint{41.1389, 16.7606})) << "no take-off place: the base";
    EXPECT_EQ(LegAuto::place(f.store, leg, true), (GeoPoint{46.5, 11.3})) << "the recording's landing place first";
    // Only the link to the recording is cleared. The leg keeps its destination text, so the
    // landing site of that name answers next.
    f.put("leg", "L1", {{"flightLogId", nullptr}});
    EXPECT_EQ(LegAuto::place(f.store, legOf(f, "L1"), true), (GeoPoint{45.0, 9.0}));
    EXPECT_EQ(LegAuto::night(f.store, legOf(f, "L1")), true);
}

// A night value without the nightAuto mark was set by hand and is left alone, even where it
// disagrees with the sun. An automatic value gives a patch only if it would change, and a leg with
// no value gets one.
TEST(LegAutoNightTest, NightPatchOnlyOverAutomaticValues)
{
    struct Case {
        JsonObject fields;
        std::optional<bool> patched;
    };
    const Case cases[] = {
        {{{"night", true}}, std::nullopt},
        {{{"night", false}}, std::nullopt},
        {{{"night", false}, {"nightAuto", true}}, true},
        {{{"night", true}, {"nightAuto", true}}, std::nullopt},
        {{}, true},
    };
    for (const Case& c : cases) {
        FlightPlanFixture f;
        f.duty("d1", "2024-12-21", {});
        f.flight("f1", "d1", "2024-12-21T06:00:00.000Z");
        // A copy, because the row is const and its own fields are still needed for the failure
        // text below.
        JsonObject fields = c.fields;
        fields["from"] = "LIBD";
        fields["to"] = "LIBD";
        // At Bari the sun is already at -6.2 degrees at 17:00 on this date, so the computed answer
        // is night in each row and only the stored fields make the difference.
        f.leg("L1", "f1", "d1", 1, {"17:00", "17:05", "17:45", "17:50"}, fields);
        const auto patch = LegAuto::nightPatch(f.store, legOf(f, "L1"));
        ASSERT_EQ(patch.has_value(), c.patched.has_value()) << JsonText::serializeStd(c.fields);
        if (patch) {
            EXPECT_EQ(*patch->find(u"night"), Json(*c.patched));
            // The patch sets the mark together with the value; without it the next run would take
            // the value for one set by hand.
            EXPECT_EQ(*patch->find(u"nightAuto"), Json(true));
        }
    }
}

// The order is a typed value, the fuel left by the leg before, the leg's own recording, then the
// helicopter's last fuel record. The amounts 700.5, 640, 750 and 900 are all different to show
// which one won.
TEST(LegAutoFuelTest, PreviousLegRecordingThenHelicopterFuel)
{
    FlightPlanFixture f;
    f.put("heliType", "t1", {{"name", "Test"}, {"burnGround", 120}, {"burnFlight", 360}});
    f.put("helicopter", "h1", {{"typeId", "t1"}});
    f.put("fuel", "u1", {{"helicopterId", "h1"}, {"at", "2024-05-01T05:00:00Z"}, {"fobAfter", 900}});
    f.put("flightLog", "flightLog:r2",
          {{"helicopterId", "h1"}, {"fuelStart", 750}, {"t.engineOn", "2024-05-01T09:00:00.000Z"}});
    f.duty("d1", "2024-05-01", {}, {{"helicopterId", "h1"}});
    f.flight("f1", "d1", "2024-05-01T06:00:00.000Z");
    f.leg("L1", "f1", "d1", 1, {"09:00", "09:05", "09:40", "09:45"}, {{"fobEnd", 640}});
    f.leg("L2", "f1", "d1", 2, {"11:00", "11:05", "11:40", "11:45"}, {{"flightLogId", "flightLog:r2"}});
    f.flight("f2", "d1", "2024-05-01T12:00:00.000Z");
    // The first leg of a second flight on the same duty. The leg before it is L2, which has no end
    // fuel, and the 640 of L1 is not carried across it.
    f.leg("L3", "f2", "d1", 1, {"14:00", "14:05", "14:40", "14:45"}, {{"flightLogId", "flightLog:r2"}});

    EXPECT_EQ(LegAuto::fob(f.store, legOf(f, "L1")), (LegFuel{900, LegSource::fuel})) << "the first leg: the helicopter's fuel";
    EXPECT_EQ(LegAuto::fob(f.store, legOf(f, "L2")), (LegFuel{640, LegSource::previous}))
        << "the previous leg's end fuel wins over the recording";
    EXPECT_EQ(LegAuto::fob(f.store, legOf(f, "L3")), (LegFuel{750, LegSource::recorded}))
        << "the leg before has no end fuel: the recording";
    EXPECT_EQ(LegAuto::resolve(f.store, legOf(f, "L2")).fob, 640);
    // Typed as text with a decimal comma, which must read as 700.5.
    f.put("leg", "L2", {{"fob", "700,5"}});
    EXPECT_EQ(LegAuto::resolve(f.store, legOf(f, "L2")).fob, 700.5) << "a typed value wins";
    EXPECT_EQ(label(LegSource::previous), "from the fuel left after the flight before");
    // The leg names no helicopter itself; it comes from the duty.
    EXPECT_EQ(LegAuto::helicopterOf(f.store, legOf(f, "L1")), "h1");
}

// Counts are adults, children, infants. The commander and the guest whose function is co-pilot
// belong to the flight crew and are not counted; that function is matched despite its spaces and
// capitals. An acting role replaces the usual one, which turns the technician and the guest pilot
// into passengers.
TEST(LegAutoPaxTest, MissionPassengersFromMedicalCrewOthersAndPatients)
{
    FlightPlanFixture f;
    f.duty("d1", "2024-05-01", {{CrewRole::commander, "pilot"}, {CrewRole::doctor, "doc"}, {CrewRole::tcm, "tech"}},
           {{"acting.tech", "nurse"},
            {"other.a", JsonObject{{"name", "Guest"}, {"generic", "child"}, {"at", "1"}}},
            {"other.b", JsonObject{{"name", "Pilot friend"}, {"function", " Co-Pilot "}, {"at", "2"}}},
            {"other.c", JsonObject{{"name", "Ann"}, {"generic", "female"}, {"at", "3"}}},
            {"other.d", JsonObject{{"userId", "vet"}, {"function", "pilot"}, {"at", "4"}}},
            {"acting.vet", "doctor"},
            {"other.e", JsonObject{{"name", "Later"}, {"at", "5"}}},
            {"board.s1", JsonObject{{"kind", "embark"}, {"legId", "L2"}, {"members", JsonArray{"other.e"}}, {"at", "x"}}}});
    f.flight("f1", "d1", "2024-05-01T06:00:00.000Z");
    f.leg("L1", "f1", "d1", 1);
    f.leg("L2", "f1", "d1", 2);
    f.put("medicalSummary", "medsum:d1:1", {{"dutyId", "d1"}, {"patientNo", 1}, {"ageYears", 1.5}});
    // The override of 8 wins over the age of 40, so this patient is a child.
    f.put("medicalSummary", "medsum:d1:2", {{"dutyId", "d1"}, {"patientNo", 2}, {"ageYears", 40}, {"ageOverride", 8}});
    const Duty duty = *Lookups::duty(f.store, QStringLiteral("d1"));
    // Doctor and the technician acting as nurse; the guest child; Ann; the pilot acting as doctor;
    // the patients (infant, child by the override). "Later" only boards on L2.
    EXPECT_EQ(LegAuto::missionPax(f.store, duty, "L1"), (LegPax{4, 2, 1, LegSource::mission}));
    EXPECT_EQ(LegAuto::missionPax(f.store, duty, "L2"), (LegPax{5, 2, 1, LegSource::mission}));
    EXPECT_EQ(LegAuto::resolve(f.store, legOf(f, "L1")), (ResolvedLeg{4, 2, 1, std::nullopt}));

    // One typed count, even 0, replaces the whole computed set: the untyped children and infants
    // read 0, not 2 and 1.
    f.put("leg", "L1", {{"paxA", 0}});
    EXPECT_EQ(LegAuto::resolve(f.store, legOf(f, "L1")), (ResolvedLeg{0, 0, 0, std::nullopt}))
        << "any typed count stops the computed ones";

    FlightPlanFixture g;
    g.duty("d2", "2024-05-01", {{CrewRole::doctor, "doc"}});
    g.flight("f2", "d2", "2024-05-01T06:00:00.000Z");
    g.leg("L9", "f2", "d2", 1);
    EXPECT_EQ(LegAuto::pax(g.store, legOf(g, "L9")), (LegPax{1, 0, 0, LegSource::mission}));
    // With the doctor gone nobody is left to count, and the result is empty, not zero.
    g.put("duty", "d2", {{"crew.doctor", nullptr}});
    EXPECT_EQ(LegAuto::pax(g.store, legOf(g, "L9")), std::nullopt);
}

TEST(LegAutoPaxTest, LinePassengersFromTheTerminalOrTheBookings)
{
    FlightPlanFixture f;
    // Stops are counted from 0, so a from of 1 means boarding at the second stop.
    f.duty("d1", "2024-05-01", {}, {{"lpax.lf1.p3", JsonObject{{"off", true}}}, {"lpax.lf1.p4", JsonObject{{"from", 1}}}});
    f.flight("f1", "d1", "2024-05-01T06:00:00.000Z");
    f.leg("L1", "f1", "d1", 1);
    f.leg("L2", "f1", "d1", 2);
    // The tasking ties the legs to the line flight, and their order matters: L1 is the sector from
    // stop 0 to 1, L2 the one after it.
    f.put("tasking", "tasking:t1", {{"legIds", JsonArray{"L1", "L2"}}});
    // The first passenger flies both sectors. The child leaves at stop 1 and is only on L1, the
    // infant boards there and is only on L2. The last entry has no mass and is not counted.
    const JsonArray booked{
        JsonObject{{"s", "p1"}, {"kg", 80}},
        JsonObject{{"s", "p2"}, {"c", "child"}, {"kg", 30}, {"to", 1}},
        JsonObject{{"s", "p3"}, {"kg", 70}},
        JsonObject{{"s", "p4"}, {"c", "infant"}, {"kg", 9}},
        JsonObject{{"s", "bad"}},
    };
    f.put("lineFlight", "lf1", {{"departAt", "2024-05-01T07:00:00.000Z"}, {"taskingId", "tasking:t1"}, {"expectedPax", booked}});

    EXPECT_EQ(LegAuto::pax(f.store, legOf(f, "L1")), (LegPax{1, 1, 0, LegSource::booked}))
        << "p3 is marked off, p4 boards at the second stop";
    EXPECT_EQ(LegAuto::pax(f.store, legOf(f, "L2")), (LegPax{1, 0, 1, LegSource::booked}));

    // The bookings stay on the record, so this also shows that the terminal's list, even when
    // empty, goes before them.
    f.put("lineFlight", "lf1", {{"terminalPax", JsonArray{}}});
    EXPECT_EQ(LegAuto::pax(f.store, legOf(f, "L1")), (LegPax{0, 0, 0, LegSource::terminal}))
        << "the check-in started with nobody: zero, not unknown";
}
