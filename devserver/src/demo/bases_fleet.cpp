// The company's settings, its bases with their buildings, pictures and logos, the operation
// centres' regions and the station login of a base; the fleet: helicopter types with their
// cabin configurations and mass-and-balance data, the helicopters with their kits and
// flight-plan presets, the hangar's other aircraft and the training centres' simulators; the
// checklists and quick-reference handbooks of the types. Later in the seed, once activities
// and landing sites exist, the seat plans of the crews and the Category A choices of the
// sites; last, the office's full backup of the finished company.

#include "demo/demo_areas.h"
#include "demo/demo_media.h"

#include "routes/server_routes.h"
#include "server.h"

#include "comms/comms_rules.h"
#include "duty/seating.h"
#include "flight/flight_log.h"
#include "maintenance/cat_a.h"
#include "mb/mb_definition.h"
#include "mb/sample_mb_definition.h"
#include "model/activity.h"
#include "model/base.h"
#include "model/checklists.h"
#include "model/hangar.h"
#include "model/helicopter.h"
#include "model/kinds.h"
#include "model/landing_site.h"

#include <QColor>

#include <cmath>
#include <numbers>

namespace DevServer::Demo {

namespace FleetArea {

// One base as seeded. The pointers are string literals from the static tables below, so a BaseDef
// can be copied freely; building one from a temporary string would leave it pointing at freed
// text.
struct BaseDef {
    // Goes through demoId to become the record id. The helicopters and regions name their base by
    // this same key, so a renamed key has to change in all the tables together.
    const char* key;
    const char* name;
    const char* callsign;
    // A single code here, but the record stores a list, so basesAndFleet wraps it into one of
    // length one.
    const char* icao;
    double lat;
    double lon;
    // Short name used inside the operation centre's mail address and, for the first base, the
    // address of the building tour, so it should stay lower case and without spaces.
    const char* code;
    // Written as 0xRRGGBB without an alpha byte. That works because QColor's constructor from a
    // QRgb ignores alpha and gives an opaque colour.
    QRgb colour;
    // The rotation of the hangar and the apron, degrees.
    double heading;
};

// The order matters: the position of a row becomes the record's order, feeds its phone number and
// lidStart, and gives the first row alone the building tour. basesOf puts these three ahead of the
// further ones, so their numbers are the same in both sizes of company.
const BaseDef bases[] = {
    {"base-north", "North Valley", "Brenvalda 1", "LIBF", 46.49, 11.33, "north", 0xC62828, 20},
    {"base-lake", "Lakeside", "Brenvalda 2", "LIBR", 45.88, 10.84, "lake", 0x1565C0, 75},
    {"base-pass", "High Pass", "Brenvalda 3", "LIBD", 46.62, 12.19, "pass", 0x2E7D32, 130},
};

// The large company's further bases.
const BaseDef largeBases[] = {
    {"base-east", "East Ridge", "Brenvalda 4", "LIBE", 46.72, 12.90, "east", 0xEF6C00, 45},
    {"base-forest", "Forest Gate", "Brenvalda 5", "LIBO", 46.10, 11.12, "forest", 0x6A1B9A, 160},
    {"base-glacier", "Glacier Camp", "Brenvalda 6", "LIBK", 46.85, 10.55, "glacier", 0x00838F, 95},
};

// A region lists its bases in two parts because the second part may only be used when the large
// company's bases are really written; otherwise the region would hold ids of records that do not
// exist.
struct RegionDef {
    const char* key;
    const char* name;
    // An initializer_list points at its elements and does not own them. The table below has static
    // lifetime, so its elements stay; a definition built in passing must be used up within the
    // same expression.
    std::initializer_list<const char*> bases;
    std::initializer_list<const char*> largeBases;
};

// Between them the two regions name each base exactly once: two and one in the small company, four
// and two in the large one. A new base needs an entry here too, or it belongs to no region.
const RegionDef regions[] = {
    {"region-north", "North", {"base-north", "base-pass"}, {"base-east", "base-glacier"}},
    {"region-south", "South", {"base-lake"}, {"base-forest"}},
};

// One helicopter as seeded, again made of borrowed pointers. Whoever builds such a row at run time
// has to keep the strings alive for as long as the row is used, which is why helisOf holds its
// generated names in statics.
struct HeliDef {
    const char* key;
    const char* reg;
    // Either "type-aw169" or "type-aw139". The code below tests only for the second, so another
    // key would be written with the AW169's model name and flight-plan values while pointing at a
    // different type.
    const char* type;
    const char* base;
    // The kit fitted, "" for none.
    const char* kit;
    // The helicopter's own preferred configuration, "" for the type's.
    const char* preferred;
};

// A preferred configuration here must be an id from the configurations of the helicopter's own
// type: "sar" and "pax" both exist in aw139Configs. The last two rows override the AW139's "hems",
// while the first two leave the field out and so follow their type.
const HeliDef helis[] = {
    {"heli-a", "I-BRVA", "type-aw169", "base-north", "aw169-gw4800", ""},
    {"heli-b", "I-BRVB", "type-aw169", "base-lake", "", ""},
    {"heli-c", "I-BRVC", "type-aw139", "base-pass", "aw139-gw6800", "sar"},
    {"heli-d", "I-BRVD", "type-aw139", "base-north", "", "pax"},
};

// The prefix sits in front of the finished demo id. Both the region records and the person tied to
// one region get their id here, so the reference and the record cannot drift apart.
QString regionId(std::string_view key) { return QStringLiteral("region:") + demoId(key); }

// Every caller that needs the bases goes through this, so the base records and the spread of the
// extra helicopters work from the same list in the same order.
std::vector<BaseDef> basesOf(const Context& demo)
{
    std::vector<BaseDef> out(std::begin(bases), std::end(bases));
    if (demo.large()) out.insert(out.end(), std::begin(largeBases), std::end(largeBases));
    return out;
}

// Twenty helicopters in the large company: the four above and sixteen more over all bases.
std::vector<HeliDef> helisOf(const Context& demo)
{
    std::vector<HeliDef> out(std::begin(helis), std::end(helis));
    if (!demo.large()) return out;
    // HeliDef keeps only const char pointers, so the generated strings must outlive the returned
    // vector. As statics they are built once, on the first call for a large company, and never
    // changed after, which keeps the c_str() pointers valid. The letters e to t give sixteen keys.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (char c = 'e'; c <= 't'; ++c) k.push_back(std::string("heli-") + c);
        return k;
    }();
    // Runs parallel to the keys, letter for letter, so heli-e is I-BRVE and heli-t is I-BRVT. Both
    // ranges must keep the same length, since the loop below indexes both with a count taken from
    // the keys.
    static const std::vector<std::string> regs = [] {
        std::vector<std::string> r;
        for (char c = 'E'; c <= 'T'; ++c) r.push_back(std::string("I-BRV") + c);
        return r;
    }();
    // A local copy, but taking its key pointers into the result is fine because they point at
    // literals and not into this vector.
    const std::vector<BaseDef> all = basesOf(demo);
    // Everything follows from the index. Every third helicopter is an AW139 and every second one
    // has a kit: i = 0 gives heli-e, an AW169 at base-north with its kit; i = 2 gives heli-g, an
    // AW139 at base-pass with its kit; i = 5 gives heli-j, an AW139 at base-glacier with none.
    // With six bases the AW139s of this loop fall only on base-pass and base-glacier.
    for (std::size_t i = 0; i < keys.size(); ++i)
        out.push_back({keys[i].c_str(), regs[i].c_str(), i % 3 == 2 ? "type-aw139" : "type-aw169", all[i % all.size()].key,
                       i % 2 == 0 ? (i % 3 == 2 ? "aw139-gw6800" : "aw169-gw4800") : "", ""});
    return out;
}

// The buildings of a base around its position: the operations building as the main one,
// the hangar, the crew quarters, the fuel store and the apron with its pad.
FieldChanges buildingsOf(const BaseDef& base)
{
    // The standard trigonometric functions take radians, the table holds degrees.
    const double r = base.heading * std::numbers::pi / 180;
    // Degrees of latitude per metre, taking 111,320 m to a degree. This flat approximation is good
    // enough for offsets of about a hundred metres.
    const double dLat = 1.0 / 111'320;
    // A degree of longitude shrinks with the cosine of the latitude, so the same metres cover more
    // degrees. At 46.49 north the cosine is about 0.688, making a degree some 76,640 m long. The
    // formula fails at the poles, where the cosine reaches zero.
    const double dLon = 1.0 / (111'320 * std::cos(base.lat * std::numbers::pi / 180));
    // Metres along and across the base's heading to a position.
    const auto at = [&](double along, double across) {
        // Turns the base's own axes into north and east: at heading 0 along is north and across is
        // east, so a positive across lies to the right of the heading. For the first base, at 20
        // degrees, the hangar's 55 m along become about 51.7 m north and 18.8 m east.
        const double north = along * std::cos(r) - across * std::sin(r);
        const double east = along * std::sin(r) + across * std::cos(r);
        // Rounds to five decimals, about a metre of latitude, so the stored numbers stay short.
        // The first base's hangar lands at 46.49046, 11.33025.
        return std::pair{std::round((base.lat + north * dLat) * 1e5) / 1e5, std::round((base.lon + east * dLon) * 1e5) / 1e5};
    };
    // Makes one entry of the buildings list. The offsets are in metres from the base's position,
    // while turn is added to the base's heading, so a building given 0 stands in line with the
    // base.
    const auto building = [&](const char* id, const char* name, BuildingKind kind, double along, double across, double len,
                              double wid, double turn) {
        const auto [lat, lon] = at(along, across);
        // The rotation is folded with fmod to stay below 360. The crew quarters are the only
        // building turned: at High Pass they stand at 130 + 90 = 220 degrees. A negative sum would
        // stay negative, since fmod keeps the sign.
        return JsonObject{{"id", id},
                          {"name", name},
                          {"kind", toJson(key(kind))},
                          {"lat", lat},
                          {"lon", lon},
                          {"rot", std::fmod(base.heading + turn, 360)},
                          {"len", len},
                          {"wid", wid}};
    };
    // With no offset this is the base's own position, but passing it through the same function
    // gives it the same rounding as the other buildings.
    const auto [mainLat, mainLon] = at(0, 0);
    // The main building has fields of its own on the base record and the others go in the list, so
    // the result is meant to be merged into a base's fields and is not a record in itself.
    return {{"bldLat", mainLat},
            {"bldLon", mainLon},
            {"bldRot", base.heading},
            {"bldLen", 36},
            {"bldWid", 18},
            {"buildings",
             JsonArray{building("hangar", "Hangar", BuildingKind::hangar, 55, 0, 40, 30, 0),
                       building("crew", "Crew quarters", BuildingKind::crew, -5, 34, 22, 12, 90),
                       building("fuel", "Fuel store", BuildingKind::storage, 40, -45, 12, 8, 0),
                       building("parking", "Car park", BuildingKind::parking, -40, -10, 30, 20, 0),
                       building("apron", "Apron and pad", BuildingKind::apron, 115, 0, 60, 45, 0)}}};
}

// --- Mass and balance ---------------------------------------------------------------------

MbStation seat(const char* id, double bl, std::optional<int> preference = std::nullopt, bool nearExit = false)
{
    // The id serves as the label too. Kind and greatest mass are not given and keep the defaults
    // of MbStation; aw139Configs sets the mass of its passenger seats afterwards. Within each
    // configuration the preferences run from 1 without gaps or repeats: in the rescue layout H has
    // 1, S1 has 2 and S5 has 6.
    return {.id = id, .label = id, .bl = bl, .nearExit = nearExit, .preference = preference};
}

// For stations that are not ordinary seats, such as the stretcher and equipment racks. These have
// a label apart from their id and a mass limit, but no seat preference.
MbStation place(const char* id, const char* label, MbStationKind kind, double maxKg, double bl = 0)
{
    return {.id = id, .label = label, .kind = kind, .maxKg = maxKg, .bl = bl};
}

// The cabin of the AW169 in its medical layout: two medical seats facing the stretcher, two
// seats behind it and the equipment rack, pilots on the right (PIC) and left.
MbDefinition aw169(const char* configuration, double emptyMass, double emptyArm)
{
    // Starts from the sample definition and overwrites what differs. What is not assigned below,
    // such as the model, the arms of the pilots and the main envelope, stays the sample's, so a
    // change to the sample also changes all three AW169 configurations.
    MbDefinition d = sampleMbDefinition();
    d.configuration = configuration;
    d.formRef = QStringLiteral("Form OM-A 8.1.8 Ed. 2 Rev. 01");
    d.source = QStringLiteral("Weighing report of the CAMO and AW169 RFM Section 6");
    d.emptyMass = emptyMass;
    // The moment is derived from mass and arm so the three cannot disagree, and rounded to a whole
    // number: 3540 at 5418 gives 19,179,720.
    d.emptyMoment = std::round(emptyMass * emptyArm);
    d.pilotBl = 420;
    d.copilotBl = -420;
    // The lateral moment uses a fixed offset of 2 for every configuration: 3540 gives 7080, and
    // 3603.5 gives 7207.
    d.emptyLatMoment = std::round(emptyMass * 2);
    d.rows = {
        {"row 1", 3817, {seat("S1", -380, 1, true), seat("S2", 380, 2, true)}},
        {"stretcher", 4418, {place("M", "Stretcher", MbStationKind::stretcher, 200)}},
        {"row 2", 5014, {seat("S3", -380, 3), seat("S4", 380, 4)}},
        {"row 3", 5705, {place("S5", "S5-eqp", MbStationKind::equipment, 80)}},
    };
    // Pairs of fuel quantity and arm, in rising order of quantity. The arm moves aft as more fuel
    // is carried, from 5920 to 5945.
    d.fuelArmTable = {{0, 5920}, {500, 5932}, {1100, 5945}};
    d.fuelConsumptionKgH = 350;
    // The basic take-off mass; the increased gross weight kit raises it.
    d.mtom = 4600;
    d.mlm = 4600;
    // The limits narrow as the mass grows, from 110 either side to 80. The rows begin below the
    // lightest empty mass built here, 3540, and go on to 4800, past the basic take-off mass,
    // because a kit may raise that limit.
    d.latEnvelope = {{3300, -110, 110}, {4800, -80, 80}};
    // Replaces the sample's first note in place and leaves the others, so the sample must have at
    // least one note; indexing an empty list is not allowed.
    d.notes[0] = QStringLiteral("The equipped empty weight for ") + configuration +
                 QStringLiteral(" has been defined on the basis of CHART C Ed.02 Rev.01 of the CAMO.");
    return d;
}

// The AW139: a longer cabin with the pilots well forward of the cabin rows.
MbDefinition aw139(const char* configuration, double emptyMass, double emptyArm, QList<MbRow> rows)
{
    // Starts from an empty definition and not from the sample, so a field not assigned here has
    // the default of MbDefinition. The lateral moment of the empty helicopter, for one, is not
    // set, unlike in aw169.
    MbDefinition d;
    d.model = QStringLiteral("AW139");
    d.configuration = configuration;
    d.formRef = QStringLiteral("Form OM-A 8.1.8-139 Ed. 1 Rev. 03");
    d.source = QStringLiteral("Weighing report of the CAMO and AW139 RFM Section 6");
    d.emptyMass = emptyMass;
    d.emptyMoment = std::round(emptyMass * emptyArm);
    d.pilotArm = 2350;
    d.copilotArm = 2350;
    d.pilotBl = 450;
    d.copilotBl = -450;
    // The rows come in by value, so the caller's list is left as it was and this copy can be
    // moved.
    d.rows = std::move(rows);
    d.baggageFrontArm = 6900;
    d.baggageRearArm = 7200;
    d.baggageMaxKg = 300;
    d.floatsMass = 68;
    d.floatsArm = 4300;
    d.liferaftsMass = 42;
    d.liferaftsArm = 5200;
    // The single arm equals the middle entry of the table on the next line, 600 at 5640. Change
    // the two together.
    d.fuelArm = 5640;
    d.fuelArmTable = {{0, 5620}, {600, 5640}, {1260, 5660}};
    d.fuelConsumptionKgH = 470;
    d.mtom = 6400;
    d.mlm = 6400;
    d.mtw = 6850;
    // Each row is a mass with its forward and aft limit, in rising order of mass, and the range
    // closes in from both sides as the mass grows. This envelope and the lateral one end at 6800,
    // above the basic take-off mass of 6400 and level with the kit named in the fleet's table.
    d.envelope = {{4200, 4980, 5650}, {5500, 5000, 5600}, {6400, 5050, 5520}, {6800, 5100, 5480}};
    d.latEnvelope = {{4200, -120, 120}, {6800, -90, 90}};
    d.notes = {QStringLiteral("The equipped empty weight for ") + configuration +
                   QStringLiteral(" is that of the last weighing report of the CAMO."),
               QStringLiteral("For mass/ moments check RFM tables Section 6 and applicable supplement/s"),
               QStringLiteral("Adopted mass as per OM Part A Sect. 8 par. 8.1.8.5.3 Crew 85kg Pax : Male 96kg / Female 78Kg / "
                              "Child 35Kg / Infant 0Kg")};
    // Only the footnotes are shared with the sample; the notes above are the AW139's own.
    d.footnotes = sampleMbDefinition().footnotes;
    d.defaultTaxiFuel = 30;
    return d;
}

// The configuration's text is used twice, as the name of the HeliConfig and inside the definition,
// so both always read the same. The id is separate and is what preferred configurations refer to.
JsonObject configOf(const char* id, const MbDefinition& definition)
{
    return HeliConfig{id, definition.configuration, definition.toJson(), false}.toJson();
}

// The ids hems, hoist and nvg are part of the data's contract: the type record written later
// prefers "hoist", so renaming that id here without changing the type would leave the preference
// pointing at nothing.
JsonArray aw169Configs()
{
    // This weighing is known by its moment, so the arm is written as moment over mass. aw169
    // multiplies it back and rounds, which removes any floating-point remainder and restores
    // exactly 19,571,077.
    MbDefinition hoist = aw169("HEMS + HOIST + BEAR PAWS", 3603.5, 19571077.0 / 3603.5);
    MbDefinition nvg = aw169("HEMS + HOIST + NVG", 3612, 5428);
    // Added after the notes taken over from the sample, on this configuration's own copy, so the
    // other two do not get it.
    nvg.notes.append(QStringLiteral("NVG operations: the cockpit lighting kit is part of the empty weight."));
    return {configOf("hems", aw169("HEMS", 3540, 5418)), configOf("hoist", hoist), configOf("nvg", nvg)};
}

// Three cabins for one helicopter type. The helicopters choose between them by id: the type
// prefers "hems", while heli-c and heli-d ask for "sar" and "pax".
JsonArray aw139Configs()
{
    const QList<MbRow> hems{
        {"row 1", 3600, {seat("S1", -500, 1, true), seat("S2", 500, 2, true)}},
        {"stretcher", 4300, {place("M1", "Stretcher", MbStationKind::stretcher, 180, -200)}},
        {"row 2", 5000, {seat("S3", -500, 3), seat("S4", 500, 4)}},
        {"equipment", 5600, {place("E1", "Medical rack", MbStationKind::equipment, 100)}},
    };
    // The seat by the door, H, has preference 1 although it stands in the second row, so the ranks
    // do not follow the order of the rows. Filling by list position would seat the first crew
    // member in row 1.
    const QList<MbRow> sar{
        {"row 1", 3600, {seat("S1", -500, 2), seat("S2", 500, 3)}},
        {"door", 4300, {seat("H", 650, 1, true), place("M1", "Stretcher", MbStationKind::stretcher, 180, -250)}},
        {"row 2", 5000, {seat("S3", -500, 4), seat("S4", 0, 5), seat("S5", 500, 6)}},
        {"equipment", 5600, {place("E1", "Rescue kit", MbStationKind::equipment, 150)}},
    };
    // Not const, unlike the two above, because the loop below still sets the mass limits. The
    // preferences take the outer seats beside the exits first in each row: P1 and P4, then P2 and
    // P3.
    QList<MbRow> pax{
        {"row 1", 4300, {seat("P1", -700, 1, true), seat("P2", -250, 3), seat("P3", 250, 4), seat("P4", 700, 2, true)}},
        {"row 2", 5100, {seat("P5", -700, 5, true), seat("P6", -250, 7), seat("P7", 250, 8), seat("P8", 700, 6, true)}},
    };
    // Both loops need references; with copies the limit of 150 would be set on temporaries and
    // lost.
    for (MbRow& row : pax)
        for (MbStation& s : row.stations) s.maxKg = 150;
    return {configOf("hems", aw139("HEMS", 4620, 5180, hems)), configOf("sar", aw139("SAR + HOIST", 4710, 5190, sar)),
            configOf("pax", aw139("Passengers", 4520, 5200, pax))};
}

// --- Checklists ---------------------------------------------------------------------------

struct LineDef {
    // Has to be unique only within its checklist: both types use ext1 and st2.
    const char* id;
    // Keep to plain ASCII. The handbook reads this text as Latin-1, so an accented letter stored
    // as UTF-8 would turn into two wrong characters there.
    const char* text;
    const char* value;
    std::initializer_list<const char*> flags = {};
    // One of the ids made by rolesJson, or null for a line that belongs to nobody in particular.
    // Null and an empty string are not the same here, since sectionsJson tests only the pointer.
    const char* role = nullptr;
    // Ties a line to an event of the flight. In the tables engineStart is on the line that sets
    // the first engine to FLIGHT, and engineShutdown on the one that turns engine 2 off.
    std::optional<ChecklistTrigger> trigger = std::nullopt;
    const char* note = "";
};

// The members with defaults come last, so most rows can stop after their lines. To give a chapter
// without pages, as the power check does, the pages must be written as an empty list to hold the
// place.
struct SectionDef {
    const char* id;
    const char* title;
    ChecklistMode mode;
    std::initializer_list<LineDef> lines;
    // The pages of the handbook, in order. A section of an abnormal checklist needs at least one,
    // because qrhPages reads the first without testing for an empty list.
    std::initializer_list<int> pages = {};
    const char* chapter = "";
    const char* source = "";
    const char* note = "";
};

// One checklist with all its sections, written entirely as static data. putChecklists turns it
// into a record and leaves out the optional fields that still have their default.
struct ChecklistDef {
    // The record id is made from this key, so it must be unique over both types; hence the aw169
    // and aw139 prefixes.
    const char* key;
    const char* name;
    ChecklistKind kind;
    ChecklistDiscipline discipline;
    std::initializer_list<SectionDef> sections;
    // An empty string means no edition and no field on the record. It must not be null, as the
    // test reads the first character.
    const char* edition = "";
    const char* caution = "";
    // Since the initialisers go by position, a list that only wants the technical crew member
    // still has to write out the crew and the audience before it, as the preflight lists do.
    ChecklistCrew crew = ChecklistCrew::any;
    ChecklistAudience audience = ChecklistAudience::crew;
    // Roles beyond the pilot flying and the pilot monitoring.
    bool withTcm = false;
};

// Copies every text, flag and page into JSON before it returns, so it can be called with a braced
// list written in the call, as putRescueKitChecklist does, as well as with the static tables.
JsonArray sectionsJson(std::initializer_list<SectionDef> sections)
{
    JsonArray out;
    for (const SectionDef& s : sections) {
        ChecklistSection section{.id = s.id, .title = s.title, .mode = s.mode, .note = s.note, .chapter = s.chapter,
                                 .source = s.source, .pages = QList<int>(s.pages)};
        for (const LineDef& l : s.lines) {
            ChecklistItem item{.id = l.id, .text = l.text, .value = l.value, .note = l.note, .trigger = l.trigger};
            // Left unset when the definition has none, so the record shows no role and not an
            // empty one.
            if (l.role) item.role = QString::fromLatin1(l.role);
            for (const char* flag : l.flags) item.flags.append(QString::fromLatin1(flag));
            // Sorting makes the stored list independent of the order in which the flags were
            // typed.
            item.flags.sort();
            section.items.append(item);
        }
        out.push_back(section.toJson());
    }
    return out;
}

// The two pilot roles are always there and the third is added on request. Nothing checks the lines
// against this list, so a checklist with a line for "tcm" must ask for it, as the hoist checklist
// does.
JsonArray rolesJson(bool withTcm)
{
    JsonArray roles{ChecklistRole{"pf", "Pilot flying"}.toJson(), ChecklistRole{"pm", "Pilot monitoring"}.toJson()};
    if (withTcm) roles.push_back(ChecklistRole{"tcm", "Technical crew member"}.toJson());
    return roles;
}

// The position in the table gives the order of the lists, from 0 to 6. Moving a row renumbers it
// and its neighbours, but the records keep their ids, which come from the keys.
const ChecklistDef aw169Checklists[] = {
    {"aw169-preflight", "Before flight", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"exterior", "Exterior inspection", ChecklistMode::doVerify,
       {{"ext1", "Fuel sample", "Taken, free of water", {"first"}},
        {"ext2", "Main and tail rotor blades", "Checked"},
        {"ext3", "Engine and transmission cowlings", "Closed and latched"},
        {"ext4", "Hoist, cable and hook", "Checked", {}, "tcm"},
        {"ext5", "Bear paws", "Fitted as required"},
        {"ext6", "Doors, hatches and steps", "Closed"}}},
      {"cockpit", "Cockpit preparation", ChecklistMode::challengeResponse,
       {{"ck1", "EXT PWR", "Connected", {"extpwr"}},
        {"ck2", "ELECTRICAL SWITCHES", "As required"},
        {"ck3", "PARK BRAKE", "Set"},
        {"ck4", "LDG GEAR lever", "Down"},
        {"ck5", "FLOATS", "Disarmed"},
        {"ck6", "LTG PANEL", "Set for day or night"},
        {"ck7", "ALTIMETER", "Set and cross-checked"}}},
      {"start", "Engine start", ChecklistMode::challengeResponse,
       {{"st1", "ROTOR BRAKE", "Released"},
        {"st2", "ENG 1 MODE", "FLIGHT", {}, "pf", ChecklistTrigger::engineStart},
        {"st3", "ENG 2 MODE", "FLIGHT", {}, "pf"},
        {"st4", "EXT PWR", "Disconnected", {"extpwr"}, "pm"},
        {"st5", "EDCU / PERF INIT", "Completed", {}, "pm", ChecklistTrigger::fmsSetup},
        {"st6", "AFCS", "Engaged and checked", {}, "pf"}}},
      {"before-takeoff", "Before take-off", ChecklistMode::doVerify,
       {{"bt1", "Crew briefing and Category A profile", "Completed", {}, "pf"},
        {"bt2", "Cabin, patient and equipment", "Secured", {"tcm"}, "tcm"},
        {"bt3", "Hoist", "Armed as required", {"tcm"}, "tcm"},
        {"bt4", "Doors", "Closed and locked", {}, "pm"}}},
      {"reminder", "Reminder", ChecklistMode::reference,
       {{"rm1", "The daily release of the helicopter is signed before the first flight of the day.", "", {"info"}}}}},
     "OM-B AW169 Rev. 4", "", ChecklistCrew::any, ChecklistAudience::crew, true},
    {"aw169-shutdown", "After landing and shut-down", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"shutdown", "Shut-down", ChecklistMode::challengeResponse,
       {{"sd1", "Collective", "Fully down, friction on", {}, "pf"},
        {"sd2", "ENG 1 MODE", "IDLE, 2 minutes", {}, "pf"},
        {"sd3", "ENG 2 MODE", "OFF", {}, "pf", ChecklistTrigger::engineShutdown},
        {"sd4", "ROTOR BRAKE", "Applied below 40 % NR", {}, "pf"},
        {"sd5", "ELECTRICAL SWITCHES", "Off", {}, "pm"},
        {"sd6", "Technical log", "Filled in and signed", {}, "pm"}}}},
     "OM-B AW169 Rev. 4"},
    {"aw169-hoist", "Hoist operations", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"hoist-before", "Before hoisting", ChecklistMode::challengeResponse,
       {{"hb1", "Hoist power", "ON", {"tcm"}, "tcm"},
        {"hb2", "Cable cutter", "Armed", {}, "pm"},
        {"hb3", "Hoist operator harness", "Connected", {"tcm"}, "tcm"},
        {"hb4", "Hover reference", "Established", {}, "pf"}}},
      {"hoist-after", "After hoisting", ChecklistMode::doVerify,
       {{"ha1", "Hook", "Stowed", {"tcm"}, "tcm"}, {"ha2", "Hoist power", "OFF", {"tcm"}, "tcm"}, {"ha3", "Cycles", "Entered in the mission", {}, "tcm"}}}},
     "OM-B AW169 Rev. 4", "Hoist operations only with the rescue crew briefed.", ChecklistCrew::any, ChecklistAudience::crew,
     true},
    {"aw169-power", "Engine power check", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"pac", "Power assurance check", ChecklistMode::doVerify,
       {{"pc1", "OAT and pressure altitude", "Recorded", {}, "pm"},
        {"pc2", "ENG 1 MODE", "FLIGHT, torque set as in the chart", {}, "pf"},
        {"pc3", "ITT and NG", "Read after 60 s stabilised", {}, "pm"},
        {"pc4", "Margins", "Entered in the power check", {}, "pm"}},
       {}, "4.3", "AW169 RFM Section 4"}},
     "OM-B AW169 Rev. 4"},
    {"aw169-qrh", "QRH AW169", ChecklistKind::abnormal, ChecklistDiscipline::pilot,
     {{"eng-fire", "Engine fire in flight", ChecklistMode::doVerify,
       {{"ef1", "Affected ENG MODE", "IDLE", {}, "pf"},
        {"ef2", "Affected FIRE pushbutton", "Press", {}, "pm"},
        {"ef3", "Extinguisher", "Discharge", {}, "pm"},
        {"ef4", "Land", "As soon as possible", {}, "pf"}},
       {2}, "3.3", "AW169 RFM Section 3"},
      {"oei", "One engine inoperative", ChecklistMode::doVerify,
       {{"oe1", "Collective", "Adjust to keep NR", {}, "pf"},
        {"oe2", "Airspeed", "Vy", {}, "pf"},
        {"oe3", "Failed engine", "Identified and confirmed", {}, "pm"},
        {"oe4", "Land", "As soon as practicable", {}, "pf"}},
       {3, 4}, "3.4", "AW169 RFM Section 3"},
      {"tr-fail", "Tail rotor control failure", ChecklistMode::doVerify,
       {{"tf1", "Power and airspeed", "Adjust for minimum sideslip", {}, "pf"}, {"tf2", "Landing", "Run-on, into wind", {}, "pf"}},
       {5}, "3.7", "AW169 RFM Section 3"},
      {"elec", "Double generator failure", ChecklistMode::doVerify,
       {{"el1", "ELECTRICAL SWITCHES", "Reset once", {}, "pm"},
        {"el2", "Non-essential loads", "Off", {}, "pm"},
        {"el3", "Land", "Within the battery time", {}, "pf"}},
       {6}, "3.9", "AW169 RFM Section 3"},
      {"smoke", "Smoke or fumes in the cabin", ChecklistMode::doVerify,
       {{"sm1", "Ventilation", "Open", {}, "tcm"}, {"sm2", "Source", "Identified and isolated", {}, "tcm"}, {"sm3", "Land", "As soon as possible", {}, "pf"}},
       {7}, "3.11", "AW169 RFM Section 3"}},
     "QRH AW169 Rev. 6", "Memory items first. The flight manual prevails over this quick reference.", ChecklistCrew::any,
     ChecklistAudience::crew, true},
    // A maintenance line's answer is how often the task is due, its note what to do.
    {"aw169-daily", "Daily inspection", ChecklistKind::normal, ChecklistDiscipline::maintenance,
     {{"walk", "Walk-around", ChecklistMode::doVerify,
       {{"dw1", "Airframe and skin", "Daily", {}, nullptr, std::nullopt, "No dents, cracks or loose fasteners; static ports clear"},
        {"dw2", "Main rotor head and dampers", "Daily", {}, nullptr, std::nullopt, "No leaks at the dampers, no play in the bearings"},
        {"dw3", "Tail rotor and drive shaft", "Daily", {}, nullptr, std::nullopt, "Blades free of nicks; shaft couplings secure"},
        {"dw4", "Landing gear and tyres", "Weekly", {}, nullptr, std::nullopt, "Tyre pressures and wear; struts free of leaks"}},
       {}, "", "", "Walk round clockwise from the left cabin door."},
      {"fluids", "Fluid levels", ChecklistMode::doVerify,
       {{"df1", "Engine oil", "Daily", {}, nullptr, std::nullopt, "Both sight glasses within the marks; top up with the approved oil"},
        {"df2", "Main gearbox oil", "Daily", {}, nullptr, std::nullopt, "Level in the sight glass with the rotor stopped for 15 min"},
        {"df3", "Hydraulic reservoirs", "25 h", {}, nullptr, std::nullopt, "Both systems within the green band"}}},
      {"records", "Records", ChecklistMode::doVerify,
       {{"dr1", "Technical log entries", "Daily", {}, nullptr, std::nullopt, "Every defect entered has an action or a deferral"},
        {"dr2", "MEL deferrals", "Daily", {}, nullptr, std::nullopt, "Each within its interval; placards in place"},
        {"dr3", "Expiries", "Weekly", {}, nullptr, std::nullopt, "None overdue in the maintenance plan"}}}},
     "AMP AW169 Task 05-20"},
    {"aw169-opc", "Operator proficiency check", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"opc", "Items of the check", ChecklistMode::doVerify,
       {{"op1", "Category A take-off with engine failure before TDP", "Flown"},
        {"op2", "One engine inoperative landing", "Flown"},
        {"op3", "Autorotation to power recovery", "Flown"},
        {"op4", "Emergency procedures and QRH use", "Discussed"}}}},
     "OM-D Rev. 2", "", ChecklistCrew::multi, ChecklistAudience::examiner},
};

// Follows on from the AW169's lists in the shared count: these five get the orders 7 to 11.
const ChecklistDef aw139Checklists[] = {
    {"aw139-preflight", "Before flight", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"exterior", "Exterior inspection", ChecklistMode::doVerify,
       {{"ext1", "Fuel sample", "Taken, free of water", {"first"}},
        {"ext2", "Rotor blades and tip caps", "Checked"},
        {"ext3", "Cowlings and access panels", "Closed"},
        {"ext4", "Hoist and cargo hook", "Checked", {}, "tcm"}}},
      {"cockpit", "Cockpit preparation", ChecklistMode::challengeResponse,
       {{"ck1", "BATT MASTER", "ON", {}, "pm"},
        {"ck2", "EXT PWR", "Connected", {"extpwr"}, "pm"},
        {"ck3", "FUEL PUMPS", "ON, pressure checked", {}, "pm"},
        {"ck4", "TEST PANEL", "Fire and chip tests done", {"first"}, "pm"},
        {"ck5", "ANTICOLL LIGHTS", "ON", {}, "pm"},
        {"ck6", "ALTIMETER", "Set", {}, "pf"}}},
      {"start", "Engine start", ChecklistMode::challengeResponse,
       {{"st1", "ROTOR BRAKE", "Released", {}, "pf"},
        {"st2", "ENG 1 MODE", "FLIGHT", {}, "pf", ChecklistTrigger::engineStart},
        {"st3", "ENG 2 MODE", "FLIGHT", {}, "pf"},
        {"st4", "MAIN HYD", "Pressure checked", {}, "pm"},
        {"st5", "MCDU / FMS", "Programmed", {}, "pm", ChecklistTrigger::fmsSetup},
        {"st6", "AUTOPILOT", "Engaged", {}, "pf"}}}},
     "OM-B AW139 Rev. 7", "", ChecklistCrew::any, ChecklistAudience::crew, true},
    {"aw139-shutdown", "After landing and shut-down", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"shutdown", "Shut-down", ChecklistMode::challengeResponse,
       {{"sd1", "ENG 1 MODE", "IDLE, then OFF", {}, "pf"},
        {"sd2", "ENG 2 MODE", "OFF", {}, "pf", ChecklistTrigger::engineShutdown},
        {"sd3", "ROTOR BRAKE", "Applied", {}, "pf"},
        {"sd4", "FUEL PUMPS", "OFF", {}, "pm"},
        {"sd5", "BATT MASTER", "OFF", {}, "pm"}}}},
     "OM-B AW139 Rev. 7"},
    {"aw139-power", "Engine power check", ChecklistKind::normal, ChecklistDiscipline::pilot,
     {{"pac", "Power assurance check", ChecklistMode::doVerify,
       {{"pc1", "OAT and pressure altitude", "Recorded", {}, "pm"},
        {"pc2", "ENG 1 MODE", "FLIGHT, torque set as in the chart", {}, "pf"},
        {"pc3", "ITT and NG", "Read after 60 s stabilised", {}, "pm"}},
       {}, "4.2", "AW139 RFM Section 4"}},
     "OM-B AW139 Rev. 7"},
    {"aw139-qrh", "QRH AW139", ChecklistKind::abnormal, ChecklistDiscipline::pilot,
     {{"eng-fire", "Engine fire", ChecklistMode::doVerify,
       {{"ef1", "Affected ENG MODE", "IDLE", {}, "pf"}, {"ef2", "Extinguisher", "Discharge", {}, "pm"}, {"ef3", "Land", "As soon as possible", {}, "pf"}},
       {2}, "3.2", "AW139 RFM Section 3"},
      {"oei", "One engine inoperative", ChecklistMode::doVerify,
       {{"oe1", "Collective", "Adjust to keep NR", {}, "pf"}, {"oe2", "Airspeed", "Vy", {}, "pf"}, {"oe3", "Land", "As soon as practicable", {}, "pf"}},
       {3, 4}, "3.3", "AW139 RFM Section 3"},
      {"hyd", "Hydraulic system failure", ChecklistMode::doVerify,
       {{"hy1", "MAIN HYD", "Failed system identified", {}, "pm"}, {"hy2", "Land", "As soon as practicable", {}, "pf"}},
       {5}, "3.8", "AW139 RFM Section 3"}},
     "QRH AW139 Rev. 9", "Memory items first. The flight manual prevails over this quick reference.", ChecklistCrew::any,
     ChecklistAudience::crew, true},
    {"aw139-daily", "Daily inspection", ChecklistKind::normal, ChecklistDiscipline::maintenance,
     {{"walk", "Walk-around", ChecklistMode::doVerify,
       {{"dw1", "Airframe, doors and windows", "Daily", {}, nullptr, std::nullopt, "No damage; doors lock and seal"},
        {"dw2", "Rotor head and blades", "Daily", {}, nullptr, std::nullopt, "Elastomeric bearings free of cracks; blade tips intact"},
        {"dw3", "Landing gear", "Weekly", {}, nullptr, std::nullopt, "Tyres, brakes and gear doors"}}},
      {"fluids", "Fluid levels", ChecklistMode::doVerify,
       {{"df1", "Engine oil", "Daily", {}, nullptr, std::nullopt, "Within the marks on both engines"},
        {"df2", "Main gearbox oil", "Daily", {}, nullptr, std::nullopt, "Level in the sight glass"}}}},
     "AMP AW139 Task 05-21"},
};

// The pages of a quick-reference handbook: a cover with the contents, then each section on
// the pages its record names.
QList<Media::TextPage> qrhPages(const char* typeName, const ChecklistDef& def)
{
    QList<Media::TextPage> pages;
    // The cover is page 1, which is why the first section of each handbook names page 2.
    Media::TextPage cover{QStringLiteral("Quick Reference Handbook ") + typeName,
                          {QStringLiteral("Brenvalda Air Rescue (demo) · ") + def.edition, QString(), QStringLiteral("Contents")}};
    // The contents show only the first page of each section, read from its record and not counted.
    // The section loop below adds pages in table order without looking at their numbers, so the
    // two agree only while the numbers run on from 2 without gaps. For the AW169 the cover and six
    // section pages make seven, and its last section does name page 7.
    for (const SectionDef& s : def.sections)
        cover.lines.append(QStringLiteral("  %1  %2 ......... page %3").arg(s.chapter, s.title).arg(*s.pages.begin()));
    cover.lines << QString() << QString::fromLatin1(def.caution);
    pages.append(cover);
    for (const SectionDef& s : def.sections) {
        // One page is made for each number the section names. The steps are all on the first, and
        // the later ones carry the same fixed text: "One engine inoperative" with pages 3 and 4
        // has its steps on page 3 and the continuation on page 4.
        for (int page = 0; page < int(s.pages.size()); ++page) {
            Media::TextPage p{QStringLiteral("%1  %2").arg(s.chapter, s.title), {QString::fromLatin1(s.source), QString()}};
            if (page == 0) {
                int step = 1;
                // The step number is filled in first and both texts together in one call. With a
                // separate call for each, a text containing a marker such as %3 would have it
                // replaced by the next one.
                for (const LineDef& l : s.lines)
                    p.lines.append(QStringLiteral("%1. %2 ..... %3").arg(step++).arg(QString::fromLatin1(l.text), QString::fromLatin1(l.value)));
            } else {
                p.lines << QStringLiteral("Continued: conditions and notes") << QString()
                        << QStringLiteral("Land at the nearest suitable site, keeping the Category A profile where possible.")
                        << QStringLiteral("Report the event in the technical log and to the safety office.");
            }
            pages.append(p);
        }
    }
    return pages;
}

// Writes one type's checklists in table order. The count is passed by reference and goes on across
// calls, so the lists of all types share one sequence without repeats.
void putChecklists(Context& demo, const Author& office, const char* typeKey, const char* typeName, const ChecklistDef* defs,
                   std::size_t count, int& order)
{
    for (std::size_t i = 0; i < count; ++i) {
        const ChecklistDef& def = defs[i];
        FieldChanges fields{{"name", def.name},
                            {"order", order++},
                            {"typeId", toJson(demoId(typeKey))},
                            {"kind", toJson(key(def.kind))},
                            {"sections", sectionsJson(def.sections)},
                            {"roles", rolesJson(def.withTcm)}};
        // Discipline, crew and audience are written only where they differ from the usual pilot,
        // any and crew. The proficiency check, for example, sets crew and audience but no
        // discipline, and the daily inspections set only the discipline.
        if (def.discipline != ChecklistDiscipline::pilot) fields.set("discipline", key(def.discipline));
        if (def.crew != ChecklistCrew::any) fields.set("crew", key(def.crew));
        if (def.audience != ChecklistAudience::crew) fields.set("audience", key(def.audience));
        if (*def.edition) fields.set("edition", QString::fromLatin1(def.edition));
        if (*def.caution) fields.set("caution", QString::fromLatin1(def.caution));
        // Only the quick-reference handbooks get a document. The PDF is made from the same
        // definition as the sections above, so the two cannot differ in their steps. It is stored
        // first because the record needs the reference that storeBlob returns.
        if (def.kind == ChecklistKind::abnormal) {
            const QByteArray pdf = Media::textPdf(QStringLiteral("QRH ") + typeName, qrhPages(typeName, def));
            fields.set("document", Media::storeBlob(demo, office, pdf, QStringLiteral("application/pdf")));
            // The size is that of the very bytes stored, kept beside the reference. Should the
            // document be replaced, both fields have to change together.
            fields.set("documentSize", static_cast<std::int64_t>(pdf.size()));
        }
        office.put(Checklist::recordType, Checklist::newIdFrom(QString::fromLatin1(def.key)), fields);
    }
}

// One helicopter's own checklist, beside its type's.
void putRescueKitChecklist(const Author& office, int order)
{
    // Carries a helicopterId where the others have a typeId, which is what makes it the list of
    // heli-c alone. All four lines belong to the technical crew member, so the third role is asked
    // for below.
    FieldChanges fields{{"name", "Mountain rescue kit"},
                        {"order", order},
                        {"helicopterId", toJson(demoId("heli-c"))},
                        {"kind", "normal"},
                        {"edition", "Base High Pass 2025"},
                        {"sections", sectionsJson({{"kit", "Rescue kit on board", ChecklistMode::doVerify,
                                                    {{"rk1", "Avalanche probes and shovels", "2 each", {}, "tcm"},
                                                     {"rk2", "Vacuum mattress and scoop stretcher", "On board", {}, "tcm"},
                                                     {"rk3", "Triangle harness and slings", "Checked", {}, "tcm"},
                                                     {"rk4", "Hoist hook and cable", "Checked", {}, "tcm"}}}})},
                        {"roles", rolesJson(true)}};
    // The id comes from a fixed text and not from a table key, so it must not match a key in the
    // checklist tables.
    office.put(Checklist::recordType, Checklist::newIdFrom(QStringLiteral("i-brvc-rescue-kit")), fields);
}

// The ICAO flight-plan values of a helicopter of the company.
FieldChanges flightPlanPreset(const HeliDef& heli)
{
    // Wrapped in a string_view to compare the characters; comparing two const char pointers with
    // == would compare addresses.
    const bool aw139 = std::string_view(heli.type) == "type-aw139";
    // The endurance is four digits, hours then minutes: 0310 is 3 h 10 min and 0240 is 2 h 40 min.
    // The dots in the names are part of flat field names, so the caller can merge these straight
    // into the helicopter's record.
    return {{"fpl.equipment", aw139 ? "SDFGRY/S" : "SDGRY/S"},
            {"fpl.startup", "10"},
            {"fpl.endurance", aw139 ? "0310" : "0240"},
            {"fpl.item18", "OPR/BRENVALDA AIR RESCUE PER/A RMK/HEMS"},
            {"fpl.radio", "VE"},
            {"fpl.colour", "RED WHITE"}};
}

} // namespace FleetArea

// Writes the settings first, then bases, regions, types, helicopters, hangar, checklists and the
// station login. The references between them are ids worked out from keys, not read back from
// records, so a mistyped key goes unnoticed here and leaves a reference to nothing.
void basesAndFleet(Context& demo)
{
    using namespace FleetArea;
    const Author creator = demo.as("ada.creator");
    const Author office = demo.as("olga.office");
    // The duty day begins when the crews come in, an hour before the day shifts' 07:00.
    creator.put(QStringLiteral("settings"), Ids::settings,
                {{"companyName", "Brenvalda Air Rescue (demo)"}, {"dayStartHour", 6}, {"nightStartHour", 20}});
    // One counter feeds several fields of a base. The third base, with order 2, has a phone number
    // ending in 02 and a lidStart of 700.
    int order = 0;
    for (const BaseDef& base : basesOf(demo)) {
        const QString name = QString::fromLatin1(base.name);
        FieldChanges fields{{"name", base.name},
                            {"callsign", base.callsign},
                            {"icaos", texts({base.icao})},
                            {"lat", base.lat},
                            {"lon", base.lon},
                            {"phone", toJson(QStringLiteral("+39 0471 000 0%1").arg(order, 2, 10, QLatin1Char('0')))},
                            {"code", base.code},
                            {"ocEmail", toJson(QStringLiteral("oc.%1@demo.brenvalda.example").arg(QString::fromLatin1(base.code)))},
                            {"lidStart", 500 + 100 * order},
                            {"active", true},
                            {"order", order}};
        // The building fields lie flat beside the base's own. Inside this loop the name key is the
        // field's name and hides the key() function for enums.
        for (const auto& [key, value] : buildingsOf(base)) fields.set(key, value);
        fields.set("logo", Media::storeBlob(demo, office, Media::logoPng(QColor(base.colour)), QStringLiteral("image/png")));
        // The picture is seeded with the base's name and not its position, so reordering the table
        // does not swap the pictures. The hash is cut to 32 bits for the generator.
        fields.set("cityPhoto", Media::storeBlob(demo, office, Media::landscapeJpeg(static_cast<quint32>(qHash(name))), QStringLiteral("image/jpeg")));
        // The time is the demo's own now and not the clock, so it fits the other times in the
        // seeded data.
        fields.set("cityPhotoLookup", PhotoLookup{name, demo.now.toString(Qt::ISODateWithMs), QStringLiteral("manual"), {}}.toJson());
        // One base with a tour of its buildings, the others without: both looks of the base page.
        if (order == 0)
            fields.set("buildingUrl", toJson(QStringLiteral("https://tour.demo.brenvalda.example/") + QString::fromLatin1(base.code)));
        office.put(Base::recordType, demoId(base.key), fields);
        // Stepped only at the end, because the phone number, the lidStart, the order field and the
        // test for the first base all need the same value.
        ++order;
    }

    // Regions are the server's: no device writes them.
    order = 0;
    // The ids are collected from the region's own bases and, in the large company, the further
    // ones, under the same condition as in basesOf. The North region so holds two or four bases.
    for (const RegionDef& region : regions) {
        JsonArray baseIds;
        for (const char* base : region.bases) baseIds.push_back(toJson(demoId(base)));
        if (demo.large())
            for (const char* base : region.largeBases) baseIds.push_back(toJson(demoId(base)));
        demo.writeAsServer(CocRegion::recordType, regionId(region.key),
                           {{"name", region.name}, {"baseIds", std::move(baseIds)}, {"order", order++}});
    }
    // One centre serves every region (and so every base chat), the other its own region.
    office.put(Person::recordType, demo.userId("gina.coc"), {{"cocRegion", "all"}});
    // The value is a region's record id, with its prefix, where the person above has the word
    // "all". It goes through regionId to match the record just written.
    office.put(Person::recordType, demo.userId("rita.coc"), {{"cocRegion", toJson(regionId("region-south"))}});

    // The burn in flight, 350, is the same figure as the fuel consumption in the definitions made
    // by aw169; a change to one needs the other. The AW139 below keeps the same pairing at 470.
    creator.put(HeliType::recordType, demoId("type-aw169"),
                {{"name", "AW169"},
                 {"manufacturer", "Leonardo"},
                 {"engines", 2},
                 {"burnGround", 60},
                 {"burnFlight", 350},
                 {"notes", "Light-intermediate twin for HEMS and rescue; Category A from heliports and hospitals."},
                 {"configs", aw169Configs()},
                 {"preferredConfig", "hoist"}});
    // The only one of the two with a burnApu figure. Its preferred "hems" applies to helicopters
    // that name no preference of their own.
    creator.put(HeliType::recordType, demoId("type-aw139"),
                {{"name", "AW139"},
                 {"manufacturer", "Leonardo"},
                 {"engines", 2},
                 {"burnGround", 120},
                 {"burnApu", 1.2},
                 {"burnFlight", 470},
                 {"notes", "Intermediate twin for mountain rescue with the hoist and for the line services."},
                 {"configs", aw139Configs()},
                 {"preferredConfig", "hems"}});
    order = 0;
    // The helicopters refer to the types and bases by demo id, so the keys in their table must
    // match those used above.
    for (const HeliDef& heli : helisOf(demo)) {
        const bool aw139 = std::string_view(heli.type) == "type-aw139";
        // An empty kit gives an empty list, not a list with an empty name in it. The helicopters
        // have no configurations of their own here, so their list is empty while the type carries
        // the real ones.
        FieldChanges fields{{"registration", heli.reg},
                            {"typeId", toJson(demoId(heli.type))},
                            {"model", aw139 ? "AW139" : "AW169"},
                            {"baseId", toJson(demoId(heli.base))},
                            {"active", true},
                            {"order", order++},
                            {"configs", JsonArray()},
                            {"kits", *heli.kit ? texts({heli.kit}) : JsonArray()}};
        // The field is left out when there is no own preference. Writing an empty string would
        // store a preference that names no configuration.
        if (*heli.preferred) fields.set("preferredConfig", QString::fromLatin1(heli.preferred));
        for (const auto& [key, value] : flightPlanPreset(heli)) fields.set(key, value);
        creator.put(QStringLiteral("helicopter"), demoId(heli.key), fields);
    }

    // The hangar: a reserve helicopter without a type of the fleet and the training aeroplane,
    // and the simulators the crews train on.
    creator.put(Aircraft::recordType, demoId("aircraft-reserve"),
                {{"registration", "I-BRVX"},
                 {"manufacturer", "Leonardo"},
                 {"model", "AW109 Trekker"},
                 {"baseId", toJson(demoId("base-lake"))},
                 {"notes", "Reserve machine while a helicopter of the fleet is in the hangar."},
                 {"active", true}});
    creator.put(Aircraft::recordType, demoId("aircraft-trainer"),
                {{"registration", "I-BRVY"},
                 {"manufacturer", "Cessna"},
                 {"model", "C172"},
                 {"baseId", toJson(demoId("base-north"))},
                 {"notes", "Navigation training and photo flights."},
                 {"active", true}});
    creator.put(Simulator::recordType, demoId("sim-aw169"),
                {{"name", "AW169 full flight simulator"},
                 {"model", "AW169"},
                 {"level", "Level D"},
                 {"operator", "Alpine Training Centre"},
                 {"address", "Via dell'Aeroporto 9"},
                 {"city", "Bolzano"},
                 {"country", "Italy"},
                 {"icao", "LIPB"},
                 {"lat", 46.4602},
                 {"lon", 11.3264},
                 {"notes", "Recurrent training twice a year; Category A and NVG profiles."},
                 {"active", true}});
    creator.put(Simulator::recordType, demoId("sim-aw139"),
                {{"name", "AW139 full flight simulator"},
                 {"model", "AW139"},
                 {"level", "Level D"},
                 {"operator", "Lake Training Academy"},
                 {"address", "Via Malpensa 2"},
                 {"city", "Somma Lombardo"},
                 {"country", "Italy"},
                 {"icao", "LIMC"},
                 {"lat", 45.6301},
                 {"lon", 8.7231},
                 {"notes", "Hoist and mountain flying scenarios."},
                 {"active", true}});

    // The checklists and handbooks of the types are the office's, as the operations manual gives them.
    order = 0;
    // The counter runs through all three calls: 0 to 6 for the AW169, 7 to 11 for the AW139 and 12
    // for the rescue kit's list. Changing the order of the calls renumbers them.
    putChecklists(demo, office, "type-aw169", "AW169", aw169Checklists, std::size(aw169Checklists), order);
    putChecklists(demo, office, "type-aw139", "AW139", aw139Checklists, std::size(aw139Checklists), order);
    putRescueKitChecklist(office, order);

    // The shared login of the north base, as the server makes station logins.
    const QString northId = demoId("base-north");
    // The id is built from the base's record id, and that same id is stored as the station's base
    // below, so the login and its base stay tied together.
    const QString station = QStringLiteral("station-base-") + northId;
    demo.writeAsServer(Person::recordType, station,
                       {{"firstName", "North Valley"},
                        {"roles", texts({"station"})},
                        {"active", true},
                        {"username", "station.north"},
                        {"stationBaseId", toJson(northId)}});
    // Comes after the person's record, and by the same id.
    demo.addLogin(station);
}

// Needs the helicopters written by basesAndFleet as well as the activities and landing sites. Run
// too early it would raise no error: the loops would find nothing and no seat plan or choice would
// be written.
void fleetAtActivitiesAndSites(Context& demo)
{
    const Author creator = demo.as("ada.creator");
    // Seat plans: on each helicopter, for every activity of its base whose crew has more than
    // the pilots, the other crew roles on the seats of the preferred configuration in fill order.
    for (const Helicopter& heli : Lookups::helicopters(demo.records())) {
        // A helicopter without a configuration, or whose configuration gives no definition, is
        // skipped, as there are no seats to plan on.
        const std::optional<HeliConfig> config = heli.config();
        if (!config) continue;
        const std::optional<MbDefinition> definition = definitionOf(*config, heli.model());
        if (!definition) continue;
        const QString baseId = heli.record().str("baseId").value_or(QString());
        // A working copy that gathers the seatings of all the base's activities, so that the
        // record is written once at the end and not once for each activity.
        SyncRecord seated = heli.record();
        bool changed = false;
        for (const Activity& activity : Lookups::activities(demo.records(), {.baseId = baseId})) {
            SeatPlan plan;
            const QList<MbStation> seats = MbRow::fillOrder(definition->rows);
            qsizetype next = 0;
            // The counter moves only when someone is seated, so pilots use up no place. With a
            // commander, a copilot and two others, those two get the first and second seat in fill
            // order. Once the seats run out, the remaining roles are left without one.
            for (const CrewRole role : activity.crewRoles())
                if (role != CrewRole::commander && role != CrewRole::copilot && next < seats.size())
                    plan.append({seats[next++].id, role});
            // A crew of pilots alone gives an empty plan, and nothing is stored for that activity.
            if (plan.isEmpty()) continue;
            // Works on the copy and not on the original helicopter, so it sees the seatings added
            // for earlier activities. Passing heli itself would start from the old state each time
            // and lose them. The plan is filed under the configuration whose seats it uses.
            const JsonObject seating = HelicopterSeating::seatingWith(Helicopter(seated, heli.type()), activity.id(), config->id, plan);
            seated.setField(QStringLiteral("seating"), FieldValue(seating, QString()));
            changed = true;
        }
        // Helicopters for which no plan was made are not written at all, and for the others only
        // the seating field is sent.
        if (changed) creator.put(Helicopter::recordType, heli.id(), {{"seating", seated["seating"]}});
    }

    // Category A: the company's own choice at the first hospitals and helipads; every other site
    // keeps the automatic profile of its kind.
    int chosen = 0;
    for (const LandingSite& site : LandingSiteLookups::landingSites(demo.records())) {
        // Confined sites are taken as well as hospitals and helipads, and all three kinds count
        // towards the same limit.
        const LandingSiteKind kind = site.kind();
        if (kind != LandingSiteKind::hospital && kind != LandingSiteKind::helipad && kind != LandingSiteKind::confined) continue;
        // Both choices for a site build up on this copy before it is written. The second call has
        // to see the result of the first, or only one of the two would remain.
        SyncRecord record = site.record();
        // Makes one choice for a helicopter type and phase and puts the result back into the copy.
        // It captures the record by reference, which is what links the calls below.
        const auto choose = [&](const char* type, CatAPhase phase, std::optional<double> ft, const char* procedure) {
            const JsonObject patch = LandingSiteCatA::catAPatch(LandingSite(record), QString::fromLatin1(type), phase, ft,
                                                                QString::fromLatin1(procedure));
            record.setField(QStringLiteral("catA"), FieldValue(patch.at("catA"), QString()));
        };
        // A confined site gets a take-off choice for the AW139 and a landing choice for the AW169;
        // the other kinds get take-off choices for both. The type names must be spelt like the
        // model names of the fleet.
        if (kind == LandingSiteKind::confined) {
            choose("AW139", CatAPhase::takeoff, 150, "aw139.to.backup");
            choose("AW169", CatAPhase::landing, 120, "aw169.ldg.variable");
        } else {
            choose("AW139", CatAPhase::takeoff, 120, "aw139.to.shortfield");
            // No figure is given for this procedure, which is different from giving zero.
            choose("AW169", CatAPhase::takeoff, std::nullopt, "aw169.to.heliport");
        }
        creator.put(LandingSite::recordType, site.id(), {{"catA", record["catA"]}});
        // Counts only sites that were written, so the loop ends after the third match; with fewer
        // matching sites it simply runs through them all.
        if (++chosen == 3) break;
    }
}

// Belongs at the very end of the seed, since a backup holds only what has been written before it.
void companyBackup(Context& demo)
{
    // The office keeps a warning after three days without a saved copy and, where the server
    // has a data folder, has made a full backup of the company as it now stands.
    const QString office = demo.userId("olga.office");
    // The locked database is used only inside the callback. This step comes before the test for a
    // data folder, so the warning is set even where no backup can be made.
    demo.withDatabase([&](LockedDb& db) { setBackupWarnDays(demo.server, db, 3, office.toStdString()); });
    if (demo.server.options().dataDir.empty()) return;
    // The backup is made in the name of the office person, so the record is looked up first; if it
    // is missing, no backup is made and no error is raised.
    if (const SyncRecord* person = demo.records().get(office)) makeFullBackup(demo.server, *person, std::string());
}

} // namespace DevServer::Demo
