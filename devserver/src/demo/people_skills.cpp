// People of every role. The company's first account, its creator's, is the one the server is
// set up with; the creator adds the other administrator and the office, and the office adds
// everyone else.

#include "demo/demo_areas.h"

namespace DevServer::Demo {

namespace PeopleArea {

struct PersonDef {
    const char* username;
    const char* first;
    const char* last;
    const char* role;
    const char* base;
    const char* category;
};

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
};

QString emailOf(const PersonDef& person)
{
    return QString::fromLatin1(person.username) + QStringLiteral("@demo.brenvalda.example");
}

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
    if (std::string_view(person.category) == "flightCrew" || std::string_view(person.category) == "medical") {
        fields.set("weight", 70 + (index % 7) * 3);
        fields.set("aircraftTypes", texts({"AW169", "AW139"}));
    }
    return fields;
}

} // namespace PeopleArea

void peopleAndSkills(Context& demo)
{
    using namespace PeopleArea;
    // The creator's account is the server's, made when it was set up; only a creator gives the
    // administrators' roles, and the creator adds the office, which adds everyone else.
    const auto writer = [](const PersonDef& p) -> std::string_view {
        const std::string_view role = p.role;
        if (role == "creator") return {};
        return role == "softwareSpecialist" || role == "secretary" ? "ada.creator" : "olga.office";
    };
    for (const std::string_view by : {std::string_view(), std::string_view("ada.creator"), std::string_view("olga.office")})
        for (int i = 0; i < int(std::size(people)); ++i) {
            if (writer(people[i]) != by) continue;
            const QString id = demoId(people[i].username);
            if (by.empty()) demo.writeAsServer(Person::recordType, id, recordOf(people[i], i));
            else demo.as(by).put(Person::recordType, id, recordOf(people[i], i));
        }
    for (const PersonDef& person : people) demo.addLogin(demoId(person.username));
}

} // namespace DevServer::Demo
