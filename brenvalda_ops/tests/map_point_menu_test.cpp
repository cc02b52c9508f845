// The map's "THIS POINT" menu as the pilot and the operation centre use it: who is offered
// what, the route actions drawing into the map's plan (asking before a drawn route is
// replaced), the flight plan from the nearest base, the zoom, and "Mission here" handing the
// point to a new-mission page that the shell opens.
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "comms/comms.h"
#include "comms/comms_lookups.h"
#include "ui/comms/mission_here.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_point_state.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here.h"
#include "ui/mission/new_mission_page.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// A fixed moment for the manual clock that the screens read, so no result hangs on the time of the
// run.
constexpr std::int64_t pointNoon = 1714559400000; // 2024-05-01T10:30:00Z

// The landing site "PMT" and a spot 150 m north of it, which the menu takes as the site.
const GeoPoint pointSite{41.0, 14.6};
// Both points share the longitude, so only latitude counts: 0.00135 degrees times about 111.2 km a
// degree is 150 m. The distance has to stay within the menu's reach of a site, or the routes below
// would read coordinates in place of PMT.
const GeoPoint pointNearSite{41.00135, 14.6};

// Clears the chosen mission and the handed-over position, the two values that would otherwise
// change what the next test is offered. It leaves the being-written flag and the count of openings
// alone, so a test that sets the flag puts it back itself, and one that checks the count compares
// it with the value from before.
void resetMissionHere(const Repo& store)
{
    MissionHere& here = MissionHere::of(store);
    here.setSelectedMission(std::nullopt);
    here.setPosition(std::nullopt);
}

// Seeds a store with a base, the landing site and four people, and gives the tests a map to work
// on. The order of the members matters: the window comes after the clock and the store, so the
// widgets that refer to both are destroyed first.
class MapPointMenu : public ::testing::Test {
protected:
    // Seeds the places before the people and ends as the pilot u-pia, the user with the fewest
    // entries. A test that needs another view switches the user itself.
    void SetUp() override
    {
        resetMissionHere(*store.repo);
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        r.patch(QStringLiteral("landingSite"), QStringLiteral("s-pad"),
                {{"name", toJson(QStringLiteral("Pad Monte"))}, {"code", toJson(QStringLiteral("PMT"))},
                 {"lat", Json(pointSite.lat)}, {"lon", Json(pointSite.lon)}});
        store.addPerson(QStringLiteral("u-pia"), {QStringLiteral("pilot")}, QStringLiteral("Pia"));
        store.addPerson(QStringLiteral("u-oc"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                        {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
        store.addPerson(QStringLiteral("u-sec"), {QStringLiteral("secretary")}, QStringLiteral("Sara"));
        // A pilot by role who gets the operation centre's page through an added right, which shows
        // that "Mission here" does not hang on the role alone.
        store.addPerson(QStringLiteral("u-page"), {QStringLiteral("pilot")}, QStringLiteral("Paolo"),
                        {{QStringLiteral("accessAdd"), Json(JsonArray{"page.coc"})}});
        store.repo->setUser(QStringLiteral("u-pia"));
    }
    // The menu closes first and the window goes next, while the store they work on still exists.
    // The pump lets pending events run before the shared state is cleared, so the reset comes
    // after the widgets have finished. The map pointer dangles from the moment the window is
    // reset.
    void TearDown() override
    {
        PointMenu::close();
        window.reset();
        pump();
        resetMissionHere(*store.repo);
    }

    // Stands in for everything the map would fetch: tiles come back as empty bytes and the fleet
    // has no positions, so no test waits on a network. The clock is passed by address and must
    // outlive the screen.
    MapScreenOptions options()
    {
        MapScreenOptions o;
        o.clock = &clock;
        o.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        o.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        return o;
    }

    // Shows the map alone in a window that owns it. The first pump lets it be laid out before the
    // camera is set. At zoom 16 a pixel is about 2 m, so the spot 150 m north of the centre lies
    // some 80 pixels above it, well inside the 800-pixel view and open to a real click.
    MapScreen* open()
    {
        window = UiTest::shownWindow(1280, 800);
        map = new MapScreen(*store.repo, options(), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        pump(10);
        map->mapView()->setCamera({{41.0, 14.6}, 16});
        pump();
        return map;
    }

    // Asks the map afresh for its entries, so a change of user or of the shared mission state
    // shows at once without a menu being opened. The order is kept, and the comparisons count on
    // it.
    QStringList names(const GeoPoint& at) const
    {
        QStringList out;
        for (const PointAction& a : map->point().actions(at)) out << a.name;
        return out;
    }
    // Runs the entry of that object name as the menu would.
    void trigger(const GeoPoint& at, const QString& name)
    {
        for (const PointAction& a : map->point().actions(at))
            if (a.name == name) {
                // Leaves right after the action has run, since the action may change the very
                // state the list was built from.
                a.action();
                pump();
                return;
            }
        // Fails the test without ending it, so the checks after the call still run and report what
        // they find.
        ADD_FAILURE() << "no entry " << name.toStdString();
    }
    // The route as the pilot would read it. A point with no name or site appears as its
    // coordinates in degrees and minutes: 40.65, 14.95 becomes N4039.0 E01457.0, since 0.65 times
    // 60 is 39 and 0.95 times 60 is 57.
    QStringList route() const
    {
        QStringList out;
        for (const TaskPoint& p : map->plan()->points()) out << p.routeName();
        return out;
    }
    // Pumps first, so that a dialog requested by the last action has come up, then searches the
    // application's top-level windows. The check for visibility passes over a dialog that was
    // answered but still exists. Null means that nothing is being asked.
    static AskDialog* asking()
    {
        pump();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }

    ServiceTest::ManualClock clock{pointNoon};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

// In menu order, because the lists are compared whole. "Mission here" goes in front of these eight
// and the new landing site behind them.
const QStringList pointRouteAndOthers{"map-point-direct", "map-point-route",   "map-point-departure",
                                      "map-point-destination", "map-point-plan", "map-point-copy",
                                      "map-point-zoom",   "map-point-weather"};

} // namespace

TEST_F(MapPointMenu, EveryoneGetsTheRouteActionsAndTheCentreAlsoMissionHere)
{
    open();
    struct Case {
        const char* user;
        bool missionHere;
        bool addSite;
    };
    const Case cases[] = {
        {"u-pia", false, false},
        {"u-oc", true, false},   // the role coc
        {"u-page", true, false}, // the operation-centre page by an added right
        {"u-sec", true, true},   // a people manager: also a new landing site
    };
    for (const Case& c : cases) {
        // The user changes under a map that stays open, so the rights must be read when the
        // entries are asked for and not when the map is built.
        store.repo->setUser(QString::fromLatin1(c.user));
        QStringList expected = pointRouteAndOthers;
        if (c.missionHere) expected.prepend(QStringLiteral("map-point-mission-here"));
        if (c.addSite) expected << QStringLiteral("map-point-add-site");
        EXPECT_EQ(names(pointNearSite), expected) << c.user;
    }
    // Still as u-sec, the last case of the loop, who is offered all ten entries, so one list
    // covers every label.
    QStringList labels;
    for (const PointAction& a : map->point().actions(pointNearSite)) labels << a.label;
    EXPECT_EQ(labels, (QStringList{"Mission here", "Direct to here", "Add to route", "Set as departure", "Set as destination",
                                   "Create flight plan to here", "Copy coordinates", "Zoom here", "Weather here (Windy)",
                                   "Add landing site here"}));

    // Not while a mission is chosen in the mission panel or a new one is being written.
    store.repo->setUser(QStringLiteral("u-oc"));
    MissionHere::of(*store.repo).setSelectedMission(QStringLiteral("chatMessage:m1"));
    EXPECT_FALSE(names(pointNearSite).contains(QStringLiteral("map-point-mission-here")));
    // Cleared before the flag is set, so that each of the two conditions is shown to hide the
    // entry by itself.
    MissionHere::of(*store.repo).setSelectedMission(std::nullopt);
    MissionHere::of(*store.repo).setBeingWritten(true);
    EXPECT_FALSE(names(pointNearSite).contains(QStringLiteral("map-point-mission-here")));
    MissionHere::of(*store.repo).setBeingWritten(false);
    EXPECT_TRUE(names(pointNearSite).contains(QStringLiteral("map-point-mission-here")));
}

TEST_F(MapPointMenu, DirectToHereFromTheRightClickMenuAndAskingBeforeADrawnRouteIsReplaced)
{
    open();
    // Opens a card first, so that the check below for an empty focus proves that the action closed
    // it.
    map->focus().set(QStringLiteral("b-nap"));
    MapView* view = map->mapView();
    // A real click lands on a whole pixel, so the point is off by a metre or so, which still
    // leaves it close enough to be taken as PMT.
    QTest::mouseClick(view, Qt::RightButton, {}, view->toScreen(pointNearSite).toPoint());
    pump();
    QWidget* panel = PointMenu::openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("THIS POINT"));
    EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_point_menu.png")));
    auto* direct = panel->findChild<QToolButton*>(QStringLiteral("map-point-direct"));
    ASSERT_NE(direct, nullptr);
    QTest::mouseClick(direct, Qt::LeftButton);
    pump();
    EXPECT_EQ(asking(), nullptr) << "an empty route is not asked about";
    EXPECT_EQ(PointMenu::openPanel(), nullptr);
    EXPECT_TRUE(map->plan()->planning()) << "free planning starts";
    EXPECT_EQ(route(), QStringList{"PMT"}) << "the spot is taken as the landing site 150 m away";
    EXPECT_EQ(map->plan()->points().first().siteId, QStringLiteral("s-pad"));
    EXPECT_FALSE(map->focus().id()) << "the card closes";

    // Sets the route directly on the plan, which asks nothing; the question belongs to the menu's
    // action.
    map->plan()->replaceWith({TaskPoint{.lat = 41.2, .lon = 14.2, .name = "A"}, TaskPoint{.lat = 41.3, .lon = 14.3, .name = "B"},
                              TaskPoint{.lat = 41.4, .lon = 14.4, .name = "C"}});
    trigger(pointNearSite, QStringLiteral("map-point-direct"));
    AskDialog* ask = asking();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Replace the route?"));
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(),
              QStringLiteral("The 3 points drawn so far are replaced: direct to PMT."));
    EXPECT_EQ(ask->actionButton()->text(), QStringLiteral("Replace"));
    ask->cancelButton()->click();
    pump();
    EXPECT_EQ(route(), (QStringList{"A", "B", "C"})) << "answered no: nothing changes";
    // The same action asks again, so the earlier no was not remembered.
    trigger(pointNearSite, QStringLiteral("map-point-direct"));
    ask = asking();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    pump();
    EXPECT_EQ(route(), QStringList{"PMT"});
}

// The site's longitude of 14.6 lies between 14.0 and 15.0, so each of the three entries has a
// different right answer. None of them asks, because the points already drawn are kept.
TEST_F(MapPointMenu, TheRouteActionsInsertThePointWhereTheySay)
{
    open();
    const TaskPoint west{.lat = 41.0, .lon = 14.0, .name = "W"};
    const TaskPoint east{.lat = 41.0, .lon = 15.0, .name = "E"};
    struct Case {
        const char* entry;
        QStringList expected;
    };
    // The landing site lies between the two ends of the route.
    const Case cases[] = {
        {"map-point-route", {"W", "PMT", "E"}},
        {"map-point-departure", {"PMT", "W", "E"}},
        {"map-point-destination", {"W", "E", "PMT"}},
    };
    for (const Case& c : cases) {
        // Puts the two ends back for each case; otherwise the point added by the case before would
        // still be in the route.
        map->plan()->replaceWith({west, east});
        trigger(pointNearSite, QString::fromLatin1(c.entry));
        EXPECT_EQ(asking(), nullptr) << c.entry;
        EXPECT_EQ(route(), c.expected) << c.entry;
    }
    // On an idle map each of them starts planning with the one point.
    map->plan()->stop();
    trigger(pointNearSite, QStringLiteral("map-point-route"));
    EXPECT_TRUE(map->plan()->planning());
    EXPECT_EQ(route(), QStringList{"PMT"});
}

TEST_F(MapPointMenu, AFlightPlanToHereStartsAtTheNearestBaseOrPlansThePointAlone)
{
    // Salerno is about 50 km from the landing site but only some 4 km from the second spot used
    // below, so the choice of base has to change with the point.
    store.repo->patch(QStringLiteral("base"), QStringLiteral("b-sal"),
                      {{"name", toJson(QStringLiteral("Salerno"))}, {"lat", Json(40.62)}, {"lon", Json(14.92)}});
    open();
    trigger(pointNearSite, QStringLiteral("map-point-plan"));
    EXPECT_EQ(route(), (QStringList{"Napoli", "PMT"})) << "Napoli is nearer than Salerno";

    // Far from PMT, so the point keeps its coordinates as its name. The route now holds two
    // points, which brings up the question.
    trigger({40.65, 14.95}, QStringLiteral("map-point-plan"));
    AskDialog* ask = asking();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(),
              QStringLiteral("The 2 points drawn so far are replaced: Salerno to N4039.0 E01457.0."));
    ask->actionButton()->click();
    pump();
    EXPECT_EQ(route(), (QStringList{"Salerno", "N4039.0 E01457.0"}));

    // No base with a place: only the point, and the description starts with "start".
    for (const char* id : {"b-nap", "b-sal"})
        store.repo->patch(QStringLiteral("base"), QString::fromLatin1(id), FieldChanges{}.clear("lat").clear("lon"));
    trigger(pointNearSite, QStringLiteral("map-point-plan"));
    ask = asking();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("dialog-message"))->text(),
              QStringLiteral("The 2 points drawn so far are replaced: start to PMT."));
    ask->actionButton()->click();
    pump();
    EXPECT_EQ(route(), QStringList{"PMT"});
}

// The result is the larger of the present zoom and 12: from 9 it becomes 12, from 14 it stays 14.
TEST_F(MapPointMenu, ZoomHereZoomsInToTwelveButNeverOut)
{
    open();
    MapView* view = map->mapView();
    for (const auto& [from, to] : {std::pair{9.0, 12.0}, std::pair{14.0, 14.0}}) {
        // One degree south of the site, so the check of the centre can pass only if the map really
        // moved.
        view->setCamera({{40.0, 14.0}, from});
        pump();
        trigger(pointSite, QStringLiteral("map-point-zoom"));
        EXPECT_DOUBLE_EQ(view->zoom(), to) << from;
        EXPECT_NEAR(view->centre().lat, pointSite.lat, 1e-9);
    }
}

TEST_F(MapPointMenu, MissionHereOpensANewMissionAtThePointAndItGoesToTheRegionChat)
{
    Repo& r = *store.repo;
    // The region ties the base to a chat: a mission for b-nap is expected in region:c at the end.
    r.patch(QStringLiteral("region"), QStringLiteral("region:c"),
            {{"name", toJson(QStringLiteral("Campania"))}, {"baseIds", JsonArray{"b-nap"}}, {"order", Json(1)}});
    r.setUser(QStringLiteral("u-oc"));
    // The shell around the map takes the request up and pushes the page above itself.
    window = UiTest::shownWindow(1280, 800);
    auto* stack = new PageStack(window.get());
    stack->resize(1280, 800);
    Shell::SectionSpec section = ShellTest::spec("map", "Map", Shell::Group::you, true);
    // The shell builds the page, and the lambda keeps the pointer so that the fixture's helpers
    // work on this map too.
    section.page = [this](const Shell::ShellContext&) -> QWidget* { return map = new MapScreen(*store.repo, options()); };
    auto* shell = new Shell::ShellView(*store.repo, {.table = {section}});
    stack->setRoot(shell);
    stack->show();
    pump(10);
    shell->select(QStringLiteral("map"));
    pump(10);
    ASSERT_NE(map, nullptr);
    map->mapView()->setCamera({{41.0, 14.6}, 16});
    pump();

    // Compared as a difference, since the count is not reset between tests.
    const int before = MissionHere::of(*store.repo).openCount();
    MapView* view = map->mapView();
    QTest::mouseClick(view, Qt::RightButton, {}, view->toScreen(pointNearSite).toPoint());
    pump();
    ASSERT_NE(PointMenu::openPanel(), nullptr);
    auto* here = PointMenu::openPanel()->findChild<QToolButton*>(QStringLiteral("map-point-mission-here"));
    ASSERT_NE(here, nullptr);
    // Where the click landed, to within a pixel (about 2 m at this zoom).
    const GeoPoint clicked = view->toGeo(view->toScreen(pointNearSite).toPoint());
    QTest::mouseClick(here, Qt::LeftButton);
    pump();
    EXPECT_EQ(MissionHere::of(*store.repo).openCount(), before + 1);
    auto* page = qobject_cast<NewMissionPage*>(stack->top());
    ASSERT_NE(page, nullptr) << "the shell opened a new mission";
    // Copied out of the form, because it is compared with the sent message after the page has
    // closed.
    const std::optional<ChatPosition> at = page->fields()->value().position;
    ASSERT_TRUE(at);
    // 2e-5 degrees is about 2 m, the size of one pixel at this zoom.
    EXPECT_NEAR(at->lat, clicked.lat, 2e-5);
    EXPECT_NEAR(at->lon, clicked.lon, 2e-5);
    EXPECT_FALSE(MissionHere::of(*store.repo).position()) << "the page took the point up";
    EXPECT_EQ(page->baseId(), QStringLiteral("b-nap")) << "the only base of the centre is chosen";
    EXPECT_FALSE(names(pointNearSite).contains(QStringLiteral("map-point-mission-here"))) << "one mission is written at a time";

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("new-mission-send")), Qt::LeftButton);
    pump();
    // Only the address is compared here; the page must not be used any more after sending.
    EXPECT_NE(stack->top(), page) << "sending closes the page";
    const QList<ChatMessage> sent = CommsLookups::messagesOf(r, QStringLiteral("region:c"), QStringLiteral("u-oc"));
    // Ends the test on any other count, as the lines below read the first message.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().kind(), ChatKind::mission);
    EXPECT_EQ(sent.front().from(), QStringLiteral("u-oc"));
    const std::optional<CocMission> mission = sent.front().mission();
    ASSERT_TRUE(mission);
    EXPECT_EQ(mission->baseId, QStringLiteral("b-nap"));
    ASSERT_TRUE(mission->position);
    EXPECT_EQ(mission->position, at) << "the point goes out as the form holds it";
    EXPECT_TRUE(names(pointNearSite).contains(QStringLiteral("map-point-mission-here"))) << "offered again once the page is gone";
}
