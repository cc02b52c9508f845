// A recorded flight replayed on the operational map as a person meets it: the track and the
// arrow drawn among the map's layers, the bar at the top that plays, changes speed and scrubs,
// the first fit on the replay, the 3D view fed with the replay, and a flight that is gone.
#include "duty/preset_route.h"
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "services/platform/plugin_registry.h"
#include "ui/map/flight_replay_bar.h"
#include "ui/map/flight_track_layer.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_replay_state.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/map/terrain3d_view.h"
#include "ui_test_support.h"
#include "helpers/script_web_views.h"
#include "util/dates.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

constexpr std::int64_t replayScreenNoon = 1714564800000; // 2024-05-01T12:00:00Z
// Four hours before the clock's noon, so the flight lies in the past when the screen opens.
const QDateTime replayScreenStart = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00.000Z"), Qt::ISODateWithMs);


class MapReplayScreen : public ::testing::Test {
protected:
    // The helicopter is seeded because flight() refers to h-abcd and the bar's label shows its
    // registration; the base gives the map something to fit when there is neither replay nor
    // route.
    void SetUp() override
    {
        MapTestSeed::napoliBase(*store.repo);
        MapTestSeed::napoliHelicopter(*store.repo);
    }

    // The order matters: the point menu is closed before the window it was opened over, the pumps
    // let pending deletions run, and the store lets go of the web views last. After a test that
    // has already reset its window the second reset does nothing.
    void TearDown() override
    {
        PointMenu::close();
        pump();
        window.reset();
        pump();
        Terrain3dView::setWebViews(*store.repo, nullptr);
    }

    // Five fixes a minute apart heading north-east from Capri, with a take-off at the second.
    void flight(const QString& id)
    {
        FieldChanges changes;
        changes.set(QStringLiteral("startedAt"), replayScreenStart.toString(Qt::ISODateWithMs));
        changes.set(QStringLiteral("helicopterId"), QStringLiteral("h-abcd"));
        // The rows are written against the same start that startedAt holds, so the two must stay
        // equal for the times to come back right.
        JsonArray rows;
        for (int i = 0; i < 5; ++i) {
            // The last fix, i = 4, is at 40.63, 14.36 and four minutes after the start. Altitude,
            // speed and course stay constant, so the bar's figures are the same at each fix.
            const TrackPoint fix{.time = replayScreenStart.addSecs(60 * i), .lat = 40.55 + 0.02 * i, .lon = 14.24 + 0.03 * i,
                                 .alt = 300.0, .speed = 50.0, .course = 45.0};
            // Kept in the fixture as well as stored. A second call in one test would append to the
            // first flight's points.
            track.push_back(fix);
            rows.push_back(fix.toRow(replayScreenStart));
        }
        changes.set(QStringLiteral("t.takeoff"), track[1].time.toString(Qt::ISODateWithMs));
        changes.set(QStringLiteral("p.takeoff"), track[1].toPlace());
        changes.set(FlightLog::chunkKey(0), Json(std::move(rows)));
        store.repo->patch(FlightLog::recordType, id, changes);
    }

    // Two points well north of the flight; the second, 41.9, 12.5, serves to tell whether the map
    // was fitted to the route.
    void route(const QString& id)
    {
        store.repo->patch(PresetRoute::recordType, id,
                          PresetRoute::fields(QStringLiteral("Coast"),
                                              {TaskPoint{.lat = 41.4, .lon = 13.2, .name = QStringLiteral("Gaeta")},
                                               TaskPoint{.lat = 41.9, .lon = 12.5, .name = QStringLiteral("Roma")}},
                                              {.preset = true}));
    }

    // A test passes just the route and flight it wants; the clock, the empty tiles and the empty
    // fleet are filled in here. The store must hold its records by now. It may be called again
    // after window.reset(), which also destroys the former map.
    MapScreen* open(MapScreenOptions options, int w = 1280, int h = 800)
    {
        window = UiTest::shownWindow(w, h);
        options.clock = &clock;
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, w, h);
        map->show();
        pump(10);
        return map;
    }

    const MapMarker* marker(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == key) return &m;
        return nullptr;
    }

    // In the view's list order, which the tests take as the drawing order with the lowest layer
    // first.
    QStringList layerKeys() const
    {
        QStringList out;
        for (const MapLayer& l : map->mapView()->layers()) out << l.key;
        return out;
    }

    // Tests the view's rectangle alone: a point covered by the bar or a button still counts as on
    // screen.
    bool onScreen(const GeoPoint& p) const
    {
        return QRectF(map->mapView()->rect()).contains(map->mapView()->toScreen(p));
    }

    // The window is declared after the clock and the store, so its widgets are destroyed before
    // either.
    ServiceTest::ManualClock clock{replayScreenNoon};
    ShellTest::Store store;
    std::vector<TrackPoint> track;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

TEST_F(MapReplayScreen, TheMapDrawsTheFlightFitsItAndItsBarPlaysAndScrubs)
{
    flight(QStringLiteral("flightLog:f"));
    route(QStringLiteral("presetRoute:coast"));
    open({.routeId = QStringLiteral("presetRoute:coast"), .flightLogId = QStringLiteral("flightLog:f")});
    ASSERT_TRUE(map->replay());
    ASSERT_EQ(map->replay()->track().size(), 5u);
    track = map->replay()->track(); // as stored, rounded

    // The replay wins the first fit over the route, at most zoom 14.
    ASSERT_TRUE(map->frame().fitted());
    EXPECT_LE(map->mapView()->zoom(), 14.0);
    for (const TrackPoint& fix : track) EXPECT_TRUE(onScreen(fix.point())) << fix.lat;
    EXPECT_FALSE(onScreen(GeoPoint{41.9, 12.5})) << "the route's end lies outside the replay's frame";

    // The track lies under the aircraft-to-base lines and the markers.
    const QStringList keys = layerKeys();
    ASSERT_TRUE(keys.contains("flight-track-lines")) << keys.join(',').toStdString();
    // Index comparisons: a lower index is drawn first, and so lies beneath.
    EXPECT_LT(keys.indexOf("flight-track-lines"), keys.indexOf("flight-track-markers"));
    EXPECT_LT(keys.indexOf("flight-track-markers"), keys.indexOf("craft-base-lines"));
    ASSERT_TRUE(marker("track-event-takeoff"));
    ASSERT_TRUE(marker("track-heli"));
    EXPECT_EQ(marker("track-heli")->point, track[0].point());

    // The bar: centred 104 from the top, at most 640 wide, with the registration and date.
    FlightReplayBar* bar = map->replayState()->bar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), 104);
    EXPECT_EQ(bar->width(), 640);
    // QRect::center() rounds down: a bar 640 wide on a map of 1280 covers 320 to 959, whose centre
    // is 639.
    EXPECT_EQ(bar->geometry().center().x(), map->width() / 2 - 1);
    EXPECT_EQ(bar->label(), QStringLiteral("I-ABCD  01/05/2024"));
    // Expected times go through the same toLocal(), so the check does not depend on the machine's
    // time zone.
    EXPECT_EQ(bar->findChild<QLabel*>("replay-time")->text(), toLocal(track[0].time).toString(QStringLiteral("HH:mm:ss")));
    // The stored 300 m is 984.25 ft, and the 50 m/s below is 97.2 kt; both are shown as whole
    // numbers.
    EXPECT_EQ(bar->findChild<QLabel*>("replay-alt")->text(), QStringLiteral("984 ft"));
    EXPECT_EQ(bar->findChild<QLabel*>("replay-gs")->text(), QStringLiteral("97 kt"));

    // Scrubbing moves the arrow and the figures; the rest of the map is not built again.
    const int builds = map->builds();
    auto* slider = bar->findChild<QSlider*>("replay-slider");
    ASSERT_TRUE(slider);
    // The slider runs over fix indexes, so five fixes give 0 to 4.
    EXPECT_EQ(slider->maximum(), 4);
    slider->setValue(3);
    pump();
    EXPECT_EQ(map->replay()->index(), 3);
    EXPECT_EQ(marker("track-heli")->point, track[3].point());
    EXPECT_EQ(bar->findChild<QLabel*>("replay-time")->text(), toLocal(track[3].time).toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(map->builds(), builds);

    // Play and pause; the speed menu.
    auto* play = bar->findChild<QToolButton*>("replay-play");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(map->replay()->playing());
    EXPECT_EQ(play->toolTip(), QStringLiteral("Pause"));
    // Playback follows the manual clock, so one tick's worth of time moves the replay from index 3
    // to 4. The play button and slider found earlier are read again here, so the bar has to update
    // them in place.
    clock.advance(FlightTrackReplay::tickMillis);
    pump();
    EXPECT_EQ(marker("track-heli")->point, track[4].point()) << "one fix a tick, the arrow with it";
    EXPECT_EQ(slider->value(), 4);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_FALSE(map->replay()->playing());
    auto* speed = bar->findChild<QToolButton*>("replay-speed");
    EXPECT_EQ(speed->text(), QStringLiteral("30x"));
    QStringList items;
    // A star marks the checked entry, so one comparison covers the order, the texts and the
    // current choice.
    for (QAction* a : bar->speedMenu()->actions()) items << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(items, (QStringList{"10x", "30x*", "60x", "120x"}));
    // Index 2 is the 60x entry; triggering it acts like a choice without opening the menu.
    bar->speedMenu()->actions()[2]->trigger();
    EXPECT_EQ(map->replay()->speed(), 60);
    EXPECT_EQ(speed->text(), QStringLiteral("60x"));

    // "Replay from here" on the take-off's marker goes back to its fix.
    QTest::mouseClick(map->mapView(), Qt::RightButton, {}, map->mapView()->toScreen(track[1].point()).toPoint());
    pump();
    QWidget* menu = PointMenu::openPanel();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QLabel* l : menu->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("TAKEOFF ") + hhmm(toLocal(track[1].time)))) << texts.join("|").toStdString();
    auto* again = menu->findChild<QWidget*>("point-action-replay-takeoff");
    ASSERT_TRUE(again);
    QTest::mouseClick(again, Qt::LeftButton);
    pump();
    EXPECT_EQ(map->replay()->index(), 1);
    EXPECT_EQ(marker("track-heli")->point, track[1].point());

    // What a person sees: the cyan track and the amber arrow where they belong, the dark bar.
    const QImage shot = map->grab().toImage();
    shot.save(UiTest::screenshotDir() + QStringLiteral("/map-flight-replay.png"));
    // Widget positions are logical units and the image is in device pixels, so positions are
    // multiplied by this before reading.
    const qreal dpr = shot.devicePixelRatio();
    // True when a pixel within 3 units of the place is close to the wanted colour. The three
    // channel differences are added up: with a tolerance of 40, being off by 10, 10 and 20 still
    // passes. This allows for rounding and smoothed edges.
    const auto near = [&](const QPointF& at, QRgb want, int tolerance) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QColor c = shot.pixelColor(QPoint(int((at.x() + dx) * dpr), int((at.y() + dy) * dpr)));
                const QColor w = QColor::fromRgba(want);
                if (std::abs(c.red() - w.red()) + std::abs(c.green() - w.green()) + std::abs(c.blue() - w.blue()) <= tolerance) return true;
            }
        return false;
    };
    // Halfway between the first two fixes, clear of the markers at either end. The replay stands
    // at index 1 here, so this stretch counts as flown.
    const QPointF between = (map->mapView()->toScreen(track[0].point()) + map->mapView()->toScreen(track[1].point())) / 2;
    EXPECT_TRUE(near(map->mapView()->mapTo(map, between), 0xFF38D6F5, 40)) << "the flown part";
    EXPECT_TRUE(near(map->mapView()->mapTo(map, map->mapView()->toScreen(track[1].point()).toPoint()), 0xFFFFB547, 60)) << "the arrow";
    const QColor panel = shot.pixelColor(QPoint(int((bar->geometry().left() + 20) * dpr), int((bar->geometry().bottom() - 4) * dpr)));
    EXPECT_LT(panel.lightness(), 60) << "the bar's dark panel";
}

TEST_F(MapReplayScreen, TheThreeDViewGetsTheReplaysFeaturesAndTheirChanges)
{
    // The views live in the test body and are gone before TearDown runs, so the window and the
    // store's pointer are cleared at the end of the body.
    ScriptRecordingViews views;
    Terrain3dView::setWebViews(*store.repo, &views);
    flight(QStringLiteral("flightLog:f"));
    open({.flightLogId = QStringLiteral("flightLog:f")});
    auto* button3d = map->findChild<QAbstractButton*>(QStringLiteral("map-3d-button"));
    ASSERT_TRUE(button3d);
    QTest::mouseClick(button3d, Qt::LeftButton);
    pump(5);
    ASSERT_TRUE(map->findChild<Terrain3dView*>());
    views.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    const QString first = views.scripts.join(' ');
    // The closing quote is part of the text looked for, so "track" is not satisfied by
    // "track-event" or "track-heli".
    for (const char* kind : {R"("kind":"track")", R"("kind":"track-event")", R"("kind":"track-heli")"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(kind))) << kind;
    EXPECT_FALSE(first.contains(QStringLiteral(R"("kind":"track-flown")"))) << "nothing flown at the first fix";

    // A seek sends the flown part and the moved position.
    views.scripts.clear();
    // At index 2 the first two stretches are behind the aircraft, so a flown part exists; the
    // scripts were cleared so that just this change is seen.
    map->replay()->seek(2);
    pump(5);
    const QString moved = views.scripts.join(' ');
    EXPECT_TRUE(moved.contains(QStringLiteral("window.setFeatures(")));
    EXPECT_TRUE(moved.contains(QStringLiteral(R"("kind":"track-flown")")));
    // The page goes before the engine that made it.
    window.reset();
    pump();
    Terrain3dView::setWebViews(*store.repo, nullptr);
}

TEST_F(MapReplayScreen, AFlightThatIsGoneGivesAnEmptyReplayAndTheFitFallsBack)
{
    struct Case {
        const char* name;
        bool withRoute;
        GeoPoint shown;
        double maxZoom;
    };
    // The fit falls back from the replay to the route and then to the bases, with a lower zoom
    // limit for the last. Both cases share one store, so the route is still stored in the second;
    // it plays no part because its id is not passed.
    for (const Case& c : {Case{"to the route", true, {41.9, 12.5}, 11}, Case{"to the bases", false, {40.884, 14.29}, 10}}) {
        SCOPED_TRACE(c.name);
        if (c.withRoute) route(QStringLiteral("presetRoute:coast"));
        open({.routeId = c.withRoute ? std::optional<QString>(QStringLiteral("presetRoute:coast")) : std::nullopt,
              .flightLogId = QStringLiteral("flightLog:gone")});
        // The replay object exists even though its record does not: it has no log and an empty
        // track, and the two track layers are left out.
        ASSERT_TRUE(map->replay());
        EXPECT_FALSE(map->replay()->log());
        EXPECT_TRUE(map->replay()->track().empty());
        EXPECT_FALSE(layerKeys().contains("flight-track-lines"));
        EXPECT_FALSE(layerKeys().contains("flight-track-markers"));
        ASSERT_TRUE(map->frame().fitted());
        EXPECT_TRUE(onScreen(c.shown));
        EXPECT_LE(map->mapView()->zoom(), c.maxZoom);

        FlightReplayBar* bar = map->replayState()->bar();
        ASSERT_TRUE(bar && bar->isVisible());
        auto* text = bar->findChild<QLabel*>("replay-no-track");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), QStringLiteral(": no track was recorded (no GPS on the device, or no permission)."));
        // With no track the play button and the slider are not created at all, so code that looks
        // for them must accept null.
        EXPECT_FALSE(bar->findChild<QToolButton*>("replay-play"));
        EXPECT_FALSE(bar->findChild<QSlider*>("replay-slider"));
        // The first case's screen must be gone before open() makes the next one; the map pointer
        // is stale until then.
        window.reset();
        pump();
    }
}
