// Safety and the company's voice: polls with their votes (one secret), the safety office's
// reports, hazard register, follow-up actions and pages, the flight procedures and site cards,
// and the feedback people send to the program's maintainers. Votes are cast while a poll is
// open and the poll is closed after them, so the tallies are the server's count.

#include "demo/demo_areas.h"

#include "model/procedures.h"
#include "model/roles.h"
#include "safety/feedback.h"
#include "safety/poll.h"
#include "safety/safety_records.h"

#include <algorithm>
#include <optional>

namespace DevServer::Demo {

namespace SafetyArea {

// Instants are converted to UTC before formatting, so the text doesn't depend on the machine's
// time zone: 10:00 at UTC+2 comes out as 08:00:00.000Z with the date in front.
QString isoAt(const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }
// Calendar days carry no time or zone, in the form 2024-06-05. Use this for fields that mean a day
// and isoAt for those that mean a moment.
QString isoDay(const QDate& day) { return day.toString(Qt::ISODate); }

// Builds the option list in table order. The first string of each pair is the option's id, which
// the votes refer to; the second is the text people read.
Json pollOptions(std::initializer_list<std::pair<const char*, const char*>> options)
{
    JsonArray out;
    for (const auto& [id, text] : options) out.push_back(PollOption{id, text, std::nullopt}.toJson());
    return out;
}

// One person's vote. Choices are option ids of the poll the vote is listed under, and nothing here
// checks them, so a renamed option id has to be changed in the votes as well.
struct VoteDef {
    const char* voter;
    std::initializer_list<const char*> choices;
};

// One row of the poll table. The initializer_list members only point at their elements, which live
// as long as the row they were written in, so don't copy a row out to something that outlives the
// table.
struct PollDef {
    const char* key;
    const char* question;
    std::initializer_list<std::pair<const char*, const char*>> options;
    bool multiple;
    bool showVoters;
    // Days from today; the poll closes after the votes when closedDaysAgo is set.
    int startInDays;
    // Planned end, counted from now. Without a value endAt is written as null.
    std::optional<int> endInDays;
    // A positive count of days back, negated when closedAt is written: 6 means closed six days
    // ago.
    std::optional<int> closedDaysAgo;
    // For the hoist team and the pilots only; everybody else neither sees nor votes.
    bool hoistCrews;
    // May be empty, as for a poll that hasn't started yet.
    std::initializer_list<VoteDef> votes;
};

// Polls, votes and the later closing all rebuild the poll's id from its key through this function,
// so the same key has to give the same id each time.
QString pollId(const char* key) { return Poll::newIdFrom(demoId(key)); }

// Works in three stages with a flush between them: create the polls, cast the votes, then set
// closedAt. Merging the stages into one loop would lose that order.
void polls(Context& demo)
{
    // Each entry is a prefix and an id: "group:" for the hoist group, "role:" for the pilots. The
    // same list serves for seeing the poll and for voting.
    const Json hoistCrews = JsonArray{toJson(QStringLiteral("group:") + demoId("group-hoist")),
                                      toJson(QStringLiteral("role:") + key(PeopleGroup::pilots))};
    // The values after the options are positional: multiple, showVoters, start, planned end,
    // closed days ago, hoistCrews, votes. Swapping the two booleans or the two optional numbers
    // still compiles. The rows cover different states: two polls that get closed, two that have
    // started and end later, and one that starts in three days.
    const PollDef defs[] = {
        {"poll-uniform",
         "Which flight suit should we order for next winter?",
         {{"grey", "Grey, as now"}, {"navy", "Navy blue"}, {"red", "Red with reflective bands"}},
         false, true, -20, std::nullopt, 6, false,
         {{"anna.pilot", {"navy"}}, {"marco.pilot", {"grey"}}, {"tom.tcm", {"red"}}, {"dora.doctor", {"navy"}},
          {"carla.nurse", {"navy"}}, {"hans.rescuer", {"red"}}, {"fritz.technician", {"grey"}}}},
        // Secret: the voters of each answer stay on the server.
        {"poll-duty-length",
         "Should the summer day shift end at 20:00 instead of 19:00?",
         {{"yes", "Yes"}, {"no", "No"}, {"undecided", "I have no preference"}},
         false, false, -9, std::nullopt, 2, false,
         {{"anna.pilot", {"no"}}, {"marco.pilot", {"yes"}}, {"lena.pilot", {"no"}}, {"jonas.pilot", {"no"}},
          {"paul.copilot", {"yes"}}, {"tom.tcm", {"undecided"}}, {"nina.tcm", {"no"}}, {"ben.tcm", {"yes"}}}},
        {"poll-hoist-training",
         "Which days suit you for the autumn hoist training? (choose all that do)",
         {{"mon", "Monday"}, {"wed", "Wednesday"}, {"sat", "Saturday"}},
         true, true, -3, 5, std::nullopt, true,
         {{"anna.pilot", {"mon", "wed"}}, {"tom.tcm", {"wed"}}, {"hans.rescuer", {"wed", "sat"}}}},
        {"poll-simulator",
         "Where should the next simulator session take place?",
         {{"north", "At the training centre in the north"}, {"abroad", "At the maker's centre abroad"}},
         false, true, -1, 10, std::nullopt, false,
         {{"lena.pilot", {"abroad"}}}},
        {"poll-party",
         "Summer party: which Saturday?",
         {{"first", "The first Saturday of the month"}, {"last", "The last Saturday of the month"}},
         false, true, 3, 12, std::nullopt, false, {}},
    };
    // The same author creates the polls and closes them at the end, and is recorded in createdBy.
    const Author manager = demo.as("maria.manager");
    for (const PollDef& def : defs) {
        FieldChanges fields{{"question", def.question},
                            {"options", pollOptions(def.options)},
                            {"multiple", def.multiple},
                            {"startAt", toJson(isoAt(demo.now.addDays(def.startInDays)))},
                            {"endAt", def.endInDays ? toJson(isoAt(demo.now.addDays(*def.endInDays))) : Json()},
                            {"visibleTo", def.hoistCrews ? hoistCrews : Json(JsonArray())},
                            {"votableBy", def.hoistCrews ? hoistCrews : Json(JsonArray())},
                            {"showVoters", def.showVoters},
                            {"createdBy", toJson(manager.userId())}};
        manager.put(Poll::recordType, pollId(def.key), fields);
    }
    // The votes below refer to these polls by id, so the polls go out first.
    demo.flush();
    for (const PollDef& def : defs)
        for (const VoteDef& vote : def.votes) {
            // Each vote is put in the name of the person casting it, not of the manager who
            // created the poll.
            const Author voter = demo.as(vote.voter);
            JsonArray choices;
            for (const char* choice : vote.choices) choices.push_back(toJson(QString::fromLatin1(choice)));
            // The id is made from the poll and the voter, which leaves one vote record per person
            // and poll. Listing a person twice under one poll would address the same record again,
            // not add a second vote.
            voter.put(PollVote::recordType, PollVote::idFor(pollId(def.key), voter.userId()),
                      {{"pollId", toJson(pollId(def.key))},
                       {"userId", toJson(voter.userId())},
                       {"seenAt", toJson(isoAt(demo.now.addDays(def.startInDays + 1)))},
                       {"choices", std::move(choices)}});
        }
    // Seen but not voted yet: the poll stays on the person's list.
    const Author carla = demo.as("carla.nurse");
    // The record has seenAt but no choices, which is what sets it apart from a cast vote. It uses
    // the same id scheme, so this person must not also get a vote for poll-simulator in the table.
    carla.put(PollVote::recordType, PollVote::idFor(pollId("poll-simulator"), carla.userId()),
              {{"pollId", toJson(pollId("poll-simulator"))}, {"userId", toJson(carla.userId())}, {"seenAt", toJson(isoAt(demo.now))}});
    // Sends the votes on before any closedAt is put; a poll closed ahead of them would no longer
    // be open when they are cast.
    demo.flush();
    // A put on an existing id with a single field: only closedAt is given, the poll's other fields
    // are not repeated. Polls without closedDaysAgo are left alone.
    for (const PollDef& def : defs)
        if (def.closedDaysAgo)
            manager.put(Poll::recordType, pollId(def.key), {{"closedAt", toJson(isoAt(demo.now.addDays(-*def.closedDaysAgo)))}});
}

// One row of the occurrence table. Optional pieces are marked in two ways: heli may be null, while
// the texts below must be real strings that may be empty.
struct ReportDef {
    const char* key;
    OccurrenceCategory category;
    const char* title;
    const char* description;
    const char* place;
    // Sets both the day of the occurrence and the moment it was reported. A closed report should
    // be at least 10 days old, because its closing day is reckoned as this day plus 10.
    int daysAgo;
    OccurrenceStatus status;
    int likelihood;
    const char* severity;
    const char* heli;
    // Has to be set in each row; unlike heli it is used without a null test.
    const char* base;
    // This text and the two after it are tested by their first character, so write "" for none;
    // nullptr would be dereferenced.
    const char* immediateActions;
    const char* analysis;
    const char* lessons;
    // Zero means that no cost is recorded, and the field is then left out.
    double cost;
};

// The keys are used again as sources in the hazard and action tables. They are plain strings, so
// the compiler won't notice when a key is renamed here and not there.
const ReportDef reports[] = {
    {"occ-wire", OccurrenceCategory::flight, "Power line close to the approach of a primary site",
     "On approach to the scene the crew saw an unmarked power line across the final path, about 150 m short of the landing "
     "point. Go-around and approach from the north.",
     "Val Sarentino, mountain pasture", 40, OccurrenceStatus::closed, 3, "B", "heli-a", "base-north",
     "Go-around, landing from the opposite direction; site card marked.", "The line is not in the obstacle data; the site "
     "had not been reconnoitred since its construction.", "Look at every primary site again after building works nearby.", 0},
    {"occ-fod", OccurrenceCategory::ground, "Loose panel found on the apron",
     "During the walk-round a loose access panel of the fuel trailer was found beside the helicopter.", "North Valley apron", 25,
     OccurrenceStatus::review, 2, "C", "heli-a", "base-north", "Panel removed and secured.", "", "", 150},
    {"occ-fatigue", OccurrenceCategory::fatigue, "Three night missions in a row",
     "The night crew flew three missions between 23:00 and 05:00 and asked to be stood down for the morning.", "North Valley", 12,
     OccurrenceStatus::open, 3, "C", nullptr, "base-north", "The crew was relieved at 07:00 as planned.", "", "", 0},
    {"occ-hoist", OccurrenceCategory::maintenance, "Hoist cable shows a kink after a rescue",
     "After the second cycle of a rescue the technical crew member saw a kink about 2 m from the hook.", "High Pass", 8,
     OccurrenceStatus::review, 2, "B", "heli-c", "base-pass", "Hoist placed out of service; spare cable fitted.",
     "A cycle with the load swinging against the rock face.", "", 2400},
    {"occ-bird", OccurrenceCategory::mandatory, "Bird strike on the windshield",
     "A bird hit the left windshield in cruise at 2,500 ft; no crack, the flight was continued to the base.", "Lake Garda north shore",
     5, OccurrenceStatus::open, 2, "C", "heli-b", "base-lake", "Windshield inspected after landing.", "", "", 300},
    {"occ-phone", OccurrenceCategory::voluntary, "Radio contact lost with the centre in a narrow valley",
     "No radio contact with the operation centre for 10 minutes in the upper valley; messages passed through the phone.",
     "Upper Val di Fassa", 2, OccurrenceStatus::open, 4, "D", "heli-c", "base-pass", "", "", "", 0},
};

// One row of the hazard register, with the risk before mitigation and, where it has been assessed,
// the residual risk after it.
struct HazardDef {
    const char* key;
    const char* title;
    const char* area;
    const char* description;
    const char* consequences;
    const char* mitigation;
    const char* owner;
    HazardStatus status;
    int likelihood;
    const char* severity;
    // Goes together with residualSeverity: set both or neither. Only this one is tested, so a
    // likelihood with a null severity would lose the severity.
    std::optional<int> residualLikelihood;
    const char* residualSeverity;
    // Days from today to the next review. A negative number puts it in the past, as the -2 of
    // haz-night-fatigue does, so that the register also shows an overdue review.
    int reviewInDays;
    // Key of the report that led to the hazard, or null when there is none, as for haz-radio.
    const char* source;
};

// A report should be the source of at most one hazard. The link back from the report is a single
// hazardId, so a second hazard with the same source would replace the first one's link.
const HazardDef hazards[] = {
    {"haz-wires", "Unmarked cables at mountain sites", "Flight operations",
     "Power lines and cable-ways at primary sites that are not in the obstacle data.", "Wire strike on approach or departure.",
     "Reconnaissance of primary sites every year; site cards with every known cable.", "sven.safety", HazardStatus::mitigated, 3, "A",
     2, "B", 60, "occ-wire"},
    {"haz-night-fatigue", "Fatigue after a run of night missions", "Crew",
     "Night crews may fly several missions without rest in the high season.", "Reduced attention on the last flights of the night.",
     "Stand-down rule after three night missions; rest room at every base.", "maria.manager", HazardStatus::open, 3, "B",
     std::nullopt, nullptr, -2, "occ-fatigue"},
    {"haz-hoist-cable", "Hoist cable damage at rock faces", "Hoist operations",
     "A swinging load may hit the rock and damage the cable.", "Cable failure with a person on the hook.",
     "Tag line at rock faces; cable inspection after every rescue with contact.", "tom.tcm", HazardStatus::open, 2, "A",
     1, "A", 14, "occ-hoist"},
    {"haz-radio", "Radio shadow in narrow valleys", "Communications",
     "Some valleys have no radio contact with the operation centre.", "A mission without contact with the centre.",
     "Phone and satellite tracker as back-up; relay through a second aircraft.", "gina.coc", HazardStatus::open, 4, "D",
     std::nullopt, nullptr, 30, nullptr},
    {"haz-apron", "Foreign objects on the apron", "Ground operations", "Loose parts of ground equipment on the apron.",
     "Damage to rotors and engines.", "FOD walk before the first flight.", "fritz.technician", HazardStatus::closed, 2, "C", 1, "D",
     120, "occ-fod"},
};

// One follow-up action. Its source may be a report or a hazard, told apart by the beginning of the
// key.
struct ActionDef {
    const char* key;
    const char* title;
    const char* assignee;
    int dueInDays;
    bool done;
    const char* source;
};

// The rows mix finished actions, open ones due later, and one that is open and three days past its
// due date (act-standdown).
const ActionDef actions[] = {
    {"act-site-card", "Add the power line to the site card of the Val Sarentino pasture", "sven.safety", -30, true, "occ-wire"},
    {"act-recce", "Reconnoitre the primary sites of the northern valleys", "anna.pilot", 20, false, "haz-wires"},
    {"act-standdown", "Write the stand-down rule into the operations manual", "maria.manager", -3, false, "haz-night-fatigue"},
    {"act-tagline", "Order tag lines for every hoist helicopter", "fritz.technician", 10, false, "haz-hoist-cable"},
    {"act-cable-check", "Check the hoist cables of the fleet", "fritz.technician", -1, true, "occ-hoist"},
    {"act-relay", "Agree relay frequencies with the neighbouring operator", "gina.coc", 25, false, "haz-radio"},
};

// One text on a page of the safety office. Several entries may share a pageId, as the two under
// "communication" do.
struct EntryDef {
    const char* key;
    const char* pageId;
    const char* title;
    // A blank line, written as two newlines, separates paragraphs.
    const char* body;
    int daysAgo;
};

const EntryDef entries[] = {
    {"sms-policy", "policies", "Safety policy",
     "The company's commitment is that every flight is planned, flown and reviewed with safety first.\n\nEvery employee reports "
     "hazards and occurrences without fear of blame; reports are used to learn, never to punish.",
     90},
    {"sms-goals", "goals", "Safety goals of the year",
     "No accident; every report reviewed within 14 days; every follow-up action closed before its due date; "
     "hoist recurrent training for every crew member of High Pass.",
     80},
    {"sms-erp", "erp", "Emergency response plan: overdue helicopter",
     "When a helicopter is overdue by 15 minutes, the operation centre calls the crew, then the base, then the search and "
     "rescue coordination centre. The accountable manager is informed at once.",
     60},
    {"sms-comm-wires", "communication", "Wires at mountain sites",
     "Last month a crew met an unmarked power line on the approach to a primary site. The line has since been added to the "
     "site card. When a site has not been visited for a long time, fly a high reconnaissance first and look for pylons and "
     "cable-way stations: a cable is seen by its supports, rarely by itself.\n\nPlease read the updated site cards of the "
     "northern valleys before your next duty.",
     20},
    {"sms-comm-fatigue", "communication", "Night fatigue: stand down after three missions",
     "The night crews of the high season often fly several missions in a row. After the third night mission the crew may ask "
     "to stand down until the morning; the operation centre then tasks the neighbouring base. Asking is never held against "
     "anyone: tired crews make the mistakes that rested ones catch.",
     9},
    {"sms-lesson-bird", "lessons", "Bird strikes near the lake",
     "Flocks rise from the reed beds of the north shore in the morning. Cross the shore above 1,500 ft where you can.", 4},
    {"sms-drill", "drills", "Emergency drill at High Pass",
     "Drill of a hoist emergency with the alpine rescue team: cable cut, person on the ground, recovery by the second crew.", 15},
};

// Everything here is put as the safety officer, who is also named as reporter and author. Record
// ids are a type prefix plus demoId of the table key, so records can refer to each other by key
// without looking anything up.
void safetyOffice(Context& demo)
{
    const Author sven = demo.as("sven.safety");
    const QString svenId = sven.userId();
    const QDateTime now = demo.now;
    for (const ReportDef& r : reports) {
        // Reports are dated back from today, so the demo data keeps its age whenever it is
        // created.
        const QDate day = demo.today.addDays(-r.daysAgo);
        FieldChanges fields{{"category", toJson(SafetyEnums::key(r.category))},
                            {"title", r.title},
                            {"description", r.description},
                            {"place", r.place},
                            {"date", toJson(isoDay(day))},
                            {"status", toJson(SafetyEnums::key(r.status))},
                            {"likelihood", r.likelihood},
                            {"severity", r.severity},
                            {"baseId", toJson(demoId(r.base))},
                            {"reportedBy", toJson(svenId)},
                            {"reportedAt", toJson(isoAt(now.addDays(-r.daysAgo)))}};
        // Fields without content are left out of the record instead of being written as empty or
        // zero. The fatigue report, for instance, has no helicopterId, and reports still under
        // work have no lessons.
        if (r.heli) fields.set("helicopterId", toJson(demoId(r.heli)));
        if (*r.immediateActions) fields.set("immediateActions", QString::fromUtf8(r.immediateActions));
        if (*r.analysis) fields.set("analysis", QString::fromUtf8(r.analysis));
        if (*r.lessons) fields.set("lessons", QString::fromUtf8(r.lessons));
        if (r.cost > 0) fields.set("cost", r.cost);
        // Closing is set ten days after the occurrence: the wire report from 40 days ago is closed
        // 30 days ago. Other statuses get no closedAt.
        if (r.status == OccurrenceStatus::closed) fields.set("closedAt", toJson(isoDay(day.addDays(10))));
        // The same id is built again below for the link to the hazard and for the sources of
        // actions; change the prefix in all of these places together.
        sven.put(Occurrence::recordType, QStringLiteral("occurrence:") + demoId(r.key), fields);
    }
    // Hazards point at their report through sourceId. The opposite link is added in a further
    // pass, because only the hazard table knows which report belongs to which hazard.
    for (const HazardDef& h : hazards) {
        FieldChanges fields{{"title", h.title},
                            {"area", h.area},
                            {"description", h.description},
                            {"consequences", h.consequences},
                            {"mitigation", h.mitigation},
                            {"ownerId", toJson(demo.userId(h.owner))},
                            {"status", toJson(SafetyEnums::key(h.status))},
                            {"likelihood", h.likelihood},
                            {"severity", h.severity},
                            {"reviewDate", toJson(isoDay(demo.today.addDays(h.reviewInDays)))}};
        // A hazard without a residual assessment gets neither field, which keeps "not assessed"
        // apart from a low risk.
        if (h.residualLikelihood) {
            fields.set("residualLikelihood", *h.residualLikelihood);
            fields.set("residualSeverity", QString::fromLatin1(h.residualSeverity));
        }
        if (h.source) fields.set("sourceId", toJson(QStringLiteral("occurrence:") + demoId(h.source)));
        sven.put(Hazard::recordType, QStringLiteral("hazard:") + demoId(h.key), fields);
    }
    // Each report linked to the hazard it was filed under.
    for (const HazardDef& h : hazards)
        if (h.source)
            sven.put(Occurrence::recordType, QStringLiteral("occurrence:") + demoId(h.source),
                     {{"hazardId", toJson(QStringLiteral("hazard:") + demoId(h.key))}});
    for (const ActionDef& a : actions) {
        const QString source = QString::fromLatin1(a.source);
        // Any key that doesn't begin with "occ-" is taken for a hazard: "occ-wire" gives an
        // "occurrence:" id and "haz-wires" a "hazard:" id. A source of a third kind would need its
        // own branch, or it would end up with a hazard id.
        const QString sourceId = (source.startsWith(u"occ-") ? QStringLiteral("occurrence:") : QStringLiteral("hazard:")) + demoId(a.source);
        const QDate due = demo.today.addDays(a.dueInDays);
        FieldChanges fields{{"title", a.title},
                            {"assigneeId", toJson(demo.userId(a.assignee))},
                            {"due", toJson(isoDay(due))},
                            {"sourceId", toJson(sourceId)},
                            {"done", a.done}};
        if (a.done) {
            // An action counts as done on its due day, but not later than today. One due yesterday
            // was done yesterday; one due in five days and already done would get today's date.
            fields.set("doneAt", toJson(isoDay(std::min(due, demo.today))));
            // The safety officer is entered as the one who ticked it off, whoever the assignee is.
            fields.set("doneBy", toJson(svenId));
        }
        sven.put(SmsAction::recordType, QStringLiteral("smsAction:") + demoId(a.key), fields);
    }
    for (const EntryDef& e : entries)
        sven.put(SmsEntry::recordType, QStringLiteral("smsEntry:") + demoId(e.key),
                 {{"pageId", e.pageId},
                  {"title", e.title},
                  {"body", e.body},
                  {"date", toJson(isoDay(demo.today.addDays(-e.daysAgo)))},
                  {"authorId", toJson(svenId)}});
}

// One point of a procedure. The altitude is in feet and is read together with its rule, for
// example at least 5,000 ft at NVIAF but exactly 3,200 ft at NVFAF.
struct FixDef {
    const char* name;
    FixRole role;
    double lat;
    double lon;
    double altFt;
    AltRule altRule;
    // Without a value the fix has no prescribed course, as NVMAH in the missed approach.
    std::optional<double> courseDeg;
    // True for points that belong to the missed approach and not to the approach itself.
    bool missed;
};

// One shape serves approaches, departures and site cards. Site cards leave ident and fixes empty;
// the approach and the departure have no sector and no courses.
struct ProcedureDef {
    const char* key;
    ProcedureKind kind;
    const char* ident;
    const char* name;
    const char* siteName;
    double lat;
    double lon;
    double elevationFt;
    double tdpAglFt;
    // Null when the procedure isn't tied to one helicopter type; the field is then left out.
    const char* heliType;
    // From and to bearings in degrees. They are written together or not at all.
    std::optional<std::pair<double, double>> sector;
    std::initializer_list<const char*> courses;
    // Like missedApproach, use "" for none and not nullptr, since the first character is read to
    // test it.
    const char* minima;
    const char* missedApproach;
    std::initializer_list<FixDef> fixes;
};

// Fixes are listed in the order they are flown. In the PinS approach the latitude falls from
// 46.577 to 46.503, which fits the course of 175 degrees, while the altitude steps down from 5,000
// to 1,400 ft; NVMAH then climbs back to 4,000 ft. Keep position, course and altitude consistent
// when changing a fix.
const ProcedureDef procedureDefs[] = {
    {"proc-north-pins", ProcedureKind::heliportPins, "RNP 160", "North Valley PinS approach", "North Valley base", 46.49, 11.33, 860,
     0, nullptr, std::nullopt, {}, "OCA 1,400 ft, visibility 800 m", "Climb straight ahead to 4,000 ft, then to NVMAH.",
     {{"NVIAF", FixRole::iaf, 46.577, 11.318, 5000, AltRule::min, 175.0, false},
      {"NVFAF", FixRole::faf, 46.532, 11.325, 3200, AltRule::at, 175.0, false},
      {"NVMAP", FixRole::mapt, 46.503, 11.329, 1400, AltRule::at, 175.0, false},
      {"NVMAH", FixRole::mahf, 46.45, 11.36, 4000, AltRule::min, std::nullopt, true}}},
    {"proc-lake-departure", ProcedureKind::departure, "DEP 34", "Lakeside departure north", "Lakeside base", 45.88, 10.84, 230, 0,
     nullptr, std::nullopt, {}, "", "",
     {{"LKDEP", FixRole::fix, 45.88, 10.84, 230, AltRule::at, 340.0, false},
      {"LKN1", FixRole::fix, 45.93, 10.81, 2500, AltRule::min, 340.0, false}}},
    {"proc-pass-card", ProcedureKind::siteCard, "", "High Pass hut landing site", "Rifugio High Pass", 46.645, 12.21, 7380, 20,
     "type-aw139", std::pair(200.0, 290.0), {"230", "260"}, "", "Turn right into the valley, descend along the east slope.", {}},
    {"proc-hospital-card", ProcedureKind::siteCard, "", "Regional hospital roof helipad", "Regional hospital", 46.498, 11.354, 1050,
     0, nullptr, std::nullopt, {}, "", "", {}},
};

void procedures(Context& demo)
{
    // The flight procedures are kept by the office.
    const Author office = demo.as("olga.office");
    for (const ProcedureDef& p : procedureDefs) {
        JsonArray fixes;
        // The array keeps the table's order, which is the only thing that tells the sequence of
        // the fixes.
        for (const FixDef& f : p.fixes) {
            // Each fix goes through the model's own type, so its JSON comes from ProcFix::toJson
            // and isn't spelled out a second time here.
            ProcFix fix;
            fix.name = QString::fromLatin1(f.name);
            fix.role = f.role;
            fix.lat = f.lat;
            fix.lon = f.lon;
            fix.altFt = f.altFt;
            fix.altRule = f.altRule;
            fix.courseDeg = f.courseDeg;
            fix.missed = f.missed;
            fixes.push_back(fix.toJson());
        }
        // Courses are stored as text, "230" and not 230. Without any, an empty array is written.
        JsonArray courses;
        for (const char* c : p.courses) courses.push_back(toJson(QString::fromLatin1(c)));
        FieldChanges fields{{"kind", toJson(key(p.kind))},
                            {"ident", p.ident},
                            {"name", p.name},
                            {"siteName", p.siteName},
                            {"lat", p.lat},
                            {"lon", p.lon},
                            {"elevationFt", p.elevationFt},
                            {"tdpAglFt", p.tdpAglFt},
                            {"courses", std::move(courses)},
                            {"fixes", std::move(fixes)},
                            {"chartDate", toJson(isoDay(demo.today.addDays(-120)))}};
        if (*p.minima) fields.set("minima", QString::fromUtf8(p.minima));
        if (*p.missedApproach) fields.set("missedApproach", QString::fromUtf8(p.missedApproach));
        if (p.heliType) fields.set("heliTypeId", toJson(demoId(p.heliType)));
        // The three sector fields depend on each other, so a procedure without a sector gets none
        // of them. The distance is the same 1.5 for each sector, as the table has no column for
        // it.
        if (p.sector) {
            fields.set("sectorFrom", p.sector->first);
            fields.set("sectorTo", p.sector->second);
            fields.set("sectorNm", 1.5);
        }
        office.put(QStringLiteral("procedure"), QStringLiteral("procedure:") + demoId(p.key), fields);
    }
}

// One piece of feedback, holding both what its author sent and how it was dealt with afterwards.
struct FeedbackDef {
    const char* key;
    const char* author;
    FeedbackKind kind;
    const char* title;
    const char* body;
    const char* where;
    int daysAgo;
    // The status the report ends up with. It is first filed as sent, whatever stands here.
    FeedbackStatus status;
    // Empty when there is no answer; a report may have been seen without one.
    const char* answer;
};

const FeedbackDef feedbackDefs[] = {
    {"fb-fuel-units", "anna.pilot", FeedbackKind::change, "Fuel in kilograms on the loadsheet",
     "Could the loadsheet show the fuel in kilograms beside the litres? We plan in kilograms.", "Loadsheet", 30,
     FeedbackStatus::planned, "Good idea: it comes with the next version."},
    {"fb-chat-scroll", "carla.nurse", FeedbackKind::bug, "The chat jumps to the top",
     "When a new message arrives while I read older ones, the chat jumps back to the top.", "Chat of the base", 14,
     FeedbackStatus::done, "Fixed: the chat now stays where you are reading."},
    {"fb-roster-print", "olga.office", FeedbackKind::change, "Print the roster of a month on one page",
     "For the notice board a one-page month view would help.", "Roster board", 6, FeedbackStatus::seen, ""},
    {"fb-photo", "fritz.technician", FeedbackKind::bug, "Photo of a defect is rotated",
     "A photo taken in portrait shows up lying on its side in the defect.", "Defects", 1, FeedbackStatus::sent, ""},
};

// Replays the life of a report in two passes: the authors file them, then the creator sets the
// status and the answer. That way each change is put by the person it belongs to.
void feedback(Context& demo)
{
    for (const FeedbackDef& f : feedbackDefs) {
        const Author author = demo.as(f.author);
        // The status is fixed to sent here; the one from the table follows in the second pass.
        author.put(FeedbackReport::recordType, QStringLiteral("feedback:") + demoId(f.key),
                   {{"kind", toJson(FeedbackEnums::key(f.kind))},
                    {"title", f.title},
                    {"body", f.body},
                    {"where", f.where},
                    {"authorId", toJson(author.userId())},
                    {"sentAt", toJson(isoAt(demo.now.addDays(-f.daysAgo)))},
                    {"status", toJson(FeedbackEnums::key(FeedbackStatus::sent))}});
    }
    // The second pass changes the records just filed, so they have to go out first.
    demo.flush();
    // The creator reads the reports and answers them.
    const Author creator = demo.as("ada.creator");
    for (const FeedbackDef& f : feedbackDefs) {
        // Still unread, so there is nothing to change: fb-photo stays as its author filed it.
        if (f.status == FeedbackStatus::sent) continue;
        // Only status and perhaps an answer are put, under the id of the first pass. Title, body
        // and author are not given again.
        FieldChanges fields{{"status", toJson(FeedbackEnums::key(f.status))}};
        if (*f.answer) fields.set("answer", QString::fromUtf8(f.answer));
        creator.put(FeedbackReport::recordType, QStringLiteral("feedback:") + demoId(f.key), fields);
    }
}

} // namespace SafetyArea

// The four parts share the demo context but no records with each other, so links between records
// stay within a part. Users, helicopters, bases, the helicopter type and the hoist group are only
// referred to by key and are not created by any of them.
void safety(Context& demo)
{
    SafetyArea::polls(demo);
    SafetyArea::safetyOffice(demo);
    SafetyArea::procedures(demo);
    SafetyArea::feedback(demo);
}

} // namespace DevServer::Demo
