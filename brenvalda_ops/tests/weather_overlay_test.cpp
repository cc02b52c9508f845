// The weather overlay's sums: its fit to the map camera, when it loads the service's page
// again, and pointer events passed into the page through the map's bearing and the fit.
#include "helpers/script_web_views.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_weather_state.h"
#include "ui/widgets/link_opener.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/weather_service.h"
#include "ui/map/weather_views.h"
#include "ui/map/windy_tile.h"
#include "ui/map/weather_web.h"
#include "ui/map/windy_overlay.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QProgressBar>
#include <QToolButton>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records what WindyOverlayState asks for instead of driving a page: wanted loads as centre and
// level, and scripts as text. Both callbacks hold this rig's own address, so a copied rig would
// still write into the first one.
struct WeatherOverlayRig {
    QList<std::pair<GeoPoint, int>> loads;
    QStringList scripts;
    // The two lists stand above the state, so they exist before its callbacks can run and outlive
    // it on destruction.
    WindyOverlayState state{[this](const GeoPoint& c, int z) { loads.append({c, z}); }, [this](const QString& s) { scripts << s; }};
    const QSizeF view{800, 600};
};

} // namespace

TEST(WeatherOverlay, AnchorsFitsAndLoadsAgainOnlyWhenTheMapMovedEnough)
{
    WeatherOverlayRig rig;
    EXPECT_EQ(rig.state.fit().scale, 1);
    const MapCamera start{{41.0, 14.0}, 12.9};
    // The first camera loads at once, with no settle() needed, and returns false. The cameras
    // after it only move the fit, and the page is anchored anew in settle().
    EXPECT_FALSE(rig.state.onCamera(start, rig.view));
    ASSERT_EQ(rig.loads.size(), 1);
    // The level is the zoom rounded down and held between bounds: 12.9 gives 11 here, 2.5 gives 3
    // further down, and 4.0 stays 4.
    EXPECT_EQ(rig.loads[0].second, 11); // 12.9 anchors at level 11
    EXPECT_EQ(rig.state.fit().offset, QPointF(0, 0));
    // The page stops at level 11, so the fit makes up the rest: 12.9 - 11 = 1.9 levels, a factor
    // of 2 to the power 1.9, about 3.73.
    EXPECT_NEAR(rig.state.fit().scale, std::pow(2.0, 1.9), 1e-9);

    // 3 pixels east at the same level: no reload; 5 pixels: the page anew.
    const auto moved = [&](double px) { return MapProjection::panBy(start, QPointF(-px, 0)); };
    EXPECT_TRUE(rig.state.onCamera(moved(3), rig.view));
    // The map's centre went 3 pixels east, so the page, still anchored at the old centre, must be
    // drawn 3 pixels to the left.
    EXPECT_NEAR(rig.state.fit().offset.x(), -3, 1e-6);
    rig.state.settle();
    EXPECT_EQ(rig.loads.size(), 1);
    // The shift is counted from the start camera, not from the last one. This is therefore 5
    // pixels from the anchor, not 2, and passes the limit that 3 pixels stayed under.
    rig.state.onCamera(moved(5), rig.view);
    rig.state.settle();
    ASSERT_EQ(rig.loads.size(), 2);
    EXPECT_NEAR(rig.loads[1].first.lon, moved(5).centre.lon, 1e-12);

    // Another level at the same centre loads too; a layer change loads at the anchor.
    WeatherOverlayRig low;
    low.state.onCamera({{41.0, 14.0}, 2.5}, low.view);
    EXPECT_EQ(low.loads[0].second, 3);
    // Until settle() the anchor is still level 3, so the fit has to cover the whole step to 4.0 by
    // scaling alone.
    low.state.onCamera({{41.0, 14.0}, 4.0}, low.view);
    EXPECT_NEAR(low.state.fit().scale, 2.0, 1e-9); // anchor zoom plus one: twice the size
    low.state.settle();
    EXPECT_EQ(low.loads.last().second, 4);
    // No settle() is needed here: reload() asks for the page at once, at the level already
    // anchored, which makes the third load after 3 and 4.
    low.state.reload();
    EXPECT_EQ(low.loads.size(), 3);
    EXPECT_EQ(low.loads.last().second, 4);
}

TEST(WeatherOverlay, PointerEventsReachThePageThroughBearingAndFit)
{
    const QSizeF overlay(400, 300);
    const QPointF middle(300, 225); // of the page, 1.5 times the overlay
    // The page is 600 by 450 for an overlay of 400 by 300, and their middles coincide. Points are
    // therefore taken relative to the overlay's middle and added to the page's middle.
    EXPECT_EQ(WindyOverlayState::pagePoint({200, 150}, overlay, 0, {}), middle);
    // Turned by 90 degrees, 10 pixels right of the middle lands 10 below it.
    const QPointF turned = WindyOverlayState::pagePoint({210, 150}, overlay, 90, {});
    // Compared with a tolerance because the turn goes through floating point, where a right angle
    // need not give an exact zero.
    EXPECT_NEAR(turned.x(), middle.x(), 1e-9);
    EXPECT_NEAR(turned.y(), middle.y() + 10, 1e-9);
    // The fit is undone in reverse: first the offset, then the scale. 10 pixels right of the
    // middle less the offset of 4 is 6, and 6 / 2.0 is 3. Dividing first would give 10 / 2 - 4 =
    // 1.
    const QPointF fitted = WindyOverlayState::pagePoint({210, 150}, overlay, 0, {2.0, {4, 0}});
    EXPECT_NEAR(fitted.x(), middle.x() + 3, 1e-9);

    const QString down = WindyOverlayState::pointerScript(QStringLiteral("down"), {100, 100});
    EXPECT_TRUE(down.contains(QStringLiteral("var x=100.0,y=100.0;")));
    // Each press is sent as a pointer event and as a mouse event, so a page listening to either
    // kind gets it. The number after the name is 1 for down and move, and 0 for up and click.
    EXPECT_TRUE(down.contains(QStringLiteral("'pointerdown',1")) && down.contains(QStringLiteral("'mousedown',1")));
    EXPECT_TRUE(down.contains(QStringLiteral("pointerId:41")));
    const QString up = WindyOverlayState::pointerScript(QStringLiteral("up"), {104.04, 103});
    // Coordinates are written with one decimal, so 104.04 becomes 104.0.
    EXPECT_TRUE(up.contains(QStringLiteral("var x=104.0,y=103.0;")));
    // The click is sent by the script itself, behind its own "<6" condition. The test only reads
    // the script's text and does not run it.
    EXPECT_TRUE(up.contains(QStringLiteral("'pointerup',0")) && up.contains(QStringLiteral("<6)send(el,'click',0)")));
    EXPECT_TRUE(WindyOverlayState::pointerScript(QStringLiteral("move"), {1, 2}).contains(QStringLiteral("'pointermove',1")));

    // Nothing is passed before the page is loaded and anchored.
    WeatherOverlayRig rig;
    // Two calls that must send nothing: this one has neither camera nor loaded page, the next has
    // a camera but no loaded page. The list is checked once after both.
    rig.state.forward(QStringLiteral("down"), {200, 150}, overlay, 0);
    rig.state.onCamera({{41.0, 14.0}, 8}, rig.view);
    rig.state.forward(QStringLiteral("down"), {200, 150}, overlay, 0);
    EXPECT_TRUE(rig.scripts.isEmpty());
    rig.state.setLoaded(true);
    rig.state.forward(QStringLiteral("down"), {200, 150}, overlay, 0);
    ASSERT_EQ(rig.scripts.size(), 1);
    // Zoom 8 is a whole level and the camera has not moved, so the fit changes nothing and the
    // overlay's middle lands on the page's middle. The overlay size comes from the call, not from
    // the 800 by 600 view given to onCamera().
    EXPECT_TRUE(rig.scripts[0].contains(QStringLiteral("var x=300.0,y=225.0;")));
}

TEST(WeatherViews, PickersSheetRowAndTheBrowser)
{
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    // The database lives in the temporary folder, so the folder is declared first and removed only
    // after the repo is gone.
    Repo repo{RepoOptions{.path = dir->path() + "/brenvalda_ops.db"}};
    // This object is shared through the repo: the layer and level set here are what
    // WindyViews::open() puts into its address at the end of the test.
    Windy& windy = Windy::of(repo);
    auto window = UiTest::shownWindow(600, 700);
    auto* pickers = new WindyPickers(windy, window.get());
    pickers->show();
    auto* layer = pickers->findChild<QComboBox*>(QStringLiteral("windy-layer"));
    auto* level = pickers->findChild<QComboBox*>(QStringLiteral("windy-level"));
    ASSERT_TRUE(layer && level);
    EXPECT_EQ(layer->count(), 9);
    EXPECT_EQ(level->count(), 14);
    EXPECT_EQ(level->itemText(4), QStringLiteral("850 hPa (about FL050)"));
    // Picking an entry writes straight through to the shared object; the line after next checks
    // the other direction.
    layer->setCurrentIndex(2);
    EXPECT_EQ(windy.layer(), WindyLayer::rain);
    windy.setLevel(WindyLevel::h700); // set elsewhere: the pickers follow
    EXPECT_EQ(level->currentText(), QStringLiteral("700 hPa (about FL100)"));

    // The sheet: the current layer is marked while the overlay is on; a row picks its layer.
    auto picked = WindyViews::showLayers(window.get(), windy, WindyLayer::rain, true);
    UiTest::pump();
    auto* rain = window->findChild<QPushButton*>(QStringLiteral("windy-pick-rain"));
    auto* clouds = window->findChild<QPushButton*>(QStringLiteral("windy-pick-clouds"));
    ASSERT_TRUE(rain && clouds);
    EXPECT_TRUE(rain->isChecked());
    EXPECT_FALSE(clouds->isChecked());
    QTest::mouseClick(clouds, Qt::LeftButton);
    UiTest::pump();
    // The task finishes only through the click on a row. Checking that it is ready first means the
    // await below merely fetches the result.
    ASSERT_TRUE(picked.isReady());
    EXPECT_EQ(UiTest::awaitTask(picked), WindyLayer::clouds);

    // The row and the browser: the public page at the map view.
    QList<QUrl> opened;
    // Links go to this recorder, so no real browser starts during the test.
    LinkOpener::set(repo, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    // This repo was never given web views, unlike the one in WeatherMapRig, so there is nothing to
    // draw an overlay with and the browser is the way left.
    EXPECT_FALSE(WindyViews::canOverlay(repo));
    auto* tile = new WindyTile([&] { WindyViews::open(repo, {40.85, 14.27}, 9.4); }, window.get());
    tile->resize(300, 60);
    tile->show();
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The layer is still rain although the sheet returned clouds: showLayers() only reports the
    // pick, and applying it is left to the caller. The coordinates get four decimals and zoom 9.4
    // becomes 9.
    EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("?rain,700h,40.8500,14.2700,9"))) << opened[0].toString().toStdString();
}

namespace {

// A map screen with the weather service in a recording web engine.
struct WeatherMapRig {
    WeatherMapRig()
    {
        // The recording views are set before MapScreen is built, so the screen has a web engine
        // from the start. The empty fleet and empty tiles keep the test off the network.
        WindyViews::setWebViews(repo, &views);
        window = UiTest::shownWindow(1200, 800);
        map = new MapScreen(repo, {.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; },
                                    .tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); }},
                            window.get());
        map->resize(1200, 800);
        map->show();
        UiTest::pump(20);
    }
    ~WeatherMapRig()
    {
        // Deletes the map and any overlay with it while the repo and the recording views they use
        // still exist.
        window.reset();
    }
    QAbstractButton* button(const char* key) const { return map->findChild<QAbstractButton*>(QString::fromLatin1(key)); }
    // Looks the button up on each press, because some, such as map-windy-focus, come and go with
    // the overlay. A failed ASSERT leaves only this method, not the test that called it.
    void press(const char* key)
    {
        QAbstractButton* b = button(key);
        ASSERT_NE(b, nullptr) << key;
        QTest::mouseClick(b, Qt::LeftButton);
        UiTest::pump(20);
    }

    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    Repo repo{RepoOptions{.path = dir->path() + "/brenvalda_ops.db"}};
    ScriptRecordingViews views;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

TEST(MapWeather, TheRowStepsTheOverlayInTheWebEngineAndLendsItThePointer)
{
    WeatherMapRig rig;
    ASSERT_NE(rig.map->findChild<QWidget*>(QStringLiteral("map-wx-row")), nullptr);
    EXPECT_EQ(rig.button("map-weather")->toolTip(), QStringLiteral("Wind (Windy) over the map"));
    EXPECT_EQ(rig.button("map-windy-focus"), nullptr) << "only while the overlay is on";

    auto* mapView = rig.map->findChild<MapView*>(QStringLiteral("map-view"));
    mapView->setCamera({{46.5, 11.35}, 9.6});
    UiTest::pump(5);
    rig.press("map-weather");
    WindyOverlay* overlay = rig.map->weather().overlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay covers the whole map, yet takes no mouse events itself; MapView receives them
    // and passes on those meant for the page.
    EXPECT_EQ(overlay->geometry(), rig.map->rect());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the map keeps its pointer";
    ASSERT_EQ(rig.views.outside.size(), 1u);
    auto& page = *rig.views.outside[0];
    EXPECT_EQ(page.spec.background, QColor(Qt::transparent));
    // The first camera anchors the page: the service's embeddable map there.
    ASSERT_EQ(page.loads.size(), 1);
    // Zoom 9.6 anchors at level 9, rounded down and not to the nearest.
    EXPECT_EQ(page.loads[0], Windy::of(rig.repo).embed({46.5, 11.35}, 9));
    // 1.5 times 1200 by 800 is 1800 by 1200. The extra 600 by 400 is split evenly over the sides,
    // which puts the corner at -300, -200 and keeps both middles together.
    EXPECT_EQ(page.widget->geometry(), QRect(-300, -200, 1800, 1200)) << "one and a half times the map";
    // The recording engine loads nothing by itself, so the test reports the result. Only then do
    // the fit and the opacity go into the page.
    page.spec.onLoaded(true);
    ASSERT_FALSE(page.scripts.isEmpty());
    // 2 to the power 9.6 - 9 is about 1.516, the part of the zoom that level 9 leaves over.
    EXPECT_TRUE(page.scripts.last().contains(QStringLiteral("scale(1.516)"))) << page.scripts.last().toStdString();
    EXPECT_TRUE(page.scripts.last().contains(QStringLiteral("r.opacity='0.850'")));
    EXPECT_EQ(rig.button("map-weather")->toolTip(), QStringLiteral("Wind 85%: press for less, then off"));

    // A middle-button drag goes into the page; a left one stays with the map.
    const int scripts = int(page.scripts.size());
    QTest::mousePress(mapView, Qt::LeftButton, {}, QPoint(600, 400));
    QTest::mouseRelease(mapView, Qt::LeftButton, {}, QPoint(600, 400));
    EXPECT_EQ(page.scripts.size(), scripts);
    QTest::mousePress(mapView, Qt::MiddleButton, {}, QPoint(600, 400));
    ASSERT_EQ(page.scripts.size(), scripts + 1);
    EXPECT_TRUE(page.scripts.last().contains(QStringLiteral("'pointerdown',1")));
    // 600, 400 is the middle of the map, which is 900, 600 on the page of 1800 by 1200.
    EXPECT_TRUE(page.scripts.last().contains(QStringLiteral("var x=900.0,y=600.0;"))) << "the middle of the page";
    QTest::mouseRelease(mapView, Qt::MiddleButton, {}, QPoint(600, 400));
    EXPECT_TRUE(page.scripts.last().contains(QStringLiteral("'pointerup',0")));

    // The controls step aside for the service, all but its row; switching off gives them back.
    rig.press("map-windy-focus");
    EXPECT_FALSE(rig.button("map-settings-button")->isVisible());
    // The focus button must stay, as it is the way back to the map's controls.
    EXPECT_TRUE(rig.button("map-windy-focus")->isVisible());
    EXPECT_EQ(rig.button("map-windy-focus")->toolTip(), QStringLiteral("Show the map controls again"));
    rig.press("map-weather");
    // From 85% the second press reaches 30% and the third switches the overlay off. The weather
    // button has to stay usable while the other controls are hidden.
    rig.press("map-weather");
    EXPECT_EQ(rig.button("map-weather")->toolTip(), QStringLiteral("Wind 30%: press for less, then off"));
    rig.press("map-weather");
    // Off means that the overlay is gone, not hidden, and that the focus mode ends with it.
    // Otherwise the settings button would stay hidden with no focus button left to bring it back.
    EXPECT_EQ(rig.map->weather().overlay(), nullptr);
    EXPECT_TRUE(rig.button("map-settings-button")->isVisible());
    EXPECT_EQ(rig.button("map-windy-focus"), nullptr);
}

// No engine error page over the map: a load that fails hides the page and says so in its
// place; the next load that works brings the page back.
TEST(MapWeather, AnOverlayThatCannotLoadSaysSoInsteadOfCoveringTheMap)
{
    WeatherMapRig rig;
    auto* mapView = rig.map->findChild<MapView*>(QStringLiteral("map-view"));
    mapView->setCamera({{46.5, 11.35}, 9.6});
    UiTest::pump(5);
    rig.press("map-weather");
    WindyOverlay* overlay = rig.map->weather().overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(rig.views.outside.size(), 1u);
    auto& page = *rig.views.outside[0];
    EXPECT_FALSE(page.widget->isVisible()) << "nothing of the page before it loaded";

    // Reports a failed load by hand, as the engine would do without a connection.
    page.spec.onLoaded(false);
    EXPECT_TRUE(overlay->failed());
    EXPECT_FALSE(page.widget->isVisible()) << "the engine's error page stays hidden";
    auto* notice = overlay->findChild<QLabel*>(QStringLiteral("windy-overlay-failed"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("The weather layer could not load"))) << notice->text().toStdString();
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the map keeps its pointer";

    // The same page recovers without being created again, and the notice is hidden but kept, so
    // the pointer fetched above is still good to check.
    page.spec.onLoaded(true);
    EXPECT_FALSE(overlay->failed());
    EXPECT_TRUE(page.widget->isVisible());
    EXPECT_FALSE(notice->isVisible());
}

TEST(MapWeather, TheWeatherPageOpensInTheProgramAndFallsBackToTheBrowser)
{
    WeatherMapRig rig;
    QList<QUrl> opened;
    LinkOpener::set(rig.repo, [&](const QUrl& url) {
        opened << url;
        return true;
    });
    auto* stack = new PageStack(rig.window.get());
    auto* home = new QWidget;
    stack->setRoot(home);
    stack->resize(800, 600);
    stack->show();

    // Called with a widget inside the stack: the page is pushed onto that stack, and the returned
    // task lasts until the page is closed.
    auto shown = WindyViews::show(home, rig.repo, {46.5, 11.35}, 9);
    UiTest::pump(5);
    auto* page = stack->findChild<WindyPage*>(QStringLiteral("windy-page"));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(rig.views.outside.size(), 1u);
    // The full page uses the address from at(), while the overlay on the map loads the one from
    // embed().
    EXPECT_EQ(rig.views.outside[0]->loads, QList<QUrl>{Windy::of(rig.repo).at({46.5, 11.35}, 9)});
    EXPECT_TRUE(page->findChild<QProgressBar*>(QStringLiteral("windy-page-progress"))->isVisible()) << "a spinner until it loaded";
    rig.views.outside[0]->spec.onLoaded(true);
    EXPECT_TRUE(page->ready());
    EXPECT_TRUE(rig.views.outside[0]->widget->isVisible());
    // While the engine can show the page, the browser stays out of it until its button is pressed.
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("windy-open-browser")), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{Windy::of(rig.repo).at({46.5, 11.35}, 9)});
    popPage(page);
    UiTest::pump(5);
    EXPECT_TRUE(shown.isReady()) << "done once the page closed";

    // A web engine that cannot start the page: the browser, and the page goes.
    opened.clear();
    // From here the engine refuses to start pages, so show() must hand the address to the link
    // opener and leave no empty page on the stack.
    rig.views.refuseWebPages = true;
    auto again = WindyViews::show(home, rig.repo, {46.5, 11.35}, 9);
    UiTest::pump(5);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(stack->findChild<WindyPage*>(QStringLiteral("windy-page")), nullptr);
}
