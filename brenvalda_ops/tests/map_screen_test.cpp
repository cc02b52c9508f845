// The Map tab as a person uses it: bases, buildings and aircraft on the map, the fleet polled
// on the clock, the first fit, the focus on a requested helicopter, the point menus, moving a
// base pin, the fleet list, the settings sheet and the stored settings; and a screenshot of
// each look, checked in memory.
#include "service_test_support.h"
#include "shell_test_support.h"
#include "planning/italy_regions.h"
#include "ui/map/kml/kml_assets.h"
#include "ui/map/map_fleet_state.h"
#include "ui/map/map_markers.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_kml_state.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_procedure_state.h"
#include "ui/map/map_site_state.h"
#include "ui/map/map_tile_state.h"
#include "ui/map/map_base_move_state.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/picture_clock.h"
#include "ui/map/place_search_box.h"
#include "ui/map/whats_here.h"
#include "ui/map/whats_here_host.h"
#include "ui/map/map_overlays.h"
#include "ui/map/point_menu.h"
#include "ui/map/terrain3d_view.h"
#include "ui/procedures/procedure_helicopter.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/landing_sites/landing_sites_screen.h"
#include "ui/widgets/tap_area.h"
#include "helpers/script_web_views.h"
#include "ui/theme/display_theme.h"
#include "ui_test_support.h"
#include "support/screen_harness.h"
#include "support/png_fixture.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// 2024-05-01T10:30:00Z: daytime in Italy.
constexpr std::int64_t mapNoon = 1714559400000;

// The tiles form a checkerboard: a tile whose x + y is odd gets the first colour, an even one the
// second, so x 3, y 4 gives 7 and the lighter tone. Both tones are pale, with a grey of about 239
// and 224, which the day screenshot relies on when it expects a bare spot above 150.
QByteArray mapTestTile(const TileId& id)
{
    return TestPng::filled(QSize(256, 256), (id.x + id.y) % 2 ? QColor(0xF2, 0xEF, 0xE9) : QColor(0xE4, 0xE0, 0xD8));
}

// Builds a fix with just what every caller needs. Altitude, speed, track and the ground flag keep
// their defaults until the caller sets them, so a test that depends on one of those must set it
// before turning the fix into JSON.
AircraftFix mapFix(const char* registration, double lat, double lon, const QDateTime& at)
{
    AircraftFix fix;
    fix.registration = QString::fromLatin1(registration);
    fix.lat = lat;
    fix.lon = lon;
    fix.at = at;
    fix.source = QStringLiteral("adsb");
    return fix;
}

// Each test gets a store with two bases and three helicopters, and usually calls open() to put a
// map on it. Whatever the map reads while it is built, such as the user, stored settings and first
// positions, has to be in place before open(). Between polls a test replaces positions and
// advances the clock, and the next poll brings the new answer. The last members go first on
// teardown, so the window and the map in it are destroyed while the store and the clock they use
// still exist.
class MapScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The signed-in user is a pilot with the right to manage bases added, and the tests that
        // move a base pin and place a building run as this user.
        store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")}, QStringLiteral("Anna"),
                        {{QStringLiteral("accessAdd"), Json(JsonArray{"fn.manageBases"})}});
        store.repo->setUser(QStringLiteral("u1"));
        Repo& r = *store.repo;
        // Napoli carries a building of its own, h1, so that its menu has an entry for that
        // building beside the one for the main building. Salerno has none.
        r.patch(QStringLiteral("base"), QStringLiteral("b-nap"),
                {{QStringLiteral("name"), toJson(QStringLiteral("Napoli"))}, {QStringLiteral("callsign"), toJson(QStringLiteral("ELI NAPOLI"))},
                 {QStringLiteral("lat"), Json(40.884)}, {QStringLiteral("lon"), Json(14.29)},
                 {QStringLiteral("buildings"),
                  Json(JsonArray{JsonObject{{"id", "h1"}, {"name", "Hangar"}, {"kind", "hangar"}, {"lat", 40.8843}, {"lon", 14.2906}}})}});
        r.patch(QStringLiteral("base"), QStringLiteral("b-sal"),
                {{QStringLiteral("name"), toJson(QStringLiteral("Salerno"))}, {QStringLiteral("lat"), Json(40.62)},
                 {QStringLiteral("lon"), Json(14.92)}});
        // This is the one helicopter with a model, and the procedure tests read that model back as
        // the chosen type.
        r.patch(QStringLiteral("helicopter"), QStringLiteral("h-abcd"),
                {{QStringLiteral("registration"), toJson(QStringLiteral("I-ABCD"))}, {QStringLiteral("model"), toJson(QStringLiteral("AW169"))},
                 {QStringLiteral("baseId"), toJson(QStringLiteral("b-nap"))}, {QStringLiteral("active"), Json(true)}});
        r.patch(QStringLiteral("helicopter"), QStringLiteral("h-efgh"),
                {{QStringLiteral("registration"), toJson(QStringLiteral("I-EFGH"))}, {QStringLiteral("baseId"), toJson(QStringLiteral("b-sal"))},
                 {QStringLiteral("active"), Json(true)}});
        // This helicopter has neither a base nor a fix, so it must not appear among the map's
        // aircraft nor in the count on the fleet button.
        r.patch(QStringLiteral("helicopter"), QStringLiteral("h-new"),
                {{QStringLiteral("registration"), toJson(QStringLiteral("I-NEW"))}, {QStringLiteral("active"), Json(true)}});

        // Both ages are counted from the manual clock's start: one fix is 20 seconds old and the
        // other two hours, which the aircraft card later shows as "2 h ago".
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(mapNoon, Qt::UTC);
        AircraftFix flying = mapFix("I-ABCD", 41.25, 14.85, now.addSecs(-20));
        flying.altitudeFt = 2500;
        flying.speedKt = 121.6;
        flying.trackDeg = 45;
        AircraftFix parked = mapFix("I-EFGH", 40.621, 14.921, now.addSecs(-2 * 3600));
        parked.onGround = true;
        JsonArray fixes{flying.toJson(), parked.toJson()};
        // The live list spells the registration without its hyphen while the fix has "I-ABCD". The
        // tests expect the two to be matched, and I-EFGH, absent from the list, to count as last
        // seen only.
        positions = FleetPositions::fromJson(Json(JsonObject{{"fixes", fixes}, {"live", JsonArray{"IABCD"}},
                                                             {"attribution", "Positions: test feed"}}));
    }

    // Replaces any earlier window and fills in the clock, the tiles and the loader over whatever
    // the caller passed; other options, such as the requested helicopter, are kept. The returned
    // map is a child of the window, so the pointer is dead once the window is reset.
    MapScreen* open(int width = 1280, int height = 800, MapScreenOptions options = {})
    {
        window = UiTest::shownWindow(width, height);
        options.clock = &clock;
        // Tiles are answered from memory at once, so no test waits for a network or depends on
        // one.
        options.tileFetch = [](TileId id) -> QCoro::Task<QByteArray> { co_return mapTestTile(id); };
        // The loader reads positions through the fixture at the time of each poll, not when the
        // map is built. A test can therefore change the answer between two polls, and polls tells
        // it how often the map asked.
        options.loader = [this]() -> QCoro::Task<FleetPositions> {
            ++polls;
            FleetPositions answer = positions;
            co_return answer;
        };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, width, height);
        map->show();
        // With no time reserved for a second click, the tests can expect a single click to have
        // acted after the next pump.
        map->mapView()->setDoubleClickMillis(0);
        // Lets the first poll, the first fit and the first drawing happen here, so tests may check
        // them as soon as open() returns.
        pump(10);
        return map;
    }

    QImage frame() const
    {
        pump();
        return map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Time stands still unless a test advances it, so polls come exactly when a test asks for them
    // and ages do not drift with the speed of the machine.
    ServiceTest::ManualClock clock{mapNoon};
    ShellTest::Store store;
    // The answer the next poll gets. Changing it has no effect on the map until the clock has gone
    // on by a poll interval or the map is shown again.
    FleetPositions positions;
    // Counted by the loader that open() installs; the settings sheet test brings a loader of its
    // own that leaves this at zero.
    int polls = 0;
    std::unique_ptr<QWidget> window;
    // Not owned here: the map belongs to the window, and in the shell test, where the shell makes
    // its own map, this stays null.
    MapScreen* map = nullptr;
};

// Counts the pixels of an area whose red, green and blue each lie within the tolerance of a
// colour. For a red of 0x38, which is 56, and the tolerance of 18, reds from 38 to 74 pass. All
// three channels must match, so a pixel close in two of them is not counted.
int mapCountNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 18)
{
    int n = 0;
    // The area is cut to the image first, so one that hangs over an edge is counted as far as it
    // reaches and one wholly outside gives 0. QRect's bottom and right are the last pixels inside,
    // hence the inclusive comparison.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance
                && std::abs(qBlue(p) - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

TEST_F(MapScreenTest, PollsTheFleetFitsOnceAndStopsWhileHidden)
{
    open();
    // The poll at opening needs no advance of the clock.
    EXPECT_EQ(polls, 1);
    ASSERT_EQ(map->crafts().size(), 2); // "I-NEW" is left out
    EXPECT_EQ(map->crafts()[0].helicopter.registration(), QStringLiteral("I-ABCD")); // live first
    EXPECT_EQ(map->crafts()[0].signal, CraftSignal::live);
    EXPECT_EQ(map->crafts()[1].signal, CraftSignal::last);
    EXPECT_TRUE(map->frame().fitted());
    // The first fit shows both bases and both aircraft inside the insets.
    MapView* view = map->mapView();
    for (const GeoPoint p : {GeoPoint{40.884, 14.29}, GeoPoint{40.62, 14.92}, GeoPoint{41.25, 14.85}}) {
        const QPointF s = view->toScreen(p);
        // The insets are 90 left, 370 right, 200 top and 70 bottom, with one pixel allowed for
        // rounding, so x must lie in 89 to 911 and y in 199 to 731. The second aircraft has no
        // point of its own in the list: it stands about 0.001 degrees from Salerno.
        EXPECT_GE(s.x(), 90 - 1);
        EXPECT_LE(s.x(), 1280 - 370 + 1);
        EXPECT_GE(s.y(), 200 - 1);
        EXPECT_LE(s.y(), 800 - 70 + 1);
    }
    // Without a limit, a fit around points that lie close together would zoom in very far; the
    // first fit stops at 10.
    EXPECT_LE(view->zoom(), 10);
    const MapCamera fittedCamera = view->camera();

    clock.advance(MapFleetState::pollMillis);
    pump();
    EXPECT_EQ(polls, 2);
    // The whole camera is compared, so a shift of the centre counts as a second fit just as a
    // change of zoom does.
    EXPECT_EQ(view->camera(), fittedCamera); // no second fit
    map->hide();
    pump();
    // Three intervals pass while the map is hidden. A timer left running would have polled by now,
    // and the count would no longer be 2.
    clock.advance(3 * MapFleetState::pollMillis);
    pump();
    EXPECT_EQ(polls, 2);
    map->show();
    pump();
    // Showing the map polls right away: the clock has not moved since, yet the count goes from 2
    // to 3.
    EXPECT_EQ(polls, 3);
    // A new map draws the last positions before its own first poll answers.
    EXPECT_TRUE(MapFleetState::sharedPositions(*store.repo).has_value());
}

// An idle map: a poll that brings the same positions builds nothing, and the rings beat in the
// pictures the marks have (a live aircraft's twice as fast as a base's) only while it is shown.
TEST_F(MapScreenTest, AnIdleMapBuildsNothingForTheSameAnswerAndBeatsOnlyWhileShown)
{
    open();
    // Opening builds the map too, so the count is taken as a baseline and only differences from it
    // are checked.
    const int builds = map->builds();
    clock.advance(MapFleetState::pollMillis);
    pump();
    // Shows that the second answer really arrived. Without this, an unchanged build count could
    // also mean that no poll took place.
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(map->builds(), builds) << "the same positions again";

    // The new answer moves I-ABCD and no longer contains I-EFGH. Both changes arrive in one poll
    // and must cost one build, not one for each aircraft.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(mapNoon, Qt::UTC);
    AircraftFix moved = mapFix("I-ABCD", 41.3, 14.9, now);
    moved.trackDeg = 45;
    positions = FleetPositions::fromJson(Json(JsonObject{{"fixes", JsonArray{moved.toJson()}}, {"live", JsonArray{"IABCD"}}}));
    clock.advance(MapFleetState::pollMillis);
    pump();
    EXPECT_EQ(map->builds(), builds + 1);
    ASSERT_FALSE(map->crafts().isEmpty());
    EXPECT_NEAR(map->crafts()[0].fix->lat, 41.3, 1e-9);

    EXPECT_TRUE(map->pulse().ticking());
    // With a live aircraft on the map the beat runs at the number of steps set for aircraft.
    EXPECT_EQ(map->pulse().steps(), MapMarkers::craftPulseSteps);
    // Being inactive and being hidden are separate reasons to stop, so each is tried alone, with
    // the beat seen running again in between.
    map->setActive(false);
    EXPECT_FALSE(map->pulse().running());
    map->setActive(true);
    pump();
    EXPECT_TRUE(map->pulse().ticking());
    map->hide();
    pump();
    EXPECT_FALSE(map->pulse().ticking());
}

TEST_F(MapScreenTest, CentresOnARequestedHelicopterOnceItsPositionIsKnown)
{
    open(1280, 800, {.focusHelicopterId = QStringLiteral("h-abcd")});
    // The focus was set during open(), by the first poll, with no click in between.
    ASSERT_EQ(map->focus().id(), QStringLiteral("h-abcd"));
    MapView* view = map->mapView();
    // An ordinary first fit stays at zoom 10 or below, so 12 or more shows that the requested
    // helicopter took the place of the fit.
    EXPECT_GE(view->zoom(), 12);
    EXPECT_NEAR(view->centre().lat, 41.25, 1e-6);
    EXPECT_NEAR(view->centre().lon, 14.85, 1e-6);
    ASSERT_NE(map->findChild<QWidget*>(QStringLiteral("craft-card")), nullptr);
    // Centred once: a later poll leaves a panned map where the user put it.
    view->setCamera({{40.0, 14.0}, 12});
    clock.advance(MapFleetState::pollMillis);
    pump();
    // A second centring would have brought the latitude back to 41.25.
    EXPECT_NEAR(view->centre().lat, 40.0, 1e-9);
}

TEST_F(MapScreenTest, RightClicksOpenThePointAircraftAndBaseMenus)
{
    open();
    MapView* view = map->mapView();
    view->setCamera({{40.9, 14.6}, 9});
    pump();
    // An empty spot: "THIS POINT".
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(1000, 150));
    pump();
    QWidget* panel = PointMenu::openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QToolButton*>(QStringLiteral("map-point-copy")), nullptr);
    auto* zoom = panel->findChild<QToolButton*>(QStringLiteral("map-point-zoom"));
    ASSERT_NE(zoom, nullptr);
    // The place under the click has to be read before the zoom entry is pressed, because zooming
    // moves the camera and the same pixel then stands for another place.
    const GeoPoint spot = view->toGeo(QPoint(1000, 150));
    QTest::mouseClick(zoom, Qt::LeftButton);
    pump();
    EXPECT_EQ(PointMenu::openPanel(), nullptr);
    // The zoom goes from 9 to 12, with the clicked place in the centre instead of the old
    // camera's.
    EXPECT_EQ(view->zoom(), 12);
    EXPECT_NEAR(view->centre().lat, spot.lat, 1e-9);

    // The aircraft's own menu, then the base's while it is open: the second replaces the first.
    view->setCamera({{40.9, 14.6}, 9});
    pump();
    // Screen points are worked out anew after the camera was put back; those from the zoomed view
    // would miss the aircraft.
    const QPoint craft = view->toScreen({41.25, 14.85}).toPoint();
    QTest::mouseClick(view, Qt::RightButton, {}, craft);
    pump();
    panel = PointMenu::openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QToolButton*>(QStringLiteral("point-action-details")), nullptr);
    // findChild without a name returns the first label found, and the menu is expected to have its
    // title there.
    EXPECT_TRUE(panel->findChild<QLabel*>()->text().startsWith(QStringLiteral("I-ABCD")));
    const QPoint base = view->toScreen({40.884, 14.29}).toPoint();
    // While a menu is open, a barrier in the window lies over the map and gets the mouse first. A
    // click sent straight to the map view would skip the path a real click takes.
    QWidget* barrier = window->findChild<QWidget*>(QStringLiteral("point-menu-barrier"));
    ASSERT_NE(barrier, nullptr);
    // The base's position is known in the view's coordinates, so it is mapped up to the window and
    // from there down to the barrier. The barrier must then pass the right click on, so that the
    // menu of the base below opens.
    QTest::mouseClick(barrier, Qt::RightButton, {}, barrier->mapFrom(window.get(), view->mapTo(window.get(), base)));
    pump();
    panel = PointMenu::openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("NAPOLI"));

    // "Move pin", then a tap on the map: the base is stored there, to 5 decimals.
    auto* move = panel->findChild<QToolButton*>(QStringLiteral("point-action-move"));
    ASSERT_NE(move, nullptr);
    QTest::mouseClick(move, Qt::LeftButton);
    pump();
    // The menu entry only starts the move: the map now waits for a tap, and the bar tells the user
    // so.
    ASSERT_EQ(map->baseMove().movingBaseId(), QStringLiteral("b-nap"));
    ASSERT_NE(map->findChild<QWidget*>(QStringLiteral("move-bar")), nullptr);
    const QPoint target(900, 420);
    // Read before the tap, so the expected place does not depend on anything the tap changes.
    const GeoPoint where = view->toGeo(target);
    QTest::mouseClick(view, Qt::LeftButton, {}, target);
    pump();
    EXPECT_FALSE(map->baseMove().movingBaseId());
    const SyncRecord* napoli = store.repo->get(QStringLiteral("b-nap"));
    ASSERT_NE(napoli, nullptr);
    // The expected value goes through the same rounding: a latitude of 40.123456 becomes
    // 4012345.6, rounds to 4012346 and gives 40.12346. Five decimals are steps of about 1.1 metres
    // in latitude.
    EXPECT_DOUBLE_EQ(*napoli->real("lat"), std::round(where.lat * 100000) / 100000);
    EXPECT_DOUBLE_EQ(*napoli->real("lon"), std::round(where.lon * 100000) / 100000);
}

TEST_F(MapScreenTest, FleetListSelectsAnAircraftAndShowsItsCard)
{
    // At a width of 700 the map uses its narrow form, in which the fleet list opens from a button.
    open(700, 800);
    EXPECT_FALSE(map->wide());
    auto* toggle = map->findChild<QToolButton*>(QStringLiteral("fleet-toggle"));
    ASSERT_NE(toggle, nullptr);
    // The number counts the aircraft with a position, so two of the three helicopters in the
    // store.
    EXPECT_EQ(toggle->text(), QStringLiteral("FLEET 2"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    pump();
    ASSERT_TRUE(map->fleet().open());
    QWidget* row = map->findChild<QWidget*>(QStringLiteral("fleet-row-h-efgh"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    pump();
    // In the narrow form a pick closes the list and sets the focus in one step.
    EXPECT_FALSE(map->fleet().open());
    EXPECT_EQ(map->focus().id(), QStringLiteral("h-efgh"));
    QWidget* card = map->findChild<QWidget*>(QStringLiteral("craft-card"));
    ASSERT_NE(card, nullptr);
    auto* status = card->findChild<QLabel*>(QStringLiteral("craft-status"));
    ASSERT_NE(status, nullptr);
    // The text between the start and the end is left unchecked, so the test does not fix how the
    // time itself is written.
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("LAST SEEN "))) << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith(QStringLiteral(" · 2 h ago")));
    EXPECT_GE(map->mapView()->zoom(), 9);
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("card-close")), Qt::LeftButton);
    pump();
    // Closing the card also ends the selection; the focus holds no id afterwards.
    EXPECT_FALSE(map->focus().id());
}

TEST_F(MapScreenTest, StoredSettingsAreReadAndRetiredOnesDeleted)
{
    Repo& r = *store.repo;
    // These keys are stored first so that there is something to delete. The map must remove them
    // when it opens, whatever their value.
    for (const char* key : {"map.mode3d", "map.3d.imagery", "map.kml.on", "map.companyRegions"}) r.setMeta(QString::fromLatin1(key), false);
    r.setMeta(QStringLiteral("map.offlineVector"), true);
    // No "map.style" is stored yet, so the older "map.day" decides the style on this first
    // opening.
    r.setMeta(QStringLiteral("map.day"), true);
    r.setMeta(QStringLiteral("map.procedures"), false);
    r.setMeta(QStringLiteral("map.routesOn"), true);
    open();
    for (const char* key : {"map.mode3d", "map.3d.imagery", "map.kml.on", "map.companyRegions", "map.offlineVector"})
        EXPECT_FALSE(r.meta(QString::fromLatin1(key))) << key;
    EXPECT_EQ(map->tiles().style(), MapStyleMode::day);
    EXPECT_FALSE(map->procedures().shown());
    // The routes follow "map.routesOn", which is true, although the retired "map.kml.on" was
    // stored as false.
    EXPECT_TRUE(map->kml().shown());
    // A stored true for the offline vector map is not only deleted but also ignored by the map
    // that reads it.
    EXPECT_FALSE(map->tiles().offlineVector());

    // The sheet writes what is switched there; the style row's segments choose the mode.
    map->openSettings();
    pump();
    // The sheet is looked up from the window, since it need not be a child of the map.
    auto* night = window->findChild<QPushButton*>(QStringLiteral("map-style-night"));
    ASSERT_NE(night, nullptr);
    QTest::mouseClick(night, Qt::LeftButton);
    pump();
    EXPECT_EQ(map->tiles().style(), MapStyleMode::night);
    EXPECT_EQ(r.metaText(QStringLiteral("map.style")), QStringLiteral("night"));
    EXPECT_FALSE(map->isDay());
    auto* sites = window->findChild<QAbstractButton*>(QStringLiteral("map-sites-switch"));
    ASSERT_NE(sites, nullptr);
    // The landing sites are on by default, so a single click turns them off and stores false.
    QTest::mouseClick(sites, Qt::LeftButton);
    pump();
    EXPECT_FALSE(map->sites().shown());
    EXPECT_EQ(r.metaBool(QStringLiteral("map.landingSites")), false);

    // "map.offlineVector" false stays; "map.style" makes "map.day" irrelevant.
    r.setMeta(QStringLiteral("map.offlineVector"), false);
    MapScreen again(*store.repo, {.active = false, .clock = &clock});
    // This second map is built inactive on the same store and never shown, as only what its
    // constructor reads and deletes matters. The value true was removed above, while the user's
    // false must survive. The day setting is still stored as true, so a night style here shows
    // that "map.style" wins.
    EXPECT_EQ(r.metaBool(QStringLiteral("map.offlineVector")), false);
    EXPECT_EQ(again.tiles().style(), MapStyleMode::night);
}

TEST_F(MapScreenTest, ButtonsStoreTheirSwitches)
{
    open();
    auto* procedures = map->findChild<QAbstractButton*>(QStringLiteral("map-procedures-button"));
    ASSERT_NE(procedures, nullptr);
    // The tip names what a click will do, not the present state: "Hide" while the procedures are
    // shown, "Show" afterwards.
    EXPECT_EQ(procedures->toolTip(), QStringLiteral("Hide the procedures"));
    QTest::mouseClick(procedures, Qt::LeftButton);
    pump();
    EXPECT_EQ(store.repo->metaBool(QStringLiteral("map.procedures")), false);
    // The button is looked up again by its name instead of using the earlier pointer, so the test
    // does not depend on the same widget surviving the click.
    procedures = map->findChild<QAbstractButton*>(QStringLiteral("map-procedures-button"));
    EXPECT_EQ(procedures->toolTip(), QStringLiteral("Show the procedures"));
    auto* routes = map->findChild<QAbstractButton*>(QStringLiteral("map-routes-button"));
    QTest::mouseClick(routes, Qt::LeftButton);
    pump();
    // The routes start switched off, the reverse of the procedures, so the first click stores
    // true.
    EXPECT_EQ(store.repo->metaBool(QStringLiteral("map.routesOn")), true);
    // No trip record: no travel button; desktop: no zoom buttons.
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("map-travel-button")), nullptr);
    // A single trip record, stored while the map is open, is enough to bring the button; the map
    // need not be opened again.
    store.repo->patch(QStringLiteral("trip"), QStringLiteral("t1"), {{QStringLiteral("title"), toJson(QStringLiteral("Rome"))}});
    pump();
    EXPECT_NE(map->findChild<QWidget*>(QStringLiteral("map-travel-button")), nullptr);
}

TEST_F(MapScreenTest, ScreenshotOfEachLookWithAircraftBasesAndThePointMenu)
{
    // The NVIS look has no map style of its own here: it is paired with the night style and
    // differs by the filter on top.
    const struct {
        ResolvedDisplay look;
        MapStyleMode style;
        const char* name;
    } looks[] = {{ResolvedDisplay::day, MapStyleMode::day, "day"},
                 {ResolvedDisplay::night, MapStyleMode::night, "night"},
                 {ResolvedDisplay::nvis, MapStyleMode::night, "nvis"}};
    for (const auto& l : looks) {
        // The theme and the stored style both come before open(), because the map takes them up as
        // it is built.
        applyDisplayTheme(l.look);
        store.repo->setMeta(QStringLiteral("map.style"), MapStyle::key(l.style));
        open();
        MapView* view = map->mapView();
        view->setCamera({{40.95, 14.6}, 9.2});
        pump();
        ASSERT_NE(map->tiles().layer(map->isDay()), nullptr);
        // The tiles for the new camera are asked for directly and given a few rounds of the event
        // loop, so the picture is not taken over an empty background.
        map->tiles().layer(map->isDay())->load(view->camera(), view->size());
        pump(10);
        const QPoint craft = view->toScreen({41.25, 14.85}).toPoint();
        const QPoint base = view->toScreen({40.884, 14.29}).toPoint();
        // The menu is opened well away from the aircraft and the base, so that it covers neither
        // of the spots whose colours are counted below.
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(1050, 620));
        pump();
        ASSERT_NE(PointMenu::openPanel(), nullptr) << l.name;
        // The whole window is taken, not just the map, so that the menu lying over the map is in
        // the picture too.
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = UiTest::screenshotDir() + QStringLiteral("/map-%1.png").arg(QString::fromLatin1(l.name));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        // The live aircraft in green, the base pin in cyan, the menu in its dark panel (all
        // darkened under the NVIS filter).
        const double dim = l.look == ResolvedDisplay::nvis ? 0.55 : 1.0;
        // Gives the colour as it should appear in the picture. The green 59, 224, 122 stays as it
        // is by day and night, and at 0.55 becomes about 32, 123, 67.
        const auto seen = [dim](QColor c) { return QColor::fromRgbF(c.redF() * dim, c.greenF() * dim, c.blueF() * dim); };
        // The square has 400 pixels and more than 4 of them must match: enough to prove the mark
        // is there without tying the test to its exact shape, turn or pulse.
        EXPECT_GT(mapCountNear(shot, QRect(craft - QPoint(10, 10), QSize(20, 20)), seen(QColor(0x3B, 0xE0, 0x7A))), 4) << l.name;
        EXPECT_GT(mapCountNear(shot, QRect(base - QPoint(14, 14), QSize(28, 28)), seen(QColor(0x38, 0xD6, 0xF5))), 10) << l.name;
        // The panel's geometry is relative to its parent, so the parent's position is added to get
        // the place in the window's picture.
        const QRect menu = PointMenu::openPanel()->geometry().translated(PointMenu::openPanel()->parentWidget()->pos());
        // A third of the area is asked for, as text, icons and borders take up part of the panel.
        EXPECT_GT(mapCountNear(shot, menu, seen(QColor(0x0A, 0x14, 0x24)), 20), menu.width() * menu.height() / 3) << l.name;
        // The tiles show through by day; by night they are dark.
        const QRgb open = shot.pixel(700, 90);
        // One spot stands for the open map. The day tiles have a grey of 224 or more, far above
        // the limit of 150, so only something dark drawn over them could fail this.
        if (l.style == MapStyleMode::day) EXPECT_GT(qGray(open), 150) << l.name;
        else EXPECT_LT(qGray(open), 110) << l.name;
        PointMenu::close();
        // The menu is closed first, then the window and its map go, so the next look starts with a
        // map built under its own theme.
        window.reset();
        pump();
    }
    // The theme is not part of the fixture and would stay as it is for the tests that follow, so
    // it is set back to night here.
    applyDisplayTheme(ResolvedDisplay::night);
}

TEST_F(MapScreenTest, TheMapTabOpensFromTheShell)
{
    window = UiTest::shownWindow(1280, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The shell makes the map itself, without the test's loader, tiles and clock, so this test
    // checks only what comes from the store.
    auto* shell = new Shell::ShellView(*store.repo, {.table = Shell::navigationTable()}, window.get());
    layout->addWidget(shell);
    pump();
    shell->select(QStringLiteral("map"));
    pump(10);
    auto* screen = shell->findChild<MapScreen*>(QStringLiteral("map-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    // Both bases come from the store, and this count does not need any answer from the fleet feed.
    EXPECT_EQ(screen->basePlaces().size(), 2);
}

TEST_F(MapScreenTest, PlacingAndSavingTheMainBuilding)
{
    open();
    MapView* view = map->mapView();
    // Centred on the pin, so the base lies in the middle of the view.
    view->setCamera({{40.884, 14.29}, 15});
    pump();
    const QPoint pin = view->toScreen({40.884, 14.29}).toPoint();
    QTest::mouseClick(view, Qt::RightButton, {}, pin);
    pump();
    QWidget* panel = PointMenu::openPanel();
    ASSERT_NE(panel, nullptr);
    // The entry for a stored building ends in its id, h1, while the one for the main building has
    // no ending. The two must not be confused when looking them up by name.
    EXPECT_NE(panel->findChild<QToolButton*>(QStringLiteral("point-action-move-building-h1")), nullptr);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-move-building")), Qt::LeftButton);
    pump();
    // The placing is tied to the base and stays in force until it is saved; its values are held
    // apart from the record until then.
    ASSERT_EQ(map->baseMove().buildingBaseId(), QStringLiteral("b-nap"));
    QWidget* bar = map->findChild<QWidget*>(QStringLiteral("building-bar"));
    ASSERT_NE(bar, nullptr);
    // A right click while placing opens no menu; a tap places the building.
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(300, 200));
    pump();
    EXPECT_EQ(PointMenu::openPanel(), nullptr);
    // The same pixel got a right click just before, which must not have moved the map; the tap
    // then puts the building at this place.
    const GeoPoint where = view->toGeo(QPoint(300, 200));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(300, 200));
    pump();
    // Each name ends in the step the button makes, so "building-rot--1" turns by -1,
    // "building-len-5" adds 5 to the length and "building-wid--2" takes 2 from the width.
    for (const char* key : {"building-rot--1", "building-len-5", "building-wid--2"}) {
        auto* b = map->findChild<QPushButton*>(QString::fromLatin1(key));
        ASSERT_NE(b, nullptr) << key;
        QTest::mouseClick(b, Qt::LeftButton);
        pump();
    }
    // The rotation starts at 0 and wraps round: one step down gives 359, not -1.
    EXPECT_EQ(map->findChild<QLabel*>(QStringLiteral("building-rot"))->text(), QStringLiteral("359°"));
    QTest::mouseClick(map->findChild<QPushButton*>(QStringLiteral("building-save")), Qt::LeftButton);
    pump();
    EXPECT_FALSE(map->baseMove().buildingBaseId());
    const SyncRecord* napoli = store.repo->get(QStringLiteral("b-nap"));
    EXPECT_DOUBLE_EQ(*napoli->real("bldLat"), std::round(where.lat * 100000) / 100000);
    EXPECT_DOUBLE_EQ(*napoli->real("bldRot"), 359);
    // The length started at 40 and one step of 5 makes 45; likewise the width went from 24 to 22.
    EXPECT_DOUBLE_EQ(*napoli->real("bldLen"), 45);
    EXPECT_DOUBLE_EQ(*napoli->real("bldWid"), 22);
    // Saving the main building writes fields of its own, which all begin with "bld", and leaves
    // the position of the base alone.
    EXPECT_EQ(napoli->real("lat"), 40.884) << "the base pin stays";
}

TEST_F(MapScreenTest, TheDutyFrameFirstAndAJumpToTheDutyHelicopterAtEachTakeOff)
{
    // The duty is dated on the clock's day and names the signed-in user as commander, which makes
    // its helicopter and base the ones the map cares about.
    store.repo->patch(QStringLiteral("duty"), QStringLiteral("d1"),
                      {{QStringLiteral("date"), toJson(QStringLiteral("2024-05-01"))},
                       {QStringLiteral("crew.commander"), Json(JsonObject{{"userId", "u1"}})},
                       {QStringLiteral("helicopterId"), toJson(QStringLiteral("h-abcd"))},
                       {QStringLiteral("baseId"), toJson(QStringLiteral("b-nap"))}});
    // On the ground at first: the map fits the region of the duty's base, at most zoom 9.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(mapNoon, Qt::UTC);
    // Changes what the next poll will bring. The place and the time of the fix stay the same and
    // the aircraft stays in the live list, so being in the air is the only difference the map can
    // react to.
    const auto answer = [&](bool airborne) {
        AircraftFix fix = mapFix("I-ABCD", 41.25, 14.85, now);
        fix.onGround = !airborne;
        fix.speedKt = airborne ? 120 : 0;
        positions = FleetPositions::fromJson(Json(JsonObject{{"fixes", JsonArray{fix.toJson()}}, {"live", JsonArray{"IABCD"}}}));
    };
    // The first answer has the helicopter on the ground, otherwise it would already be flying when
    // the map opens.
    answer(false);
    open();
    MapView* view = map->mapView();
    EXPECT_LE(view->zoom(), 9);
    const ItalyRegion* campania = ItalyRegions::of(GeoPoint{40.884, 14.29});
    ASSERT_NE(campania, nullptr);
    // Every point of the region's outline is checked, not just its corners, against the left and
    // the bottom inset: x from 89 up and y down to 731 at most.
    for (const QList<GeoPoint>& ring : campania->outlines())
        for (const GeoPoint& p : ring) {
            const QPointF s = view->toScreen(p);
            EXPECT_GE(s.x(), 89);
            EXPECT_LE(s.y(), 800 - 69);
        }
    // Fitting the region selects nothing; the focus comes with the take-off.
    EXPECT_FALSE(map->focus().id());

    // One poll interval passes and the answer is taken in, so each call stands for one look at the
    // fleet.
    const auto poll = [&] {
        clock.advance(MapFleetState::pollMillis);
        pump();
    };
    answer(true);
    poll(); // take-off: the map jumps to it
    EXPECT_EQ(map->focus().id(), QStringLiteral("h-abcd"));
    EXPECT_NEAR(view->centre().lat, 41.25, 1e-6);
    EXPECT_GE(view->zoom(), 12);
    view->setCamera({{40.5, 14.0}, 10});
    poll(); // still airborne: no second jump
    EXPECT_NEAR(view->centre().lat, 40.5, 1e-9);
    // The jump depends on a change from ground to air between two polls. A landing has to be seen
    // by a poll of its own, or the second take-off would look like the same flight going on.
    answer(false);
    poll();
    answer(true);
    poll(); // landed and off again: one more jump
    EXPECT_NEAR(view->centre().lat, 41.25, 1e-6);
}

TEST_F(MapScreenTest, TheRoutesButtonDrawsTheShippedKmlRoutes)
{
    open();
    // Lists the layer keys in the order the view holds them, which the comparisons below use as
    // the drawing order from bottom to top.
    const auto keys = [&] {
        QStringList out;
        for (const MapLayer& l : map->mapView()->layers()) out << l.key;
        return out;
    };
    // Off by default: no route layers even once the files are read.
    ASSERT_FALSE(ServiceTest::finish(loadKmlAssets())->get().empty());
    // The files are fully read by now, and a few more rounds give a layer that should not be there
    // the chance to appear.
    pump(20);
    EXPECT_FALSE(keys().contains(QStringLiteral("kml-routes")));

    QTest::mouseClick(map->findChild<QAbstractButton*>(QStringLiteral("map-routes-button")), Qt::LeftButton);
    // The layers may come some rounds of the event loop after the click, so the test keeps pumping
    // until they are there instead of trusting a fixed number.
    ASSERT_TRUE(UiTest::waitUntil([&] { pump(); return keys().contains(QStringLiteral("kml-routes")); }));
    const QStringList on = keys();
    // Above the buildings, under the aircraft and base markers, the names right above the lines.
    EXPECT_EQ(on.indexOf(QStringLiteral("kml-route-names")), on.indexOf(QStringLiteral("kml-routes")) + 1);
    EXPECT_GT(on.indexOf(QStringLiteral("kml-routes")), on.indexOf(QStringLiteral("base-buildings")));
    EXPECT_LT(on.indexOf(QStringLiteral("kml-route-names")), on.indexOf(QStringLiteral("markers")));
    for (const MapLayer& l : map->mapView()->layers()) {
        if (l.key == u"kml-routes") {
            // A layer may exist and yet have nothing to draw, so its lines are checked as well as
            // its key.
            EXPECT_FALSE(l.lines.isEmpty());
        }
    }

    QTest::mouseClick(map->findChild<QAbstractButton*>(QStringLiteral("map-routes-button")), Qt::LeftButton);
    pump();
    EXPECT_FALSE(keys().contains(QStringLiteral("kml-routes")));
    EXPECT_EQ(store.repo->metaBool(QStringLiteral("map.routesOn")), false);
}

TEST_F(MapScreenTest, AMiddleClickAsksWhatIsHere)
{
    open();
    MapView* view = map->mapView();
    const QPointF at(640, 400);
    const GeoPoint point = view->toGeo(at);
    // A press and a release 50 ms apart with given times make a short click. On the release no
    // button is held any more, as Qt reports it for a real mouse.
    UiTest::sendMouse(view, QEvent::MouseButtonPress, at, 50'000, Qt::MiddleButton, Qt::MiddleButton);
    UiTest::sendMouse(view, QEvent::MouseButtonRelease, at, 50'050, Qt::MiddleButton, Qt::NoButton);
    pump();
    auto* panel = map->findChild<QWidget*>(QStringLiteral("whats-here"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The panel may take up to 60 percent of the map's height, here 480 pixels, plus one for
    // rounding.
    EXPECT_LE(panel->height(), 800 * 0.6 + 1);
    ASSERT_TRUE(map->whatsHere()->point());
    EXPECT_EQ(*map->whatsHere()->point(), point);
    // Nobody signed in: no address to wait for, no aerodrome data.
    EXPECT_FALSE(map->whatsHere()->roadLoading());
    // Collects the marker keys of every layer, so the test need not know which layer holds the
    // mark.
    const auto markKeys = [&] {
        QStringList out;
        for (const MapLayer& l : view->layers())
            for (const MapMarker& m : l.markers) out << m.key;
        return out;
    };
    EXPECT_TRUE(markKeys().contains(QStringLiteral("whats-here-mark")));
    // The Napoli base lies within 10 km of a point next to it.
    map->whatsHere()->show({40.89, 14.30});
    // This point is about 0.7 km north and 0.8 km east of the base, so about 1.1 km away and well
    // inside the 10 km.
    pump();
    panel = map->findChild<QWidget*>(QStringLiteral("whats-here"));
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("whats-here-near-b-nap")), nullptr);

    QTest::mouseClick(panel->findChild<QAbstractButton*>(QStringLiteral("whats-here-close")), Qt::LeftButton);
    pump();
    // Closing clears the point along with the panel, and the mark on the map goes with it.
    EXPECT_FALSE(map->whatsHere()->point());
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("whats-here")), nullptr);
    EXPECT_FALSE(markKeys().contains(QStringLiteral("whats-here-mark")));
}

TEST_F(MapScreenTest, TheSearchFieldGoesToAPickedPlaceAndAsksWhatIsThere)
{
    open();
    PlaceSearchBox* box = map->searchBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->geometry().topLeft(), QPoint(236, 12));
    EXPECT_EQ(box->field()->placeholderText(), QStringLiteral("Search places, addresses, coordinates"));
    // Starts at a low zoom, away from both bases, so that the later move and zoom can only come
    // from the picked place.
    map->moveMap({40.0, 14.0}, 8);
    pump();
    QTest::keyClicks(box->field(), QStringLiteral("sal"));
    // Typing alone does not search yet: the box waits until the field has been quiet for this
    // long, and on the manual clock that has to be advanced by hand.
    clock.advance(PlaceSearchBox::debounceMillis);
    pump();
    // "sal" fits Salerno and not Napoli, so exactly one hit is expected and the first row is known
    // to be the base.
    ASSERT_EQ(box->hits().size(), 1);
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("place-hit-0")), Qt::LeftButton);
    pump();
    // The map glides to the place. Ending the glide at once lets the camera be compared with the
    // exact target.
    map->mapView()->finishAnimation();
    // A base at zoom 8 goes to 12; the panel asks what is there.
    EXPECT_EQ(map->mapView()->zoom(), 12);
    EXPECT_EQ(map->mapView()->centre(), (GeoPoint{40.62, 14.92}));
    ASSERT_TRUE(map->whatsHere()->point());
    EXPECT_EQ(*map->whatsHere()->point(), (GeoPoint{40.62, 14.92}));

    // Typed coordinates of a place while zoomed in keep the zoom.
    map->moveMap({40.0, 14.0}, 16);
    box->field()->clear();
    QTest::keyClicks(box->field(), QStringLiteral("40.7 14.5"));
    // Return acts on the typed text straight away, so the clock is not advanced here.
    QTest::keyClick(box->field(), Qt::Key_Return);
    pump();
    map->mapView()->finishAnimation();
    // A zoom of 16 is already closer than the 12 used above, and the move must not zoom the user
    // out.
    EXPECT_EQ(map->mapView()->zoom(), 16);
    EXPECT_EQ(map->mapView()->centre(), (GeoPoint{40.7, 14.5}));

    // Narrow: no search field over the map.
    map->resize(700, 800);
    pump();
    EXPECT_FALSE(box->isVisible());
}

TEST_F(MapScreenTest, TheCrewsPhonesMakeAnAircraftLiveAndMoveIt)
{
    // I-EFGH has only a two-hour-old fix; its pilot records a running flight and shares the
    // phone's position a little away from it.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(mapNoon, Qt::UTC);
    store.addPerson(QStringLiteral("u-pia"), {QStringLiteral("pilot")}, QStringLiteral("Pia"));
    // An engine start 20 minutes ago with no engine stop makes this a flight still under way, and
    // it names the person who records it; that links the pilot's phone to this helicopter.
    store.repo->patch(QStringLiteral("flightLog"), QStringLiteral("flightLog:run"),
                      {{QStringLiteral("helicopterId"), toJson(QStringLiteral("h-efgh"))},
                       {QStringLiteral("recordedBy"), toJson(QStringLiteral("u-pia"))},
                       {QStringLiteral("t.engineOn"), toJson(now.addSecs(-1200).toString(Qt::ISODateWithMs))}});
    // The position is 10 seconds old, shared, and good for another hour, so it is current by the
    // manual clock.
    store.repo->patch(QStringLiteral("liveLocation"), QStringLiteral("liveLocation:u-pia"),
                      {{QStringLiteral("sharing"), Json(true)}, {QStringLiteral("lat"), Json(40.7)}, {QStringLiteral("lon"), Json(14.7)},
                       {QStringLiteral("accuracy"), Json(10)}, {QStringLiteral("at"), toJson(now.addSecs(-10).toString(Qt::ISODateWithMs))},
                       {QStringLiteral("until"), toJson(now.addSecs(3600).toString(Qt::ISODateWithMs))}});
    open();
    const Craft* efgh = nullptr;
    for (const Craft& c : map->crafts())
        if (c.helicopter.id() == u"h-efgh") efgh = &c;
    ASSERT_NE(efgh, nullptr);
    EXPECT_EQ(efgh->signal, CraftSignal::live) << "a phone in the fix makes it live";
    ASSERT_TRUE(efgh->fix);
    EXPECT_TRUE(efgh->fix->source.endsWith(QStringLiteral("1 phone"))) << efgh->fix->source.toStdString();
    // Only a difference from the old latitude is asked for, not the phone's own 40.7, so the test
    // does not fix how the fix is worked out.
    EXPECT_NE(efgh->fix->lat, 40.621) << "moved by the phone";
    // Both aircraft are live now, so being live no longer decides the order and the registration
    // does.
    EXPECT_EQ(map->crafts().front().helicopter.registration(), QStringLiteral("I-ABCD")) << "live ones by registration";

    // The flight ends: the tracking network's old fix alone again.
    store.repo->patch(QStringLiteral("flightLog"), QStringLiteral("flightLog:run"),
                      {{QStringLiteral("t.engineOff"), toJson(now.addSecs(-60).toString(Qt::ISODateWithMs))}});
    // The clock is not advanced: the changed record alone must make the map work out its aircraft
    // again, without waiting for a poll.
    pump(5);
    for (const Craft& c : map->crafts())
        if (c.helicopter.id() == u"h-efgh") {
            EXPECT_EQ(c.signal, CraftSignal::last);
            EXPECT_DOUBLE_EQ(c.fix->lat, 40.621);
        }
}

TEST_F(MapScreenTest, TheAircraftMenuOffersItsEntriesInOrderAndProceduresPicksTheType)
{
    store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                    {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
    // The cases differ by role and by whether a 3D view can be made. "follow3d" appears with 3D,
    // and "flyto" for the user with the coc role.
    const struct {
        const char* user;
        bool threeD;
        QStringList keys;
    } cases[] = {
        {"u1", false, {"details", "procedures", "zoom"}},
        {"u1", true, {"details", "follow3d", "procedures", "zoom"}},
        {"u-olga", false, {"details", "procedures", "flyto", "zoom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.threeD ? " 3D" : ""));
        ScriptRecordingViews views;
        // The web views are registered for this store before the map opens; null means that no 3D
        // view can be made.
        Terrain3dView::setWebViews(*store.repo, c.threeD ? &views : nullptr);
        store.repo->setUser(QString::fromLatin1(c.user));
        open();
        MapView* view = map->mapView();
        view->setCamera({{40.9, 14.6}, 9});
        pump();
        QTest::mouseClick(view, Qt::RightButton, {}, view->toScreen({41.25, 14.85}).toPoint());
        pump();
        QWidget* panel = PointMenu::openPanel();
        ASSERT_NE(panel, nullptr);
        QStringList keys;
        // The prefix "point-action-" has 13 characters, so mid(13) leaves the bare key. Buttons
        // with other names are skipped, and the list order is that in which the panel holds its
        // buttons.
        for (QToolButton* b : panel->findChildren<QToolButton*>())
            if (b->objectName().startsWith(QStringLiteral("point-action-"))) keys << b->objectName().mid(13);
        EXPECT_EQ(keys, c.keys);
        PointMenu::close();
        // The recorder lives for one turn of this loop, while the window belongs to the fixture.
        // The map has to go and the registration has to be taken back before the recorder does, or
        // both would point at a destroyed object.
        window.reset();
        pump();
        Terrain3dView::setWebViews(*store.repo, nullptr);
    }

    // "Procedures": the type of the aircraft chosen and the procedures switched on, no selection.
    store.repo->setUser(QStringLiteral("u1"));
    store.repo->setMeta(QStringLiteral("map.procedures"), false);
    open();
    // The procedures are off when the map opens, so that the menu entry can be seen to switch them
    // on.
    ASSERT_FALSE(map->procedures().shown());
    MapView* view = map->mapView();
    view->setCamera({{40.9, 14.6}, 9});
    pump();
    QTest::mouseClick(view, Qt::RightButton, {}, view->toScreen({41.25, 14.85}).toPoint());
    pump();
    QTest::mouseClick(PointMenu::openPanel()->findChild<QToolButton*>(QStringLiteral("point-action-procedures")), Qt::LeftButton);
    pump();
    EXPECT_TRUE(map->procedures().shown());
    EXPECT_EQ(store.repo->metaBool(QStringLiteral("map.procedures")), true);
    EXPECT_EQ(ProcedureHelicopter::of(*store.repo).chosen(), QStringLiteral("AW169"));
    // The choice is stored as well as held, under the key the class itself names.
    EXPECT_EQ(store.repo->metaText(ProcedureHelicopter::metaKey), QStringLiteral("AW169"));
    EXPECT_FALSE(map->focus().id()) << "the menu's entry selects nothing";
    // The chosen type is cleared again, so that it does not outlast the test.
    ProcedureHelicopter::choose(*store.repo, std::nullopt);
}

TEST_F(MapScreenTest, AFleetRowsRightClickOrHoldShowsTheProceduresOfItsType)
{
    store.repo->setMeta(QStringLiteral("map.procedures"), false);
    open(700, 800);
    QTest::mouseClick(map->findChild<QToolButton*>(QStringLiteral("fleet-toggle")), Qt::LeftButton);
    pump();
    auto* row = map->findChild<TapArea*>(QStringLiteral("fleet-row-h-abcd"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::RightButton);
    pump();
    // Unlike the same entry in the map's aircraft menu, the right click on a row also selects the
    // helicopter.
    EXPECT_EQ(map->focus().id(), QStringLiteral("h-abcd"));
    EXPECT_TRUE(map->procedures().shown());
    EXPECT_EQ(ProcedureHelicopter::of(*store.repo).chosen(), QStringLiteral("AW169"));
    ASSERT_NE(MessageBar::of(map), nullptr);
    EXPECT_EQ(MessageBar::of(map)->text(), QStringLiteral("I-ABCD selected: the procedures of its type show."));

    // A hold does the same; a plain tap still selects and closes the list.
    ProcedureHelicopter::choose(*store.repo, std::nullopt);
    // The type and the switch are both put back first, or the hold would find them already set and
    // prove nothing.
    map->procedures().setShown(false);
    pump();
    row = map->findChild<TapArea*>(QStringLiteral("fleet-row-h-efgh"));
    ASSERT_NE(row, nullptr);
    // The signal is sent directly instead of holding the mouse down, so the test does not wait for
    // a real hold.
    Q_EMIT row->longPressed();
    pump();
    EXPECT_EQ(map->focus().id(), QStringLiteral("h-efgh"));
    EXPECT_TRUE(map->procedures().shown());
    // A plain tap on a row closes this list; the hold must not be taken for one when it ends.
    EXPECT_TRUE(map->fleet().open()) << "picking the type leaves the list open";
    ProcedureHelicopter::choose(*store.repo, std::nullopt);
}

TEST_F(MapScreenTest, FollowingAHelicopterIn3dShowsTheChipThatStopsIt)
{
    ScriptRecordingViews views;
    // Registered before the map opens, as the entry for following is offered only when a 3D view
    // can be made.
    Terrain3dView::setWebViews(*store.repo, &views);
    open();
    MapView* view = map->mapView();
    view->setCamera({{40.9, 14.6}, 9});
    pump();
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("follow-chip")), nullptr);
    QTest::mouseClick(view, Qt::RightButton, {}, view->toScreen({41.25, 14.85}).toPoint());
    pump();
    QTest::mouseClick(PointMenu::openPanel()->findChild<QToolButton*>(QStringLiteral("point-action-follow3d")), Qt::LeftButton);
    pump(5);
    ASSERT_NE(map->findChild<Terrain3dView*>(), nullptr) << "the 3D view comes on to follow";
    auto* chip = map->findChild<QToolButton*>(QStringLiteral("follow-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->text(), QStringLiteral("Following I-ABCD  ·  tap to stop"));
    // The chip is centred on the map; one pixel is allowed because halving whole numbers may round
    // either way.
    EXPECT_LE(std::abs(chip->geometry().center().x() - map->width() / 2), 1);
    EXPECT_EQ(chip->y(), 12);
    // Plays the part of the page in the 3D view reporting that it has loaded, so that scripts can
    // be sent to it.
    views.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    pump();
    // Scripts sent while starting to follow are dropped, so what is found below was sent by the
    // tap on the chip.
    views.scripts.clear();
    QTest::mouseClick(chip, Qt::LeftButton);
    pump(5);
    EXPECT_TRUE(views.scripts.join(' ').contains(QStringLiteral("window.followHeli(\"\")"))) << views.scripts.join(' ').toStdString();
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("follow-chip")), nullptr);
    // The recorder is a local of this test and would be gone before the fixture's window, so the
    // map is destroyed while the recorder still exists.
    window.reset();
    pump();
    Terrain3dView::setWebViews(*store.repo, nullptr);
}

TEST_F(MapScreenTest, TheRoundButtonsStandInTheirOrderFromTheBottom)
{
    store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                    {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
    // The second case changes both the user and the width. Its one extra button, the start of
    // planning, stands right above the settings and pushes the others up without changing their
    // order.
    const struct {
        const char* user;
        int width;
        QStringList keys;
    } cases[] = {
        {"u1", 1280, {"map-settings-button", "map-procedures-button", "map-routes-button", "map-next-flights", "map-planned-button",
                      "map-woods-button", "map-pressure-button"}},
        {"u-olga", 700, {"map-settings-button", "map-start-planning", "map-procedures-button", "map-routes-button", "map-next-flights",
                         "map-planned-button", "map-woods-button", "map-pressure-button"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        store.repo->setUser(QString::fromLatin1(c.user));
        open(c.width, 800);
        QList<QWidget*> buttons;
        // All widgets are searched and filtered, so a round button added to the map later shows up
        // here and makes the order fail until the list is updated.
        for (QWidget* w : map->findChildren<QWidget*>())
            if (qobject_cast<HudButton*>(w) && w->isVisible() && w->y() > 100) buttons << w; // the column, not the weather row
        // Y grows downwards, so the largest comes first and the list reads from the bottom up.
        std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->y() > b->y(); });
        QStringList keys;
        for (QWidget* b : buttons) keys << b->objectName();
        EXPECT_EQ(keys, c.keys);
        auto* planned = map->findChild<HudButton*>(QStringLiteral("map-planned-button"));
        ASSERT_NE(planned, nullptr);
        EXPECT_EQ(planned->toolTip(), QStringLiteral("Planning"));
        EXPECT_EQ(planned->iconName(), QStringLiteral("event_note"));
        window.reset();
        pump();
    }
}

TEST_F(MapScreenTest, TheSettingsSheetHoldsItsRowsInOrderAndOpensThePagesBehindTheMap)
{
    store.repo->patch(QStringLiteral("landingSite"), QStringLiteral("ls-1"),
                      {{QStringLiteral("name"), toJson(QStringLiteral("Ospedale"))}, {QStringLiteral("lat"), Json(40.9)},
                       {QStringLiteral("lon"), Json(14.3)}});
    // open() is not used here, because the map has to be the root of a page stack for the landing
    // sites to open over it.
    window = UiTest::shownWindow(1280, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new PageStack;
    layout->addWidget(stack);
    MapScreenOptions options;
    options.clock = &clock;
    options.tileFetch = [](TileId id) -> QCoro::Task<QByteArray> { co_return mapTestTile(id); };
    options.loader = [this]() -> QCoro::Task<FleetPositions> { co_return positions; };
    map = new MapScreen(*store.repo, std::move(options));
    stack->setRoot(map);
    pump(10);
    map->openSettings();
    pump();
    QWidget* sheet = window->findChild<QWidget*>(QStringLiteral("map-settings"));
    ASSERT_NE(sheet, nullptr);
    // The expected order from top to bottom; every one of these names must exist in the sheet
    // before positions are compared.
    const QStringList order{"map-wx-minima", "map-offline-maps", "map-offline-switch", "map-saved-routes", "map-style", "map-windy",
                            "map-procedures-switch", "map-procedure-helicopter", "map-sites-switch", "map-sites-list"};
    QStringList keys = order;
    for (const QString& key : order) ASSERT_NE(sheet->findChild<QWidget*>(key), nullptr) << key.toStdString();
    // Takes the middle of the widget in the sheet's coordinates. A small switch and a tall row of
    // text can then be compared, whatever their heights or parents.
    const auto top = [sheet](const QString& key) {
        QWidget* w = sheet->findChild<QWidget*>(key);
        return w->mapTo(sheet, QPoint(0, w->height() / 2)).y();
    };
    // The list starts in the expected order and is sorted by real position, so it changes only if
    // a row stands elsewhere. Two widgets at the same height keep their order.
    std::stable_sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) { return top(a) < top(b); });
    EXPECT_EQ(keys, order) << "top to bottom";
    const auto subtitle = [sheet](const char* key) { return sheet->findChild<ListEntry*>(QString::fromLatin1(key))->subtitleLabel()->text(); };
    EXPECT_EQ(subtitle("map-wx-minima"), QStringLiteral("Not set: the weather brief gives no verdict yet"));
    EXPECT_EQ(subtitle("map-offline-maps"), QStringLiteral("Download Italy, a region or the route of a flight plan; delete when not needed"));
    EXPECT_EQ(sheet->findChild<ListEntry*>(QStringLiteral("map-saved-routes"))->titleLabel()->text(), QStringLiteral("Saved routes (0)"));
    // The counts in the titles come from the store: one landing site was added above and no route
    // was saved.
    EXPECT_EQ(sheet->findChild<ListEntry*>(QStringLiteral("map-sites-list"))->titleLabel()->text(), QStringLiteral("All landing sites (1)"));
    EXPECT_EQ(subtitle("map-sites-list"), QStringLiteral("List and search"));

    // "All landing sites" closes the sheet and opens the landing sites over the map.
    UiTest::clickOn(sheet->findChild<ListEntry*>(QStringLiteral("map-sites-list")));
    pump(5);
    // The map stays in the stack as the page below, and the landing sites are the second.
    EXPECT_EQ(stack->depth(), 2);
    auto* sites = qobject_cast<LandingSitesScreen*>(stack->top());
    ASSERT_NE(sites, nullptr) << "the screen is the page, its header the only one";
    EXPECT_TRUE(sites->findChild<QToolButton*>(QStringLiteral("sites-back"))->isEnabled()) << "its own back arrow";
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("map-settings")), nullptr) << "the sheet went";
}
