#include "support/duty_fixture.h"

#include "flight/flight_log.h"
#include "flight/leg_link.h"
#include "model/lookups.h"
#include "operations/ofp_flights.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);

} // namespace

TEST(OfpFlights, ANewFlightGetsItsFirstLegAndEachLegFollowsTheLastOne)
{
    DutyFixture f;
    f.put("duty", "d1", {{"date", "2024-05-01"}});
    const QString flight = OfpFlights::newFlight(f.store, f.dutyView("d1"), kNow);
    const SyncRecord& form = *f.store.get(flight);
    EXPECT_EQ(form.str("formType"), QStringLiteral("ofp"));
    EXPECT_TRUE(form.has("helicopterId") == false) << "a duty without a helicopter gives null";
    const QList<Leg> legs = Lookups::legsOf(f.store, flight);
    ASSERT_EQ(legs.size(), 1);
    EXPECT_EQ(legs.front().index(), 1);
    EXPECT_FALSE(legs.front().record().has("from"));

    struct Case {
        const char* name;
        JsonObject last;
        std::optional<QString> from;
        std::optional<QString> to;
        std::optional<QString> lid;
    } cases[] = {
        {"after A to B", {{"from", "A"}, {"to", "B"}, {"lid", "17"}}, "B", "A", "18"},
        {"after only a destination", {{"to", "B"}, {"lid", "A17"}}, "B", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        f.put("leg", legs.front().id(), c.last);
        if (!c.last.contains("from")) f.put("leg", legs.front().id(), {{"from", Json()}});
        const QString id = OfpFlights::addLeg(f.store, f.dutyView("d1"), flight, kNow);
        const Leg leg(*f.store.get(id));
        EXPECT_EQ(leg.index(), 2) << c.name;
        EXPECT_EQ(leg.record().str("from"), c.from) << c.name;
        EXPECT_EQ(leg.record().str("to"), c.to) << c.name;
        EXPECT_EQ(leg.record().str("lid"), c.lid) << c.name;
        EXPECT_EQ(leg.flightId(), flight) << c.name;
        f.store.remove("leg", id);
    }
}

// A recording goes into the duty's last leg only while nothing at all is written there: any one
// value, a take-off time alone included, makes the leg taken and the recording gets a new one.
TEST(OfpFlights, ARecordingFillsTheLastLegOnlyWhileItIsBlank)
{
    struct Case {
        const char* what;
        JsonObject last;
        bool reused;
    };
    const Case cases[] = {
        {"a blank leg", {}, true},
        {"only a take-off time", {{"takeoff", "09:10"}}, false},
        {"only a block-off time", {{"blockOff", "09:05"}}, false},
        {"only a departure", {{"from", "BASE"}}, false},
        {"only a destination", {{"to", "HOSP"}}, false},
        {"another recording's leg", {{"flightLogId", "flightLog:other"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DutyFixture f;
        f.put("duty", "d1", {{"date", "2024-05-01"}});
        const QString flight = OfpFlights::newFlight(f.store, f.dutyView("d1"), kNow);
        const QString first = Lookups::legsOf(f.store, flight).front().id();
        if (!c.last.empty()) f.put("leg", first, c.last);
        f.put("flightLog", "flightLog:r1", {{"date", "2024-05-01"}});
        const std::optional<QString> leg =
            OfpFlights::registerRecording(f.store, f.dutyView("d1"), FlightLog(*f.store.get("flightLog:r1")), kNow);
        ASSERT_TRUE(leg);
        EXPECT_EQ(*leg == first, c.reused);
        EXPECT_EQ(Lookups::legsOf(f.store, flight).size(), c.reused ? 1 : 2);
    }
}

// The leg a recording fills is in step with its link from the start: nothing is left for the
// first screen that shows it to write (a fresh device wrote the fuel after the flight on
// every leg it showed).
TEST(OfpFlights, ARegisteredRecordingsLegHoldsTheFuelItsLinkFollows)
{
    struct Case {
        const char* what;
        bool engineOff;
        std::optional<double> fobEnd;
    };
    // 1000 kg at engine on; 120 kg/h on the ground and 360 kg/h in flight give 770 at engine off.
    const Case cases[] = {
        {"a whole flight", true, 770},
        {"a flight still under way", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DutyFixture f;
        f.put("heliType", "t1", {{"name", "Test type"}, {"burnGround", 120}, {"burnFlight", 360}});
        f.put("helicopter", "h1", {{"registration", "I-ABCD"}, {"typeId", "t1"}});
        f.put("duty", "d1", {{"date", "2024-05-01"}});
        JsonObject log{{"helicopterId", "h1"},
                       {"fuelStart", 1000},
                       {"t.engineOn", "2024-05-01T08:00:00.000Z"},
                       {"t.takeoff", "2024-05-01T08:05:00.000Z"},
                       {"t.landing", "2024-05-01T08:40:00.000Z"}};
        if (c.engineOff) log["t.engineOff"] = "2024-05-01T08:45:00.000Z";
        f.put("flightLog", "flightLog:r1", log);
        const std::optional<QString> id =
            OfpFlights::registerRecording(f.store, f.dutyView("d1"), FlightLog(*f.store.get("flightLog:r1")), kNow);
        ASSERT_TRUE(id);
        const Leg leg = *Lookups::leg(f.store, *id);
        EXPECT_EQ(leg.fob(), 1000);
        EXPECT_EQ(leg.fobEnd(), c.fobEnd);
        EXPECT_FALSE(LegLink::syncPatch(f.store, leg)) << "nothing left out of step";
    }
}
