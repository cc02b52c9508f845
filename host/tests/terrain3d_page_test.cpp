// The 3D terrain page in the real web view: it loads from the program's own files, talks over
// the channel both ways, and its drawing rules hold in the engine that runs them. Where the
// engine has no WebGL the page says so over the same channel.
#include "local_page_rules.h"
#include "web_view_plugin.h"

#include "ui/map/terrain3d_bridge.h"
#include "ui/map/terrain3d_page.h"
#include "ui/map/terrain3d_view.h"
#include "util/json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The callbacks set in startTerrain3dPage write into this object by reference, so it must stay
// where it is while the page lives. The messages are a queue that waitFor consumes; the requested
// paths are a log that is only added to.
struct Terrain3dPageRun {
    std::unique_ptr<WebViewFactory> factory;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<WebViewFactory::AppPage> page;
    QList<JsonObject> messages;
    QStringList requested;

    // The next message of the given type, waiting up to the time given.
    std::optional<JsonObject> waitFor(const char* type, int millis = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < millis) {
            // The oldest match is taken and everything queued before it is dropped with it. With
            // "ready", "probe", "follow" queued, a wait for "probe" leaves only "follow", so a
            // later wait for "ready" would run out.
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (const Json* t = messages[i].if_contains("type"); t && t->is_string() && t->as_string() == type) {
                    // Copied first, because the removal destroys the queued element.
                    JsonObject m = messages[i];
                    messages.remove(0, i + 1);
                    return m;
                }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return std::nullopt;
    }
};

void startTerrain3dPage(Terrain3dPageRun& run)
{
    // Test machines (containers, root) often cannot give the engine's sandbox what it needs;
    // the page under test is our own.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    run.factory = makeWebViewFactory();
    run.window = std::make_unique<QWidget>();
    run.window->resize(480, 320);
    // Built once here and then served by the file callback, so each request for it gets the same
    // text.
    const QString html = Terrain3d::html({41.1, 14.8}, true, false, 0, 60, 9);
    WebViewFactory::AppPageSpec spec;
    spec.background = QColor(0x0A, 0x14, 0x24);
    // The page asks for files after this function has returned, so the HTML is captured by value.
    // The run belongs to the caller and is captured by reference.
    spec.file = [html, &run](const QString& path) -> std::optional<WebViewFactory::PageFile> {
        // Recorded before the lookup, so the log also holds paths that get no file.
        run.requested << path;
        auto f = Terrain3d::pageFile(path, html, {});
        if (!f) return std::nullopt;
        return WebViewFactory::PageFile{f->mimeType, f->data};
    };
    spec.onMessage = [&run](const QString& text) {
        const std::optional<Json> json = JsonText::tryParse(text.toStdString());
        // Text that does not parse to a JSON object is skipped; the test then sees a wait that
        // runs out, not a parse error.
        if (json && json->is_object()) run.messages << json->as_object();
    };
    QString error;
    run.page = run.factory->createAppPage(run.window.get(), std::move(spec), &error);
    // A failed ASSERT leaves only this function, so the tests check HasFatalFailure() after
    // calling it.
    ASSERT_TRUE(run.page) << error.toStdString();
    run.page->widget()->resize(480, 320);
    run.window->show();
}

// Runs an expression in the page and hands back its value as the page's own JSON text, over
// the channel.
std::optional<QString> terrain3dProbe(Terrain3dPageRun& run, const QString& expression)
{
    // The expression is placed after "return" in a small function where L and M are short names
    // for the page's two modules. It must be a single expression with no semicolon of its own.
    // JSON.stringify turns the value into a string, so numbers, lists and null travel the same
    // way: 6 * 7 arrives as the text 42.
    run.page->runScript(QStringLiteral("window.terrain3dSend({type:'probe', value: JSON.stringify((function(){ var L = "
                                       "window.Terrain3dLogic, M = window.HeliModels; return ") +
                        expression + QStringLiteral("; })())});"));
    const std::optional<JsonObject> m = run.waitFor("probe", 20000);
    // No answer in 20 seconds, as when the expression throws before anything is sent.
    if (!m) return std::nullopt;
    const Json* v = m->if_contains("value");
    // An answer without a string is told apart from no answer. It happens when the expression
    // gives undefined, for which JSON.stringify returns no text.
    if (!v || !v->is_string()) return QStringLiteral("(no value)");
    return toQString(v->as_string());
}

// "ready" once the map drew its style; "error" where the engine has no WebGL.
std::optional<JsonObject> terrain3dFirstWord(Terrain3dPageRun& run)
{
    // Unlike waitFor, this looks without removing, so the message stays queued; the wait of the
    // next probe clears it away. Other messages may come before it and are passed over.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        for (const JsonObject& m : run.messages)
            if (const Json* t = m.if_contains("type"); t && t->is_string() && (t->as_string() == "ready" || t->as_string() == "error"))
                return m;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return std::nullopt;
}

} // namespace

TEST(Terrain3dPage, LoadsInTheWebViewAndTalksOverTheChannelBothWays)
{
    Terrain3dPageRun run;
    startTerrain3dPage(run);
    // Without a page the checks below would use a null pointer.
    if (HasFatalFailure()) return;
    const std::optional<JsonObject> first = terrain3dFirstWord(run);
    ASSERT_TRUE(first) << "the page never spoke; it asked for: " << run.requested.join(u' ').toStdString();
    for (const char* file : {"/index.html", "/dist/maplibre-gl.js", "/dist/maplibre-gl.css", "/heli_models.js", "/host_channel.js", "/terrain3d.js"})
        EXPECT_TRUE(run.requested.contains(QString::fromLatin1(file))) << file;
    // Both outcomes are accepted, and the test goes on either way; only what needs a drawn map
    // depends on this flag.
    const bool drawing = first->at("type").as_string() == "ready";
    if (!drawing) {
        ASSERT_TRUE(first->at("text").is_string());
        EXPECT_FALSE(first->at("text").as_string().empty());
        // The view shows it as the failure it is.
        QStringList errors;
        Terrain3dEvents events;
        events.onError = [&](const QString& text) { errors << text; };
        // The bridge gets the page's own message as text, just as it would come over the channel.
        // Its last argument, the way to send scripts, does nothing here, since only the incoming
        // direction is tested.
        Terrain3dBridge bridge({}, events, [](const QString&) {});
        bridge.onMessage(QString::fromStdString(JsonText::serializeStd(*first)));
        EXPECT_EQ(errors.size(), 1);
    }

    // Program to page and back: a script runs there and its answer comes here.
    const std::optional<QString> echo = terrain3dProbe(run, QStringLiteral("'round trip ' + (6 * 7)"));
    ASSERT_TRUE(echo);
    // The value is JSON text, so the quotes around the string are part of it. The sum shows that
    // the page computed the answer and did not just echo the script.
    EXPECT_EQ(*echo, QStringLiteral("\"round trip 42\""));
    if (drawing) {
        // Asked only when the map was drawn; the page must answer with a "follow" message naming
        // the same id.
        run.page->runScript(QStringLiteral("window.followHeli(\"h-1\");"));
        const std::optional<JsonObject> follow = run.waitFor("follow");
        ASSERT_TRUE(follow);
        EXPECT_EQ(follow->at("id").as_string(), "h-1");
    }
}

TEST(Terrain3dPage, DrawingRulesHoldInTheEngine)
{
    Terrain3dPageRun run;
    startTerrain3dPage(run);
    if (HasFatalFailure()) return;
    // "error" is good enough here: the rules are plain functions of the page and can be asked
    // without WebGL.
    ASSERT_TRUE(terrain3dFirstWord(run)) << "the page never spoke";
    // Some of the numbers worked out: 100 kt is 51.44 m/s, and 20 s of that is 1028.9 m, measured
    // by turning the latitude difference into metres at 111320 per degree. A size of 10 needs the
    // factor 3.8 to reach 38 pixels, while 76 is already larger and keeps 1. Camera zooms of 25
    // and 1 are held at 22 and 2, and a wheel delta of 1e6 at -1.5. A click passes with 3 and 300
    // but fails when either the first value rises to 8 or the second to 700.
    const struct {
        const char* what;
        // Evaluated by terrain3dProbe, so L and M can be used. Where fractions would leave a long
        // tail, the expression rounds the result itself.
        const char* expression;
        // Compared character by character, so it must be written as JSON.stringify writes it,
        // without spaces.
        const char* expected; // JSON
    } cases[] = {
        {"pitch limit by zoom", "[5.9, 7, 9.99, 11, 12].map(function (z) { return L.maxPitchFor(z, false); }).concat([L.maxPitchFor(14, true)])",
         "[40,52,62,72,80,0]"},
        {"wheel steps", "[L.wheelStep(100, 0), L.wheelStep(3, 1), L.wheelStep(1e6, 0)].map(function (s) { return Math.round(s * 1000) / 1000; })",
         "[-0.22,-0.15,-1.5]"},
        {"middle click", "[L.isMiddleClick(3, 300), L.isMiddleClick(3, 700), L.isMiddleClick(8, 300)]", "[true,false,false]"},
        {"camera zoom", "[L.cameraZoom(25), L.cameraZoom(1)]", "[22,2]"},
        {"a fix 30 s old at 100 kt is drawn 20 s ahead",
         "Math.round((L.heliNow({lat: 41, lon: 14, at: 1000000, kt: 100, hdg: 0}, 1030000).lat - 41) * 111320 * 10) / 10", "1028.9"},
        {"slow helicopters stay at their fix", "L.heliNow({lat: 41, lon: 14, at: 0, kt: 15, hdg: 90}, 600000)", R"({"lat":41,"lon":14})"},
        {"unknown models draw the first", "[M.typeKey('ec135'), M.typeKey('aw139'), M.typeKey(null)]", R"(["aw169","aw139","aw169"])"},
        {"never shorter than 38 pixels", "[L.sizeFactor(10), L.sizeFactor(76)]", "[3.8,1]"},
        {"speed colours", "[L.speedRgba(20), L.speedRgba(70), L.speedRgba(120)].map(function (c) { return c.map(function (v) { return Math.round(v * 255); }); })",
         "[[255,77,77,242],[255,210,74,242],[124,247,166,242]]"},
        {"a route without altitude makes no tube",
         "L.airPaths({features: [{type: 'Feature', geometry: {type: 'LineString', coordinates: [[14, 41], [14.1, 41]]}, properties: {altM: 0}},"
         " {type: 'Feature', geometry: {type: 'LineString', coordinates: [[14, 41], [14.1, 41]]}, properties: {}}]}, null).paths.length",
         "0"},
        {"joined legs make one path, a missed leg starts another",
         "L.airPaths(null, {features: ["
         "{type: 'Feature', geometry: {type: 'LineString', coordinates: [[14, 41], [14.01, 41]]}, properties: {kind: 'procedureLeg', curtain: true, procedureId: 'p', fromAltM: 300, toAltM: 200, fromKt: 120, toKt: 20}},"
         "{type: 'Feature', geometry: {type: 'LineString', coordinates: [[14.01, 41], [14.02, 41]]}, properties: {kind: 'procedureLeg', curtain: true, procedureId: 'p', fromAltM: 200, toAltM: 100}},"
         "{type: 'Feature', geometry: {type: 'LineString', coordinates: [[14.02, 41], [14.03, 41.01]]}, properties: {kind: 'procedureLeg', curtain: true, missed: true, procedureId: 'p', fromAltM: 100, toAltM: 400}}"
         "]}).paths.map(function (p) { return [p.points.length, p.fade, Math.round(p.colors[0][1] * 255), Math.round(p.colors[1][1] * 255)]; })",
         "[[3,true,247,77],[2,true,159,159]]"},
        {"funnel spokes",
         "L.airPaths(null, {features: [{type: 'Feature', geometry: {type: 'LineString', coordinates: "
         "[[14, 41, 0], [14.01, 41, 300], [14.01, 41.01, 300], [14, 41.01, 300], [13.99, 41.01, 300], [13.99, 41, 300], [13.99, 40.99, 300], [14, 40.99, 300], [14.01, 40.99, 300]]},"
         " properties: {kind: 'procedureFunnel'}}]}).paths.map(function (p) { return p.points.length === 2 ? p.points[1][0] + ',' + p.points[1][1] : p.points.length; })",
         R"([8,"14.01,41","14,41.01","13.99,41","14,40.99"])"},
        {"a vertical leg takes its neighbour's sideways direction",
         "L.sideways([[0.5, 0.5, 0], [0.5001, 0.5, 0], [0.5001, 0.5, 0.001]]).map(function (d) { return d.map(Math.round); })",
         "[[0,1],[0,1],[0,1]]"},
        {"at most 400 fix labels",
         "(function () { var f = []; for (var i = 0; i < 500; ++i) f.push({at: [0, 0, 0]}); return L.placeFixes(f, [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], 100, 100).length; })()",
         "400"},
        {"helipads from zoom 12",
         "[11.9, 12].map(function (z) { return L.padData([[41, 14]], z, {south: 40.9, north: 41.1, west: 13.9, east: 14.1}, function () { return 0; }).length; })",
         "[0,43]"},
        {"pads stand level above the highest ground, marks 0.15 m over the top",
         "(function () { var p = L.padPieces([41, 14], function (lat, lon) { return (lon - 14) * 1e5; }), bar = p[p.length - 1].properties;"
         " return [Math.round(bar.b * 10) / 10, Math.round((bar.h - bar.b) * 100) / 100]; })()",
         "[12.5,0.15]"},
        {"double click reach", "[L.pickHeli([{id: 'a', __screen: {x: 100, y: 100, r: 20}}], 125, 100), L.pickHeli([{id: 'a', __screen: {x: 100, y: 100, r: 20}}], 200, 100)]",
         R"(["a",null])"},
        {"sea level", "Array.from(L.seaLevel(new Uint8ClampedArray([127, 200, 30, 255, 128, 5, 6, 255])))", "[128,0,0,255,128,5,6,255]"},
        {"pieces out of order break a mesh",
         "(function () { M.meshPart('x', {n: 1, i: 3}, 'AA', 0, 3); M.meshPart('x', null, 'BB', 2, 3); return [M.meshDone('x'), M.meshState('x')]; })()",
         R"([false,"broken"])"},
    };
    // In the joined legs case the first two legs meet at 14.01, 41 and at 200 m, so they make one
    // path of three points. Its green values 247 and 77 are those of the speed colours at 120 and
    // 20 kt, the speeds of the first leg's ends. The missed leg becomes a path of two points. In
    // the funnel case the first of nine points is the centre: the other eight make the rim, and
    // spokes run to every second one, beginning with the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QString> value = terrain3dProbe(run, QString::fromLatin1(c.expression));
        // Stops at the first missing answer, as otherwise each later case could wait its own 20
        // seconds.
        ASSERT_TRUE(value);
        // Two more traced: the sea level case lifts the pixel 127, 200, 30 to 128, 0, 0 and leaves
        // 128, 5, 6 alone. The last case sends pieces 0 and 2 of 3, and the gap leaves mesh 'x'
        // broken; the check below asks about other types, so this does not touch it.
        EXPECT_EQ(value->toStdString(), c.expected);
    }

    // The built-in meshes as the program sends them decode into a body on the page.
    for (const QString& script : heliMeshScripts({QStringLiteral("aw169"), QStringLiteral("aw139")})) run.page->runScript(script);
    // Asked after all the scripts were sent, so the pieces are in place. Each type is built with
    // the second argument both false and true, and both must give a body that is not empty.
    const std::optional<QString> meshes = terrain3dProbe(
        run, QStringLiteral("['aw169', 'aw139'].map(function (t) { return [M.meshState(t), M.build(t, false).body.length > 0, "
                            "M.build(t, true).body.length > 0]; })"));
    ASSERT_TRUE(meshes);
    EXPECT_EQ(meshes->toStdString(), R"([["ready",true,true],["ready",true,true]])");
}

TEST(LocalPageRules, AProgramPageReachesItsOwnFilesAndNothingElse)
{
    // Two flags, because a page may fetch more than it may open: a script, an image in a data
    // address or a blob can be loaded but cannot become the page itself. A fragment such as #top
    // makes no difference, while another host, a user name or a port makes the address foreign
    // even under the program's own scheme.
    const struct {
        const char* url;
        bool request;
        bool firstNavigation;
    } cases[] = {
        {"brenvalda://app/index.html", true, true},
        {"brenvalda://app/index.html#top", true, true},
        {"brenvalda://app/dist/maplibre-gl.js", true, false},
        {"brenvalda://other/index.html", false, false},
        {"brenvalda://user@app/index.html", false, false},
        {"brenvalda://app:8080/index.html", false, false},
        {"data:image/png;base64,AAAA", true, false},
        {"blob:brenvalda://app/1234", true, false},
        {"https://tiles.example/1/0/0.png", false, false},
        {"file:///etc/passwd", false, false},
        {"qrc:/terrain3d/terrain3d.js", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(LocalPageRules::allowsAppPageRequest(url), c.request);
        // Only the first navigation can succeed, and of these addresses only index.html, with or
        // without a fragment.
        EXPECT_EQ(LocalPageRules::allowsAppPageNavigation(url, true), c.firstNavigation);
        // After that even index.html is refused, so the page cannot be loaded anew by a
        // navigation.
        EXPECT_FALSE(LocalPageRules::allowsAppPageNavigation(url, false)) << "nothing after the page itself";
    }
}
