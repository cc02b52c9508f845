/*
 * Checks computeMassBalance against figures worked out by hand. From a definition and a loading it
 * adds masses and moments to the all-up mass, takes off the taxi fuel for the take-off mass, then
 * burns fuel step by step and tests the C.G. of every step that still exists against the envelope.
 * Findings are collected as warning texts, in a fixed order, and a result is ok when there are
 * none. The tests share one round-numbered definition and change single fields of their own copy
 * where they need another situation.
 */
#include "support/qt_printers.h"
#include "mb/mb_compute.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Round figures so that every moment below can be checked by hand: empty 1000 kg at 3000 mm,
// both pilot seats at 2000, cabin row at 3500, rear row at 4000, holds at 5000, fuel at 3200,
// 120 kg/h in 30-minute steps, envelope 2800-3100 mm at 1000 kg narrowing to 2850-3050 at 1600.
MbDefinition handDefinition()
{
    MbDefinition d;
    d.emptyMass = 1000;
    // The moment is given directly and must fit the mass: 1000 kg x 3000 mm.
    d.emptyMoment = 3'000'000;
    d.pilotArm = 2000;
    d.copilotArm = 2000;
    // S1 has no maxKg, while S2 is limited to 100 kg; the tests of the station limit therefore
    // load S2.
    d.rows = {{"cabin", 3500, {{.id = "S1", .label = "S1"}}}, {"rear", 4000, {{.id = "S2", .label = "S2", .maxKg = 100}}}};
    d.baggageFrontArm = 5000;
    d.baggageRearArm = 5000;
    d.baggageMaxKg = 120;
    d.fuelArm = 3200;
    d.fuelConsumptionKgH = 120;
    d.fuelStepMinutes = 30;
    // Steps after take-off, so a result has three entries: take-off, 30 minutes and 60 minutes.
    d.fuelSteps = 2;
    d.mtom = 1600;
    d.mtw = 1650;
    // Limits between the two points are interpolated. At 1350 kg, 350/600 of the way up, the
    // forward limit is 2800 + 50 x 350/600 = 2829.2 and the aft limit 3100 - 29.2 = 3070.8.
    d.envelope = {{1000, 2800, 3100}, {1600, 2850, 3050}};
    return d;
}

} // namespace

TEST(ComputeMassBalance, HandComputedCasesInsideAndOutsideTheEnvelope)
{
    struct Case {
        const char* name;
        MbInput input;
        // The all-up figures include the taxi fuel; tom and cg are at take-off, after it is
        // burned. With 10 kg at 3200 mm, the moment drops by 32,000: 4,080,000 becomes 4,048,000.
        double aumMass, aumMoment, tom, cg;
        // C.G. of the steps that exist; none where the fuel has run out.
        QList<std::optional<double>> stepCg;
        // Refers to the take-off step alone; later steps show up in the warnings.
        bool inside;
        // Compared as a whole list, so the order counts too: baggage, taxi mass, take-off mass,
        // then C.G. by step.
        QStringList warnings;
    };
    const Case cases[] = {
        // 1000+80+80+200 = 1360 kg; 3,000,000 + 80x2000 + 80x3500 + 200x3200 = 4,080,000.
        // Take-off without 10 kg taxi fuel: 1350 kg, 4,048,000 -> 2998.52 inside 2829.2-3070.8.
        {"inside", {.picKg = 80, .stationKg = {{"S1", 80}}, .paxStations = {"S1"}, .taxiFuel = 10, .fob = 200},
         1360, 4'080'000, 1350, 4'048'000.0 / 1350, {4'048'000.0 / 1350, 3'856'000.0 / 1290, 3'664'000.0 / 1230}, true, {}},
        // Rear row and rear hold: 1480 kg, 4,700,000; take-off 1470 kg at 3175.51, aft of 3060.8.
        {"aft of the envelope",
         {.picKg = 80, .stationKg = {{"S2", 100}}, .paxStations = {"S2"}, .bagRearKg = 100, .taxiFuel = 10, .fob = 200},
         1480, 4'700'000, 1470, 4'668'000.0 / 1470, {4'668'000.0 / 1470, 4'476'000.0 / 1410, 4'284'000.0 / 1350}, false,
         {"C.G. at take-off is outside the limits", "C.G. after 30 min is outside the limits",
          "C.G. after 60 min is outside the limits"}},
        // Two heavy pilots and 60 kg of fuel: take-off 1290 kg at 2821.71, forward of 2824.2;
        // the 50 kg of take-off fuel last 25 minutes, so there is no step after it.
        {"forward of the envelope", {.picKg = 120, .sicKg = 120, .taxiFuel = 10, .fob = 60}, 1300, 3'672'000, 1290,
         3'640'000.0 / 1290, {3'640'000.0 / 1290, std::nullopt, std::nullopt}, false,
         {"C.G. at take-off is outside the limits"}},
        // 1830 kg: over the hold limit, the taxi mass, the take-off mass and the envelope's top.
        {"overweight",
         {.picKg = 90, .sicKg = 90, .stationKg = {{"S1", 100}, {"S2", 100}}, .paxStations = {"S1", "S2"},
          .bagFrontKg = 150, .taxiFuel = 10, .fob = 300},
         1830, 5'820'000, 1820, 5'788'000.0 / 1820, {5'788'000.0 / 1820, 5'596'000.0 / 1760, 5'404'000.0 / 1700}, false,
         {"Baggage 150 kg exceeds 120 kg", "A.U.M. 1830.0 kg exceeds MTW 1650 kg", "T.O.M. 1820.0 kg exceeds MTOM 1600 kg",
          "C.G. at take-off is outside the limits", "C.G. after 30 min is outside the limits",
          "C.G. after 60 min is outside the limits"}},
    };
    const MbDefinition d = handDefinition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MbResult r = computeMassBalance(d, c.input);
        EXPECT_DOUBLE_EQ(r.aum.mass, c.aumMass);
        EXPECT_DOUBLE_EQ(r.aum.moment, c.aumMoment);
        EXPECT_DOUBLE_EQ(r.tom, c.tom);
        EXPECT_NEAR(r.cg, c.cg, 1e-9);
        // A fatal assertion, since the loop below indexes both lists with the same i.
        ASSERT_EQ(r.steps.size(), c.stepCg.size());
        for (qsizetype i = 0; i < r.steps.size(); ++i) {
            // Must stop the test on a mismatch, or the step would be dereferenced while empty.
            ASSERT_EQ(r.steps[i].has_value(), c.stepCg[i].has_value()) << i;
            if (c.stepCg[i]) {
                EXPECT_NEAR(r.steps[i]->cg, *c.stepCg[i], 1e-9) << i;
            }
        }
        EXPECT_EQ(r.steps[0]->inLimits, c.inside);
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_EQ(r.ok(), c.warnings.isEmpty());
    }
}

TEST(ComputeMassBalance, LinesRowsAndHeadCounts)
{
    const MbDefinition d = handDefinition();
    const MbResult r = computeMassBalance(
        d, {.picKg = 80, .sicKg = 0, .stationKg = {{"S1", 0}, {"S2", 75}}, .paxStations = {"S1"}, .crewStations = {"S2"},
            .taxiFuel = 10, .fob = 200});
    EXPECT_EQ(r.empty, (MbLine{"Equipped Empty Weight", 1000, 3000, 3'000'000}));
    // The dry operating mass holds the empty helicopter and the pilots: 1000 + 80 kg, 3,000,000 +
    // 80 x 2000. A crew member in the cabin is not part of it; the 75 kg on S2 appear in the row
    // instead.
    EXPECT_EQ(r.dom, (MbLine{"Dry Operating Mass", 1080, 3'160'000.0 / 1080, 3'160'000}));
    // An empty row stands at its own arm.
    EXPECT_EQ(r.rows[0], (MbLine{"cabin", 0, 3500, 0}));
    EXPECT_EQ(r.rows[1], (MbLine{"rear", 75, 4000, 300'000}));
    EXPECT_EQ(r.baggage, (MbLine{"Baggage", 0, 5000, 0}));
    EXPECT_EQ(r.floats, (MbLine{"floats", 0, 0, 0}));
    // Without a last-minute change in the input there is no line for one, not a line of zero.
    EXPECT_FALSE(r.lmc);
    // An infant of 0 kg is a passenger; a crew station with 0 kg would not count.
    EXPECT_EQ(r.paxCount, 1);
    // The pilot and the crew member on S2; the copilot's 0 kg means an empty seat.
    EXPECT_EQ(r.crewCount, 2);
    // Cabin crew counts here although it is not in the dry operating mass: 80 + 0 + 75.
    EXPECT_DOUBLE_EQ(r.crewKg, 155);
    EXPECT_EQ(r.taxiFuel, 10);
}

TEST(ComputeMassBalance, FuelStepsEnduranceAndLastMinuteChange)
{
    MbDefinition d = handDefinition();
    // 300 kg/h in steps of 20 minutes burns 100 kg a step, so the fuel left can be read straight
    // off the list below.
    d.fuelConsumptionKgH = 300;
    d.fuelStepMinutes = 20;
    d.fuelSteps = 5;
    d.envelope = {};
    MbResult r = computeMassBalance(d, {.taxiFuel = 20, .fob = 500});
    QList<std::optional<double>> fuel;
    for (const auto& s : r.steps) fuel.append(s ? std::optional<double>(s->fuel) : std::nullopt);
    // Starts at 500 - 20 taxi fuel = 480 kg. After four burns 80 kg are left, less than the 100 kg
    // for another, so the last place is empty.
    EXPECT_EQ(fuel, (QList<std::optional<double>>{480, 380, 280, 180, 80, std::nullopt}));
    EXPECT_EQ(r.steps[4]->minutes, 80);
    // 480 kg at 300 kg/h is 1.6 hours; the taxi fuel does not count towards endurance.
    EXPECT_EQ(r.enduranceMin, 96);
    EXPECT_EQ(computeMassBalance(d, {.taxiFuel = 20, .fob = 499}).enduranceMin, 95) << "95.8 minutes: whole minutes, rounded down";
    EXPECT_DOUBLE_EQ(r.tom, r.aum.mass - 20);
    // No envelope: every step is outside.
    EXPECT_EQ(r.warnings.size(), 5);

    // Taxi fuel above the fuel on board: the fuel at take-off stops at 0 and does not go negative,
    // so there is neither a later step nor any endurance.
    r = computeMassBalance(d, {.taxiFuel = 150, .fob = 100});
    EXPECT_EQ(r.steps[0]->fuel, 0);
    EXPECT_FALSE(r.steps[1]);
    EXPECT_EQ(r.enduranceMin, 0);

    // An envelope this wide keeps C.G. warnings out, so that the list shows the last-minute change
    // alone.
    d.envelope = {{0, 0, 99999}, {9000, 0, 99999}};
    // An mtom of 0 raises no take-off mass warning, though the mass is over 1000 kg in both
    // results below.
    d.mtom = 0;
    r = computeMassBalance(d, {.fob = 100, .lmcKg = -60});
    // Given no lmcArm, the change is placed at 3200, the fuel arm. The allowed 50 kg applies in
    // both directions, so -60 is too much.
    EXPECT_EQ(r.lmc, (MbLine{"L.M.C.", -60, 3200, -60 * 3200.0}));
    EXPECT_EQ(r.warnings, QStringList{"L.M.C. -60 kg is more than the allowed 50 kg"});
    EXPECT_LT(r.steps[0]->margin, 0);
    r = computeMassBalance(d, {.fob = 100, .lmcKg = 50, .lmcArm = 4000});
    EXPECT_EQ(r.lmc->moment, 200'000);
    EXPECT_TRUE(r.warnings.isEmpty());
}

TEST(ComputeMassBalance, StationLimitAndLateralCg)
{
    MbDefinition d = handDefinition();
    // Gives S2 a sideways distance of 400, which makes its load the source of the lateral moment.
    d.rows[1].stations[0].bl = 400;
    d.latEnvelope = {{1000, -20, 20}, {1600, -20, 20}};
    const MbResult r = computeMassBalance(d, {.picKg = 80, .stationKg = {{"S2", 100.4}}, .taxiFuel = 10, .fob = 200});
    // The comparison uses the exact 100.4 kg while the text shows whole kilograms, which is why
    // both numbers read 100.
    EXPECT_EQ(r.warnings.first(), "S2: 100 kg exceeds the limit of 100 kg");
    // 100.4 x 400 over 1370.4 kg at take-off.
    EXPECT_NEAR(r.latCg, 100.4 * 400 / 1370.4, 1e-9);
    // 40,160 / 1370.4 is about 29.3, beyond the 20 allowed on either side.
    EXPECT_FALSE(r.steps[0]->latInLimits);
    EXPECT_TRUE(r.warnings.contains("Lateral C.G. at take-off is outside the limits"));
    EXPECT_EQ(MbFormat::plain(2250.5), "2250.5");
    EXPECT_EQ(MbFormat::plain(2250), "2250");
}

TEST(ComputeMassBalance, ALimitReachedIsNoWarningOnlyOneExceeded)
{
    const MbDefinition d = handDefinition();
    const struct {
        const char* name;
        MbInput input;
        const char* warning;
        // The tables go up to a limit and then one kilogram past it. With 530 kg of fuel the
        // take-off mass is 1000 + 80 + 530 - 10 = 1600, equal to the MTOM and accepted; 531 kg
        // gives 1601 and the warning.
        bool warned;
    } cases[] = {
        {"baggage at its maximum", {.picKg = 80, .bagFrontKg = 60, .bagRearKg = 60, .fob = 200}, "Baggage", false},
        {"a kilogram over it", {.picKg = 80, .bagFrontKg = 61, .bagRearKg = 60, .fob = 200}, "Baggage 121 kg exceeds 120 kg", true},
        {"a seat at its maximum", {.picKg = 80, .stationKg = {{"S2", 100}}, .fob = 200}, "S2:", false},
        // 1000 + 80 + 570 = 1650 kg, the MTW; take-off 1640 kg is over the MTOM.
        {"the taxi mass at the MTW", {.picKg = 80, .taxiFuel = 10, .fob = 570}, "A.U.M.", false},
        {"the taxi mass over it", {.picKg = 80, .taxiFuel = 10, .fob = 571}, "A.U.M. 1651.0 kg exceeds MTW 1650 kg", true},
        {"the take-off mass at the MTOM", {.picKg = 80, .taxiFuel = 10, .fob = 530}, "T.O.M.", false},
        {"the take-off mass over it", {.picKg = 80, .taxiFuel = 10, .fob = 531}, "T.O.M. 1601.0 kg exceeds MTOM 1600 kg", true},
        {"a last-minute change of 50 kg", {.picKg = 80, .fob = 200, .lmcKg = 50}, "L.M.C.", false},
        {"and of -50 kg", {.picKg = 80, .fob = 200, .lmcKg = -50}, "L.M.C.", false},
    };
    for (const auto& c : cases) {
        const MbResult r = computeMassBalance(d, c.input);
        const QString warning = QString::fromLatin1(c.warning);
        // Matching by prefix lets a case rule out a kind of warning whatever its figures, and
        // ignores others the same loading raises, such as the MTOM warning when the taxi mass is
        // at the MTW.
        const bool warned = std::any_of(r.warnings.begin(), r.warnings.end(), [&](const QString& w) { return w.startsWith(warning); });
        EXPECT_EQ(warned, c.warned) << c.name << ": " << r.warnings.join(u'\n').toStdString();
        // When a warning is expected, the case holds its complete text, so the figures are checked
        // as well.
        if (c.warned) {
            EXPECT_TRUE(r.warnings.contains(warning)) << c.name;
        }
    }
}
