#include "ui/simulator/model/sim_systems.h"

#include <cmath>

double simStepPercent(double value, double delta) { return std::clamp(value + delta, 0.0, 100.0); }

const std::array<SimLighting::Switch, 7>& SimLighting::switches()
{
    static const std::array<Switch, 7> list{{
        {"POSIT", &SimLighting::positionLights, "LT POSN"},
        {"ANTI COLL", &SimLighting::antiCollision, "LT ANTI COLL"},
        {"STROBE", &SimLighting::strobeLights, "LT STROBE"},
        {"LANDING", &SimLighting::landingLight, "LT LDG PWR CPLT"},
        {"SEARCH", &SimLighting::searchLight, "LT SEARCH"},
        {"CABIN", &SimLighting::cabinLights, "LT CAB"},
        {"STORM", &SimLighting::stormLight, "LT STORM"},
    }};
    return list;
}

const QStringList& SimEcs::modes()
{
    static const QStringList list{QStringLiteral("ONLY VENT"), QStringLiteral("AUTO"), QStringLiteral("MANUAL"),
                                  QStringLiteral("BACKUP")};
    return list;
}

QString SimEcs::reading(const SimPower& power) const
{
    if (!powered(power)) return QStringLiteral("--");
    return QString::number(std::lround(temp)) + QStringLiteral(" °C");
}

bool SimHydraulics::pressurised(int n, const SimPower& power) const
{
    if (closed(n)) return false;
    return power.on(n == 1 ? QStringLiteral("HYD SOV 1") : QStringLiteral("HYD SOV 2"));
}

int SimHydraulics::pressure(int n, const SimPower& power) const
{
    if (!pressurised(n, power)) return 0;
    return elecPump ? 3200 : 3000;
}

QString SimHydraulics::pressureLine(const SimPower& power) const
{
    return QStringLiteral("SYS1 %1 psi    SYS2 %2 psi").arg(pressure(1, power)).arg(pressure(2, power));
}

bool SimFuel::pumpOn(int side, const SimPower& power) const
{
    return pumpSwitch(side) && power.on(side == 1 ? QStringLiteral("FUEL PUMP 1") : QStringLiteral("FUEL PUMP 2"));
}

void SimFuel::burn(const SimPower& power)
{
    // Both feeds are judged before either tank changes.
    const bool a = feedRunning(1, power);
    const bool b = feedRunning(2, power);
    if (a) fuelL = std::clamp(fuelL - burnPerStep, 0.0, capacity);
    if (b) fuelR = std::clamp(fuelR - burnPerStep, 0.0, capacity);
}

QString SimFuel::commandBreaker(int side, bool open)
{
    return QStringLiteral("FUEL SOV%1 %2").arg(side).arg(open ? QStringLiteral("OPEN") : QStringLiteral("CLOSE"));
}

void SimFuel::command(int side, bool open, const SimPower& power)
{
    if (!power.on(commandBreaker(side, open))) {
        sovMsg = QStringLiteral("CMD NOT EXECUTED");
        return;
    }
    (side == 1 ? sovLOpen : sovROpen) = open;
    sovMsg.reset();
}

QString SimFuel::quantityText(int side) const { return QString::number(std::lround(quantity(side))) + QStringLiteral(" kg"); }

bool SimMisc::wiperPowered(const SimPower& power)
{
    return power.on(QStringLiteral("WIPER PLT")) || power.on(QStringLiteral("WIPER CPLT"));
}

bool SimMisc::pitotPowered(const SimPower& power)
{
    return power.on(QStringLiteral("PITOT 1 HTR")) && power.on(QStringLiteral("PITOT 2 HTR"));
}

namespace {

using SimOptionPage = std::array<SimMaintenance::OptionRow, 5>;

const std::array<SimOptionPage, SimMaintenance::optionPages>& simOptionTable()
{
    static const std::array<SimOptionPage, SimMaintenance::optionPages> pages{{
        {{
            {{"2nd ADF", "NOT INST"}, {"2nd DME", "NOT INST"}},
            {{"2nd GPS", "INST"}, {"2nd RADALT", "INST"}},
            {{"2nd XPDR", "NOT INST"}, {"AC GEN", "INST"}},
            {{"ANTI-COLL LT", "NOT INST"}, {"AIS NAVAL XPDR", "INST"}},
            {{"AMMC1 CUSTOM1", ""}, {"AMMC1 CUSTOM2", ""}},
        }},
        {{
            {{"AMMC1 CUSTOM3", ""}, {"AMMC1 CUSTOM4", ""}},
            {{"AMMC1 CUSTOM5", ""}, {"AMMC2 CUSTOM1", ""}},
            {{"AMMC2 CUSTOM2", ""}, {"AMMC2 CUSTOM3", ""}},
            {{"AMMC2 CUSTOM4", ""}, {"AMMC2 CUSTOM5", ""}},
            {{"ANTI-ICE", "FIPS"}, {"AUX FUEL TANKS", "NOT INST"}},
        }},
        {{
            {{"AUX BATTERY", "NOT INST"}, {"AVCS", "INST"}},
            {{"BAY VENT", "NOSE&REAR"}, {"CABIN CONFIG", "BASIC"}},
            {{"CABIN LIGHTS", "INST WITH CP"}, {"COM3", "INST"}},
            {{"COM4", "INST"}, {"DIRECT NAV SRC", "DF-430"}},
            {{"DMAP", "AMMC1-2 DMAP"}, {"ECS", "FULL ECS"}},
        }},
        {{
            {{"EFB", "PLT-CPLT"}, {"ELE FOOTSTEP", "INST"}},
            {{"EMER GEN", "INST"}, {"ENG CONFIG", "EAPS"}},
            {{"EVS", "EVS-1500"}, {"EXT SPEAKER", "INST"}},
            {{"FDM-QAR", "INST"}, {"FIX TAXING LT", "NOT INST"}},
            {{"FLIR", "MX151"}, {"FLOTATION", "INST"}},
        }},
        {{
            {{"FUEL PUMP", "NOT INST"}, {"NAV GUIDED SRC", "TYPE 1"}},
            {{"HELO CONFIG", "DUAL PLT"}, {"HELO PERF", "INST"}},
            {{"HF MODE", "DATA VOICE"}, {"HF RADIO", "INST"}},
            {{"HOIST", "SINGLE DC"}, {"HOOK", "INST"}},
            {{"HYD ELEC PUMP", "INST"}, {"LANDING GEAR", "RETRACT"}},
        }},
        {{
            {{"LDS", "LSZ-860"}, {"LVP", "INST"}},
            {{"MFD BEZEL T3", "ECL"}, {"MISSION COMP", "NOT INST"}},
            {{"NVG", "INST"}, {"OFFSHORE APPR", "ENABLED"}},
            {{"OPLS", "INST"}, {"RADAR", "RTA-4112"}},
            {{"REPU 4", "INST"}, {"ROTOR BRAKE", "INST"}},
        }},
        {{
            {{"SAR", "DISABLED"}, {"SATCOM", "ISAT200"}},
            {{"SEARCH LIGHT", "INST"}, {"SEC FPLN", "DISABLED"}},
            {{"STROBE LIGHT", "INST"}, {"SYS", "ENABLED"}},
            {{"TAIL FLOOD LT", "NOT INST"}, {"TAWS", "INTERNAL"}},
            {{"TCAS", "TCAS-4000"}, {"VHF1&2 MODE", "DATA VOICE"}},
        }},
        {{
            {{"VIB MON", "INST"}, {"VNAV", "ENABLED"}},
            {{"WASHER", "INST"}, {"WINDSHIELD", "INST"}},
            {{" ", ""}, {"", ""}},
            {{" ", ""}, {"", ""}},
            {{" ", ""}, {"", ""}},
        }},
    }};
    return pages;
}

} // namespace

QList<SimMaintenance::OptionRow> SimMaintenance::visibleRows(int page)
{
    QList<OptionRow> out;
    for (const OptionRow& row : simOptionTable().at(std::size_t(std::clamp(page, 0, optionPages - 1))))
        if (!row.left.name.trimmed().isEmpty()) out.append(row);
    return out;
}

const std::array<SimMaintenance::Test, 6>& SimMaintenance::tests()
{
    static const std::array<Test, 6> list{{
        {"LONG TEST", 28, 102},
        {"LAMP TEST", 272, 102},
        {"OIL TEST", 772, 68},
        {"SHORT TEST", 272, 502},
        {"TUNE TEST", 28, 390},
        {"FIRE TEST", 513, 502},
    }};
    return list;
}
