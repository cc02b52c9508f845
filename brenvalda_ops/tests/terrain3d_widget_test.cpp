// The 3D terrain view as its owner sees it: the page and its files handed to the web view,
// what it shows while starting, when it fails and when the page cannot draw, scripts only
// after "ready", pausing while hidden, and the web view gone with the view.
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "services/platform/plugin_registry.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/terrain3d_page.h"
#include "ui/map/terrain3d_view.h"
#include "util/json.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTest>

#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Belongs to the factory and not to the page, so a test can still read it, destroyed included,
// once the page is gone.
struct FakeTerrainPageLog {
    QStringList scripts;
    QList<bool> suspended;
    bool destroyed = false;
    // Holds the callbacks the view handed over. Tests play the page's part by calling onMessage
    // and onEnded on it.
    WebViewFactory::AppPageSpec spec;
};

class FakeTerrainPage : public WebViewFactory::AppPage {
public:
    FakeTerrainPage(QWidget* parent, FakeTerrainPageLog* log) : widget_(new QWidget(parent)), log_(log) {}
    // Deletes the widget itself although the widget has a Qt parent. Deleting a child takes it off
    // its parent's list, so this is correct as long as the page goes before the parent does.
    ~FakeTerrainPage() override
    {
        log_->destroyed = true;
        delete widget_;
    }
    QWidget* widget() const override { return widget_; }
    void runScript(const QString& script) override { log_->scripts << script; }
    void setSuspended(bool suspended) override { log_->suspended << suspended; }

private:
    QWidget* widget_;
    FakeTerrainPageLog* log_;
};

// A web engine without a browser: it records what the view asks for and can be told to refuse. The
// pages it makes point into its log, so it must outlive them.
class FakeTerrainViews : public WebViewFactory {
public:
    bool available() const override { return true; }
    std::optional<QString> version() const override { return QStringLiteral("1.0"); }
    QWidget* createLocalPage(QWidget*, const QColor&, const QString&, QString*) override { return nullptr; }
    std::unique_ptr<AppPage> createAppPage(QWidget* parent, AppPageSpec spec, QString* error) override
    {
        // Refusal follows the factory's convention of a null page with the reason in *error, so
        // callers have to pass a real pointer.
        if (failWith) {
            *error = *failWith;
            return nullptr;
        }
        // Each new page overwrites the spec of the one before, so the callbacks in the log are
        // those of the latest page.
        log.spec = std::move(spec);
        return std::make_unique<FakeTerrainPage>(parent, &log);
    }
    FakeTerrainPageLog log;
    std::optional<QString> failWith;
};

// GoogleTest builds a new fixture for each test, so the log starts empty and destroyed starts
// false.
struct Terrain3dViewFixture : ::testing::Test {
    ShellTest::Store store;
    FakeTerrainViews views;
};

// Gives the page on top of the view's stack, or null when the view has no stacked layout.
QWidget* shownPage(const Terrain3dView& view)
{
    auto* stack = view.findChild<QStackedLayout*>();
    return stack ? stack->currentWidget() : nullptr;
}

// A path without a file gives an empty string, so a contains() check on it fails instead of
// crashing. spec.file itself must be set.
QString pageText(const WebViewFactory::AppPageSpec& spec, const char* path)
{
    const auto f = spec.file(QString::fromLatin1(path));
    return f ? QString::fromUtf8(f->data) : QString();
}

} // namespace

TEST_F(Terrain3dViewFixture, WithoutAWebEngineItSaysWhyAndTellsTheOwnerAfterTheFrame)
{
    // Covers both ways of having no page: no factory registered at all, and a factory that
    // refuses. Both end at the same label, and only the reason differs.
    for (bool haveViews : {false, true}) {
        SCOPED_TRACE(haveViews);
        Terrain3dView::setWebViews(*store.repo, haveViews ? &views : nullptr);
        views.failWith = QStringLiteral("GPU process crashed");
        QStringList errors;
        Terrain3dEvents events;
        events.onError = [&](const QString& text) { errors << text; };
        Terrain3dView view(*store.repo, {.center = {41, 14}}, {}, events);
        const QString expected = haveViews ? QStringLiteral("GPU process crashed") : QStringLiteral("The web engine is not installed");
        auto* label = view.findChild<QLabel*>(QStringLiteral("terrain-error"));
        ASSERT_TRUE(label);
        // The label sits inside a page of the stack, so it is its parent that must be on top.
        EXPECT_EQ(shownPage(view), label->parentWidget());
        EXPECT_EQ(label->text(), QStringLiteral("The 3D view could not start: ") + expected);
        EXPECT_EQ(view.error(), expected);
        // error() and the label are already filled in when the constructor returns, but onError
        // waits for the event loop. An owner that reacts by removing the view would otherwise do
        // so before its own pointer to it is set.
        EXPECT_TRUE(errors.isEmpty()) << "not while the owner is still building";
        QCoreApplication::processEvents();
        // Comparing the whole list also shows that the owner is told exactly once.
        EXPECT_EQ(errors, QStringList{expected});
    }
}

TEST_F(Terrain3dViewFixture, ThePageGetsItsFilesAndScriptsOnlyAfterReady)
{
    Terrain3dView::setWebViews(*store.repo, &views);
    Terrain3dInputs inputs;
    inputs.day = false;
    inputs.planning = true;
    inputs.followId = QStringLiteral("h1");
    QStringList follows;
    Terrain3dEvents events;
    events.onFollow = [&](const QString& id) { follows << id; };
    // Held by pointer so that the test can destroy the view at the end while the log lives on.
    auto view = std::make_unique<Terrain3dView>(*store.repo, Terrain3dCamera{.center = {41.5, 14.25}, .zoom = 9, .bearing = 30, .pitch = 50},
                                                inputs, events);
    // pageText() calls this function, so an unset one has to stop the test here.
    ASSERT_TRUE(views.log.spec.file);
    EXPECT_TRUE(view->loaded());
    EXPECT_EQ(shownPage(*view), view->webWidget());
    const QString html = pageText(views.log.spec, "/index.html");
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral(R"(window.__terrain3dStart = (\{[^<]*\});)")).match(html);
    ASSERT_TRUE(start.hasMatch()) << html.toStdString();
    const std::optional<Json> first = JsonText::tryParse(start.captured(1).toStdString());
    ASSERT_TRUE(first && first->is_object());
    const JsonObject& camera = first->as_object();
    EXPECT_DOUBLE_EQ(camera.at("lat").to_number<double>(), 41.5);
    EXPECT_DOUBLE_EQ(camera.at("lon").to_number<double>(), 14.25);
    EXPECT_DOUBLE_EQ(camera.at("zoom").to_number<double>(), 9);
    EXPECT_DOUBLE_EQ(camera.at("bearing").to_number<double>(), 30);
    EXPECT_DOUBLE_EQ(camera.at("pitch").to_number<double>(), 50);
    // Day and planning are part of the start object, so the page has them before any script runs.
    EXPECT_FALSE(camera.at("day").as_bool());
    EXPECT_TRUE(camera.at("planning").as_bool());
    for (const char* script : {"/dist/maplibre-gl.js", "/terrain3d.js", "/heli_models.js", "/host_channel.js", "/qwebchannel.js"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(script))) << script;
    EXPECT_TRUE(pageText(views.log.spec, "/dist/maplibre-gl.js").contains(QStringLiteral("maplibregl")));
    EXPECT_TRUE(pageText(views.log.spec, "/terrain3d.js").contains(QStringLiteral("window.setHelis")));

    // Inputs before "ready" are not sent; the replay carries them.
    Terrain3dInputs next = inputs;
    next.helis = JsonArray{JsonObject{{"id", "h1"}}};
    view->setInputs(next);
    view->setCamera({42, 13}, 10);
    // Neither call leaves a script behind while the page is still loading.
    EXPECT_TRUE(views.log.scripts.isEmpty());
    views.log.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    // One replay script and one for the followed helicopter. Flat mode is not set, so there is no
    // third.
    ASSERT_EQ(views.log.scripts.size(), 2);
    EXPECT_TRUE(views.log.scripts[0].contains(QStringLiteral(R"(window.setHelis([{"id":"h1"}]);)")));
    EXPECT_TRUE(views.log.scripts[0].contains(QStringLiteral("window.setPlanning(true);")));
    EXPECT_EQ(views.log.scripts[1], QStringLiteral(R"(window.followHeli("h1");)"));
    // A message from the page travels through the spec's callback and the bridge to the owner's
    // onFollow.
    views.log.spec.onMessage(QStringLiteral(R"({"type":"follow","id":"h1"})"));
    EXPECT_EQ(follows, QStringList{QStringLiteral("h1")});

    view.reset();
    EXPECT_TRUE(views.log.destroyed) << "the web view goes with the view";
}

TEST_F(Terrain3dViewFixture, APageThatCannotDrawOrWhoseProcessEndedShowsTheFailure)
{
    Terrain3dView::setWebViews(*store.repo, &views);
    // The two reasons are handled differently: the text of a page's error message is replaced by
    // fixed words, while the text given to onEnded is shown as it is.
    const struct {
        const char* name;
        std::function<void(const WebViewFactory::AppPageSpec&)> fault;
        QString why;
    } cases[] = {
        // What the engine says stays out of sight: the program's words stand in for it.
        {"no WebGL",
         [](const auto& spec) {
             spec.onMessage(QStringLiteral(R"({"type":"error","text":"{\"type\":\"webglcontextcreationerror\",\"statusMessage\":\"Could not create a WebGL context, VENDOR = 0xffff\"}"})"));
         },
         QStringLiteral("this computer's graphics cannot draw it (no WebGL)")},
        {"the page's process ended", [](const auto& spec) { spec.onEnded(QStringLiteral("the page crashed")); },
         QStringLiteral("the page crashed")},
    };
    for (const auto& c : cases) {
        QStringList errors;
        Terrain3dEvents events;
        events.onError = [&](const QString& text) { errors << text; };
        Terrain3dView view(*store.repo, {.center = {41, 14}}, {}, events);
        // The fault comes after "ready", so a page that has already started must still give way to
        // the message.
        views.log.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
        // An empty callback would throw when called, so this stops the test with the case's name
        // instead.
        ASSERT_TRUE(views.log.spec.onEnded) << c.name;
        c.fault(views.log.spec);
        auto* label = view.findChild<QLabel*>(QStringLiteral("terrain-error"));
        EXPECT_EQ(shownPage(view), label->parentWidget()) << c.name << ": the message in place of the page";
        EXPECT_EQ(label->text(), QStringLiteral("The 3D view could not start: ") + c.why) << c.name;
        QCoreApplication::processEvents();
        // Both faults reach the owner once, with the same reason as the label but without its
        // opening words.
        EXPECT_EQ(errors, QStringList{c.why}) << c.name;
        // The way back to the map stands under it.
        int back = 0;
        QObject::connect(&view, &Terrain3dView::backToMap, [&back] { ++back; });
        auto* button = view.findChild<QPushButton*>(QStringLiteral("terrain-back"));
        ASSERT_NE(button, nullptr) << c.name;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(back, 1) << c.name;
    }
}

TEST_F(Terrain3dViewFixture, AHiddenViewPausesThePageAndResumesWhenShown)
{
    Terrain3dView::setWebViews(*store.repo, &views);
    QWidget window;
    // The window owns the view and deletes it; the test keeps only a plain pointer.
    auto* view = new Terrain3dView(*store.repo, {.center = {41, 14}}, {}, {}, &window);
    window.show();
    views.log.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    // Clears the replay, so the next list holds only what hiding the view sends.
    views.log.scripts.clear();
    view->hide();
    EXPECT_EQ(views.log.scripts, QStringList{QStringLiteral("window.setPaused(true);")});
    // Hiding acts on two levels: a script tells the page to pause, and the web view itself is
    // suspended.
    EXPECT_EQ(views.log.suspended, QList<bool>{true});
    // A page that says "ready" again while covered is told so in the replay.
    views.log.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    // The pause state is the last call in the replay script. With nobody followed and flat mode
    // off, that script is also the last one sent.
    EXPECT_TRUE(views.log.scripts.last().endsWith(QStringLiteral("window.setPaused(true);")));
    view->show();
    EXPECT_EQ(views.log.scripts.last(), QStringLiteral("window.setPaused(false);"));
    // The second "ready" adds no entry here: the replay repeats the script but does not suspend
    // the web view again.
    EXPECT_EQ(views.log.suspended, (QList<bool>{true, false}));
}

TEST(Terrain3dPage, ServesItsOwnFilesAndOnlyWellFormedTilesOfThePacks)
{
    QStringList asked;
    // Notes each request, so a case can tell a path refused before any lookup from a tile that was
    // looked up and not found.
    const Terrain3d::TileSource tiles = [&](const QString& kind, int z, int x, int y) -> std::optional<QByteArray> {
        asked << QStringLiteral("%1 %2/%3/%4").arg(kind).arg(z).arg(x).arg(y);
        // An empty array is an answer, unlike nullopt, yet the page must treat it as no file; the
        // zoom 9 case tests this.
        if (z == 9) return QByteArray(); // the server has no such tile
        return QByteArray("tile");
    };
    // At zoom z the grid has 2^z columns and rows: at zoom 3, x runs from 0 to 7, so 3/7/0 is
    // served and 3/8/0 refused. The elevation path asks the source for the kind "terrain". The
    // other refused paths have a wrong kind, trailing text, a negative zoom or an unlisted name.
    const struct {
        const char* path;
        const char* mime; // nullptr: no file
        const char* asked;
    } cases[] = {
        {"/index.html", "text/html", nullptr},
        {"/terrain3d.js", "application/javascript", nullptr},
        {"/dist/maplibre-gl.css", "text/css", nullptr},
        {"/styles/dark", "application/json", nullptr},
        {"/tiles/vector/3/7/0.pbf", "application/x-protobuf", "vector 3/7/0"},
        {"/elevation-tiles-prod/terrarium/12/2185/1530.png", "image/png", "terrain 12/2185/1530"},
        {"/tiles/vector/3/8/0.pbf", nullptr, nullptr},              // x outside the grid
        {"/tiles/vector/23/0/0.pbf", nullptr, nullptr},             // zoom too deep
        {"/tiles/vector/9/1/1.pbf", nullptr, "vector 9/1/1"},       // empty: none
        {"/tiles/raster/3/1/1.png", nullptr, nullptr},
        {"/tiles/vector/3/1/1.pbf/../../../secret", nullptr, nullptr},
        {"/tiles/vector/-1/0/0.pbf", nullptr, nullptr},
        {"/dist/other.js", nullptr, nullptr},
        {"/", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        asked.clear();
        const auto f = Terrain3d::pageFile(QString::fromLatin1(c.path), QStringLiteral("<html>"), tiles);
        // A file must exist exactly when the case names a MIME type.
        EXPECT_EQ(f.has_value(), c.mime != nullptr);
        // Checked again because the expectation above doesn't stop the test, and f may be empty
        // here.
        if (f && c.mime) {
            EXPECT_EQ(f->mimeType, QByteArray(c.mime));
        }
        // An empty expected list matters as much as a full one: a malformed path must not reach
        // the tile source at all.
        EXPECT_EQ(asked, c.asked ? QStringList{QString::fromLatin1(c.asked)} : QStringList{});
    }
    // The path is well formed, so only the empty tile source can be the cause: it means no tile,
    // not a call to an empty function.
    EXPECT_FALSE(Terrain3d::pageFile(QStringLiteral("/tiles/vector/3/1/1.pbf"), {}, {})) << "no packs, no tiles";
}

TEST(Terrain3dPage, StylesAreValidAndReadOnlyThePagesOwnAddresses)
{
    for (bool day : {true, false}) {
        SCOPED_TRACE(day);
        const std::optional<Json> style = JsonText::tryParse(Terrain3d::style(day).toStdString());
        ASSERT_TRUE(style && style->is_object());
        const JsonObject& s = style->as_object();
        // 8 is the version number that the MapLibre style format requires.
        EXPECT_EQ(s.at("version").to_number<int>(), 8);
        EXPECT_EQ(s.at("name").as_string(), day ? "liberty" : "dark");
        const QString text = QString::fromUtf8(Terrain3d::style(day));
        // Searches the whole text, so it covers https and any address in it, not just the tile
        // sources.
        EXPECT_FALSE(text.contains(QStringLiteral("http"))) << "nothing from the network";
        EXPECT_TRUE(text.contains(QStringLiteral("appfile://tiles/vector/{z}/{x}/{y}.pbf")));
    }
    // A start value cannot close the page's script element.
    const QString html = Terrain3d::html({41, 14}, true, false, 0, 60, 8);
    EXPECT_TRUE(html.contains(QStringLiteral("The 3D view needs an internet connection.")));
    // The count is exact: a start value that brought in a closing tag would make it 7. Adding a
    // script element to the page means changing this number.
    EXPECT_EQ(html.count(QStringLiteral("</script>")), 6);
}

namespace {

// A map with one base and one flying helicopter.
class Map3dModeTest : public Terrain3dViewFixture {
protected:
    void SetUp() override
    {
        store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")}, QStringLiteral("Anna"));
        store.repo->setUser(QStringLiteral("u1"));
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        r.patch(QStringLiteral("helicopter"), QStringLiteral("h-abcd"),
                {{QStringLiteral("registration"), toJson(QStringLiteral("I-ABCD"))}, {QStringLiteral("model"), toJson(QStringLiteral("AW139"))},
                 {QStringLiteral("baseId"), toJson(QStringLiteral("b-nap"))}, {QStringLiteral("active"), Json(true)}});
        AircraftFix fix;
        fix.registration = QStringLiteral("I-ABCD");
        fix.lat = 41.25;
        fix.lon = 14.85;
        // Twenty seconds older than the test's clock, and so the same age on every run.
        fix.at = QDateTime::fromMSecsSinceEpoch(map3dNoon - 20'000, Qt::UTC);
        fix.altitudeFt = 1000;
        fix.speedKt = 110;
        fix.trackDeg = 45;
        fix.source = QStringLiteral("adsb");
        // The fix carries the registration with its hyphen, while the live list has it without,
        // IABCD. The replay test below relies on this fix being matched to the helicopter h-abcd.
        positions = FleetPositions::fromJson(Json(JsonObject{{"fixes", JsonArray{fix.toJson()}}, {"live", JsonArray{"IABCD"}}}));
    }

    // Builds a new window and map screen on each call. The window owns the map, so resetting it
    // also ends the map pointer's validity.
    MapScreen* open()
    {
        window = UiTest::shownWindow(1280, 800);
        MapScreenOptions options;
        options.clock = &clock;
        // Answers every tile request with empty bytes, so the 2D map needs no network.
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = [this]() -> QCoro::Task<FleetPositions> {
            FleetPositions answer = positions;
            co_return answer;
        };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        // Lets the event loop run so that the loader's answer can reach the map before the test
        // looks at it.
        UiTest::pump(10);
        return map;
    }

    static constexpr std::int64_t map3dNoon = 1714559400000;
    // Declared before the window and so destroyed after it, because the map screen holds a pointer
    // to this clock. The base fixture's factory goes later still, after any page made from it.
    ServiceTest::ManualClock clock{map3dNoon};
    FleetPositions positions;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

TEST_F(Map3dModeTest, TheThreeDButtonShowsTheFedViewOverTheMapAndTakesItAway)
{
    // Without a web engine there is no button.
    open();
    EXPECT_FALSE(map->findChild<QAbstractButton*>(QStringLiteral("map-3d-button")));
    // The first screen goes before the factory is registered, so the button found next belongs to
    // a screen built with a web engine.
    window.reset();

    Terrain3dView::setWebViews(*store.repo, &views);
    open();
    auto* button = map->findChild<QAbstractButton*>(QStringLiteral("map-3d-button"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("3D view"));
    QTest::mouseClick(button, Qt::LeftButton);
    UiTest::pump(5);
    auto* view = map->findChild<Terrain3dView*>();
    ASSERT_TRUE(view);
    // The view covers the whole map screen, which is why the stacking order below matters.
    EXPECT_EQ(view->geometry(), map->rect());
    EXPECT_TRUE(view->isVisible());
    // Over the 2D map, under the controls.
    auto* again = map->findChild<QAbstractButton*>(QStringLiteral("map-3d-button"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toolTip(), QStringLiteral("2D map"));
    // Qt paints sibling widgets in the order of their parent's child list, later ones on top, so a
    // higher index means nearer the viewer.
    const QObjectList& order = map->children();
    EXPECT_LT(order.indexOf(map->mapView()), order.indexOf(view));
    EXPECT_LT(order.indexOf(view), order.indexOf(again));

    // The page gets the base and the helicopter at "ready".
    views.log.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    ASSERT_FALSE(views.log.scripts.isEmpty());
    const QString replay = views.log.scripts.first();
    EXPECT_TRUE(replay.contains(QStringLiteral(R"("kind":"base","color":"#38d6f5","label":"Napoli","id":"b-nap")"))) << replay.toStdString();
    EXPECT_TRUE(replay.contains(QStringLiteral(R"("label":"I-ABCD","id":"h-abcd")")));
    // The model stored as AW139 reaches the page in lower case, the form the mesh table uses for
    // its types.
    EXPECT_TRUE(replay.contains(QStringLiteral(R"("model":"aw139")")));
    // The page's camera moves the 2D map; the map's jumps move the page's camera.
    views.log.spec.onMessage(QStringLiteral(R"({"type":"camera","lat":41,"lon":14.5,"zoom":25,"bearing":10,"pitch":40})"));
    EXPECT_NEAR(map->mapView()->centre().lat, 41, 1e-9);
    // The page may zoom further than the 2D map: 25 arrives and 21 is kept.
    EXPECT_EQ(map->mapView()->zoom(), 21);
    // Cleared so that the single setCamera below can only come from moveMap().
    views.log.scripts.clear();
    map->moveMap({40.5, 14}, 12);
    EXPECT_EQ(views.log.scripts, QStringList{QStringLiteral("window.setCamera(40.5,14,12);")});
    // A tap on the helicopter focuses it, as on the 2D map.
    views.log.spec.onMessage(QStringLiteral(R"({"type":"tap","kind":"heli","id":"h-abcd","lat":41.25,"lon":14.85})"));
    EXPECT_EQ(map->focus().id(), QStringLiteral("h-abcd"));

    QTest::mouseClick(again, Qt::LeftButton);
    UiTest::pump(5);
    // Checked after the event loop has run, so a view that is deleted later, and not during the
    // click, is gone as well. Its page must go with it.
    EXPECT_FALSE(map->findChild<Terrain3dView*>());
    EXPECT_TRUE(views.log.destroyed);
}
