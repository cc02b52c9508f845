// The simulator's systems driven without a window: switch positions and failures against what
// each system then shows.

#include "ui/simulator/model/aw169_state.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// The defaults are the normal state, so a case names only what differs. Designated initialisers
// must follow the order of declaration.
struct SimSources {
    bool gen1 = true, gen2 = true, batt = true, ext = false, genBusAuto = true, nonEssL = true, nonEssR = true,
         busTie = true;
};

// The three Auto switches and genBusAuto are true in AUTO and false in OVRD, which is why a case
// called OVRD sets its field to false.
void simApply(SimElectrical& e, const SimSources& s)
{
    e.gen1 = s.gen1;
    e.gen2 = s.gen2;
    e.batt = s.batt;
    e.extPower = s.ext;
    e.genBusAuto = s.genBusAuto;
    e.nonEssLAuto = s.nonEssL;
    e.nonEssRAuto = s.nonEssR;
    e.busTieAuto = s.busTie;
}

} // namespace

TEST(SimulatorElectrical, SourcesAndSwitchesDecideWhichBusesAreLive)
{
    struct Case {
        const char* name;
        SimSources in;
        bool ess, main, nonEssL, nonEssR, genBusDrawn, busTieDrawn;
    };
    // Read together, the rows give the rules: the essential bus lives on any one source, the
    // battery included. The main buses need a generator with GEN BUS in AUTO, or external power,
    // which feeds them even in OVRD. The non-essential sides need live main buses and their own
    // switch in AUTO.
    const Case cases[] = {
        {"defaults", {}, true, true, true, true, true, true},
        {"battery only", {.gen1 = false, .gen2 = false}, true, false, false, false, false, false},
        {"external power only, GEN BUS OVRD",
         {.gen1 = false, .gen2 = false, .batt = false, .ext = true, .genBusAuto = false},
         true, true, true, true, false, true},
        {"generators through GEN BUS OVRD", {.batt = false, .genBusAuto = false}, true, false, false, false, false, false},
        {"everything off", {.gen1 = false, .gen2 = false, .batt = false}, false, false, false, false, false, false},
        {"one generator", {.gen1 = false, .batt = false}, true, true, true, true, true, true},
        {"NON ESS R in OVRD", {.nonEssR = false}, true, true, true, false, true, true},
        {"NON ESS L in OVRD", {.nonEssL = false}, true, true, false, true, true, true},
        {"BUS TIE in OVRD changes no bus", {.busTie = false}, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimElectrical e;
        simApply(e, c.in);
        // The essential bus is asked for directly and by name, so the two ways of asking cannot
        // drift apart.
        EXPECT_EQ(e.ess(), c.ess);
        EXPECT_EQ(e.busLive("ESS1"), c.ess);
        EXPECT_EQ(e.busLive("ESS2"), c.ess);
        for (const char* bus : {"MAIN1", "MAIN2", "MAIN3", "MAIN4"}) EXPECT_EQ(e.busLive(bus), c.main) << bus;
        // NONESS1 and NONESS2 follow the left switch, NONESS3 and NONESS4 the right one.
        EXPECT_EQ(e.busLive("NONESS1"), c.nonEssL);
        EXPECT_EQ(e.busLive("NONESS2"), c.nonEssL);
        EXPECT_EQ(e.busLive("NONESS3"), c.nonEssR);
        EXPECT_EQ(e.busLive("NONESS4"), c.nonEssR);
        EXPECT_EQ(e.genBusDrawnLive(), c.genBusDrawn);
        EXPECT_EQ(e.busTieDrawnLive(), c.busTieDrawn);
    }
}

TEST(SimulatorElectrical, TheResetKeysPutBackOnlyTheirOwnSwitches)
{
    SimElectrical e;
    // All three start in OVRD, so a reset that reached too far would show on BUS TIE.
    e.nonEssLAuto = e.nonEssRAuto = e.busTieAuto = false;
    e.resetNonEss();
    EXPECT_TRUE(e.nonEssLAuto);
    EXPECT_TRUE(e.nonEssRAuto);
    EXPECT_FALSE(e.busTieAuto) << "the top RESET leaves BUS TIE";

    // Battery off and external power on are both the opposite of their defaults, so a reset that
    // touched either would be noticed.
    e.gen1 = e.gen2 = e.batt = false;
    e.extPower = true;
    e.genBusAuto = false;
    e.resetGenBus();
    EXPECT_TRUE(e.gen1 && e.gen2 && e.genBusAuto);
    EXPECT_FALSE(e.batt) << "GEN BUS RESET leaves the battery";
    EXPECT_TRUE(e.extPower);
}

TEST(SimulatorBreakers, TheTableHoldsEveryBreakerOnceOnAKnownBus)
{
    const auto& table = SimBreakers::table();
    // Stops the test here if the size is wrong, as the counts that follow would only repeat the
    // same failure.
    ASSERT_EQ(table.size(), 117);
    QMap<QString, int> perBus;
    QSet<QString> names;
    for (const SimBreaker& b : table) {
        perBus[b.bus] += 1;
        names.insert(b.name);
    }
    // Breakers are tripped and asked for by name, so a duplicate name would make two of them
    // indistinguishable. The set drops duplicates and must still hold 117.
    EXPECT_EQ(names.size(), 117);
    // The ten counts add up to 117. Comparing whole maps also catches a breaker on a misspelt bus,
    // which would appear as an extra key.
    const QMap<QString, int> expected{{"ESS1", 19},  {"ESS2", 21},   {"MAIN1", 17},  {"MAIN2", 16},   {"MAIN3", 11},
                                      {"MAIN4", 21}, {"NONESS1", 1}, {"NONESS2", 1}, {"NONESS3", 5}, {"NONESS4", 5}};
    EXPECT_EQ(perBus, expected);
    EXPECT_EQ(SimBreakers::groups().size(), 20);
    EXPECT_EQ(SimBreakers::groups().first(), "AFCS");
    EXPECT_EQ(SimBreakers::groups().last(), "XMSN");
    SimBreakers fresh;
    EXPECT_EQ(fresh.closedCount(), 117);
}

TEST(SimulatorBreakers, OnNeedsAClosedBreakerOnALiveBus)
{
    struct Case {
        const char* name;
        SimSources in;
        const char* tripped; // nullptr: none
        const char* breaker;
        bool on;
    };
    // Three things decide the result: the breaker's own state, the bus it hangs on and, for a name
    // the table does not hold, the essential bus alone.
    const Case cases[] = {
        {"defaults", {}, nullptr, "ECS CTRL", true},
        {"tripped on a live bus", {}, "ECS CTRL", "ECS CTRL", false},
        {"battery only, ESS breaker", {.gen1 = false, .gen2 = false}, nullptr, "HYD SOV 1", true},
        {"battery only, MAIN breaker", {.gen1 = false, .gen2 = false}, nullptr, "ECS CTRL", false},
        {"battery only, NONESS breaker", {.gen1 = false, .gen2 = false}, nullptr, "WIPER CPLT", false},
        {"a name outside the table follows the essential bus", {.gen1 = false, .gen2 = false}, nullptr, "NO SUCH CB", true},
        {"a name outside the table, no power", {.gen1 = false, .gen2 = false, .batt = false}, nullptr, "NO SUCH CB", false},
        {"everything off", {.gen1 = false, .gen2 = false, .batt = false}, nullptr, "LT POSN", false},
        {"NON ESS R in OVRD takes NONESS3 down", {.nonEssR = false}, nullptr, "WIPER CPLT", false},
        {"NON ESS R in OVRD leaves NONESS2", {.nonEssR = false}, nullptr, "NOSE FAN", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aw169State s;
        simApply(s.elec, c.in);
        // Every breaker starts closed, so a single toggle trips it.
        if (c.tripped) s.breakers.toggle(c.tripped);
        EXPECT_EQ(s.power().on(c.breaker), c.on);
    }
    // Tripping and resetting restores the equipment; an unknown name gets no state of its own.
    Aw169State s;
    // A toggle pair must end where it began; power() is asked for afresh afterwards.
    s.breakers.toggle("ECS CTRL");
    s.breakers.toggle("ECS CTRL");
    EXPECT_TRUE(s.power().on("ECS CTRL"));
    // Toggling a name that is not in the table changes nothing: it still follows the live
    // essential bus, and the closed count stays at 117.
    s.breakers.toggle("NO SUCH CB");
    EXPECT_TRUE(s.power().on("NO SUCH CB"));
    EXPECT_EQ(s.breakers.closedCount(), 117);
}

TEST(SimulatorBreakers, TabStripsAndPagesStayWithinTheGroups)
{
    SimBreakers b;
    int strips = 0;
    // Strips hold three groups and start at 0, 3, 6, 9, 12, 15 and 18, so twenty groups need
    // seven. The loop runs on the field itself and leaves it at 21; selectGroup below sets it to a
    // real group again.
    for (b.group = 0; b.group < 20; b.group += 3) ++strips;
    EXPECT_EQ(strips, 7);
    b.selectGroup(18);
    EXPECT_EQ(b.stripStart(), 18);
    EXPECT_FALSE(b.canStripForward()) << "the last strip shows only WIPER and XMSN";
    EXPECT_TRUE(b.canStripBack());
    b.selectGroup(0);
    EXPECT_FALSE(b.canStripBack());

    const int lights = int(SimBreakers::groups().indexOf("LIGHTS"));
    struct Case {
        const char* group;
        int pages;
    };
    for (const Case& c : {Case{"LIGHTS", 2}, Case{"ECS", 2}, Case{"MISC", 2}, Case{"AFCS", 1}, Case{"XMSN", 1}}) {
        b.selectGroup(int(SimBreakers::groups().indexOf(c.group)));
        EXPECT_EQ(b.pageCount(), c.pages) << c.group;
    }
    // Page 2 of LIGHTS, then the strip forward to a one-page group: the next build shows page 1.
    b.selectGroup(lights);
    // Pages count from 0, so this is the second page, which LIGHTS has and clampPlace therefore
    // leaves alone.
    b.page = 1;
    b.clampPlace();
    EXPECT_EQ(b.page, 1);
    // Moving the strip changes only the group, so the page can be out of range until clampPlace
    // runs. Anything that reads the rows of a page needs that call first.
    b.stripForward();
    EXPECT_EQ(b.page, 1) << "the strip keys keep the page";
    b.clampPlace();
    EXPECT_EQ(SimBreakers::groups().at(b.group), "NAV") << "three groups on from the strip's first";
    EXPECT_EQ(b.page, 0) << "a one-page group shows its only page";
    EXPECT_EQ(SimBreakers::rowsOf("LIGHTS").size(), 18);
    // A group beyond the end is pulled back to the last index, 19 of twenty groups.
    b.group = 99;
    b.clampPlace();
    EXPECT_EQ(b.group, 19);
}

// One bus lost, and what it takes down on every page at once.
TEST(SimulatorPower, LosingTheMainBusesTakesDownEverythingButTheEssentialEquipment)
{
    Aw169State s;
    // These are switched on beforehand, so whatever is dark below is dark for want of power and
    // not because its switch is off.
    s.light.landingLight = s.light.stormLight = true;
    s.misc.wiperSpeed = "SLOW";
    s.misc.chipBurn = true;
    s.elec.gen1 = s.elec.gen2 = false; // battery only
    const SimPower p = s.power();

    QMap<QString, bool> lamps;
    // Collected by label, so the checks do not depend on the order of the switches.
    for (const auto& sw : SimLighting::switches()) lamps[sw.label] = s.light.lampLit(sw, p);
    EXPECT_TRUE(lamps["POSIT"]) << "LT POSN hangs on ESS2";
    for (const char* dark : {"ANTI COLL", "LANDING", "CABIN", "STORM"}) EXPECT_FALSE(lamps[dark]) << dark;
    EXPECT_TRUE(SimLighting::instrumentLive(p));

    EXPECT_EQ(s.ecs.reading(p), "--");
    EXPECT_FALSE(s.ecs.tempActive(p));
    EXPECT_EQ(s.hyd.pressureLine(p), "SYS1 3000 psi    SYS2 3000 psi");
    // Both feeds still run on the battery, so losing the generators alone does not starve an
    // engine.
    EXPECT_TRUE(s.fuel.feedRunning(1, p));
    EXPECT_TRUE(s.fuel.feedRunning(2, p));

    // The radios stand in the order ADF, NAV1, NAV2, VHF1, VHF2; later tests pick them by these
    // indexes.
    QStringList shown;
    for (const SimRadio& r : s.radios.radios) shown << r.activeText(p);
    EXPECT_EQ(shown, (QStringList{"900.0", "---", "108.00", "118.000", "---"}))
        << "NAV1 (MAIN3) and VHF2 (MAIN4) go dark, VHF1 (ESS2) and the radios without breaker stay";
    EXPECT_EQ(s.xpdr.activeText(p), "0033");

    EXPECT_TRUE(SimMisc::wiperPowered(p) == false);
    EXPECT_FALSE(s.misc.wipersActive(p));
    EXPECT_FALSE(SimMisc::pitotPowered(p)) << "PITOT 1 HTR is on MAIN1";
    EXPECT_TRUE(s.misc.burnLit(p)) << "XMS CHIP BURN is on ESS2";

    s.maint.run("LAMP TEST", p);
    EXPECT_EQ(s.maint.testResults.value("LAMP TEST"), "OK");

    // And with the battery off too, nothing is left.
    s.elec.batt = false;
    // Power is taken anew after the battery goes off; p above stays the battery-only picture.
    const SimPower dead = s.power();
    for (const SimRadio& r : s.radios.radios) EXPECT_EQ(r.activeText(dead), "---") << r.label.toStdString();
    EXPECT_EQ(s.xpdr.activeText(dead), "----");
    // The standby code takes no power argument, so it stays readable when the active one shows
    // dashes.
    EXPECT_EQ(s.xpdr.standbyText(), "1234");
    EXPECT_FALSE(s.light.lampLit(SimLighting::switches()[0], dead));
    EXPECT_EQ(s.hyd.pressureLine(dead), "SYS1 0 psi    SYS2 0 psi");
    // A second run replaces the earlier OK under the same name, while a test that was never run
    // has no entry at all.
    s.maint.run("LAMP TEST", dead);
    EXPECT_EQ(s.maint.testResults.value("LAMP TEST"), "FAIL");
    EXPECT_FALSE(s.maint.testResults.contains("FIRE TEST"));
}

TEST(SimulatorFuel, EachTankFeedsOnlyItsOwnEngine)
{
    struct Case {
        const char* name;
        const char* tripped;
        bool pumpL, sovLOpen;
        double left, right; // after one burn step
    };
    // One burn step takes 28 kg from a tank, 220 to 192, provided its pump is switched on, its
    // pump breaker is closed and its valve is open. A tank that misses one of these stays at 220,
    // and the other one burns no more to make up for it.
    const Case cases[] = {
        {"both feeds run", nullptr, true, true, 192, 192},
        {"pump 1 breaker open: only tank 2 burns", "FUEL PUMP 1", true, true, 220, 192},
        {"pump 1 switched off", nullptr, false, true, 220, 192},
        {"valve 1 closed: no crossfeed from tank 2 to engine 1", nullptr, true, false, 220, 192},
        {"pump 2 breaker open", "FUEL PUMP 2", true, true, 192, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aw169State s;
        if (c.tripped) s.breakers.toggle(c.tripped);
        s.fuel.pumpL = c.pumpL;
        s.fuel.sovLOpen = c.sovLOpen;
        s.fuel.burn(s.power());
        EXPECT_DOUBLE_EQ(s.fuel.fuelL, c.left);
        EXPECT_DOUBLE_EQ(s.fuel.fuelR, c.right);
    }
    Aw169State s;
    // Seven steps take 196 kg and leave 24. The eighth would take 28 from those 24, so the amount
    // must be held at 0, and the ninth must keep it there.
    for (int i = 0; i < 7; ++i) s.fuel.burn(s.power());
    EXPECT_EQ(s.fuel.quantityText(1), "24 kg");
    s.fuel.burn(s.power());
    s.fuel.burn(s.power());
    EXPECT_EQ(s.fuel.quantityText(1), "0 kg") << "a tank stops at 0";
    EXPECT_EQ(s.fuel.quantityText(2), "0 kg");
    // Closed valve and dead buses are set on purpose, to show that refuelling asks for neither.
    s.fuel.sovROpen = false;
    s.elec.gen1 = s.elec.gen2 = s.elec.batt = false;
    s.fuel.refuel();
    EXPECT_EQ(s.fuel.quantityText(1), "220 kg") << "refuel needs nothing";
    EXPECT_EQ(s.fuel.quantityText(2), "220 kg");
}

TEST(SimulatorFuel, AValveMovesOnlyWhenItsCommandBreakerIsPowered)
{
    Aw169State s;
    // The arguments are the valve number, whether it should open, and the power. A command that is
    // carried out leaves no message.
    s.fuel.command(1, false, s.power());
    EXPECT_FALSE(s.fuel.sovLOpen);
    EXPECT_FALSE(s.fuel.sovMsg.has_value());

    // Opening and closing have breakers of their own, so only the CLOSE command of valve 2 is lost
    // here.
    s.breakers.toggle("FUEL SOV2 CLOSE");
    s.fuel.command(2, false, s.power());
    EXPECT_TRUE(s.fuel.sovROpen) << "the valve keeps its place";
    EXPECT_EQ(s.fuel.sovMsg.value_or(""), "CMD NOT EXECUTED");
    // The valve is open already; what counts is that a command with power clears the message left
    // by the refused one.
    s.fuel.command(2, true, s.power());
    EXPECT_FALSE(s.fuel.sovMsg.has_value()) << "the OPEN command's own breaker is closed";

    // Valve 1 is opened again first, so that a close wrongly carried out without power would be
    // visible.
    s.fuel.command(1, true, s.power());
    EXPECT_TRUE(s.fuel.sovLOpen);
    s.elec.gen1 = s.elec.gen2 = s.elec.batt = false;
    s.fuel.command(1, false, s.power());
    EXPECT_TRUE(s.fuel.sovLOpen) << "no essential bus, no command";
    EXPECT_TRUE(s.fuel.sovMsg.has_value());
}

TEST(SimulatorHydraulics, PressureFollowsTheValvesTheirBreakersAndThePumpSwitch)
{
    struct Case {
        const char* name;
        bool closed1, pump;
        const char* tripped;
        const char* line;
        bool pumpLit;
    };
    // A system shows 0 psi when its valve is closed or the valve's breaker is open. Otherwise the
    // pump switch alone chooses between 3000 and 3200 psi, while the pump's lamp also needs its
    // breaker.
    const Case cases[] = {
        {"defaults", false, false, nullptr, "SYS1 3000 psi    SYS2 3000 psi", false},
        {"pump on", false, true, nullptr, "SYS1 3200 psi    SYS2 3200 psi", true},
        {"pump on, its breaker open: pressure follows the switch", false, true, "HYD ELEC PUMP CTRL",
         "SYS1 3200 psi    SYS2 3200 psi", false},
        {"valve 1 closed", true, false, nullptr, "SYS1 0 psi    SYS2 3000 psi", false},
        {"valve 1 breaker open", false, false, "HYD SOV 1", "SYS1 0 psi    SYS2 3000 psi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aw169State s;
        s.hyd.hyd1Closed = c.closed1;
        s.hyd.elecPump = c.pump;
        if (c.tripped) s.breakers.toggle(c.tripped);
        EXPECT_EQ(s.hyd.pressureLine(s.power()), c.line);
        EXPECT_EQ(s.hyd.pumpLit(s.power()), c.pumpLit);
    }
    SimHydraulics h;
    EXPECT_FALSE(h.openEnabled());
    EXPECT_TRUE(h.closeEnabled());
    // One closed valve is enough to turn the keys round: open becomes available and close does
    // not, so the second valve cannot be offered for closing as well.
    h.close(2);
    EXPECT_TRUE(h.openEnabled());
    EXPECT_FALSE(h.closeEnabled());
    h.reopen();
    EXPECT_FALSE(h.hyd1Closed || h.hyd2Closed);
}

TEST(SimulatorLightingAndEcs, LevelsStayInRangeAndLampsNeedTheirBreakers)
{
    struct Step {
        double from, delta, to;
    };
    // The result is held to 0..100: 95 plus 10 gives 100, and 5 minus 10 gives 0.
    for (const Step& c : {Step{80, 10, 90}, Step{95, 10, 100}, Step{100, 10, 100}, Step{0, -10, 0}, Step{5, -10, 0}})
        EXPECT_DOUBLE_EQ(simStepPercent(c.from, c.delta), c.to) << c.from << " " << c.delta;

    Aw169State s;
    s.light.landingLight = true;
    s.breakers.toggle("LT LDG PWR CPLT");
    // The landing light is picked by its place in the list, so reordering the switches breaks this
    // line.
    const auto& landing = SimLighting::switches()[3];
    EXPECT_FALSE(s.light.lampLit(landing, s.power()));
    s.breakers.toggle("LT LDG PWR CPLT");
    EXPECT_TRUE(s.light.lampLit(landing, s.power())) << "the reset lights it without another tap";
    s.breakers.toggle("LT INST PNL");
    EXPECT_FALSE(SimLighting::instrumentLive(s.power()));

    // A separate ECS object read against the power of s, so its mode and temperature start from
    // the defaults whatever was done to s.
    SimEcs e;
    EXPECT_EQ(e.reading(s.power()), "21 °C");
    EXPECT_TRUE(e.tempActive(s.power()));
    EXPECT_FALSE(e.flowActive());
    EXPECT_EQ(e.openLabel(), "AUTO");
    // The set temperature runs from 15 to 30, and a step at either end changes nothing.
    e.temp = 30;
    e.stepTemp(1);
    EXPECT_DOUBLE_EQ(e.temp, 30);
    e.temp = 15;
    e.stepTemp(-1);
    EXPECT_DOUBLE_EQ(e.temp, 15);
    // Outside AUTO the automatic temperature gives way to the flow control, and the same key
    // changes its label from AUTO to OPEN.
    e.mode = "MANUAL";
    EXPECT_FALSE(e.tempActive(s.power()));
    EXPECT_TRUE(e.flowActive());
    EXPECT_EQ(e.openLabel(), "OPEN");
    e.mode = "BACKUP";
    EXPECT_FALSE(e.wavesShown());
    // Without its controller breaker the ECS gives no reading, and a lamp asked for as lit stays
    // dark.
    s.breakers.toggle("ECS CTRL");
    EXPECT_EQ(e.reading(s.power()), "--");
    EXPECT_FALSE(e.openLit(true, s.power()));
}

TEST(SimulatorMisc, WipersNeedOneBreakerAndThePitotHeatersBoth)
{
    struct Case {
        const char* name;
        const char* tripped;
        bool wiper, pitot;
    };
    const Case cases[] = {
        {"defaults", nullptr, true, true},
        {"pilot wiper open: the copilot's suffices", "WIPER PLT", true, true},
        {"one heater open", "PITOT 2 HTR", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aw169State s;
        if (c.tripped) s.breakers.toggle(c.tripped);
        // The wipers are powered when either breaker has power, the pitot heating only when both
        // have. The second and third cases each open one breaker to show the difference.
        EXPECT_EQ(SimMisc::wiperPowered(s.power()), c.wiper);
        EXPECT_EQ(SimMisc::pitotPowered(s.power()), c.pitot);
    }
    Aw169State s;
    EXPECT_FALSE(s.misc.wipersActive(s.power())) << "speed OFF";
    EXPECT_TRUE(s.misc.pitotActive(s.power())) << "AUTO counts as on";
    s.misc.pitotMode = "OFF";
    EXPECT_FALSE(s.misc.pitotActive(s.power()));
    // Both wiper breakers have to go before power is lost, and the speed is set to FAST so that
    // OFF cannot be the reason.
    s.breakers.toggle("WIPER PLT");
    s.breakers.toggle("WIPER CPLT");
    s.misc.wiperSpeed = "FAST";
    EXPECT_FALSE(s.misc.wipersActive(s.power()));
    s.misc.chipBurn = true;
    s.breakers.toggle("XMS CHIP BURN");
    EXPECT_FALSE(s.misc.burnLit(s.power()));
    s.breakers.toggle("XMS CHIP BURN");
    EXPECT_TRUE(s.misc.burnLit(s.power())) << "lights as soon as power returns";
}

TEST(SimulatorMaintenance, BlankOptionRowsAreLeftOut)
{
    // Page 7 is the last of eight. Its blank rows are dropped, leaving two, while the seven pages
    // before it show five each.
    const auto last = SimMaintenance::visibleRows(7);
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[0].left.name, "VIB MON");
    EXPECT_EQ(last[1].right.name, "WINDSHIELD");
    for (int page = 0; page < 7; ++page) EXPECT_EQ(SimMaintenance::visibleRows(page).size(), 5) << page;
    EXPECT_EQ(SimMaintenance::visibleRows(1)[0].left.state, "") << "AMMC custom options have no state";
    // An index past the end is pulled back to page 7, hence the same two rows.
    EXPECT_EQ(SimMaintenance::visibleRows(42).size(), 2) << "a page beyond the list shows the last";
}

TEST(SimulatorFms, FlightPlanRowsCarryTheLegsOfTheirOwnSection)
{
    SimFms f;
    const auto rows = f.fplRows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows[0].isHeading);
    EXPECT_EQ(rows[0].text, "FLIGHT PLAN");
    const QStringList infos{"", "BRG 090°   40 NM", "BRG 180°   30 NM", "BRG 270°   40 NM", "BRG 038°   25 NM"};
    // Row 0 is the heading, so entry i stands in row i + 1. Each leg is written on the entry it
    // leads to, which leaves the first entry without one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i + 1].info, infos[i]) << i;
    EXPECT_EQ(rows[1].text, "1   APTA   APT");
    EXPECT_EQ(rows[5].text, "5   USER   APT");
    EXPECT_EQ(f.fplPageCount(), 1);

    f.switchPlan();
    const auto fpl02 = f.fplRows();
    ASSERT_EQ(fpl02.size(), 14);
    // The second section's heading takes row 6, after one heading and five entries; numbering
    // starts again at 1 below it.
    EXPECT_EQ(fpl02[6].text, "APPR");
    EXPECT_EQ(fpl02[7].text, "1   STDD   STD");
    EXPECT_EQ(fpl02[7].info, "") << "the first entry of a section has no leg";
    EXPECT_EQ(f.fplPageCount(), 2);
    // Asking for the rows of a page also corrects the stored page number. Fourteen rows make a
    // first page of eight and a second of six, so 5 becomes 1.
    f.fplPageNo = 5;
    const auto page2 = f.fplPageRows();
    EXPECT_EQ(f.fplPageNo, 1) << "pulled back to the last page";
    ASSERT_EQ(page2.size(), 6);
    EXPECT_EQ(page2.last().text, "1   VORC   VOR");
    EXPECT_EQ(page2[page2.size() - 2].text, "APPR TRANSITION");
    // Changing the plan resets page and selection, since neither need exist in the other plan.
    f.switchPlan();
    EXPECT_EQ(f.fplPageNo, 0);
    EXPECT_EQ(f.fplIndex, 0);
}

TEST(SimulatorFms, DirectToTakesTheTableOrTheGreatCircleFromTheStart)
{
    struct Case {
        int from;
        const char* to;
        const char* line; // nullptr: no data
    };
    // The from index 0 is APTA and 1 is NDBB. A pair can have data from one start and none from
    // another: EGGD works from 0 and is refused from 1.
    const Case cases[] = {
        {0, "NDBB", "TO NDBB   DIST 40 NM   BRG 090°   ETE 00:18"},
        {0, "APTA", "TO APTA   DIST 0 NM   BRG 000°   ETE 00:00"},
        {0, "LIMC", "TO LIMC   DIST 570.4 NM   BRG 123°   ETE 04:23"},
        {0, "EGGD", "TO EGGD   DIST 0 NM   BRG 000°   ETE 00:00"},
        {4, "VORC", "TO VORC   DIST 25 NM   BRG 142°   ETE 00:12"},
        {1, "EGGD", nullptr},
        {0, "EGDY", nullptr},
        {0, "10TA2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        SimFms f;
        f.directFrom = c.from;
        const bool done = f.activateDirect(c.to);
        // The null line does double duty: it marks the cases that must be refused and therefore
        // leave the status without a direct-to.
        EXPECT_EQ(done, c.line != nullptr);
        EXPECT_EQ(f.statusLine(), c.line ? QString(c.line) : QString("NO ACTIVE DIRECT TO"));
    }
    // The distance gets its decimal from 100 NM on.
    for (const auto& [dist, text] : {std::pair{99.4, "DIST 99 NM"}, {99.6, "DIST 100 NM"}, {100.0, "DIST 100.0 NM"}, {100.04, "DIST 100.0 NM"}}) {
        // The fields are set directly to reach distances no leg in the table gives. The limit is
        // tested on the unrounded value, so 99.6 shows as 100 without a decimal and 100.0 with
        // one.
        SimFms g;
        g.directTo = QStringLiteral("X");
        g.directDist = dist;
        g.directBrg = 0;
        EXPECT_TRUE(g.statusLine().contains(QString::fromLatin1(text))) << dist << ": " << g.statusLine().toStdString();
    }
    // A refused waypoint leaves the active one; a later start change does not recompute it.
    SimFms f;
    ASSERT_TRUE(f.activateDirect("NDBB"));
    // The start moves from APTA to NDBB, while the active direct-to keeps the leg it was computed
    // with.
    f.nextFrom();
    EXPECT_FALSE(f.activateDirect("EGGD"));
    EXPECT_EQ(*f.directTo, "NDBB");
    EXPECT_EQ(f.fromId(), "NDBB");
    // Four more steps make five in all, which brings the index from 1 back to 0.
    for (int i = 0; i < 4; ++i) f.nextFrom();
    EXPECT_EQ(f.fromId(), "APTA") << "the start goes round the five";
    f.cancelDirect();
    EXPECT_EQ(f.statusLine(), "NO ACTIVE DIRECT TO");
    // 99.96 NM is below 100, so it has no decimal and shows rounded.
    f.directTo = "X";
    f.directDist = 99.96;
    // The bearing is rounded for display without wrapping, so 359.6 reads 360 and not 000. The
    // time comes from 99.96 NM at 130 knots, 46.1 minutes.
    f.directBrg = 359.6;
    EXPECT_EQ(f.statusLine(), "TO X   DIST 100 NM   BRG 360°   ETE 00:46");
}

TEST(SimulatorFms, TimeEnRouteRoundsHalvesAwayFromZero)
{
    struct Case {
        double nm;
        const char* ete;
    };
    // The times assume 130 knots: 25 NM take 11.5 minutes and show 12, and 570.4 NM take 263.3
    // minutes and show 04:23.
    for (const Case& c : {Case{25, "00:12"}, Case{0, "00:00"}, Case{40, "00:18"}, Case{130, "01:00"},
                          Case{13, "00:06"}, Case{570.4, "04:23"}, Case{1300, "10:00"}})
        EXPECT_EQ(simEte(c.nm), c.ete) << c.nm;
    // One degree along the equator is a 360th of the earth's circumference, about 60.04 NM, due
    // east.
    const auto [d, b] = simLeg(0, 0, 0, 1);
    EXPECT_NEAR(d, 60.04, 0.01);
    EXPECT_NEAR(b, 90, 1e-9);
    // The way back is due west, which could also come out as -90; 270 shows that negative bearings
    // are lifted into range.
    const auto back = simLeg(0, 1, 0, 0);
    EXPECT_NEAR(back.second, 270, 1e-9) << "bearings are kept in 0..360";
}

TEST(SimulatorRadios, FrequenciesStepWithinTheirRangeAndShowTheirStepsDecimals)
{
    SimRadios r;
    struct Fmt {
        int radio;
        double value;
        const char* text;
    };
    for (const Fmt& c : {Fmt{3, 121.5, "121.500"}, Fmt{1, 108, "108.00"}, Fmt{0, 190, "190.0"}, Fmt{4, 136.975, "136.975"}})
        EXPECT_EQ(r.radios[c.radio].fmt(c.value), c.text);

    // These are copies, so stepping and swapping them leaves the radios in r as they were for the
    // preset checks below.
    SimRadio vhf = r.radios[3];
    vhf.standby = 136.975;
    vhf.stepStandby(+1);
    EXPECT_EQ(vhf.fmt(vhf.standby), "136.975") << "no wrap at the top";
    SimRadio adf = r.radios[0];
    adf.stepStandby(-1);
    EXPECT_EQ(adf.fmt(adf.standby), "190.0");
    vhf.standby = 118.0;
    // Forty steps of 0.025 make exactly 1 MHz on paper, but 0.025 has no exact binary form and the
    // sum may be off by a hair.
    for (int i = 0; i < 40; ++i) vhf.stepStandby(+1);
    EXPECT_EQ(vhf.fmt(vhf.standby), "119.000") << "drift is hidden by the fixed decimals";
    vhf.swap();
    EXPECT_EQ(vhf.fmt(vhf.active), "119.000");

    // Preset pages: ten VHF channels on two pages, none for the ADF.
    r.choose(3);
    EXPECT_EQ(r.presetPageCount(), 2);
    QStringList names;
    for (const auto& p : r.shownPresets()) names << p.first;
    EXPECT_EQ(names, (QStringList{"CH01", "CH02", "CH04", "CH05", "CH06"}));
    // Set by hand to the second page, so choosing another radio below has something to reset.
    r.presetPage = 1;
    names.clear();
    for (const auto& p : r.shownPresets()) names << p.first;
    EXPECT_EQ(names, (QStringList{"CH07", "CH09", "CH11", "12", "14"}));
    r.choose(0);
    EXPECT_EQ(r.presetPage, 0);
    EXPECT_EQ(r.presetPageCount(), 1);
    EXPECT_TRUE(r.shownPresets().isEmpty());
    // With no presets there is still one page, and shownPresets pulls a stale page number back to
    // 0 although it has nothing to return.
    r.presetPage = 3;
    r.shownPresets();
    EXPECT_EQ(r.presetPage, 0);
}

TEST(SimulatorRadios, ARadioIsPoweredByTheEssentialBusAndItsOwnBreaker)
{
    Aw169State s;
    s.breakers.toggle("COMM VHF 2");
    QStringList shown;
    for (const SimRadio& r : s.radios.radios) shown << r.activeText(s.power());
    EXPECT_EQ(shown, (QStringList{"900.0", "109.90", "108.00", "118.000", "---"}));
    s.elec.gen1 = s.elec.gen2 = s.elec.batt = false;
    // A copy again: swapping it exercises the tuning without changing the radio in s.
    SimRadio nav2 = s.radios.radios[2];
    EXPECT_FALSE(nav2.powered(s.power())) << "a radio without breaker follows the essential bus";
    nav2.swap();
    EXPECT_EQ(nav2.fmt(nav2.active), "109.00") << "tuning works without power";
}

TEST(SimulatorTransponder, TheKeypadTakesFourOctalDigits)
{
    SimTransponder x;
    EXPECT_EQ(x.standbyText(), "1234");
    x.type(7);
    x.type(7);
    // Missing digits show as underscores, and a code can be entered only once all four are there.
    EXPECT_EQ(x.standbyText(), "77__");
    EXPECT_FALSE(x.canEnter());
    x.type(8);
    EXPECT_EQ(x.entry, "77") << "the keypad has no 8";
    x.type(0);
    x.type(0);
    x.type(1);
    EXPECT_EQ(x.entry, "7700") << "a fifth digit is dropped";
    // While an entry is under way the standby text shows the entry, so the new standby code is
    // stored but stays hidden.
    x.standby = "1200"; // a code key while typing
    EXPECT_EQ(x.standbyText(), "7700");
    x.swap();
    EXPECT_EQ(x.entry, "7700") << "swapping leaves the entry";
    EXPECT_EQ(x.active, "1200");
    // The second swap brings 1200 back to standby, so the 7700 seen after enter can only come from
    // the entry.
    x.swap();
    x.enter();
    EXPECT_EQ(x.standby, "7700");
    EXPECT_TRUE(x.entry.isEmpty());
    x.type(1);
    x.clear();
    EXPECT_FALSE(x.canEnter());
    // With nothing complete to enter, the call leaves the standby code as it was.
    x.enter();
    EXPECT_EQ(x.standby, "7700");

    Aw169State s;
    // The mode alone can blank the active code, even with full power; back in ALT the same code
    // returns.
    s.xpdr.mode = "OFF";
    EXPECT_EQ(s.xpdr.activeText(s.power()), "----");
    s.xpdr.mode = "ALT";
    EXPECT_EQ(s.xpdr.activeText(s.power()), "0033");
}

TEST(SimulatorState, PagesKeepTheirTitlesAndGoClearsAnOldTitle)
{
    Aw169State s;
    EXPECT_EQ(s.page, Aw169Page::home);
    s.go(Aw169Page::other, "NAV DATABASE");
    EXPECT_EQ(s.pageTitle(), "NAV DATABASE");
    s.go(Aw169Page::fuel);
    EXPECT_EQ(s.title, "");
    // Going to a page without a title must not bring back NAV DATABASE from the earlier visit.
    s.go(Aw169Page::other);
    EXPECT_EQ(s.pageTitle(), "");
    s.radios.choose(3);
    s.go(Aw169Page::tuneDetail);
    EXPECT_EQ(s.pageTitle(), "TUNE > VHF1");
    // The title is put together when it is asked for, so a new choice changes it without another
    // go. Index 5, one past the five radios, stands for the transponder.
    s.radios.choose(5);
    EXPECT_EQ(s.pageTitle(), "TUNE > XPDR");
}
