/*
 * Writes the whole demo data set under one database lock and in one transaction. The constant
 * tables describe bases, people, seats and activities, and refer to each other by short text keys.
 * Seeder turns each key into a fixed id with demoId, so records can name one another without a
 * lookup. Its put method stamps, numbers and stores a record; accounts and booking manifests are
 * written beside the records. isEmpty is the check to make before seed, as seed itself does not
 * test for existing data.
 */
#include "demo_company.h"

#include "booking_manifests.h"
#include "flight/flight_log.h"
#include "line/booking.h"
#include "model/ids.h"
#include "model/sync_record.h"
#include "record_store.h"
#include "server.h"
#include "sync/hlc.h"
#include "sync/patch_builder.h"
#include "sync_exchange.h"
#include "util/dates.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>

#include <map>

namespace DevServer::DemoCompany {

namespace {

// Stable ids across seeds, shaped like every other record id.
QString demoId(const char* name)
{
    // Part of every id: another value here gives each demo record a new id, so data seeded earlier
    // would no longer match.
    static const QUuid space("{6f1f5c9e-2d2b-4c1e-9a7e-3b9d2f0c8a41}");
    // A version 5 UUID is a hash of namespace and name, so the name alone decides the id. Names
    // must therefore differ across all record types, not just within one.
    return QUuid::createUuidV5(space, QString::fromLatin1(name)).toString(QUuid::WithoutBraces);
}

Json strings(std::initializer_list<const char*> items)
{
    JsonArray list;
    for (const char* item : items) list.emplace_back(item);
    return list;
}

// The keys must be the shift names that putRosters and the activity's "shifts" use.
Json shiftTimes(bool night)
{
    JsonObject times;
    times["day"] = JsonObject{{"start", "07:00"}, {"end", "19:00"}};
    // The end lies on the following day: 19:00 to 07:00 takes over where the day shift stops, so
    // the two together cover 24 hours.
    if (night) times["night"] = JsonObject{{"start", "19:00"}, {"end", "07:00"}};
    return times;
}

// The id is what a type's "preferredConfig" names, so it has to match one of the configurations
// listed for that type.
Json config(const char* id, const char* name)
{
    return JsonObject{{"id", id}, {"name", name}, {"mb", JsonObject()}};
}

struct BaseDef {
    // Fed to demoId here and wherever another table names a base. A misspelt key raises no error:
    // demoId still gives a well-formed id, which then belongs to no record.
    const char* key;
    const char* name;
    const char* callsign;
    const char* icao;
    double lat;
    double lon;
};

const BaseDef bases[] = {
    {"base-north", "North Valley", "Brenvalda 1", "LIBF", 46.49, 11.33},
    {"base-lake", "Lakeside", "Brenvalda 2", "LIBR", 45.88, 10.84},
    {"base-pass", "High Pass", "Brenvalda 3", "LIBD", 46.62, 12.19},
};

struct PersonDef {
    const char* username;
    const char* first;
    const char* last;
    // Compared letter by letter with SeatDef::roles to find who can fill a seat; a role that no
    // seat lists never appears in a roster.
    const char* role;
    const char* base;
    const char* category;
};

// The order matters: it sets the order of the users returned, the weights given in run and the
// turn in which people take seats.
const PersonDef people[] = {
    {"anna.pilot", "Anna", "Berger", "pilot", "base-north", "flightCrew"},
    {"marco.pilot", "Marco", "Rainer", "pilot", "base-north", "flightCrew"},
    {"lena.pilot", "Lena", "Hofer", "pilot", "base-lake", "flightCrew"},
    {"jonas.pilot", "Jonas", "Brunner", "pilot", "base-pass", "flightCrew"},
    {"paul.copilot", "Paul", "Gasser", "copilot", "base-north", "flightCrew"},
    {"sara.pilot", "Sara", "Moser", "pilot_other", "base-lake", "flightCrew"},
    {"tom.tcm", "Tom", "Egger", "tcm", "base-north", "flightCrew"},
    {"nina.tcm", "Nina", "Kofler", "tcm", "base-north", "flightCrew"},
    {"ben.tcm", "Ben", "Pichler", "tcm", "base-lake", "flightCrew"},
    {"dora.doctor", "Dora", "Mair", "doctor", "base-north", "medical"},
    {"luca.doctor", "Luca", "Thaler", "doctor", "base-lake", "medical"},
    {"carla.nurse", "Carla", "Steiner", "nurse", "base-north", "medical"},
    {"emma.nurse", "Emma", "Wieser", "nurse", "base-pass", "medical"},
    {"hans.rescuer", "Hans", "Oberhofer", "alpine_rescuer", "base-pass", "flightCrew"},
    {"fritz.technician", "Fritz", "Huber", "technician", "base-north", "maintenance"},
    {"gino.fuel", "Gino", "Plank", "fuel_technician", "base-lake", "maintenance"},
    {"olga.office", "Olga", "Frank", "secretary", "base-north", "office"},
    {"sven.safety", "Sven", "Lechner", "safety_office", "base-north", "office"},
    {"maria.manager", "Maria", "Auer", "management", "base-north", "office"},
    {"ada.creator", "Ada", "Winkler", "creator", "base-north", "office"},
    {"ivo.software", "Ivo", "Kerer", "softwareSpecialist", "base-north", "office"},
    {"gina.coc", "Gina", "Ladurner", "coc", "base-north", "office"},
    {"otto.other", "Otto", "Rieder", "other", "base-lake", "office"},
};

// Crew seats of the roster team and the user roles that fill them.
struct SeatDef {
    const char* slot;
    // An initializer_list only points at its elements. They live as long as the entry it was
    // initialised in, here the whole program, because the table is static; a list kept from a
    // local entry would dangle.
    std::initializer_list<const char*> roles;
};

// The order of roles is the order of candidates in pool, so for the copilot's seat copilots come
// before pilots.
const SeatDef seats[] = {
    {"captain", {"pilot"}},
    {"copilot", {"copilot", "pilot_other", "pilot"}},
    {"technician", {"tcm"}},
    {"medic", {"doctor"}},
    {"nurse", {"nurse"}},
    {"alpine_rescuer", {"alpine_rescuer"}},
};

struct ActivityDef {
    const char* key;
    const char* name;
    const char* base;
    const char* heli;
    // Adds the night shift in three places: the activity's shifts, its shift times and its
    // rosters.
    bool night;
    // These become the activity's "roles" and use other words than teamSlots ("commander" against
    // "captain"), so a change of crew has to be made in both lists.
    std::initializer_list<const char*> crew;
    // Each must equal a SeatDef::slot; a slot without a match gets no person in the roster.
    std::initializer_list<const char*> teamSlots;
};

const ActivityDef activities[] = {
    {"act-hems-north", "HEMS", "base-north", "heli-a", true, {"commander", "copilot", "tcm", "doctor", "nurse"},
     {"captain", "copilot", "technician", "medic", "nurse"}},
    {"act-hems-lake", "HEMS", "base-lake", "heli-b", false, {"commander", "tcm", "doctor"},
     {"captain", "technician", "medic"}},
    {"act-rescue-pass", "Mountain rescue", "base-pass", "heli-c", false, {"commander", "alpine_rescuer", "nurse"},
     {"captain", "alpine_rescuer", "nurse"}},
};

// Writes the records for one seeding. It is used as a temporary inside seed, while the lock and
// the transaction are held.
class Seeder {
public:
    explicit Seeder(Server& server, LockedDb& db)
        : server_(server), db_(db), builder_(server.sync().stamps()), now_(server.clock().nowMillis())
    {
    }

    // The one way records get in: the builder makes a stamped patch, the store gives the next
    // sequence number, and the patch's fields are moved into the stored form. All are saved in the
    // built-in administrator's name.
    void put(const char* type, const QString& id, const FieldChanges& changes)
    {
        SyncRecord record = builder_.patchAt(now_, QString::fromLatin1(type), id, changes);
        record.seq = RecordStore::takeSeq(db_);
        Json json = record.toJson();
        StoredRecord stored{id.toStdString(), type, record.seq, {}};
        // Fields can be moved because json is a local that is not read again; without a field
        // object the record is stored with none.
        if (Json* fields = json.as_object().if_contains("f")) stored.fields = std::move(fields->as_object());
        RecordStore::save(db_, stored, Ids::builtInAdmin.toStdString(), now_);
    }

    // Shared records come first, then the rosters and flights that refer to them. The ids are
    // computed, so what the later steps need from the earlier ones is the same keys, not returned
    // values.
    std::vector<DemoUser> run()
    {
        put("settings", Ids::settings,
            {{"companyName", "Brenvalda Air Rescue (demo)"}, {"dayStartHour", 8}, {"nightStartHour", 20}});
        // Braced initialisers are evaluated left to right, so the phone number reads order before
        // order++ raises it: the first base gets a number ending in 000 and order 0, the second
        // 001 and order 1.
        int order = 0;
        for (const BaseDef& base : bases)
            put("base", demoId(base.key),
                {{"name", base.name}, {"callsign", base.callsign}, {"icaos", strings({base.icao})},
                 {"lat", base.lat}, {"lon", base.lon}, {"phone", toJson(QString("+39 0471 000 00%1").arg(order))},
                 {"active", true}, {"order", order++}});

        put("heliType", demoId("type-aw169"),
            {{"name", "AW169"}, {"manufacturer", "Leonardo"}, {"engines", 2}, {"burnGround", 180},
             {"burnFlight", 520}, {"burnApu", 0},
             {"configs", JsonArray{config("hems", "HEMS"), config("hoist", "HEMS with hoist")}},
             {"preferredConfig", "hems"}});
        put("heliType", demoId("type-aw139"),
            {{"name", "AW139"}, {"manufacturer", "Leonardo"}, {"engines", 2}, {"burnGround", 200},
             {"burnFlight", 560}, {"burnApu", 0},
             {"configs", JsonArray{config("hems", "HEMS"), config("sar", "Search and rescue with hoist")}},
             {"preferredConfig", "hems"}});
        const struct {
            const char* key;
            const char* reg;
            const char* type;
            const char* base;
        } helis[] = {{"heli-a", "I-BRVA", "type-aw169", "base-north"},
                     {"heli-b", "I-BRVB", "type-aw169", "base-lake"},
                     {"heli-c", "I-BRVC", "type-aw139", "base-pass"},
                     {"heli-d", "I-BRVD", "type-aw139", "base-north"}};
        for (const auto& heli : helis)
            put("helicopter", demoId(heli.key),
                {{"registration", heli.reg}, {"typeId", toJson(demoId(heli.type))},
                 {"baseId", toJson(demoId(heli.base))}, {"active", true}, {"seating", 8},
                 {"configs", JsonArray()}});

        // Activities are numbered from 0 again, apart from the bases.
        order = 0;
        for (const ActivityDef& activity : activities) {
            JsonArray roles;
            for (const char* role : activity.crew) roles.emplace_back(role);
            put("activity", demoId(activity.key),
                {{"name", activity.name}, {"baseId", toJson(demoId(activity.base))}, {"operation", "HEMS"},
                 {"category", "hems"}, {"roles", roles},
                 {"shifts", activity.night ? strings({"day", "night"}) : strings({"day"})},
                 {"shiftTimes", shiftTimes(activity.night)}, {"order", order++}});
        }

        // Its size also serves as the index of the person being written, which the weight below
        // relies on.
        std::vector<DemoUser> users;
        for (const PersonDef& person : people) {
            const QString id = demoId(person.username);
            const std::string email = std::string(person.username) + "@demo.brenvalda.example";
            FieldChanges fields{{"firstName", person.first},     {"lastName", person.last},
                                {"username", person.username},   {"roles", strings({person.role})},
                                {"homeBaseId", toJson(demoId(person.base))},
                                {"email", Json(std::string_view(email))}, {"active", true},
                                {"rosterCategories", strings({person.category})}};
            // Compared as string_view because == on two const char* would compare addresses, not
            // text.
            if (std::string_view(person.category) == "flightCrew" || std::string_view(person.category) == "medical") {
                // Spreads weights from 70 to 88 in steps of 3: the first person gets 70, the
                // seventh 70 + 6 * 3 = 88, and the eighth starts at 70 again.
                fields.set("weight", 70 + static_cast<int>(users.size() % 7) * 3);
                fields.set("aircraftTypes", strings({"AW169", "AW139"}));
            }
            put("user", id, fields);
            server_.accounts().addAccount(db_, id.toStdString(), person.username, email, std::nullopt);
            users.push_back({id.toStdString(), person.username, std::string(person.first) + " " + person.last,
                             person.role});
        }
        putStation(users);
        putRosters();
        putLineFlights();
        return users;
    }

private:
    // A shared station login bound to the north base.
    void putStation(std::vector<DemoUser>& users)
    {
        // Not in the people table, so pool never offers the station for a crew seat.
        const QString id = demoId("station.north");
        put("user", id,
            {{"firstName", "North Valley"}, {"lastName", "station"}, {"username", "station.north"},
             {"roles", strings({"station"})}, {"homeBaseId", toJson(demoId("base-north"))},
             {"stationBaseId", toJson(demoId("base-north"))}, {"active", true}});
        server_.accounts().addAccount(db_, id.toStdString(), "station.north", std::string(), std::nullopt);
        users.push_back({id.toStdString(), "station.north", "North Valley station", "station"});
    }

    // Who can sit in a seat at a base: the base's own people first, else anyone with the role.
    std::vector<QString> pool(const char* base, std::initializer_list<const char*> roles) const
    {
        // Candidates come out by role first, then in table order, and the rotation in putRosters
        // needs that order to stay the same between calls.
        std::vector<QString> own;
        std::vector<QString> anyone;
        for (const char* role : roles)
            for (const PersonDef& person : people)
                if (std::string_view(person.role) == role) {
                    (std::string_view(person.base) == base ? own : anyone).push_back(demoId(person.username));
                }
        // Decided for all the roles together: at North Valley the copilot's seat gets Paul, Anna
        // and Marco, and Sara from Lakeside is left out although her role comes before theirs.
        return own.empty() ? anyone : own;
    }

    // Makes one roster per activity, date and shift, 31 days each: 62 for the activity with nights
    // and 31 for each of the other two, 124 in all.
    void putRosters()
    {
        const QDate today = QDateTime::fromMSecsSinceEpoch(now_, Qt::UTC).date();
        for (const ActivityDef& activity : activities) {
            const QString activityId = demoId(activity.key);
            const std::vector<const char*> shifts = activity.night ? std::vector<const char*>{"day", "night"}
                                                                   : std::vector<const char*>{"day"};
            for (int day = -7; day <= 23; ++day) {
                const QString date = today.addDays(day).toString(Qt::ISODate);
                for (std::size_t shift = 0; shift < shifts.size(); ++shift) {
                    FieldChanges fields{{"baseId", toJson(demoId(activity.base))},
                                        {"activityId", toJson(activityId)},
                                        {"date", toJson(date)},
                                        {"shift", shifts[shift]},
                                        {"helicopterId", toJson(demoId(activity.heli))}};
                    // Starts empty for each shift, so nobody holds two seats in one roster, while
                    // the same person may serve both day and night of a date.
                    std::vector<QString> taken;
                    for (const char* slot : activity.teamSlots) {
                        for (const SeatDef& seat : seats) {
                            if (std::string_view(seat.slot) != slot) continue;
                            const std::vector<QString> candidates = pool(activity.base, seat.roles);
                            for (std::size_t i = 0; i < candidates.size(); ++i) {
                                // Adding 7 keeps the index from going negative before the cast. On
                                // day -3 at North Valley, day shift, the start is 4: captain 4 % 2
                                // = 0 is Anna; copilot 4 % 3 = 1 is Anna again, already taken, so
                                // the next, Marco, sits there. If all candidates are taken, the
                                // seat stays unset.
                                const QString& person =
                                    candidates[(static_cast<std::size_t>(day + 7) + shift + i) % candidates.size()];
                                if (std::find(taken.begin(), taken.end(), person) != taken.end()) continue;
                                taken.push_back(person);
                                // Each person is entered twice, once by id and once under the
                                // seat, so both entries must be set together.
                                fields.set("p." + person, true);
                                fields.set(QString("team.") + slot, toJson(person));
                                break;
                            }
                        }
                    }
                    put("roster", Ids::roster(activityId, date, shifts[shift]), fields);
                }
            }
        }
    }

    // Two line flights of tomorrow with their booked passengers; the afternoon one's manifest
    // holds an entry of the wrong form, as a booking side may send it, so that its refusal
    // can be seen.
    void putLineFlights()
    {
        const QDate tomorrow = QDateTime::fromMSecsSinceEpoch(now_, Qt::UTC).date().addDays(1);
        const struct {
            const char* key;
            int hour;
            // Written by hand beside the passenger list, not counted from it: the morning flight's
            // 2 adults and 1 child match its three entries, and a change to one needs the other
            // changed too.
            int adults;
            int children;
            const char* passengers;
        } flights[] = {
            {"line-morning", 9, 2, 1,
             R"([{"id":"bk-1","name":"Greta Lanz","category":"adult","massKg":72,"bookingRef":"BV7Q2","documents":1,"gender":"F"},
                 {"id":"bk-2","name":"Karl Lanz","category":"adult","massKg":88,"bookingRef":"BV7Q2","documents":1,"gender":"M"},
                 {"id":"bk-3","name":"Mia Lanz","category":"child","massKg":30,"bookingRef":"BV7Q2"}])"},
            {"line-afternoon", 14, 1, 0, R"([{"id":"bk-4","name":12,"category":"adult","massKg":90}])"},
        };
        for (const auto& f : flights) {
            const QString id = QStringLiteral("lineFlight:") + demoId(f.key);
            // The hour is local time, while the date is tomorrow's in UTC. Arrival follows 40
            // minutes later, so 09:00 gives 09:40.
            const QDateTime departAt(tomorrow, QTime(f.hour, 0), localZone());
            JsonObject fields = LineFlight::fields({.departAt = departAt,
                                                    .from = TaskPoint{46.49, 11.33, "North Valley", std::nullopt, "", false},
                                                    .to = TaskPoint{46.62, 12.19, "High Pass", std::nullopt, "", false},
                                                    .helicopterId = demoId("heli-d"),
                                                    .maxPax = 6,
                                                    .status = LineFlightStatus::open,
                                                    .arriveAt = departAt.addSecs(40 * 60)});
            fields["bookedAdults"] = f.adults;
            fields["bookedChildren"] = f.children;
            fields["bookedUpdatedAt"] = FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(now_, Qt::UTC)).toStdString();
            put("lineFlight", id, FieldChanges::fromJson(fields));
            // The passengers go to the manifests under the flight's id; the shared record carries
            // only the counts.
            BookingManifests::put(db_, id.toStdString(), JsonText::parse(std::string_view(f.passengers)).as_array());
        }
    }

    Server& server_;
    LockedDb& db_;
    PatchBuilder builder_;
    // Read once, so all records carry the same time, and rosters and flights count from the same
    // day even if midnight passes during the seeding.
    std::int64_t now_;
};

} // namespace

bool isEmpty(Server& server)
{
    auto db = server.database().lock();
    auto stmt = db.prepare("SELECT COUNT(*) FROM accounts");
    // COUNT(*) gives exactly one row even for an empty table, but it must be stepped to before the
    // column is read.
    stmt.step();
    return stmt.integer(0) == 0 && RecordStore::count(db) == 0;
}

std::vector<DemoUser> seed(Server& server)
{
    auto db = server.database().lock();
    // Covers records, accounts, manifests and stamps; commit is reached only after all of them are
    // written.
    Transaction tx(db);
    std::vector<DemoUser> users = Seeder(server, db).run();
    // Has to follow run, whose records draw on the server's stamps through the builder, and
    // precede commit, so that the stamps are stored together with the records made from them.
    server.sync().saveStamps(db);
    tx.commit();
    return users;
}

} // namespace DevServer::DemoCompany
