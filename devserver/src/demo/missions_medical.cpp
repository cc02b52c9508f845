// The landing sites of the valleys (bases, hospitals, airports, helipads and the places of
// rescues) and the operation centres' missions: each sent into the chat of the region that holds
// the base with the duty that flies it, by the centre of that region, read by its crew, some
// announced by a pre-alert; taskings to helicopters; and the patients of the last days with their
// medical sheets, filled and signed by the medical crew. Missions are written up to the hour of
// the seed, those of today done before it; one is under way at North Valley, taken by its crew,
// for the doctor and nurse to fill its sheet (and tonight's crew has one once its shift runs).

#include "demo/demo_areas.h"
#include "demo/demo_calendar.h"
#include "demo/demo_duty.h"

#include "comms/comms.h"
#include "comms/comms_rules.h"
#include "duty/pre_mission.h"
#include "flight/flight_log.h"
#include "model/landing_site.h"
#include "duty/tasking.h"
#include "medical/med_sheet_fields.h"
#include "medical/medical_rules.h"
#include "flight/medical_sheet.h"

#include <algorithm>
#include <cmath>

namespace DevServer::Demo {

namespace MissionArea {

// One row of the fixed site table. The other functions read sites straight from this table, not
// from the stored records, so a row added here becomes a landing site and, depending on its kind
// and flag, a rescue scene or a destination hospital.
struct SiteDef {
    // Turned into the record id by demoId, so changing a key changes the id. The tasks and today's
    // missions further down name some of these keys as literals and must follow.
    const char* key;
    const char* name;
    // Empty for places without a code; writeSites then leaves the field out instead of storing an
    // empty text.
    const char* code;
    const char* kind;
    double lat;
    double lon;
    // In feet, while the distances worked out from lat and lon are in metres.
    int elevationFt;
    // Kept beside kind because the searches for scenes and hospitals test this flag, not the text
    // "hospital".
    bool hospital;
};

// Around the three bases; the large company's further valleys after them.
const SiteDef sites[] = {
    {"site-base-north", "North Valley base", "LIBF", "base", 46.49, 11.33, 860, false},
    {"site-base-lake", "Lakeside base", "LIBR", "base", 45.88, 10.84, 230, false},
    {"site-base-pass", "High Pass base", "LIBD", "base", 46.62, 12.19, 4200, false},
    {"site-bolzano-airport", "Bolzano airport", "LIPB", "airport", 46.4602, 11.3264, 790, false},
    {"site-verona-airport", "Verona Villafranca", "LIPX", "airport", 45.3957, 10.8885, 240, false},
    {"site-hosp-bolzano", "Bolzano hospital", "BZH", "hospital", 46.4985, 11.3127, 900, true},
    {"site-hosp-merano", "Merano hospital", "MEH", "hospital", 46.6684, 11.1500, 1050, true},
    {"site-hosp-bressanone", "Bressanone hospital", "BXH", "hospital", 46.7135, 11.6570, 1840, true},
    {"site-hosp-trento", "Trento S. Chiara", "TNH", "hospital", 46.0568, 11.1322, 640, true},
    {"site-hosp-rovereto", "Rovereto hospital", "RVH", "hospital", 45.8893, 11.0380, 690, true},
    {"site-hosp-arco", "Arco hospital", "ARH", "hospital", 45.9190, 10.8830, 300, true},
    {"site-hosp-belluno", "Belluno hospital", "BLH", "hospital", 46.1434, 12.2166, 1270, true},
    {"site-hosp-cortina", "Cortina Codivilla", "COH", "hospital", 46.5352, 12.1400, 4000, true},
    {"site-hosp-brunico", "Brunico hospital", "BRH", "hospital", 46.7956, 11.9363, 2750, true},
    {"site-siusi", "Alpe di Siusi", "", "field", 46.5420, 11.6170, 6100, false},
    {"site-sella", "Passo Sella", "", "confined", 46.5088, 11.7573, 7260, false},
    {"site-ortisei", "Ortisei sports ground", "", "helipad", 46.5760, 11.6710, 4070, false},
    {"site-renon", "Renon Collalbo", "", "field", 46.5400, 11.4410, 3800, false},
    {"site-malcesine", "Malcesine harbour", "", "field", 45.7633, 10.8078, 300, false},
    {"site-baldo", "Monte Baldo top station", "", "confined", 45.7300, 10.8500, 5800, false},
    {"site-bondone", "Monte Bondone Vason", "", "field", 46.0180, 11.0500, 5400, false},
    {"site-ledro", "Lago di Ledro", "", "field", 45.8770, 10.7560, 2150, false},
    {"site-tre-cime", "Tre Cime Auronzo hut", "", "confined", 46.6187, 12.3022, 7600, false},
    {"site-giau", "Passo Giau", "", "field", 46.4823, 12.0530, 7300, false},
    {"site-tofana", "Tofana Ra Valles", "", "confined", 46.5392, 12.0536, 8100, false},
    {"site-misurina", "Lago di Misurina", "", "helipad", 46.5810, 12.2530, 5760, false},
    // The large company's valleys.
    {"site-base-east", "East Valley base", "LIBE", "base", 46.71, 12.42, 3600, false},
    {"site-base-west", "West Lakes base", "LIBW", "base", 45.99, 9.92, 620, false},
    {"site-base-glacier", "Glacier base", "LIBK", "base", 46.83, 10.71, 2900, false},
    {"site-hosp-sancandido", "San Candido hospital", "SCH", "hospital", 46.7330, 12.2780, 3850, true},
    {"site-hosp-iseo", "Iseo hospital", "ISH", "hospital", 45.6590, 10.0490, 640, true},
    {"site-hosp-silandro", "Silandro hospital", "SLH", "hospital", 46.6290, 10.7720, 2370, true},
    {"site-sesto", "Val Fiscalina", "", "field", 46.6680, 12.3530, 4800, false},
    {"site-tonale", "Passo del Tonale", "", "field", 46.2590, 10.5830, 6180, false},
    {"site-solda", "Solda glacier", "", "confined", 46.5100, 10.5960, 8400, false},
};

using DutyDemo::seatOf;
using DutyDemo::stableHash;

double metresBetween(double lat1, double lon1, double lat2, double lon2) { return distanceMetres({lat1, lon1}, {lat2, lon2}); }

// Writes each site in two passes under two users: the office creates the record, then the
// operation centre adds only the hospital flag to the same id. The flush between them puts the
// record in place before the second author touches it.
void writeSites(Context& demo)
{
    const Author office = demo.as("olga.office");
    for (const SiteDef& site : sites) {
        FieldChanges fields{{"name", site.name},
                            {"kind", site.kind},
                            {"lat", site.lat},
                            {"lon", site.lon},
                            {"elevation", site.elevationFt}};
        // Tests the first character, so an empty code counts as none.
        if (*site.code) fields.set("code", QString::fromLatin1(site.code));
        if (site.hospital) fields.set("notes", QStringLiteral("Roof pad, lift to the emergency department"));
        office.put(LandingSite::recordType, demoId(site.key), fields);
    }
    demo.flush();
    // Those who task flights mark the destination hospitals.
    const Author centre = demo.as("gina.coc");
    for (const SiteDef& site : sites)
        if (site.hospital) centre.put(LandingSite::recordType, demoId(site.key), {{"hospital", true}});
}

// The part of a site that a mission needs, detached from the table: the record id for the link,
// and the name and position that are copied into the mission.
struct Place {
    QString siteId;
    QString name;
    double lat = 0;
    double lon = 0;
};

Place placeOf(const SiteDef& site) { return {demoId(site.key), QString::fromLatin1(site.name), site.lat, site.lon}; }

// The places of rescues within reach of a base, nearest first.
std::vector<Place> scenesNear(double lat, double lon)
{
    // The distance is paired with the place so that the sort needs no second calculation.
    std::vector<std::pair<double, Place>> near;
    for (const SiteDef& site : sites) {
        // A string_view makes the comparisons below look at the characters; comparing the raw
        // pointers would not.
        const std::string_view kind = site.kind;
        if (kind == "base" || kind == "airport" || site.hospital) continue;
        const double m = metresBetween(lat, lon, site.lat, site.lon);
        // The reach is 45 km in a straight line. A base with nothing inside it gets an empty list,
        // and missionsOf then gives that base no missions.
        if (m < 45000) near.push_back({m, placeOf(site)});
    }
    // Compares distances only, since Place has no ordering of its own.
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Place> out;
    for (auto& [m, place] : near) out.push_back(std::move(place));
    return out;
}

// Linear search for the closest row with the hospital flag; on equal distances the earlier row
// stays. There is no limit on the distance, so a hospital is found even when it is far off.
Place hospitalNear(double lat, double lon)
{
    const SiteDef* best = nullptr;
    double nearest = 0;
    for (const SiteDef& site : sites) {
        if (!site.hospital) continue;
        const double m = metresBetween(lat, lon, site.lat, site.lon);
        if (!best || m < nearest) {
            best = &site;
            nearest = m;
        }
    }
    // Relies on the table holding at least one hospital; without one, best would still be null
    // here.
    return placeOf(*best);
}

// The wording matters beyond display: sheetOf recognises an injury by the word "accident" or a
// leading "Fall". A new entry here without either would get the sheet of an illness.
const char* const trauma[] = {"Road accident", "Fall from height", "Sport or leisure accident", "Work or farm accident"};
const char* const medical[] = {"Cardiac", "Stroke or neurological", "Breathing problem", "Allergic reaction"};
// Used for activities whose operation is "Mountain rescue". "Avalanche" matches neither word test
// in sheetOf and counts as an injury through the job's rescue flag.
const char* const rescueTypes[] = {"Fall from height", "Sport or leisure accident", "Avalanche"};
// Yellow stands twice on purpose of weight: an even pick over four entries gives it half of the
// missions, red and green a quarter each.
const char* const priorities[] = {"red", "yellow", "yellow", "green"};

// The id depends only on the duty and the mission's number within it, so the same duty yields the
// same ids on each run, and the pre-alert, sheets and summaries can be tied to it.
QString missionIdFor(const QString& dutyId, int n) { return QStringLiteral("chatMessage:") + demoId(("mission:" + dutyId + ":" + QString::number(n)).toStdString()); }

// A mission worked out but not yet written. missionsOf fills it, and writeMissions then passes
// over the same list several times, for the message, the captain's reading and the medical sheets.
struct MissionJob {
    QString id;
    QString sender;
    Duty duty;
    QString baseId;
    // In UTC; sheetOf turns it back into local time for the date and hours on the sheet.
    QDateTime at;
    CocMission mission;
    QStringList recipients;
    // Carried along because the mission type alone does not tell a mountain rescue: a fall from
    // height occurs in both kinds of work.
    bool rescue = false;
};

// The users to address, in the order of the seats. Seats without a user are skipped, and someone
// who holds two seats is listed once.
QStringList crewIds(const Duty& duty)
{
    QStringList ids;
    for (const CrewSeat& seat : duty.crew())
        if (seat.slot.userId && !ids.contains(*seat.slot.userId)) ids << *seat.slot.userId;
    return ids;
}

// The chat a mission to the base goes into: its region's operation-centre chat.
QString missionChat(const RecordLookup& records, const QString& baseId)
{
    // A base that belongs to no region falls back to its own base chat, so the mission still has a
    // chat to go into.
    const std::optional<CocRegion> region = CommsRules::regionOf(baseId, records);
    return region ? region->id() : ChatIds::base(baseId);
}

// The centre that sends the base its missions: the South's own centre for its bases, the
// centre of every region for the others.
QString senderFor(Context& demo, const QString& baseId)
{
    // Asks the same permission rule that governs sending, so the choice follows the region data.
    // If rita.coc has no person record or may not send to this base, gina.coc is the sender.
    const QString rita = demo.userId("rita.coc");
    if (const std::optional<Person> centre = Lookups::person(demo.records(), rita); centre && CommsRules::canSendMission(*centre, baseId, demo.records()))
        return rita;
    return demo.userId("gina.coc");
}

// The missions of one duty: how many follow from its id, when from its shift.
std::vector<MissionJob> missionsOf(const Duty& duty, const Activity& activity, const QString& gina)
{
    // All choices below come from hashes of the duty's id, not from a random generator, so the
    // same duties give the same missions. The parameter gina holds whichever sender senderFor
    // picked, which can also be rita.coc.
    std::vector<MissionJob> out;
    const std::optional<Base> base = activity.base();
    // Without both coordinates no distance can be measured, so such a base gets no missions.
    if (!base || !base->record().real("lat") || !base->record().real("lon")) return out;
    const double lat = *base->record().real("lat");
    const double lon = *base->record().real("lon");
    const std::vector<Place> scenes = scenesNear(lat, lon);
    if (scenes.empty()) return out;
    const std::uint32_t h = stableHash(duty.id());
    const bool night = duty.shift() == Shift::night;
    // A night has one mission when the hash divides by three, otherwise none. A day has none, one
    // or two, taken from higher bits. With h = 40, 40 >> 3 = 5 leaves 1 by four, so not none, and
    // 40 >> 5 = 1 is not a multiple of three, so one mission; with h = 104 the second test sees 3
    // and gives two.
    const int count = night ? int(h % 3 == 0) : int((h >> 3) % 4 == 0 ? 0 : ((h >> 5) % 3 == 0 ? 2 : 1));
    const bool rescue = activity.operation() == u"Mountain rescue";
    const QDate date = QDate::fromString(duty.record().str("date").value_or(QString()), Qt::ISODate);
    for (int n = 0; n < count; ++n) {
        // A fresh hash for each mission, so two in one duty differ. The fields below read it at
        // different shifts, to keep type, priority and patients from moving in step.
        const std::uint32_t k = stableHash(duty.id() + QString::number(n));
        // Nights start between 20:30 and 22:59, so the time never wraps past midnight onto the
        // wrong date. Days start between 08:15 and 11:04, the second mission between 13:15 and
        // 16:04, which keeps the two apart. With k = 208 a first day mission starts 38 minutes
        // after 08:15, at 08:53.
        const QTime time = night ? QTime(20, 30).addSecs(int(k % 150) * 60) : QTime(n == 0 ? 8 : 13, 15).addSecs(int(k % 170) * 60);
        const Place& scene = scenes[k % scenes.size()];
        // Nearest to the scene, not to the base, as the patient is flown on from there.
        const Place hospital = hospitalNear(scene.lat, scene.lon);
        CocMission mission;
        // One bit chooses between injury and illness, higher bits the entry. With k = 208, 208 >>
        // 4 = 13 is odd, so trauma, and 208 >> 6 = 3 picks "Work or farm accident".
        const char* type = rescue ? rescueTypes[k % std::size(rescueTypes)]
                                  : ((k >> 4) % 2 ? trauma[(k >> 6) % std::size(trauma)] : medical[(k >> 6) % std::size(medical)]);
        mission.type = QString::fromLatin1(type);
        mission.baseId = base->id();
        mission.place = scene.name;
        mission.position = ChatPosition{scene.lat, scene.lon, scene.name, scene.siteId};
        mission.priority = QString::fromLatin1(priorities[(k >> 8) % std::size(priorities)]);
        // About one mission in five has two patients, and writeMissions then writes two sheets for
        // it.
        mission.patients = (k >> 10) % 5 == 0 ? 2 : 1;
        mission.town = scene.name.section(u' ', 0, 0);
        mission.landingSite = scene.name;
        mission.hospital = hospital.name;
        // The date and a number from 100 to 899, for example 308 for k = 208. Today's missions
        // under way use 001 and 002, below that range, so they cannot clash with these.
        mission.reference = QStringLiteral("%1-%2").arg(date.toString(QStringLiteral("yyMMdd"))).arg(100 + int(k % 800));
        mission.kind = QStringLiteral("primary");
        mission.notes = rescue ? QStringLiteral("Climber fallen on the via ferrata, hoist needed") : QStringLiteral("Ambulance on scene, patient conscious");
        MissionJob job{missionIdFor(duty.id(), n),
                       gina,
                       duty,
                       base->id(),
                       QDateTime(date, time, localZone()).toUTC(),
                       mission,
                       crewIds(duty),
                       rescue};
        out.push_back(std::move(job));
    }
    return out;
}

const char* const names[] = {"Maria Gasser", "Thomas Pichler", "Laura Rossi", "Franz Mair", "Giulia Bianchi", "Peter Kofler", "Elena Conti"};

// The medical sheet of one patient, filled and signed by the medical crew member.
FieldChanges sheetOf(const MissionJob& job, int patient, const std::optional<Person>& doctor, const std::optional<Person>& nurse)
{
    // The patient's number is part of the hash, so two patients of one mission get different data,
    // and the same patient gets the same data on each run.
    const std::uint32_t k = stableHash(job.id + QString::number(patient));
    const QDateTime local = toLocal(job.at);
    const QString sex = k % 2 ? QStringLiteral("M") : QStringLiteral("F");
    // From 18 to 79, so all patients are adults.
    const int age = 18 + int(k % 62);
    // The keys are the sheet's own field names and many numbers are stored as text, age and weight
    // among them; writeMissions reads "sesso", "eta" and "peso" back from here, so those three
    // must stay present and stay strings.
    FieldChanges f{{"missionId", toJson(job.id)},
                   {"dutyId", toJson(job.duty.id())},
                   {"patientNo", patient},
                   {"data", toJson(isoDate(local.date()))},
                   {"numProgr", toJson(job.mission.reference)},
                   {"criticita", toJson(job.mission.priority)},
                   {"luogo", toJson(job.mission.place)},
                   {"trasfA", toJson(job.mission.hospital)},
                   {"turno", toJson(key(job.duty.shift()))},
                   {"interv", "primary"},
                   {"nome", names[k % std::size(names)]},
                   {"sesso", toJson(sex)},
                   {"eta", toJson(QString::number(age))},
                   {"peso", toJson(QString::number(sex == u"M" ? 78 + int(k % 20) : 58 + int(k % 18)))},
                   {"sensorio", "Integro"},
                   {"pupilla", "Isocoria"},
                   {"fotomotilita", "Normale"},
                   {"cute", "Pallida"},
                   {"vieAeree", "Pervie"},
                   {"funRespir", "Eupnea"},
                   {"rtsRate", "16"},
                   {"rtsSystolic", toJson(QString::number(110 + int(k % 40)))},
                   {"gcsEyes", "4"},
                   {"gcsVerbal", "5"},
                   {"gcsMotor", "6"},
                   {"p_o2", true},
                   {"p_venaPer", true},
                   {"terapia", "Fisiologica 500 ml, paracetamolo 1 g ev"},
                   {"epicrisi", "Paziente stabile durante il trasporto, consegnato al pronto soccorso"},
                   {"k_nessuna", true},
                   {"recupero", job.rescue ? "hoist" : "onsite"},
                   {"oraArrivo", toJson(hhmm(local.addSecs(55 * 60)))}};
    // A name goes in only for a seat that is filled and whose person was found; otherwise the
    // field is absent rather than blank.
    if (doctor) f.set("medico", doctor->fullName());
    if (nurse) f.set("infermiere", nurse->fullName());
    // The temporary string lives until the end of this full expression, so the view on it is valid
    // for the search, but it must not be kept in a variable.
    const bool trauma = std::string_view(job.mission.type.toStdString()).find("accident") != std::string_view::npos ||
                        job.mission.type.startsWith(u"Fall") || job.rescue;
    if (trauma) {
        f.set("b5", true);
        f.set("p_immobiliz", true);
        // Set for every injury, to false when it was not a fall, unlike the fields around it,
        // which are only ever set to true.
        f.set("c7", job.mission.type.startsWith(u"Fall"));
        f.set("bodyMarks", JsonArray{JsonObject{{"v", "front"}, {"x", 0.38}, {"y", 0.74}}});
    } else {
        f.set("a1", true);
    }
    // Two readings, 25 and 45 minutes after the mission came in, which lie before the arrival at
    // 55 minutes. Their gcs of 15 agrees with the parts given above, 4 + 5 + 6.
    f.set("monitoring", JsonArray{JsonObject{{"t", toJson(hhmm(local.addSecs(25 * 60)))}, {"pa", "125/80"}, {"fc", "92"}, {"spo2", "96"}, {"gcs", "15"}},
                                  JsonObject{{"t", toJson(hhmm(local.addSecs(45 * 60)))}, {"pa", "120/78"}, {"fc", "86"}, {"spo2", "98"}, {"gcs", "15"}}});
    return f;
}

// Collects the jobs from the stored duties, then writes them in three passes: messages by the
// centres, reading by the captains, sheets by the medical crew. The duties, activities and bases
// must already be in the records.
void writeMissions(Context& demo)
{
    // Dates are compared as ISO text, which sorts in the order of the calendar.
    const QString today = isoDate(demo.today);
    const QString sheetsFrom = isoDate(demo.today.addDays(-Calendar::keptDays));
    // This offset is added as it comes, while keptDays and busyDays are counts of days that are
    // taken off.
    const QString flownFrom = isoDate(demo.today.addDays(Calendar::firstFlownDay(demo)));
    const QString busyFrom = isoDate(demo.today.addDays(-Calendar::busyDays));
    std::vector<MissionJob> jobs;
    for (const Duty& duty : Lookups::duties(demo.records())) {
        const QString date = duty.record().str("date").value_or(QString());
        // A duty without a date gives an empty string, which sorts before flownFrom and is skipped
        // here.
        if (date < flownFrom || date > today) continue;
        // In the large company, about one duty in four from before the busy days keeps its
        // missions, which limits the amount of data. The choice hangs on the duty's id, so it is
        // the same on each run.
        if (demo.large() && date < busyFrom && stableHash(duty.id()) % 4 != 1) continue;
        const std::optional<Activity> activity = Lookups::activity(demo.records(), duty.activityId());
        if (!activity) continue;
        const std::optional<Base> base = activity->base();
        if (!base) continue;
        for (MissionJob& job : missionsOf(duty, *activity, senderFor(demo, base->id())))
            // Only what was flown before the seed: the crews flew it and closed it (the flights' area).
            if (job.at.addSecs(2 * 3600) < demo.now) jobs.push_back(std::move(job));
    }
    // The centre of the base's region sends each into the region's chat; a pre-alert came
    // before every third mission.
    std::stable_sort(jobs.begin(), jobs.end(), [](const MissionJob& a, const MissionJob& b) { return a.sender < b.sender; });
    {
        for (const MissionJob& job : jobs) {
            const QString& sender = job.sender;
            const Author centre = demo.asUser(sender);
            // Roughly a third of the missions, chosen by the hash of the id and not by counting
            // along the list.
            const bool alerted = stableHash(job.id) % 3 == 0;
            if (alerted) {
                // Built from the mission's id, so each mission has at most one pre-alert; the
                // missionId field links it to the message written just after it. It is dated four
                // minutes before the mission.
                const QString pre = QStringLiteral("preMission:") + demoId(("pre:" + job.id).toStdString());
                centre.put(PreMission::recordType, pre,
                           {{"baseId", toJson(job.baseId)},
                            {"place", toJson(job.mission.place)},
                            {"createdAt", FlightTime::isoUtcJson(job.at.addSecs(-240))},
                            {"createdBy", toJson(sender)},
                            {"missionId", toJson(job.id)}});
            }
            centre.put(ChatMessage::recordType, job.id,
                       {{"chatId", toJson(missionChat(demo.records(), job.baseId))},
                        {"kind", "mission"},
                        {"from", toJson(sender)},
                        {"at", FlightTime::isoUtcJson(job.at)},
                        {"mission", job.mission.toJson()},
                        {"recipients", toJson(job.recipients)},
                        {"dutyId", toJson(job.duty.id())},
                        {"helicopterId", job.duty.helicopterId() ? toJson(*job.duty.helicopterId()) : Json()}});
        }
    }
    // The captains' entries below go onto these same message records, so the messages are flushed
    // first.
    demo.flush();
    // The captain reads it at once; the medical crew of the last days fill and sign their sheets.
    std::stable_sort(jobs.begin(), jobs.end(), [](const MissionJob& a, const MissionJob& b) {
        // Groups the jobs by captain. Duties without one compare as an empty string and come
        // first; the loop below passes over them.
        return seatOf(a.duty, CrewRole::commander).value_or(QString()) < seatOf(b.duty, CrewRole::commander).value_or(QString());
    });
    // Writes a single field, the captain's own read mark, 40 seconds after the message was sent.
    for (const MissionJob& job : jobs)
        if (const std::optional<QString> captain = seatOf(job.duty, CrewRole::commander))
            demo.asUser(*captain).put(ChatMessage::recordType, job.id, {{ChatMessage::readKey(*captain), FlightTime::isoUtcJson(job.at.addSecs(40))}});
    for (const MissionJob& job : jobs) {
        // Missions older than the kept days have a message but neither sheet nor summary.
        if (job.duty.record().str("date").value_or(QString()) < sheetsFrom) continue;
        const std::optional<QString> doctorId = seatOf(job.duty, CrewRole::doctor);
        const std::optional<QString> nurseId = seatOf(job.duty, CrewRole::nurse);
        // The doctor writes when there is one, otherwise the nurse. A crew with neither leaves the
        // mission without a sheet.
        const std::optional<QString> writer = doctorId ? doctorId : nurseId;
        if (!writer) continue;
        const std::optional<Person> doctor = Lookups::person(demo.records(), doctorId);
        const std::optional<Person> nurse = Lookups::person(demo.records(), nurseId);
        const Author author = demo.asUser(*writer);
        // Patients are numbered from 1, and that number is part of the ids of both records. A
        // mission that gives no count is treated as having one patient.
        for (int p = 1; p <= job.mission.patients.value_or(1); ++p) {
            // The summary takes sex, age and weight from the finished sheet instead of working
            // them out again, so the two records agree. It does not carry the patient's name.
            FieldChanges sheet = sheetOf(job, p, doctor, nurse);
            const QString sex = toQString(sheet.find(u"sesso")->as_string());
            const double kg = toQString(sheet.find(u"peso")->as_string()).toDouble();
            author.put(MedicalSummary::recordType, MedicalSummary::idFor(job.id, p),
                       {{"missionId", toJson(job.id)},
                        {"dutyId", toJson(job.duty.id())},
                        {"patientNo", p},
                        {"sex", toJson(sex)},
                        {"ageYears", toQString(sheet.find(u"eta")->as_string()).toInt()},
                        {"weightKg", kg},
                        {"recoveredAt", FlightTime::isoUtcJson(job.at.addSecs(28 * 60))}});
            // Begun on the way and signed at the handover, not when the seed ran.
            sheet.set("createdAt", FlightTime::isoUtcJson(job.at.addSecs(20 * 60)));
            // The signature is the writer's user id, while "medico" and "infermiere" hold full
            // names. All times on the sheet lie within 55 minutes of the mission, and only
            // missions more than two hours old reach this point, so none is in the future.
            sheet.set("signedBy", *writer);
            sheet.set("signedAt", FlightTime::isoUtcJson(job.at.addSecs(55 * 60)));
            author.put(MedicalRules::sheetRecordType, MedicalSheet::idFor(job.id, p), sheet);
        }
    }
}

// A mission that came in shortly before the seed and is under way: sent to the duty's base,
// announced by a pre-alert, taken by its captain while the duty's shift ran (the write judged
// at that moment), not yet flown back and closed.
void writeUnderWay(Context& demo, const Duty& duty, const QDateTime& at, const CocMission& mission, const QString& key)
{
    // The entry "takenBy" needs both a captain and a helicopter. The check comes before any write,
    // so a duty lacking either leaves no half-finished mission behind.
    const std::optional<QString> commander = seatOf(duty, CrewRole::commander);
    if (!commander || !duty.helicopterId()) return;
    const QString sender = senderFor(demo, mission.baseId);
    // The prefix keeps this id apart from those of missionIdFor, and the duty's id allows one
    // mission under way for each duty. The key parameter serves only the pre-alert's id.
    const QString id = QStringLiteral("chatMessage:") + demoId(("mission-under-way:" + duty.id()).toStdString());
    const Author centre = demo.asUser(sender);
    centre.put(PreMission::recordType, QStringLiteral("preMission:") + demoId(("pre:" + key).toStdString()),
               {{"baseId", toJson(mission.baseId)},
                {"place", toJson(mission.place)},
                {"createdAt", FlightTime::isoUtcJson(at.addSecs(-180))},
                {"createdBy", toJson(sender)},
                {"missionId", toJson(id)}});
    centre.put(ChatMessage::recordType, id,
               {{"chatId", toJson(missionChat(demo.records(), mission.baseId))},
                {"kind", "mission"},
                {"from", toJson(sender)},
                {"at", FlightTime::isoUtcJson(at)},
                {"mission", mission.toJson()},
                {"recipients", toJson(crewIds(duty))}});
    // The captain's change below goes onto this message, so it has to be there first.
    demo.flush();
    // Thirty seconds after the mission came in, but never later than the seed's hour.
    const QDateTime taken = std::min(at.addSecs(30), demo.now);
    demo.asUser(*commander)
        .at(taken)
        .put(ChatMessage::recordType, id,
             {{"takenBy", JsonObject{{"userId", toJson(*commander)}, {"dutyId", toJson(duty.id())}, {"helicopterId", toJson(*duty.helicopterId())}}},
              {ChatMessage::readKey(*commander), FlightTime::isoUtcJson(taken)}});
    demo.flush();
}

// Today around the hour of the seed: North Valley's day crew has a mission under way (taken
// within its shift: in the evening the one it took before the shift's end, still open), and
// once the night shift runs the night crew has one too. A pre-alert for Lakeside waits for its
// mission.
void writeTodaysMissions(Context& demo)
{
    // The two shifts are tested separately, not as alternatives: from 19:30 on, both blocks run
    // and North Valley can have two open missions. Before six in the morning neither does.
    const QDateTime localNow = toLocal(demo.now);
    // Builds a local time of today and returns it in UTC, so it can be compared with demo.now.
    const auto todayAt = [&demo](int hour, int minute) { return QDateTime(demo.today, QTime(hour, minute), localZone()).toUTC(); };
    const QString north = demoId("base-north");
    // The day shift runs for the operation centre from six (the shifts it counts).
    if (localNow.time() >= QTime(6, 0))
        if (const std::optional<Duty> day = Lookups::duty(demo.records(), Ids::duty(demoId("act-hems-north"), isoDate(demo.today), QStringLiteral("day")))) {
            // Normally 25 minutes ago, held between 06:00 and 18:20. Seeded at 06:10, 05:45 is
            // raised to 06:00; seeded at 21:00, 20:35 is lowered to 18:20, so that the day crew
            // took it during its own shift.
            const QDateTime at = std::min(std::clamp(demo.now.addSecs(-25 * 60), todayAt(6, 0), todayAt(18, 20)), demo.now);
            CocMission mission;
            mission.type = QStringLiteral("Sport or leisure accident");
            mission.baseId = north;
            mission.place = QStringLiteral("Alpe di Siusi");
            // Position and id repeat the row "site-siusi" of the table above, so a change there
            // has to be made here as well.
            mission.position = ChatPosition{46.5420, 11.6170, mission.place, demoId("site-siusi")};
            mission.priority = QStringLiteral("yellow");
            mission.patients = 1;
            mission.town = QStringLiteral("Castelrotto");
            mission.landingSite = mission.place;
            mission.hospital = QStringLiteral("Bolzano hospital");
            mission.reference = QStringLiteral("%1-001").arg(demo.today.toString(QStringLiteral("yyMMdd")));
            mission.contact = QStringLiteral("Ski patrol Siusi +39 0471 727 000");
            mission.kind = QStringLiteral("primary");
            mission.notes = QStringLiteral("Skier collided with a tree, suspected femur fracture");
            writeUnderWay(demo, *day, at, mission, "today-north");
        }
    if (localNow.time() >= QTime(19, 30))
        if (const std::optional<Duty> night = Lookups::duty(demo.records(), Ids::duty(demoId("act-hems-north"), isoDate(demo.today), QStringLiteral("night")))) {
            CocMission mission;
            mission.type = QStringLiteral("Road accident");
            mission.baseId = north;
            mission.place = QStringLiteral("Renon Collalbo");
            mission.position = ChatPosition{46.5400, 11.4410, mission.place, demoId("site-renon")};
            mission.priority = QStringLiteral("red");
            mission.patients = 1;
            mission.town = QStringLiteral("Collalbo");
            mission.landingSite = mission.place;
            mission.hospital = QStringLiteral("Bolzano hospital");
            mission.reference = QStringLiteral("%1-002").arg(demo.today.toString(QStringLiteral("yyMMdd")));
            mission.kind = QStringLiteral("primary");
            mission.notes = QStringLiteral("Car off the road in the dark, the driver trapped; fire brigade on scene");
            // Twenty minutes before the seed, with no clamp, since the test on the hour above
            // already limits when this runs.
            writeUnderWay(demo, *night, demo.now.addSecs(-20 * 60), mission, "tonight-north");
        }
    // A pre-alert for Lakeside that has no mission yet.
    const QString rita = demo.userId("rita.coc");
    // Has no missionId, unlike the other pre-alerts, and that is what leaves it waiting. It is
    // dated five minutes before the seed.
    demo.asUser(rita).put(PreMission::recordType, QStringLiteral("preMission:") + demoId("pre:today-lake"),
                          {{"baseId", toJson(demoId("base-lake"))},
                           {"place", "Monte Baldo, hiker unwell"},
                           {"createdAt", FlightTime::isoUtcJson(demo.now.addSecs(-5 * 60))},
                           {"createdBy", toJson(rita)}});
}

// Flight orders of the centres and the planners: a done transfer to the airport, and one for
// tomorrow to the hospital of Trento.
void writeTaskings(Context& demo)
{
    const QString gina = demo.userId("gina.coc");
    // Fills a task point from a site key and a copy of its position and name; these are not looked
    // up, so they must be kept equal to the table.
    const auto point = [](const char* siteKey, double lat, double lon, const char* name) {
        return TaskPoint{lat, lon, QString::fromLatin1(name), demoId(siteKey), QString(), false};
    };
    const struct {
        const char* key;
        const char* heli;
        // Days counted from today: -3 lies in the past and goes with "done", 1 is tomorrow and
        // goes with "active".
        int day;
        QTime time;
        // The route in flying order. The Trento flight lists its base twice, since it ends where
        // it began.
        QList<TaskPoint> points;
        const char* status;
    } taskings[] = {
        {"tasking-airport", "heli-d", -3, QTime(10, 0),
         {point("site-base-north", 46.49, 11.33, "North Valley base"), point("site-bolzano-airport", 46.4602, 11.3264, "Bolzano airport")}, "done"},
        {"tasking-trento", "heli-b", 1, QTime(9, 30),
         {point("site-base-lake", 45.88, 10.84, "Lakeside base"), point("site-hosp-trento", 46.0568, 11.1322, "Trento S. Chiara"),
          point("site-base-lake", 45.88, 10.84, "Lakeside base")},
         "active"},
    };
    for (const auto& t : taskings) {
        // The hour is meant as local time on that day and is converted to UTC only when the fields
        // are built.
        const QDateTime planned(demo.today.addDays(t.day), t.time, localZone());
        JsonObject fields = Tasking::fields(demoId(t.heli), t.points, false, planned.toUTC());
        // Tasking::fields gives the basic content; the sender and the status are added here before
        // the whole is stored as one change.
        fields["sentBy"] = toJson(gina);
        fields["status"] = t.status;
        demo.asUser(gina).put(Tasking::recordType, QStringLiteral("tasking:") + demoId(t.key), FieldChanges::fromJson(fields));
    }
}

} // namespace MissionArea

// Entry point of this area. The sites come first and are flushed, because the missions and
// taskings that follow refer to them by id.
void missionsAndMedical(Context& demo)
{
    using namespace MissionArea;
    writeSites(demo);
    demo.flush();
    writeMissions(demo);
    writeTodaysMissions(demo);
    writeTaskings(demo);
}

} // namespace DevServer::Demo
