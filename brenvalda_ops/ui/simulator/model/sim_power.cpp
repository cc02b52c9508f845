/*
 * Decides whether equipment has power, in two layers. The sources and switches make each bus live
 * or dead, and each breaker in a fixed table ties a name to one bus; SimPower::on() combines the
 * two. The table is built once and never changes, while the open or closed states sit in a
 * separate map keyed by breaker name. The groups, their order and the page counts are all derived
 * from the table, so a row added there reaches the pages without other changes.
 */
#include "ui/simulator/model/sim_power.h"

#include <algorithm>

// Goes by the prefix of the bus name. With the battery as the only source, the ESS buses are live
// while every MAIN and NONESS bus is dead.
bool SimElectrical::busLive(const QString& bus) const
{
    if (bus.startsWith(QLatin1String("ESS"))) return ess();
    if (bus.startsWith(QLatin1String("MAIN"))) return mainLive();
    // NONESS1 and 2 hang on the left switch, 3 and 4 on the right one.
    const int n = bus.mid(6).toInt();
    // The digit follows the six letters of "NONESS", so "NONESS3" gives 3 and the right switch.
    // The switch is not enough by itself: these buses are fed from the main buses and die with
    // them.
    const bool autoMode = n > 2 ? nonEssRAuto : nonEssLAuto;
    return autoMode && mainLive();
}

namespace simPowerTable {

// Plain C strings let the whole table be constexpr; table() converts them to QString once. The
// amps are text as well, and nothing here calculates with them.
struct BreakerRow {
    const char* name;
    const char* group;
    const char* bus;
    const char* amps;
};

// The circuit breakers by group, in the BREAKERS page's order.
constexpr BreakerRow breakerRows[] = {
    {"AFCS CP PRI", "AFCS", "ESS2", "0.1"},
    {"AFCS CP SEC", "AFCS", "MAIN2", "0.0"},
    {"AFCS DTS", "AFCS", "MAIN4", "0.0"},
    {"AFCS FCC 1 PRI", "AFCS", "MAIN1", "1.4"},
    {"AFCS FCC 1 SEC", "AFCS", "MAIN2", "0.0"},
    {"AFCS TRIM", "AFCS", "MAIN2", "0.1"},
    {"AMMC 1 SEC", "AMMS", "MAIN1", "2.1"},
    {"AMMC 2 SEC", "AMMS", "MAIN2", "2.0"},
    {"DTD", "AMMS", "MAIN2", "0.7"},
    {"RTB CAMERA", "AMMS", "MAIN4", "0.0"},
    {"AVCS FAN", "AVICS VENT", "NONESS4", "0.0"},
    {"NOSE FAN", "AVICS VENT", "NONESS2", "0.0"},
    {"COMM AMU NORM", "COMM", "ESS2", "1.1"},
    {"ELT", "COMM", "ESS1", "0.1"},
    {"COMM VHF 2", "COMM", "MAIN4", "0.3"},
    {"HOIST ICS", "COMM", "MAIN4", "0.0"},
    {"COMM EXT SPEAKER", "COMM", "MAIN1", "0.0"},
    {"COMM PIA", "COMM", "MAIN1", "0.4"},
    {"COMM PSA", "COMM", "MAIN3", "0.0"},
    {"AFDX SW B", "DISPLAY", "ESS2", "0.4"},
    {"CCD CPLT", "DISPLAY", "MAIN1", "0.0"},
    {"DCP CPLT", "DISPLAY", "MAIN1", "0.0"},
    {"EDCU 1 PRI", "DISPLAY", "ESS1", "2.5"},
    {"EDCU 1 SEC", "DISPLAY", "MAIN1", "0.0"},
    {"EDCU 2 SEC", "DISPLAY", "MAIN2", "1.6"},
    {"MFD", "DISPLAY", "MAIN2", "3.6"},
    {"MFD PLT", "DISPLAY", "ESS1", "0.0"},
    {"PFD CPLT", "DISPLAY", "MAIN1", "3.5"},
    {"ECS CAB FAN 2", "ECS", "MAIN3", "0.0"},
    {"ECS CABIN FAN 1", "ECS", "MAIN3", "0.0"},
    {"ECS CDSFAN CTRL", "ECS", "MAIN4", "0.0"},
    {"ECS CHBSOV", "ECS", "MAIN4", "0.0"},
    {"ECS CKPT FAN 1", "ECS", "MAIN1", "0.0"},
    {"ECS CKPT FAN 2", "ECS", "MAIN2", "0.0"},
    {"ECS COMP", "ECS", "MAIN4", "0.0"},
    {"ECS CTRL", "ECS", "MAIN4", "0.0"},
    {"ECS HFAN", "ECS", "MAIN2", "0.0"},
    {"ECS MV", "ECS", "MAIN4", "0.0"},
    {"ECS SOV 1", "ECS", "MAIN3", "0.0"},
    {"ECS SOV 2", "ECS", "MAIN4", "0.0"},
    {"ECS TCV", "ECS", "MAIN4", "0.0"},
    {"ELE UTIL PWR", "ELEC", "NONESS4", "0.0"},
    {"ENG CTRL PNL", "ENGINE", "ESS1", "0.0"},
    {"ENG GSE POWER", "ENGINE", "MAIN3", "0.0"},
    {"ENG1 FADEC CHB", "ENGINE", "ESS1", "0.6"},
    {"ENG1 IGN CHB", "ENGINE", "MAIN1", "0.0"},
    {"ENG2 FADEC CHB", "ENGINE", "ESS2", "0.6"},
    {"ENG2 IGN CHB", "ENGINE", "MAIN2", "0.0"},
    {"FIRE BAG DET", "FIRE", "ESS1", "0.0"},
    {"ADAHRS 1 PRI", "FLT SENS", "ESS1", "0.1"},
    {"ADAHRS 1 SEC", "FLT SENS", "MAIN1", "0.1"},
    {"ADAHRS 2 SEC", "FLT SENS", "MAIN2", "0.1"},
    {"CLOCK CPLT", "FLT SENS", "NONESS1", "0.0"},
    {"RAD ALT 2", "FLT SENS", "MAIN4", "0.5"},
    {"FUEL LVL SNSR1", "FUEL", "ESS1", "0.0"},
    {"FUEL LVL SNSR2", "FUEL", "ESS2", "0.0"},
    {"FUEL PUMP 1", "FUEL", "ESS1", "0.0"},
    {"FUEL PUMP 2", "FUEL", "ESS2", "0.0"},
    {"FUEL SOV1 CLOSE", "FUEL", "ESS1", "0.0"},
    {"FUEL SOV1 OPEN", "FUEL", "ESS1", "0.0"},
    {"FUEL SOV2 CLOSE", "FUEL", "ESS2", "0.0"},
    {"FUEL SOV2 OPEN", "FUEL", "ESS2", "0.0"},
    {"HYD ELEC PUMP CTRL", "HYD", "ESS1", "0.0"},
    {"HYD SOV 1", "HYD", "ESS1", "0.0"},
    {"HYD SOV 2", "HYD", "ESS2", "0.0"},
    {"HYD TAIL SOV", "HYD", "ESS2", "0.0"},
    {"LG CTRL", "LDG GEAR", "ESS1", "0.0"},
    {"LG MLG LH", "LDG GEAR", "ESS1", "0.0"},
    {"LG MLG RH", "LDG GEAR", "ESS2", "0.0"},
    {"LG NLG", "LDG GEAR", "ESS2", "0.0"},
    {"LG NLG WHL CTR LK", "LDG GEAR", "ESS1", "0.0"},
    {"LT ANTI COLL", "LIGHTS", "MAIN4", "0.0"},
    {"LT BAG COMP", "LIGHTS", "NONESS4", "0.6"},
    {"LT CKPT CPLT", "LIGHTS", "MAIN1", "0.0"},
    {"LT CSL 28V AUX", "LIGHTS", "ESS1", "0.0"},
    {"LT DOME", "LIGHTS", "MAIN2", "0.0"},
    {"LT EMERG", "LIGHTS", "ESS2", "0.0"},
    {"LT INST PNL", "LIGHTS", "ESS2", "1.4"},
    {"LT LDG CTRL CPLT", "LIGHTS", "MAIN3", "0.0"},
    {"LT LDG PWR CPLT", "LIGHTS", "MAIN1", "0.0"},
    {"LT OVHD", "LIGHTS", "MAIN2", "0.0"},
    {"LT POSN", "LIGHTS", "ESS2", "0.0"},
    {"LT STORM", "LIGHTS", "MAIN2", "0.0"},
    {"LT CAB", "LIGHTS", "MAIN4", "0.0"},
    {"LT CAB CTRL", "LIGHTS", "NONESS4", "0.0"},
    {"LT CAB PSU", "LIGHTS", "MAIN3", "0.0"},
    {"LT SEATBELT ON", "LIGHTS", "NONESS3", "0.0"},
    {"LT SEARCH", "LIGHTS", "MAIN4", "0.0"},
    {"LT STROBE", "LIGHTS", "MAIN4", "0.0"},
    {"CVFDR", "MISC", "ESS2", "0.4"},
    {"WHL BRK CTRL", "MISC", "MAIN4", "0.0"},
    {"WHL BRK PWR", "MISC", "MAIN4", "0.0"},
    {"CARGO HOOK", "MISC", "MAIN3", "0.0"},
    {"CARGO HOOK CAM", "MISC", "MAIN4", "0.0"},
    {"EFB 1 PWR", "MISC", "NONESS3", "0.0"},
    {"EFB 2 PWR", "MISC", "NONESS4", "0.0"},
    {"EVS CAMERA", "MISC", "MAIN1", "0.0"},
    {"FLOAT AUTO", "MISC", "ESS2", "0.0"},
    {"FOOT STEP", "MISC", "NONESS3", "0.0"},
    {"STEP LIGHT", "MISC", "NONESS3", "0.0"},
    {"HOIST CTRL", "MISC", "MAIN4", "0.0"},
    {"HOIST CUT 1", "MISC", "MAIN4", "0.0"},
    {"DME", "NAV", "MAIN1", "0.0"},
    {"GPS 1", "NAV", "MAIN3", "0.4"},
    {"NAV 1", "NAV", "MAIN3", "0.0"},
    {"TCAS", "NAV", "MAIN2", "0.0"},
    {"WXR", "NAV", "MAIN1", "0.0"},
    {"PITOT 1 HTR", "PITOT", "MAIN1", "0.0"},
    {"PITOT 2 HTR", "PITOT", "ESS2", "0.0"},
    {"RTR BRK CTRL", "RTR BRK", "ESS1", "0.0"},
    {"RTR BRK PWR", "RTR BRK", "ESS1", "0.0"},
    {"WIPER CPLT", "WIPER", "NONESS3", "0.0"},
    {"WIPER PLT", "WIPER", "MAIN2", "0.0"},
    {"ACC IND", "XMSN", "ESS2", "0.0"},
    {"XMS ACC DRIVE", "XMSN", "ESS2", "0.0"},
    {"XMS CHIP BURN", "XMSN", "ESS2", "0.0"},
    {"XMS OIL LOW", "XMSN", "MAIN3", "0.0"},
};

} // namespace simPowerTable

// Built on the first call and kept until the program ends, which is why find() can hand out
// pointers into it. The list must stay unmodified for those pointers to hold.
const QList<SimBreaker>& SimBreakers::table()
{
    static const QList<SimBreaker> rows = [] {
        QList<SimBreaker> out;
        for (const simPowerTable::BreakerRow& r : simPowerTable::breakerRows)
            out.append({QString::fromUtf8(r.name), QString::fromUtf8(r.group), QString::fromUtf8(r.bus), QString::fromUtf8(r.amps)});
        return out;
    }();
    return rows;
}

const QStringList& SimBreakers::groups()
{
    static const QStringList list = [] {
        QStringList out;
        // Keeps the first appearance of each group, so the tab order follows the row order. A
        // group index is a position in this list, and moving rows can change what a stored index
        // means.
        for (const SimBreaker& b : table())
            if (!out.contains(b.group)) out.append(b.group);
        return out;
    }();
    return list;
}

// Gives copies in table order; a group name the table does not hold gives an empty list.
QList<SimBreaker> SimBreakers::rowsOf(const QString& group)
{
    QList<SimBreaker> out;
    for (const SimBreaker& b : table())
        if (b.group == group) out.append(b);
    return out;
}

// Exact, case-sensitive match. Names have to be unique: with two equal names only the first row
// would be found, and both would share one state in the map.
const SimBreaker* SimBreakers::find(const QString& name)
{
    for (const SimBreaker& b : table())
        if (b.name == name) return &b;
    return nullptr;
}

// Every breaker starts closed, and this is the only place where names enter the map.
SimBreakers::SimBreakers()
{
    for (const SimBreaker& b : table()) closed_.insert(b.name, true);
}

void SimBreakers::setClosed(const QString& name, bool closed)
{
    // Only table names have a state; anything else stays unknown to the map.
    if (closed_.contains(name)) closed_[name] = closed;
}

// Counts over all groups, not just the one shown. Since setClosed() never adds a name, the count
// cannot exceed the number of table rows.
int SimBreakers::closedCount() const
{
    int n = 0;
    for (auto it = closed_.cbegin(); it != closed_.cend(); ++it) n += it.value() ? 1 : 0;
    return n;
}

int SimBreakers::pageCount() const
{
    // A clamped copy, because this method is const and may run while group is out of range:
    // stripBack() on the first strip gives -3.
    const int g = std::clamp(group, 0, int(groups().size()) - 1);
    // Rounds up to pages of ten: the 18 rows of LIGHTS give (18 + 9) / 10 = 2 pages, the single
    // row of ELEC gives 1.
    return int((rowsOf(groups().at(g)).size() + 9) / 10);
}

// The group must be settled first because the page limit depends on it. From page 1 of LIGHTS,
// stripForward() moves to group 15, NAV, whose five rows fill one page, so page falls back to 0.
void SimBreakers::clampPlace()
{
    group = std::clamp(group, 0, int(groups().size()) - 1);
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
}

// Reads the state through references, so a SimPower sees later switch and breaker changes, but it
// must not outlive the electrical and breaker objects it was made from.
bool SimPower::on(const QString& name) const
{
    const SimBreaker* row = SimBreakers::find(name);
    // This comes before the breaker test because isClosed() reports true for unknown names, and
    // without a row there is no bus to ask about.
    if (!row) return elec_.ess();
    if (!breakers_.isClosed(name)) return false;
    // A closed breaker still needs its bus: "NAV 1" hangs on MAIN3, so on battery alone it is off,
    // while "COMM AMU NORM" on ESS2 stays on.
    return elec_.busLive(row->bus);
}
