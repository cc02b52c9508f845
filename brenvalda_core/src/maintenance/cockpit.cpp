/*
 * Turns the text of a checklist line into the places on a cockpit picture that it concerns.
 * CockpitMap::of picks one of two fixed maps by helicopter name, each with an image, named zones
 * and text rules. suggest runs a text through the rules, which lead by zone id to zones, and
 * copies their position and label into the result. areasOf falls back on it for items that have no
 * areas of their own. Both maps are built once and stay constant.
 */
#include "maintenance/cockpit.h"

namespace {

// Patterns ignore case, so the capitals in the tables also find "Rotor brake". A rule can hold
// several zone ids, though this helper gives it just one. That id must equal the zone's exactly,
// as suggest compares ids with regard to case.
CockpitMap::Rule cockpitRule(const char* pattern, const char* zone)
{
    return {QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption),
            {QString::fromLatin1(zone)}};
}

// In both tables position and size lie between 0 and 1. The label may hold non-ASCII text, being
// read as UTF-8, while the id is read as Latin-1 like the id in a rule.
CockpitZone cockpitZone(const char* id, const char* label, double x, double y, double w, double h)
{
    return {QString::fromLatin1(id), QString::fromUtf8(label), x, y, w, h};
}

// Word boundaries keep short abbreviations out of longer words: \bGEN\b finds "GEN 1" but not
// "GENERAL", while \bBATT is open at the end and so finds "BATTERY" too. Where a zone has a left
// and a right twin, the rules name the left one, such as mcdu-l and sel-l. Zones that no rule
// names, such as the displays, are never suggested.
CockpitMap makeAw139()
{
    return CockpitMap(
        QStringLiteral("assets/cockpit/aw139.jpg"),
        {
            cockpitZone("ovhd-cb", "Overhead circuit breaker panel", 0.3937, 0.0605, 0.2222, 0.116),
            cockpitZone("ovhd-elec", "Electrical panel: bus tie, generators, battery master, external power", 0.48, 0.2986,
                        0.1187, 0.0214),
            cockpitZone("ovhd-lights", "External lights and pitot heater", 0.5598, 0.2055, 0.0539, 0.0656),
            cockpitZone("ovhd-eng", "Engine control levers", 0.452, 0.2223, 0.0539, 0.0366),
            cockpitZone("ovhd-hook", "Hoist and cargo hook", 0.3851, 0.2406, 0.0604, 0.0153),
            cockpitZone("ovhd-heat", "Windshield heat", 0.3851, 0.268, 0.0604, 0.0305),
            cockpitZone("rotor-brake", "Rotor brake", 0.825, 0.295, 0.05, 0.047),
            cockpitZone("fuel", "Fuel panel: fuel valves, pumps, cross feed", 0.4214, 0.5692, 0.0841, 0.0504),
            cockpitZone("eng-mode", "Engine mode selectors (ENG 1 MODE, ENG 2 MODE)", 0.4236, 0.6195, 0.0777, 0.0244),
            cockpitZone("misc", "Misc panel: rad master, force trim, CLT/yaw trim, chip burner", 0.4236, 0.6439, 0.0777,
                        0.0275),
            cockpitZone("mcdu-l", "Left MCDU and radio", 0.3329, 0.5722, 0.0841, 0.0946),
            cockpitZone("mcdu-r", "Right MCDU and radio", 0.5098, 0.5722, 0.0884, 0.0946),
            cockpitZone("audio-l", "Left audio control panel", 0.3329, 0.6714, 0.0841, 0.0305),
            cockpitZone("audio-r", "Right audio control panel", 0.5098, 0.6714, 0.0884, 0.0305),
            cockpitZone("afcs", "Autopilot (AFCS) panel", 0.4214, 0.6714, 0.082, 0.0259),
            cockpitZone("rcp", "Display and AHRS/ADS reversion selectors", 0.4214, 0.7019, 0.082, 0.0412),
            cockpitZone("hyd", "Hydraulic panel", 0.4214, 0.7753, 0.0884, 0.0153),
            cockpitZone("vent", "Heating, ventilation and air conditioning", 0.4214, 0.7905, 0.0884, 0.0381),
            cockpitZone("floats", "Emergency floats", 0.4214, 0.8302, 0.0884, 0.0229),
            cockpitZone("test", "Test panel (fire, chip, oil level)", 0.512, 0.8287, 0.0777, 0.0366),
            cockpitZone("lights-int", "Interior and landing lights (dome, cabin, emergency, landing)", 0.3308, 0.8058,
                        0.0884, 0.0473),
            cockpitZone("pfd-l", "Left primary flight display", 0.1097, 0.4565, 0.1128, 0.0961),
            cockpitZone("mfd-l", "Left engine and systems display", 0.2295, 0.4512, 0.1158, 0.105),
            cockpitZone("mfd-c", "Centre multifunction display", 0.3951, 0.4423, 0.151, 0.0694),
            cockpitZone("esis", "Standby instrument (ESIS)", 0.5628, 0.4245, 0.0488, 0.0345),
            cockpitZone("mfd-r", "Right multifunction display", 0.6584, 0.453, 0.1077, 0.1033),
            cockpitZone("pfd-r", "Right primary flight display", 0.7802, 0.4565, 0.1158, 0.0961),
            cockpitZone("fire", "Fire extinguisher panel", 0.4555, 0.4245, 0.0881, 0.0153),
            cockpitZone("sel-l", "Left autopilot selectors", 0.3514, 0.5171, 0.0876, 0.0409),
            cockpitZone("sel-r", "Right autopilot selectors", 0.5628, 0.5171, 0.0876, 0.0409),
        },
        {
            cockpitRule(R"(EXT(ERNAL)? PWR|BUS TIE|\bGEN\b|\bBATT|ELECTRICAL SWITCHES|MAIN BUS)", "ovhd-elec"),
            cockpitRule(R"(FUEL PUMP|FUEL SWITCH|XFEED|FUEL SYSTEM|ENG FUEL)", "fuel"),
            cockpitRule(R"(ENG(INE)? MODE)", "eng-mode"),
            cockpitRule(R"(ANTICOLL|POS LIGHT|EXTERNAL LIGHTS|EXT LIGHTS)", "ovhd-lights"),
            cockpitRule(R"(FLOATS)", "floats"),
            cockpitRule(R"(TEST PANEL)", "test"),
            cockpitRule(R"(ROTOR BRK|ROTOR BRAKE)", "rotor-brake"),
            cockpitRule(R"(IGN C/?B|IGN CBs)", "ovhd-cb"),
            cockpitRule(R"(AUTOPILOT)", "afcs"),
            cockpitRule(R"(MCDU|\bFMS\b|\bCOM\b|\bNAV\b|TRANSPONDER)", "mcdu-l"),
            cockpitRule(R"(ALTIMETER|ALT SEL|\bDH\b)", "sel-l"),
            cockpitRule(R"(EMERG LIGHT)", "lights-int"),
            cockpitRule(R"(MAIN HYD)", "hyd"),
        });
}

// The engine rule starts with a lookahead that refuses a text with SOV in it, wherever it stands
// on the line. "ENG 1 MODE to IDLE" leads to eng-panel, "ENG 1 FUEL SOV" does not. The lookahead
// works only together with the leading ^, without which the search could start behind SOV and
// match after all.
CockpitMap makeAw169()
{
    return CockpitMap(
        QStringLiteral("assets/cockpit/aw169.jpg"),
        {
            cockpitZone("ovhd-cb", "Overhead circuit breaker panel", 0.4327, 0.1192, 0.1484, 0.061),
            cockpitZone("rotor-brake", "Rotor brake", 0.4888, 0.1918, 0.0354, 0.025),
            cockpitZone("elt", "Emergency locator transmitter (ARTEX ELT)", 0.5263, 0.1918, 0.0229, 0.0235),
            cockpitZone("elec", "Electrical panel: generators, main and aux battery, external power", 0.3351, 0.7156,
                        0.1023, 0.0397),
            cockpitZone("rcp", "Display and AHRS/ADS reversion selectors", 0.3351, 0.7553, 0.1023, 0.0229),
            cockpitZone("gear", "Landing gear lever", 0.4421, 0.7233, 0.0699, 0.0549),
            cockpitZone("park-brake", "Park and emergency brake", 0.5111, 0.7233, 0.0315, 0.029),
            cockpitZone("edcu-l", "EDCU left touchscreen (aircraft management and systems)", 0.3265, 0.5997, 0.1834,
                        0.1114),
            cockpitZone("afcs", "Autopilot (AFCS) panel", 0.4408, 0.7615, 0.1023, 0.0381),
            cockpitZone("eng-panel", "Engine control panel (ENG 1 MODE, ENG 2 MODE, crank, load share)", 0.4408, 0.8036,
                        0.1023, 0.0363),
            cockpitZone("audio-l", "Pilot audio control panel", 0.3351, 0.7707, 0.1023, 0.0351),
            cockpitZone("audio-r", "Co-pilot audio control panel", 0.4408, 0.8653, 0.1023, 0.0366),
            cockpitZone("ltg", "Lighting panel (LTG PNL)", 0.3351, 0.8531, 0.0496, 0.0305),
            cockpitZone("floats", "Emergency floats", 0.4408, 0.9059, 0.1023, 0.0266),
            cockpitZone("cpi", "CPI controller", 0.3351, 0.8845, 0.1023, 0.0204),
            cockpitZone("pfd-l", "Left primary flight display", 0.0795, 0.459, 0.1621, 0.1114),
            cockpitZone("mfd-c", "Centre multifunction display", 0.3951, 0.453, 0.2215, 0.1175),
            cockpitZone("pfd-r", "Right primary flight display", 0.7188, 0.459, 0.1722, 0.1114),
            cockpitZone("esis", "Standby instrument (ESIS)", 0.6332, 0.437, 0.0604, 0.0445),
            cockpitZone("fire", "Fire extinguisher panel", 0.4505, 0.422, 0.1107, 0.0192),
            cockpitZone("baro-l", "Left baro and range selectors", 0.3146, 0.5278, 0.0654, 0.0481),
            cockpitZone("baro-r", "Right baro and range selectors", 0.6317, 0.5278, 0.0654, 0.0481),
        },
        {
            cockpitRule(R"(EXT(ERNAL)? PWR|ELECTRIC(AL)? SWITCHES)", "elec"),
            cockpitRule(R"(^(?!.*SOV).*(ENG(INE)? MODE|\bENG [12]\b))", "eng-panel"),
            cockpitRule(R"(LTG PANEL)", "ltg"),
            cockpitRule(R"(EDCU|COM&NAV|\bFMS\b|PERF INIT)", "edcu-l"),
            cockpitRule(R"(AFCS)", "afcs"),
            cockpitRule(R"(FLOATS)", "floats"),
            cockpitRule(R"(LDG GEAR)", "gear"),
            cockpitRule(R"(PARKING BRAKE|PARK BRAKE)", "park-brake"),
            cockpitRule(R"(ALTIMETER)", "baro-l"),
            cockpitRule(R"(ROT\. BRAKE|ROTOR BRAKE)", "rotor-brake"),
        });
}

} // namespace

// The order of the rules is kept, as it sets the order of the suggestions. Zone ids in the rules
// are not checked here.
CockpitMap::CockpitMap(QString image, QList<CockpitZone> zones, QList<Rule> rules)
    : image_(std::move(image)), zones_(std::move(zones)), rules_(std::move(rules))
{
}

const CockpitMap* CockpitMap::of(const QString& name)
{
    // The first call builds both maps, whichever name is asked for. They last until the program
    // ends, so callers may keep the pointer and must not delete it.
    static const CockpitMap aw139 = makeAw139();
    static const CockpitMap aw169 = makeAw169();
    QString key;
    // Dropping all but ASCII letters and digits makes spelling variants equal: "aw-139 / SAR"
    // becomes "AW139SAR", which contains AW139. An empty name, or one with neither type in it,
    // ends in nullptr.
    for (const QChar c : name.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) key.append(c);
    if (key.contains(u"AW139")) return &aw139;
    if (key.contains(u"AW169")) return &aw169;
    return nullptr;
}

QList<CockpitArea> CockpitMap::suggest(const QString& text) const
{
    QList<CockpitArea> out;
    // One text can match several rules, and the table's order decides, not the order in the text:
    // on the AW139 "MAIN HYD check, ROTOR BRAKE off" gives the rotor brake first, then the
    // hydraulic panel. An empty text matches no rule.
    for (const Rule& rule : rules_) {
        if (!rule.pattern.match(text).hasMatch()) continue;
        for (const QString& zoneId : rule.zoneIds) {
            const auto zone = std::find_if(zones_.begin(), zones_.end(), [&](const CockpitZone& z) { return z.id == zoneId; });
            // A rule whose zone id is not in the map adds nothing and raises no error, so a
            // mistyped id shows only as a missing suggestion.
            if (zone == zones_.end()) continue;
            const CockpitArea area{zone->x, zone->y, zone->w, zone->h, zone->label};
            // Equal areas go in once, so rules that share a zone would not mark it twice.
            if (!out.contains(area)) out.append(area);
        }
    }
    return out;
}

QList<CockpitArea> CockpitMap::areasOf(const ChecklistItem& item) const
{
    // An item's own areas replace the suggestions and are not merged with them. An empty list
    // can't stand for "no areas wanted", since it brings the suggestions back.
    return item.areas.isEmpty() ? suggest(item.text) : item.areas;
}
