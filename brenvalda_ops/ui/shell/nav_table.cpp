#include "ui/flight/stats_screen.h"
#include "ui/shell/nav_table.h"

#include "model/access.h"
#include "model/person.h"
#include "model/roles.h"
#include "model/sync_record.h"
#include "services/app_services.h"
#include "ui/activity/activity_screen.h"
#include "ui/admin/admin_screen.h"
#include "ui/admin/server_page.h"
#include "ui/backup/backup_screen.h"
#include "ui/base/base_screen.h"
#include "ui/base/roster_tab.h"
#include "ui/widgets/page_stack.h"
#include "ui/checklists/checklists_screen.h"
#include "ui/comms/comms_screen.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/flight_detail.h"
#include "ui/for_you/for_you_items.h"
#include "ui/for_you/for_you_screen.h"
#include "ui/map/map_screen.h"
#include "ui/map/offline_maps_screen.h"
#include "ui/maintenance/maintenance_screen.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/maintenance/mx_flight.h"
#include "ui/maintenance/mx_screens.h"
#include "ui/line/line_screen.h"
#include "ui/website/website_screen.h"
#include "ui/mel/mel_screen.h"
#include "ui/mission/mission_screen.h"
#include "ui/people/logbook.h"
#include "ui/people/people_screen.h"
#include "ui/profile/profile_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/today/today_screen.h"
// Fleet administration.
#include "ui/admin/fleet_view.h"
#include "ui/shell/admin_page.h"
// Fuel and gear.
#include "ui/fuel/fuel_screen.h"
#include "ui/gear/gear_screen.h"
// Documents tab.
#include "ui/documents/documents_screen.h"
// Paychecks, voting, feedback and notices to crew.
#include "ui/feedback/feedback_screen.h"
#include "ui/ntc/ntc_screen.h"
#include "ui/paychecks/paychecks_screen.h"
#include "ui/voting/voting_screen.h"
// Helicopter systems simulator and engine teardown.
#include "ui/engine/engine_screen.h"
#include "ui/simulator/aw169_screen.h"
// Safety management.
#include "ui/sms/sms_pages.h"
// Skills and courses.
#include "ui/courses/courses_screen.h"
#include "ui/skills/skills_screen.h"
// Travel and stays.
#include "travel/travel.h"
#include "ui/stay/stay_screen.h"
#include "ui/travel/travel_screen.h"
// Requests to the authority.
#include "ui/authority/authority_screen.h"
// Flight procedures.
#include "ui/procedures/procedures_screen.h"
// The company manuals.
#include "ui/manuals/manuals_screen.h"
// Places.
#include "line/preset_route.h"
#include "ui/places/places_screen.h"
// The data-flow guide.
#include "ui/data_flow/data_flow_screen.h"
// Map tools: landing sites and the weather minima.
#include "ui/landing_sites/landing_sites_screen.h"
#include "ui/map/wx_minima_editor.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace Shell {

namespace {

SectionSpec primary(const char* id, const char* label, const char* icon, const char* selected, Group group)
{
    return {.id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .icon = QString::fromLatin1(icon),
            .selectedIcon = QString::fromLatin1(selected), .group = group, .primary = true, .frame = Frame::any};
}

SectionSpec entry(const char* id, const char* label, const char* icon, Group group)
{
    return {.id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .icon = QString::fromLatin1(icon),
            .selectedIcon = {}, .group = group, .primary = false, .frame = Frame::any};
}

bool hasRight(const ShellContext& c, Access right) { return c.person && PersonAccess::can(*c.person, right); }

bool isAdmin(const ShellContext& c) { return c.person && Person(*c.person).isAdmin(); }

// The person has roles and every one is the operation centre's.
bool isCocOnly(const SyncRecord& person)
{
    const QList<UserRole> roles = Person(person).roles();
    return !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](UserRole r) { return r == UserRole::coc; });
}

std::function<QWidget*(const ShellContext&)> maintenancePage(const QString& id)
{
    using Make = QWidget* (*)(Repo*);
    static const QHash<QString, Make> pages{
        {QStringLiteral("maintenance"), [](Repo* r) -> QWidget* { return new MaintenanceScreen(r); }},
        {QStringLiteral("mx-expiries"), [](Repo* r) -> QWidget* { return new MxExpiriesScreen(r); }},
        {QStringLiteral("mx-programmed"), [](Repo* r) -> QWidget* { return new MxProgrammedScreen(r); }},
        {QStringLiteral("mx-parts"), [](Repo* r) -> QWidget* { return new MxPartsScreen(r); }},
        {QStringLiteral("mx-repaired"), [](Repo* r) -> QWidget* { return new MxRepairedScreen(r); }},
        {QStringLiteral("mx-flights"), [](Repo* r) -> QWidget* { return new MxFlightsScreen(r); }},
        {QStringLiteral("mx-camo"), [](Repo* r) -> QWidget* { return new MxCamoScreen(r); }},
        {QStringLiteral("mx-locations"), [](Repo* r) -> QWidget* { return new MxLocationsScreen(r); }},
    };
    const Make make = pages.value(id);
    return [make](const ShellContext& c) { return make(c.repo); };
}

std::vector<SectionSpec> makeTable()
{
    std::vector<SectionSpec> t;
    // Primary sections, in bar order.
    SectionSpec flight = primary("flight", "Flight", "flight_takeoff", "flight_takeoff", Group::ops);
    flight.page = [](const ShellContext& c) -> QWidget* { return new FlightScreen(*c.repo); };
    t.push_back(flight);
    SectionSpec mission = primary("mission", "Mission", "emergency", "emergency", Group::ops);
    mission.page = [](const ShellContext& c) -> QWidget* { return new MissionScreen(*c.repo); };
    t.push_back(mission);
    // Checklists: the crew's checklists of the duty helicopter.
    SectionSpec checklists = primary("checklists", "Checklists", "checklist", "checklist", Group::you);
    checklists.page = [](const ShellContext& c) -> QWidget* { return new ChecklistsScreen(c.repo); };
    t.push_back(checklists);
    SectionSpec today = primary("today", "Duty", "today", "event_available", Group::you);
    today.page = [](const ShellContext& c) -> QWidget* { return new TodayScreen(*c.repo); };
    t.push_back(today);
    SectionSpec map = primary("map", "Map", "map", "map", Group::you);
    map.page = [](const ShellContext& c) -> QWidget* { return new MapScreen(c.repo); };
    t.push_back(map);
    SectionSpec comms = primary("comms", "Comms", "chat_bubble_outline", "chat_bubble", Group::you);
    comms.page = [](const ShellContext& c) -> QWidget* { return new CommsScreen(*c.repo); };
    t.push_back(comms);
    t.push_back(primary("foryou", "For you", "task_alt", "task_alt", Group::you));

    // Map pages.
    t.push_back(entry("procedures", "Procedure Editor", "alt_route", Group::map));
    t.push_back(entry("places", "Places", "place", Group::map));

    // The person's own pages.
    SectionSpec me = entry("me", "Me", "account_circle", Group::you);
    me.dynamicLabel = [](const ShellContext& c) {
        const QString first = c.person ? Person(*c.person).firstName().trimmed() : QString();
        return first.isEmpty() ? QStringLiteral("Me") : first;
    };
    me.page = [](const ShellContext& c) -> QWidget* { return new ProfileScreen(*c.repo, nullptr); };
    t.push_back(me);
    SectionSpec logbook = entry("logbook", "Logbook", "menu_book", Group::you);
    logbook.page = [](const ShellContext& c) -> QWidget* { return new LogbookTab(*c.repo); };
    t.push_back(logbook);
    t.push_back(entry("paychecks", "Paychecks", "payments", Group::you));

    // Crew and bases.
    SectionSpec roster = entry("roster", "Roster", "calendar_month", Group::crew);
    roster.page = [](const ShellContext& c) -> QWidget* { return new RosterTab(c.repo); };
    t.push_back(roster);
    // Roster and base screens: the base section.
    SectionSpec base = entry("base", "Base", "location_city", Group::crew);
    base.page = [](const ShellContext& c) -> QWidget* { return new BaseScreen(c.repo); };
    t.push_back(base);
    SectionSpec people = entry("people", "People", "groups", Group::crew);
    people.page = [](const ShellContext& c) -> QWidget* { return new PeopleScreen(PeopleServices{.repo = c.repo}); };
    t.push_back(people);
    t.push_back(entry("travel", "Travel", "luggage", Group::crew));
    t.push_back(entry("stay", "Stay", "hotel", Group::crew));
    t.push_back(entry("voting", "Voting", "how_to_vote", Group::crew));

    // Aircraft and ops.
    t.push_back(entry("fuel", "Fuel", "local_gas_station", Group::ops));
    SectionSpec mel = entry("mel", "MEL", "rule", Group::ops);
    mel.page = [](const ShellContext& c) -> QWidget* { return new MelScreen(c.repo); };
    mel.badge = [](const ShellContext& c) { return c.repo ? MelScreen::badge(c.repo) : 0; };
    t.push_back(mel);
    t.push_back(entry("gear", "Gear", "medical_services", Group::ops));
    SectionSpec hangar = entry("helicopters", "Hangar", "warehouse", Group::ops);
    hangar.frame = Frame::wide;
    hangar.shows = isAdmin;
    hangar.page = [](const ShellContext& c) -> QWidget* { return new AdminPage(QStringLiteral("Hangar"), new FleetView(c.repo)); };
    t.push_back(hangar);
    SectionSpec admin = entry("admin", "Admin", "admin_panel_settings", Group::ops);
    admin.frame = Frame::narrow;
    admin.shows = isAdmin;
    t.push_back(admin);
    SectionSpec line = entry("line", "Line", "airline_stops", Group::ops);
    line.page = [](const ShellContext& c) -> QWidget* { return new LineScreen(*c.repo); };
    t.push_back(line);
    SectionSpec website = entry("website", "Website", "language", Group::ops);
    website.page = [](const ShellContext& c) -> QWidget* { return new WebsiteScreen(*c.repo); };
    t.push_back(website);
    t.push_back(entry("aw169-sim", "Simulation", "videogame_asset", Group::ops));
    t.push_back(entry("engine", "Engine", "speed", Group::ops));

    // Maintenance.
    const auto maintenance = [](const ShellContext& c) { return !c.person || hasRight(c, Access::pageMaintenance); };
    for (const auto& [id, label, icon] : {std::tuple{"maintenance", "Daily", "build"}, std::tuple{"mx-expiries", "Expiries", "event_busy"},
                                          std::tuple{"mx-programmed", "Programmed", "event_note"},
                                          std::tuple{"mx-parts", "Parts order", "inventory_2"},
                                          std::tuple{"mx-repaired", "Repaired", "handyman"},
                                          std::tuple{"mx-flights", "Maintenance flight", "flight"},
                                          std::tuple{"mx-camo", "CAMO", "fact_check"},
                                          std::tuple{"mx-locations", "Locations", "shelves"}}) {
        SectionSpec s = entry(id, label, icon, Group::maintenance);
        if (s.id != QLatin1String("maintenance")) s.shows = maintenance;
        s.page = maintenancePage(s.id);
        if (s.id == QLatin1String("maintenance")) s.dot = [](const ShellContext& c) { return c.repo && MaintenanceScreen::attention(c.repo); };
        if (s.id == QLatin1String("mx-expiries")) s.badge = [](const ShellContext& c) { return c.repo ? MxExpiriesScreen::attention(c.repo) : 0; };
        if (s.id == QLatin1String("mx-parts")) s.badge = [](const ShellContext& c) { return c.repo ? MxPartsScreen::attention(c.repo) : 0; };
        t.push_back(s);
    }

    // Documents.
    t.push_back(entry("documents", "Documents", "description", Group::docs));
    t.push_back(entry("ntc", "NTC", "campaign", Group::docs));
    t.push_back(entry("authority", "Authority", "gavel", Group::docs));
    t.push_back(entry("manuals", "Manuals", "library_books", Group::docs));

    // ATO: skills and courses (their copy names a training group, which the navigation lacks).
    t.push_back(entry("skills", "Skills", "workspace_premium", Group::ato));
    t.push_back(entry("courses", "Courses", "school", Group::ato));

    // Safety.
    t.push_back(entry("sms", "SMS", "health_and_safety", Group::safety));

    // System.
    SectionSpec settings = entry("settings", "Settings", "settings", Group::system);
    settings.page = [](const ShellContext&) -> QWidget* { return new SettingsScreen; };
    t.push_back(settings);
    t.push_back(entry("feedback", "Feedback", "feedback", Group::system));
    SectionSpec stats = entry("stats", "Statistics", "insights", Group::system);
    stats.page = [](const ShellContext& c) -> QWidget* { return new StatsScreen(*c.repo); };
    t.push_back(stats);
    t.push_back(entry("dataflow", "Data Flow", "account_tree", Group::system));
    SectionSpec server = entry("server", "Server", "dns", Group::system);
    server.shows = [](const ShellContext& c) {
        return c.person && Person(*c.person).hasRole(UserRole::creator);
    };
    t.push_back(server);
    SectionSpec activity = entry("activity", "Activity", "history", Group::system);
    activity.shows = [](const ShellContext& c) { return isAdmin(c) || hasRight(c, Access::seeActivity); };
    t.push_back(activity);
    SectionSpec backup = entry("backup", "Backup", "backup", Group::system);
    backup.shows = [](const ShellContext& c) { return !c.person || !isCocOnly(*c.person); };
    t.push_back(backup);

    // Administration: the admin screen, the server page, the activity log and the backups.
    for (SectionSpec& s : t) {
        if (s.id == QLatin1String("admin")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new AdminScreen(c.repo); };
        } else if (s.id == QLatin1String("server")) {
            s.page = [](const ShellContext& c) -> QWidget* {
                return new PageScaffold(QStringLiteral("Server"), new ServerAdminBody(PeopleServices{.repo = c.repo}));
            };
        } else if (s.id == QLatin1String("activity")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new ActivityScreen(PeopleServices{.repo = c.repo}); };
        } else if (s.id == QLatin1String("backup")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new BackupScreen(PeopleServices{.repo = c.repo}); };
            s.warn = [](const ShellContext& c) { return c.repo && BackupScreen::attention(*c.repo); };
        }
    }
    // For you: the page, the count of what waits as its badge, "Warning" while warnings are unread.
    for (SectionSpec& s : t) {
        if (s.id != QLatin1String("foryou")) continue;
        s.page = [](const ShellContext& c) -> QWidget* { return new ForYouScreen(*c.repo); };
        s.badge = [](const ShellContext& c) { return c.repo ? ForYouCounts::count(*c.repo, {.cards = c.cards}) : 0; };
        s.dynamicLabel = [](const ShellContext& c) {
            return c.repo && ForYouCounts::warningCount(*c.repo) >= 1 ? QStringLiteral("Warning") : QStringLiteral("For you");
        };
        s.dynamicIcon = [](const ShellContext& c) {
            return c.repo && ForYouCounts::warningCount(*c.repo) >= 1 ? QStringLiteral("warning_amber") : QStringLiteral("task_alt");
        };
    }
    // Fuel and gear: the fuel section and the equipment with its attention count.
    for (SectionSpec& s : t) {
        if (s.id == QLatin1String("fuel")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new FuelScreen(c.repo); };
        } else if (s.id == QLatin1String("gear")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new GearScreen(c.repo); };
            s.badge = [](const ShellContext& c) { return c.repo ? GearScreen::attention(c.repo) : 0; };
        }
    }
    // Documents tab.
    for (SectionSpec& s : t)
        if (s.id == QLatin1String("documents"))
            s.page = [](const ShellContext& c) -> QWidget* { return new DocumentsScreen(PeopleServices{.repo = c.repo}); };
    // Paychecks, voting, feedback and notices to crew.
    for (SectionSpec& s : t) {
        if (s.id == QLatin1String("paychecks")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new PaychecksScreen(c.repo); };
        } else if (s.id == QLatin1String("voting")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new VotingScreen(c.repo); };
            s.dot = [](const ShellContext& c) { return c.repo && VotingScreen::attentionDot(*c.repo); };
        } else if (s.id == QLatin1String("ntc")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new NtcScreen(c.repo); };
            s.badge = [](const ShellContext& c) { return c.repo ? NtcScreen::attention(*c.repo) : 0; };
        } else if (s.id == QLatin1String("feedback")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new FeedbackScreen(c.repo); };
            s.badge = [](const ShellContext& c) { return c.repo ? FeedbackScreen::attention(*c.repo) : 0; };
        }
    }
    // Helicopter systems simulator and engine teardown.
    for (SectionSpec& s : t) {
        if (s.id == QLatin1String("aw169-sim")) s.page = [](const ShellContext&) -> QWidget* { return new Aw169Screen; };
        else if (s.id == QLatin1String("engine")) s.page = [](const ShellContext&) -> QWidget* { return new EngineScreen; };
    }
    // Safety management: the SMS home with what waits for a safety manager as its badge.
    for (SectionSpec& s : t) {
        if (s.id != QLatin1String("sms")) continue;
        s.page = [](const ShellContext& c) -> QWidget* { return new SmsScreen(c.repo); };
        s.badge = [](const ShellContext& c) { return c.repo ? SmsScreen::attention(*c.repo) : 0; };
    }
    // Skills and courses.
    for (SectionSpec& s : t) {
        if (s.id == QLatin1String("skills")) s.page = [](const ShellContext& c) -> QWidget* { return new SkillsScreen(c.repo); };
        else if (s.id == QLatin1String("courses")) s.page = [](const ShellContext& c) -> QWidget* { return new CoursesScreen(c.repo); };
    }
    // Travel and stays: the travel section marked while something waits, the stays for those
    // who manage travel.
    for (SectionSpec& s : t) {
        if (s.id == QLatin1String("travel")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new TravelScreen(c.repo); };
            s.dot = [](const ShellContext& c) { return c.repo && TravelScreen::attention(*c.repo); };
        } else if (s.id == QLatin1String("stay")) {
            s.page = [](const ShellContext& c) -> QWidget* { return new StayScreen(c.repo); };
            s.shows = [](const ShellContext& c) { return c.person && PersonTravel::canManageTravel(Person(*c.person)); };
        }
    }
    // Requests to the authority, with the count of what waits for the signed-in person.
    for (SectionSpec& s : t) {
        if (s.id != QLatin1String("authority")) continue;
        s.page = [](const ShellContext& c) -> QWidget* { return new AuthorityScreen(c.repo); };
        s.badge = [](const ShellContext& c) {
            return c.repo && c.person ? AuthorityScreens::authorityAttention(*c.repo, Person(*c.person)) : 0;
        };
    }
    // Flight procedures: the overview map of sites, the editor in place for editors.
    for (SectionSpec& s : t)
        if (s.id == QLatin1String("procedures")) s.page = [](const ShellContext& c) -> QWidget* { return new ProceduresScreen(c.repo); };
    // The company manuals.
    for (SectionSpec& s : t) {
        if (s.id == QLatin1String("manuals")) s.page = [](const ShellContext& c) -> QWidget* { return new ManualsScreen(c.repo); };
    }
    // Places: its three requests open the map at the place, on the whole route, or with the
    // route in the planner to be changed.
    for (SectionSpec& s : t) {
        if (s.id != QLatin1String("places")) continue;
        s.page = [](const ShellContext& c) -> QWidget* {
            auto screen = std::make_shared<QPointer<QWidget>>();
            Repo* repo = c.repo;
            const auto openMap = [screen, repo](const GeoPoint& at) {
                if (*screen) pushPage(*screen, new PageScaffold(QStringLiteral("Map"), new MapScreen(repo, {.focusPoint = at})));
            };
            const auto showRoute = [screen, repo](const PresetRoute& route) {
                if (*screen) MapScreen::showRoute(*screen, repo, route.id());
            };
            const auto editRoute = [screen, repo](const PresetRoute& route) {
                if (*screen) pushPage(*screen, new PageScaffold(QStringLiteral("Route"), new MapScreen(repo, {.editRouteId = route.id()})));
            };
            auto* page = new PlacesScreen(c.repo, {.showPoint = openMap,
                                                   .showRoute = showRoute,
                                                   .editRoute = editRoute,
                                                   .sitesPage = [repo]() -> QWidget* { return new LandingSitesScreen(repo); }});
            *screen = page;
            return page;
        };
    }
    // The data-flow guide: a constant page that reads no records.
    for (SectionSpec& s : t)
        if (s.id == QLatin1String("dataflow")) s.page = [](const ShellContext&) -> QWidget* { return new DataFlowScreen; };
    // Map tools: the landing sites and the company's weather minima.
    {
        SectionSpec sites = entry("landing-sites", "Landing sites", "add_location_alt", Group::map);
        sites.page = [](const ShellContext& c) -> QWidget* { return new LandingSitesScreen(c.repo); };
        t.push_back(sites);
        SectionSpec minima = entry("wx-minima", "Weather minima", "cloud", Group::map);
        minima.page = [](const ShellContext& c) -> QWidget* { return new WxMinimaScreen(c.repo); };
        t.push_back(minima);
    }
    // Map tools: the offline map packs of this device.
    SectionSpec offlineMaps = entry("offline-maps", "Offline maps", "download_for_offline", Group::map);
    offlineMaps.page = [](const ShellContext& c) -> QWidget* { return new OfflineMapsScreen(*c.repo); };
    t.push_back(offlineMaps);
    return t;
}

} // namespace

const std::vector<SectionSpec>& navigationTable()
{
    static const std::vector<SectionSpec> table = makeTable();
    return table;
}

QList<Section> buildSections(const std::vector<SectionSpec>& table, const ShellContext& c)
{
    const bool cocOnly = c.person && isCocOnly(*c.person);
    QList<Section> out;
    for (const SectionSpec& spec : table) {
        if (!spec.page) continue;
        if ((spec.frame == Frame::wide && !c.wide) || (spec.frame == Frame::narrow && c.wide)) continue;
        if (c.person) {
            if (spec.shows && !spec.shows(c)) continue;
            if (!PersonAccess::canOpenPage(*c.person, spec.id)) continue;
            if (cocOnly && spec.primary && spec.id != QLatin1String("comms") && spec.id != QLatin1String("map")) continue;
        }
        Section s;
        s.id = spec.id;
        s.label = spec.dynamicLabel ? spec.dynamicLabel(c) : spec.label;
        s.icon = spec.dynamicIcon ? spec.dynamicIcon(c) : spec.icon;
        s.selectedIcon = spec.selectedIcon.isEmpty() ? s.icon : spec.selectedIcon;
        if (spec.dynamicIcon) s.selectedIcon = s.icon;
        const ShellContext context = c;
        s.page = [page = spec.page, context] { return page(context); };
        s.primary = spec.primary;
        s.group = spec.group;
        s.badge = spec.badge ? spec.badge(c) : 0;
        s.dot = spec.dot && spec.dot(c);
        s.flash = spec.flash && spec.flash(c);
        s.warn = spec.warn && spec.warn(c);
        out.append(s);
    }
    return out;
}

QString startSection(const SyncRecord& record, bool creatorAllRoles)
{
    const Person person(record);
    // The operation-centre role counts as an office role, so this comes before office-only.
    if (isCocOnly(record)) return QStringLiteral("comms");
    if (person.isOfficeOnly()) return QStringLiteral("documents");
    if (PersonAccess::can(record, Access::recordFuel) && person.seats(creatorAllRoles).isEmpty()
        && !person.hasRole(UserRole::creator) && !person.hasRole(UserRole::softwareSpecialist))
        return QStringLiteral("fuel");
    if (person.isStation() && !record.str("stationTerminalId").value_or(QString()).trimmed().isEmpty())
        return QStringLiteral("line");
    return QStringLiteral("today");
}

} // namespace Shell
