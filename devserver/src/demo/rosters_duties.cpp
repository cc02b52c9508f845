// The activities of the bases with their forms and duty tasks, and what the office plans of
// people: rosters, team rosters, day states, roster events and labels, trips and stays, the
// planner's draft. Then the duties the crews started from the rosters: finished on the days
// before, open today, so every crew member rostered today has a duty. Eight weeks back and
// three weeks ahead; five years back in the large company.

#include "demo/demo_areas.h"
#include "demo/demo_calendar.h"

#include "duty/duty_start.h"
#include "duty/duty_tasks.h"
#include "duty/generic_mission.h"
#include "http/server_clock.h"
#include "model/day_status.h"
#include "model/roster.h"
#include "model/settings.h"
#include "roster/roster_autoplan.h"
#include "roster/roster_category.h"
#include "roster/roster_events.h"
#include "roster/roster_moves.h"
#include "roster/roster_planner.h"
#include "roster/roster_rules.h"
#include "store/server_records.h"
#include "store/store_lookup.h"
#include "travel/paycheck_cost.h"
#include "travel/stay.h"
#include "travel/travel.h"
#include "travel/travel_days.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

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
    QString key;
    QString name;
    QString baseId;
    QString heliId;
    bool night;
    bool rescue;
    QStringList crew;
    QStringList teamSlots;
};

const QStringList hemsForms{"start_end_duty", "prepost_checklist", "ofp", "meteo", "loadsheet", "atl", "scheda_operativa"};
const QStringList rescueForms{"prepost_checklist", "ofp", "meteo", "loadsheet", "atl", "alpine_report", "refuelling"};

ActivityDef hems(const QString& key, const QString& baseId, const QString& heliId, bool night, bool fullCrew)
{
    return fullCrew ? ActivityDef{key, "HEMS", baseId, heliId, night, false, {"commander", "copilot", "tcm", "doctor", "nurse"},
                                  {"captain", "copilot", "technician", "medic", "nurse"}}
                    : ActivityDef{key, "HEMS", baseId, heliId, night, false, {"commander", "tcm", "doctor"}, {"captain", "technician", "medic"}};
}

ActivityDef rescue(const QString& key, const QString& baseId, const QString& heliId)
{
    return {key, "Mountain rescue", baseId, heliId, false, true, {"commander", "tcm", "alpine_rescuer", "nurse"},
            {"captain", "technician", "alpine_rescuer", "nurse"}};
}

std::vector<ActivityDef> activityDefs(const Context& demo)
{
    std::vector<ActivityDef> out{hems("act-hems-north", demoId("base-north"), demoId("heli-a"), true, true),
                                 hems("act-hems-lake", demoId("base-lake"), demoId("heli-b"), false, false),
                                 rescue("act-rescue-pass", demoId("base-pass"), demoId("heli-c"))};
    if (!demo.large()) return out;
    // The large company's further bases: a HEMS activity with the first helicopter based there,
    // every third one a rescue activity.
    QSet<QString> known;
    for (const ActivityDef& def : out) known.insert(def.baseId);
    const QList<Helicopter> helicopters = Lookups::helicopters(demo.records());
    int n = 0;
    for (const Base& base : Lookups::bases(demo.records())) {
        if (known.contains(base.id())) continue;
        const auto heli = std::find_if(helicopters.begin(), helicopters.end(),
                                       [&base](const Helicopter& h) { return h.record().str("baseId") == base.id(); });
        if (heli == helicopters.end()) continue;
        const QString key = QStringLiteral("act-large-") + base.id();
        out.push_back(++n % 3 == 0 ? rescue(key, base.id(), heli->id()) : hems(key, base.id(), heli->id(), n % 3 == 1, n % 3 == 1));
    }
    return out;
}

// Who works today, as the README names them: activity, shift, seat and person.
struct TodaysSeat {
    const char* activity;
    int shift;
    const char* slot;
    const char* username;
};
const TodaysSeat todaysSeats[] = {
    {"act-hems-north", 0, "captain", "anna.pilot"},     {"act-hems-north", 0, "copilot", "paul.copilot"},
    {"act-hems-north", 0, "technician", "tom.tcm"},     {"act-hems-north", 0, "medic", "dora.doctor"},
    {"act-hems-north", 0, "nurse", "carla.nurse"},      {"act-hems-north", 1, "captain", "marco.pilot"},
    {"act-hems-north", 1, "copilot", "sara.pilot"},     {"act-hems-north", 1, "technician", "nina.tcm"},
    {"act-hems-lake", 0, "captain", "lena.pilot"},      {"act-hems-lake", 0, "technician", "ben.tcm"},
    {"act-hems-lake", 0, "medic", "luca.doctor"},       {"act-rescue-pass", 0, "captain", "jonas.pilot"},
    {"act-rescue-pass", 0, "alpine_rescuer", "hans.rescuer"}, {"act-rescue-pass", 0, "nurse", "emma.nurse"},
};

// The line's own pilot, whom the line services roster on the line helicopter.
const QStringList lineCrew{"nico.pilot"};

// What each crew does around a duty: role key, phase, text.
struct TaskDef {
    const char* role;
    DutyPhase phase;
    const char* text;
};

const TaskDef dutyTasks[] = {
    {"all", DutyPhase::before, "Check the duty phone, radio and pager"},
    {"commander", DutyPhase::before, "Read the weather briefing and the NOTAMs"},
    {"commander", DutyPhase::before, "Accept the helicopter in the technical log"},
    {"tcm", DutyPhase::before, "Daily inspection of the hoist and the rescue gear"},
    {"doctor", DutyPhase::before, "Check the drugs, the monitor and the oxygen"},
    {"nurse", DutyPhase::before, "Restock the medical bags"},
    {"all", DutyPhase::during, "Log every mission in the mission sheet"},
    {"commander", DutyPhase::after, "Sign the technical log and the OFP"},
    {"tcm", DutyPhase::after, "Refuel and clean the cabin"},
    {"doctor", DutyPhase::after, "Sign the medical sheets"},
};

Json shiftTimes(bool night)
{
    JsonObject times;
    times["day"] = JsonObject{{"start", "07:00"}, {"end", "19:00"}};
    if (night) times["night"] = JsonObject{{"start", "19:00"}, {"end", "07:00"}};
    return times;
}

QString usernameOf(const Person& person) { return person.username(); }

// Who can sit in a seat at a base: the base's own people first, then everyone else with the role.
struct SeatPool {
    std::vector<QString> own;
    std::vector<QString> others;
};

SeatPool pool(const QList<Person>& people, const QString& baseId, std::initializer_list<const char*> roles)
{
    SeatPool out;
    QSet<QString> seen;
    for (const char* role : roles)
        for (const Person& person : people)
            if (person.record().strings("roles").contains(QLatin1String(role)) && !seen.contains(person.id()) &&
                !lineCrew.contains(usernameOf(person))) {
                seen.insert(person.id());
                (person.homeBaseId() == baseId ? out.own : out.others).push_back(person.id());
            }
    return out;
}

using Calendar::firstDay;
using Calendar::lastDay;

std::size_t positive(int n, std::size_t size) { return static_cast<std::size_t>(((n % int(size)) + int(size)) % int(size)); }

void writeActivities(Context& demo, const std::vector<ActivityDef>& defs)
{
    const Author office = demo.as("olga.office");
    int order = 0;
    for (const ActivityDef& activity : defs) {
        FieldChanges fields{{"name", toJson(activity.name)},
                            {"baseId", toJson(activity.baseId)},
                            {"operation", activity.rescue ? "Mountain rescue" : "HEMS"},
                            {"category", "hems"},
                            {"roles", toJson(activity.crew)},
                            {"shifts", activity.night ? texts({"day", "night"}) : texts({"day"})},
                            {"shiftTimes", shiftTimes(activity.night)},
                            {"forms", toJson(activity.rescue ? rescueForms : hemsForms)},
                            {"lidStart", 1},
                            {"hho", activity.rescue},
                            {"ocReport", !activity.rescue},
                            {"order", order++}};
        // Stable task ids, in the order they were set up.
        std::int64_t micros = QDateTime(QDate(2024, 1, 8), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
        for (const TaskDef& task : dutyTasks) {
            const QString role = QString::fromLatin1(task.role);
            if (role != u"all" && !activity.crew.contains(role)) continue;
            fields.set(DutyTasks::key(role, task.phase, DutyTasks::newIdAt(micros += 1000)), QString::fromUtf8(task.text));
        }
        office.put(QStringLiteral("activity"), demoId(activity.key.toStdString()), fields);
    }
    // The activities the missions tied to no base point to, under their reserved ids; inactive,
    // so that no base, roster or activity menu lists them.
    for (GenericMission kind : allGenericMissions)
        office.put(QStringLiteral("activity"), activityId(kind),
                   {{"name", toJson(label(kind))},
                    {"baseId", toJson(QString())},
                    {"roles", texts({"commander", "copilot", "tcm"})},
                    {"shifts", texts({"day"})},
                    {"forms", texts({"ofp", "loadsheet"})},
                    {"active", false}});
}

// The trips of the crews: to other bases, to the simulator and to a course.
struct TripDef {
    const char* key;
    const char* person;
    int day;
    int days;
    const char* from;
    const char* to;
    const char* toPlace;
    const char* means;
    const char* status;
    bool booked;
    const char* hotel;
};
const TripDef trips[] = {
    {"trip-sim-lena", "lena.pilot", 12, 3, "base-lake", nullptr, "Simulator centre Verona", "train", "accepted", true, "hotel-sim"},
    {"trip-jonas-north", "jonas.pilot", -12, 4, "base-pass", "base-north", nullptr, "company_car", "accepted", true, "hotel-alpenrose"},
    {"trip-sim-marco", "marco.pilot", 26, 2, "base-north", nullptr, "Simulator centre Verona", "train", "accepted", false, nullptr},
    {"trip-carla-course", "carla.nurse", 18, 1, "base-north", nullptr, "Hospital Innsbruck", "own_car", "proposed", false, nullptr},
    {"trip-ben-lake", "ben.tcm", -30, 2, "base-lake", "base-north", nullptr, "company_car", "denied", false, nullptr},
};

// The crews' simulator sessions, in days from today, on the simulator trips above: a simulator
// day counts as duty under the roster rules.
const struct HangarDay {
    const char* person;
    int day;
    const char* simulator;
} hangarDays[] = {{"lena.pilot", 13, "sim-aw139"}, {"marco.pilot", 26, "sim-aw169"}};

// A classroom course of the northern base for two people named on it, and the self-paced
// course the technicians take online by its day.
constexpr int crmCourseDay = 10;
constexpr const char* crmCoursePeople[] = {"hans.rescuer", "paul.copilot"};
constexpr int smsCourseDay = 16;

// Hours of their own that the seat of a day shift keeps, in days from today.
const struct OwnHours {
    int day;
    const char* activity;
    const char* slot;
    const char* hours;
} ownHours[] = {{1, "act-hems-north", "medic", "-16:00"}, {3, "act-hems-lake", "technician", "09:30-"}};

// The days of each person's accepted trips, in days from today: the person is away, and
// travelling is no rest.
QHash<QString, QSet<int>> travelDays(Context& demo)
{
    QHash<QString, QSet<int>> out;
    for (const TripDef& t : trips)
        if (std::string_view(t.status) == "accepted")
            for (int day = t.day; day < t.day + t.days; ++day) out[demo.userId(t.person)].insert(day);
    return out;
}

// Each person's days on the roster as the seats are filled, to keep the company's roster rules:
// one shift a day, no day shift after a night, the most duty days in a row, the rest owed after
// a run of duty days. Days are counted from the first day of the rosters.
class RosterRota {
public:
    // Duty days in a row after which somebody else takes the seat when somebody can.
    static constexpr int longRun = 4;

    RosterRota(int days, QList<RosterRule> rules) : days_(days), rules_(std::move(rules)) {}

    void block(const QString& person, int day)
    {
        if (day >= 0 && day < days_) of(person).away[std::size_t(day)] = true;
    }
    bool free(const QString& person, int day) const
    {
        const auto it = people_.constFind(person);
        return it == people_.cend() || (it->shift[std::size_t(day)] < 0 && !it->away[std::size_t(day)]);
    }
    // Whether the person may stand this shift given what is filled so far and the rules.
    bool fits(const Person& person, int day, int shift)
    {
        if (!free(person.id(), day)) return false;
        Days& d = of(person.id());
        if (shift == 0 && day > 0 && d.shift[std::size_t(day - 1)] == 1) return false;
        if (shift == 1 && day + 1 < days_ && d.shift[std::size_t(day + 1)] == 0) return false;
        d.shift[std::size_t(day)] = shift;
        bool ok = true;
        for (const RosterRule& rule : rules_)
            if (rule.active && rule.appliesTo(person) && !keeps(rule, d, day)) ok = false;
        d.shift[std::size_t(day)] = -1;
        return ok;
    }
    void take(const QString& person, int day, int shift) { of(person).shift[std::size_t(day)] = shift; }
    // Who goes first for a seat: the shortest run of duty days up to the day (so that the
    // longest one rests), then the fewest duty days in the fortnight before it.
    int load(const QString& person, int day) const
    {
        const auto it = people_.constFind(person);
        if (it == people_.cend()) return 0;
        int run = 0;
        while (day - run - 1 >= 0 && it->shift[std::size_t(day - run - 1)] >= 0) ++run;
        int n = 0;
        for (int i = std::max(0, day - 14); i < day; ++i) n += it->shift[std::size_t(i)] >= 0 ? 1 : 0;
        return run * 100 + n;
    }

private:
    struct Days {
        std::vector<int> shift;  // -1: none, 0: day, 1: night
        std::vector<bool> away;
    };
    Days& of(const QString& person)
    {
        auto it = people_.find(person);
        if (it == people_.end()) it = people_.insert(person, {std::vector<int>(std::size_t(days_), -1), std::vector<bool>(std::size_t(days_))});
        return *it;
    }
    bool duty(const Days& d, int i) const { return i >= 0 && i < days_ && d.shift[std::size_t(i)] >= 0; }
    // The run of duty days around the day and the runs before and after it keep the rule.
    bool keeps(const RosterRule& rule, const Days& d, int day) const
    {
        int first = day, last = day;
        while (duty(d, first - 1)) --first;
        while (duty(d, last + 1)) ++last;
        if (rule.kind == RosterRuleKind::maxInARow) return last - first + 1 <= int(rule.number.toDouble());
        const auto owed = [&](int runLength) { return int(std::ceil(runLength * rule.number.toDouble() - 1e-9)); };
        // Rest days from a day on up to the next duty day; none reached counts as enough.
        const auto restAfter = [&](int from, int* next) {
            int rest = 0;
            for (int i = from; i < days_; ++i) {
                if (duty(d, i)) {
                    *next = i;
                    return rest;
                }
                if (!d.away[std::size_t(i)]) ++rest;
            }
            *next = -1;
            return rest;
        };
        int next = -1;
        const int restAfterRun = restAfter(last + 1, &next);
        if (next >= 0 && restAfterRun < owed(last - first + 1)) return false;
        int before = first - 1;
        while (before >= 0 && !duty(d, before)) --before;
        if (before < 0) return true;
        int previousFirst = before;
        while (duty(d, previousFirst - 1)) --previousFirst;
        int reached = -1;
        return restAfter(before + 1, &reached) >= owed(before - previousFirst + 1);
    }

    int days_;
    QList<RosterRule> rules_;
    QHash<QString, Days> people_;
};

// One roster per activity, date and shift. Today's seats go to the people the README names;
// then, day by day, every seat to the first of its pool (the base's own people first, in turn)
// who fits the rules. A seat nobody fits stays empty.
void writeRosters(Context& demo, const std::vector<ActivityDef>& defs)
{
    const Author office = demo.as("olga.office");
    const QList<Person> people = Lookups::people(demo.records());
    QHash<QString, Person> byId;
    for (const Person& p : people) byId.insert(p.id(), p);
    std::vector<std::vector<SeatPool>> pools;
    for (const ActivityDef& activity : defs) {
        auto& activityPools = pools.emplace_back();
        for (const QString& slot : activity.teamSlots) {
            const auto seat = std::find_if(std::begin(seats), std::end(seats), [&slot](const SeatDef& s) { return slot == QLatin1String(s.slot); });
            activityPools.push_back(seat == std::end(seats) ? SeatPool{} : pool(people, activity.baseId, seat->roles));
        }
    }
    const int first = firstDay(demo);
    const int span = lastDay - first + 1;
    RosterRota rota(span, RosterRuleLookups::rosterRules(demo.records()));
    const QHash<QString, QSet<int>> away = travelDays(demo);
    for (auto it = away.cbegin(); it != away.cend(); ++it)
        for (const int day : *it) rota.block(it.key(), day - first);
    // The days people asked to have off, and those on a course, go to nobody's seat.
    for (const Person& p : people) {
        const OperationalPrefs wishes(p);
        for (const QSet<QString>& days : {wishes.mustOff(), wishes.preferOff()})
            for (const QString& iso : days)
                if (const auto day = tryParseIsoDay(iso); day && *day > demo.today) rota.block(p.id(), int(demo.today.daysTo(*day)) - first);
    }
    for (const char* name : crmCoursePeople) rota.block(demo.userId(name), crmCourseDay - first);
    for (const HangarDay& h : hangarDays)
        if (h.day - first < span) rota.take(demo.userId(h.person), h.day - first, 0);

    // team[day][shift][activity][slot]
    std::vector<std::array<std::vector<std::vector<QString>>, 2>> team(static_cast<std::size_t>(span));
    for (auto& day : team)
        for (int shift = 0; shift < 2; ++shift) {
            day[std::size_t(shift)].resize(defs.size());
            for (std::size_t a = 0; a < defs.size(); ++a) day[std::size_t(shift)][a].resize(std::size_t(defs[a].teamSlots.size()));
        }
    const int today = -first;
    for (const TodaysSeat& seat : todaysSeats) {
        const auto def = std::find_if(defs.begin(), defs.end(), [&seat](const ActivityDef& d) { return d.key == QLatin1String(seat.activity); });
        if (def == defs.end()) continue;
        const qsizetype slot = def->teamSlots.indexOf(QLatin1String(seat.slot));
        const QString person = demo.userId(seat.username);
        if (slot < 0 || !byId.contains(person)) continue;
        rota.take(person, today, seat.shift);
        team[std::size_t(today)][std::size_t(seat.shift)][std::size_t(def - defs.begin())][std::size_t(slot)] = person;
    }
    for (int day = 0; day < span; ++day)
        for (int shift = 0; shift < 2; ++shift)
            for (std::size_t a = 0; a < defs.size(); ++a) {
                if (shift == 1 && !defs[a].night) continue;
                for (std::size_t slot = 0; slot < std::size_t(defs[a].teamSlots.size()); ++slot) {
                    QString& seated = team[std::size_t(day)][std::size_t(shift)][a][slot];
                    if (!seated.isEmpty()) continue;
                    // Of those who fit, who worked least lately (in turn on a tie), so that rest
                    // days spread instead of falling on one day for all; a long run goes on only
                    // when nobody else can take the seat.
                    for (const int cap : {RosterRota::longRun, std::numeric_limits<int>::max()}) {
                        for (const std::vector<QString>* group : {&pools[a][slot].own, &pools[a][slot].others}) {
                            int least = std::numeric_limits<int>::max();
                            for (std::size_t i = 0; i < group->size(); ++i) {
                                const QString& person = (*group)[positive(day + int(i), group->size())];
                                const auto found = byId.constFind(person);
                                const int load = rota.load(person, day);
                                if (found == byId.cend() || load >= least || load / 100 >= cap || !rota.fits(*found, day, shift)) continue;
                                least = load;
                                seated = person;
                            }
                            if (!seated.isEmpty()) break;
                        }
                        if (!seated.isEmpty()) break;
                    }
                    if (!seated.isEmpty()) rota.take(seated, day, shift);
                }
            }

    for (int day = 0; day < span; ++day) {
        const QString date = isoDate(demo.today.addDays(first + day));
        for (int shift = 0; shift < 2; ++shift)
            for (std::size_t a = 0; a < defs.size(); ++a) {
                const ActivityDef& activity = defs[a];
                if (shift == 1 && !activity.night) continue;
                const QString activityId = demoId(activity.key.toStdString());
                const QString shiftKey = shift == 0 ? QStringLiteral("day") : QStringLiteral("night");
                FieldChanges fields{{"baseId", toJson(activity.baseId)},
                                    {"activityId", toJson(activityId)},
                                    {"date", toJson(date)},
                                    {"shift", toJson(shiftKey)},
                                    {"helicopterId", toJson(activity.heliId)}};
                if (first + day == Calendar::lakeDamperDay && activity.key == u"act-hems-lake") fields.set("helicopterId", toJson(demoId("heli-d")));
                // Today's crew of the northern base fly a saved route, shown as the route of the day.
                if (first + day == 0 && activity.key == u"act-hems-north") fields.set("routeId", toJson(QStringLiteral("presetRoute:line-fenice")));
                const std::vector<QString>& seated = team[std::size_t(day)][std::size_t(shift)][a];
                for (std::size_t slot = 0; slot < seated.size(); ++slot) {
                    if (seated[slot].isEmpty()) continue;
                    fields.set("p." + seated[slot], true);
                    fields.set("team." + activity.teamSlots[int(slot)], toJson(seated[slot]));
                    // A few crew members keep hours of their own on a shift.
                    for (const OwnHours& own : ownHours)
                        if (first + day == own.day && shift == 0 && activity.key == QLatin1String(own.activity)
                            && activity.teamSlots[int(slot)] == QLatin1String(own.slot))
                            fields.set(RosterPersonTimes::timeKey(seated[slot]), QString::fromLatin1(own.hours));
                    // The first of the team carries the base phone, as painting a shift gives it.
                    if (!fields.contains(u"phoneUserId")) fields.set("phoneUserId", toJson(seated[slot]));
                }
                office.put(Roster::recordType, Ids::roster(activityId, date, shiftKey), fields);
            }
    }
}

// The office and the technicians work by team rosters of their base on weekdays; the
// technicians on Saturdays too.
void writeTeamRosters(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QList<Person> people = Lookups::people(demo.records());
    const int from = firstDay(demo);
    for (int day = from; day <= lastDay; ++day) {
        const QDate date = demo.today.addDays(day);
        const QString iso = isoDate(date);
        std::map<QString, FieldChanges> rosters;
        for (const Person& person : people) {
            const QList<RosterCategory> categories = PersonRosterCategories::rosterCategories(person);
            for (RosterCategory category : {RosterCategory::office, RosterCategory::maintenance}) {
                if (!categories.contains(category) || person.homeBaseId().isEmpty()) continue;
                const bool works = date.dayOfWeek() <= 5 || (category == RosterCategory::maintenance && date.dayOfWeek() == 6);
                if (!works) continue;
                const QString id = TeamRoster::id(category, person.homeBaseId(), iso);
                auto [it, added] = rosters.try_emplace(id);
                if (added) it->second = TeamRoster::keyFields(category, person.homeBaseId(), iso);
                it->second.set("p." + person.id(), true);
            }
        }
        for (const auto& [id, fields] : rosters) office.put(TeamRoster::recordType, id, fields);
    }
}

// Days off and standby of the crews between their shifts, and helicopters in maintenance.
void writeDayStates(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QList<Person> people = Lookups::people(demo.records());
    const int from = firstDay(demo);
    for (int day = from; day <= lastDay; ++day) {
        const QString iso = isoDate(demo.today.addDays(day));
        DayStatus::States states;
        QSet<QString> standbyBases;
        for (const Person& person : people) {
            const QList<RosterCategory> categories = PersonRosterCategories::rosterCategories(person);
            if (!categories.contains(RosterCategory::flightCrew) && !categories.contains(RosterCategory::medical)) continue;
            if (!Lookups::rostersOf(demo.records(), person.id(), iso).isEmpty()) continue;
            // The line's pilot flies today's line (the line services roster him).
            if (day == 0 && lineCrew.contains(usernameOf(person))) continue;
            // One standby a base a day, the others of the day off every other day.
            if (!standbyBases.contains(person.homeBaseId())) {
                standbyBases.insert(person.homeBaseId());
                states.append({person.id(), DayState::standby});
            } else if ((day + int(qHash(person.id()) % 2)) % 2 == 0) {
                states.append({person.id(), DayState::off});
            }
        }
        if (states.isEmpty()) continue;
        FieldChanges fields = DayStatus::fields(iso, states);
        // The spare helicopter of North Valley goes through its 600-hour check.
        if (day >= -10 && day <= -6) fields.set("h." + demoId("heli-d"), true);
        if (day == Calendar::lakeDamperDay) fields.set("h." + demoId("heli-b"), true);
        office.put(DayStatus::recordType, Ids::dayStatus(iso), fields);
    }
}

void writeLabelsAndEvents(Context& demo)
{
    const Author office = demo.as("olga.office");
    const struct {
        const char* key;
        const char* name;
        quint32 color;
    } labels[] = {{"medical-check", "Medical check", 0xff2e7d32},
                  {"hoist-training", "Hoist training", 0xffef6c00},
                  {"office-day", "Office day", 0xff5c6bc0}};
    for (const auto& label : labels)
        office.put(RosterLabel::recordType, RosterLabel::recordId(demoId(label.key)),
                   {{"name", label.name}, {"color", static_cast<std::int64_t>(label.color)}});

    const QList<Person> people = Lookups::people(demo.records());
    const auto crewOf = [&people](const char* category) {
        QStringList ids;
        for (const Person& p : people)
            if (PersonRosterCategories::rosterCategories(p).contains(*tryParseRosterCategory(QString::fromLatin1(category)))) ids << p.id();
        return ids;
    };
    // A crew meeting on the first Tuesday of each month, the medical checks and the hoist
    // training of the rescue crews.
    const int months = demo.large() ? 60 : 3;
    for (int m = -months + 1; m <= 1; ++m) {
        QDate first = QDate(demo.today.year(), demo.today.month(), 1).addMonths(m);
        while (first.dayOfWeek() != 2) first = first.addDays(1);
        const QString date = isoDate(first);
        FieldChanges meeting = RosterEvent::keyFields(QStringLiteral("meeting"), date);
        meeting.set("note", QStringLiteral("Crew meeting: season briefing and safety review"));
        for (const QString& id : crewOf("flightCrew")) meeting.set("p." + id, true);
        office.put(RosterEvent::recordType, RosterEvent::id(QStringLiteral("meeting"), date), meeting);

        const QString hoist = RosterEventKind::label(demoId("hoist-training"));
        const QString hoistDate = isoDate(first.addDays(7));
        FieldChanges training = RosterEvent::keyFields(hoist, hoistDate);
        training.set("note", QStringLiteral("Hoist cycles with the rescue team at the training tower"));
        for (const char* name : {"jonas.pilot", "hans.rescuer", "nina.tcm"})
            if (const QString id = demoId(name); Lookups::person(demo.records(), id)) training.set("p." + id, true);
        office.put(RosterEvent::recordType, RosterEvent::id(hoist, hoistDate), training);
    }
    const QString medical = RosterEventKind::label(demoId("medical-check"));
    const QString checkDate = isoDate(demo.today.addDays(9));
    FieldChanges check = RosterEvent::keyFields(medical, checkDate);
    check.set("note", QStringLiteral("Class 1 medical renewal at the aeromedical centre"));
    for (const char* name : {"marco.pilot", "lena.pilot"}) check.set("p." + demoId(name), true);
    office.put(RosterEvent::recordType, RosterEvent::id(medical, checkDate), check);

    for (const HangarDay& h : hangarDays) {
        const QString kind = RosterEventKind::simulator(demoId(h.simulator));
        const QString date = isoDate(demo.today.addDays(h.day));
        FieldChanges session = RosterEvent::keyFields(kind, date);
        session.set("time", QStringLiteral("08:00–12:00"));
        session.set("note", QStringLiteral("Recurrent training: engine failures and Category A profiles"));
        session.set("p." + demoId(h.person), true);
        office.put(RosterEvent::recordType, RosterEvent::id(kind, date), session);
    }
    const QString crm = QStringLiteral("course:crm");
    const QString crmDate = isoDate(demo.today.addDays(crmCourseDay));
    FieldChanges classroom = RosterEvent::keyFields(crm, crmDate);
    classroom.set("time", QStringLiteral("09:00"));
    for (const char* name : crmCoursePeople) classroom.set("p." + demoId(name), true);
    office.put(RosterEvent::recordType, RosterEvent::id(crm, crmDate), classroom);
    const QString sms = QStringLiteral("course:sms");
    const QString smsDate = isoDate(demo.today.addDays(smsCourseDay));
    FieldChanges online = RosterEvent::keyFields(sms, smsDate);
    online.set("groups", JsonArray{toJson(QStringLiteral("cat:") + key(RosterCategory::maintenance))});
    office.put(RosterEvent::recordType, RosterEvent::id(sms, smsDate), online);
}

// Places to stay near the bases, trips of the crews between bases and to the simulator, and
// the nights they stay away.
void writeTravel(Context& demo)
{
    const Author office = demo.as("olga.office");
    const struct {
        const char* key;
        const char* name;
        const char* kind;
        const char* base;
        const char* city;
        const char* address;
        double lat, lon, price;
    } hotels[] = {
        {"hotel-alpenrose", "Hotel Alpenrose", "hotel", "base-north", "Bolzano", "Via Roma 12", 46.496, 11.352, 92},
        {"hotel-lago", "Albergo del Lago", "hotel", "base-lake", "Riva del Garda", "Lungolago 4", 45.885, 10.842, 105},
        {"flat-pass", "Crew flat High Pass", "private", "base-pass", "Cortina", "Via del Passo 2", 46.621, 12.186, 40},
        {"hotel-sim", "Airport Hotel Simulator Centre", "hotel", nullptr, "Verona", "Via dell'Aeroporto 1", 45.396, 10.889, 118},
    };
    for (const auto& h : hotels) {
        FieldChanges fields{{"name", h.name},
                            {"kind", h.kind},
                            {"address", h.address},
                            {"city", h.city},
                            {"lat", h.lat},
                            {"lon", h.lon},
                            {"phone", "+39 0471 555 010"},
                            {"email", toJson(QStringLiteral("bookings@%1.example").arg(QString::fromLatin1(h.key)))},
                            {"pricePerNight", h.price},
                            {"rooms", JsonArray{JsonObject{{"id", "r1"}, {"name", "Room 1"}}, JsonObject{{"id", "r2"}, {"name", "Room 2"}}}}};
        if (h.base) fields.set("baseId", toJson(demoId(h.base)));
        office.put(Hotel::recordType, QStringLiteral("hotel:") + demoId(h.key), fields);
    }
    demo.flush();

    const auto booking = [](const char* id, const char* means, const char* carrier, const QString& from, const QString& to,
                            const QString& departs, const QString& arrives, double cost) {
        return JsonObject{{"id", id},      {"means", means},           {"carrier", carrier},       {"from", toJson(from)},
                          {"to", toJson(to)}, {"departs", toJson(departs)}, {"arrives", toJson(arrives)}, {"cost", cost}};
    };
    // A booked journey runs between the base names or to the place, as the desk types them.
    const auto baseName = [&demo](const char* key) {
        const std::optional<Base> base = Lookups::base(demo.records(), demoId(key));
        return base ? base->name() : QString();
    };
    const auto dayAt = [&demo](int day, const char* time) { return isoDate(demo.today.addDays(day)) + u'T' + QLatin1String(time); };
    for (const TripDef& t : trips) {
        const QString id = QStringLiteral("trip:") + demoId(t.key);
        const QString userId = demoId(t.person);
        FieldChanges fields{{"userId", toJson(userId)},
                            {"date", toJson(isoDate(demo.today.addDays(t.day)))},
                            {"time", "07:30"},
                            {"endTime", "18:00"},
                            {"fromBaseId", toJson(demoId(t.from))},
                            {"means", t.means},
                            {"estimate", 60 * t.days}};
        if (t.days > 1) fields.set("endDate", toJson(isoDate(demo.today.addDays(t.day + t.days - 1))));
        if (t.to) fields.set("toBaseId", toJson(demoId(t.to)));
        else fields.set("toPlace", QString::fromUtf8(t.toPlace));
        if (t.hotel) fields.set("needsHotel", true);
        const std::string_view status = t.status;
        if (status == "proposed") {
            // The traveller's own proposal, not answered yet.
            fields.set("status", QStringLiteral("proposed"));
            fields.set("notes", QStringLiteral("Refresher course on paediatric emergencies"));
            demo.as(t.person).put(Trip::recordType, id, fields);
            continue;
        }
        fields.set("status", QString::fromUtf8(t.status));
        fields.set("reviewNote", QString::fromUtf8(status == "denied" ? "The crew car is in service that week: please travel another day"
                                                                      : "Approved by the office"));
        if (status == "accepted") fields.set("allowance", 35 * t.days);
        if (t.booked) {
            JsonArray bookings{booking("b1", t.means, t.means == std::string_view("train") ? "Regional rail" : "Crew car", baseName(t.from),
                                       t.to ? baseName(t.to) : QString::fromUtf8(t.toPlace), dayAt(t.day, "07:30"), dayAt(t.day, "10:00"), 48)};
            if (t.hotel)
                bookings.push_back(JsonObject{{"id", "b2"},
                                              {"means", "hotel"},
                                              {"carrier", "Hotel"},
                                              {"nights", t.days - 1},
                                              {"cost", 95 * (t.days - 1)},
                                              {"hotelId", toJson(QStringLiteral("hotel:") + demoId(t.hotel))}});
            fields.set("bookings", std::move(bookings));
        }
        // What the crew car's driver paid on the way, besides the bookings.
        if (std::string_view(t.key) == "trip-jonas-north")
            fields.set("costs", JsonArray{PaycheckCost{QStringLiteral("c1"), QStringLiteral("Fuel for the crew car"), Number(46.8), std::nullopt}.toJson(),
                                          PaycheckCost{QStringLiteral("c2"), QStringLiteral("Motorway toll"), Number(12.4), std::nullopt}.toJson()});
        office.put(Trip::recordType, id, fields);
        // The travel days the saved trip marks, as the travel screen writes them.
        const std::optional<Trip> saved = TravelLookups::trip(demo.records(), id);
        const TravelDayChanges days = TravelLookups::travelDayChanges(demo.records(), std::nullopt, saved);
        for (auto it = days.days.begin(); it != days.days.end(); ++it) office.put(DayStatus::recordType, Ids::dayStatus(it.key()), it.value());
        if (!days.painted.isEmpty()) office.put(Trip::recordType, id, {{"painted", toJson(days.painted)}});
        if (t.hotel && t.days > 1) {
            QStringList nights;
            for (int n = 0; n < t.days - 1; ++n) nights << isoDate(demo.today.addDays(t.day + n));
            for (const auto& [day, changes] : StayLookups::stayChanges({userId}, nights, QStringLiteral("hotel:") + demoId(t.hotel)))
                office.put(DayStatus::recordType, Ids::dayStatus(day), changes);
        }
    }
}

// The planner's proposal for the two weeks after the published roster, made by the server's
// automatic roster as a people manager asks for it.
void writeDraft(Context& demo)
{
    const QString by = demo.userId("olga.office");
    const QString from = isoDate(demo.today.addDays(lastDay + 1));
    const QString to = isoDate(demo.today.addDays(lastDay + 14));
    demo.withDatabase([&](LockedDb& db) {
        // The demo's copy holds what the store holds, and answers the planner's many lookups quicker.
        const RecordLookup& lookup = demo.records();
        const AutoRosterPlan plan = RosterAutoPlan::plan(lookup, from, to);
        const FieldChanges fields = RosterAutoPlan::draftFields(plan, from, to, lookup.get(RosterDraft::currentId));
        ServerRecords::write(demo.server, db, RosterDraft::recordType, RosterDraft::currentId, fields, by.toStdString());
    });
}

struct DutyJob {
    QString author;
    Roster roster;
};

// The crew whose duty of today waits for them to start it from the roster, at any hour.
const char* const startsTodayByHand = "act-hems-lake";

// The duties of the rosters up to the company's duty day: each set up by its captain with the
// crew of the roster, the past ones finished at the end of their shift; today's (the night's
// too) open but Lakeside's, and last night's while it runs. Seeded before the company's day
// starts, the duty day is still yesterday and today's crews have not come in yet.
void writeDuties(Context& demo, const std::vector<ActivityDef>& defs)
{
    const QString dutyDay = GlobalSettings::dutyDate(demo.records(), demo.now);
    const QString first = isoDate(demo.today.addDays(firstDay(demo)));
    const QString byHand = demoId(startsTodayByHand);
    std::vector<DutyJob> jobs;
    for (const ActivityDef& def : defs) {
        const QString activityId = demoId(def.key.toStdString());
        for (const SyncRecord* record : demo.records().ofType(Roster::recordType)) {
            const Roster roster(*record);
            if (roster.activityId() != activityId || roster.isDeleted()) continue;
            const QString date = record->str("date").value_or(QString());
            if (date < first || date > dutyDay || (date == isoDate(demo.today) && activityId == byHand)) continue;
            QString captain;
            for (const TeamMember& member : roster.team())
                if (member.slot == TeamSlot::captain) captain = member.personId;
            jobs.push_back({captain.isEmpty() ? demo.userId("olga.office") : captain, roster});
        }
    }
    // Each captain's duties in one go, so that the posts stay large.
    std::stable_sort(jobs.begin(), jobs.end(), [](const DutyJob& a, const DutyJob& b) { return a.author < b.author; });
    for (const DutyJob& job : jobs) {
        Desk desk = demo.deskOf(job.author);
        const std::optional<Activity> activity = Lookups::activity(desk, job.roster.activityId());
        if (!activity) continue;
        const QString date = job.roster.record().str("date").value_or(QString());
        const PatchFunction patch = [&desk](const QString& type, const QString& id, const FieldChanges& changes) {
            desk.patch(type, id, changes);
        };
        const QString dutyId = DutyStart::ensureDuty(desk, patch, *activity, date, job.roster.shift());
        const std::optional<Duty> duty = Lookups::duty(desk, dutyId);
        if (!duty) continue;
        // A crew that comes in before its shift starts its duty then.
        const QDateTime start = std::min(DutyStart::startTime(desk, job.roster).value_or(demo.now), demo.now);
        desk.patch(Duty::recordType, dutyId, DutyStart::crewFromRoster(desk, job.roster, *activity, *duty, start.toUTC()));
        if (date == dutyDay) continue;
        const std::optional<QDateTime> end = DutyStart::plannedEnd(desk, *duty);
        // Last night's crew is still on duty in the small hours.
        if (end && *end > demo.now) continue;
        const std::optional<Person> captain = Lookups::person(desk, job.author);
        desk.patch(Duty::recordType, dutyId,
                   {{"finishedAt", Json(isoTime(end.value_or(start).toUTC().toMSecsSinceEpoch()))},
                    {"finishedBy", toJson(captain ? captain->fullName() : QString())}});
    }
}

} // namespace RosterArea

void rostersAndDuties(Context& demo)
{
    using namespace RosterArea;
    const std::vector<ActivityDef> defs = activityDefs(demo);
    writeActivities(demo, defs);
    demo.flush();
    writeRosters(demo, defs);
    writeTeamRosters(demo);
    writeLabelsAndEvents(demo);
    demo.flush();
    writeDayStates(demo);
    writeTravel(demo);
    demo.flush();
    writeDraft(demo);
    writeDuties(demo, defs);
}

} // namespace DevServer::Demo
