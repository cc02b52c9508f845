/*
 * Turns constant tables of C strings into two things: a list of document kinds, and a graph whose
 * nodes are tabs, records, server jobs and outputs. FlowGraph::build() puts a column prefix before
 * each key to form a node id, appends the nodes first and then the edges, and lets an edge name
 * its two ends by id text alone. Edges point the way the data moves, so a tab that shows a record
 * is the end of its edge and not the start. docKinds() is built once and supplies most output
 * nodes, which remember their position in that list. links() and connected() answer questions
 * about one id by scanning the whole edge list. The tables are not checked against each other, so
 * a key has to be spelled the same wherever it appears.
 */
#include "ui/data_flow/flow_model.h"

#include <QSet>

#include <functional>
#include <initializer_list>

namespace {

// Row shape shared by three tables: tabs, server jobs and extra outputs. build() decides the
// column and the id prefix from the table it is looping over, so moving a row to another table
// changes its id and breaks the edges that name it.
struct FlowModelTab {
    // Bare key without a prefix. "fuel" is both a tab and a record, and the two stay apart only
    // because build() makes them "tab:fuel" and "rec:fuel".
    const char* key;
    const char* label;
    const char* icon;
    const char* about;
};

// Has no icon because build() gives all records the same "storage" icon.
struct FlowModelRow {
    const char* key;
    const char* label;
    const char* about;
};

// Edges of one tab, listed from the tab's side. The initializer_list members do not own their
// strings; they point at backing arrays that live as long as the table itself, which has static
// storage, so rows should stay in such tables and not be assembled in local variables.
struct FlowModelTabData {
    const char* tab;
    // Record keys the tab writes; each becomes an edge from the tab to the record.
    std::initializer_list<const char*> saves;
    // Record keys the tab displays; each becomes an edge from the record to the tab. A key may
    // stand in both lists and then gives two edges, as "notification" does for the "foryou" tab.
    std::initializer_list<const char*> shows;
};

// One edge between two named ends. How the names are read depends on the table: tab key and job
// key in flowModelTabJobs, record or job keys in flowModelFeeds, complete ids in flowModelFixed.
struct FlowModelPair {
    const char* from;
    const char* to;
    // Looked at only for flowModelTabJobs, where true turns the edge round so that it runs from
    // the job to the tab. The loops over the other two pair tables ignore it.
    bool reads;
};

// Display data for one DocSource value. The accessors in DocSources find a row by position, not by
// comparing the value field, while DocSources::all() reads that field, so position and value have
// to agree.
struct DocSourceInfo {
    DocSource value;
    const char* label;
    const char* detail;
    const char* icon;
    // Written as 0xAARRGGBB, the layout QColor::fromRgba expects. 0xFF38D6F5 is alpha 255, red 56,
    // green 214, blue 245; leaving out the leading FF would give a fully transparent colour.
    unsigned color;
};

// One section of a document and the places its contents come from. The same source may appear in
// several sections of a document; DocKind::sources() merges them.
struct DocModelPart {
    const char* title;
    const char* detail;
    std::initializer_list<DocSource> sources;
};

// Static form of a DocKind. docKinds() copies it into Qt types field by field and in this order,
// so a field added here needs a matching place in that initializer.
struct DocModelKind {
    // More than a caption: it is the search key of docKind() and, after "out:", the node id in the
    // graph. Rewording a title means changing flowModelFormTitles or flowModelFixed as well when
    // they name it.
    const char* title;
    const char* subtitle;
    const char* icon;
    // Also serves as the explanatory text of the output node, because build() passes it in the
    // place where other tables give their about text.
    const char* when;
    // Descriptive pattern with placeholders in angle brackets and optional endings in round ones.
    // Here it is only converted to a QString; nothing in this code fills it in or opens a path
    // from it.
    const char* file;
    std::initializer_list<DocModelPart> parts;
};

// Row order matters twice: it is the order of the tab nodes, and it picks their colours from a
// palette of 12 used in rotation. Inserting a row therefore shifts the colour of the tabs after
// it. "mission" and "engine" have no row in the edge tables, so their nodes stay without
// connections.
const FlowModelTab flowModelTabs[] = {
    {"flight", "Flight", "flight", "Where people use the Flight tab."},
    {"checklists", "Checklists", "checklist", "Where people use the Checklists tab."},
    {"today", "Duty", "today", "Where people use the Duty tab."},
    {"mission", "Mission", "flag", "The objective of the mission, linked to the current duty and flight. Placeholder sections for now (patients, hoist settings)."},
    {"map", "Map", "map", "Where people use the Map tab."},
    {"comms", "Comms", "forum", "Where people use the Comms tab."},
    {"foryou", "For you", "notifications", "Everything you still have to do in the app: duty to start, signatures, messages, polls, paychecks, courses."},
    {"me", "Profile (Me)", "person", "Where people use the Profile (Me) tab."},
    {"documents", "Docs", "folder", "Day folders with the generated PDFs; the office adds documents by hand."},
    {"fuel", "Fuel", "local_gas_station", "Where people use the Fuel tab."},
    {"maintenance", "Daily", "tab", "Where people use the Daily tab."},
    {"mx-expiries", "Expiries", "tab", "Where people use the Expiries tab."},
    {"mx-programmed", "Programmed", "tab", "Where people use the Programmed tab."},
    {"mx-manuals", "Manuals", "tab", "Where people use the Manuals tab."},
    {"mx-parts", "Parts order", "tab", "Where people use the Parts order tab."},
    {"mx-repaired", "Repaired", "tab", "Where people use the Repaired tab."},
    {"mx-camo", "CAMO", "tab", "Where people use the CAMO tab."},
    {"mx-locations", "Locations", "tab", "Where people use the Locations tab."},
    {"mel", "MEL", "tab", "Where people use the MEL tab."},
    {"procedures", "Procedure Editor", "tab", "Where people use the Procedure Editor tab."},
    {"places", "Places", "tab", "Where people use the Places tab."},
    {"line", "Line", "tab", "Where people use the Line tab."},
    {"website", "Website", "tab", "Where people use the Website tab."},
    {"people", "People", "tab", "Where people use the People tab."},
    {"base", "Base", "tab", "Where people use the Base tab."},
    {"roster", "Roster", "tab", "Where people use the Roster tab."},
    {"paychecks", "Paychecks", "tab", "Where people use the Paychecks tab."},
    {"travel", "Travel", "tab", "Where people use the Travel tab."},
    {"stay", "Stay", "tab", "Where people use the Stay tab."},
    {"voting", "Voting", "tab", "Where people use the Voting tab."},
    {"skills", "Skills", "tab", "Where people use the Skills tab."},
    {"courses", "Courses", "tab", "Where people use the Courses tab."},
    {"logbook", "Logbook", "tab", "Where people use the Logbook tab."},
    {"authority", "Authority", "tab", "Where people use the Authority tab."},
    {"manuals", "Manuals", "tab", "Where people use the Manuals tab."},
    {"plates", "Plates", "tab", "Where people use the Plates tab."},
    {"coc", "OC", "tab", "Where people use the OC tab."},
    {"stats", "Statistics", "tab", "Where people use the Statistics tab."},
    {"engine", "Engine", "tab", "The AW139 PT6C engine as an interactive 3D teardown model; it works offline and uses no shared records."},
    {"activity", "Activity", "tab", "Where people use the Activity tab."},
    {"settings", "Settings", "tab", "The display mode (Auto, Day, Night, NVIS) of this device, for every role."},
    {"backup", "Backup", "tab", "Where people use the Backup tab."},
    {"helicopters", "Hangar", "tab", "Where people use the Hangar tab."},
    {"aw169-sim", "Simulation", "tab", "Training model of the AW169 cockpit systems screen (electrical, fuel, hydraulics, ECS, lights, breakers, radio tuning); nothing is stored."},
    {"gear", "Gear", "tab", "Where people use the Gear tab."},
    {"sms", "SMS", "tab", "Where people use the SMS tab."},
    {"feedback", "Feedback", "tab", "Where people use the Feedback tab."},
    {"ntc", "NTC", "tab", "Where people use the NTC tab."},
    {"server", "Server", "tab", "Server settings (config.json, creator)."},
};
// Keys here must not equal a key in flowModelJobs. The feeds table names both by bare key, and a
// name found among the jobs is taken as a job, so a record with the same key could no longer be
// reached from that table.
const FlowModelRow flowModelRecords[] = {
    {"duty", "Duty", "One shift of one activity on one date: helicopter, crew seats and weights."},
    {"form", "Form", "Inputs of one document: ticks, notes, overrides, signatures. An OFP form is also the flight."},
    {"leg", "Leg", "Shared records: Leg."},
    {"flightLog", "Flight log", "Shared records: Flight log."},
    {"user", "Person", "Shared records: Person."},
    {"base", "Base", "Shared records: Base."},
    {"activity", "Activity", "Shared records: Activity."},
    {"defect", "Defect", "Shared records: Defect."},
    {"melItem", "MEL item", "Shared records: MEL item."},
    {"mxItem", "Expiry / planned work", "Shared records: Expiry / planned work."},
    {"mxPart", "Part", "Shared records: Part."},
    {"mxSite", "Maintenance place", "Shared records: Maintenance place."},
    {"mxHours", "Airframe hours", "Shared records: Airframe hours."},
    {"mxRelease", "Daily maintenance release", "Shared records: Daily maintenance release."},
    {"procedure", "Procedure", "Shared records: Procedure."},
    {"helicopter", "Helicopter", "Shared records: Helicopter."},
    {"heliType", "Helicopter type", "Shared records: Helicopter type."},
    {"aircraft", "Aircraft", "Shared records: Aircraft."},
    {"simulator", "Simulator", "Shared records: Simulator."},
    {"dailyCheck", "Daily check", "Shared records: Daily check."},
    {"fuel", "Fuel uplift", "Shared records: Fuel uplift."},
    {"fuelTank", "Base fuel tank", "Shared records: Base fuel tank."},
    {"tankLog", "Tank reading", "Shared records: Tank reading."},
    {"terminal", "Terminal", "Shared records: Terminal."},
    {"trip", "Trip", "Shared records: Trip."},
    {"hotel", "Hotel or private accommodation", "Shared records: Hotel or private accommodation."},
    {"meteo", "Weather snapshot", "Shared records: Weather snapshot."},
    {"document", "Document status", "Written by the server: status and place of each generated PDF."},
    {"formTemplate", "Document template", "Shared records: Document template."},
    {"settings", "Settings", "Shared records: Settings."},
    {"roster", "Roster", "Shared records: Roster."},
    {"rosterDraft", "Roster draft", "Shared records: Roster draft."},
    {"dayStatus", "Day status", "Shared records: Day status."},
    {"teamRoster", "Team roster", "Shared records: Team roster."},
    {"rosterEvent", "Roster event", "Shared records: Roster event."},
    {"rosterLabel", "Roster label", "Shared records: Roster label."},
    {"peopleGroup", "People group", "Shared records: People group."},
    {"paycheck", "Paycheck", "Shared records: Paycheck."},
    {"serviceType", "Service type", "Shared records: Service type."},
    {"poll", "Poll", "Shared records: Poll."},
    {"pollVote", "Vote", "Shared records: Vote."},
    {"manual", "Manual file", "Written by the server: the PDF uploaded to a manual point."},
    {"landingSite", "Landing site", "Shared records: Landing site."},
    {"region", "OC region", "Shared records: OC region."},
    {"chatMessage", "Chat message", "Shared records: Chat message."},
    {"chatRead", "Chat read", "Shared records: Chat read."},
    {"preMission", "Pre-missions", "Shared records: Pre-missions."},
    {"ocFallback", "OC fallback", "Shared records: OC fallback."},
    {"frequency", "Frequency", "Shared records: Frequency."},
    {"checklist", "Checklist", "Shared records: Checklist."},
    {"checklistRun", "Checklist run", "Shared records: Checklist run."},
    {"powerCheck", "Power check", "Shared records: Power check."},
    {"tasking", "Tasking", "Shared records: Tasking."},
    {"liveLocation", "Shared location", "Someone's position shared with the company from the Map, for 12 hours."},
    {"presetRoute", "Saved route", "Shared records: Saved route."},
    {"lineFlight", "Line flight", "Shared records: Line flight."},
    {"gearType", "Gear type", "Shared records: Gear type."},
    {"gear", "Gear item", "Shared records: Gear item."},
    {"occurrence", "Safety report", "Shared records: Safety report."},
    {"hazard", "Hazard", "Shared records: Hazard."},
    {"smsAction", "SMS action", "Shared records: SMS action."},
    {"smsEntry", "SMS entry", "Shared records: SMS entry."},
    {"notice", "Notice to crew", "Shared records: Notice to crew."},
    {"readingConfirm", "Reading confirmation", "Shared records: Reading confirmation."},
    {"feedback", "Feedback report", "Shared records: Feedback report."},
    {"medicalSheet", "Medical sheet", "Health data of one patient of a mission (Mission tab); only the medical crew of the duty and the office receive it. Never in logs or lists."},
    {"medicalSummary", "Patient sex and weight", "Sex and weight of a patient for mass and balance; the whole crew of the duty receives it."},
    {"logEntry", "Logbook line", "Shared records: Logbook line."},
    {"logOpening", "Previous experience", "Shared records: Previous experience."},
    {"authorityTemplate", "Authority template", "Shared records: Authority template."},
    {"backup", "Backup status", "Written by the server: when the last full backup was made and saved away from the server, and after how many days the company is warned."},
    {"notification", "Notification", "For you: a value of yours someone else changed, or roster changes the office accepted; only its person sees it."},
    {"authorityDoc", "Authority document", "One document for the authority, filled from the app; its status (draft, ready, sent) and PEC address."},
};
// Besides giving nodes, these keys form the set build() uses to tell jobs from records in
// flowModelFeeds. A job left out here would be treated there as a record and its edges would point
// at a "rec:" id that no node has.
const FlowModelTab flowModelJobs[] = {
    {"pdf", "PDF generator", "dns", "Builds every form PDF as soon as its data is complete and files it in Base / Activity / Day."},
    {"notify", "Notifications", "dns", "Tells whoever typed a value when someone else changes it (take-off time, form fields, fuel)."},
    {"dutyStart", "Duty auto-start", "dns", "Starts each rostered duty with its crew and helicopter at its start time."},
    {"weather", "Weather service", "dns", "Fetches METAR, TAF, NOTAM and charts for the base stations."},
    {"paycheckPdf", "Paycheck PDF", "dns", "Builds the paycheck PDF when the office accepts the month."},
    {"ocMail", "OC e-mail", "dns", "E-mails the flight report to the operations centre when the commander confirms it."},
    {"folders", "Day folders", "dns", "The server folders; the office uploads documents by hand into them."},
    {"manualStore", "Manuals store", "dns", "Keeps the uploaded manual PDFs."},
    {"aipCharts", "AIP charts (ENAV)", "dns", "Signs in to the ENAV eAIP with the account in the server settings, reads the chart list once per AIRAC cycle and keeps each chart PDF once opened."},
    {"auditLog", "Activity log", "dns", "The server records sign-ins and changes."},
    {"fullBackup", "Full backup", "dns", "Zips the whole data folder and the program, without caches, sign-ins and secrets, with a restore guide."},
    {"config", "Server settings", "dns", "config.json: mail, weather, creators."},
    {"taskingPlan", "Fly to → flight plan", "dns", "Puts the points of a Map tasking into the OFP legs of the helicopter's running duty."},
    {"passengers", "Passenger website", "dns", "Passengers book line flights, give their weight and upload documents; kept apart from the staff data."},
    {"authorityPdf", "Authority PDF", "dns", "Fills the authority document from the logbook, courses, licences and training flights."},
    {"pecSend", "PEC send", "dns", "Sends a ready authority document by certified e-mail (PEC) to the address the company typed."},
    {"licenceBack", "Licence returned", "dns", "The authority answers with the renewed licence or rating; it is recorded in Skills with its new expiry, which starts the next renewal."},
};
// Outputs that are not described as a document kind, so their nodes carry no kind index. They
// share the "out:" prefix with the document kinds, whose ids use the title, so a key here must
// differ from every title.
const FlowModelTab flowModelOutputs[] = {
    {"manualPdfs", "Manual PDFs", "description", "The company manuals, opened from the Manuals tab."},
    {"ocReport", "Flight report e-mail", "description", "The report sent to the operations centre after a flight."},
    {"authorityDocPdf", "Authority document (PDF)", "description", "The filled document for the authority."},
    {"backupZip", "Backup zip", "description", "Downloaded and copied to an external disk; RESTORE.txt inside says how to start again from it."},
    {"pecMail", "PEC to the authority", "description", "The certified e-mail with the document; the answer brings the licence back."},
};
// One row per tab; empty braces mean the tab saves or shows no record. The row {"manuals", {},
// {"manual"}} gives a single edge, from "rec:manual" to "tab:manuals". Row order and key order
// carry through to the order of the names that links() returns.
const FlowModelTabData flowModelTabData[] = {
    {"flight", {"flightLog", "leg"}, {"helicopter", "landingSite", "user"}},
    {"checklists", {"checklistRun", "checklist", "powerCheck"}, {"heliType", "helicopter", "user"}},
    {"today", {"duty", "form", "leg", "roster"}, {"activity", "dayStatus", "helicopter", "meteo", "user", "document", "fuel", "dailyCheck"}},
    {"map", {"base", "landingSite", "tasking", "liveLocation", "presetRoute"}, {"helicopter", "activity", "chatMessage", "trip", "gear", "procedure"}},
    {"foryou", {"duty", "form", "notification"}, {"duty", "form", "roster", "chatMessage", "poll", "paycheck", "rosterDraft", "settings", "user", "notification"}},
    {"comms", {"chatMessage", "chatRead", "frequency"}, {"user", "region", "peopleGroup", "base", "landingSite"}},
    {"me", {"user"}, {"base"}},
    {"documents", {"form"}, {"document", "duty", "activity", "base"}},
    {"fuel", {"fuel", "fuelTank", "tankLog"}, {"helicopter", "user", "base"}},
    {"line", {"lineFlight", "settings", "form", "terminal"}, {"roster", "presetRoute", "tasking", "helicopter", "landingSite", "leg", "duty"}},
    {"website", {"settings"}, {"landingSite", "lineFlight"}},
    {"people", {"user", "peopleGroup"}, {"duty", "roster", "activity", "base"}},
    {"base", {"base", "terminal", "activity", "settings"}, {"helicopter", "user", "roster"}},
    {"roster", {"roster", "rosterDraft", "dayStatus", "teamRoster", "rosterEvent", "rosterLabel", "settings", "notification"}, {"user", "base", "activity", "helicopter", "settings", "presetRoute"}},
    {"paychecks", {"paycheck", "serviceType"}, {"roster", "user", "trip"}},
    {"travel", {"trip", "hotel", "dayStatus", "settings"}, {"user", "base", "settings"}},
    {"stay", {"hotel"}, {"base", "dayStatus", "user"}},
    {"voting", {"poll", "pollVote"}, {"user"}},
    {"courses", {"settings"}, {"settings", "user"}},
    {"skills", {"user", "settings"}, {"user"}},
    {"logbook", {"logEntry", "logOpening"}, {"aircraft", "simulator", "leg", "form", "duty", "flightLog", "helicopter", "user"}},
    {"manuals", {}, {"manual"}},
    {"plates", {}, {}},
    {"coc", {"region", "ocFallback", "preMission"}, {"chatMessage", "base", "helicopter", "user", "roster", "duty"}},
    {"stats", {}, {"leg", "form", "duty", "activity", "base", "helicopter"}},
    {"activity", {}, {"user"}},
    {"settings", {}, {}},
    {"backup", {}, {"backup", "user"}},
    {"helicopters", {"helicopter", "heliType", "aircraft", "simulator"}, {"fuel", "base", "user"}},
    {"aw169-sim", {}, {}},
    {"gear", {"gearType", "gear"}, {"base"}},
    {"maintenance", {"dailyCheck", "defect", "mxRelease"}, {"helicopter", "aircraft", "base", "user", "melItem"}},
    {"mx-expiries", {"mxItem", "mxHours", "settings"}, {"helicopter", "flightLog", "mxPart"}},
    {"mx-programmed", {"mxItem"}, {"helicopter", "mxSite"}},
    {"mx-manuals", {}, {"manual"}},
    {"mx-parts", {"mxPart"}, {"helicopter"}},
    {"mx-repaired", {}, {"defect", "mxItem", "mxPart", "helicopter"}},
    {"mx-camo", {"mxItem", "mxPart"}, {"helicopter"}},
    {"mx-locations", {"mxSite"}, {}},
    {"mel", {"melItem"}, {"heliType", "defect", "helicopter", "aircraft"}},
    {"procedures", {"procedure"}, {"landingSite"}},
    {"places", {"landingSite", "presetRoute"}, {"presetRoute"}},
    {"sms", {"occurrence", "hazard", "smsAction", "smsEntry"}, {"user", "base", "helicopter"}},
    {"ntc", {"notice"}, {"user", "base", "helicopter", "heliType"}},
    {"feedback", {"feedback"}, {"user"}},
    {"authority", {"authorityTemplate", "authorityDoc"}, {"logEntry", "logOpening", "user", "settings", "duty", "leg", "checklistRun"}},
    {"server", {}, {}},
};
// The tab always comes first and the job second, whichever way the data runs. Two rows for one
// pair, as with "documents" and "folders", give an edge in each direction: the tab writes to the
// job and also reads from it.
const FlowModelPair flowModelTabJobs[] = {
    {"documents", "folders", false},
    {"documents", "folders", true},
    {"manuals", "manualStore", false},
    {"plates", "aipCharts", true},
    {"server", "aipCharts", false},
    {"activity", "auditLog", true},
    {"backup", "fullBackup", false},
    {"backup", "fullBackup", true},
    {"server", "config", false},
    {"line", "passengers", false},
    {"website", "passengers", false},
};
// Edges between records and jobs, written in the direction of the data: {"base", "weather"} is a
// record used by a job, {"weather", "meteo"} a record filled by one. Loops are allowed, for
// example "lineFlight" to "passengers" and back, and the walk in connected() relies on its seen
// set to end on them.
const FlowModelPair flowModelFeeds[] = {
    {"duty", "pdf", false},
    {"form", "pdf", false},
    {"leg", "pdf", false},
    {"user", "pdf", false},
    {"activity", "pdf", false},
    {"base", "pdf", false},
    {"helicopter", "pdf", false},
    {"heliType", "pdf", false},
    {"meteo", "pdf", false},
    {"fuel", "pdf", false},
    {"dailyCheck", "pdf", false},
    {"base", "weather", false},
    {"duty", "weather", false},
    {"paycheck", "paycheckPdf", false},
    {"roster", "paycheckPdf", false},
    {"serviceType", "paycheckPdf", false},
    {"user", "paycheckPdf", false},
    {"form", "ocMail", false},
    {"leg", "ocMail", false},
    {"region", "ocMail", false},
    {"tasking", "taskingPlan", false},
    {"duty", "taskingPlan", false},
    {"lineFlight", "passengers", false},
    {"passengers", "lineFlight", false},
    {"authorityTemplate", "authorityPdf", false},
    {"authorityDoc", "authorityPdf", false},
    {"logEntry", "authorityPdf", false},
    {"logOpening", "authorityPdf", false},
    {"leg", "authorityPdf", false},
    {"user", "authorityPdf", false},
    {"settings", "authorityPdf", false},
    {"authorityDoc", "pecSend", false},
    {"pecSend", "authorityDoc", false},
    {"licenceBack", "user", false},
    {"form", "notify", false},
    {"leg", "notify", false},
    {"duty", "notify", false},
    {"fuel", "notify", false},
    {"notify", "notification", false},
    {"taskingPlan", "leg", false},
    {"taskingPlan", "form", false},
    {"weather", "meteo", false},
    {"roster", "dutyStart", false},
    {"settings", "dutyStart", false},
    {"dutyStart", "duty", false},
    {"pdf", "document", false},
    {"manualStore", "manual", false},
    {"fullBackup", "backup", false},
};
// Edges whose ends need the complete id because they touch outputs or join two jobs, which the
// bare keys of flowModelFeeds cannot express. They also close a long loop: authorityPdf,
// authorityDocPdf, pecSend, pecMail, licenceBack, then through flowModelFeeds to the user record
// and back to authorityPdf.
const FlowModelPair flowModelFixed[] = {
    {"srv:paycheckPdf", "out:Paycheck", false},
    {"srv:folders", "out:Documents added by hand", false},
    {"srv:manualStore", "out:manualPdfs", false},
    {"srv:fullBackup", "out:backupZip", false},
    {"srv:ocMail", "out:ocReport", false},
    {"srv:authorityPdf", "out:authorityDocPdf", false},
    {"out:authorityDocPdf", "srv:pecSend", false},
    {"srv:pecSend", "out:pecMail", false},
    {"out:pecMail", "srv:licenceBack", false},
    {"srv:pdf", "srv:folders", false},
};
// Document kinds drawn as made by the "pdf" job. Each string has to match a title in docModelKinds
// character for character, since both are turned into the same "out:" id. "Statino Piloti" is made
// on the device and is not listed, so its node has no edge; "Paycheck" gets its edge from
// flowModelFixed instead.
const char* const flowModelFormTitles[] = {"Start/End of Duty", "Passenger Briefing", "Pre/Post Daily Checklist", "Operational Flight Plan", "Meteo e AIS", "Flight Crew Checklist", "Loadsheet", "ATL", "Scheda Operativa", "Refuelling record", "Alpine Rescue Report"};
// The row number must equal the numeric value of the DocSource enumerator, because
// docModelSource() uses the enumerator as an index. Swapping two rows would give both sources the
// wrong label, icon and colour. The same order is the one in which DocKind::sources() lists its
// result.
const DocSourceInfo docModelSources[] = {
    {DocSource::duty, "Duty", "Duty tab: date, shift, helicopter, crew seats and weights", "today", 0xFF38D6F5u},
    {DocSource::people, "People", "Profiles: names, body weight, signature image", "people", 0xFFB794F6u},
    {DocSource::activity, "Activity", "Admin activity settings: name, operation, documents, fuel plan, checklist items", "work", 0xFF7DD3FCu},
    {DocSource::base, "Base", "Base tab: name, code, ICAO weather stations", "home_work", 0xFF60A5FAu},
    {DocSource::helicopter, "Helicopter", "Helicopters tab: registration, type, mass & balance configuration", "flight", 0xFF3BE07Au},
    {DocSource::legs, "Flight log", "OFP legs typed in the app or taken from the flight recorder: LID, route, times, F.O.B., pax", "route", 0xFFFFB547u},
    {DocSource::fuel, "Fuel tab", "Fuel uplifts recorded by the technicians (only when chosen on the loadsheet)", "local_gas_station", 0xFFF97316u},
    {DocSource::weather, "Weather service", "Server: METAR, TAF, NOTAM and SIGWX charts of the base stations", "cloud", 0xFF94A3B8u},
    {DocSource::roster, "Roster", "Planned services of the month", "calendar_month", 0xFF2DD4BFu},
    {DocSource::paycheck, "Paycheck tab", "Days, trips, costs, receipts and notes entered by the person", "payments", 0xFFFACC15u},
    {DocSource::ocMission, "Operations centre", "The centre's mission: n.scheda, n.progr.C.O., MED.C.O., time, place, hospital", "emergency", 0xFFFF5A5Fu},
    {DocSource::photo, "Photo", "A photo taken in the document editor", "photo_camera", 0xFFA3E635u},
    {DocSource::typed, "Typed in the form", "Ticks, notes and values entered in the document editor", "edit", 0xFFE6EEF8u},
    {DocSource::signatures, "Signatures", "One tap per person; the PDF prints the signature image of their profile", "draw", 0xFFF472B6u},
};
// The position of a row is stored as a number in its output node, so code that keeps such an index
// depends on the order here. "Passenger Briefing" is 0 and "Loadsheet" is 5. The parts appear in
// the order written.
const DocModelKind docModelKinds[] = {
    {"Passenger Briefing", "OM-A Form 14.10.1 Rev.02", "record_voice_over", "One per duty (day or night shift). Made as soon as every crew member on the duty has signed.", "<Base>/<Activity>/<date>/<prefix>_<time>_PassengerBriefing(_Night).pdf",
     {{"Header", "Base name · date", {DocSource::activity, DocSource::duty}}, {"Crew table", "Name and weight per seat (commander, co-pilot, TCM, doctor, nurse, rescuer, others)", {DocSource::duty, DocSource::people}}, {"HEMS checklist", "Every briefing item ticked", {DocSource::typed}}, {"HHO checklist", "Only when the activity does HHO", {DocSource::activity, DocSource::typed}}, {"Signatures", "Each crew member of the duty", {DocSource::signatures, DocSource::people}}}},
    {"Pre/Post Daily Checklist", "IOP 10 - All.2 Rev.00", "checklist", "One per duty. The PDF exists after the pre-daily part and is updated after the post-daily part.", "<Base>/<Activity>/<date>/<prefix>_<time>_PrePostDailyChecklist(_Night).pdf",
     {{"Header", "Base · date · time (time of the commander signature)", {DocSource::activity, DocSource::duty, DocSource::signatures}}, {"Pre-daily commander", "Opening checks + commander signature", {DocSource::typed, DocSource::signatures, DocSource::duty}}, {"Pre-daily TCM", "Only when the activity has a TCM seat", {DocSource::activity, DocSource::typed, DocSource::signatures}}, {"Post-daily", "Closing checks + commander and TCM signatures", {DocSource::typed, DocSource::signatures}}}},
    {"Start/End of Duty", "IOP 10 - All.1 Rev.00", "sync_alt", "One per rotation (can span several days); filed in every day folder of the rotation.", "<Base>/<Activity>/<each day>/<prefix>_<time>_StartEndofDuty.pdf",
     {{"Rotation", "Operative base · captain (commander of the first day)", {DocSource::activity, DocSource::duty, DocSource::people}}, {"Shift start", "Hand-over checks · notes · date · time (from the signature)", {DocSource::typed, DocSource::signatures}}, {"Shift end", "Closing checks · notes · date · time", {DocSource::typed, DocSource::signatures}}}},
    {"Flight Crew Checklist", "Formerly \"Brogliaccio\"", "fact_check", "One per rotation; filed in every day folder of the rotation.", "<Base>/<Activity>/<each day>/<prefix>_<time>_FlightCrewChecklist(_Night).pdf",
     {{"Rotation", "Base · start and end date · aircraft", {DocSource::activity, DocSource::typed, DocSource::duty, DocSource::helicopter}}, {"Performed check on", "Equipment list of the activity (editable)", {DocSource::activity, DocSource::typed}}, {"Notes", "Free text", {DocSource::typed}}, {"Pilots and signatures", "Commander and co-pilot of the duty", {DocSource::duty, DocSource::people, DocSource::signatures}}}},
    {"Operational Flight Plan", "OMA 8.1.10 Rev.01", "flight_takeoff", "One per flight (one or more legs). Made when the legs and the commander signature are there.", "<Base>/<Activity>/<date>/<prefix>_<time>_OFP_<LIDs>.pdf",
     {{"Flight", "Date · AC type · reg. marks · LID · operation · commander · copilot/TCM · VFR/IFR", {DocSource::duty, DocSource::helicopter, DocSource::legs, DocSource::activity, DocSource::people, DocSource::typed}}, {"Flight log", "Per leg: from/to, block off/on, take-off, landing, F.O.B., passengers", {DocSource::legs}}, {"Location", "Alternate · MET data · COM/NAV", {DocSource::typed}}, {"Fuel plan", "Start/taxi … discretionary: defaults from the activity plan for this helicopter; total computed", {DocSource::activity, DocSource::helicopter, DocSource::typed}}, {"Remarks and signature", "Remarks · loadsheet note · commander signature", {DocSource::typed, DocSource::signatures}}}},
    {"Loadsheet", "Form OM-A 8.1.8 Ed.2 Rev.00", "scale", "One per leg. Needs mass & balance data for the helicopter type.", "<Base>/<Activity>/<date>/Loadsheet_<time>_<REG>_<LID>.pdf",
     {{"Leg", "Date · LID · trip (from-to)", {DocSource::duty, DocSource::legs}}, {"Compiler and commander", "Names (commander seat) · PIC and SIC/TCM mass", {DocSource::duty, DocSource::people}}, {"Cabin stations", "Seat layout of the configuration; loads default to the previous leg", {DocSource::helicopter, DocSource::typed}}, {"Baggage and fuel", "Baggage · floats · life rafts · taxi fuel (type default) · F.O.B. (from the leg or a fuel uplift) · L.M.C.", {DocSource::typed, DocSource::helicopter, DocSource::legs, DocSource::fuel}}, {"Mass & CG", "Computed from the helicopter mass & balance data", {DocSource::helicopter}}, {"Signatures", "Compiler and commander", {DocSource::signatures}}}},
    {"Meteo e AIS", "Weather and NOTAM briefing", "cloud", "One per duty; fetched automatically for the base ICAO stations.", "<Base>/<Activity>/<date>/<base code>_<time>_MeteoeAIS(_Night).pdf",
     {{"Stations", "ICAO stations of the base", {DocSource::base}}, {"METAR / TAF / NOTAM", "Latest reports, time of fetching", {DocSource::weather}}, {"SIGWX charts", "Significant weather charts", {DocSource::weather}}, {"Additional NOTAM / AIS", "Pasted notes", {DocSource::typed}}}},
    {"ATL", "Aircraft Technical Log (contents to be defined)", "build", "One per duty, for activities that require it.", "<Base>/<Activity>/<date>/<prefix>_<time>_ATL(_Night).pdf",
     {{"Header", "Registration · ATL n. · page · date", {DocSource::helicopter, DocSource::duty, DocSource::typed}}, {"Maintenance daily inspection", "Company · A.C. nr. · date, time and signature of the technician who confirmed the daily check (Maintenance tab; needed before the ATL is complete) · kit", {DocSource::helicopter, DocSource::people, DocSource::typed}}, {"Pre-flight inspections", "Flight 1-2, 2-3, 3-4: signed by the commander", {DocSource::signatures}}, {"Pilot inspection and acceptance", "Part-M M.A.201(d) tick and signature · acceptance date and signature", {DocSource::typed, DocSource::signatures}}, {"Aircraft crew", "PIC · SIC · TCM/TS · doctor · nurse · A.R.", {DocSource::duty, DocSource::people}}, {"Operative records", "LID n. · VFR, VFR/N or IFR · flight date", {DocSource::legs, DocSource::duty, DocSource::typed}}, {"Fuel (kg)", "Last remaining · requested · uplifted (Fuel tab) · total on board", {DocSource::fuel, DocSource::typed}}, {"Notes", "Free text", {DocSource::typed}}}},
    {"Scheda Operativa", "Scheda Operativa HEMS Rev. 0 del 05/10/2022", "emergency", "One per HEMS flight (OFP). Made once n.scheda is known; updated when the patient sheet photo and the signatures come.", "<Base>/<Activity>/<date>/<prefix>_<time>_SkOpBase_<n.scheda>.pdf",
     {{"Header", "N.scheda · n.progr.C.O. · MED.C.O. · date · activation time", {DocSource::ocMission, DocSource::duty, DocSource::typed}}, {"Aircraft and crew", "Type · marks · commander · co-pilot · medic · nurse · CNSAS · other", {DocSource::helicopter, DocSource::duty, DocSource::people}}, {"Mission times", "Up to 4 legs: route, start, T/O, LDG, stop, leg time, patient on board; total", {DocSource::legs, DocSource::typed}}, {"Place and hospital", "Luogo intervento · ospedale di destinazione", {DocSource::ocMission, DocSource::typed}}, {"Mission data", "Tipo intervento · dati missione · problemi · collaboratori · note · fuori servizio", {DocSource::typed}}, {"Signatures", "Commander and medic", {DocSource::signatures, DocSource::people}}, {"Patient sheet (last page)", "Photo of the 118 Scheda Paziente taken by the medical crew", {DocSource::photo}}}},
    {"Refuelling record", "Fuel delivery note (nota di consegna)", "local_gas_station", "One per duty, for activities that require it. Filled from the fuel uplift of the day; the photo of the supplier's paper note is its last page.", "<Base>/<Activity>/<date>/<prefix>_<time>_RefuellingRecord(_Night).pdf",
     {{"Delivery note", "Note n. · date · airport · supplier · flight n. · registration and type · type of flight", {DocSource::duty, DocSource::helicopter, DocSource::typed}}, {"Fuel delivered", "Product · vehicle · meter readings · litres, density, kg and fuel on board (Fuel tab uplift) · times", {DocSource::fuel, DocSource::typed}}, {"Names", "Fuel operator · customer (the commander) · notes", {DocSource::duty, DocSource::people, DocSource::typed}}, {"Supplier note (last page)", "Photo of the paper delivery note from the uplift", {DocSource::fuel, DocSource::photo}}}},
    {"Alpine Rescue Report", "Brenvalda Alpine rescue report", "landscape", "One per duty with an Alpine rescuer seat, flight or no flight. The Alpine rescuer fills in the hoists and the report; the crew can add patients.", "<Base>/<Activity>/<date>/<prefix>_<time>_AlpineReport(_Night).pdf",
     {{"Crew in service", "Every seat of the duty, flight or no flight", {DocSource::duty, DocSource::people}}, {"Hoists per flight", "Who went down and who came up, per flight (left out without a flight)", {DocSource::legs, DocSource::typed}}, {"Patients", "Optional, any number: sex · age · weight · short note", {DocSource::typed}}, {"Report and signature", "Short written report · Alpine rescuer", {DocSource::typed, DocSource::signatures}}}},
    {"Paycheck", "Monthly paycheck", "payments", "One per person and month, made when the office accepts it.", "Server paychecks folder: <person>/<yyyy-mm>.pdf",
     {{"Days and services", "Every day with its planned services and the service types picked", {DocSource::roster, DocSource::paycheck}}, {"Trips, costs and notes", "Per day, with totals", {DocSource::paycheck}}, {"Signatures", "The person (when sent) and the office reviewer", {DocSource::signatures, DocSource::people}}, {"Receipts", "Photos of the receipts, one after the other", {DocSource::paycheck}}}},
    {"Statino Piloti", "Statino piloti (Presenze, Spese, TNG)", "receipt_long", "One per person and month, made on the device from Paychecks (PDF button).", "<yyyy-mm>_Statino_<person>.pdf",
     {{"Presenze", "Every day: service done, type of service, diaria (per-diem) and notes; service days and diarie in the month", {DocSource::roster, DocSource::paycheck}}, {"Spese", "Documented costs · km driven at €/km (settings) · travel allowances of the Travel tab · vehicle and plate", {DocSource::paycheck}}, {"TNG", "Training given: date, type, applicant, hours as GI, FI/FE or TRI/SFI TRE/SFE, offered from Training missions", {DocSource::duty, DocSource::legs, DocSource::paycheck}}, {"Signatures", "The pilot; the office checks it for payment", {DocSource::signatures, DocSource::people}}}},
    {"Documents added by hand", "Docs tab · Add a document (office)", "upload_file", "Whenever the office uploads a PDF or photo, or writes a blank document.", "<Base>/<Activity>/<date>/<date>_<time>_<title>.pdf",
     {{"Uploaded file", "The PDF as is; a photo becomes a one-page PDF", {DocSource::typed}}, {"Blank document", "Title and text written in the app; company header and footer added", {DocSource::typed, DocSource::people}}}},
};

// Direct array access without a search or a range check. A new enumerator needs its row in
// docModelSources before it is passed here, or the index runs past the table.
const DocSourceInfo& docModelSource(DocSource s) { return docModelSources[static_cast<int>(s)]; }

// The tables contain characters such as "·", "€" and "→", so the bytes must be decoded as UTF-8
// and this source file has to stay saved as UTF-8. Ids go through the same conversion, which keeps
// them comparable with the labels and titles made from the tables.
QString flowModelText(const char* text) { return QString::fromUtf8(text); }

} // namespace

namespace DocSources {

// Returns a reference to a list that lives until the program ends, so callers may keep it. The
// order is that of docModelSources.
const QList<DocSource>& all()
{
    // The lambda runs on the first call only; the language makes this initialisation safe when
    // several threads arrive at once.
    static const QList<DocSource> list = [] {
        QList<DocSource> out;
        for (const DocSourceInfo& s : docModelSources) out.append(s.value);
        return out;
    }();
    return list;
}

QString label(DocSource source) { return flowModelText(docModelSource(source).label); }
QString detail(DocSource source) { return flowModelText(docModelSource(source).detail); }
QString icon(DocSource source) { return flowModelText(docModelSource(source).icon); }
// fromRgba keeps the alpha byte of the table value, whereas fromRgb would ignore it and make the
// colour opaque.
QColor color(DocSource source) { return QColor::fromRgba(docModelSource(source).color); }

} // namespace DocSources

// Merges the sources of all parts into one list without duplicates. For "Loadsheet" the parts name
// duty, legs, people, helicopter, typed, fuel and signatures, some of them more than once; the
// result is duty, people, helicopter, legs, fuel, typed, signatures.
QList<DocSource> DocKind::sources() const
{
    QList<DocSource> out;
    // The sources are the outer loop so that the result follows the fixed table order and not the
    // order in which the parts mention them.
    for (DocSource s : DocSources::all())
        for (const DocPart& p : parts)
            if (p.sources.contains(s)) {
                out.append(s);
                // Leaves only the loop over the parts. Without it a source named by three parts
                // would be appended three times.
                break;
            }
    return out;
}

// Converts the static table once and hands out the same list afterwards. build() stores positions
// in this list, and they stay valid because the list is const and never rebuilt.
const QList<DocKind>& docKinds()
{
    static const QList<DocKind> list = [] {
        QList<DocKind> out;
        for (const DocModelKind& k : docModelKinds) {
            // Positional initialisation: the strings must follow the member order of DocKind. Most
            // members are QString, so two swapped arguments would still compile and only show up
            // as wrong text on screen. The parts start empty and are filled by the loop below.
            DocKind kind{flowModelText(k.title), flowModelText(k.subtitle), flowModelText(k.icon),
                         flowModelText(k.when),  flowModelText(k.file),     {}};
            for (const DocModelPart& p : k.parts)
                kind.parts.append({flowModelText(p.title), flowModelText(p.detail), QList<DocSource>(p.sources)});
            out.append(kind);
        }
        return out;
    }();
    return list;
}

// Compares whole titles, case included, and returns a copy of the first match. "ATL" finds a kind,
// "atl" gives nullopt, so the caller has to test the result before using it.
std::optional<DocKind> docKind(const QString& title)
{
    for (const DocKind& k : docKinds())
        if (k.title == title) return k;
    return std::nullopt;
}

// Base colours for the tab nodes. build() divides by the size of this list to wrap round, so it
// must not become empty.
const QList<QColor>& FlowGraph::tabPalette()
{
    static const QList<QColor> palette = [] {
        QList<QColor> out;
        for (unsigned c : {0xFF38D6F5u, 0xFF3BE07Au, 0xFFFFB547u, 0xFFB794F6u, 0xFFF472B6u, 0xFF60A5FAu, 0xFF2DD4BFu,
                           0xFFF97316u, 0xFFFACC15u, 0xFF7DD3FCu, 0xFFA3E635u, 0xFFFB7185u})
            out.append(QColor::fromRgba(c));
        return out;
    }();
    return palette;
}

// Assembles the complete graph from the tables and returns it by value. It does not call byId(),
// so the lookup index is still empty on return and is made later from the full node list.
FlowGraph FlowGraph::build()
{
    FlowGraph g;
    int row = 0;
    for (const FlowModelTab& t : flowModelTabs) {
        // Tabs are the only nodes given a colour. The remainder makes the palette repeat: row 12,
        // "mx-programmed", takes 12 % 12 = 0 and so has the same colour as row 0, "flight".
        g.nodes_.append({QStringLiteral("tab:") + flowModelText(t.key), FlowColumn::tab, flowModelText(t.label),
                         flowModelText(t.icon), flowModelText(t.about), tabPalette()[row % tabPalette().size()],
                         std::nullopt});
        ++row;
    }
    // Collects the job keys while the job nodes are made. It must be complete before keyId is used
    // on the feeds, or jobs would be taken for records.
    QSet<QString> jobs;
    for (const FlowModelRow& r : flowModelRecords)
        g.nodes_.append({QStringLiteral("rec:") + flowModelText(r.key), FlowColumn::record, flowModelText(r.label),
                         QStringLiteral("storage"), flowModelText(r.about), std::nullopt, std::nullopt});
    for (const FlowModelTab& j : flowModelJobs) {
        jobs.insert(flowModelText(j.key));
        g.nodes_.append({QStringLiteral("srv:") + flowModelText(j.key), FlowColumn::server, flowModelText(j.label),
                         flowModelText(j.icon), flowModelText(j.about), std::nullopt, std::nullopt});
    }
    const QList<DocKind>& kinds = docKinds();
    // A counting loop because the position itself goes into the node as its last field, linking
    // the box in the map to its entry in docKinds(). Other nodes have nullopt there.
    for (int i = 0; i < kinds.size(); ++i)
        g.nodes_.append({QStringLiteral("out:") + kinds[i].title, FlowColumn::output, kinds[i].title, kinds[i].icon,
                         kinds[i].when, std::nullopt, i});
    for (const FlowModelTab& o : flowModelOutputs)
        g.nodes_.append({QStringLiteral("out:") + flowModelText(o.key), FlowColumn::output, flowModelText(o.label),
                         flowModelText(o.icon), flowModelText(o.about), std::nullopt, std::nullopt});

    // Appends without looking for an equal edge or checking that the ends exist. A row entered
    // twice in a table therefore gives two edges, and links() would list the name twice.
    auto edge = [&g](QString from, QString to, FlowKind kind) { g.edges_.append({std::move(from), std::move(to), kind}); };
    for (const FlowModelTabData& d : flowModelTabData) {
        const QString tab = QStringLiteral("tab:") + flowModelText(d.tab);
        // Writes run from tab to record and reads from record to tab, so the ends change places
        // between the two loops. The tab "mel" gives "tab:mel" to "rec:melItem" as a write and
        // "rec:heliType" to "tab:mel" as a read.
        for (const char* s : d.saves) edge(tab, QStringLiteral("rec:") + flowModelText(s), FlowKind::writes);
        for (const char* s : d.shows) edge(QStringLiteral("rec:") + flowModelText(s), tab, FlowKind::reads);
    }
    for (const FlowModelPair& p : flowModelTabJobs) {
        const QString tab = QStringLiteral("tab:") + flowModelText(p.from);
        const QString job = QStringLiteral("srv:") + flowModelText(p.to);
        // The flag changes both the direction and the kind. {"plates", "aipCharts", true} becomes
        // a read from "srv:aipCharts" to "tab:plates", while {"server", "aipCharts", false}
        // becomes a write from "tab:server" to "srv:aipCharts".
        if (p.reads)
            edge(job, tab, FlowKind::reads);
        else
            edge(tab, job, FlowKind::writes);
    }
    // Finds the prefix for a bare key: "weather" is in the job set and becomes "srv:weather",
    // "meteo" is not and becomes "rec:meteo". Whatever is not a job is assumed to be a record, so
    // tabs and outputs cannot be named this way.
    auto keyId = [&jobs](const char* key) {
        const QString k = flowModelText(key);
        return (jobs.contains(k) ? QStringLiteral("srv:") : QStringLiteral("rec:")) + k;
    };
    for (const FlowModelPair& p : flowModelFeeds) edge(keyId(p.from), keyId(p.to), FlowKind::feeds);
    for (const char* title : flowModelFormTitles)
        edge(QStringLiteral("srv:pdf"), QStringLiteral("out:") + flowModelText(title), FlowKind::feeds);
    // These names already carry their prefix and must not go through keyId, which would add a
    // second one.
    for (const FlowModelPair& p : flowModelFixed) edge(flowModelText(p.from), flowModelText(p.to), FlowKind::feeds);
    return g;
}

// Returns a pointer into the graph's own node list, or nullptr for an unknown id. The pointer is
// good only while this graph exists and its nodes are not changed, so callers should not keep it
// longer than the graph.
const FlowNode* FlowGraph::byId(const QString& id) const
{
    // The index is filled at the first lookup and not refreshed afterwards, so nodes added later
    // would not be found. It stores positions rather than pointers, which keeps it correct when
    // the graph is copied or moved together with it.
    if (index_.isEmpty())
        for (qsizetype i = 0; i < nodes_.size(); ++i) index_.insert(nodes_[i].id, i);
    const auto it = index_.constFind(id);
    return it == index_.constEnd() ? nullptr : &nodes_[*it];
}

// Sorts the edges that touch an id into six lists of display names. For "srv:paycheckPdf" fedBy is
// Paycheck, Roster, Service type, Person and feeds is Paycheck, the output of that name. An
// unknown id gives six empty lists.
FlowLinks FlowGraph::links(const QString& id) const
{
    auto name = [this](const QString& other) {
        const FlowNode* n = byId(other);
        // Falls back to the raw id when an edge names a node that does not exist, so a misspelt
        // key shows up in the lists as text such as "rec:xyz". Labels are not unique: "rec:manual"
        // is read by two tabs that are both called Manuals, and readBy holds that name twice.
        return n ? n->label : other;
    };
    FlowLinks out;
    for (const FlowEdge& e : edges_) {
        switch (e.kind) {
        case FlowKind::writes:
            // The two tests are independent, not if and else, because the id can be at either end
            // and an edge from a node to itself would belong in both lists.
            if (e.from == id) out.writes.append(name(e.to));
            if (e.to == id) out.writtenBy.append(name(e.from));
            break;
        case FlowKind::reads:
            // Here the ends are the other way round than for writes: the data runs from the thing
            // read to the reader, so the node that reads is e.to.
            if (e.to == id) out.reads.append(name(e.from));
            if (e.from == id) out.readBy.append(name(e.to));
            break;
        case FlowKind::feeds:
            // Jobs that fill a record are listed under fedBy, not writtenBy, since their edges are
            // of the feeds kind. For "rec:meteo", Weather service is in fedBy, PDF generator in
            // feeds and the Duty tab in readBy.
            if (e.from == id) out.feeds.append(name(e.to));
            if (e.to == id) out.fedBy.append(name(e.from));
            break;
        }
    }
    return out;
}

// Gives the id itself first, then all it leads to, then all that leads to it, and last its direct
// read neighbours. For "rec:melItem" this is the record, "tab:mel" which writes it, and
// "tab:maintenance" which shows it. An id that no edge mentions returns a list with just that id.
QStringList FlowGraph::connected(const QString& id) const
{
    // Sets kept in the order their ids were reached.
    auto walk = [this](const QString& start, bool down) {
        // The list fixes the order of the result and the set answers whether an id was reached
        // already; both start with the id itself so that a loop leading back to it does not add it
        // again.
        QStringList order{start};
        QSet<QString> seen{start};
        // A std::function is used because the lambda calls itself by name. It captures order and
        // seen by reference, which is sound since it is not used after walk returns.
        std::function<void(const QString&)> step = [&](const QString& at) {
            for (const FlowEdge& e : edges_) {
                // Reads are left out of the walk because they would spread it over nearly the
                // whole map: "rec:user" is shown by many tabs, each of which writes further
                // records. Reads at the starting node are added separately at the end.
                if (e.kind == FlowKind::reads) continue;
                // Going down follows edges that start at the current node, going up those that end
                // there; the line below then takes the opposite end.
                if ((down ? e.from : e.to) != at) continue;
                // A copy, not a reference into order. The recursive call receives it by reference
                // and goes on using it while order grows, and growing may move the elements of
                // order.
                const QString next = down ? e.to : e.from;
                // Ends the recursion on loops such as "rec:authorityDoc" to "srv:pecSend" and
                // back.
                if (seen.contains(next)) continue;
                seen.insert(next);
                order.append(next);
                step(next);
            }
        };
        step(start);
        return order;
    };
    // The two directions are walked separately from the start and never mixed. From "rec:tankLog"
    // the way up reaches "tab:fuel", but the walk does not turn down again to the other records of
    // that tab, so "rec:fuel" and "rec:fuelTank" stay out.
    QStringList out = walk(id, true);
    QSet<QString> have(out.begin(), out.end());
    // A node can be both upstream and downstream when it lies on a loop, and the start is in both
    // walks, so the ids already taken are skipped. They keep the place they got from the downward
    // walk.
    for (const QString& up : walk(id, false))
        if (!have.contains(up)) {
            have.insert(up);
            out.append(up);
        }
    // Adds reads for the starting id only, one step far. For "tab:mel" this brings in heliType,
    // defect, helicopter and aircraft; "tab:maintenance" reads "rec:melItem", but that edge does
    // not touch "tab:mel" and is passed over.
    for (const FlowEdge& e : edges_) {
        if (e.kind != FlowKind::reads) continue;
        // Takes the opposite end of the edge when the id is at one end of it. An empty string
        // means the edge does not touch the id, which works as a marker because the ids made in
        // build() begin with a prefix and are never empty.
        const QString other = e.from == id ? e.to : e.to == id ? e.from : QString();
        if (other.isEmpty() || have.contains(other)) continue;
        have.insert(other);
        out.append(other);
    }
    return out;
}
