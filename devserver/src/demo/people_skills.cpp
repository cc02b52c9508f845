// People of every role. The company's first account, its creator's, is the one the server is
// set up with; the creator adds the other administrator and the office, and the office adds
// everyone else.

#include "demo/demo_areas.h"
#include "demo/demo_media.h"
#include "routes/id_cards.h"

#include "card_pictures.h"
#include "personnel/card_scan.h"

#include "model/custom_group.h"
#include "personnel/codice_fiscale.h"
#include "skills/skills.h"

#include <algorithm>

namespace DevServer::Demo {

namespace PeopleArea {

// Fills the demo with people from fixed tables, writing each record through the author who would
// enter it in real use. The four public functions build on each other: peopleAndSkills creates the
// person records, peopleGroups refers to them, peopleDetails adds private data, phones and skills,
// and peoplePhotosAndCards adds pictures made from all of that. They share the tables and the demo
// context, and a username is the key that ties a row of one table to a row of another. So the
// people must exist before anything else runs, and the details must be written before the cards,
// whose tax code is computed from the stored person.
struct PersonDef {
    const char* username;
    const char* first;
    const char* last;
    const char* role;
    const char* base;
    const char* category;
};

// The order of the rows matters: recordOf takes the row's position for the weight, and the relief
// crew counts on from the end of this table, so a row put in the middle changes the weights after
// it. The usernames ada.creator and olga.office are also written out in the code below as authors,
// so renaming them here means renaming them there.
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
    {"rita.coc", "Rita", "Zanon", "coc", "base-lake", "office"},
    {"otto.other", "Otto", "Rieder", "other", "base-lake", "office"},
    // Flies the passenger line only (line services), never a HEMS shift.
    {"nico.pilot", "Nico", "Zanetti", "pilot", "base-north", "flightCrew"},
};

// The bases' other crews, who sign in elsewhere: they fill the seats the people above cannot
// take without breaking the roster rules (a pilot's rest, seven days in a row at most).
const PersonDef reliefCrew[] = {
    {"stefan.aichner", "Stefan", "Aichner", "pilot", "base-north", "flightCrew"},
    {"laura.fischer", "Laura", "Fischer", "pilot", "base-north", "flightCrew"},
    {"julia.ebner", "Julia", "Ebner", "pilot", "base-lake", "flightCrew"},
    {"thomas.gruber", "Thomas", "Gruber", "pilot", "base-pass", "flightCrew"},
    {"klaus.bacher", "Klaus", "Bacher", "pilot", "base-pass", "flightCrew"},
    {"monika.gruber", "Monika", "Gruber", "pilot", "base-lake", "flightCrew"},
    {"franz.innerhofer", "Franz", "Innerhofer", "pilot", "base-north", "flightCrew"},
    {"daniel.hofmann", "Daniel", "Hofmann", "copilot", "base-north", "flightCrew"},
    {"elena.kaserer", "Elena", "Kaserer", "pilot_other", "base-north", "flightCrew"},
    {"lukas.mayr", "Lukas", "Mayr", "tcm", "base-north", "flightCrew"},
    {"martina.pircher", "Martina", "Pircher", "tcm", "base-pass", "flightCrew"},
    {"simon.lanz", "Simon", "Lanz", "doctor", "base-north", "medical"},
    {"chiara.vieider", "Chiara", "Vieider", "doctor", "base-lake", "medical"},
    {"petra.obexer", "Petra", "Obexer", "nurse", "base-north", "medical"},
    {"zeno.platter", "Zeno", "Platter", "nurse", "base-pass", "medical"},
    {"walter.zelger", "Walter", "Zelger", "alpine_rescuer", "base-pass", "flightCrew"},
};

// The username is read as Latin-1, so the table keeps to plain letters. The domain ends in a name
// reserved for examples, so mail to it reaches nobody.
QString emailOf(const PersonDef& person)
{
    return QString::fromLatin1(person.username) + QStringLiteral("@demo.brenvalda.example");
}

// Builds the whole record of one row but saves nothing; the caller picks the author. The index
// serves only to vary the weight.
FieldChanges recordOf(const PersonDef& person, int index)
{
    FieldChanges fields{{"firstName", person.first},
                        {"lastName", person.last},
                        {"username", person.username},
                        {"roles", texts({person.role})},
                        {"homeBaseId", toJson(demoId(person.base))},
                        {"email", toJson(emailOf(person))},
                        {"active", true},
                        {"rosterCategories", texts({person.category})}};
    // The views compare the text; comparing the plain pointers with the literals would compare
    // addresses. Office and maintenance people get neither a weight nor aircraft types, so for
    // them these fields are absent rather than zero.
    if (std::string_view(person.category) == "flightCrew" || std::string_view(person.category) == "medical") {
        // Gives seven weights from 70 to 88 in steps of 3, then starts over: row 0 gets 70, row 1
        // gets 73, row 8 gets 73 again.
        fields.set("weight", 70 + (index % 7) * 3);
        fields.set("aircraftTypes", texts({"AW169", "AW139"}));
    }
    return fields;
}

// The large company's further staff: each base's own crews, medics and technicians, so that
// its rosters stand on its own people.
struct StaffDef {
    const char* role;
    const char* category;
    // How many people of this role each base gets, not the total. The rows add up to 30 a base, so
    // the six bases get 180 people.
    int perBase;
};

const StaffDef largeStaff[] = {
    {"pilot", "flightCrew", 7},   {"copilot", "flightCrew", 3}, {"tcm", "flightCrew", 6}, {"doctor", "medical", 5},
    {"nurse", "medical", 5},      {"alpine_rescuer", "flightCrew", 2}, {"technician", "maintenance", 2},
};

// Each key goes through demoId into the home base of 30 people, so it has to be the key its base
// is seeded under; otherwise their home base points to nothing.
const char* const largeBaseKeys[] = {"base-north", "base-lake", "base-pass", "base-east", "base-forest", "base-glacier"};

// There are 30 first names and also 30 staff a base, so each base runs through the same first
// names in the same order, and its first pilot is an Alex. Changing the length of this list
// changes usernames, and with them the record ids made from them.
const char* const firstNames[] = {"Alex",  "Andrea", "Barbara", "Chiara", "Daniel", "Elena", "Fabian", "Franz",  "Giorgio", "Hannes",
                                  "Ilaria", "Julia", "Klaus",   "Laura",  "Lukas",  "Manuel", "Martina", "Matteo", "Michael", "Monika",
                                  "Peter", "Petra",  "Roberto", "Simon",  "Sonja",  "Stefan", "Thomas",  "Valentina", "Walter", "Zeno"};
// Holds 31 names, the number that the formula in writeLargeStaff divides by; keep the two in step
// when adding a name. Some names have an umlaut, so they are read as UTF-8.
const char* const lastNames[] = {"Aichner", "Bacher", "Clara", "Dorfmann", "Ebner", "Fischer", "Gruber", "Hofmann", "Innerhofer",
                                 "Kaserer", "Lanz", "Mayr", "Niederkofler", "Obexer", "Pircher", "Platter", "Ranalter", "Schwarz",
                                 "Tschurtschenthaler", "Unterthiner", "Vieider", "Wallnöfer", "Zelger", "Zingerle", "Zöggeler", "Rossi",
                                 "Bianchi", "Delladio", "Ferrari", "Pedrotti", "Valentini"};

// Adds the staff of the six bases on top of the fixed people and the relief crew. No login is
// added for them here, so they fill rosters without being accounts to sign in with.
void writeLargeStaff(Context& demo)
{
    const Author office = demo.as("olga.office");
    // Runs on across bases and roles and is never reset, since it picks the names and weights and
    // also ends the username.
    int n = 0;
    for (const char* base : largeBaseKeys)
        for (const StaffDef& staff : largeStaff)
            for (int i = 0; i < staff.perBase; ++i, ++n) {
                const QString first = QString::fromUtf8(firstNames[n % std::size(firstNames)]);
                // Steps of 7 through 31 names meet each name once in 31 people, and n / 31 moves
                // the next round on by one: person 0 gets the first name of the list, person 1 the
                // eighth, person 31 the second.
                const QString last = QString::fromUtf8(lastNames[(n * 7 + n / 31) % std::size(lastNames)]);
                // The running number is what keeps usernames and record ids apart, because full
                // names do repeat: persons 0 and 150 are both Alex Aichner, and only the 0 and the
                // 150 at the end tell them apart. Without it the second would be written over the
                // first.
                const QString username = QStringLiteral("%1.%2%3").arg(first.toLower(), CodiceFiscale::normalize(last).toLower()).arg(n);
                FieldChanges fields{{"firstName", toJson(first)},
                                    {"lastName", toJson(last)},
                                    {"username", toJson(username)},
                                    {"roles", texts({staff.role})},
                                    {"homeBaseId", toJson(demoId(base))},
                                    {"email", toJson(username + QStringLiteral("@demo.brenvalda.example"))},
                                    {"active", true},
                                    {"rosterCategories", texts({staff.category})}};
                // The staff table has only flight crew, medical and maintenance rows, so this
                // gives the same split as recordOf. An office row added there would need its own
                // exclusion.
                if (std::string_view(staff.category) != "maintenance") {
                    // Eleven weights from 62 to 92 in steps of 3; person 13 has remainder 2 and
                    // gets 68.
                    fields.set("weight", 62 + (n % 11) * 3);
                    fields.set("aircraftTypes", texts({"AW169", "AW139"}));
                }
                office.put(Person::recordType, demoId(username.toStdString()), fields);
            }
}

} // namespace PeopleArea

// Creates every person record, then the logins for the fixed people only. The relief crew and the
// large staff come last, since the office account that writes them must exist by then.
void peopleAndSkills(Context& demo)
{
    using namespace PeopleArea;
    // The creator's account is the server's, made when it was set up; only a creator gives the
    // administrators' roles, and the creator adds the office, which adds everyone else.
    const auto writer = [](const PersonDef& p) -> std::string_view {
        const std::string_view role = p.role;
        // An empty name stands for the server itself, because no account exists yet that could add
        // the creator.
        if (role == "creator") return {};
        return role == "softwareSpecialist" || role == "secretary" ? "ada.creator" : "olga.office";
    };
    // One pass per author, in the order in which the authors come into being: the first writes the
    // creator, the second the office secretary and the software specialist, the third everyone
    // else. A single pass in table order would start with a pilot written by olga.office, who
    // stands only at row 16. The position i stays that of the table, so the passes don't affect
    // the weights.
    for (const std::string_view by : {std::string_view(), std::string_view("ada.creator"), std::string_view("olga.office")})
        for (int i = 0; i < int(std::size(people)); ++i) {
            if (writer(people[i]) != by) continue;
            const QString id = demoId(people[i].username);
            if (by.empty()) demo.writeAsServer(Person::recordType, id, recordOf(people[i], i));
            else demo.as(by).put(Person::recordType, id, recordOf(people[i], i));
        }
    for (const PersonDef& person : people) demo.addLogin(demoId(person.username));
    const Author office = demo.as("olga.office");
    // The index goes on from the 25 fixed people, so the first relief pilot counts as 25, has
    // remainder 4 and weighs 82.
    for (int i = 0; i < int(std::size(reliefCrew)); ++i)
        office.put(Person::recordType, demoId(reliefCrew[i].username), recordOf(reliefCrew[i], int(std::size(people)) + i));
    if (demo.large()) writeLargeStaff(demo);
}

} // namespace DevServer::Demo

namespace DevServer::Demo {

namespace PeopleGroupArea {

struct GroupDef {
    const char* key;
    const char* name;
    // An initializer_list only refers to its elements, and copying a row does not copy them. That
    // holds up for rows of a static table, which live as long as the program; don't build a
    // GroupDef in a function and hand it out.
    std::initializer_list<const char*> members;
};

// Groups the office keeps beside the roles: for polls, chats and audiences that cut across them.
const GroupDef groups[] = {
    {"group-hoist", "Hoist team", {"anna.pilot", "jonas.pilot", "tom.tcm", "hans.rescuer", "emma.nurse"}},
    {"group-instructors", "Instructors", {"marco.pilot", "lena.pilot", "nina.tcm"}},
    {"group-summer-party", "Summer party committee", {"olga.office", "carla.nurse", "gino.fuel", "ben.tcm"}},
};

} // namespace PeopleGroupArea

// Writes one record per group, with the place in the table as its display order, 0 to 2.
void peopleGroups(Context& demo)
{
    using namespace PeopleGroupArea;
    const Author office = demo.as("olga.office");
    int order = 0;
    for (const GroupDef& group : groups) {
        FieldChanges fields{{"name", group.name}, {"order", order++}};
        // Each member is a field of its own set to true, not an entry in a list, so naming
        // somebody twice in a row would change nothing.
        for (const char* member : group.members) fields.set(CustomGroup::memberKey(demo.userId(member)), true);
        office.put(CustomGroup::recordType, demoId(group.key), fields);
    }
}

} // namespace DevServer::Demo

namespace DevServer::Demo {

namespace PeopleDetailsArea {

struct HoldingDef {
    const char* skill;
    // Days from today; the expiry only for skills that expire.
    int takenDaysAgo;
    // Counted from today like the other number, but forwards, not from the day the skill was
    // taken: a holding of 300 and 65 runs 365 days in all. A negative number has already lapsed,
    // so -5 expired five days ago; nullopt means no expiry is stored.
    std::optional<int> expiresInDays;
};

// The order of the rows matters here too: peoplePhotosAndCards derives the card number and expiry
// from the position, and the second row is the one whose card is about to expire. A row also
// brings its person an identity card, and a row for a woman needs her username in isWoman.
struct DetailsDef {
    const char* username;
    const char* street;
    const char* postcode;
    const char* city;
    // Must be in ISO form, since the card code parses it with Qt::ISODate; any other form gives an
    // invalid date and a card without a birth date.
    const char* birthDate;
    const char* birthPlace;
    const char* emergencyName;
    const char* emergencyRelation;
    std::initializer_list<HoldingDef> holdings;
};

// Licences, medicals, ranks, activity extensions and courses, a few of them close to expiry so
// that the skills screens and the expiry lists have something to warn about.
const DetailsDef details[] = {
    {"anna.pilot", "Via Roma 12", "39100", "Bolzano", "1984-03-14", "Merano", "Peter Berger", "Husband",
     {{"atpl", 3200, std::nullopt}, {"medical1", 160, 205}, {"rank-capt", 1500, std::nullopt}, {"hems", 2100, std::nullopt},
      {"hho", 300, 65}, {"crm", 340, 25}, {"nvis", 200, 165}}},
    {"marco.pilot", "Via Museo 4", "39100", "Bolzano", "1979-11-02", "Trento", "Giulia Rainer", "Wife",
     {{"atpl", 5200, std::nullopt}, {"medical1", 350, 12}, {"rank-capt", 2600, std::nullopt}, {"hems", 3000, std::nullopt},
      {"crm", 100, 265}, {"lvo", 400, -5}}},
    {"lena.pilot", "Via Garibaldi 8", "38066", "Riva del Garda", "1988-06-21", "Rovereto", "Maria Hofer", "Mother",
     {{"cpl", 2200, std::nullopt}, {"medical1", 90, 275}, {"rank-prima", 800, std::nullopt}, {"hems", 900, std::nullopt},
      {"crm", 200, 165}}},
    {"jonas.pilot", "Via Dolomiti 3", "32043", "Cortina d'Ampezzo", "1982-01-30", "Belluno", "Eva Brunner", "Sister",
     {{"atpl", 4100, std::nullopt}, {"medical1", 300, 65}, {"rank-capt", 2000, std::nullopt}, {"hems", 2500, std::nullopt},
      {"hho", 120, 245}, {"winter-ops", 280, 85}}},
    {"paul.copilot", "Via Cavour 21", "39100", "Bolzano", "1993-09-09", "Bressanone", "Anna Gasser", "Mother",
     {{"cpl", 700, std::nullopt}, {"medical1", 60, 305}, {"rank-fo", 500, std::nullopt}, {"mcc", 650, std::nullopt},
      {"crm", 330, 35}}},
    {"tom.tcm", "Via Druso 40", "39100", "Bolzano", "1986-04-17", "Bolzano", "Lisa Egger", "Wife",
     {{"medical2", 200, 530}, {"hems", 1400, std::nullopt}, {"hho", 250, 115}, {"crm", 300, 65}}},
    {"dora.doctor", "Via Leonardo da Vinci 2", "39100", "Bolzano", "1977-12-05", "Innsbruck", "Karl Mair", "Husband",
     {{"hems", 1800, std::nullopt}, {"crm", 280, 85}, {"dgr-cat-10", 400, -20}}},
    {"hans.rescuer", "Strada del Passo 1", "32020", "Arabba", "1975-08-11", "Livinallongo del Col di Lana", "Greta Oberhofer", "Wife",
     {{"hho", 90, 275}, {"winter-ops", 300, 65}, {"crm", 350, 15}}},
    {"fritz.technician", "Via Galvani 15", "39100", "Bolzano", "1980-02-28", "Vipiteno", "Sonja Huber", "Wife",
     {{"sms", 500, 230}, {"mel", 200, std::nullopt}, {"security-a13", 700, -30}}},
};

// A negative count goes back in time, which is how the days since a skill was taken become a date.
QString dayFrom(const QDate& today, int days) { return today.addDays(days).toString(Qt::ISODate); }

// How three of the courses are taken: a classroom course at the northern base, the partner's
// online course and the company's own self-paced one.
void writeCourseDescriptions(Context& demo)
{
    // Sets no mode, unlike the other two, and so relies on the default of CourseBlueprint; a
    // change of that default would change this course.
    CourseBlueprint crm;
    crm.description = QStringLiteral("Threat and error management, briefings and the sterile cockpit, with the cases of the last season.");
    crm.location = QStringLiteral("Crew room, North Valley base");
    crm.minutes = 240;
    CourseBlueprint dgr;
    dgr.mode = CourseMode::online;
    dgr.partner = QStringLiteral("Dorv Aviation");
    dgr.description = QStringLiteral("Dangerous goods on board: classes, packing, the pilot's notice and what to do after a spill.");
    dgr.link = QStringLiteral("https://learn.dorv-aviation.example/dgr-cat-10");
    dgr.instructions = QStringLiteral("Sign in with your company e-mail address; the course code comes with the invitation.");
    dgr.minutes = 90;
    CourseBlueprint sms;
    sms.mode = CourseMode::selfPaced;
    sms.description = QStringLiteral("The company's safety management: reporting, the risk register and how a report is followed up.");
    sms.link = QStringLiteral("https://learn.brenvalda.example/sms");
    sms.minutes = 45;
    // All three go into the one settings record in a single write, each under a key made from its
    // course id. The ids have to match those used in the holdings above, or the description
    // belongs to a course nobody holds.
    demo.as("olga.office")
        .put(QStringLiteral("settings"), Ids::settings,
             {{CourseBlueprint::key(QStringLiteral("crm")), crm.toJson()},
              {CourseBlueprint::key(QStringLiteral("dgr-cat-10")), dgr.toJson()},
              {CourseBlueprint::key(QStringLiteral("sms")), sms.toJson()}});
}

// What a few crew members wish of the roster, as each types it on the profile; the office's
// rosters keep the days they asked to have off.
struct PrefsDef {
    const char* username;
    // Days ahead of today, as in the next two lists, so the wishes move along with the day the
    // demo is made.
    std::initializer_list<int> mustOff;
    std::initializer_list<int> preferOff;
    std::initializer_list<int> preferOn;
    // Weekday numbers rather than offsets: they are stored as they stand and not turned into
    // dates.
    std::initializer_list<int> weekdaysOff;
    // Used without a test, so each row must name a base; the second base and the shift may be
    // null, meaning no such wish.
    const char* primaryBase;
    const char* secondaryBase;
    const char* shift;
    int maxConsecutive;
    // Empty for no note, but never null, because its first character is read to find out.
    const char* notes;
};
const PrefsDef prefs[] = {
    {"anna.pilot", {}, {6}, {8}, {}, "base-north", nullptr, "day", 5, "Happy to swap a night with Marco."},
    {"marco.pilot", {4, 5}, {}, {}, {}, "base-north", "base-pass", nullptr, 6, "A wedding in the family on the 2 days off."},
    {"lena.pilot", {}, {}, {}, {7}, "base-lake", nullptr, "day", 6, ""},
    {"paul.copilot", {}, {11}, {}, {}, "base-north", "base-lake", "night", 4, ""},
};

// Each person writes their own wishes. This has to run before the rosters are made, which read the
// days off from the person records and keep them clear of a seat.
void writeOperationalPrefs(Context& demo)
{
    // Turns offsets into ISO dates: with today the 10th of June, 4 and 5 become the 14th and the
    // 15th.
    const auto days = [&demo](std::initializer_list<int> offsets) {
        JsonArray out;
        for (const int d : offsets) out.emplace_back(toJson(dayFrom(demo.today, d)));
        return out;
    };
    for (const PrefsDef& p : prefs) {
        const Author person = demo.as(p.username);
        FieldChanges fields;
        // An empty list leaves the field out altogether instead of storing an empty array; the
        // same goes for the lists below.
        if (p.mustOff.size()) fields.set("pref.mustOff", days(p.mustOff));
        if (p.preferOff.size()) fields.set("pref.preferOff", days(p.preferOff));
        if (p.preferOn.size()) fields.set("pref.preferOn", days(p.preferOn));
        if (p.weekdaysOff.size()) {
            JsonArray weekdays;
            for (const int d : p.weekdaysOff) weekdays.emplace_back(d);
            fields.set("pref.weekdaysOff", std::move(weekdays));
        }
        fields.set("pref.primaryBase", toJson(demoId(p.primaryBase)));
        // Naming a second base also says the person is willing to change base, so the two fields
        // are set together or not at all.
        if (p.secondaryBase) {
            fields.set("pref.secondaryBase", toJson(demoId(p.secondaryBase)));
            fields.set("pref.switchBases", true);
        }
        if (p.shift) fields.set("pref.shift", QString::fromLatin1(p.shift));
        fields.set("pref.maxConsecutive", p.maxConsecutive);
        if (*p.notes) fields.set("pref.notes", QString::fromUtf8(p.notes));
        person.put(Person::recordType, person.userId(), fields);
    }
}

// Knows only the women among the rows of the details table and answers false for everyone else, so
// ask it only about those people. The stored gender, the sex on the card and the tax code all
// follow from this answer.
bool isWoman(std::string_view username) { return username == "anna.pilot" || username == "lena.pilot" || username == "dora.doctor"; }

} // namespace PeopleDetailsArea

// The people's own private details (as each writes them on the profile), and the skills and
// courses the office records for them.
void peopleDetails(Context& demo)
{
    using namespace PeopleDetailsArea;
    for (const DetailsDef& d : details) {
        const Author person = demo.as(d.username);
        const bool woman = isWoman(d.username);
        // No tax code is typed: the profile computes it from the names, the gender and the birth
        // (none for a birth place abroad).
        person.put(Person::recordType, person.userId(),
                   {{"gender", woman ? "female" : "male"},
                    {"address.street", d.street},
                    {"address.postcode", d.postcode},
                    {"address.city", d.city},
                    {"address.country", "Italia"},
                    {"birthDate", d.birthDate},
                    {"birthPlace", d.birthPlace},
                    {"nationality", "Italiana"},
                    {"emergency.name", d.emergencyName},
                    {"emergency.relation", d.emergencyRelation},
                    {"emergency.phone", "+39 333 000 0000"}});
    }
    // Everyone's phone, as each types it on the profile: the phone fallback calls these.
    int n = 0;
    // Goes through the stored people, not the tables, so the relief crew and the large staff get a
    // phone as well. Each is addressed by id, as the record gives it.
    for (const Person& person : Lookups::people(demo.records())) {
        // The remainder is taken before the addition, which keeps the first part between 210 and
        // 909 and the second between 1000 and 9999, always three and four digits. Person 3 gets
        // 231 and 2167. The first part comes round again after 100 people, but the second differs
        // by then.
        const QString phone = QStringLiteral("+39 347 %1 %2").arg(210 + n * 7 % 700).arg(1000 + n * 389 % 9000);
        demo.asUser(person.id()).put(Person::recordType, person.id(), {{"phone", toJson(phone)}});
        ++n;
    }
    demo.flush();
    const Author office = demo.as("olga.office");
    // The ids of the default courses, gathered once, tell the holdings that are courses from
    // licences, ranks and the like when a refresher is chosen.
    const QStringList courses = [] {
        QStringList ids;
        for (const SkillNode& course : SkillTree::defaultCourses().courses()) ids << course.id;
        return ids;
    }();
    for (const DetailsDef& d : details) {
        const QString personId = demo.userId(d.username);
        FieldChanges fields;
        for (const HoldingDef& h : d.holdings) {
            SkillHolding holding;
            holding.taken = dayFrom(demo.today, -h.takenDaysAgo);
            if (h.expiresInDays) holding.expires = dayFrom(demo.today, *h.expiresInDays);
            // One holding can be several fields. They are collected with those of the other
            // holdings, so that each person gets a single write with everything.
            for (const auto& [key, value] : SkillTree::holdingPatch(QString::fromLatin1(h.skill), holding)) fields.set(key, value);
        }
        // The refresher of the course that expires first is assigned, due before its expiry.
        const HoldingDef* first = nullptr;
        // Skips holdings without an expiry and those that are not courses. The comparison is
        // strict, so on a tie the one listed earlier stays. The pointer refers into the static
        // table and stays valid after the loop.
        for (const HoldingDef& h : d.holdings)
            if (h.expiresInDays && courses.contains(QLatin1String(h.skill)) && (!first || *h.expiresInDays < *first->expiresInDays)) first = &h;
        // Assigned ten days ago and due on the day of expiry, but at least a week from today: an
        // expiry in 25 days is due in 25, while one that lapsed 5 days ago is due in 7. Someone
        // with no expiring course gets no task.
        if (first)
            fields.set(CourseTask::key(QString::fromLatin1(first->skill)),
                       CourseTask::assignJson(dayFrom(demo.today, -10), dayFrom(demo.today, std::max(*first->expiresInDays, 7))));
        office.put(Person::recordType, personId, fields);
    }
    writeCourseDescriptions(demo);
    writeOperationalPrefs(demo);
}

} // namespace DevServer::Demo

namespace DevServer::Demo {

namespace PeopleCardsArea {

// The birth place as the card prints it, with its province when the place table knows it.
QString cardsPlaceOnCard(const char* place)
{
    const QString name = CodiceFiscale::normalize(QString::fromUtf8(place));
    // The first entry that has a province and a to of 9999 decides. If none does, the name is
    // printed without brackets.
    for (const PlaceIndex::Entry& entry : PlaceIndex::builtIn().entries(name))
        if (entry.to == 9999 && !entry.province.isEmpty()) return name + QStringLiteral(" (%1)").arg(entry.province);
    return name;
}

// The three lines of the card's machine-readable zone, with their check digits.
QStringList cardsZone(const QString& number, const QDate& birth, const QString& sex, const QDate& expiry, const QString& surname,
                      const QString& names)
{
    const auto digit = [](const QString& text) { return QString::number(CheckedMrz::checkDigit(text)); };
    // The zone follows the ICAO layout for cards of this size, three lines of 30 characters. Five
    // characters of prefix, nine of number and one check digit make 15, and fillers do the rest.
    // The padding does not cut, so a longer number would shift the digits that follow it.
    const QString first = (QStringLiteral("C<ITA") + number + digit(number)).leftJustified(30, u'<');
    const QString born = birth.toString(QStringLiteral("yyMMdd")), ends = expiry.toString(QStringLiteral("yyMMdd"));
    // Comes to 29 characters: birth date and digit 7, sex 1, expiry and digit 7, nationality 3,
    // fillers 11. The last place is left for the composite digit, which can be computed only once
    // this line stands.
    const QString second = born + digit(born) + sex + ends + digit(ends) + QStringLiteral("ITA") + QString(11, u'<');
    // The composite digit covers the number, both dates with their own digits and the optional
    // fields, but skips the sex at position 7 and the nationality at 15 to 17, hence the gaps
    // between the slices.
    const QString composite = first.mid(5) + second.left(7) + second.mid(8, 7) + second.mid(18, 11);
    // Here the padding also cuts, so a long name is shortened to 30 characters instead of breaking
    // the line length. Berger and Anna take 12 with the two fillers between them, and 18 more
    // follow.
    const QString third = (QString(surname).replace(u' ', u'<') + QStringLiteral("<<") + QString(names).replace(u' ', u'<'))
                              .leftJustified(30, u'<', true);
    return {first, second + digit(composite), third};
}

} // namespace PeopleCardsArea

// Profile photos, cropped on the profile from a larger one, of all but two people (who still
// have "Add picture" to try); and the identity and health cards of the people with private
// details, photographed and typed in by each on their own profile. One card lacks its back and
// number, so that completing it can be tried.
void peoplePhotosAndCards(Context& demo)
{
    using namespace PeopleCardsArea;
    for (int i = 0; i < int(std::size(PeopleArea::people)); ++i) {
        const PeopleArea::PersonDef& def = PeopleArea::people[i];
        const std::string_view username = def.username;
        if (username == "otto.other" || username == "ivo.software") continue;
        const std::string_view category = def.category;
        const QColor top = category == "flightCrew" ? QColor(190, 40, 36)
                           : category == "medical"  ? QColor(214, 96, 30)
                           : category == "maintenance" ? QColor(64, 78, 92)
                                                       : QColor(36, 56, 96);
        const Author person = demo.as(username);
        // The hash of the username seeds the picture, so people look different from each other
        // while one person's portrait doesn't depend on the place in the table.
        const QByteArray original = Media::portraitJpeg(static_cast<quint32>(qHash(QLatin1String(def.username))), top);
        const QString originalId = Media::storeBlob(demo, person, original, QStringLiteral("image/jpeg"));
        const QString croppedId = Media::storeBlob(demo, person, Media::profileCropJpeg(original), QStringLiteral("image/jpeg"));
        // Both pictures are stored before the person refers to them, and the record keeps the
        // original beside the crop.
        person.put(Person::recordType, person.userId(), Person::croppedPhoto(croppedId, originalId));
    }
    demo.flush();
    // Those who sign forms drew their signature once on their profile: the documents show it.
    // Hans has none yet, so that drawing it at the first signing can be tried.
    for (const Person& who : Lookups::people(demo.records())) {
        // This loop goes over all stored people, so the relief crew and large staff get a
        // signature although they have no photo.
        if (who.username() == u"otto.other" || who.username() == u"ivo.software" || who.username() == u"hans.rescuer") continue;
        const Author self = demo.asUser(who.id());
        const QByteArray png = Media::signaturePng(who.fullName(), static_cast<quint32>(qHash(who.id())));
        self.put(Person::recordType, who.id(), {{"signature", toJson(Media::storeBlob(demo, self, png, QStringLiteral("image/png")))}});
    }
    demo.flush();

    int index = 0;
    for (const PeopleDetailsArea::DetailsDef& d : PeopleDetailsArea::details) {
        const QString userId = demo.userId(d.username);
        const std::optional<Person> who = Lookups::person(demo.records(), userId);
        // Stops the seeding with a clear message when a details row has no person behind it, for
        // example because its username was mistyped.
        if (!who) throw SeedError(std::string("The demo has no person ") + d.username + " for a card");
        const std::string_view username = d.username;
        const bool woman = PeopleDetailsArea::isWoman(username);
        const QDate birth = QDate::fromString(QString::fromLatin1(d.birthDate), Qt::ISODate);
        // Cards of ten years, issued in turn over the last years; the second one expires soon.
        const QDate expiry = index == 1 ? demo.today.addDays(40) : demo.today.addDays(400 + 290 * index);
        // Row 0 expires in 400 days, row 1 in 40 and row 8, the last, in 2720, so each issue date
        // lies in the past. From a thirteenth row on, the expiry would be more than ten years away
        // and the card issued in the future.
        const QDate issued = expiry.addYears(-10);
        CardPictures::Holder holder;
        holder.surname = CodiceFiscale::normalize(who->lastName());
        holder.names = CodiceFiscale::normalize(who->firstName());
        holder.birthPlace = cardsPlaceOnCard(d.birthPlace);
        holder.birthDate = birth.toString(QStringLiteral("dd.MM.yyyy"));
        holder.sex = woman ? QStringLiteral("F") : QStringLiteral("M");
        // Two letters, five digits and two letters make the nine characters that cardsZone counts
        // on: row 0 gives CA41027DR, row 1 CA44208BK.
        holder.number = QStringLiteral("CA%1%2").arg(41027 + index * 3181, 5, 10, QLatin1Char('0')).arg(QLatin1String(index % 2 ? "BK" : "DR"));
        holder.issued = issued.toString(QStringLiteral("dd.MM.yyyy"));
        holder.expiry = expiry.toString(QStringLiteral("dd.MM.yyyy"));
        holder.can = QString::number(318204 + index * 7919);
        // Computed from the stored person, so the gender and birth written by peopleDetails must
        // be in the records by now. It can come out empty, and then no health card is made further
        // down.
        holder.taxCode = CodiceFiscale::taxCodeOf(*who);
        // Comes last because it repeats the number, sex and names set above; changing one of them
        // afterwards would leave the zone at odds with the printed front.
        holder.zone = cardsZone(holder.number, birth, holder.sex, expiry, holder.surname, holder.names);
        const bool complete = username != "hans.rescuer";
        // The card pictures and number go straight into the database through IdCards, not through
        // the person's own record as the profile photo does. One call covers all the parts of a
        // person's card.
        demo.withDatabase([&](LockedDb& db) {
            const std::string id = userId.toStdString();
            IdCards::storePhoto(db, id, "front", Media::photoJpeg(CardPictures::electronicFront(holder)).toStdString());
            if (complete) {
                IdCards::storePhoto(db, id, "rear", Media::photoJpeg(CardPictures::electronicBack(holder)).toStdString());
                IdCards::storeNumber(db, id, holder.number.toStdString());
            }
            if (!holder.taxCode.isEmpty())
                IdCards::storePhoto(db, id, "health", Media::photoJpeg(CardPictures::healthCard(holder)).toStdString());
        });
        // Moves on for each row, also for the incomplete card, so that numbers and expiry dates
        // stay tied to the position in the table.
        ++index;
    }
}

} // namespace DevServer::Demo
