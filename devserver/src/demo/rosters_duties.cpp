// The activities of the bases and their rosters, planned by the office: a week back and three
// weeks ahead (five years back in the large company).

#include "demo/demo_areas.h"

#include "model/roster.h"

#include <algorithm>

namespace DevServer::Demo {

namespace RosterArea {

// Crew seats of the roster team and the user roles that fill them.
struct SeatDef {
    const char* slot;
    std::initializer_list<const char*> roles;
};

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
    bool night;
    std::initializer_list<const char*> crew;
    std::initializer_list<const char*> teamSlots;
};

const ActivityDef activities[] = {
    {"act-hems-north", "HEMS", "base-north", "heli-a", true, {"commander", "copilot", "tcm", "doctor", "nurse"},
     {"captain", "copilot", "technician", "medic", "nurse"}},
    {"act-hems-lake", "HEMS", "base-lake", "heli-b", false, {"commander", "tcm", "doctor"}, {"captain", "technician", "medic"}},
    {"act-rescue-pass", "Mountain rescue", "base-pass", "heli-c", false, {"commander", "alpine_rescuer", "nurse"},
     {"captain", "alpine_rescuer", "nurse"}},
};

Json shiftTimes(bool night)
{
    JsonObject times;
    times["day"] = JsonObject{{"start", "07:00"}, {"end", "19:00"}};
    if (night) times["night"] = JsonObject{{"start", "19:00"}, {"end", "07:00"}};
    return times;
}

// Who can sit in a seat at a base: the base's own people first, else anyone with the role.
std::vector<QString> pool(const RecordLookup& records, const QString& baseId, std::initializer_list<const char*> roles)
{
    const QList<Person> people = Lookups::people(records);
    std::vector<QString> own;
    std::vector<QString> anyone;
    for (const char* role : roles)
        for (const Person& person : people)
            if (person.record().strings("roles").contains(QLatin1String(role)))
                (person.homeBaseId() == baseId ? own : anyone).push_back(person.id());
    return own.empty() ? anyone : own;
}

} // namespace RosterArea

void rostersAndDuties(Context& demo)
{
    using namespace RosterArea;
    const Author office = demo.as("olga.office");
    int order = 0;
    for (const ActivityDef& activity : activities) {
        JsonArray roles;
        for (const char* role : activity.crew) roles.emplace_back(role);
        office.put(QStringLiteral("activity"), demoId(activity.key),
                   {{"name", activity.name},
                    {"baseId", toJson(demoId(activity.base))},
                    {"operation", "HEMS"},
                    {"category", "hems"},
                    {"roles", roles},
                    {"shifts", activity.night ? texts({"day", "night"}) : texts({"day"})},
                    {"shiftTimes", shiftTimes(activity.night)},
                    {"order", order++}});
    }

    const int firstDay = demo.large() ? -5 * 365 : -7;
    for (const ActivityDef& activity : activities) {
        const QString activityId = demoId(activity.key);
        const QString baseId = demoId(activity.base);
        std::vector<std::vector<QString>> pools;
        for (const char* slot : activity.teamSlots) {
            const auto seat = std::find_if(std::begin(seats), std::end(seats),
                                           [slot](const SeatDef& s) { return std::string_view(s.slot) == slot; });
            pools.push_back(seat == std::end(seats) ? std::vector<QString>() : pool(demo.records(), baseId, seat->roles));
        }
        const std::vector<const char*> shifts =
            activity.night ? std::vector<const char*>{"day", "night"} : std::vector<const char*>{"day"};
        for (int day = firstDay; day <= 23; ++day) {
            const QString date = isoDate(demo.today.addDays(day));
            for (std::size_t shift = 0; shift < shifts.size(); ++shift) {
                FieldChanges fields{{"baseId", toJson(baseId)},
                                    {"activityId", toJson(activityId)},
                                    {"date", toJson(date)},
                                    {"shift", shifts[shift]},
                                    {"helicopterId", toJson(demoId(activity.heli))}};
                std::vector<QString> taken;
                std::size_t slot = 0;
                for (const char* slotKey : activity.teamSlots) {
                    const std::vector<QString>& candidates = pools[slot++];
                    for (std::size_t i = 0; i < candidates.size(); ++i) {
                        const QString& person =
                            candidates[(static_cast<std::size_t>(day - firstDay) + shift + i) % candidates.size()];
                        if (std::find(taken.begin(), taken.end(), person) != taken.end()) continue;
                        taken.push_back(person);
                        fields.set("p." + person, true);
                        fields.set(QStringLiteral("team.") + slotKey, toJson(person));
                        break;
                    }
                }
                office.put(Roster::recordType, Ids::roster(activityId, date, shifts[shift]), fields);
            }
        }
    }
}

} // namespace DevServer::Demo
