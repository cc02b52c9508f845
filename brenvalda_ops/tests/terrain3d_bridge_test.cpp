// The 3D page's application side: script-safe payloads, the slimmed procedures, nothing sent
// before "ready" and everything replayed at each "ready", only changed inputs sent afterwards,
// and the page's messages reaching their handlers (bad ones logged and dropped).
#include "ui/map/terrain3d_bridge.h"

#include <gtest/gtest.h>

namespace {

Json terrainParse(const char* text) { return JsonText::parse(std::string_view(text)); }

// Stands in for the program around the bridge: it records the scripts sent to the page, the log
// lines and the events. The callbacks capture this, so a rig has to stay where it was built. The
// bridge is declared last and is therefore destroyed first, while the lists its callbacks write to
// still exist.
struct TerrainRig {
    QStringList scripts;
    QStringList log;
    QStringList events;
    std::unique_ptr<Terrain3dBridge> bridge;

    explicit TerrainRig(Terrain3dInputs inputs = {})
    {
        Terrain3dEvents e;
        e.onHere = [this](GeoPoint p, std::optional<double> g, QPointF s) {
            // A missing ground height becomes the word "none", so it can't be mistaken for a
            // height of 0.
            events << QStringLiteral("here %1,%2 %3 %4,%5").arg(p.lat).arg(p.lon).arg(g ? QString::number(*g) : QStringLiteral("none")).arg(s.x()).arg(s.y());
        };
        e.onTap = [this](QString kind, QString id, GeoPoint) { events << QStringLiteral("tap ") + kind + u' ' + id; };
        // The quotes make an empty id visible: a follow message without an id is recorded as
        // follow ''.
        e.onFollow = [this](QString id) { events << QStringLiteral("follow '") + id + u'\''; };
        e.onCamera = [this](GeoPoint, double zoom, double, double) { events << QStringLiteral("camera %1").arg(zoom); };
        bridge = std::make_unique<Terrain3dBridge>(std::move(inputs), std::move(e), [this](const QString& s) { scripts << s; },
                                                   [this](const QString& line) { log << line; });
    }
};

} // namespace

TEST(Terrain3dBridge, PayloadsAreSafeInsideAScript)
{
    EXPECT_EQ(Terrain3d::jsonForScript(JsonObject{{"</script><b>", QStringLiteral("a\u2028b\u2029").toStdString()}}),
              QStringLiteral(R"({"\u003c/script>\u003cb>":"a\u2028b\u2029"})"));
}

TEST(Terrain3dBridge, SlimProceduresKeepOnlyWhatThePageReads)
{
    // No procedures stays "no value" and is not turned into an empty collection.
    EXPECT_FALSE(Terrain3d::slimProcedures(std::nullopt));
    const JsonObject in = terrainParse(R"({"type":"FeatureCollection","features":[
        {"type":"Feature","geometry":{"type":"LineString","coordinates":[[14.123456789,41.987654321],[1,2]]},
         "properties":{"kind":"procedureLeg","ident":"X","label":"L","fromAltM":123.4567891,"note":null}},
        {"type":"Feature","geometry":{"type":"Point","coordinates":[14.123456789,41.987654321]},
         "properties":{"kind":"procedureFix","ident":"F","label":"FIX"}}]})").as_object();
    // Numbers are rounded to five decimals: 14.123456789 becomes 14.12346, written 1.412346E1, and
    // 123.4567891 becomes 123.45679. Whole numbers come out as doubles too, so 1 is 1E0. The leg
    // loses ident, label and the null note, while the fix keeps its label.
    EXPECT_EQ(JsonText::serializeStd(*Terrain3d::slimProcedures(in)),
              R"({"type":"FeatureCollection","features":[)"
              R"({"type":"Feature","geometry":{"type":"LineString","coordinates":[[1.412346E1,4.198765E1],[1E0,2E0]]},"properties":{"kind":"procedureLeg","fromAltM":1.2345679E2}},)"
              R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1.412346E1,4.198765E1]},"properties":{"kind":"procedureFix","label":"FIX"}}]})");
}

TEST(Terrain3dBridge, NothingBeforeReadyThenReplayAndOnlyChanges)
{
    Terrain3dInputs start;
    start.followId = QStringLiteral("h'1");
    start.flat = true;
    TerrainRig rig(start);
    // Both calls come before "ready" but end differently. The pause is remembered and closes the
    // first replay script; the camera move appears in none of the three scripts, so it is not kept
    // for later.
    rig.bridge->setPaused(true);
    rig.bridge->setCamera({40.5, 14.25}, 9);
    EXPECT_TRUE(rig.scripts.isEmpty());

    rig.bridge->onMessage(QStringLiteral(R"({"type":"ready"})"));
    ASSERT_EQ(rig.scripts.size(), 3);
    // The replay puts the inputs into one script in a fixed order, with empty values for those not
    // set. Following and flat mode come after it as scripts of their own.
    EXPECT_EQ(rig.scripts[0], QStringLiteral("window.setKml({});window.setFeatures({});window.setPlanning(false);window.setProcedures(null);"
                                             "window.setHelis([]);window.setPads([]);window.setPaused(true);"));
    // The apostrophe in h'1 is dropped from the id, not escaped.
    EXPECT_EQ(rig.scripts[1], QStringLiteral("window.followHeli(\"h1\");"));
    EXPECT_EQ(rig.scripts[2], QStringLiteral("window.setFlat(true);"));
    rig.scripts.clear();

    Terrain3dInputs next = rig.bridge->inputs();
    rig.bridge->update(next);
    EXPECT_TRUE(rig.scripts.isEmpty()); // nothing changed, nothing sent
    next.kml = terrainParse(R"({"type":"FeatureCollection","features":[]})").as_object();
    next.pads = JsonArray{JsonArray{40.1, 14.2}};
    next.planning = true;
    next.day = false;
    rig.bridge->update(next);
    // Each changed input is a script of its own, except that planning and procedures travel
    // together: switching planning sends the procedures again although they are still null. Pads
    // come before planning here, the reverse of the replay, so the two orders must be checked
    // separately.
    EXPECT_EQ(rig.scripts, (QStringList{QStringLiteral(R"(window.setKml({"type":"FeatureCollection","features":[]});)"),
                                        QStringLiteral("window.setPads([[4.01E1,1.42E1]]);"), QStringLiteral("window.setPlanning(true);window.setProcedures(null);"),
                                        QStringLiteral("window.setDay(false);")}));
    rig.scripts.clear();
    rig.bridge->setCamera({40.5, 14.25}, 9);
    // Once the page is ready a camera move goes out at once, with plain decimals and not the
    // exponent form of the JSON payloads.
    EXPECT_EQ(rig.scripts, (QStringList{QStringLiteral("window.setCamera(40.5,14.25,9);")}));

    // A style swap makes the page ready again: everything is replayed.
    rig.scripts.clear();
    rig.bridge->onMessage(QStringLiteral(R"({"type":"ready"})"));
    EXPECT_TRUE(rig.scripts.front().startsWith(QStringLiteral(R"(window.setKml({"type":"FeatureCollection","features":[]});)")));
}

TEST(Terrain3dBridge, MessagesReachTheirHandlers)
{
    TerrainRig rig;
    // No "ready" is sent first, so this also shows that the page's messages are handled before it.
    for (const char* message : {R"({"type":"here","lat":40.5,"lon":14.25,"ground":null})",
                                R"({"type":"here","lat":40.5,"lon":14.25,"ground":120.5,"x":10,"y":20})",
                                R"({"type":"tap","kind":"base","id":"b1","lat":1,"lon":2})",
                                R"({"type":"follow"})",
                                R"({"type":"camera","lat":1,"lon":2,"zoom":7.5,"bearing":0,"pitch":30})",
                                R"({"type":"unknown"})",
                                R"([1,2])",
                                R"({"type":"tap","kind":5,"id":"b1","lat":1,"lon":2})",
                                R"({"type":"camera","lat":"1","lon":2,"zoom":7.5,"bearing":0,"pitch":30})",
                                "not json",
                                R"({"type":"blank"})"})
        rig.bridge->onMessage(QString::fromUtf8(message));
    // Five of the eleven messages become events. A null ground gives "none", a missing x and y
    // give 0,0, and a missing id gives an empty one.
    EXPECT_EQ(rig.events, (QStringList{"here 40.5,14.25 none 0,0", "here 40.5,14.25 120.5 10,20", "tap base b1", "follow ''", "camera 7.5"}));
    // Six messages cause no event, yet only three lines are logged; the other three leave no trace
    // in either list. The test fixes the number of lines and their prefix, not which message
    // caused which.
    ASSERT_EQ(rig.log.size(), 3);
    for (const QString& line : rig.log) EXPECT_TRUE(line.startsWith(QStringLiteral("3D page message: "))) << line.toStdString();
}
