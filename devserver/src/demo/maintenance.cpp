// Maintenance of the fleet over the last month: the technician's certifying-staff code, granted
// by the office; the places where work is done; the MEL of the types; defects reported by the
// crews, compared with the MEL by the technician and closed; the airframe hours, expiries
// (some close to their limit), the CAMO's programmed work and the parts; a daily check and a
// signed daily release of every helicopter for every past day (today's are still to do); the
// equipment register; the bases' fuel tanks with their readings and deliveries, and the fuel
// uplifts of the helicopters.

#include "demo/demo_areas.h"
#include "demo/demo_calendar.h"

#include "duty/generic_mission.h"
#include "flight/fuel_tanks.h"
#include "maintenance/daily_check.h"
#include "maintenance/gear.h"
#include "maintenance/maintenance_flight.h"
#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "model/duty.h"
#include "skills/skills.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace DevServer::Demo {

namespace MaintenanceArea {

// How many past days have their daily checks and releases.
constexpr int historyDays = 30;

// Takes a wall-clock time in the demo's own zone, so a check seeded for 7:15 reads 7:15 there
// whatever the server's zone. Hour and minute must form a valid QTime: minutes worked out by the
// callers have to stay below 60.
QDateTime localAt(const QDate& day, int hour, int minute) { return QDateTime(day, QTime(hour, minute), localZone()); }

// Moments are stored as UTC text with milliseconds, while whole days go through isoDate as local
// dates. Build the moment with localAt first, so that the zone is known before it is converted.
QString utcText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

// Turns a missing person into a SeedError that names the login, so callers can use the result
// without a check. The person must already be among the seeded records when this is called.
Person personOf(Context& demo, std::string_view username)
{
    const std::optional<Person> person = Lookups::person(demo.records(), demo.userId(username));
    if (!person) throw SeedError("The demo has no person " + std::string(username));
    return *person;
}

// One row of the MEL table, filled by position: a new field belongs at the end with a default, or
// every row shifts. The loop in maintenance() copies each row into a MelItem record.
struct MelDef {
    const char* key;
    const char* type; // "" for every machine
    const char* ata;
    const char* itemNo;
    const char* title;
    const char* category;
    // Installed less required is how many may be inoperative: 8 passenger seats with 6 required
    // leave 2 that may be blocked.
    int installed;
    int required;
    // In the table below, the rows that set this also have required equal to installed, so the
    // count and the flag say the same thing.
    bool noRelief = false;
    const char* remarks = "";
    const char* operationsProc = "";
    const char* maintenanceProc = "";
    // Without a number the record gets an explicit null. In this table the rescue hoist is the one
    // row with its own limit, 5 days.
    std::optional<int> limitDays = std::nullopt;
};

// The keys become record ids through melItemId, and the defects below refer to a row by the same
// key. Rename a key in both tables, since a mistyped one would simply yield the id of a record
// that does not exist.
const MelDef melItems[] = {
    {"mel-169-light", "type-aw169", "33", "33-40-01", "Landing light", "C", 2, 1, false,
     "One may be inoperative for flights by day.", "Night flights only with the search light serviceable.",
     "Switch the lamp off at its circuit breaker and placard it."},
    {"mel-169-heater", "type-aw169", "21", "21-40-01", "Cabin heater", "C", 1, 0, false,
     "May be inoperative provided the cabin temperature is acceptable for the patient.", "",
     "Secure the heater off and placard the control."},
    {"mel-169-ics", "type-aw169", "23", "23-50-02", "Cabin intercom station", "D", 4, 2, false,
     "Stations inoperative are placarded.", "", "Disconnect the station and placard it."},
    {"mel-169-radar", "type-aw169", "34", "34-41-01", "Weather radar", "C", 1, 0, false, "",
     "No flight into areas of forecast convective activity.", ""},
    {"mel-169-hoist", "type-aw169", "25", "25-61-01", "Rescue hoist", "C", 1, 0, false,
     "Hoist operations are prohibited while it is inoperative.", "The rescue crew is briefed.", "Placard the hoist panel.",
     5},
    {"mel-169-fire", "type-aw169", "26", "26-11-01", "Engine fire detection", "A", 2, 2, true},
    {"mel-169-fdr", "type-aw169", "31", "31-31-01", "Flight data recorder", "A", 1, 0, false,
     "Repair within 3 flight days.", "", "Record the deferral in the technical log."},
    {"mel-139-searchlight", "type-aw139", "33", "33-41-02", "Search light", "C", 1, 0, false,
     "May be inoperative for flights by day or with night vision goggles.", "Night hoist operations only with NVG.", ""},
    {"mel-139-paxseat", "type-aw139", "25", "25-21-01", "Passenger seat", "C", 8, 6, false,
     "Inoperative seats are blocked and placarded.", "The seat is not sold nor occupied.", "Strap the seat belt across the seat."},
    {"mel-139-hf", "type-aw139", "23", "23-11-01", "HF radio", "D", 1, 0, false, "", "Other means of communication with the centre.",
     ""},
    {"mel-139-wiper", "type-aw139", "30", "30-42-01", "Windshield wiper", "C", 2, 1, false,
     "Flights in rain only with the commander's wiper serviceable.", "", ""},
    {"mel-139-fire", "type-aw139", "26", "26-11-01", "Engine fire detection", "A", 2, 2, true},
    {"mel-all-xpdr", "", "34", "34-52-01", "ATC transponder", "C", 1, 1, true, "No dispatch without a working transponder."},
    {"mel-all-pa", "", "23", "23-30-01", "Passenger address system", "D", 1, 0, false, "", "Briefings given in person.", ""},
};

// A row is in one of three states: no mel and no closing day is a fresh report, a mel without a
// closing day is a deferral, a closing day is a finished repair. Rows are filled by position, so
// one closed without the MEL still has to spell out nullptr, 0 and an empty measure.
struct DefectDef {
    const char* key;
    const char* machine; // a helicopter key, or a hangar aircraft key
    const char* ata;
    const char* description;
    const char* reporter;
    // Days count back from the demo's today, with 0 for today, so a larger number is earlier. A
    // closing day must therefore not be larger than this one, and a defect closed on the day of
    // its report must be reported before 16:45, the hour used for closing.
    int reportedDaysAgo;
    int reportHour;
    int reportMinute;
    // The MEL comparison, by the technician; none for a defect not yet compared.
    const char* mel = nullptr;
    // Read only when mel is set, as is the measure.
    int deferredDaysAgo = 0;
    const char* measure = "";
    // Closed that many days ago; none while open.
    std::optional<int> closedDaysAgo = std::nullopt;
    const char* closeNote = "";
};

// The order of rows does not matter to the releases, which sort for themselves. The rows reach
// back 20 days at most, inside the 30 days of releases, so each past report also shows up in the
// signed sheets.
const DefectDef defects[] = {
    // Found this morning and not yet compared with the MEL: today's release waits for it.
    {"defect-a-light", "heli-a", "33", "Left landing light inoperative", "tom.tcm", 0, 7, 15},
    {"defect-a-heater", "heli-a", "21", "Cabin heater blower noisy at high speed", "fritz.technician", 6, 18, 40, "mel-169-heater", 6,
     "Blower on low speed only; placard in the cabin."},
    {"defect-a-latch", "heli-a", "25", "Hoist hook safety latch sticky", "nina.tcm", 12, 10, 5, nullptr, 0, "", 11,
     "Latch spring replaced, hook function checked."},
    {"defect-b-intercom", "heli-b", "23", "Intercom station 3 crackling", "ben.tcm", 20, 9, 30, "mel-169-ics", 20,
     "Station 3 placarded inoperative."},
    {"defect-b-pitot", "heli-b", "30", "PITOT HEAT caution on the ground run", "ben.tcm", 3, 7, 50, nullptr, 0, "", 3,
     "Connector cleaned, heater current within limits."},
    // Deferred close to the end of its interval.
    {"defect-c-search", "heli-c", "33", "Search light does not stow fully", "fritz.technician", 8, 16, 20, "mel-139-searchlight", 8,
     "Light secured stowed; night hoist only with NVG."},
    {"defect-c-wiper", "heli-c", "30", "Commander's windshield wiper blade worn", "fritz.technician", 2, 8, 0, nullptr, 0, "", 1,
     "Blade replaced."},
    {"defect-d-seat", "heli-d", "25", "Seat P6 belt buckle hard to release", "tom.tcm", 4, 17, 10, "mel-139-paxseat", 4,
     "Seat P6 blocked and placarded."},
    // The reserve machine of the hangar cannot be dispatched.
    {"defect-x-xpdr", "aircraft-reserve", "34", "Transponder fails the ground test", "fritz.technician", 1, 11, 45, "mel-all-xpdr", 1,
     "Machine kept in the hangar."},
};

// An airframe hours reading with the expiries counted against it.
struct HoursDef {
    // This key also marks the helicopter as described by hand: machines missing from the readings
    // get made-up hours and two generated expiries instead.
    const char* heli;
    double hours;
    int readDaysAgo;
};

// Expiries by hours are stored as absolute airframe hours worked out from these figures. Changing
// a reading moves the limits along with it and leaves the remaining hours as they were.
const HoursDef hoursReadings[] = {
    {"heli-a", 2150.4, 3},
    {"heli-b", 1874.0, 2},
    {"heli-c", 6420.7, 4},
    {"heli-d", 5133.2, 1},
};

// A limit by date and one by hours are independent, and a row may have either or both: the pitch
// link inspection falls due in 45 days or 60 hours. An absent limit is left out of the record.
struct ItemDef {
    const char* heli;
    const char* title;
    MxCategory category;
    std::optional<int> dueInDays = std::nullopt;
    // Relative to the hours reading.
    std::optional<double> dueInHours = std::nullopt;
    // Hours already used of the interval at the reading. With dueInHours it gives the whole
    // interval: 44 used and 6 left make the 50 h inspection, 290 and 210 a cable life of 500 h.
    std::optional<double> startedHoursAgo = std::nullopt;
    const char* note = "";
};

const ItemDef expiries[] = {
    {"heli-a", "50 h inspection", MxCategory::inspection, std::nullopt, 6.0, 44.0},
    {"heli-a", "ELT battery", MxCategory::component, 12},
    {"heli-a", "Fire extinguisher bottles weighing", MxCategory::directive, 4},
    {"heli-a", "AD 2024-0231 tail rotor pitch link inspection", MxCategory::directive, 45, 60.0},
    {"heli-a", "Airworthiness review (ARC)", MxCategory::inspection, 160},
    {"heli-b", "100 h inspection", MxCategory::inspection, std::nullopt, 5.0, 95.0},
    {"heli-b", "Main gearbox oil change", MxCategory::component, 25},
    {"heli-b", "Hoist cable life", MxCategory::component, std::nullopt, 210.0, 290.0},
    {"heli-c", "200 h inspection", MxCategory::inspection, std::nullopt, 40.0, 160.0},
    {"heli-c", "Hoist load test", MxCategory::inspection, 20},
    {"heli-c", "Emergency floats inflation test", MxCategory::inspection, 90},
    {"heli-d", "12-month inspection", MxCategory::inspection, 60},
    {"heli-d", "Pitot-static and altimeter check", MxCategory::directive, 6},
    {"heli-d", "Engine 2 borescope inspection", MxCategory::component, std::nullopt, 120.0},
};

// Rows are split by their camo flag: the technician enters his own, the office enters the CAMO's,
// and only the latter get a due date besides the planned one.
struct ProgrammedDef {
    const char* heli;
    const char* title;
    MxCategory category;
    int plannedInDays;
    const char* site;
    // The CAMO's plan, or added by the technician.
    bool camo;
    const char* note = "";
};

// The damper's day comes from the shared calendar and not from a number here, so that it stays the
// same day for other code using that constant.
const ProgrammedDef programmed[] = {
    {"heli-b", "Main rotor damper replacement", MxCategory::component, Calendar::lakeDamperDay, "site-lake-centre", true,
     "Both dampers, parts ordered."},
    {"heli-a", "Avionics software update (phase 8)", MxCategory::directive, 20, "site-north-hangar", true},
    {"heli-d", "Weighing after the cabin refit", MxCategory::other, 30, "site-lake-centre", true,
     "A new mass and balance chart follows from the CAMO."},
    {"heli-c", "Replace the search light motor", MxCategory::other, 2, "site-pass-line", false, "The motor has arrived."},
};

// Finished work is stored as an expiry that has been marked done, so it needs no kind of its own.
struct DoneDef {
    const char* heli;
    const char* title;
    MxCategory category;
    int doneDaysAgo;
};

const DoneDef done[] = {
    {"heli-a", "25 h inspection", MxCategory::inspection, 10},
    {"heli-c", "Hoist cable inspection", MxCategory::inspection, 5},
    {"heli-b", "Battery capacity check", MxCategory::component, 15},
};

// As with the programmed work, camo decides both the author of the record and its stored source.
struct PartDef {
    const char* heli;
    const char* name;
    const char* partNumber;
    int quantity;
    MxPartStatus status;
    bool camo;
    const char* note = "";
};

const PartDef parts[] = {
    {"heli-b", "Main rotor damper", "4G6220A00131", 2, MxPartStatus::needed, true, "For the damper replacement."},
    {"heli-c", "Search light motor", "3G3340V00452", 1, MxPartStatus::arrived, false},
    {"heli-a", "ELT battery pack", "ELT-BP-406", 1, MxPartStatus::toOrder, false},
    {"heli-a", "Cabin heater blower motor", "3G2140V01210", 1, MxPartStatus::ordered, false, "Expected within the week."},
    {"heli-d", "Pitot tube heater element", "3G3410A00612", 1, MxPartStatus::ordered, false},
    {"heli-a", "Hoist hook latch spring", "HK-LS-7", 2, MxPartStatus::fitted, false},
};

struct SiteDef {
    const char* key;
    const char* name;
    const char* level;
    // An initializer_list does not own its elements. The array behind it lives as long as the
    // SiteDef only because the table is aggregate initialised; giving the struct a constructor
    // that takes the list would leave it dangling.
    std::initializer_list<const char*> capabilities;
};

const SiteDef sites[] = {
    {"site-north-hangar", "North Valley hangar", "minor", {"Daily and weekly inspections", "Line maintenance", "Component changes"}},
    {"site-lake-centre", "Lakeside maintenance centre", "major",
     {"50, 100 and 200 h inspections", "Engine changes", "Avionics", "Weighing"}},
    {"site-pass-line", "High Pass line station", "minor", {"Daily inspections", "Hoist and rescue kit checks"}},
};

// These three helpers are the one place where a key becomes a record id. References between
// records work because both sides build the id from the same key, so a changed prefix must be
// changed here and nowhere else.
QString melItemId(std::string_view key) { return QStringLiteral("melItem:") + demoId(key); }
QString defectId(std::string_view key) { return QStringLiteral("defect:") + demoId(key); }
QString siteId(std::string_view key) { return QStringLiteral("mxSite:") + demoId(key); }

// The helicopters of the fleet as seeded: key and record id.
std::vector<std::pair<QString, QString>> fleetOf(Context& demo)
{
    // The first of each pair is the registration, the second the record id that hours, checks and
    // releases use. The position in this list also feeds the made-up figures below, so another
    // order gives other hours and times.
    std::vector<std::pair<QString, QString>> out;
    for (const Helicopter& heli : Lookups::helicopters(demo.records())) out.emplace_back(heli.registration(), heli.id());
    return out;
}

// The release lines of a day as the sheet listed them then: the defects open that day, newest
// report first, those closed on it solved.
QList<MxReleaseDefect> releaseDefectsOn(const QString& machineId, int daysAgo)
{
    // A defect belongs to a day if it was reported on or before it and not closed before it. The
    // hoist latch, reported 12 days ago and closed 11 days ago, is listed on days 12 and 11 and
    // gone on day 10.
    std::vector<const DefectDef*> open;
    for (const DefectDef& d : defects)
        if (demoId(d.machine) == machineId && d.reportedDaysAgo >= daysAgo && (!d.closedDaysAgo || *d.closedDaysAgo <= daysAgo))
            open.push_back(&d);
    // Fewer days ago sorts first, and within a day the negated minutes put the later report first.
    // For heli-c two days ago the wiper (2) therefore comes before the search light (8).
    std::stable_sort(open.begin(), open.end(), [](const DefectDef* a, const DefectDef* b) {
        return std::pair(a->reportedDaysAgo, -(a->reportHour * 60 + a->reportMinute)) <
               std::pair(b->reportedDaysAgo, -(b->reportHour * 60 + b->reportMinute));
    });
    QList<MxReleaseDefect> out;
    // The last value says whether the defect was solved that day. An empty optional never equals a
    // number, so open defects come out as unsolved without a separate test: the wiper is unsolved
    // on day 2 and solved on day 1.
    for (const DefectDef* d : open)
        out.append({defectId(d->key), QStringLiteral("ATA %1: %2").arg(QString::fromLatin1(d->ata), QString::fromLatin1(d->description)),
                    d->closedDaysAgo == daysAgo});
    return out;
}

// --- Equipment ----------------------------------------------------------------------------

GearField gearField(const char* id, const char* label, GearFieldKind kind, int warnDays = 30, QStringList options = {})
{
    // The id is what the items store their values under, so changing it cuts existing values off
    // from their field. The 30 warning days are the default for every kind, including those that
    // have no date.
    return {.id = id, .label = label, .kind = kind, .warnDays = warnDays, .options = std::move(options)};
}

struct GearTypeDef {
    const char* key;
    const char* name;
    QList<GearField> fields;
};

// Each item: its type, then field id and value pairs.
struct GearItemDef {
    // The key of a GearTypeDef, without the record prefix, which is added when the item is
    // written.
    const char* type;
    std::initializer_list<std::pair<const char*, Json>> values;
};

} // namespace MaintenanceArea

// Seeds in order of dependence: what others refer to (sites, gear types, tanks, MEL) comes before
// the items, defects and uplifts that carry those ids. People, bases and helicopters must exist
// already, since they are looked up here. Ids are built from keys or running counters, so adding a
// row in the middle of a counted list shifts the ids after it.
void maintenance(Context& demo)
{
    using namespace MaintenanceArea;
    const Author office = demo.as("olga.office");
    const Author technician = demo.as("fritz.technician");
    const Author fuelTechnician = demo.as("gino.fuel");
    // Counts backwards, unlike inDays further down, which counts forwards: dayText(3) is three
    // days ago, inDays(3) three days ahead.
    const auto dayText = [&](int daysAgo) { return isoDate(demo.today.addDays(-daysAgo)); };

    // The office grants the certifying-staff authorisation: a right to sign is never one's own.
    SkillHolding ca{.taken = isoDate(demo.today.addYears(-2).addDays(-40)),
                    .expires = isoDate(demo.today.addYears(3)),
                    .code = QStringLiteral("BRV.145.CS-017")};
    // Written to the technician's record under the office's name. Taken two years and 40 days ago
    // and running for three more years, the authorisation covers the whole seeded month of
    // signatures.
    office.put(Person::recordType, technician.userId(), {{SkillHolding::key(QStringLiteral("ca")), ca.toJson()}});

    for (const SiteDef& site : sites) {
        JsonArray capabilities;
        for (const char* c : site.capabilities) capabilities.emplace_back(c);
        office.put(MxSite::recordType, siteId(site.key),
                   {{"name", site.name}, {"level", site.level}, {"capabilities", std::move(capabilities)}});
    }

    // The equipment register of the office.
    const QStringList bagKinds{"Adult", "Paediatric", "Trauma"};
    // The field ids here and the value names in gearItems must match, and so must the choices: a
    // bag's kind is one of bagKinds, a vest's size one of the four listed. Fields keep the order
    // given here.
    const GearTypeDef gearTypes[] = {
        {"gtype-ext", "Fire extinguishers",
         {gearField("no", "No.", GearFieldKind::itemNumber), gearField("model", "Model", GearFieldKind::text),
          gearField("pos", "Where", GearFieldKind::position), gearField("st", "Status", GearFieldKind::status),
          gearField("weigh", "Next weighing", GearFieldKind::expiry, 30)}},
        {"gtype-med", "Medical bags",
         {gearField("no", "No.", GearFieldKind::itemNumber), gearField("name", "Bag", GearFieldKind::text),
          gearField("kind", "Kind", GearFieldKind::choice, 30, bagKinds), gearField("heli", "Helicopter", GearFieldKind::helicopter),
          gearField("st", "Status", GearFieldKind::status), gearField("drugs", "Drugs expire", GearFieldKind::expiry, 14),
          gearField("notes", "Notes", GearFieldKind::notes)}},
        {"gtype-vest", "Life vests",
         {gearField("no", "No.", GearFieldKind::itemNumber), gearField("size", "Size", GearFieldKind::choice, 30, {"S", "M", "L", "XL"}),
          gearField("pos", "Where", GearFieldKind::position), gearField("insp", "Next inspection", GearFieldKind::expiry, 30),
          gearField("st", "Status", GearFieldKind::status)}},
        {"gtype-sling", "Rescue slings and harnesses",
         {gearField("no", "No.", GearFieldKind::itemNumber), gearField("model", "Model", GearFieldKind::text),
          gearField("pos", "Where", GearFieldKind::position), gearField("test", "Load test due", GearFieldKind::expiry, 30),
          gearField("st", "Status", GearFieldKind::status), gearField("since", "In service since", GearFieldKind::date)}},
    };
    // Numbers the types from 0 in the order of the array, so moving a type in the array moves it
    // in the register.
    int order = 0;
    for (const GearTypeDef& type : gearTypes) {
        FieldChanges fields = GearType::fieldsJson(type.fields);
        fields.set("name", QString::fromLatin1(type.name));
        fields.set("order", order++);
        office.put(GearType::recordType, QStringLiteral("gearType:") + demoId(type.key), fields);
    }
    // A position is an object holding either a baseId or a latitude and longitude; the 12 kg
    // extinguisher below is the one placed by coordinates.
    const auto atBase = [](const char* base) { return Json(JsonObject{{"baseId", toJson(demoId(base))}}); };
    const auto inDays = [&](int days) { return toJson(isoDate(demo.today.addDays(days))); };
    // The dates are chosen around the warning periods of the fields. The weighing at -5 days has
    // expired, one at 10 days is inside its 30, and one at 200 is well outside; drugs at 9 days
    // are inside their shorter 14.
    const GearItemDef gearItems[] = {
        {"gtype-ext", {{"model", "Halon 2.5 kg"}, {"pos", atBase("base-north")}, {"st", "ok"}, {"weigh", inDays(200)}}},
        {"gtype-ext", {{"model", "Powder 6 kg"}, {"pos", atBase("base-north")}, {"st", "ok"}, {"weigh", inDays(10)}}},
        {"gtype-ext", {{"model", "Powder 6 kg"}, {"pos", atBase("base-lake")}, {"st", "ok"}, {"weigh", inDays(-5)}}},
        {"gtype-ext", {{"model", "CO2 5 kg"}, {"pos", atBase("base-pass")}, {"st", "ok"}, {"weigh", inDays(120)}}},
        {"gtype-ext",
         {{"model", "Powder 12 kg"}, {"pos", Json(JsonObject{{"lat", 46.5512}, {"lon", 12.0468}})}, {"st", "dueRevision"}, {"weigh", inDays(40)}}},
        {"gtype-med", {{"name", "Adult A"}, {"kind", "Adult"}, {"heli", toJson(demoId("heli-a"))}, {"st", "ok"}, {"drugs", inDays(60)}}},
        {"gtype-med",
         {{"name", "Paediatric"}, {"kind", "Paediatric"}, {"heli", toJson(demoId("heli-a"))}, {"st", "ok"}, {"drugs", inDays(9)}}},
        {"gtype-med",
         {{"name", "Trauma"}, {"kind", "Trauma"}, {"heli", toJson(demoId("heli-b"))}, {"st", "defective"}, {"drugs", inDays(80)},
          {"notes", "Zip of the side pocket broken; sent for repair."}}},
        {"gtype-vest", {{"size", "M"}, {"pos", atBase("base-lake")}, {"insp", inDays(150)}, {"st", "ok"}}},
        {"gtype-vest", {{"size", "L"}, {"pos", atBase("base-lake")}, {"insp", inDays(150)}, {"st", "ok"}}},
        {"gtype-vest", {{"size", "XL"}, {"pos", atBase("base-lake")}, {"insp", inDays(-2)}, {"st", "ok"}}},
        {"gtype-sling", {{"model", "Triangle harness"}, {"pos", atBase("base-pass")}, {"test", inDays(40)}, {"st", "ok"},
                         {"since", inDays(-700)}}},
        {"gtype-sling", {{"model", "Rescue strop"}, {"pos", atBase("base-pass")}, {"test", inDays(90)}, {"st", "dueRevision"},
                         {"since", inDays(-1200)}}},
        {"gtype-sling", {{"model", "Rescue bag for children"}, {"pos", atBase("base-pass")}, {"test", inDays(15)}, {"st", "ok"},
                         {"since", inDays(-300)}}},
    };
    // The item number counts within a type, and a key new to the hash starts from 0, so the first
    // of each type is number 1. The record id counts over all items instead: the first medical bag
    // is number 1 but gear-5, after the five extinguishers.
    QHash<QString, int> numbers;
    int itemIndex = 0;
    for (const GearItemDef& item : gearItems) {
        // The number is set here for every item, which is why no row of gearItems lists a value
        // for it.
        FieldChanges fields{{"typeId", toJson(QStringLiteral("gearType:") + demoId(item.type))},
                            {GearItem::valueKey(QStringLiteral("no")), ++numbers[QString::fromLatin1(item.type)]}};
        for (const auto& [field, value] : item.values) fields.set(GearItem::valueKey(QString::fromLatin1(field)), value);
        office.put(GearItem::recordType, QStringLiteral("gear:") + demoId("gear-" + std::to_string(itemIndex++)), fields);
    }

    // The bases' fuel tanks, and in the large company one at each further base.
    struct TankDef {
        QString key;
        QString name;
        QString base;
        double capacity;
        // A percentage of the capacity. If absent, the field is not written at all.
        std::optional<double> lowPercent;
        int order;
    };
    // The last figure orders the tanks within their base and starts again at 0 for each, so only
    // the second tank in the north has 1.
    std::vector<TankDef> tanks{{"tank-north-1", "Tank 1", "base-north", 20000, std::nullopt, 0},
                               {"tank-north-2", "Tank 2", "base-north", 10000, std::nullopt, 1},
                               {"tank-lake", "Main tank", "base-lake", 15000, std::nullopt, 0},
                               {"tank-pass", "Bowser", "base-pass", 4000, 30, 0}};
    if (demo.large())
        for (const char* base : {"base-east", "base-forest", "base-glacier"})
            tanks.push_back({QStringLiteral("tank-") + QString::fromLatin1(base), "Main tank", QString::fromLatin1(base), 12000, std::nullopt, 0});
    // The tank that uplifts at a base are drawn from, by the base's record id and not its key.
    QHash<QString, QString> tankOfBase;
    for (const TankDef& tank : tanks) {
        const QString id = QStringLiteral("fuelTank:") + demoId(tank.key.toStdString());
        FieldChanges fields{{"name", toJson(tank.name)},
                            {"baseId", toJson(demoId(tank.base.toStdString()))},
                            {"capacity", tank.capacity},
                            {"fuelType", "Jet A-1"},
                            {"order", tank.order}};
        if (tank.lowPercent) fields.set("lowPercent", *tank.lowPercent);
        office.put(FuelTank::recordType, id, fields);
        // Only the first tank of a base is kept. Without the test, insert would replace it and the
        // north base's uplifts would be drawn from Tank 2. The order of the tanks vector therefore
        // matters.
        if (!tankOfBase.contains(demoId(tank.base.toStdString()))) tankOfBase.insert(demoId(tank.base.toStdString()), id);
    }

    // The MEL of the types, kept by the technician.
    for (const MelDef& m : melItems) {
        // Looks at the first character of the key: an empty one means every machine and stays
        // empty, since passing it through demoId would make it a reference to a type.
        FieldChanges fields{{"typeId", *m.type ? toJson(demoId(m.type)) : Json("")}, {"ata", m.ata},
                            {"itemNo", m.itemNo},       {"title", m.title},
                            {"category", m.category},   {"installed", m.installed},
                            {"required", m.required},   {"noRelief", m.noRelief},
                            {"remarks", m.remarks},     {"operationsProc", m.operationsProc},
                            {"maintenanceProc", m.maintenanceProc}};
        // Always set, with null for no limit, whereas a tank's missing lowPercent is left out.
        fields.set("limitDays", m.limitDays ? Json(*m.limitDays) : Json());
        technician.put(MelItem::recordType, melItemId(m.key), fields);
    }

    const std::vector<std::pair<QString, QString>> fleet = fleetOf(demo);
    // Airframe hours: the four helicopters above; in the large company the others too.
    QHash<QString, std::pair<double, int>> readings;
    // Filled first, so that the loop after it can tell the machines with a real row from those
    // needing a made-up figure.
    for (const HoursDef& h : hoursReadings) readings.insert(demoId(h.heli), {h.hours, h.readDaysAgo});
    // The figures follow from the position in the fleet: at i = 4 the machine has 900 + 950 = 1850
    // hours, read 1 day ago. The test keeps the four readings given by hand.
    for (std::size_t i = 0; i < fleet.size(); ++i)
        if (!readings.contains(fleet[i].second)) readings.insert(fleet[i].second, {900 + 237.5 * double(i), 1 + int(i % 4)});
    for (const auto& [reg, heliId] : fleet) {
        const auto [hours, daysAgo] = readings.value(heliId);
        // The id comes from the helicopter alone, so each has one hours record. Every machine of
        // the fleet has an entry by now, so the lookup does not fall back to zero hours.
        technician.put(MxHours::recordType, MxHours::idFor(heliId),
                       {{"hours", hours}, {"date", toJson(dayText(daysAgo))}, {"helicopterId", toJson(heliId)}});
    }

    // Expiries, the done work and the technician's own programmed work.
    int itemNo = 0;
    // The fields common to expiries and programmed work. Dates, hours, site and note differ by
    // kind and are added by the caller before the record is written.
    const auto itemFields = [&](const QString& heliId, const char* kind, const char* title, MxCategory category, bool camo) {
        return FieldChanges{{"kind", kind},
                            {"helicopterId", toJson(heliId)},
                            {"title", title},
                            {"category", toJson(key(category))},
                            {"source", toJson(key(camo ? MxSource::camo : MxSource::technician))}};
    };
    // One counter serves expiries, done work and both passes over the programmed work. The order
    // of these loops is thus part of the ids, and each call uses up a number, so call it once per
    // record.
    const auto nextItemId = [&] { return QStringLiteral("mxItem:") + demoId("mx-item-" + std::to_string(itemNo++)); };
    const auto putExpiry = [&](const QString& heliId, const ItemDef& e) {
        // The hours at the reading, not an estimate for today, are the base of both limits. The
        // readings must be complete before the first expiry is written.
        const double hours = readings.value(heliId).first;
        FieldChanges fields = itemFields(heliId, "expiry", e.title, e.category, false);
        if (e.dueInDays) fields.set("dueDate", isoDate(demo.today.addDays(*e.dueInDays)));
        // Rounded to a tenth, the precision of the readings, to drop the tail of binary fractions.
        // For heli-a's 50 h inspection, 2150.4 + 6 gives 2156.4 due, and 2150.4 - 44 gives 2106.4
        // as the start.
        if (e.dueInHours) fields.set("dueHours", std::round((hours + *e.dueInHours) * 10) / 10);
        if (e.startedHoursAgo) fields.set("startHours", std::round((hours - *e.startedHoursAgo) * 10) / 10);
        technician.put(MxItem::recordType, nextItemId(), fields);
    };
    for (const ItemDef& e : expiries) putExpiry(demoId(e.heli), e);
    // The large company's other helicopters: an inspection by hours and a component by date.
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        // Machines with a reading by hand already have their expiries from the table and would
        // otherwise get a second set.
        if (std::any_of(std::begin(hoursReadings), std::end(hoursReadings), [&](const HoursDef& h) { return demoId(h.heli) == fleet[i].second; }))
            continue;
        // The hours left run through 10, 22, 34, 46 and 58 and then repeat. The key can be null
        // because putExpiry takes the record id separately and never reads it from the row.
        putExpiry(fleet[i].second, {nullptr, "100 h inspection", MxCategory::inspection, std::nullopt, 10.0 + double(i % 5) * 12, 70.0});
        // Spreads the due dates from 5 to 50 days ahead in steps of 9, repeating after six
        // machines.
        putExpiry(fleet[i].second, {nullptr, "ELT battery", MxCategory::component, 5 + int(i % 6) * 9});
    }
    const Person fritz = personOf(demo, "fritz.technician");
    for (const DoneDef& d : done) {
        FieldChanges fields = itemFields(demoId(d.heli), "expiry", d.title, d.category, false);
        // Due two days after it was done, so the work shows as finished in time: the 25 h
        // inspection done 10 days ago was due 8 days ago.
        fields.set("dueDate", isoDate(demo.today.addDays(-d.doneDaysAgo + 2)));
        // markDone supplies the fields of the signature, which are merged in so that the item and
        // its completion are written in one go.
        for (const auto& [key, value] : MxItem::markDone(fritz, localAt(demo.today.addDays(-d.doneDaysAgo), 15, 30))) fields.set(key, value);
        technician.put(MxItem::recordType, nextItemId(), fields);
    }
    // The technician's own rows only; the CAMO's are left to the office further down, since the
    // author of a record is whoever puts it.
    for (const ProgrammedDef& p : programmed) {
        if (p.camo) continue;
        FieldChanges fields = itemFields(demoId(p.heli), "programmed", p.title, p.category, false);
        fields.set("plannedDate", isoDate(demo.today.addDays(p.plannedInDays)));
        fields.set("siteId", siteId(p.site));
        fields.set("note", QString::fromLatin1(p.note));
        technician.put(MxItem::recordType, nextItemId(), fields);
    }
    // Shared by both passes over the parts: the technician's five take 0 to 4 and the CAMO's
    // damper, though first in the table, takes 5.
    int partNo = 0;
    for (const PartDef& p : parts) {
        if (p.camo) continue;
        technician.put(MxPart::recordType, QStringLiteral("mxPart:") + demoId("mx-part-" + std::to_string(partNo++)),
                       {{"name", p.name}, {"partNumber", p.partNumber}, {"quantity", p.quantity}, {"status", toJson(key(p.status))},
                        {"helicopterId", toJson(demoId(p.heli))}, {"source", "technician"}, {"note", p.note}});
    }
    // The CAMO's plan, entered by the office.
    for (const ProgrammedDef& p : programmed) {
        if (!p.camo) continue;
        FieldChanges fields = itemFields(demoId(p.heli), "programmed", p.title, p.category, true);
        fields.set("plannedDate", isoDate(demo.today.addDays(p.plannedInDays)));
        // The CAMO leaves 21 days of room after the planned day: the avionics update planned in 20
        // days is due in 41.
        fields.set("dueDate", isoDate(demo.today.addDays(p.plannedInDays + 21)));
        fields.set("siteId", siteId(p.site));
        fields.set("note", QString::fromLatin1(p.note));
        office.put(MxItem::recordType, nextItemId(), fields);
    }
    for (const PartDef& p : parts) {
        if (!p.camo) continue;
        office.put(MxPart::recordType, QStringLiteral("mxPart:") + demoId("mx-part-" + std::to_string(partNo++)),
                   {{"name", p.name}, {"partNumber", p.partNumber}, {"quantity", p.quantity}, {"status", toJson(key(p.status))},
                    {"helicopterId", toJson(demoId(p.heli))}, {"source", "camo"}, {"note", p.note}});
    }

    // Defects: reported by the crews, compared with the MEL and closed by the technician.
    for (const DefectDef& d : defects) {
        // Each report is written as the crew member who made it, and also carries that person's
        // name as text. All start as open, even those closed later on.
        const Person reporter = personOf(demo, d.reporter);
        demo.asUser(reporter.id()).put(
            Defect::recordType, defectId(d.key),
            {{"machineId", toJson(demoId(d.machine))},
             {"description", d.description},
             {"ata", d.ata},
             {"status", "open"},
             {"reportedAt", toJson(utcText(localAt(demo.today.addDays(-d.reportedDaysAgo), d.reportHour, d.reportMinute)))},
             {"reportedByName", toJson(reporter.formName())}});
    }
    // A second pass, so that the technician's decision is a change of its own on top of the crew's
    // report and not part of it.
    for (const DefectDef& d : defects) {
        FieldChanges fields;
        if (d.mel) {
            fields.set("melItemId", melItemId(d.mel));
            fields.set("inoperative", 1);
            fields.set("deferredOn", dayText(d.deferredDaysAgo));
            fields.set("measure", QString::fromLatin1(d.measure));
        }
        // Deferral and closing are independent, and a row with both would write both. The closing
        // fields, signed at 16:45 local time, replace the open status of the first pass.
        if (d.closedDaysAgo)
            for (const auto& [key, value] :
                 Defect::close(fritz, QString::fromLatin1(d.closeNote), localAt(demo.today.addDays(-*d.closedDaysAgo), 16, 45)))
                fields.set(key, value);
        // A defect neither compared nor closed, like this morning's landing light, gets no change
        // from the technician and stays exactly as reported.
        if (!fields.empty()) technician.put(Defect::recordType, defectId(d.key), fields);
    }

    // The daily inspection and the release of every helicopter on every past day; today's are
    // the technician's still to do.
    demo.flush();
    const Person signer = personOf(demo, "fritz.technician");
    static const char* const checkNotes[] = {"Tyre pressures corrected.", "Engine oil topped up 0.2 l.", "Windshield cleaned.",
                                             "Hoist cable lubricated."};
    // Runs from the oldest day to yesterday, so the records are written in the order of their
    // days. Stopping at 1 is what leaves today's to the technician.
    for (int daysAgo = historyDays; daysAgo >= 1; --daysAgo) {
        const QDate day = demo.today.addDays(-daysAgo);
        int index = 0;
        for (const auto& [reg, heliId] : fleet) {
            // Lies between 5 and 44, so the release 12 minutes later is at 7:56 at the latest and
            // the minute stays valid. The second helicopter 10 days ago has (7 + 30) % 40 + 5 =
            // 42: checked at 7:42, released at 7:54.
            const int minute = 5 + (index * 7 + daysAgo * 3) % 40;
            // A note appears when day and position add up to a multiple of 6; the other checks
            // carry none. A sum of 6 picks entry 2, the windshield.
            const std::optional<QString> notes =
                (daysAgo + index) % 6 == 0 ? std::optional(QString::fromLatin1(checkNotes[(daysAgo + index) % 4])) : std::nullopt;
            // The id is made of helicopter and day, giving one check and one release for each
            // pair. The check is timed before the release that follows it.
            technician.put(DailyCheck::recordType, DailyCheck::idOf(heliId, isoDate(day)),
                           DailyCheck::confirm(signer, heliId, isoDate(day), notes, localAt(day, 7, minute)));
            technician.put(MxRelease::recordType, MxRelease::idFor(heliId, isoDate(day)),
                           MxRelease::sign(signer, isoDate(day), releaseDefectsOn(heliId, daysAgo), heliId, std::nullopt,
                                           localAt(day, 7, minute + 12)));
            ++index;
        }
    }

    // Tank readings and deliveries of the fuel staff, and the helicopters' uplifts, each drawn
    // from the first tank of the base it was taken at.
    int logNo = 0;
    // The tank id is built again exactly as when the tank was written; the two expressions must
    // stay alike or the logs would refer to no tank.
    for (const TankDef& tank : tanks) {
        const QString tankId = QStringLiteral("fuelTank:") + demoId(tank.key.toStdString());
        // Capacity alone decides, and the 4000 l tank of High Pass is the one below the line. It
        // gets a fixed delivery and a lower last reading.
        const bool bowser = tank.capacity < 5000;
        // For the 20000 l tank this gives a reading of 12400, a delivery of 6000 and a reading of
        // 14200. The bowser ends at 1400 l, 35 percent, just above its low mark of 30.
        const struct {
            const char* kind;
            double liters;
            int daysAgo;
            int hour;
        } events[] = {{"reading", tank.capacity * 0.62, 14, 8},
                      {"delivery", bowser ? 2000.0 : tank.capacity * 0.3, 7, 11},
                      {"reading", tank.capacity * (bowser ? 0.35 : 0.71), 2, 8}};
        for (const auto& e : events)
            fuelTechnician.put(TankLog::recordType, QStringLiteral("tankLog:") + demoId("tank-log-" + std::to_string(logNo++)),
                               {{"tankId", toJson(tankId)},
                                {"kind", e.kind},
                                {"liters", std::round(e.liters)},
                                {"at", toJson(utcText(localAt(demo.today.addDays(-e.daysAgo), e.hour, 0)))},
                                {"recordedBy", toJson(fuelTechnician.userId())}});
    }
    int upliftNo = 0;
    int index = 0;
    for (const Helicopter& heli : Lookups::helicopters(demo.records())) {
        // A helicopter without a base gets an empty id, which matches no tank, so its uplifts are
        // still written but without a tank.
        const QString baseId = heli.record().str("baseId").value_or(QString());
        // The fuel technician records at the lake, the maintenance technician at all other bases.
        // The same author is used for recordedBy and for the write, so the two agree.
        const Author& by = baseId == demoId("base-lake") ? fuelTechnician : technician;
        // Fuel on board before the first uplift, 260 to 350 by position. It is in kilograms, since
        // litres times density is added to it below.
        double fob = 260 + 30 * (index % 4);
        // Every other day; today's only for the duty helicopter of the north base, before its first flight.
        const bool dutyHeli = heli.id() == demoId("heli-a");
        // Steps of two days: 12 down to 0 for the duty helicopter, 13 down to 1 at even positions
        // and 12 down to 2 at odd ones. Neighbouring machines thus mostly refuel on alternate
        // days.
        for (int daysAgo = dutyHeli ? 12 : 13 - index % 2; daysAgo >= (dutyHeli ? 0 : 1); daysAgo -= 2) {
            const double liters = 420 + 60 * ((daysAgo + index) % 5);
            const double density = (daysAgo % 4 == 0) ? 0.79 : 0.8;
            // The minute stays between 30 and 49, whatever the size of the fleet.
            const QDateTime at = localAt(demo.today.addDays(-daysAgo), 7, 30 + index % 20);
            // The number is used up before the test that may skip the uplift, so the ids of the
            // following helicopters do not depend on the hour at which the demo is seeded.
            const QString id = QStringLiteral("fuel:") + demoId("uplift-" + std::to_string(upliftNo++));
            // Seeded before it, today's uplift is still to do.
            if (at > demo.now) continue;
            // At position 0, 13 days ago, the uplift is 420 + 60 * 3 = 600 l at 0.8, or 480 kg,
            // which takes 260 on board to 740.
            FieldChanges fields{{"helicopterId", toJson(heli.id())},
                                {"baseId", toJson(baseId)},
                                {"at", toJson(utcText(at))},
                                {"recordedBy", toJson(by.userId())},
                                {"liters", liters},
                                {"density", density},
                                {"fobBefore", fob},
                                {"fobAfter", std::round(fob + liters * density)}};
            if (tankOfBase.contains(baseId)) fields.set("tankId", tankOfBase.value(baseId));
            // Only every third uplift states the mass as well; for the rest it follows from litres
            // and density.
            if ((daysAgo + index) % 3 == 0) fields.set("kg", std::round(liters * density));
            by.put(QStringLiteral("fuel"), id, fields);
            // The next uplift starts from a low figure again and not from fobAfter, as the fuel is
            // burnt in the two days between. After the example above it is 230 + 40 * 3 = 350.
            fob = 230 + 40 * ((daysAgo + index) % 5);
        }
        ++index;
    }
}

// The test flight after the main rotor damper of the north base's helicopter was changed, as
// its crew reported it: the report, the outcome and the figures typed in from the tech log.
void maintenanceFlights(Context& demo)
{
    // The pilot is both the author of the duty and its commander, so the report is seeded as his
    // own.
    const Author marco = demo.as("marco.pilot");
    const QString date = isoDate(demo.today.addDays(-4));
    // The leading :: is needed because the variable being declared already hides the function of
    // the same name within its own initialiser. The id joins kind, day and the first 8 characters
    // of a demo id, so it changes with the date.
    const QString dutyId = ::dutyId(GenericMission::maintenanceFlight, date, demoId("mx-flight-damper").left(8));
    FieldChanges duty = dutyFields(GenericMission::maintenanceFlight, date, marco.userId(),
                                   QDateTime(demo.today.addDays(-4), QTime(14, 10), localZone()));
    duty.set("helicopterId", toJson(demoId("heli-a")));
    // The commander's slot is the only one filled, so the flight has a crew of one.
    duty.set(Duty::slotKey(CrewRole::commander), JsonObject{{"userId", toJson(marco.userId())}});
    duty.set("mxf.report", QStringLiteral("Check flight after the main rotor damper was replaced. Track and balance checked in the "
                                          "hover and at 120 kt; vibration levels within limits, no leaks after landing."));
    duty.set("mxf.outcome", QStringLiteral("ok"));
    // These figures are stored as text, as typed, including the number of landings. Keep them
    // consistent by hand: the block time of 0:35 has to cover the 0:25 in the air.
    duty.set(MaintenanceFlight::dataKey(QStringLiteral("route")), QStringLiteral("LIBF → LIBF"));
    duty.set(MaintenanceFlight::dataKey(QStringLiteral("block")), QStringLiteral("0:35"));
    duty.set(MaintenanceFlight::dataKey(QStringLiteral("air")), QStringLiteral("0:25"));
    duty.set(MaintenanceFlight::dataKey(QStringLiteral("landings")), QStringLiteral("2"));
    marco.put(Duty::recordType, dutyId, duty);
}

} // namespace DevServer::Demo
