/*
 * Checks which helicopter flies each leg of a line flight, how many seats that leaves, and what is
 * reported when bookings do not fit. The helicopter of a leg can come from the flight, a switch at
 * the terminal, the crew's duty or the line's roster, and these tests fix which source wins.
 * LineSeating walks the legs and takes the smallest cabin, while the swap issues compare bookings
 * with the flight's own maxPax. Several tests patch the same flight step by step, and since the
 * store's clock stamps each patch, the order of those calls is part of what is tested.
 */
#include "line/line_swap.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

TEST(LineSeatProblems, EachFlightGivesOneLineForWhatIsWrong)
{
    // With leg counts, the fullest leg decides: 8 on 6 seats is 2 too many. Without them, adults
    // and children are added and infants left out: 5 + 2 = 7, so 1 too many despite 3 infants. A
    // seat flag is a problem even with nobody overbooked, and follows the count when both apply.
    // Cancelled and flown flights report nothing.
    struct Case {
        const char* name;
        JsonObject fields;
        int overbooked;
        const char* text;
    } cases[] = {
        {"busiest leg over", {{"maxPax", 6}, {"legSeats", JsonArray{4, 8, 5}}}, 2, "2 passengers too many: 8 booked on 6 seats"},
        {"booked counts over", {{"maxPax", 6}, {"bookedAdults", 5}, {"bookedChildren", 2}, {"bookedInfants", 3}}, 1,
         "1 passenger too many: 7 booked on 6 seats"},
        {"a seat flag only", {{"maxPax", 6}, {"seatsFlag", "X"}}, 0, "X"},
        {"both", {{"maxPax", 6}, {"bookedAdults", 7}, {"seatsFlag", "X"}}, 1, "1 passenger too many: 7 booked on 6 seats. X"},
        {"cancelled", {{"maxPax", 6}, {"bookedAdults", 7}, {"seatsFlag", "X"}, {"status", "cancelled"}}, 0, ""},
        {"flown", {{"maxPax", 2}, {"legSeats", JsonArray{5}}, {"status", "flown"}}, 0, ""},
        {"negative leg counts", {{"maxPax", 0}, {"legSeats", JsonArray{-3}}}, 0, ""},
        {"exactly full", {{"maxPax", 4}, {"legSeats", JsonArray{4, 1}}}, 0, ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own store, otherwise the flights of earlier cases would add issues.
        LineFixture fx;
        JsonObject fields = c.fields;
        fields["departAt"] = lineUtc(2026, 6, 1, 10, 0);
        fx.flight("lineFlight:1", fields);
        // This flight is badly overbooked but leaves the day before the start given to swapIssues,
        // so it must not appear; if it did, the expected counts of none and one would fail.
        fx.flight("lineFlight:past", {{"departAt", lineUtc(2026, 5, 31, 10, 0)}, {"maxPax", 1}, {"bookedAdults", 9}});
        EXPECT_EQ(LineFlightSwap::overbooked(fx.flightView("lineFlight:1")), c.overbooked) << c.name;
        const QList<SwapIssue> issues = LineSwapLookups::swapIssues(fx.store, QDateTime(QDate(2026, 6, 1), QTime(0, 0), localZone()));
        if (QString(c.text).isEmpty()) {
            EXPECT_TRUE(issues.isEmpty()) << c.name;
        } else {
            // Stops the test here when the list is empty, as front() below needs an entry.
            ASSERT_EQ(issues.size(), 1) << c.name;
            EXPECT_EQ(issues.front().text(), c.text) << c.name;
        }
    }
}

TEST(LineSeatingOfFlight, TheSmallestCabinOfTheLegHelicoptersSetsTheSeats)
{
    LineFixture fx;
    fx.helicopter("h6", "I-SIX", 6);
    fx.helicopter("h4", "I-FOUR", 4);
    fx.helicopter("h0", "I-NONE", 0);
    // The fields are taken by value so that the departure and the two-leg route can be added to
    // each case's own copy.
    const auto seatingOf = [&](JsonObject fields) {
        fields["departAt"] = lineUtc(2026, 6, 1, 10, 0);
        fields["route"] = "short";
        fx.flight("lineFlight:x", fields);
        return LineSeating::of(fx.store, fx.flightView("lineFlight:x"));
    };
    // The keys of legHeli are leg numbers as text, counted from 0. Leg 0 keeps the flight's h6 and
    // leg 1 gets h4, so the seats are the smaller of 6 and 4.
    const LineSeating mixed = seatingOf({{"helicopterId", "h6"}, {"legHeli", JsonObject{{"1", "h4"}}}});
    // The brackets around the list are needed: without them the macro would take the comma inside
    // the braces as the start of another argument.
    EXPECT_EQ(mixed.helicopterIds, (QStringList{"h6", "h4"}));
    EXPECT_EQ(mixed.maxPax, 4);
    EXPECT_FALSE(mixed.problem);

    // Leg 0 has six seats, but leg 1 has no helicopter. One unknown leg makes the seats of the
    // whole flight unknown, and its place in the list is kept with an empty id.
    const LineSeating secondLegless = seatingOf({{"helicopterId", nullptr}, {"legHeli", JsonObject{{"0", "h6"}}}});
    EXPECT_EQ(secondLegless.helicopterIds, (QStringList{"h6", ""}));
    EXPECT_FALSE(secondLegless.maxPax);
    EXPECT_EQ(secondLegless.problem, "No helicopter is set for this flight, so its seats are not known.");

    // Both legs have a problem here: h0 has no seats and leg 1 has no helicopter. The message of
    // the earlier leg is kept, yet the walk goes on, so both legs are still listed.
    const LineSeating firstProblemCounts = seatingOf({{"legHeli", JsonObject{{"0", "h0"}}}});
    EXPECT_EQ(firstProblemCounts.problem,
              "I-NONE has no seat configuration yet: set it up under the helicopter (mass & balance), the seats are not guessed.");
    EXPECT_EQ(firstProblemCounts.helicopterIds, (QStringList{"h0", ""}));
}

TEST(LineSeatingOfFlight, ALongRouteIsWalkedForTwentyLegsAtMost)
{
    LineFixture fx;
    fx.helicopter("h6", "I-SIX", 6);
    JsonArray stops;
    // 25 stops make 24 legs, four more than the walk covers.
    for (int i = 0; i < 25; ++i) stops.push_back(toJson(QStringLiteral("s%1").arg(i)));
    fx.flight("lineFlight:long", {{"departAt", lineUtc(2026, 6, 1, 10, 0)}, {"helicopterId", "h6"}, {"route", "type-9"},
                                  {"routeType", JsonObject{{"name", "Tour"}, {"stops", stops}}}});
    const LineSeating s = LineSeating::of(fx.store, fx.flightView("lineFlight:long"));
    EXPECT_EQ(s.helicopterIds.size(), 20);
    EXPECT_EQ(s.maxPax, 6);
}

TEST(LegHelicopterChoice, TheLatestStampWinsWhoeverMadeIt)
{
    LineFixture fx;
    for (const char* h : {"H1", "H2", "H3", "H4"}) fx.helicopter(h, h, 4);
    // Stamps follow the store's clock: later patches carry later stamps.
    fx.flight("lineFlight:1", {{"departAt", lineUtc(2026, 6, 1, 10, 0)}, {"route", "short"}, {"helicopterId", "H1"}});
    // No helicopter "nobody" is stored, so that entry is passed over and leg 0 falls back to H1,
    // although the map is stamped later than the flight's own choice.
    fx.store.patch("lineFlight", "lineFlight:1", FieldChanges{{"legHeli", JsonObject{{"1", "H2"}, {"0", "nobody"}}}});
    const LineFlight f = fx.flightView("lineFlight:1");
    const LegHelicopter leg0 = LineHelicopterLookups::legHelicopter(fx.store, f, 0);
    const LegHelicopter leg1 = LineHelicopterLookups::legHelicopter(fx.store, f, 1);
    EXPECT_EQ(leg0.helicopterId, "H1");
    EXPECT_EQ(leg0.source, LegHeliSource::flight);
    EXPECT_EQ(leg1.helicopterId, "H2");
    EXPECT_EQ(leg1.source, LegHeliSource::terminal);
    EXPECT_TRUE(leg1.changedAt());
    EXPECT_EQ(label(leg1.source), "Switched at the terminal");

    // The crew's duty for leg 0, set after the terminal's switch, wins for leg 0.
    fx.put("tasking", "tasking:1", {{"legIds", JsonArray{"leg:0"}}});
    fx.store.patch("lineFlight", "lineFlight:1", FieldChanges{{"taskingId", "tasking:1"}});
    // The lookup runs from the flight's taskingId to the tasking, through its legIds to leg:0 and
    // by dutyId to this duty. Leg 1 has no entry in legIds.
    fx.duty("duty:1", "act", "2026-06-01", "day", {{"helicopterId", "H3"}});
    fx.put("leg", "leg:0", {{"dutyId", "duty:1"}});
    EXPECT_EQ(LineHelicopterLookups::legHelicopter(fx.store, fx.flightView("lineFlight:1"), 0).source, LegHeliSource::duty);
    EXPECT_EQ(LineHelicopterLookups::legHelicopter(fx.store, fx.flightView("lineFlight:1"), 0).helicopterId, "H3");

    // A later switch of leg 0 at the terminal restamps the whole map.
    fx.store.patch("lineFlight", "lineFlight:1", FieldChanges{{"legHeli", JsonObject{{"1", "H2"}, {"0", "H4"}}}});
    // The whole map carries one stamp, now later than the duty's, so the terminal wins leg 0 back,
    // while leg 1 gets H2 again as before.
    EXPECT_EQ(LineHelicopterLookups::legHelicopter(fx.store, fx.flightView("lineFlight:1"), 0).helicopterId, "H4");
    EXPECT_EQ(LineHelicopterLookups::legHelicopter(fx.store, fx.flightView("lineFlight:1"), 1).helicopterId, "H2");

    // An unknown helicopter gives no id, but the source still reads as the flight.
    fx.flight("lineFlight:none", {{"departAt", lineUtc(2026, 6, 1, 10, 0)}, {"helicopterId", "ghost"}});
    const LegHelicopter none = LineHelicopterLookups::legHelicopter(fx.store, fx.flightView("lineFlight:none"), 0);
    EXPECT_FALSE(none.helicopterId);
    EXPECT_EQ(none.source, LegHeliSource::flight);
    EXPECT_FALSE(LineHelicopterLookups::legDefinition(fx.store, fx.flightView("lineFlight:none"), 0, "ghost"));
}

TEST(RosterHelicopterTimesReading, TheLatestChangeNotAfterTheTime)
{
    LineFixture fx;
    const Roster roster(fx.put("roster", "roster:a:2026-06-01:day",
                               {{"helicopterId", "H1"},
                                {"heliAt", JsonObject{{"07:00", "H2"}, {"12:30", "H3"}, {"x", "H9"}, {"15:00", ""}}}}));
    // The key "x" is no time and the 15:00 entry names no helicopter, so both are dropped. This is
    // why H3 still holds at 23:00.
    EXPECT_EQ(RosterHelicopterTimes::helicopterTimes(roster), (QList<HeliTime>{{"07:00", "H2"}, {"12:30", "H3"}}));
    // Before the first change the roster's own helicopter applies; a change counts from its very
    // minute, as 12:30 shows.
    EXPECT_EQ(RosterHelicopterTimes::helicopterAt(roster, "06:59").helicopterId, "H1");
    EXPECT_EQ(RosterHelicopterTimes::helicopterAt(roster, "12:30").helicopterId, "H3");
    EXPECT_EQ(RosterHelicopterTimes::helicopterAt(roster, "23:00").helicopterId, "H3");
}

TEST(LegHelicopterChoice, TheRosterOfTheLineAtTheLegsTimeAndTheCrewsCabinConfiguration)
{
    LineFixture fx;
    fx.lineActivity();
    for (const char* h : {"H1", "H2"}) fx.helicopter(h, h, 4);
    // H1 also has a six-seat cabin, which the crew of leg 0 chose.
    fx.store.patch("helicopter", "H1",
                   FieldChanges{{"configs", JsonArray{LineFixture::cabin("cabin", "Cabin", 4), LineFixture::cabin("six", "Six", 6)}}});
    // The flight names no helicopter and has no tasking yet, so the choice falls to the roster.
    fx.flight("lineFlight:1", {{"departAt", lineUtc(2026, 6, 1, 13, 0)}, {"route", "short"}});
    // The line's roster changes to H2 at 12:30.
    fx.put("roster", Ids::roster("act-line", "2026-06-01", "day"), {{"helicopterId", "H1"}, {"heliAt", JsonObject{{"12:30", "H2"}}}});
    const LegHelicopter fromRoster = LineHelicopterLookups::legHelicopter(fx.store, fx.flightView("lineFlight:1"), 0);
    EXPECT_EQ(fromRoster.helicopterId, "H2");
    EXPECT_EQ(fromRoster.source, LegHeliSource::roster);
    EXPECT_EQ(LineHelicopterLookups::lineFlightBaseId(fx.store, fx.flightView("lineFlight:1")), "base-north");
    EXPECT_EQ(LineHelicopterLookups::lineBases(fx.store).size(), 1);

    fx.put("tasking", "tasking:1", {{"legIds", JsonArray{"leg:0"}}});
    fx.store.patch("lineFlight", "lineFlight:1", FieldChanges{{"taskingId", "tasking:1"}});
    fx.duty("duty:1", "act-line", "2026-06-01", "day", {{"helicopterId", "H1"}, {"heliConfig", "six"}});
    fx.put("leg", "leg:0", {{"dutyId", "duty:1"}});
    const LineFlight f = fx.flightView("lineFlight:1");
    // A missing definition counts as 0 seats, so it fails the comparisons below instead of being
    // dereferenced.
    const auto seatsOf = [](const std::optional<MbDefinition>& d) {
        int n = 0;
        if (d)
            for (const MbStation& s : d->stations()) n += s.kind == MbStationKind::seat;
        return n;
    };
    // The crew's "six" belongs to H1 on leg 0 alone. Asked about H2, the same leg gives that
    // helicopter's own four seats, and leg 1, which has no duty, gives H1's first cabin of four.
    EXPECT_EQ(seatsOf(LineHelicopterLookups::legDefinition(fx.store, f, 0, "H1")), 6);
    EXPECT_EQ(seatsOf(LineHelicopterLookups::legDefinition(fx.store, f, 0, "H2")), 4);
    EXPECT_EQ(seatsOf(LineHelicopterLookups::legDefinition(fx.store, f, 1, "H1")), 4);
    EXPECT_TRUE(LineHelicopterLookups::isLineDuty(fx.store, fx.dutyView("duty:1")));
    // Here the activity's name is what makes duty:2 a line duty, whatever its id suggests.
    fx.put("activity", "act-hems", {{"name", "LINE"}});
    fx.duty("duty:2", "act-hems", "2026-06-01", "day");
    EXPECT_TRUE(LineHelicopterLookups::isLineDuty(fx.store, fx.dutyView("duty:2")));
}
