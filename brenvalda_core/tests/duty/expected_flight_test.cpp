/*
 * Checks which flight a person is expected to fly next, and which taskings of a helicopter belong
 * to a day, wait or lie before it. The first three tests start from a roster entry whose preset
 * route gives a list of places; the number passed to of() picks a pair of neighbours in that list.
 * They then put stronger sources on top, a duty's tasking and an open leg, and expect the answer
 * to change and to fall back. The last test builds its own taskings for one helicopter and
 * compares the ids and their order.
 */
#include "duty/expected_flight.h"
#include "support/flight_plan_fixture.h"
#include "model/ids.h"
#include "util/dates.h"

#include <gtest/gtest.h>

namespace {

// Noon of 1 May 2024 in the company's zone.
const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), localZone());

// The name and via keys are written just when they are set, so a plain point is stored as lat and
// lon alone.
JsonObject point(double lat, double lon, const char* name = "", bool via = false)
{
    JsonObject p{{"lat", lat}, {"lon", lon}};
    if (*name) p["name"] = name;
    if (via) p["via"] = true;
    return p;
}

// Base Bari and the route A, X, B give anna the places Bari, A, B on 1 May: X is a via point and
// drops out. Tests that put a record again under the same id rely on the earlier fields staying.
struct ExpectedFixture : FlightPlanFixture {
    ExpectedFixture()
    {
        put("base", "b1", {{"name", "Bari"}});
        put("activity", "a1", {{"name", "HEMS"}, {"baseId", "b1"}});
        put("roster", Ids::roster("a1", "2024-05-01", "day"),
            {{"activityId", "a1"}, {"baseId", "b1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.anna", true},
             {"routeId", "presetRoute:r1"}});
        put("presetRoute", "presetRoute:r1",
            {{"name", "Day route"}, {"points", JsonArray{point(41, 16, "A"), point(41.2, 16.2, "X", true), point(41.5, 16.5, "B")}}});
    }
};

// Passing std::nullopt as the destination describes a flight whose end is not known, which differs
// from having no expected flight at all.
std::optional<ExpectedFlight> flight(const char* from, std::optional<const char*> to)
{
    return ExpectedFlight{{from}, to ? std::optional<ExpectedPlace>(ExpectedPlace{*to}) : std::nullopt};
}

} // namespace

TEST(ExpectedFlightTest, RosterRouteTaskingAndOpenLeg)
{
    ExpectedFixture f;
    // With the places Bari, A, B, number 0 gives Bari to A and number 1 gives A to B. Number 2
    // would start at B with nowhere left to go, so there is no flight.
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 0, noon), flight("Bari", "A")) << "the base heads the place list";
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 1, noon), flight("A", "B")) << "fly-over points are no places";
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 2, noon), std::nullopt);
    EXPECT_EQ(ExpectedFlight::of(f.store, "bruno", 0, noon), std::nullopt) << "neither rostered nor on a duty";

    // A duty with a helicopter and its active tasking comes before the roster's route.
    f.duty("d1", "2024-05-01", {{CrewRole::commander, "anna"}}, {{"helicopterId", "h1"}, {"activityId", "a1"}, {"baseId", "b1"}});
    f.put("tasking", "tasking:t1",
          {{"helicopterId", "h1"}, {"status", "active"}, {"sentAt", "2024-05-01T06:00:00.000Z"},
           {"points", JsonArray{point(41.9, 12.5)}}});
    // The tasking's point has no name, so its position stands in: 0.9 degrees are 54.0 minutes and
    // 0.5 degrees are 30.0, hence N4154.0 E01230.0. The duty's base still heads the list.
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 0, noon), flight("Bari", "N4154.0 E01230.0"));

    // An open leg of the newest OFP flight wins over the tasking.
    f.flight("f1", "d1", "2024-05-01T07:00:00.000Z");
    f.put("landingSite", "s1", {{"name", "Ospedale"}, {"code", "OSP"}, {"lat", 41}, {"lon", 16}});
    // The leg has a departure and no times. Its text " ospedale " finds the landing site despite
    // the spaces and lower case, and the site's code OSP is what the flight shows.
    f.leg("L1", "f1", "d1", 1, {"", "", "", ""}, {{"from", " ospedale "}});
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 0, noon), flight("OSP", std::nullopt));
    // A landing time closes the leg, so it no longer decides and the tasking's flight comes back.
    f.put("leg", "L1", {{"landing", "10:00"}});
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 0, noon), flight("Bari", "N4154.0 E01230.0"));
}

TEST(ExpectedFlightTest, TheDutyDayIsTheDefaultHoursWhateverTheSetting)
{
    ExpectedFixture f;
    const QDateTime seven(QDate(2024, 5, 1), QTime(7, 0), localZone());
    // If this setting counted, 07:00 would already belong to 1 May and find the roster. The day
    // starts at 08:00 here, so the same store gives nothing at 07:00 and Bari to A an hour later.
    f.put("settings", "settings", {{"dayStartHour", 6}});
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 0, seven), std::nullopt) << "before 08:00 the day is still 30 April";
    const QDateTime eight(QDate(2024, 5, 1), QTime(8, 0), localZone());
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 0, eight), flight("Bari", "A"));
}

TEST(ExpectedFlightTest, RoutesWithoutBase)
{
    ExpectedFixture f;
    // No base has the id "none", so the list starts with the route itself. The activity still
    // names b1, but it does not step in. The roster's route and p.anna come from the fixture's
    // earlier put.
    f.put("roster", Ids::roster("a1", "2024-05-01", "day"), {{"baseId", "none"}});
    f.put("presetRoute", "presetRoute:r1", {{"points", JsonArray{point(41, 16, "A"), point(41.5, 16.5, "B")}}});
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 0, noon), flight("A", "B"));
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 1, noon), std::nullopt);
    f.put("presetRoute", "presetRoute:r1", {{"points", JsonArray{point(41, 16, "A")}}});
    // A route with a single place has no pair to pick from. It gives an open flight from A, even
    // for number 3, where the two-place route above already ended at number 1.
    EXPECT_EQ(ExpectedFlight::of(f.store, "anna", 3, noon), flight("A", std::nullopt));
}

TEST(ExpectedFlightsTest, TaskingsOfTheDayWaitingAndBefore)
{
    FlightPlanFixture f;
    // Sets helicopter h1 on each tasking, so that t-other, stored directly with h2, is the one the
    // helicopter filter has to leave out.
    const auto tasking = [&f](const char* id, JsonObject fields) {
        fields["helicopterId"] = "h1";
        f.put("tasking", id, fields);
    };
    tasking("t-today", {{"plannedAt", "2024-05-01T09:00:00.000Z"}, {"legIds", JsonArray{"L1", "L2"}}});
    // A cancelled tasking stays on its day when it was closed by a replacement; t-cancelled,
    // without closedBy, drops out. This one has no planned time, so sentAt places it on the day.
    tasking("t-replaced", {{"status", "cancelled"}, {"closedBy", "replaced"}, {"sentAt", "2024-05-01T05:00:00.000Z"}});
    tasking("t-cancelled", {{"status", "cancelled"}, {"plannedAt", "2024-05-01T07:00:00.000Z"}});
    tasking("t-tomorrow", {{"plannedAt", "2024-05-02T08:00:00.000Z"}});
    tasking("t-old", {{"plannedAt", "2024-04-20T08:00:00.000Z"}});
    tasking("t-older", {{"sentAt", "2024-04-10T08:00:00.000Z"}});
    // Without a planned or a sent time it belongs to no day and appears in none of the three
    // lists.
    tasking("t-timeless", {});
    f.put("tasking", "t-other", {{"helicopterId", "h2"}, {"plannedAt", "2024-05-01T09:00:00.000Z"}});
    f.put("flightLog", "flightLog:r1", {{"t.takeoff", "2024-05-01T09:05:00.000Z"}});
    f.put("leg", "L1", {{"flightLogId", "flightLog:r1"}});
    f.put("leg", "L2", {{"flightLogId", "flightLog:r1"}});

    const auto ids = [](const QList<ExpectedEntry>& entries) {
        QStringList out;
        for (const auto& e : entries) out.append(e.tasking.id());
        return out;
    };
    // The day runs forward in time, 05:00 before 09:00, while before() below runs backwards from
    // 20 April to 10 April.
    EXPECT_EQ(ids(ExpectedFlights::onDay(f.store, "2024-05-01", "h1")), (QStringList{"t-replaced", "t-today"}));
    EXPECT_EQ(ids(ExpectedFlights::of(f.store, "2024-05-01", "h1", noon)), (QStringList{"t-replaced", "t-today", "t-tomorrow"}))
        << "tomorrow's tasking is still waiting";
    EXPECT_EQ(ids(ExpectedFlights::before(f.store, "2024-05-01", "h1")), (QStringList{"t-old", "t-older"}));
    const QList<ExpectedEntry> today = ExpectedFlights::onDay(f.store, "2024-05-01", "h1");
    // Stops the test before today[1] is read from a list that is too short.
    ASSERT_GT(today.size(), 1);
    ASSERT_EQ(today[1].logs.size(), 1u) << "two legs of one recording give it once";
    EXPECT_EQ(today[1].logs[0].id(), "flightLog:r1");
}
