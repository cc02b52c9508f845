/*
 * Checks how much fuel a helicopter has on board at the events of a flight and which text explains
 * the figure. A start fuel comes from the flight itself or from earlier flights and refuellings.
 * From there it is burned down event by event, by flight rate in the air and by ground rate
 * otherwise, until a typed value takes over. The tests share a store with three helicopters that
 * differ in the rates they bring. Several tests add records step by step, so the order of their
 * steps matters: a later expectation rests on the records stored before it.
 */
#include "flight/flight_fuel.h"

#include "support/flight_records_fixture.h"

#include <gtest/gtest.h>

using namespace FlightFixture;

namespace {

// A fixed evening on the day of the records, so the source texts show a bare time. One test passes
// another day to get the date in the text.
const QDateTime now = local(18, 0);

// Sets four of the six events and leaves out the block events, which the fuel figures here do not
// need.
FieldChanges flightTimes(const QDateTime& engineOn, const QDateTime& takeoff, const QDateTime& landing,
                         const QDateTime& engineOff)
{
    return FlightStore::times({{FlightEvent::engineOn, engineOn},
                               {FlightEvent::takeoff, takeoff},
                               {FlightEvent::landing, landing},
                               {FlightEvent::engineOff, engineOff}});
}

// The second member of a fuel value tells an estimate (true) from a typed figure (false). Maps
// built here are for flights with nothing typed, since one typed event would make the comparison
// fail.
FuelByEvent estimated(std::initializer_list<std::pair<FlightEvent, qint64>> values)
{
    FuelByEvent fuel;
    for (const auto& [event, kg] : values) fuel[event] = {kg, true};
    return fuel;
}

class FlightFuelTest : public ::testing::Test
{
protected:
    // The AW169 has no rates of its own and gets those for its type name, 345 kg an hour in flight
    // and 60 on the ground. The Bell has none either way. The third has its own flight rate and
    // APU rate but no ground rate.
    void SetUp() override
    {
        store.helicopter("h169", "t169", FieldChanges{{"name", "AW169"}});
        store.helicopter("h412", "t412", FieldChanges{{"name", "Bell 412"}});
        store.helicopter("hOwn", "tOwn", FieldChanges{{"name", "Own"}, {"burnFlight", 300}, {"burnApu", 2}});
    }

    // Stores the record with its helicopter id added, because both the burn rates and the search
    // for earlier records go by helicopter.
    FlightLog flight(const QString& id, const QString& helicopter, FieldChanges fields)
    {
        return store.flight(id, fields + FieldChanges{{"helicopterId", toJson(helicopter)}});
    }

    FlightStore store;
};

} // namespace

TEST_F(FlightFuelTest, EstimatesEveryEventFromTheStartFuel)
{
    const FieldChanges times = flightTimes(local(10, 0), local(10, 5), local(11, 5), local(11, 8));
    const FlightLog plain = flight("flightLog:a", "h169", times + FieldChanges{{"fuelStart", 800}});
    // Five minutes on the ground at 60 kg an hour take 5, one hour in flight takes 345 and three
    // minutes on the ground take 3: 800, 795, 450, 447.
    EXPECT_EQ(FlightFuel::of(store.lookup, plain, now),
              estimated({{FlightEvent::engineOn, 800}, {FlightEvent::takeoff, 795}, {FlightEvent::landing, 450},
                         {FlightEvent::engineOff, 447}}));

    // The landing fuel is typed as text on purpose, and it has to count like a number.
    const FlightLog typed = flight("flightLog:b", "h169", times + FieldChanges{{"fuelStart", 800}, {"fuel.landing", "700"}});
    const FuelByEvent fuel = FlightFuel::of(store.lookup, typed, now);
    EXPECT_EQ(fuel.at(FlightEvent::landing), (FuelOnBoard{700, false}));
    // The estimate goes on from the typed landing value and not from the estimated 450: 700 - 3 =
    // 697.
    EXPECT_EQ(fuel.at(FlightEvent::engineOff), (FuelOnBoard{697, true}));
}

TEST_F(FlightFuelTest, GapsAndMissingRates)
{
    // Without an engine-on time the take-off gets the start fuel.
    const FlightLog noEngineOn = flight("flightLog:c", "h169",
        FlightStore::times({{FlightEvent::takeoff, local(10, 5)}, {FlightEvent::landing, local(11, 5)}})
            + FieldChanges{{"fuelStart", 800}});
    // The start fuel goes to the first event that has a time, so no ground burn comes off before
    // take-off: 800 - 345 = 455.
    EXPECT_EQ(FlightFuel::of(store.lookup, noEngineOn, now),
              estimated({{FlightEvent::takeoff, 800}, {FlightEvent::landing, 455}}));

    // Engine off after a take-off without a landing: that time is counted on the ground.
    const FlightLog noLanding = flight("flightLog:g", "h169",
        FlightStore::times({{FlightEvent::engineOn, local(10, 0)}, {FlightEvent::takeoff, local(10, 5)},
                            {FlightEvent::engineOff, local(11, 5)}})
            + FieldChanges{{"fuelStart", 800}});
    // The hour from take-off to engine off costs 60 kg at the ground rate instead of 345: 795 - 60
    // = 735.
    EXPECT_EQ(FlightFuel::of(store.lookup, noLanding, now),
              estimated({{FlightEvent::engineOn, 800}, {FlightEvent::takeoff, 795}, {FlightEvent::engineOff, 735}}));

    // A type with no rates at all: only typed values and the start fuel.
    const FlightLog bell = flight("flightLog:d", "h412",
        flightTimes(local(10, 0), local(10, 5), local(11, 5), local(11, 8))
            + FieldChanges{{"fuelStart", 900}, {"fuel.landing", 600}});
    const FuelByEvent bellFuel = FlightFuel::of(store.lookup, bell, now);
    // Take-off and engine off are missing from the map. Without a rate nothing is carried on,
    // neither from the start fuel nor from the typed 600.
    EXPECT_EQ(bellFuel.size(), 2u);
    EXPECT_EQ(bellFuel.at(FlightEvent::engineOn), (FuelOnBoard{900, true}));
    EXPECT_EQ(bellFuel.at(FlightEvent::landing), (FuelOnBoard{600, false}));

    // Only a flight rate: the ground burns nothing.
    const FlightLog own = flight("flightLog:e", "hOwn",
        flightTimes(local(10, 0), local(10, 30), local(11, 30), local(12, 0)) + FieldChanges{{"fuelStart", 1000}});
    // The hour in flight takes 300 kg, and the half hours before and after it take nothing.
    EXPECT_EQ(FlightFuel::of(store.lookup, own, now),
              estimated({{FlightEvent::engineOn, 1000}, {FlightEvent::takeoff, 1000}, {FlightEvent::landing, 700},
                         {FlightEvent::engineOff, 700}}));

    // Times out of order never add fuel.
    EXPECT_EQ(FlightFuel::compute(own, 300, 60, 500).at(FlightEvent::engineOn).kg, 500);
    // Engine on is ten minutes after take-off here. A burn over minus ten minutes would add 10 kg,
    // so the step counts as no time and take-off keeps 800.
    const FlightLog backwards = flight("flightLog:f", "h169",
        flightTimes(local(10, 10), local(10, 0), local(11, 0), local(11, 3)));
    EXPECT_EQ(FlightFuel::compute(backwards, 345, 60, 800).at(FlightEvent::takeoff).kg, 800);
    // With no start fuel and nothing typed there is no figure to work from, so the map is empty
    // rather than filled with zeros.
    EXPECT_TRUE(FlightFuel::compute(backwards, 345, 60, std::nullopt).empty());
}

TEST_F(FlightFuelTest, FallbackRatesByTypeName)
{
    // Type names match whatever their case, spaces and dashes, and a suffix such as "sp" does not
    // hinder the match. These rates are in kg an hour.
    EXPECT_EQ(FlightFuel::rfmFlightRate("AW 139"), 368);
    EXPECT_EQ(FlightFuel::groundRate("aw-139 sp"), 120);
    EXPECT_EQ(FlightFuel::rfmFlightRate("AW169"), 345);
    EXPECT_EQ(FlightFuel::groundRate("AW169"), 60);
    EXPECT_FALSE(FlightFuel::rfmFlightRate("H145"));
    // The APU rate is in kg a minute. The helicopter's own value comes first, and 1 is used when
    // it has none, even for an id that is not in the store.
    EXPECT_EQ(FlightFuel::apuRate(store.lookup, "hOwn"), 2);
    EXPECT_EQ(FlightFuel::apuRate(store.lookup, "h169"), 1);
    EXPECT_EQ(FlightFuel::apuRate(store.lookup, "nothing"), 1);
}

TEST_F(FlightFuelTest, StartFuelSourcesInTheirOrder)
{
    // Nothing known yet.
    EXPECT_FALSE(FlightFuel::startSource(store.lookup, "h169", {.before = local(12, 0), .now = now}));
    // An empty helicopter id finds no source, and leaving out the time limit is allowed.
    EXPECT_FALSE(FlightFuel::startSource(store.lookup, "", {.now = now}));

    // 1. A refuelling with the fuel on board after it.
    store.refuelling("fuel:1", "h169", local(9, 0), FieldChanges{{"fobAfter", 900}});
    auto source = FlightFuel::startSource(store.lookup, "h169", {.before = local(12, 0), .now = now});
    ASSERT_TRUE(source);
    EXPECT_EQ(source->kg, 900);
    EXPECT_EQ(source->text, "refuelling 09:00, fuel on board after refuelling");

    // 2. A later recorded flight replaces it with its engine-off fuel.
    flight("flightLog:g", "h169", flightTimes(local(9, 5), local(9, 10), local(9, 25), local(9, 30))
                                      + FieldChanges{{"fuelStart", 872}});
    source = FlightFuel::startSource(store.lookup, "h169", {.before = local(12, 0), .now = now});
    // Five minutes on the ground, 15 in flight at 345 kg an hour (86.25) and five on the ground
    // again leave 776 of the 872 kg.
    EXPECT_EQ(source->kg, 872 - 5 - 86 - 5);
    EXPECT_EQ(source->text, "last flight 09:30, engine off");
    // A flight ended later with no fuel known leaves the one before as the source.
    flight("flightLog:h", "h169", flightTimes(local(9, 33), local(9, 34), local(9, 36), local(9, 38)));
    source = FlightFuel::startSource(store.lookup, "h169", {.before = local(12, 0), .now = now});
    EXPECT_EQ(source->text, "last flight 09:30, engine off");

    // 3. An uplift without fuel values after it adds to it.
    store.refuelling("fuel:2", "h169", local(9, 45), FieldChanges{{"kg", 200}});
    source = FlightFuel::startSource(store.lookup, "h169", {.before = local(12, 0), .now = now});
    // The uplift is added to the last flight's 776 kg: 776 + 200 = 976. It has no fuel on board
    // before or after it, so it cannot be a base itself.
    EXPECT_EQ(source->kg, 976);
    EXPECT_EQ(source->text, "last flight 09:30, engine off + uplift 200 kg 09:45");

    // 4. A refuelling with fuel before and a known uplift, later still, is the new base; an
    // uplift in litres counts 0.8 kg per litre.
    store.refuelling("fuel:3", "h169", local(10, 30), FieldChanges{{"fobBefore", 700}, {"liters", 500}});
    source = FlightFuel::startSource(store.lookup, "h169", {.before = local(12, 0), .now = now});
    // 500 litres at 0.8 are 400 kg, and 700 + 400 = 1100. The flight and the 09:45 uplift no
    // longer count, because fuel measured before this refuelling already includes them.
    EXPECT_EQ(source->kg, 1100);
    EXPECT_EQ(source->text, "refuelling 10:30, fuel before 700 kg + uplift 400 kg");

    // Before a time, or leaving records out, the earlier sources come back.
    source = FlightFuel::startSource(store.lookup, "h169", {.before = local(10, 0), .now = now});
    EXPECT_EQ(source->text, "last flight 09:30, engine off + uplift 200 kg 09:45");
    // With the 09:30 flight and the uplift left out, the flight ended at 09:38 is still there, but
    // it has no known fuel. The search therefore goes back to the 09:00 refuelling.
    source = FlightFuel::startSource(store.lookup, "h169",
                                     {.before = local(10, 0), .exceptLogId = "flightLog:g", .exceptUpliftId = "fuel:2", .now = now});
    EXPECT_EQ(source->text, "refuelling 09:00, fuel on board after refuelling");
    // One minute after the refuelling and before the first flight, so its 900 kg stand unchanged.
    EXPECT_EQ(FlightFuel::startFob(store.lookup, "h169", local(9, 1), std::nullopt, now), 900);

    // Texts of another day carry the date.
    source = FlightFuel::startSource(store.lookup, "h169", {.before = local(12, 0), .now = local(8, 0, 0, 2)});
    // The source is still the 10:30 refuelling; a different "now" changes just the way its time is
    // written.
    EXPECT_EQ(source->text, "refuelling 2024-05-01 10:30, fuel before 700 kg + uplift 400 kg");
}

TEST_F(FlightFuelTest, StartFuelFromTheLastFlightHoweverLongAgo)
{
    // Years of flights: the latest one before the time counts, not one of the days just before.
    const QDateTime start = local(12, 0);
    // Fuel at the start, or at engine off days later.
    const auto flownAt = [&](const QString& id, const QDateTime& on, qint64 fuel, int days = 0) {
        // A flight that ends on its start day gets a start fuel and is burned down. One that ends
        // days later gets a typed engine-off fuel, as its burn would otherwise run over days.
        const FieldChanges fuelField = days ? FieldChanges{{"fuel.engineOff", fuel}} : FieldChanges{{"fuelStart", fuel}};
        // Five minutes on the ground, 25 in flight and five on the ground: 5 + 143.75 + 5 kg at
        // the AW169 rates, which the sums below round to 5, 144 and 5.
        flight(id, "h169", flightTimes(on, on.addSecs(300), on.addSecs(1800), on.addDays(days).addSecs(2100)) + fuelField);
    };
    // Stored out of time order, so the result cannot come from the order in which records were
    // added.
    flownAt("flightLog:old", start.addDays(-700), 500);
    flownAt("flightLog:month", start.addDays(-40), 700);
    flownAt("flightLog:year", start.addDays(-400), 600);
    const auto sourceKg = [&](const QDateTime& before) {
        const auto source = FlightFuel::startSource(store.lookup, "h169", {.before = before, .now = now});
        return source ? std::optional<qint64>(source->kg) : std::nullopt;
    };
    EXPECT_EQ(sourceKg(start), 700 - 5 - 144 - 5);
    // A hundred days back, the flight of 40 days ago is still to come and must not count, so the
    // one from 400 days ago is the source.
    EXPECT_EQ(sourceKg(start.addDays(-100)), 600 - 5 - 144 - 5);
    EXPECT_EQ(sourceKg(start.addDays(-500)), 500 - 5 - 144 - 5);
    // No flight is older than 700 days, so the search ends without a source.
    EXPECT_FALSE(sourceKg(start.addDays(-800)));

    // A refuelling after the last flight is the base, and no older flight is looked for.
    store.refuelling("fuel:later", "h169", start.addDays(-20), FieldChanges{{"fobAfter", 950}});
    EXPECT_EQ(sourceKg(start), 950);
    // A flight begun well before the days read that ended last; one that ran for weeks.
    flownAt("flightLog:days", start.addDays(-8), 800, 5);
    // This flight began 8 days before but ended 3 days before, later than the refuelling of 20
    // days ago, so its engine-off fuel is the base.
    EXPECT_EQ(sourceKg(start), 800);
    // Begun 30 days before, earlier than both other sources, and ended one day before. The end of
    // a flight decides which is the latest, not its start.
    flownAt("flightLog:weeks", start.addDays(-30), 900, 29);
    EXPECT_EQ(sourceKg(start), 900);
}

TEST_F(FlightFuelTest, ApuModeBurnsUntilTheNextStart)
{
    // The typed engine-off fuel of 500 is the base, and APU mode starts at that same moment,
    // 11:08. No "apuTo" is set, so the burn is still running when the next start is asked for.
    flight("flightLog:apu", "hOwn", flightTimes(local(10, 0), local(10, 5), local(11, 5), local(11, 8))
                                        + FieldChanges{{"fuelStart", 800}, {"fuel.engineOff", 500}, {"apuShutdown", true},
                                                       {"apuFrom", toJson(iso(local(11, 8)))}});
    const auto source = FlightFuel::startSource(store.lookup, "hOwn", {.before = local(11, 38), .now = now});
    ASSERT_TRUE(source);
    // From 11:08 to 11:38 is 30 minutes at the helicopter's own 2 kg: 500 - 60 = 440.
    EXPECT_EQ(source->kg, 440);
    EXPECT_EQ(source->text, "last flight 11:08, engine off - APU mode 30 min x 2 kg/min");

    // A refuelling during APU mode ends it there.
    store.refuelling("fuel:apu", "hOwn", local(11, 18), FieldChanges{{"liters", 100}, {"density", 0.75}});
    const auto refuelled = FlightFuel::startSource(store.lookup, "hOwn", {.before = local(11, 38), .now = now});
    // The burn stops at 11:18, so ten minutes cost 20 kg and not 60. The refuelling's own density
    // is used instead of 0.8: 100 litres at 0.75 are 75 kg, which gives 555.
    EXPECT_EQ(refuelled->kg, 500 + 75 - 20);
    EXPECT_EQ(refuelled->text, "last flight 11:08, engine off + uplift 75 kg 11:18 - APU mode 10 min x 2 kg/min");
}

TEST_F(FlightFuelTest, WhereEachEventsFuelComesFrom)
{
    const FieldChanges times = flightTimes(local(12, 0), local(12, 5), local(13, 0), local(13, 5));
    // No start fuel is stored and the helicopter has no earlier records, so the typed landing
    // value is the one known figure.
    const FlightLog unknown = flight("flightLog:u", "h169", times + FieldChanges{{"fuel.landing", 500}});
    EXPECT_EQ(FlightFuel::sourceOf(store.lookup, unknown, FlightEvent::landing, now), "Typed in");
    EXPECT_EQ(FlightFuel::sourceOf(store.lookup, unknown, FlightEvent::takeoff, now), "Estimated from the burn rates");
    EXPECT_EQ(FlightFuel::sourceOf(store.lookup, unknown, FlightEvent::engineOn, now), "No earlier fuel record");
    EXPECT_TRUE(FlightFuel::of(store.lookup, unknown, now).contains(FlightEvent::landing));
    // With no source, engine on is missing from the map. Code that reads it with at() has to ask
    // first.
    EXPECT_FALSE(FlightFuel::of(store.lookup, unknown, now).contains(FlightEvent::engineOn));

    store.refuelling("fuel:x", "h169", local(11, 0), FieldChanges{{"fobAfter", 950}});
    // The flight record has not changed. Its start fuel is looked up again on each call, so the
    // refuelling stored one hour before engine on is found at once.
    EXPECT_EQ(FlightFuel::sourceOf(store.lookup, unknown, FlightEvent::engineOn, now),
              "Linked: refuelling 11:00, fuel on board after refuelling");
    // A linked start fuel is marked as an estimate, since nobody typed it on this flight.
    EXPECT_EQ(FlightFuel::of(store.lookup, unknown, now).at(FlightEvent::engineOn), (FuelOnBoard{950, true}));

    const FlightLog own = flight("flightLog:own", "h169", times + FieldChanges{{"fuelStart", 700}});
    // The flight's own start fuel wins over the 11:00 refuelling, which is still in the store.
    EXPECT_EQ(FlightFuel::sourceOf(store.lookup, own, FlightEvent::engineOn, now), "Start fuel of this flight");
    // A start fuel saved together with its source text shows that text. The refuelling a new
    // search would find does not replace it.
    const FlightLog linked = flight("flightLog:linked", "h169",
                                    times + FieldChanges{{"fuelStart", 700}, {"fuelStartSource", "last flight 09:30, engine off"}});
    EXPECT_EQ(FlightFuel::sourceOf(store.lookup, linked, FlightEvent::engineOn, now), "Linked: last flight 09:30, engine off");
}
