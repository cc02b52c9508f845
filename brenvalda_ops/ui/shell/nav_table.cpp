/*
 * Declares the shell's navigation table and turns it into the list of sections that one person
 * sees in one frame. The add functions append entries to a table that is built once, and each
 * entry carries functions rather than results, so the same table serves whoever is signed in.
 * buildSections walks it with a ShellContext, drops what does not fit or is not allowed, and works
 * out labels, icons and marks. readMarks later renews only the marks of a list already built.
 * startSection stands apart: it picks an opening section id from the person's roles and rights.
 */
#include "ui/shell/nav_table.h"

#include "comms/comms_lookups.h"
#include "duty/preset_route.h"
#include "model/access.h"
#include "model/admin_rules.h"
#include "model/fleet_rules.h"
#include "model/person.h"
#include "model/roles.h"
#include "model/sync_record.h"
#include "travel/travel.h"
#include "services/app_services.h"
#include "ui/activity/activity_screen.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/fleet_view.h"
#include "ui/admin/server_admin_body.h"
#include "ui/authority/authority_screen.h"
#include "ui/backup/backup_screen.h"
#include "ui/base/base_screen.h"
#include "ui/base/roster_tab.h"
#include "ui/checklists/checklists_screen.h"
#include "ui/comms/comms_screen.h"
#include "ui/courses/courses_screen.h"
#include "ui/data_flow/data_flow_screen.h"
#include "ui/documents/documents_screen.h"
#include "ui/engine/engine_screen.h"
#include "ui/feedback/feedback_screen.h"
#include "ui/flight/flight_detail.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/stats_screen.h"
#include "ui/for_you/for_you_items.h"
#include "ui/for_you/for_you_screen.h"
#include "ui/fuel/fuel_screen.h"
#include "ui/gear/gear_screen.h"
#include "ui/landing_sites/landing_sites_screen.h"
#include "ui/line/line_screen.h"
#include "ui/maintenance/maintenance_screen.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/maintenance/mx_flights_screen.h"
#include "ui/maintenance/mx_camo_screen.h"
#include "ui/maintenance/mx_locations_screen.h"
#include "ui/maintenance/mx_parts_screen.h"
#include "ui/maintenance/mx_programmed_screen.h"
#include "ui/maintenance/mx_repaired_screen.h"
#include "ui/manuals/manuals_screen.h"
#include "ui/map/map_screen.h"
#include "ui/map/offline_maps_screen.h"
#include "ui/map/wx_minima_editor.h"
#include "ui/mel/mel_screen.h"
#include "ui/mission/mission_screen.h"
#include "ui/ntc/ntc_screen.h"
#include "ui/paychecks/paychecks_screen.h"
#include "ui/logbook/logbook_tab.h"
#include "ui/people/people_screen.h"
#include "ui/places/places_screen.h"
#include "ui/procedures/procedures_screen.h"
#include "ui/profile/profile_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/admin_page.h"
#include "ui/simulator/aw169_screen.h"
#include "ui/skills/skills_screen.h"
#include "ui/sms/sms_screen.h"
#include "ui/stay/stay_screen.h"
#include "ui/today/today_screen.h"
#include "ui/travel/travel_screen.h"
#include "ui/voting/voting_screen.h"
#include "ui/website/website_screen.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QPointer>

#include <algorithm>

namespace Shell {

namespace {

// A section for the bottom bar. Only the label is read as UTF-8; ids and icon names must stay
// Latin-1. The initializers have to keep the order of SectionSpec's members. The functions for
// marks, conditions and the page stay empty until the caller fills them in.
SectionSpec primary(const char* id, const char* label, const char* icon, const char* selected, Group group)
{
    return {.id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .icon = QString::fromLatin1(icon),
            .selectedIcon = QString::fromLatin1(selected), .group = group, .primary = true, .frame = Frame::any};
}

// A section outside the bar. It has no selected icon of its own, so buildSections shows the plain
// icon in both states.
SectionSpec entry(const char* id, const char* label, const char* icon, Group group)
{
    return {.id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .icon = QString::fromLatin1(icon),
            .selectedIcon = {}, .group = group, .primary = false, .frame = Frame::any};
}

// The page of a screen that needs nothing but the store: new Screen(store, Defaults{}..., host),
// the defaults standing for the arguments its constructor takes before its parent.
template <class Screen, class... Defaults>
QWidget* screenOf(const ShellContext& c)
{
    // For example screenOf<TodayScreen, UiPrefs*, DutyActions::Clock> becomes new
    // TodayScreen(*c.repo, nullptr, DutyActions::Clock{}, c.host), since an empty initializer
    // makes a pointer null. The store is dereferenced here, so a page may only be opened from a
    // context that has one.
    return new Screen(*c.repo, Defaults{}..., c.host);
}

// Nobody signed in means no right here; a caller that wants to let that case through has to test
// for it first, as maintenanceRight does.
bool hasRight(const ShellContext& c, Access right) { return c.person && PersonAccess::can(*c.person, right); }

// Gives the rules that take an optional person a Person built from the record, or nothing when
// nobody is signed in, so the answer for that case is left to the rule.
std::optional<Person> viewerPerson(const ShellContext& c) { return c.person ? std::optional(Person(*c.person)) : std::nullopt; }

// The hangar and the admin page keep the fleet.
bool keepsFleet(const ShellContext& c) { return FleetRules::canChange(viewerPerson(c)); }

// The person has roles and every one is the operation centre's.
bool isCocOnly(const SyncRecord& person)
{
    const QList<UserRole> roles = Person(person).roles();
    // The test for an empty list is needed because all_of is true for an empty range, which would
    // make a person without roles count as operation centre. So {coc} gives true, while {coc,
    // creator} and {} give false.
    return !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](UserRole r) { return r == UserRole::coc; });
}

// The places page: its three requests open the map at the place, on the whole route, or with
// the route in the planner to be changed.
QWidget* placesPage(const ShellContext& c)
{
    // The requests are handed to the screen's constructor, so they must exist before the screen
    // they push from. They share this cell, which is filled once the screen is made. The QPointer
    // turns null when the screen is destroyed, and a request that comes after that does nothing.
    auto screen = std::make_shared<QPointer<QWidget>>();
    // The lambdas refer to the store itself and not to the context, which may be gone by the time
    // somebody presses a button. The store has to outlive the page.
    Repo& repo = *c.repo;
    const auto openMap = [screen, &repo](const GeoPoint& at) {
        if (*screen) pushPage(*screen, new PageScaffold(QStringLiteral("Map"), new MapScreen(repo, {.focusPoint = at})));
    };
    const auto showRoute = [screen, &repo](const PresetRoute& route) {
        if (*screen) MapScreen::showRoute(*screen, repo, route.id());
    };
    const auto editRoute = [screen, &repo](const PresetRoute& route) {
        if (*screen) pushPage(*screen, new PageScaffold(QStringLiteral("Route"), new MapScreen(repo, {.editRouteId = route.id()})));
    };
    // The first three requests push a map page themselves. sitesPage only makes a new widget at
    // each call and leaves placing it to whoever asks.
    auto* page = new PlacesScreen(*c.repo, {.showPoint = openMap,
                                           .showRoute = showRoute,
                                           .editRoute = editRoute,
                                           .sitesPage = [&repo]() -> QWidget* { return new LandingSitesScreen(repo); }},
                                  c.host);
    *screen = page;
    return page;
}

// Primary sections, in bar order.
void addPrimarySections(std::vector<SectionSpec>& t)
{
    // All primary entries belong in this function: primaryCount stops at the first section that is
    // not primary, so one appended after the others would not be counted for the bar.
    SectionSpec flight = primary("flight", "Flight", "flight_takeoff", "flight_takeoff", Group::ops);
    // FlightScreen gets a null recorder from here, as the table has none to give.
    flight.page = screenOf<FlightScreen, FlightRecorder*>;
    t.push_back(flight);
    SectionSpec mission = primary("mission", "Mission", "emergency", "emergency", Group::ops);
    mission.page = screenOf<MissionScreen, MissionScreen::Clock>;
    t.push_back(mission);
    // Checklists: the crew's checklists of the duty helicopter.
    SectionSpec checklists = primary("checklists", "Checklists", "checklist", "checklist", Group::you);
    checklists.page = screenOf<ChecklistsScreen>;
    t.push_back(checklists);
    SectionSpec today = primary("today", "Duty", "today", "event_available", Group::you);
    today.page = screenOf<TodayScreen, UiPrefs*, DutyActions::Clock>;
    t.push_back(today);
    SectionSpec map = primary("map", "Map", "map", "map", Group::you);
    map.page = screenOf<MapScreen, MapScreenOptions>;
    t.push_back(map);
    SectionSpec comms = primary("comms", "Comms", "chat_bubble_outline", "chat_bubble", Group::you);
    comms.page = screenOf<CommsScreen>;
    // The messages of the person's chats not read yet.
    comms.badge = [](const ShellContext& c) {
        // Unread messages need both a store and a reader, so either one missing gives 0. The
        // present moment is taken from the store's wall clock and passed on in UTC.
        if (!c.repo || !c.person) return 0;
        return CommsLookups::unreadCount(*c.repo, Person(*c.person), QDateTime::fromMSecsSinceEpoch(c.repo->wallMillis(), Qt::UTC));
    };
    t.push_back(comms);
    // For you: the count of what waits as its badge, "Warning" while warnings are unread.
    SectionSpec forYou = primary("foryou", "For you", "task_alt", "task_alt", Group::you);
    forYou.page = screenOf<ForYouScreen, UiPrefs*, ForYouScreen::Select, ForYouScreen::Clock>;
    // The cards may be null in the context and are passed on as they are.
    forYou.badge = [](const ShellContext& c) { return c.repo ? ForYouCounts::count(*c.repo, {.cards = c.cards}) : 0; };
    // The label and the icon below test the same count and must go on doing so, or they could
    // disagree. With 0 warnings the section reads "For you" with task_alt; from 1 on it reads
    // "Warning" with warning_amber.
    forYou.dynamicLabel = [](const ShellContext& c) {
        return c.repo && ForYouCounts::warningCount(*c.repo) >= 1 ? QStringLiteral("Warning") : QStringLiteral("For you");
    };
    forYou.dynamicIcon = [](const ShellContext& c) {
        return c.repo && ForYouCounts::warningCount(*c.repo) >= 1 ? QStringLiteral("warning_amber") : QStringLiteral("task_alt");
    };
    t.push_back(forYou);
}

// Map pages. Procedures: the overview map of sites, the editor in place for editors.
void addMapPages(std::vector<SectionSpec>& t)
{
    // The pages of the map group are declared in two places, here and in addMapTools at the end of
    // the table. Since table order is kept, these two come before the landing sites, the minima
    // and the offline maps.
    SectionSpec procedures = entry("procedures", "Procedure Editor", "alt_route", Group::map);
    procedures.page = screenOf<ProceduresScreen>;
    t.push_back(procedures);
    SectionSpec places = entry("places", "Places", "place", Group::map);
    places.page = placesPage;
    t.push_back(places);
}

// The person's own pages.
void addOwnPages(std::vector<SectionSpec>& t)
{
    SectionSpec me = entry("me", "Me", "account_circle", Group::you);
    // A name of blanks only is trimmed to nothing and falls back to "Me", as does having no
    // person.
    me.dynamicLabel = [](const ShellContext& c) {
        const QString first = c.person ? Person(*c.person).firstName().trimmed() : QString();
        return first.isEmpty() ? QStringLiteral("Me") : first;
    };
    me.page = [](const ShellContext& c) -> QWidget* { return new ProfileScreen(*c.repo, nullptr, {}, c.host); };
    t.push_back(me);
    SectionSpec logbook = entry("logbook", "Logbook", "menu_book", Group::you);
    logbook.page = screenOf<LogbookTab, LogbookScreenOptions>;
    t.push_back(logbook);
    SectionSpec paychecks = entry("paychecks", "Paychecks", "payments", Group::you);
    paychecks.page = screenOf<PaychecksScreen>;
    t.push_back(paychecks);
}

// Crew and bases.
void addCrewSections(std::vector<SectionSpec>& t)
{
    SectionSpec roster = entry("roster", "Roster", "calendar_month", Group::crew);
    roster.page = screenOf<RosterTab>;
    t.push_back(roster);
    SectionSpec base = entry("base", "Base", "location_city", Group::crew);
    base.page = screenOf<BaseScreen>;
    t.push_back(base);
    SectionSpec people = entry("people", "People", "groups", Group::crew);
    // Only the store is set in PeopleServices; its other members keep their defaults. The other
    // pages here that take PeopleServices are built the same way.
    people.page = [](const ShellContext& c) -> QWidget* { return new PeopleScreen(PeopleServices{.repo = c.repo}, c.host); };
    t.push_back(people);
    // Travel is marked while something waits; the stays are for those who manage travel.
    SectionSpec travel = entry("travel", "Travel", "luggage", Group::crew);
    travel.page = screenOf<TravelScreen>;
    travel.dot = [](const ShellContext& c) { return c.repo && TravelScreen::attention(*c.repo); };
    t.push_back(travel);
    SectionSpec stay = entry("stay", "Stay", "hotel", Group::crew);
    // buildSections asks this only when somebody is signed in. The test of c.person protects the
    // dereference and does not hide the section from a shell without a person.
    stay.shows = [](const ShellContext& c) { return c.person && PersonTravel::canManageTravel(Person(*c.person)); };
    stay.page = screenOf<StayScreen>;
    t.push_back(stay);
    SectionSpec voting = entry("voting", "Voting", "how_to_vote", Group::crew);
    voting.dot = [](const ShellContext& c) { return c.repo && VotingScreen::attentionDot(*c.repo); };
    voting.page = screenOf<VotingScreen>;
    t.push_back(voting);
}

// Aircraft and ops.
void addAircraftSections(std::vector<SectionSpec>& t)
{
    SectionSpec fuel = entry("fuel", "Fuel", "local_gas_station", Group::ops);
    fuel.page = screenOf<FuelScreen, std::optional<QString>>;
    t.push_back(fuel);
    SectionSpec mel = entry("mel", "MEL", "rule", Group::ops);
    mel.page = screenOf<MelScreen>;
    mel.badge = [](const ShellContext& c) { return c.repo ? MelScreen::badge(*c.repo) : 0; };
    t.push_back(mel);
    // The equipment, with its attention count.
    SectionSpec gear = entry("gear", "Gear", "medical_services", Group::ops);
    gear.badge = [](const ShellContext& c) { return c.repo ? GearScreen::attention(*c.repo) : 0; };
    gear.page = screenOf<GearScreen>;
    t.push_back(gear);
    SectionSpec hangar = entry("helicopters", "Hangar", "warehouse", Group::ops);
    // Hangar and Admin share the condition keepsFleet but have opposite frames, so at most one of
    // them is listed: "helicopters" in a wide shell, "admin" in a narrow one. Changing the frame
    // or the condition of one means looking at the other too.
    hangar.frame = Frame::wide;
    hangar.shows = keepsFleet;
    hangar.page = [](const ShellContext& c) -> QWidget* { return new AdminPage(QStringLiteral("Hangar"), new FleetView(*c.repo), c.host); };
    t.push_back(hangar);
    SectionSpec admin = entry("admin", "Admin", "admin_panel_settings", Group::ops);
    admin.frame = Frame::narrow;
    admin.shows = keepsFleet;
    admin.page = screenOf<AdminScreen>;
    t.push_back(admin);
    SectionSpec line = entry("line", "Line", "airline_stops", Group::ops);
    line.page = screenOf<LineScreen, Session*>;
    t.push_back(line);
    SectionSpec website = entry("website", "Website", "language", Group::ops);
    website.page = screenOf<WebsiteScreen, WebsiteScreenOptions>;
    t.push_back(website);
    // The helicopter systems simulator and the engine teardown.
    SectionSpec simulator = entry("aw169-sim", "Simulation", "videogame_asset", Group::ops);
    // This constructor takes no store, which screenOf would pass first, hence the lambda. The same
    // holds for the data-flow page.
    simulator.page = [](const ShellContext& c) -> QWidget* { return new Aw169Screen(c.host); };
    t.push_back(simulator);
    SectionSpec engine = entry("engine", "Engine", "speed", Group::ops);
    engine.page = [](const ShellContext& c) -> QWidget* { return new EngineScreen(*c.repo, c.host); };
    t.push_back(engine);
}

// Maintenance: the daily page for everybody, the others for those with the right.
void addMaintenanceSections(std::vector<SectionSpec>& t)
{
    // Having nobody signed in counts as allowed, in line with buildSections, which then hides
    // nothing by right. The lambda captures nothing and is copied into each entry, so it need not
    // outlive this function. The daily page leaves shows empty and depends on canOpenPage alone.
    const auto maintenanceRight = [](const ShellContext& c) { return !c.person || hasRight(c, Access::pageMaintenance); };
    SectionSpec daily = entry("maintenance", "Daily", "build", Group::maintenance);
    daily.dot = [](const ShellContext& c) { return c.repo && MaintenanceScreen::attention(*c.repo); };
    daily.page = screenOf<MaintenanceScreen>;
    t.push_back(daily);
    SectionSpec expiries = entry("mx-expiries", "Expiries", "event_busy", Group::maintenance);
    expiries.shows = maintenanceRight;
    expiries.badge = [](const ShellContext& c) { return c.repo ? MxExpiriesScreen::attention(*c.repo) : 0; };
    expiries.page = screenOf<MxExpiriesScreen>;
    t.push_back(expiries);
    SectionSpec programmed = entry("mx-programmed", "Programmed", "event_note", Group::maintenance);
    programmed.shows = maintenanceRight;
    programmed.page = screenOf<MxProgrammedScreen>;
    t.push_back(programmed);
    SectionSpec parts = entry("mx-parts", "Parts order", "inventory_2", Group::maintenance);
    parts.shows = maintenanceRight;
    parts.badge = [](const ShellContext& c) { return c.repo ? MxPartsScreen::attention(*c.repo) : 0; };
    parts.page = screenOf<MxPartsScreen>;
    t.push_back(parts);
    SectionSpec repaired = entry("mx-repaired", "Repaired", "handyman", Group::maintenance);
    repaired.shows = maintenanceRight;
    repaired.page = screenOf<MxRepairedScreen>;
    t.push_back(repaired);
    SectionSpec mxFlights = entry("mx-flights", "Maintenance flight", "flight", Group::maintenance);
    mxFlights.shows = maintenanceRight;
    mxFlights.page = screenOf<MxFlightsScreen>;
    t.push_back(mxFlights);
    SectionSpec camo = entry("mx-camo", "CAMO", "fact_check", Group::maintenance);
    camo.shows = maintenanceRight;
    camo.page = screenOf<MxCamoScreen>;
    t.push_back(camo);
    SectionSpec locations = entry("mx-locations", "Locations", "shelves", Group::maintenance);
    locations.shows = maintenanceRight;
    locations.page = screenOf<MxLocationsScreen>;
    t.push_back(locations);
}

// Documents.
void addDocumentSections(std::vector<SectionSpec>& t)
{
    SectionSpec documents = entry("documents", "Documents", "description", Group::docs);
    documents.page = [](const ShellContext& c) -> QWidget* { return new DocumentsScreen(PeopleServices{.repo = c.repo}, c.host); };
    t.push_back(documents);
    SectionSpec ntc = entry("ntc", "NTC", "campaign", Group::docs);
    ntc.badge = [](const ShellContext& c) { return c.repo ? NtcScreen::attention(*c.repo) : 0; };
    ntc.page = screenOf<NtcScreen>;
    t.push_back(ntc);
    // Requests to the authority, with the count of what waits for the signed-in person.
    SectionSpec authority = entry("authority", "Authority", "gavel", Group::docs);
    // What waits is counted for a given person, so unlike the badges that need only a store this
    // one is 0 without somebody signed in.
    authority.badge = [](const ShellContext& c) {
        return c.repo && c.person ? AuthorityScreens::authorityAttention(*c.repo, Person(*c.person)) : 0;
    };
    authority.page = screenOf<AuthorityScreen>;
    t.push_back(authority);
    SectionSpec manuals = entry("manuals", "Manuals", "library_books", Group::docs);
    manuals.page = screenOf<ManualsScreen>;
    t.push_back(manuals);
}

// ATO: skills and courses (their copy names a training group, which the navigation lacks).
void addAtoSections(std::vector<SectionSpec>& t)
{
    SectionSpec skills = entry("skills", "Skills", "workspace_premium", Group::ato);
    skills.page = screenOf<SkillsScreen>;
    t.push_back(skills);
    SectionSpec courses = entry("courses", "Courses", "school", Group::ato);
    courses.page = screenOf<CoursesScreen>;
    t.push_back(courses);
}

// Safety: the SMS home, with what waits for a safety manager as its badge.
void addSafetySections(std::vector<SectionSpec>& t)
{
    SectionSpec sms = entry("sms", "SMS", "health_and_safety", Group::safety);
    sms.badge = [](const ShellContext& c) { return c.repo ? SmsScreen::attention(*c.repo) : 0; };
    sms.page = screenOf<SmsScreen>;
    t.push_back(sms);
}

// System.
void addSystemSections(std::vector<SectionSpec>& t)
{
    SectionSpec settings = entry("settings", "Settings", "settings", Group::system);
    settings.page = [](const ShellContext& c) -> QWidget* { return new SettingsScreen(nullptr, c.host); };
    t.push_back(settings);
    SectionSpec feedback = entry("feedback", "Feedback", "feedback", Group::system);
    feedback.badge = [](const ShellContext& c) { return c.repo ? FeedbackScreen::attention(*c.repo) : 0; };
    feedback.page = screenOf<FeedbackScreen>;
    t.push_back(feedback);
    SectionSpec stats = entry("stats", "Statistics", "insights", Group::system);
    // The date function handed over is an empty std::function.
    stats.page = screenOf<StatsScreen, std::function<QDate()>>;
    t.push_back(stats);
    // The data-flow guide: a constant page that reads no records.
    SectionSpec dataFlow = entry("dataflow", "Data Flow", "account_tree", Group::system);
    dataFlow.page = [](const ShellContext& c) -> QWidget* { return new DataFlowScreen(c.host); };
    t.push_back(dataFlow);
    SectionSpec server = entry("server", "Server", "dns", Group::system);
    // The rule is given the optional person and decides by itself; the activity page below does
    // the same with its own rule.
    server.shows = [](const ShellContext& c) { return AdminRules::canSeeServers(viewerPerson(c)); };
    server.page = [](const ShellContext& c) -> QWidget* {
        return new PageScaffold(QStringLiteral("Server"), new ServerAdminBody(PeopleServices{.repo = c.repo}), c.host);
    };
    t.push_back(server);
    SectionSpec activity = entry("activity", "Activity", "history", Group::system);
    activity.shows = [](const ShellContext& c) { return AdminRules::canSeeActivity(viewerPerson(c)); };
    activity.page = [](const ShellContext& c) -> QWidget* { return new ActivityScreen(PeopleServices{.repo = c.repo}, c.host); };
    t.push_back(activity);
    SectionSpec backup = entry("backup", "Backup", "backup", Group::system);
    // Hidden only from people whose roles are all the operation centre's. Somebody with no roles
    // at all passes this test, because isCocOnly is false for an empty list.
    backup.shows = [](const ShellContext& c) { return !c.person || !isCocOnly(*c.person); };
    // The one entry here with a source for the warning mark; the others show what waits as a count
    // or a dot.
    backup.warn = [](const ShellContext& c) { return c.repo && BackupScreen::attention(*c.repo); };
    backup.page = [](const ShellContext& c) -> QWidget* { return new BackupScreen(PeopleServices{.repo = c.repo}, c.host); };
    t.push_back(backup);
}

// Map tools: the landing sites, the company's weather minima and this device's offline map packs.
void addMapTools(std::vector<SectionSpec>& t)
{
    SectionSpec sites = entry("landing-sites", "Landing sites", "add_location_alt", Group::map);
    sites.page = screenOf<LandingSitesScreen, LandingSitesScreen::Options>;
    t.push_back(sites);
    SectionSpec minima = entry("wx-minima", "Weather minima", "cloud", Group::map);
    minima.page = screenOf<WxMinimaScreen>;
    t.push_back(minima);
    SectionSpec offlineMaps = entry("offline-maps", "Offline maps", "download_for_offline", Group::map);
    offlineMaps.page = screenOf<OfflineMapsScreen, OfflineMapsScreenOptions>;
    t.push_back(offlineMaps);
}

std::vector<SectionSpec> makeTable()
{
    // The order of these calls is the order the user sees, because buildSections keeps it. The
    // primary sections have to come first for primaryCount. Ids should be unique among entries
    // that fit the same frame, as readMarks takes the first match.
    std::vector<SectionSpec> t;
    addPrimarySections(t);
    addMapPages(t);
    addOwnPages(t);
    addCrewSections(t);
    addAircraftSections(t);
    addMaintenanceSections(t);
    addDocumentSections(t);
    addAtoSections(t);
    addSafetySections(t);
    addSystemSections(t);
    addMapTools(t);
    return t;
}

} // namespace

const std::vector<SectionSpec>& navigationTable()
{
    // Built at the first call, which the language makes safe between threads, and constant from
    // then on. The reference stays valid while the program runs, so callers need no copy.
    static const std::vector<SectionSpec> table = makeTable();
    return table;
}

namespace {

bool fits(const SectionSpec& spec, const ShellContext& c)
{
    // Frame::any fits both. Otherwise the entry's frame must agree with the shell's: a wide entry
    // is refused when c.wide is false, a narrow one when it is true.
    return !((spec.frame == Frame::wide && !c.wide) || (spec.frame == Frame::narrow && c.wide));
}

void readMarks(const SectionSpec& spec, const ShellContext& c, Section& s)
{
    // Calling an empty std::function throws, so each source is tested before it is asked. All four
    // marks are written each time, which also clears a mark whose source has gone quiet.
    s.badge = spec.badge ? spec.badge(c) : 0;
    s.dot = spec.dot && spec.dot(c);
    s.flash = spec.flash && spec.flash(c);
    s.warn = spec.warn && spec.warn(c);
}

} // namespace

QList<Section> buildSections(const std::vector<SectionSpec>& table, const ShellContext& c, Marks marks)
{
    // Worked out once before the loop, since it reads the roles from the record and cannot change
    // between entries.
    const bool cocOnly = c.person && isCocOnly(*c.person);
    QList<Section> out;
    for (const SectionSpec& spec : table) {
        if (!spec.page) continue;
        if (!fits(spec, c)) continue;
        // Without a person none of the three tests inside runs, so a section with a page that fits
        // the frame is listed whatever its condition would say.
        if (c.person) {
            if (spec.shows && !spec.shows(c)) continue;
            // The section id is also what the page right is looked up by, so renaming an id in the
            // table changes which right applies.
            if (!PersonAccess::canOpenPage(*c.person, spec.id)) continue;
            // This cuts primary sections only. For an operation-centre person "flight" and "today"
            // go, while "documents" is left to the two tests above.
            if (cocOnly && spec.primary && spec.id != QLatin1String("comms") && spec.id != QLatin1String("map")) continue;
        }
        Section s;
        s.id = spec.id;
        s.label = spec.dynamicLabel ? spec.dynamicLabel(c) : spec.label;
        s.icon = spec.dynamicIcon ? spec.dynamicIcon(c) : spec.icon;
        // For example "comms" has chat_bubble_outline and chat_bubble when selected, while "fuel"
        // has local_gas_station for both.
        s.selectedIcon = spec.selectedIcon.isEmpty() ? s.icon : spec.selectedIcon;
        // A changing icon wins over the fixed selected one. Without this, "foryou" with a warning
        // would show warning_amber until selected and then go back to task_alt.
        if (spec.dynamicIcon) s.selectedIcon = s.icon;
        // The page is opened later, when the caller's context may no longer exist, so the section
        // keeps its own copy, and a copy of the page function as well. The copy holds plain
        // pointers: the store, the person's record, the cards and the host must still be alive
        // when the page is opened.
        const ShellContext context = c;
        s.page = [page = spec.page, context] { return page(context); };
        s.primary = spec.primary;
        s.group = spec.group;
        // With Marks::later no source is called, and the section keeps 0 and false until readMarks
        // is run on the list.
        if (marks == Marks::read) readMarks(spec, c, s);
        out.append(s);
    }
    return out;
}

// Writes into the list in place and neither adds nor removes sections. Labels and icons stay as
// they were built, so a change such as "For you" to "Warning" needs a new buildSections.
void readMarks(const std::vector<SectionSpec>& table, const ShellContext& c, QList<Section>& sections)
{
    for (Section& s : sections) {
        // Applies the same page and frame tests as buildSections, so that of two entries with one
        // id the one for this frame is read. Rights are not checked again. A section with no match
        // keeps its old marks, for instance "helicopters" when the context has become narrow.
        const auto spec = std::find_if(table.begin(), table.end(), [&](const SectionSpec& e) { return e.id == s.id && e.page && fits(e, c); });
        if (spec != table.end()) readMarks(*spec, c, s);
    }
}

// The tests run from the most special case to the general one and the first that holds decides.
// The result is only an id that must match one in the table; whether that section is listed is
// settled in buildSections.
QString startSection(const SyncRecord& record, bool creatorAllRoles)
{
    const Person person(record);
    // The operation-centre role counts as an office role, so this comes before office-only.
    if (isCocOnly(record)) return QStringLiteral("comms");
    if (person.isOfficeOnly()) return QStringLiteral("documents");
    // Meant for somebody who may record fuel but has no seat. creatorAllRoles affects only the
    // seats, so the creator and the software specialist are ruled out by role as well, whatever
    // that preference says.
    if (PersonAccess::can(record, Access::recordFuel) && person.seats(creatorAllRoles).isEmpty()
        && !person.hasRole(UserRole::creator) && !person.hasRole(UserRole::softwareSpecialist))
        return QStringLiteral("fuel");
    // A station starts on the line page only once a terminal id is set. A missing field and one of
    // blanks both end up empty after trimming and fall through to "today".
    if (person.isStation() && !record.str("stationTerminalId").value_or(QString()).trimmed().isEmpty())
        return QStringLiteral("line");
    return QStringLiteral("today");
}

} // namespace Shell
