// The flights of the missions: each leg recorded by the captain's device (and, in the last
// week, also by the technical crew member's, merged when the legs are taken) and entered in
// the duty's OFP as the flight recorder does; hoist cycles, cargo and passengers on the duties;
// the missions closed after them. Checklist runs of the kept days, engine power checks, the
// crews' shared positions today, and the logbooks' opening totals and hand entries.

#include "demo/demo_areas.h"
#include "demo/demo_calendar.h"
#include "demo/demo_duty.h"

#include "comms/comms.h"
#include "flight/cargo_items.h"
#include "flight/hoist.h"
#include "flight/live_location.h"
#include "flight/sample_flights.h"
#include "logbook/logbook_entries.h"
#include "maintenance/power_check.h"
#include "model/base_places.h"
#include "model/checklists.h"
#include "operations/ofp_flights.h"

#include <map>

namespace DevServer::Demo {

namespace FlightArea {

using DutyDemo::seatOf;
using DutyDemo::stableHash;

// Metres per second, about 117 knots; legOf divides the straight distance by it.
constexpr double cruiseMps = 60;
constexpr double feetToMetres = 0.3048;

// One end of a leg. The elevation is in metres, while the landing site records hold feet, so
// whoever builds a Stop from a record converts it.
struct Stop {
    QString name;
    GeoPoint point;
    double elevationM = 0;
};

std::optional<Stop> stopOfSite(const RecordLookup& lookup, const QString& siteId)
{
    // An unknown site and one without coordinates both give nothing; fly then falls back to the
    // mission's own position.
    const std::optional<LandingSite> site = LandingSiteLookups::landingSite(lookup, siteId);
    if (!site || !site->point()) return std::nullopt;
    return Stop{site->routeName(), *site->point(), site->record().real("elevation").value_or(0) * feetToMetres};
}

std::optional<Stop> hospitalNamed(const RecordLookup& lookup, const QString& name)
{
    // Matches the record's name exactly and takes the first hit, but the Stop carries the route
    // name, which is what the leg names show.
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
        if (site.hospital() && site.record().str("name") == name && site.point())
            return Stop{site.routeName(), *site.point(), site.record().real("elevation").value_or(0) * feetToMetres};
    return std::nullopt;
}

// The base's own landing site, else its position.
std::optional<Stop> stopOfBase(const RecordLookup& lookup, const Base& base)
{
    const std::optional<GeoPoint> home = BasePlaces::of(base);
    if (!home) return std::nullopt;
    // A base site within 500 metres of the base's position counts as its own, and the first one
    // found wins. It is preferred because it brings an elevation and a route name.
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
        if (site.kind() == LandingSiteKind::base && site.point() && distanceMetres(*site.point(), *home) < 500)
            return Stop{site.routeName(), *site.point(), site.record().real("elevation").value_or(0) * feetToMetres};
    return Stop{base.name(), *home, 0};
}

// Four minutes from engine on to takeoff, the distance at cruise speed plus two minutes in the
// air, three minutes to engine off. For 18 km that is 300 + 120 seconds of flight, so an engine
// start at 10:00 gives takeoff 10:04, landing 10:11 and engine off 10:14.
SampleFlight legOf(const Stop& from, const Stop& to, const QDateTime& engineOn, const QString& name)
{
    SampleFlight flight;
    flight.name = name;
    flight.stops = {{from.point, from.elevationM}, {to.point, to.elevationM}};
    flight.engineOn = engineOn.toUTC();
    flight.takeoff = flight.engineOn.addSecs(240);
    flight.landing = flight.takeoff.addSecs(std::llround(distanceMetres(from.point, to.point) / cruiseMps) + 120);
    flight.engineOff = flight.landing.addSecs(180);
    return flight;
}

// Older tracks are kept at one fix a minute (two in the large company), as long flights of
// years would otherwise fill the store.
FieldChanges thinned(const FieldChanges& fields, int every)
{
    // Also keeps zero away from the modulo below.
    if (every <= 1) return fields;
    FieldChanges out;
    JsonArray rows;
    for (const auto& [key, value] : fields) {
        // Fields outside the track pass through unchanged; the track's chunks are joined into one
        // list of rows, since the rows have to be counted across chunk borders.
        if (!FlightLog::isTrackKey(key)) {
            out.set(key, value);
            continue;
        }
        if (const JsonArray* chunk = value.if_array())
            for (const Json& row : *chunk) rows.push_back(row);
    }
    JsonArray chunk;
    int n = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Keeps each row whose index divides by the step, and the last one so that the track still
        // ends where the flight did. With 32 rows and a step of 15 the rows 0, 15, 30 and 31
        // remain.
        if (i % std::size_t(every) != 0 && i + 1 != rows.size()) continue;
        chunk.push_back(rows[i]);
        // Full chunks are written at once under consecutive numbers from 0. The chunk was moved
        // away, so a fresh array takes its place.
        if (int(chunk.size()) == FlightLog::rowsPerChunk) {
            out.set(FlightLog::chunkKey(n++), Json(std::move(chunk)));
            chunk = JsonArray();
        }
    }
    // The rest goes into a last, shorter chunk; when the rows fill the chunks exactly, no empty
    // one is added.
    if (!chunk.empty()) out.set(FlightLog::chunkKey(n), Json(std::move(chunk)));
    return out;
}

// A mission with its duty as they were read before any flying. fly reads the duty again before it
// registers a leg.
struct Sortie {
    ChatMessage mission;
    Duty duty;
};

// Flies one mission: base, scene, hospital, base; each leg recorded and entered in the OFP.
// The ids of the OFP flights it went into, and when it ended.
struct Flown {
    // Each OFP flight once, in the order the legs reached it. It stays empty when no leg could be
    // registered, so check before taking the first.
    QStringList flights;
    QDateTime takeoffAtScene;
    QDateTime end;
};

// Gives nothing, and writes nothing, when the duty has no commander or no base with a position, or
// the mission lacks its alarm time or position. Otherwise the legs are laid out in time first and
// then recorded one by one.
std::optional<Flown> fly(Context& demo, const Sortie& sortie, int thin)
{
    const std::optional<QString> captainId = seatOf(sortie.duty, CrewRole::commander);
    const std::optional<CocMission> mission = sortie.mission.mission();
    const std::optional<QDateTime> alarm = sortie.mission.at();
    const std::optional<Base> base = Lookups::base(demo.records(), sortie.duty.record().str("baseId"));
    if (!captainId || !mission || !alarm || !base || !mission->position) return std::nullopt;
    const std::optional<Stop> home = stopOfBase(demo.records(), *base);
    std::optional<Stop> scene = mission->position->siteId ? stopOfSite(demo.records(), *mission->position->siteId) : std::nullopt;
    // A scene that is no known landing site takes the place name and the raw coordinates, at
    // elevation 0.
    if (!scene) scene = Stop{mission->place, {mission->position->lat, mission->position->lon}, 0};
    // Without a match by name the crew flies straight home, which makes two legs instead of three.
    std::optional<Stop> hospital = hospitalNamed(demo.records(), mission->hospital);
    if (!home) return std::nullopt;
    std::vector<SampleFlight> legs;
    // Each leg starts from the engine off of the one before. An alarm at 10:00 starts the engine
    // at 10:06; then follow 22 minutes at the scene and 15 at the hospital, or 25 at the scene
    // when there is no hospital leg.
    legs.push_back(legOf(*home, *scene, alarm->addSecs(6 * 60), home->name + QStringLiteral(" – ") + scene->name));
    if (hospital) {
        legs.push_back(legOf(*scene, *hospital, legs.back().engineOff.addSecs(22 * 60), scene->name + QStringLiteral(" – ") + hospital->name));
        legs.push_back(legOf(*hospital, *home, legs.back().engineOff.addSecs(15 * 60), hospital->name + QStringLiteral(" – ") + home->name));
    } else {
        legs.push_back(legOf(*scene, *home, legs.back().engineOff.addSecs(25 * 60), scene->name + QStringLiteral(" – ") + home->name));
    }

    Desk desk = demo.deskOf(*captainId);
    const std::vector<LandingSite> sites = LandingSiteLookups::landingSites(demo.records());
    const std::optional<QString> heli = sortie.duty.helicopterId();
    // The technical crew member's device records the recent flights too.
    const std::optional<QString> tcm = seatOf(sortie.duty, CrewRole::tcm);
    // Needs a technical crew member on the duty and an alarm at most seven days back.
    const bool second = tcm && alarm->daysTo(demo.now) <= 7;
    // Asked before the loop, because registering the legs below would change the answer. Only the
    // first leg of a duty that has no legs yet is marked as its first flight.
    const bool first = Lookups::legsOfDuty(demo.records(), sortie.duty.id()).isEmpty();
    Flown flown;
    for (std::size_t i = 0; i < legs.size(); ++i) {
        // Built from the mission id and the leg's index, so the legs of one mission do not share
        // an id.
        const QString logId = FlightLog::newId(demoId(("rec:" + sortie.mission.id() + ":" + QString::number(i)).toStdString()));
        FieldChanges fields = thinned(SampleFlights::recordingFields(legs[i], heli, {.person = *captainId, .number = 0, .firstFlight = first && i == 0}, sites), thin);
        // Flights go to everybody: the note names the mission by its reference, never by what
        // the patient had.
        fields.set("note", QStringLiteral("Mission %1 · %2").arg(mission->reference, legs[i].name));
        desk.patch(FlightLog::recordType, logId, fields);
        if (second) {
            // The second recording of the same leg has its own id, derived from the captain's, and
            // the number 1. Only the captain's log is registered in the OFP below, so the leg is
            // not entered from both.
            FieldChanges other = thinned(SampleFlights::recordingFields(legs[i], heli, {.person = *tcm, .number = 1}, sites), thin);
            demo.deskOf(*tcm).patch(FlightLog::recordType, FlightLog::newId(demoId(("rec2:" + logId).toStdString())), other);
        }
        // Read back through the desk after the patch, so that the registration sees the recording
        // just written and the duty as the earlier legs left it. If either is missing, this leg is
        // left out of the OFP and the next one goes on.
        const std::optional<FlightLog> log = LandingSiteLookups::flightLog(desk, logId);
        const std::optional<Duty> duty = Lookups::duty(desk, sortie.duty.id());
        if (!log || !duty) continue;
        // Registering gives a leg id, and several legs may belong to one OFP flight, hence the
        // check for duplicates.
        if (const std::optional<QString> legId = OfpFlights::registerRecording(desk, *duty, *log, legs[i].engineOff))
            if (const std::optional<Leg> leg = Lookups::leg(desk, *legId); leg && !flown.flights.contains(leg->flightId()))
                flown.flights << leg->flightId();
    }
    // There are at least two legs in either case, and the second is the one that leaves the scene.
    flown.takeoffAtScene = legs[1].takeoff;
    flown.end = legs.back().engineOff;
    return flown;
}

// What the crew adds on the duty around a mission: the hoist cycles of a rescue, the gear
// carried, now and then a relative on board; then the captain closes the mission.
void afterMission(Context& demo, const Sortie& sortie, const Flown& flown, bool rescue)
{
    const QString& dutyId = sortie.duty.id();
    const std::uint32_t h = stableHash(sortie.mission.id());
    const std::optional<QString> tcm = seatOf(sortie.duty, CrewRole::tcm);
    // Hoist cycles and cargo are entered by the technical crew member, so a duty without one gets
    // neither.
    if (tcm) {
        Desk desk = demo.deskOf(*tcm);
        if (rescue && !flown.flights.isEmpty()) {
            // Nine minutes before takeoff from the scene, with the second cycle six minutes later.
            // For a takeoff at 10:45 they are at 10:36 and 10:42, both while the helicopter is
            // still at the scene.
            const QDateTime hover = flown.takeoffAtScene.addSecs(-9 * 60);
            // Taken from the mission id, so that two missions on one duty do not write over each
            // other's cycles.
            const QString key = demoId(("hoist:" + sortie.mission.id()).toStdString()).left(8);
            const HoistCycle cycles[] = {
                {key + QStringLiteral("-1"), hover, true, QStringLiteral("alpine_rescuer"), flown.flights.front(), std::nullopt},
                {key + QStringLiteral("-2"), hover.addSecs(6 * 60), false, QStringLiteral("patient:1"), flown.flights.front(), std::nullopt},
            };
            for (const HoistCycle& cycle : cycles) desk.patch(Duty::recordType, dutyId, HoistCycles::patch(cycle.key, cycle));
        }
        // Noted two minutes after the alarm, before the engine start at six. The alarm time can be
        // dereferenced because fly returns no Flown without one.
        const CargoLine gear{QString(), rescue ? QStringLiteral("Rescue bag and ropes") : QStringLiteral("Medical backpack"),
                             rescue ? 16.0 : 12.0, CargoHold::rear, std::nullopt, sortie.mission.at()->addSecs(120).toUTC().toString(Qt::ISODate)};
        // The dotted key addresses one cargo line by a name taken from the mission, so lines of
        // other missions on the duty stay.
        desk.patch(Duty::recordType, dutyId, {{"cargo." + demoId(("cargo:" + sortie.mission.id()).toStdString()).left(12), Json(gear.toJson())}});
    }
    const std::optional<QString> captain = seatOf(sortie.duty, CrewRole::commander);
    if (!captain) return;
    Desk desk = demo.deskOf(*captain);
    // Only missions whose hash divides by five carry a relative, who is noted two minutes before
    // the takeoff from the scene.
    if (h % 5 == 0)
        desk.patch(Duty::recordType, dutyId,
                   {{"other." + demoId(("pax:" + sortie.mission.id()).toStdString()).left(12),
                     JsonObject{{"name", "Relative of the patient"}, {"weight", 75}, {"function", "Passenger"},
                                {"at", FlightTime::isoUtcJson(flown.takeoffAtScene.addSecs(-120))}}}});
    // Comes last, ten minutes after the final engine off: 11:50 gives 12:00.
    desk.patch(ChatMessage::recordType, sortie.mission.id(),
               {{"closedAt", FlightTime::isoUtcJson(flown.end.addSecs(10 * 60))}, {"closedBy", toJson(*captain)}});
}

void flyMissions(Context& demo)
{
    const QString kept = isoDate(demo.today.addDays(-Calendar::keptDays));
    // Gathered first and flown afterwards, so that the flying can follow an order of its own and
    // does not alter what is still being read.
    std::vector<Sortie> sorties;
    for (const ChatMessage& message : CommsLookups::missions(demo.records())) {
        if (!message.isOpenMission() || message.takenByUser()) continue;
        // A mission without a duty is passed over. On a duty not yet finished the alarm must be
        // more than two hours old: with the seed at 14:00, one from 11:50 is flown and one from
        // 12:30 is left open.
        const std::optional<Duty> duty = Lookups::duty(demo.records(), message.dutyId());
        // Today's open duties flew only what came in well before the seed.
        if (!duty || (!duty->isFinished() && !(message.at() && message.at()->addSecs(2 * 3600) < demo.now))) continue;
        sorties.push_back({message, *duty});
    }
    // Orders by captain, then duty, then alarm. Within a duty the earliest mission therefore flies
    // first, which fly relies on when it marks the duty's first flight.
    std::stable_sort(sorties.begin(), sorties.end(), [](const Sortie& a, const Sortie& b) {
        const QString ka = seatOf(a.duty, CrewRole::commander).value_or(QString()) + a.duty.id() + *a.mission.record().str("at");
        const QString kb = seatOf(b.duty, CrewRole::commander).value_or(QString()) + b.duty.id() + *b.mission.record().str("at");
        return ka < kb;
    });
    for (const Sortie& sortie : sorties) {
        const QString date = sortie.duty.record().str("date").value_or(QString());
        // ISO dates sort as text in date order, so plain string comparison works. Kept days retain
        // every fix, older ones each 15th or, in the large company, each 30th.
        const int thin = date >= kept ? 1 : (demo.large() ? 30 : 15);
        const std::optional<Activity> activity = Lookups::activity(demo.records(), sortie.duty.activityId());
        // A mission that could not be flown gets no hoist, cargo or closing entries and stays
        // open.
        if (const std::optional<Flown> flown = fly(demo, sortie, thin))
            afterMission(demo, sortie, *flown, activity && activity->operation() == u"Mountain rescue");
    }
}

// The checklists the crews ticked on the kept days: the captain's lines, the technical crew's
// own ones. Today's checklists wait for the crews.
void tickChecklists(Context& demo)
{
    const QString kept = isoDate(demo.today.addDays(-Calendar::keptDays));
    const QString today = isoDate(demo.today);
    // The range includes today. Today's runs get the two options but no ticks, as only past days
    // go through the items.
    for (const Duty& duty : Lookups::dutiesBetween(demo.records(), kept, today, false)) {
        const std::optional<Helicopter> heli = Lookups::helicopter(demo.records(), duty.helicopterId());
        const std::optional<QString> captain = seatOf(duty, CrewRole::commander);
        if (!heli || !captain) continue;
        const std::optional<QString> tcm = seatOf(duty, CrewRole::tcm);
        // The run's id comes from the duty, so the captain and the technical crew member write
        // into the same run, each their own ticks.
        const QString runId = ChecklistRun::idFor(duty.id());
        const bool past = duty.record().str("date") != today;
        const std::optional<Activity> activity = Lookups::activity(demo.records(), duty.activityId());
        // The ticks start at 07:20 or, for a night shift, 19:20 local time, stored as UTC.
        const QDateTime at = QDateTime(QDate::fromString(duty.record().str("date").value_or(QString()), Qt::ISODate),
                                       duty.shift() == Shift::night ? QTime(19, 20) : QTime(7, 20), localZone()).toUTC();
        FieldChanges mine{{ChecklistRun::optKey(ChecklistRun::optFirstFlight), true},
                          {ChecklistRun::optKey(ChecklistRun::optHoist), activity && activity->hho()}};
        FieldChanges theirs;
        if (past)
            for (const Checklist& checklist : ChecklistLookups::checklistsFor(demo.records(), *heli))
                for (const ChecklistSection& section : checklist.sections())
                    for (const ChecklistItem& item : section.items) {
                        // With no technical crew member on the duty these items fall to the
                        // captain, so they are ticked all the same.
                        const bool technical = tcm && (item.role == u"tcm" || item.has(ChecklistItem::flagTcm));
                        // Spread over the quarter of an hour after the start by the item's hash: a
                        // remainder of 754 puts the tick 12 minutes 34 seconds in.
                        const ChecklistTick tick{technical ? *tcm : *captain, at.addSecs(int(stableHash(item.id) % 900))};
                        (technical ? theirs : mine).set(ChecklistRun::tickKey(checklist.id(), section.id, item.id), Json(tick.toJson()));
                    }
        demo.asUser(*captain).put(ChecklistRun::recordType, runId, mine);
        // Ticks land in theirs only when there is a technical crew member, so the dereference
        // holds whenever it is not empty.
        if (!theirs.empty()) demo.asUser(*tcm).put(ChecklistRun::recordType, runId, theirs);
    }
}

// A power check of each helicopter every week, by the captain of the day.
void recordPowerChecks(Context& demo)
{
    const int weeks = demo.large() ? 26 : 8;
    std::optional<Checklist> powerList;
    // With several power check lists the last one found is used; with none the checks are stored
    // without a list.
    for (const Checklist& checklist : ChecklistLookups::checklists(demo.records()))
        if (checklist.isPowerCheck()) powerList = checklist;
    for (const Helicopter& heli : Lookups::helicopters(demo.records())) {
        const QString model = heli.type() ? heli.type()->name() : QString();
        for (int w = weeks; w >= 1; --w) {
            // The hash gives each helicopter a fixed offset of 0 to 6 days, so the fleet is not
            // checked on one date. With offset 3 and w = 2 the check is 11 days ago; the latest
            // possible is yesterday.
            const QString date = isoDate(demo.today.addDays(-7 * w + int(stableHash(heli.id()) % 7)));
            std::optional<QString> by;
            // If several duties had the helicopter that day, the last one decides who signs. A
            // week whose day has no such duty, or no commander on it, gets no check.
            for (const Duty& duty : Lookups::duties(demo.records(), {.date = date}))
                if (duty.helicopterId() == heli.id()) by = seatOf(duty, CrewRole::commander);
            if (!by) continue;
            // The date goes into the hash, so the readings differ from week to week while staying
            // repeatable.
            const std::uint32_t h = stableHash(heli.id() + date);
            FieldChanges fields{{"helicopterId", toJson(heli.id())},
                                {"recordedBy", toJson(*by)},
                                {"at", FlightTime::isoUtcJson(QDateTime(QDate::fromString(date, Qt::ISODate), QTime(8, 10), localZone()))},
                                {"failOnEqual", PowerCheck::failsOnEqual(model)}};
            if (powerList) {
                fields.set("checklistId", powerList->id());
                if (!powerList->sections().isEmpty()) fields.set("sectionId", powerList->sections().front().id);
            }
            // Both engines share the hash and differ only in itt, by 4. The values stay under the
            // limits stored beside them: itt is 746 to 779 against 805, ng 93.1 to 94.5 against
            // 97.5.
            for (int engine = 1; engine <= 2; ++engine) {
                const double oat = 4 + int(h % 12);
                fields.set(PowerCheck::key(engine, QStringLiteral("oat")), oat);
                fields.set(PowerCheck::key(engine, QStringLiteral("pa")), 2800 + int(h % 900));
                fields.set(PowerCheck::key(engine, QStringLiteral("tq")), 72 + int((h >> 4) % 6));
                fields.set(PowerCheck::key(engine, QStringLiteral("itt")), 742 + int((h >> 8) % 30) + engine * 4);
                fields.set(PowerCheck::key(engine, QStringLiteral("ng")), 93.1 + double((h >> 12) % 15) / 10);
                fields.set(PowerCheck::key(engine, QStringLiteral("maxItt")), 805);
                fields.set(PowerCheck::key(engine, QStringLiteral("maxNg")), 97.5);
            }
            demo.asUser(*by).put(PowerCheck::recordType, PowerCheck::newIdFrom(demoId(("power:" + heli.id() + date).toStdString())), fields);
        }
    }
}

// The crews of today's day shifts share where they are: at their base.
void shareLocations(Context& demo)
{
    const QString today = isoDate(demo.today);
    // Somebody on two day duties shares once, from the first duty found.
    QSet<QString> done;
    for (const Duty& duty : Lookups::duties(demo.records(), {.date = today})) {
        if (duty.shift() == Shift::night) continue;
        const std::optional<Base> base = Lookups::base(demo.records(), duty.record().str("baseId"));
        const std::optional<GeoPoint> home = base ? BasePlaces::of(*base) : std::nullopt;
        // A base without a position gives its crew nothing to share.
        if (!home) continue;
        for (const CrewSeat& s : duty.crew()) {
            // Seats with no user assigned are skipped.
            if (!s.slot.userId || done.contains(*s.slot.userId)) continue;
            done.insert(*s.slot.userId);
            const std::uint32_t h = stableHash(*s.slot.userId);
            // Sharing began between one and two hours before the seed, and the end is counted from
            // that start, not from now.
            const QDateTime since = demo.now.addSecs(-3600 - int(h % 3600));
            demo.asUser(*s.slot.userId)
                .put(LiveLocation::recordType, LiveLocation::idOf(*s.slot.userId),
                     {{"sharing", true},
                      {"since", FlightTime::isoUtcJson(since)},
                      {"until", FlightTime::isoUtcJson(since.addSecs(LiveLocation::shareHours * 3600))},
                      {"lat", home->lat + double(int(h % 40) - 20) / 100000},
                      {"lon", home->lon + double(int((h >> 8) % 40) - 20) / 100000},
                      {"accuracy", 6},
                      {"at", FlightTime::isoUtcJson(demo.now.addSecs(-int(h % 300)))}});
        }
    }
}

// What each pilot brought from before the company, and the simulator checks and flights on
// other aircraft they entered by hand.
void writeLogbooks(Context& demo)
{
    // Counts pilots only, as it goes up after the role check; it picks every other one for the
    // hand entry.
    int n = 0;
    for (const Person& person : Lookups::people(demo.records())) {
        const QStringList roles = person.record().strings("roles");
        if (!roles.contains(u"pilot") && !roles.contains(u"copilot") && !roles.contains(u"pilot_other")) continue;
        const std::uint32_t h = stableHash(person.id());
        const Author pilot = demo.asUser(person.id());
        // 900 to 4099 hours. The opening totals are all derived from this one number, so they
        // agree with each other.
        const qint64 hours = 900 + h % 3200;
        const QString helicopter = key(LogCategory::helicopter);
        // The .m. fields are minutes, so hours * 60 is the whole. Pic and copilot time add up to
        // it for either role: a pilot with 1000 hours has 45000 + 15000 = 60000 minutes, a copilot
        // 10000 + 50000.
        pilot.put(LogOpening::recordType, LogOpening::idOf(person.id()),
                  {{"licence", toJson(QStringLiteral("IT.FCL.%1").arg(10000 + int(h % 89999)))},
                   {"asOf", toJson(isoDate(demo.today.addDays(-400)))},
                   {helicopter + QStringLiteral(".flights"), static_cast<std::int64_t>(hours * 2)},
                   {helicopter + QStringLiteral(".m.total"), hours * 60},
                   {helicopter + QStringLiteral(".m.multiPilot"), hours * 40},
                   {helicopter + QStringLiteral(".m.pic"), roles.contains(u"pilot") ? hours * 45 : hours * 10},
                   {helicopter + QStringLiteral(".m.copilot"), roles.contains(u"pilot") ? hours * 15 : hours * 50},
                   {helicopter + QStringLiteral(".m.night"), hours * 6},
                   {helicopter + QStringLiteral(".n.takeoffsDay"), static_cast<std::int64_t>(hours * 2)},
                   {helicopter + QStringLiteral(".n.landingsDay"), static_cast<std::int64_t>(hours * 2)},
                   {helicopter + QStringLiteral(".n.takeoffsNight"), static_cast<std::int64_t>(hours / 5)},
                   {helicopter + QStringLiteral(".n.landingsNight"), static_cast<std::int64_t>(hours / 5)}});
        const int sims = demo.large() ? 10 : 2;
        for (int s = 0; s < sims; ++s) {
            // The latest check lies 40 to 59 days back and each earlier one 180 days before it.
            // With a remainder of 5 they are 45 and 225 days ago.
            const QString date = isoDate(demo.today.addDays(-40 - 180 * s - int(h % 20)));
            // The date is part of the id, so each check becomes an entry of its own.
            pilot.put(LogEntry::recordType, LogEntry::newId(person.id(), demoId(("sim:" + person.id() + date).toStdString())),
                      {{"userId", toJson(person.id())},
                       {"kind", "simulator"},
                       {"date", toJson(date)},
                       {"simType", "AW169 FFS level D"},
                       {"remarks", "Operator proficiency check"},
                       {LogEntry::minutesKey(LogColumn::sim), 240}});
        }
        if (n++ % 2 == 0)
            pilot.put(LogEntry::recordType, LogEntry::newId(person.id(), demoId(("hand:" + person.id()).toStdString())),
                      {{"userId", toJson(person.id())},
                       {"date", toJson(isoDate(demo.today.addDays(-75 - int(h % 30))))},
                       {"registration", "I-AECL"},
                       {"aircraftType", "H125"},
                       {"from", "LIPB"},
                       {"to", "LIPB"},
                       {"blockOff", "10:05"},
                       {"blockOn", "11:20"},
                       {"picName", "Self"},
                       {"remarks", "Aerial work for the fire service (other operator)"},
                       {LogEntry::minutesKey(LogColumn::total), 75},
                       {LogEntry::minutesKey(LogColumn::spSe), 75},
                       {LogEntry::minutesKey(LogColumn::pic), 75},
                       {LogEntry::countKey(LogCount::landingsDay), 3},
                       {LogEntry::countKey(LogCount::takeoffsDay), 3}});
    }
}

} // namespace FlightArea

// The missions are flown and flushed before the rest. The four later steps read duties, crews,
// checklists, helicopters, bases and people, and none of them reads what another one wrote.
void flightsAndLogbooks(Context& demo)
{
    using namespace FlightArea;
    flyMissions(demo);
    demo.flush();
    tickChecklists(demo);
    recordPowerChecks(demo);
    shareLocations(demo);
    writeLogbooks(demo);
}

} // namespace DevServer::Demo
