/*
 * Turns the bookings, terminal figures and cargo of a line flight into station loads and hold
 * masses for one leg, and checks who sits where and which layer a figure comes from. The fixture
 * writes records to a store and computes the load from them, so a test changes records and then
 * asks again; a load already held does not follow the change. The loadsheet takes the same result
 * as its proposals, which a typed value replaces. Passenger and cargo entries count stops from 0,
 * so stop 1 lies between the two legs.
 */
#include "support/qt_printers.h"
#include "support/loadsheet_fixture.h"

#include "crew/crew_names.h"
#include "forms/line_load.h"

#include <gtest/gtest.h>

namespace {

JsonObject lineLoadPax(const char* key, double kg, JsonObject more = {})
{
    // Entries of more are written last, so a key repeated there replaces the given s or kg.
    JsonObject p{{"s", key}, {"kg", kg}};
    for (const auto& m : more) p[m.key()] = m.value();
    return p;
}

// The sample helicopter's two-leg flight flown as the two legs of a line flight; the doctor is
// left off the duty so that the cabin seats S1 to S4 are all the line's.
struct LineLoadFixture : LoadsheetFixture {
    LineLoadFixture()
    {
        // A null empties the doctor's seat; fields of the duty that are not named here keep their
        // values. The order in legIds gives the stops that from and to refer to.
        put("duty", "duty-1", {{"crew.doctor", nullptr}});
        put("tasking", "tasking-1", {{"legIds", JsonArray{"leg-1", "leg-2"}}});
    }

    // The record id is fixed, so a second call updates the same line flight. Fields left out of
    // that call stay as they were: the terminal test sends its cargo once and still finds it after
    // adding terminalPax.
    void flight(JsonObject fields)
    {
        fields["departAt"] = "2024-03-05T07:00:00.000Z";
        fields["taskingId"] = "tasking-1";
        put("lineFlight", "lineFlight:1", fields);
    }

    // Builds a new context from the store on each call, so records put since the last call count.
    // The definition is dereferenced, so the helicopter must have its mass and balance data. An
    // empty result means that the leg has no line load.
    std::optional<LineLoad> load(const QString& leg)
    {
        const FormContext ctx = sheet(leg);
        return LineLoad::of(ctx, *LoadsheetForm::definition(ctx));
    }
};

// Gives one entry per station asked for, in that order: "-" where the load leaves the station out,
// "?" where a load is present but has no name.
QStringList lineLoadNames(const LineLoad& load, const QStringList& stations)
{
    QStringList out;
    for (const QString& s : stations) {
        const auto it = load.stations.constFind(s);
        out.append(it == load.stations.constEnd() ? QStringLiteral("-") : it->name.value_or(QStringLiteral("?")));
    }
    return out;
}

const QStringList lineLoadSeats{"S1", "S2", "S3", "S4"};

} // namespace

TEST(LineLoad, BookedPassengersFillTheSeatsAndReachTheLoadsheet)
{
    LineLoadFixture f;
    // Only p2 has a bag. No hold is set for baggage, so its 12 kg go to the front.
    f.flight({{"expectedPax", JsonArray{lineLoadPax("p1", 80), lineLoadPax("p2", 70, {{"bag", 12}}), lineLoadPax("p3", 60)}}});
    const auto load = f.load(f.leg1);
    ASSERT_TRUE(load);
    EXPECT_EQ(load->layer, LoadLayer::expected);
    EXPECT_EQ(lineLoadNames(*load, lineLoadSeats),
              (QStringList{"Passenger 1 (booked)", "Passenger 2 (booked)", "Passenger 3 (booked)", "-"}));
    // The seat carries the 70 kg of the person alone; the 12 kg bag is counted in the hold and
    // must not appear twice.
    EXPECT_EQ(load->stations.value("S2").kg, 70);
    EXPECT_EQ(load->frontKg, 12);
    EXPECT_EQ(load->rearKg, 0);
    EXPECT_TRUE(load->plan.ok());

    // The loadsheet proposes them on its stations and its front hold, marked as booked.
    FormContext sheet = f.sheet(f.leg1);
    EXPECT_EQ(LoadsheetForm::load(sheet, "S1"), (StationLoad{.kind = LoadKind::pax, .kg = 80, .name = "Passenger 1 (booked)"}));
    EXPECT_EQ(sheet.number("bagFront"), 12);
    EXPECT_EQ(LineLoadFields::layerOf(sheet, "bagFront"), LoadLayer::expected);
    // A typed 30 replaces the proposed 12, and the layer turns to manual. The sheet is built again
    // below because the earlier context was made before this input.
    f.input(f.leg1, "bagFront", 30);
    EXPECT_EQ(LineLoadFields::layerOf(f.sheet(f.leg1), "bagFront"), LoadLayer::manual);
}

TEST(LineLoad, NoLineLegOrNobodyAboardGivesNoLoad)
{
    LineLoadFixture f;
    EXPECT_FALSE(f.load(f.leg1)) << "no line flight lists the leg";
    // With to at 1 the passenger gets off at the stop between the legs: aboard on the first leg,
    // gone on the second.
    f.flight({{"expectedPax", JsonArray{lineLoadPax("p1", 80, {{"to", 1}})}}});
    EXPECT_TRUE(f.load(f.leg1));
    EXPECT_FALSE(f.load(f.leg2)) << "the only passenger left after the first leg";
    // Without a line load the loadsheet keeps its ordinary proposals.
    EXPECT_EQ(LineLoadFields::layerOf(f.sheet(f.leg2), "bagFront"), LoadLayer::previous);
}

TEST(LineLoad, TheTerminalsFiguresReplaceTheBookingsOnceTheDeskWorked)
{
    LineLoadFixture f;
    // There is no terminalPax here, only a closing time, and that is enough for the two bookings
    // to be dropped. Of the cargo, c1 rides from the start and gives 20 kg in the rear, while c2
    // is loaded at stop 1 and so adds nothing to the front on this leg.
    f.flight({{"expectedPax", JsonArray{lineLoadPax("p1", 80), lineLoadPax("p2", 70)}},
              {"terminalClosedAt", "2024-03-05T06:40:00.000Z"},
              {"cargo", JsonArray{JsonObject{{"id", "c1"}, {"kg", 20}, {"hold", "rear"}},
                                  JsonObject{{"id", "c2"}, {"kg", 5}, {"hold", "front"}, {"from", 1}}}}});
    auto load = f.load(f.leg1);
    ASSERT_TRUE(load) << "a closed check-in with nobody checked in is still a load";
    EXPECT_EQ(load->layer, LoadLayer::terminal);
    EXPECT_TRUE(load->pax.isEmpty());
    EXPECT_TRUE(load->stations.isEmpty());
    EXPECT_EQ(load->frontKg, 0);
    EXPECT_EQ(load->rearKg, 20);

    // The bags make 10 + 15 = 25 kg in front on the first leg. On the second leg the 5 kg of c2
    // join them, which gives 30.
    f.flight({{"terminalPax", JsonArray{lineLoadPax("p1", 81, {{"bag", 10}}), lineLoadPax("p2", 72, {{"bag", 15}})}}});
    load = f.load(f.leg1);
    ASSERT_TRUE(load);
    EXPECT_EQ(lineLoadNames(*load, {"S1", "S2"}), (QStringList{"Passenger 1 (terminal)", "Passenger 2 (terminal)"}));
    EXPECT_EQ(load->frontKg, 25) << "bags go to the baggage hold (front when unset)";
    EXPECT_EQ(load->rearKg, 20);
    EXPECT_EQ(f.load(f.leg2)->frontKg, 30) << "the second leg also carries the front cargo loaded at stop 1";
}

TEST(LineLoad, WhoIsOnWhichLegAfterTheDutysCorrections)
{
    LineLoadFixture f;
    // Without from or to a passenger rides the whole flight, as p1 and p2 do. p3 boards at stop 1
    // and p4 gets off there.
    f.flight({{"expectedPax", JsonArray{lineLoadPax("p1", 80), lineLoadPax("p2", 70), lineLoadPax("p3", 60, {{"from", 1}}),
                                        lineLoadPax("p4", 50, {{"to", 1}})}}});
    // Reads the load without testing it, so a leg passed here must have somebody aboard.
    const auto keys = [&](const QString& leg) {
        QStringList out;
        const auto load = f.load(leg);
        for (const LoadPax& p : load->pax) out.append(p.key);
        return out;
    };
    EXPECT_EQ(keys(f.leg1), (QStringList{"p1", "p2", "p4"}));
    EXPECT_EQ(keys(f.leg2), (QStringList{"p1", "p2", "p3"}));
    // This duty saw p2 not board and p4 stay on.
    f.put("duty", "duty-1", {{"lpax.lineFlight:1.p2", JsonObject{{"off", true}}}, {"lpax.lineFlight:1.p4", JsonObject{{"to", -1}}}});
    EXPECT_EQ(keys(f.leg1), (QStringList{"p1", "p4"}));
    EXPECT_EQ(keys(f.leg2), (QStringList{"p1", "p3", "p4"}));
}

TEST(LineLoad, PilotsStationsCrewAndStretcherCompanionsAreLeftAlone)
{
    LineLoadFixture f;
    f.flight({{"expectedPax", JsonArray{lineLoadPax("p1", 80), lineLoadPax("p2", 70)}}});
    // An entry typed on the sheet occupies S1, so the seating has to work with the three cabin
    // seats that remain.
    f.input(f.leg1, "st.S1", JsonObject{{"kind", "eqp"}, {"kg", 15}, {"name", "Bag"}});
    f.put("duty", "duty-1", {{"crew.doctor", JsonObject{{"userId", "doc"}}},
                             {"other.comp", JsonObject{{"name", "Mother"}, {"function", "patient"}, {"weight", 65}}}});
    const auto load = f.load(f.leg1);
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->stations.contains("S1")) << "the pilot's own entry stays";
    EXPECT_FALSE(load->stations.contains("pic"));
    EXPECT_FALSE(load->stations.contains("sic"));
    // The doctor keeps the seat the crew seating gives; the passengers take the others in order.
    QString doctorAt;
    for (auto it = load->stations.constBegin(); it != load->stations.constEnd(); ++it)
        if (it->kind == LoadKind::role && it->role == CrewRole::doctor) doctorAt = it.key();
    ASSERT_FALSE(doctorAt.isEmpty());
    // The test does not fix the doctor's seat but derives the rest from it. With the doctor on S2,
    // for example, p1 would be expected on S3 and p2 on S4.
    QStringList paxSeats;
    for (const QString& s : lineLoadSeats)
        if (s != "S1" && s != doctorAt) paxSeats.append(s);
    EXPECT_EQ(load->plan.seatOf("p1"), paxSeats.value(0));
    EXPECT_EQ(load->plan.seatOf("p2"), paxSeats.value(1));
    for (const OtherEntry& e : load->others) EXPECT_NE(e.key, "other.comp") << "the companion rides on the stretcher";
}

TEST(LineLoad, InfantsAddTheirMassToTheLapTheySitOn)
{
    LineLoadFixture f;
    // The infant names its adult through with, so 80 + 9 = 89 kg land on p1's station. It has no
    // seat of its own, yet stationOf still tells where it rides.
    f.flight({{"expectedPax", JsonArray{lineLoadPax("p1", 80), lineLoadPax("p2", 9, {{"c", "infant"}, {"with", "p1"}})}}});
    f.person("g1", "Gina", "Bassi", {{"weight", 77}});
    f.put("duty", "duty-1", {{"other.a", JsonObject{{"userId", "g1"}, {"function", "Passenger"}}},
                             {"other.b", JsonObject{{"name", "Baby"}, {"function", "Passenger"}, {"weight", 7}, {"generic", "infant"}}},
                             {"other.c", JsonObject{{"name", "Guest"}, {"function", "Passenger"}, {"weight", 66}}}});
    auto load = f.load(f.leg1);
    ASSERT_TRUE(load);
    const QString p1 = *load->plan.seatOf("p1");
    EXPECT_EQ(load->stations.value(p1), (StationLoad{.kind = LoadKind::pax, .kg = 89, .name = "Passenger 1 (booked) + infant"}));
    EXPECT_FALSE(load->plan.seatOf("p2"));
    EXPECT_EQ(load->plan.stationOf("p2"), p1);
    // The duty's infant goes to the first adult without one: the person of other.a, whose
    // station then carries a passenger load with both masses.
    const QString a = *load->plan.seatOf(LineLoad::otherSeatId("other.a"));
    EXPECT_EQ(load->stations.value(a).kind, LoadKind::pax);
    EXPECT_EQ(load->stations.value(a).kg, 84);
    EXPECT_EQ(load->stations.value(a).name, crewSlotName(f.store, CrewSlot{.userId = "g1"}) + " + infant");
    // Guards the line above, which would also pass with an empty name on both sides.
    EXPECT_FALSE(crewSlotName(f.store, CrewSlot{.userId = "g1"}).isEmpty());
    const QString c = *load->plan.seatOf(LineLoad::otherSeatId("other.c"));
    EXPECT_EQ(load->stations.value(c), (StationLoad{.kind = LoadKind::pax, .kg = 66, .name = "Guest"}));

    // Without the infant the person is placed by user id.
    f.put("duty", "duty-1", {{"other.b", nullptr}});
    load = f.load(f.leg1);
    const QString a2 = *load->plan.seatOf(LineLoad::otherSeatId("other.a"));
    EXPECT_EQ(load->stations.value(a2), (StationLoad{.kind = LoadKind::person, .userId = "g1"}));
}
