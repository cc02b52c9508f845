// What the company said over the last days: the company chat, the chats of the bases and of the
// operation centres' regions, direct chats, and the crew's talk with the centre about today's
// mission; a photo in a base chat and two calls recorded in a direct chat; each user's read
// marks, one base chat joined as a guest; the company and base radio frequencies, the notices
// to crew with their read stamps, roster notifications, and the phone fallback of the operation
// centre with its runs. Who is in which chat follows from the rules (regions, bases, rosters):
// each line is said by a member of that chat with the role it needs.

#include "demo/demo_areas.h"
#include "demo/demo_media.h"

#include "comms/alarm.h"
#include "comms/coc_person.h"
#include "comms/comms_rules.h"
#include "comms/fallback.h"
#include "flight/flight_log.h"
#include "model/notification.h"
#include "roster/roster_notices.h"

#include <algorithm>
#include <map>

namespace DevServer::Demo {

namespace CommsArea {

QString baseChat(const char* baseKey) { return ChatIds::base(demoId(baseKey)); }
QString regionChat(const char* regionKey) { return QStringLiteral("region:") + demoId(regionKey); }

// One line of a chat: on which day before the seed's and at what local time, said by whom (a
// user name, or a role held by a member of the chat), and the text.
struct ChatLineDef {
    int daysBack;
    const char* at;
    const char* who;
    const char* text;
};

struct ChatDef {
    QString chatId;
    std::vector<ChatLineDef> lines;
};

// Each user's latest message per chat, for the read marks.
using LastSaid = std::map<QString, std::map<QString, QDateTime>>;

class Chatter {
public:
    explicit Chatter(Context& demo) : demo_(demo) {}

    // The speaker of a line: the user of that name when they may write in the chat, else the
    // first member of the chat with that role (people rostered around today at its bases), else
    // nobody and the line is left out.
    std::optional<Person> speaker(const QString& chatId, const char* who) const
    {
        const RecordLookup& records = demo_.records();
        const QString name = QString::fromLatin1(who);
        if (name.contains(u'.')) {
            const std::optional<Person> person = Lookups::person(records, demo_.userId(who));
            if (person && CommsRules::canWrite(chatId, *person, records, demo_.now)) return person;
            return std::nullopt;
        }
        for (const Person& person : Lookups::people(records))
            if (person.record().strings("roles").contains(name) && CommsRules::canWrite(chatId, person, records, demo_.now))
                return person;
        return std::nullopt;
    }

    void say(const QString& chatId, int n, const Person& from, const QDateTime& at, ChatKind kind, const FieldChanges& content)
    {
        // Nothing is said after the hour of the seed.
        if (at > demo_.now) return;
        FieldChanges fields{{"chatId", toJson(chatId)}, {"kind", toJson(key(kind))}, {"from", toJson(from.id())},
                            {"at", FlightTime::isoUtcJson(at)}};
        for (const auto& [field, value] : content) fields.set(field, value);
        demo_.asUser(from.id()).put(ChatMessage::recordType,
                                    QStringLiteral("chatMessage:") + demoId(("chat:" + chatId + ":" + QString::number(n)).toStdString()),
                                    fields);
        QDateTime& last = lastSaid_[from.id()][chatId];
        if (!last.isValid() || last < at) last = at;
    }

    // Each line at its time of day; when some line of the seed's day still lies ahead, the whole
    // talk happened a day earlier, so that its lines keep their order and their hours.
    void write(const ChatDef& chat)
    {
        const auto at = [this](const ChatLineDef& line, int daysBack) {
            return QDateTime(demo_.today.addDays(-daysBack), QTime::fromString(QString::fromLatin1(line.at), u"HH:mm"), localZone()).toUTC();
        };
        const bool ahead = std::any_of(chat.lines.begin(), chat.lines.end(),
                                       [&](const ChatLineDef& line) { return at(line, line.daysBack) > demo_.now; });
        int n = 0;
        for (const ChatLineDef& line : chat.lines) {
            ++n;
            const std::optional<Person> from = speaker(chat.chatId, line.who);
            if (!from) continue;
            say(chat.chatId, n, *from, at(line, line.daysBack + (ahead ? 1 : 0)), ChatKind::text, {{"text", line.text}});
        }
    }

    const LastSaid& lastSaid() const { return lastSaid_; }

private:
    Context& demo_;
    LastSaid lastSaid_;
};

constexpr int hours = 60;
constexpr int days = 24 * hours;

std::vector<ChatDef> chats(Context& demo)
{
    const auto direct = [&](const char* a, const char* b) { return ChatIds::direct(demo.userId(a), demo.userId(b)); };
    return {
        {ChatIds::company,
         {{9, "10:15", "maria.manager", "Welcome to the winter season, everybody. Thank you for the work on the new line desk at Valdora."},
          {6, "11:20", "olga.office", "Next month's roster is out: check your shifts and tell me by Friday if something clashes."},
          {2, "09:05", "olga.office", "Reminder: the dangerous goods refresher is due by the end of the month, the course is in Courses."},
          {1, "12:30", "ada.creator", "The server gets an update tonight at 23:00; the app keeps working offline meanwhile."}}},
        {baseChat("base-north"),
         {{3, "08:10", "pilot", "Daily inspection on I-BRVA done, all fine. The hoist cable is due for its check next week."},
          {3, "09:40", "fritz.technician", "Noted, I book the hoist check for Tuesday morning."},
          {2, "10:20", "doctor", "We are low on vacuum splints, I ordered two more from the hospital stores."},
          {2, "11:05", "gina.coc", "Heads-up: the hospital pad in Bolzano has a crane nearby until Sunday, approach from the east."},
          {1, "09:40", "tcm", "Fuel uplift this morning 640 l, the tank reading is in the log."},
          {1, "10:25", "nurse", "Drug kit checked and sealed, seal number 4471."},
          {0, "06:35", "fritz.technician", "Hangar door motor replaced, the door works again from the remote."},
          {0, "07:40", "gina.coc", "Fog in the lower valley lifting by 10, the pass is clear."},
          {0, "07:55", "pilot", "Thanks, we are on standby with full fuel."}}},
        {baseChat("base-lake"),
         {{4, "15:00", "pilot", "I-BRVB back from maintenance, the tail rotor balance is done."},
          {2, "09:30", "gina.coc", "Strong wind on the lake this afternoon, gusts up to 35 kt forecast."},
          {2, "16:40", "tcm", "Hangar closed, the aircraft is inside."},
          {1, "08:20", "doctor", "Monitor battery replaced, the old one goes back to the supplier."},
          {1, "16:30", "gina.coc", "Lakeside, please confirm your crew list for tomorrow."},
          {1, "16:45", "pilot", "Crew as rostered, no change."}}},
        {baseChat("base-pass"),
         {{5, "09:00", "alpine_rescuer", "New avalanche transceivers are in the rescue store, everybody please pick yours."},
          {3, "08:45", "pilot", "Snow on the pad this morning, cleared by 08:30."},
          {1, "17:10", "gina.coc", "Avalanche danger level 4 above 2000 m from tomorrow, the bulletin is in the notices."},
          {1, "17:30", "nurse", "Understood, the vacuum mattress is back in the aircraft."},
          {0, "07:20", "alpine_rescuer", "Winch training at the quarry tomorrow at 14:00 if the weather holds."}}},
        {regionChat("region-north"),
         {{4, "08:00", "gina.coc", "North region: from Monday the night HEMS runs from North Valley only."},
          {3, "08:20", "pilot", "Copied for North Valley."},
          {1, "09:10", "gina.coc", "Crews, please keep your positions on in the app while airborne: the map shows them to the centre."},
          {1, "09:25", "alpine_rescuer", "High Pass copies."},
          {0, "06:30", "gina.coc", "Morning check: North Valley and High Pass in service, both helicopters available."}}},
        {regionChat("region-south"),
         {{3, "09:00", "rita.coc", "South region: the lake's water rescue team is on call again from today."},
          {3, "09:30", "pilot", "Lakeside copies, the rescue bag is on board."},
          {1, "20:30", "rita.coc", "Tonight the South centre is reached through the North centre from 22:00, phone number unchanged."},
          {1, "22:05", "gina.coc", "South, I take your calls until Rita is back at 08:00."}}},
        {direct("anna.pilot", "marco.pilot"),
         {{2, "18:10", "marco.pilot", "Anna, could you swap your Saturday night with my Sunday day?"},
          {2, "18:40", "anna.pilot", "Fine for me, ask Olga to change the roster."},
          {2, "19:30", "marco.pilot", "Done, she says it is in the new roster. Thank you!"},
          {1, "20:15", "marco.pilot", "The new headset is in your locker."}}},
        {direct("olga.office", "anna.pilot"),
         {{1, "09:15", "olga.office", "Anna, your line training flight is booked for Thursday at 09:00 with the examiner."},
          {1, "09:40", "anna.pilot", "Great, I will be at the heliport at 08:15."},
          {1, "15:20", "olga.office", "Please also sign your paycheck of last month, it is waiting in Paychecks."}}},
        {direct("gina.coc", "anna.pilot"),
         {{4, "21:10", "gina.coc", "Anna, the hospital in Merano asks for your phone number for the night transfers."},
          {4, "21:30", "anna.pilot", "Give them the base number please, that reaches the crew on duty."}}},
        {direct("olga.office", "otto.other"),
         {{5, "10:00", "otto.other", "Hello Olga, where do I find the new holiday form?"},
          {5, "10:20", "olga.office", "It is under Documents, in the office folder. Send it back to me when it is filled in."}}},
    };
}

// Fritz joins the North Valley base chat as a guest for the day: he looks after its hangar.
void joinBaseChat(Context& demo)
{
    const QString fritz = demo.userId("fritz.technician");
    demo.asUser(fritz).put(ChatRead::recordType, ChatRead::idFor(fritz),
                           {{ChatRead::joinKey(baseChat("base-north")), FlightTime::isoUtcJson(demo.now.addSecs(20 * 3600))}});
    demo.flush();
}

// The crew of today's mission at North Valley and the centre talk about it in the mission's
// chat, up to the hour of the seed: only when such a mission was sent.
void talkAboutTodaysMission(Context& demo, Chatter& chatter)
{
    const QString north = demoId("base-north");
    std::optional<ChatMessage> mission;
    for (const ChatMessage& m : CommsLookups::missions(demo.records())) {
        const std::optional<CocMission> sheet = m.mission();
        if (sheet && sheet->baseId == north && m.isOpenMission() && m.takenByUser() && m.at() && *m.at() > demo.now.addSecs(-3 * 3600) &&
            *m.at() <= demo.now) {
            mission = m;
            break;
        }
    }
    if (!mission) return;
    const QString chatId = mission->chatId();
    const std::optional<Duty> duty = Lookups::duty(demo.records(), mission->dutyId());
    const QStringList crew = duty ? CrewAlarmRules::recipients(*duty) : mission->recipients();
    const QString captain = mission->takenByUser().value_or(crew.value(0));
    const std::optional<Person> pilot = Lookups::person(demo.records(), captain);
    const std::optional<Person> medic = crew.size() >= 2 ? Lookups::person(demo.records(), crew.back()) : std::nullopt;
    const std::optional<Person> centre = chatter.speaker(chatId, "gina.coc");
    const QDateTime at = *mission->at();
    const std::optional<CocMission> sheet = mission->mission();
    if (pilot && CommsRules::canWrite(chatId, *pilot, demo.records(), demo.now))
        chatter.say(chatId, 101, *pilot, at.addSecs(60), ChatKind::text, {{"text", "Taken, we lift off in four minutes."}});
    if (centre)
        chatter.say(chatId, 102, *centre, at.addSecs(4 * 60), ChatKind::text,
                    {{"text", "The ski patrol waits at the top station of the lift and marks the landing spot."}});
    if (pilot && sheet && sheet->position && CommsRules::canWrite(chatId, *pilot, demo.records(), demo.now))
        chatter.say(chatId, 103, *pilot, at.addSecs(13 * 60), ChatKind::position,
                    {{"position", ChatPosition{sheet->position->lat, sheet->position->lon, QStringLiteral("Landed next to the patrol"),
                                               sheet->position->siteId}
                                      .toJson()}});
    if (medic && CommsRules::canWrite(chatId, *medic, demo.records(), demo.now))
        chatter.say(chatId, 104, *medic, at.addSecs(21 * 60), ChatKind::text,
                    {{"text", "Patient stable, splinted. We fly to the hospital in about ten minutes."}});
}

// A pilot of North Valley shares a photo of the morning's valley in the base chat, the last
// morning before the seed.
void sharePhoto(Context& demo, Chatter& chatter)
{
    const QString chatId = baseChat("base-north");
    const std::optional<Person> pilot = chatter.speaker(chatId, "pilot");
    if (!pilot) return;
    const QString blob = Media::storeBlob(demo, demo.asUser(pilot->id()), Media::landscapeJpeg(7), QStringLiteral("image/jpeg"));
    chatter.say(chatId, 50, *pilot, demo.lastAt(QTime(9, 10)), ChatKind::image,
                {{"image", toJson(blob)}, {"text", toJson(QStringLiteral("The valley from the pad: no wind, clear up to the pass."))}});
}

// Yesterday's calls between Anna and Marco, as the server records a chat call when it ends: a
// video call of Marco's she missed, then hers that he answered.
void recordCalls(Context& demo)
{
    const QString chatId = ChatIds::direct(demo.userId("anna.pilot"), demo.userId("marco.pilot"));
    const struct {
        int n;
        const char* from;
        QTime at;
        bool video;
        std::optional<int> heldSeconds;
    } calls[] = {
        {1, "marco.pilot", QTime(18, 5), true, std::nullopt},
        {2, "anna.pilot", QTime(18, 35), false, 134},
    };
    for (const auto& c : calls) {
        JsonObject call{{"missed", !c.heldSeconds.has_value()}, {"video", c.video}};
        if (c.heldSeconds) call["durationMs"] = 1000LL * *c.heldSeconds;
        demo.writeAsServer(ChatMessage::recordType,
                           QStringLiteral("chatMessage:") + demoId(("chat:" + chatId + ":call" + QString::number(c.n)).toStdString()),
                           {{"chatId", toJson(chatId)},
                            {"kind", toJson(key(ChatKind::call))},
                            {"from", toJson(demo.userId(c.from))},
                            {"at", FlightTime::isoUtcJson(QDateTime(demo.today.addDays(-1), c.at, localZone()).toUTC())},
                            {"call", Json(std::move(call))}});
    }
}

// Each writer has read a chat up to their own last message; Anna and Olga have read everything
// of theirs since.
void markRead(Context& demo, const LastSaid& lastSaid)
{
    std::map<QString, FieldChanges> marks;
    for (const auto& [userId, chats] : lastSaid)
        for (const auto& [chatId, at] : chats) marks[userId].set(ChatRead::key(chatId), FlightTime::isoUtcJson(at));
    const QString anna = demo.userId("anna.pilot");
    const QString olga = demo.userId("olga.office");
    for (const QString& chatId : {baseChat("base-north"), ChatIds::company})
        marks[anna].set(ChatRead::key(chatId), FlightTime::isoUtcJson(demo.now.addSecs(-60)));
    marks[olga].set(ChatRead::key(ChatIds::company), FlightTime::isoUtcJson(demo.now.addSecs(-120)));
    for (const auto& [userId, fields] : marks) demo.asUser(userId).put(ChatRead::recordType, ChatRead::idFor(userId), fields);
}

// The company's radio frequencies and those of the bases, kept by the office.
void writeFrequencies(Context& demo)
{
    const Author office = demo.as("olga.office");
    const struct {
        const char* key;
        const char* base;
        const char* name;
        const char* mhz;
        const char* callsign;
        const char* note;
    } frequencies[] = {
        {"freq-ops", nullptr, "Company operations", "122.825", "Brenvalda Ops", "Operation centres and every base"},
        {"freq-air", nullptr, "Air to air", "123.450", nullptr, "Between our helicopters"},
        {"freq-ground", nullptr, "HEMS ground", "155.300", "Rescue", "Ambulances and ground teams"},
        {"freq-alpine", nullptr, "Mountain rescue", "161.275", "Alpine", "Rescue teams in the mountains"},
        {"freq-north", "base-north", "North Valley apron", "130.925", "Brenvalda 1", nullptr},
        {"freq-north-line", "base-north", "Valdora heliport desk", "131.050", "Valdora desk", "Line passengers and fuel"},
        {"freq-lake", "base-lake", "Lakeside base", "131.350", "Brenvalda 2", nullptr},
        {"freq-pass", "base-pass", "High Pass base", "129.700", "Brenvalda 3", "Reaches the valley only above 2000 m"},
    };
    std::map<QString, int> order;
    for (const auto& f : frequencies) {
        const QString baseId = f.base ? demoId(f.base) : QString();
        FieldChanges fields{{"name", f.name}, {"mhz", f.mhz}, {"order", order[baseId]++}};
        if (f.callsign) fields.set("callsign", QString::fromLatin1(f.callsign));
        if (f.note) fields.set("note", QString::fromLatin1(f.note));
        if (f.base) fields.set("baseId", baseId);
        office.put(QStringLiteral("frequency"), QStringLiteral("frequency:") + demoId(f.key), fields);
    }
}

// Notices to crew: in force, coming and past ones, for everybody, one base or one type; read by
// some.
void writeNotices(Context& demo)
{
    const Author office = demo.as("olga.office");
    const struct {
        const char* key;
        const char* title;
        const char* body;
        int from;
        std::optional<int> until;
        const char* base;
        const char* type;
    } notices[] = {
        {"ntc-winter", "Winter operations at the pads",
         "Snow and ice on the pads: land only on cleared pads, check the skid heaters, and report every slippery pad in the base chat.",
         -10, 20, nullptr, nullptr},
        {"ntc-crane", "Crane next to the Bolzano hospital pad",
         "A crane of 45 m stands 300 m west of the pad until Sunday. Approach and depart to the east.", -3, 4, "base-north", nullptr},
        {"ntc-nvg", "AW169: revised night vision checklist",
         "The NVG checklist of the AW169 has a new revision (C): the cockpit lighting is set before the goggles are mounted.", -1,
         std::nullopt, nullptr, "AW169"},
        {"ntc-desk", "New check-in desk at Rifugio Lago Alto",
         "From the day after tomorrow passengers of the line check in at the hut's own desk; the crew no longer collects the bags.", 2,
         30, nullptr, nullptr},
        {"ntc-fuel", "Fuel farm of Lakeside closed for inspection", "Uplift at the airport while the base's fuel farm is inspected.", -20,
         -12, "base-lake", nullptr},
    };
    for (const auto& n : notices) {
        FieldChanges fields{{"title", n.title},
                            {"body", n.body},
                            {"validFrom", toJson(isoDate(demo.today.addDays(n.from)))},
                            {"authorId", toJson(office.userId())},
                            {"publishedAt", FlightTime::isoUtcJson(demo.now.addDays(std::min(n.from, 0) - 1))}};
        if (n.until) fields.set("validUntil", isoDate(demo.today.addDays(*n.until)));
        if (n.base) fields.set("baseIds", JsonArray{toJson(demoId(n.base))});
        if (n.type) fields.set("heliTypes", texts({n.type}));
        office.put(QStringLiteral("notice"), QStringLiteral("ntc:") + demoId(n.key), fields);
    }
    demo.flush();
    const struct {
        const char* who;
        const char* key;
        int hoursAgo;
    } reads[] = {{"anna.pilot", "ntc-winter", 200}, {"anna.pilot", "ntc-nvg", 12}, {"marco.pilot", "ntc-winter", 150},
                 {"lena.pilot", "ntc-winter", 90},  {"tom.tcm", "ntc-crane", 30}};
    for (const auto& r : reads) {
        const QString userId = demo.userId(r.who);
        demo.asUser(userId).put(QStringLiteral("notice"), QStringLiteral("ntc:") + demoId(r.key),
                                {{"r." + userId, FlightTime::isoUtcJson(demo.now.addSecs(-3600LL * r.hoursAgo))}});
    }
}

// The office told some crew members of changes to their roster (the author is the writer's
// stamp, as when the roster editor sends them); Anna has read hers.
void writeNotifications(Context& demo)
{
    const Author office = demo.as("olga.office");
    const struct {
        const char* who;
        int day;
        const char* text;
        int hoursAgo;
        bool read;
    } notices[] = {{"anna.pilot", 5, "Added to HEMS at North Valley (night)", 50, true},
                   {"marco.pilot", 6, "Added to HEMS at North Valley (day)", 50, false},
                   {"lena.pilot", 3, "Removed from HEMS at Lakeside", 20, false},
                   {"hans.rescuer", 2, "Added to Mountain rescue at High Pass", 6, false}};
    for (const auto& n : notices) {
        const QString userId = demo.userId(n.who);
        const QString id = QStringLiteral("notification:") + demoId(std::string("roster-notice:") + n.who);
        office.put(AppNotification::recordType, id,
                   RosterNotices::rosterNotification(userId, {{isoDate(demo.today.addDays(n.day)), QString::fromLatin1(n.text)}}, std::nullopt,
                                                     demo.now.addSecs(-3600LL * n.hoursAgo)));
        if (n.read) {
            demo.flush();
            demo.asUser(userId).put(AppNotification::recordType, id,
                                    {{"read", FlightTime::isoUtcJson(demo.now.addSecs(-3600LL * (n.hoursAgo - 2)))}});
        }
    }
}

// The company's phone fallback, reviewed by the office with a step of its own, and two runs of
// the centres: one finished last week, one under way.
void writeFallback(Context& demo)
{
    QList<FallbackStep> steps = FallbackChecklist::builtInSteps();
    steps.insert(2, FallbackStep{QStringLiteral("landline"),
                                 QStringLiteral("High Pass: the base phone fails in storms, call the hut landline +39 0436 000 300 as well.")});
    demo.as("olga.office").put(FallbackRecords::recordType, FallbackRecords::checklistId, FallbackChecklist::fields(steps, false));
    demo.flush();

    const auto run = [&](const char* key, const char* who, const char* base, int minutesAgo, int ticked, const char* outcome) {
        const QString starter = demo.userId(who);
        const QDateTime started = demo.now.addSecs(-60LL * minutesAgo);
        FieldChanges fields{{"baseId", toJson(demoId(base))},
                            {"startedBy", toJson(starter)},
                            {"startedAt", FlightTime::isoUtcJson(started)},
                            {"steps", FallbackRecords::stepsJson(steps)}};
        for (int i = 0; i < ticked && i < int(steps.size()); ++i)
            fields.set(FallbackRun::tickKey(steps[i].id), FlightTime::isoUtcJson(started.addSecs(40LL * (i + 1))));
        if (outcome) {
            fields.set("outcome", QString::fromLatin1(outcome));
            fields.set("finishedAt", FlightTime::isoUtcJson(started.addSecs(9 * 60)));
        }
        demo.asUser(starter).put(FallbackRecords::recordType, FallbackRecords::runPrefix + demoId(key), fields);
    };
    run("fallback-pass", "gina.coc", "base-pass", 6 * days, int(steps.size()),
        "Base phone down in the storm; reached the captain on his mobile at 14:12, mission read back and taken with I-BRVC.");
    run("fallback-lake", "rita.coc", "base-lake", 25, 3, nullptr);
}

} // namespace CommsArea

void comms(Context& demo)
{
    using namespace CommsArea;
    joinBaseChat(demo);
    Chatter chatter(demo);
    for (const ChatDef& chat : chats(demo)) chatter.write(chat);
    talkAboutTodaysMission(demo, chatter);
    sharePhoto(demo, chatter);
    demo.flush();
    recordCalls(demo);
    markRead(demo, chatter.lastSaid());
    writeFrequencies(demo);
    writeNotices(demo);
    writeNotifications(demo);
    writeFallback(demo);
}

} // namespace DevServer::Demo
