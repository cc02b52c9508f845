// The track map under a flight's detail and its legend: what is drawn for tracks of no, one or
// many points, the colours of the other recordings, event badges and matched sites, the
// camera's fit, and the detail's "View on map" opening the map that replays the flight.
#include "app_services_fixture.h"
#include "flight_recorder_support.h"
#include "ui_test_support.h"

#include "model/lookups.h"
#include "services/flight_recorder.h"
#include "ui/flight/flight_detail.h"
#include "ui/flight/flight_detail_sections.h"
#include "ui/flight/flight_mini_map.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/flight_track_map.h"
#include "ui/map/flight_replay_bar.h"
#include "ui/map/flight_track_layer.h"
#include "ui/widgets/map_layers.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_replay_state.h"
#include "ui/widgets/map_view.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace FlightTest;
using ServiceTest::SignedInAppTest;

namespace {

// Stores flight logs with known times and fixes in a repository, then checks what becomes of them
// at three levels: the FlightTrackPlan that turns a log into points, badges, sites and layers, the
// map and legend of a FlightDetailScreen, and the whole program driven by clicks. This fixture
// serves the first two: flight() writes a log, and plan() or show() then reads it back by id.
// FlightOnServerTest does the same on the signed-in services, whose repository the root window
// shares. In both, fix i lies i + 1 minutes after the start and 0.01 degrees north of the one
// before.
struct TrackMapFx {
    World world{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    std::unique_ptr<QWidget> window;

    TrackMapFx() { world.seed(); }
    // The detail holds a reference to the world's repository, so the window goes first and pending
    // events run while the world still stands.
    ~TrackMapFx()
    {
        window.reset();
        UiTest::pump();
    }

    // A finished flight of 09:00..09:40 UTC (minutes shifted by `late`) with fixes along a line north.
    void flight(const QString& id, const char* heli, int fixes, JsonObject more = {}, int late = 0)
    {
        // `late` goes in as the minute of the hour, so it has to stay within 0..59; it also moves
        // the track east by 0.002 degrees a minute, which keeps recordings of one group apart on
        // the map.
        const QDateTime on = QDateTime(QDate(2024, 5, 1), QTime(9, late), Qt::UTC);
        if (!more.contains("recordedBy")) more["recordedBy"] = "u-pia";
        // From here on the fixture's values replace whatever `more` holds under the same keys;
        // only recordedBy can be chosen by the caller. Engine on and off therefore always have a
        // time, but a place only if `more` gives one.
        more["helicopterId"] = heli;
        more["startedAt"] = on.toString(Qt::ISODateWithMs).toStdString();
        more["t.engineOn"] = on.toString(Qt::ISODateWithMs).toStdString();
        more["t.engineOff"] = on.addSecs(40 * 60).toString(Qt::ISODateWithMs).toStdString();
        world.put("flightLog", id, more);
        for (int i = 0; i < fixes; ++i) {
            const TrackPoint fix = fixAt(on.addSecs(60 * (i + 1)), 46.10 + 0.01 * i, 11.12 + 0.002 * late);
            // The log is looked up again for each fix, so that every append starts from the record
            // with the earlier fixes in it.
            world.repo->patch(FlightLog::recordType, id, LandingSiteLookups::flightLog(*world.repo, id)->appendPoint(fix));
        }
    }

    // The lookup is dereferenced unchecked: the id must be one that flight() has already stored.
    FlightTrackPlan plan(const char* id) const { return FlightTrackPlan::of(*world.repo, *LandingSiteLookups::flightLog(*world.repo, QString::fromLatin1(id))); }

    // Each call replaces the window and with it the detail shown before, so pointers to the
    // earlier detail, its map or its labels must be fetched again afterwards.
    FlightDetailScreen* show(const QString& id, int height = 1000)
    {
        window = UiTest::shownWindow(800, height);
        auto* l = new QVBoxLayout(window.get());
        // Without margins the detail is as tall as the window, the height that the expected map
        // heights are reckoned from.
        l->setContentsMargins(0, 0, 0, 0);
        auto* detail = new FlightDetailScreen(*world.repo, nullptr, id);
        l->addWidget(detail);
        UiTest::pump(10);
        return detail;
    }
};

JsonObject trackMapPlace(double lat, double lon) { return JsonObject{{"lat", lat}, {"lon", lon}}; }

// Keeps the layers' order, so comparing the keys also checks which layer comes before which.
QStringList trackMapLayerKeys(const QList<MapLayer>& layers)
{
    QStringList out;
    for (const MapLayer& l : layers) out << l.key;
    return out;
}

} // namespace

TEST(FlightTrackPlan, LinesBadgesAndSitesFollowWhatWasRecorded)
{
    TrackMapFx f;
    const QColor primary(0x38, 0xD6, 0xF5), surface(Qt::black), good(Qt::green);
    // No track, but take-off and landing places: two badges, no line, fitted to both.
    f.flight("flightLog:places", "h-1", 0, {{"t.takeoff", "2024-05-01T09:05:00.000Z"}, {"p.takeoff", trackMapPlace(46.1, 11.12)},
                                            {"t.landing", "2024-05-01T09:35:00.000Z"}, {"p.landing", trackMapPlace(46.18, 11.10)}});
    // Engine on and off have times here but no places, so they add neither a point nor a badge:
    // only the two places given above count.
    FlightTrackPlan places = f.plan("flightLog:places");
    EXPECT_EQ(places.all.size(), 2);
    EXPECT_FALSE(places.singleSpot());
    EXPECT_EQ(trackMapLayerKeys(places.layers(primary, surface, good)), (QStringList{"track-events"}));
    ASSERT_EQ(places.events.size(), 2u);
    EXPECT_EQ(places.events[0].event, FlightEvent::takeoff);
    EXPECT_EQ(places.events[1].event, FlightEvent::landing);

    // One position and nothing else: one spot, no line layer.
    f.flight("flightLog:one", "h-2", 1);
    EXPECT_TRUE(f.plan("flightLog:one").singleSpot());
    EXPECT_EQ(trackMapLayerKeys(f.plan("flightLog:one").layers(primary, surface, good)), QStringList{});

    // Block off without a time of its own: no badge though engine on has a place; its site is the
    // engine-on one, and landing at the same site still makes one circle.
    f.flight("flightLog:sites", "h-3", 0, {{"p.engineOn", trackMapPlace(46.1, 11.12)}, {"site.engineOn", "site-base"},
                                           {"t.landing", "2024-05-01T09:35:00.000Z"}, {"site.landing", "site-base"},
                                           {"p.blockOff", trackMapPlace(46.3, 11.3)}});
    FlightTrackPlan sites = f.plan("flightLog:sites");
    // A badge needs both a time and a place. Landing has a time and a site but no place, block off
    // a place but no time, which leaves engine on alone.
    ASSERT_EQ(sites.events.size(), 1u);
    EXPECT_EQ(sites.events[0].event, FlightEvent::engineOn);
    ASSERT_EQ(sites.sites.size(), 1u);
    EXPECT_EQ(sites.sites[0].id(), "site-base");
    const QList<MapLayer> siteLayers = sites.layers(primary, surface, good);
    // The site circles come before the badges; the checks below rely on that when they take the
    // circles from siteLayers[0].
    EXPECT_EQ(trackMapLayerKeys(siteLayers), (QStringList{"track-sites", "track-events"}));
    EXPECT_EQ(siteLayers[0].circles.size(), 1);
    // The tolerance leaves room for an alpha rounded to a whole step of 255: 0.12 is 30.6 steps,
    // and 31 of them give 0.1216.
    EXPECT_NEAR(siteLayers[0].circles[0].fill.alphaF(), 0.12, 0.01);
}

TEST(FlightTrackPlan, OtherRecordingsTakeTheAccentsInGroupOrderAndTheOwnTrackIsDrawnLast)
{
    TrackMapFx f;
    const QColor primary(0x38, 0xD6, 0xF5);
    // `own` is the number of fixes in the own track, `widths` the expected line widths in drawing
    // order: 2.5 for another recording, 3 for the own one.
    struct Case {
        int own;
        QList<double> widths;
    };
    // Own track of one point beside another recording of two: only the other's line, in the first accent.
    for (const Case& c : {Case{1, {2.5}}, Case{2, {2.5, 3}}}) {
        const QString own = QStringLiteral("flightLog:own%1").arg(c.own), other = QStringLiteral("flightLog:other%1").arg(c.own);
        // Each case has its own helicopter. The flights of both cases overlap in time, and on a
        // shared helicopter the second case would not find exactly one other recording.
        const char* heli = c.own == 1 ? "h-1" : "h-2";
        f.flight(own, heli, c.own);
        // Starts at 09:01, a minute after the own flight, on the same helicopter but by another
        // user, which makes it a second recording of the same flight.
        f.flight(other, heli, 2, {{"recordedBy", "u-otto"}}, 1);
        const FlightTrackPlan plan = FlightTrackPlan::of(*f.world.repo, *LandingSiteLookups::flightLog(*f.world.repo, own));
        ASSERT_EQ(plan.others.size(), 1u) << c.own;
        const QList<MapLayer> layers = plan.layers(primary, Qt::black, Qt::green);
        ASSERT_EQ(trackMapLayerKeys(layers), (QStringList{"track-lines"})) << c.own;
        QList<double> widths;
        for (const MapPolyline& line : layers[0].lines) widths << line.width;
        EXPECT_EQ(widths, c.widths) << c.own;
        EXPECT_EQ(layers[0].lines.front().colour, flightTrackColour(1, primary));
        if (c.own == 2) {
            EXPECT_EQ(layers[0].lines.back().colour, primary);
        }
    }

    // Five other recordings: the fifth is in the first accent again; the legend has six rows and
    // names a recorder that is no user "Someone".
    f.flight("flightLog:g0", "h-3", 2);
    for (int i = 1; i <= 5; ++i) f.flight(QStringLiteral("flightLog:g%1").arg(i), "h-3", 2, {{"recordedBy", i == 5 ? "device-x" : "u-otto"}}, i);
    const FlightTrackPlan group = f.plan("flightLog:g0");
    ASSERT_EQ(group.others.size(), 5u);
    const QList<MapLayer> layers = group.layers(primary, Qt::black, Qt::green);
    ASSERT_EQ(layers[0].lines.size(), 6);
    EXPECT_EQ(layers[0].lines[4].colour, layers[0].lines[0].colour);
    EXPECT_NE(layers[0].lines[1].colour, layers[0].lines[0].colour);
    auto* detail = f.show("flightLog:g0");
    // Counts every label below the legend at any depth, so a row made of more than one label would
    // change this number.
    const QList<QLabel*> rows = detail->findChild<QWidget*>("track-legend")->findChildren<QLabel*>();
    EXPECT_EQ(rows.size(), 6);
    // A legend row is named after the id of its flight log, which lets a test pick out one
    // recording.
    auto* device = detail->findChild<QLabel*>("track-legend-flightLog:g5");
    ASSERT_TRUE(device);
    // Only the start and the end of the row are compared; what stands between the two separators
    // is left open.
    EXPECT_TRUE(device->text().startsWith("Someone · ")) << device->text().toStdString();
    EXPECT_TRUE(device->text().endsWith(" · 2 positions")) << device->text().toStdString();
}

TEST(FlightTrackMapView, TheMapFitsTheFlightOrCentresOnOneSpotAndSaysWhenNothingWasRecorded)
{
    TrackMapFx f;
    // The take-off place equals the first fix, so the badge does not widen the area to fit:
    // latitudes run from 46.10 to 46.15 on one longitude.
    f.flight("flightLog:long", "h-1", 6, {{"t.takeoff", "2024-05-01T09:02:00.000Z"}, {"p.takeoff", trackMapPlace(46.10, 11.12)}});
    auto* detail = f.show("flightLog:long");
    auto* map = detail->findChild<FlightTrackMap*>("track-map");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->height(), 380) << "45 % of 1000, at most 380";
    ASSERT_TRUE(map->view());
    EXPECT_LE(map->view()->zoom(), FlightTrackMap::maxFitZoom);
    // Every point of the plan, badge places included, must lie at least 35 pixels inside each edge
    // of the view.
    for (const GeoPoint& p : map->plan().all) {
        const QPointF at = map->view()->toScreen(p);
        EXPECT_GE(at.x(), 35);
        EXPECT_GE(at.y(), 35);
        EXPECT_LE(at.x(), map->view()->width() - 35);
        EXPECT_LE(at.y(), map->view()->height() - 35);
    }
    const QImage shot = f.window->grab().toImage();
    QSet<QRgb> colours;
    // Every third pixel in both directions is enough to tell a drawn page from a blank one, which
    // would show only a few colours.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    shot.save(UiTest::screenshotDir() + QStringLiteral("/flight-detail-track.png"));

    // One position: centred on it at the start zoom; a lower window gives a lower map.
    f.flight("flightLog:spot", "h-2", 1);
    detail = f.show("flightLog:spot", 600);
    map = detail->findChild<FlightTrackMap*>("track-map");
    ASSERT_TRUE(map && map->view());
    // 45 % of 600 is 270, below the cap of 380 that applied to the higher window.
    EXPECT_EQ(map->height(), 270);
    EXPECT_DOUBLE_EQ(map->view()->zoom(), FlightTrackMap::startZoom);
    EXPECT_NEAR(map->view()->centre().lat, 46.10, 1e-9);

    // Nothing recorded: the text alone, and the legend still shows.
    f.flight("flightLog:none", "h-3", 0);
    detail = f.show("flightLog:none");
    map = detail->findChild<FlightTrackMap*>("track-map");
    ASSERT_TRUE(map);
    // Without a position no map view is created at all, so callers have to check view() for null.
    EXPECT_FALSE(map->view());
    auto* none = map->findChild<QLabel*>("track-map-none");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "No positions were recorded (no GPS on the device, or no permission).");
    EXPECT_TRUE(detail->findChild<QLabel*>("track-legend-flightLog:none"));
}

namespace {

// Anna signed in on the stand-in server, with her flights and the program's window.
class FlightOnServerTest : public SignedInAppTest {
protected:
    // The start of every flight here; expected times are worked out from it as well.
    const QDateTime on{QDate(2024, 5, 1), QTime(9, 0), Qt::UTC};

    void SetUp() override
    {
        // The base set-up has to come first: signing in and seeding both work on the services it
        // provides.
        SignedInAppTest::SetUp();
        signInAnna({"pilot"});
        FlightReplay::seed(services->repo(), QStringLiteral("2024-05-01"));
    }
    // Her flight of 09:00..09:30 UTC on h-1, with a point a minute along a line north.
    void flight(const char* id, int points, JsonObject more = {})
    {
        Repo& repo = services->repo();
        const std::string onText = on.toString(Qt::ISODateWithMs).toStdString();
        JsonObject fields{{"recordedBy", "u-anna"}, {"helicopterId", "h-1"}, {"startedAt", onText}, {"t.engineOn", onText},
                          {"t.engineOff", on.addSecs(1800).toString(Qt::ISODateWithMs).toStdString()}};
        // Copied over the defaults, so here `more` wins on every key, unlike in
        // TrackMapFx::flight, where the fixture's times do.
        for (const auto& m : more) fields[m.key()] = m.value();
        repo.patch(FlightLog::recordType, QString::fromLatin1(id), FieldChanges::fromJson(fields));
        for (int i = 0; i < points; ++i)
            repo.patch(FlightLog::recordType, QString::fromLatin1(id),
                       LandingSiteLookups::flightLog(repo, QString::fromLatin1(id))->appendPoint(fixAt(on.addSecs(60 * (i + 1)), 46.1 + 0.01 * i, 11.12)));
    }
    void showRoot()
    {
        root = std::make_unique<RootApp>(services->session(), services->sync(), services->uiPrefs(), services->repo());
        // The services are attached to the root before it is shown, so widgets that look for them
        // during the first show already find them.
        AppScope::install(root.get(), services.get());
        root->resize(1000, 900);
        root->show();
        UiTest::pump();
    }
};

} // namespace

TEST_F(FlightOnServerTest, TheDetailsViewOnMapOpensTheMapThatReplaysTheFlight)
{
    Repo& repo = services->repo();
    flight("flightLog:m", 5);
    // The map watches the device's position through the recorder.
    services->setFlightRecorder(new FlightRecorder(repo, {}, {}));
    showRoot();
    ASSERT_NE(root->shell(), nullptr);
    root->shell()->select(QStringLiteral("flight"));
    UiTest::pump();
    auto* tab = root->findChild<FlightScreen*>();
    ASSERT_TRUE(tab);
    QWidget* page = openFlight(tab, repo, nullptr, QStringLiteral("flightLog:m"));
    ASSERT_TRUE(page);
    UiTest::pump(10);
    auto* onMap = page->findChild<QPushButton*>("flight-view-on-map");
    ASSERT_TRUE(onMap);
    // isVisibleTo asks whether the button would show with its page, so the check does not depend
    // on the page being on screen.
    EXPECT_TRUE(onMap->isVisibleTo(page)) << "the shell's table installs the map page";
    QTest::mouseClick(onMap, Qt::LeftButton);
    UiTest::pump(10);
    auto* scaffold = root->findChild<PageScaffold*>("map-flight-page");
    ASSERT_TRUE(scaffold);
    auto* map = scaffold->findChild<MapScreen*>();
    ASSERT_TRUE(map && map->replay());
    QStringList titles;
    for (QLabel* l : scaffold->titleBar()->findChildren<QLabel*>()) titles << l->text();
    EXPECT_TRUE(titles.contains("I-BREN  01/05/2024")) << titles.join('|').toStdString();
    EXPECT_EQ(map->replay()->track().size(), 5u);
    QStringList keys;
    for (const MapLayer& l : map->mapView()->layers()) keys << l.key;
    EXPECT_TRUE(keys.contains("flight-track-lines")) << "the track is drawn";
    // Searches the layers anew on each call, so it gives the arrow's position at that moment, or
    // nullopt when no layer has the marker.
    const auto arrow = [map]() -> std::optional<GeoPoint> {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == "track-heli") return m.point;
        return std::nullopt;
    };
    ASSERT_TRUE(arrow());
    // The replay starts at the first point, latitude 46.1.
    EXPECT_NEAR(arrow()->lat, 46.1, 1e-9);
    FlightReplayBar* bar = map->replayState()->bar();
    ASSERT_TRUE(bar && bar->isVisible());
    auto* play = bar->findChild<QToolButton*>("replay-play");
    ASSERT_TRUE(play);
    // The tooltip names what the next click will do, so it reads "Pause" while the replay runs.
    EXPECT_EQ(play->toolTip(), "Play");
    QTest::mouseClick(play, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(play->toolTip(), "Pause");
    // Paused again before seeking, so that playback cannot move the index on between setting the
    // slider and the checks.
    QTest::mouseClick(play, Qt::LeftButton);
    bar->findChild<QSlider*>("replay-slider")->setValue(3);
    EXPECT_EQ(map->replay()->index(), 3);
    // Index 3 is the fourth point: 46.1 + 3 * 0.01 = 46.13, recorded 60 * (3 + 1) = 240 seconds
    // after the start.
    EXPECT_NEAR(arrow()->lat, 46.13, 1e-9) << "seeking moves the arrow";
    // The bar shows local time, so the expected text is converted too and the test holds in any
    // time zone.
    EXPECT_EQ(bar->findChild<QLabel*>("replay-time")->text(), toLocal(on.addSecs(240)).toString("HH:mm:ss"));
    root->grab().save(UiTest::screenshotDir() + QStringLiteral("/flight-map-page.png"));
}

TEST_F(FlightOnServerTest, OpenedFromTheListTheDetailHasTheServersTilesAndTheFolderButtonsAtOnce)
{
    Repo& repo = services->repo();
    flight("flightLog:f", 3, {{"folder", "Flights/2024-05-01 I-BREN"}});
    showRoot();
    ASSERT_NE(root->shell(), nullptr);

    // The list's mini map draws the server's tiles under its rounded corners.
    auto* holder = new QWidget(root.get());
    auto* mini = new FlightMiniMap(repo, *LandingSiteLookups::flightLog(repo, QStringLiteral("flightLog:f")), 80);
    (new QVBoxLayout(holder))->addWidget(mini);
    holder->show();
    UiTest::pump();
    ASSERT_TRUE(mini->view());
    EXPECT_NE(mini->tiles(), nullptr) << "the tiles come once the picture is in the window";
    EXPECT_EQ(mini->view()->tileLayers().size(), 1);
    EXPECT_FALSE(mini->view()->mask().contains(QPoint(0, 0))) << "the corner is cut";
    // A widget without a mask returns an empty region that contains no point, so the corner check
    // alone would pass even if nothing were cut; this point inside the picture rules that out.
    EXPECT_TRUE(mini->view()->mask().contains(QPoint(40, 40)));
    // Takes the mini map with it, since the layout made the holder its parent.
    delete holder;

    // The detail opened from the Flight tab is built before it has a parent; it still finds the server.
    root->shell()->select(QStringLiteral("flight"));
    UiTest::pump();
    auto* tab = root->findChild<FlightScreen*>();
    ASSERT_TRUE(tab);
    QWidget* page = openFlight(tab, repo, nullptr, QStringLiteral("flightLog:f"));
    ASSERT_TRUE(page);
    UiTest::pump(10);
    QStringList buttons;
    // A button that is absent or hidden is left out of the list, so a failed comparison shows
    // which one is lacking.
    for (const char* key : {"flight-open-folder", "flight-file-track.gpx", "flight-file-track.csv", "flight-file-flight.json"})
        if (auto* b = page->findChild<QPushButton*>(QString::fromLatin1(key)); b && b->isVisibleTo(page)) buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"Open folder", "track.gpx", "track.csv", "flight.json"}));
    auto* track = page->findChild<FlightTrackMap*>();
    ASSERT_TRUE(track && track->view());
    EXPECT_EQ(track->view()->tileLayers().size(), 1) << "the track map has the server's tiles on first open";
}
