// KML routes ("A ⇆ B [n ft]" lines), their keys and GeoJSON, the company waypoints with their
// colours, reading the shipped files once, and the LID presets of settings and activities.
#include "service_test_support.h"
#include "shell_test_support.h"
#include "ui/map/kml/kml_assets.h"
#include "ui/map/lid_presets.h"
#include "ui/widgets/map_view.h"

#include <QPainter>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using ServiceTest::finish;
using ServiceTest::spinUntil;

namespace {

// The id serves both as the source's id and as the name parseKml falls back on when the document
// has none of its own. Route keys begin with that file name, so the choice shows up in them.
KmlSource kmlRoutesSource(const QString& id, const QString& body)
{
    return {id, parseKml(QStringLiteral("<kml>") + body + QStringLiteral("</kml>"), id)};
}

// Coordinates are in KML order, longitude before latitude. Both texts go in through one arg call,
// so a percent sign in the name is not taken for a second placeholder. The name is not escaped and
// must be valid inside XML.
QString kmlRoutesLine(const QString& name, const QString& coordinates = QStringLiteral("14.26806,40.85234 14.3,40.9"))
{
    return QStringLiteral("<Placemark><name>%1</name><LineString><coordinates>%2</coordinates></LineString></Placemark>")
        .arg(name, coordinates);
}

} // namespace

TEST(KmlRoutes, NamesGiveEndsAndAltitude)
{
    struct Case {
        const char* placemark;
        const char* name; // "" for no route
        const char* from;
        const char* to;
        std::optional<int> altFt;
    };
    // In the first row the bracket gives 2000 and leaves the name, and "lirq(note)" gives LIRQ,
    // cut at the parenthesis and upper-cased. Spacing around the arrow and inside the bracket does
    // not matter. A bracket in metres is no altitude: it stays in the name. Without the arrow, or
    // with nothing before it, there is no route.
    const std::vector<Case> cases{
        {"LIRN Capodichino ⇆ lirq(note) [ 2000 ft ]", "LIRN Capodichino ⇆ lirq(note)", "LIRN", "LIRQ", 2000},
        {"LIRN ⇆ LIRI", "LIRN ⇆ LIRI", "LIRN", "LIRI", std::nullopt},
        {"LIRN⇆LIRI[900ft]", "LIRN ⇆ LIRI", "LIRN", "LIRI", 900},
        {"LIRN ⇆ LIRI base [600 m]", "LIRN ⇆ LIRI base [600 m]", "LIRN", "LIRI", std::nullopt},
        {"LIRN - LIRI", "", "", "", std::nullopt},
        {"⇆ LIRI", "", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto routes = kmlRoutes({kmlRoutesSource(QStringLiteral("s"), kmlRoutesLine(QString::fromUtf8(c.placemark)))});
        // An empty expected name means the placemark must give no route, and the loop moves on
        // before routes[0] is touched.
        if (!*c.name) {
            EXPECT_TRUE(routes.empty()) << c.placemark;
            continue;
        }
        ASSERT_EQ(routes.size(), 1u) << c.placemark;
        EXPECT_EQ(routes[0].name, QString::fromUtf8(c.name));
        EXPECT_EQ(routes[0].fromIdent, QString::fromUtf8(c.from));
        EXPECT_EQ(routes[0].toIdent, QString::fromUtf8(c.to));
        EXPECT_EQ(routes[0].altFt, c.altFt) << c.placemark;
    }
}

TEST(KmlRoutes, OnlyLinesCountAndKeysDeduplicate)
{
    // The names of the point and the polygon have the right form, so it is their geometry alone
    // that keeps them out. The third placemark holds three lines under one name and may give a
    // route for each.
    const QString body = QStringLiteral(
        "<Document><name>Routes</name>"
        "<Placemark><name>A ⇆ B</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
        "<Placemark><name>C ⇆ D</name><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
        "<Folder><Placemark><name>E ⇆ F</name><MultiGeometry>"
        "<LineString><coordinates>14.26806,40.85234 14.3,40.9</coordinates></LineString>"
        "<LineString><coordinates>14.268061,40.852341 15,41</coordinates></LineString>"
        "<LineString><coordinates>14.5,40.5 15,41</coordinates></LineString>"
        "<Point><coordinates>1,1</coordinates></Point></MultiGeometry></Placemark></Folder>"
        "<Placemark><name>B ⇆ A</name><LineString><coordinates>1,1 2,2</coordinates></LineString></Placemark>"
        "</Document>");
    // The first source has a document named Routes, and its keys begin with that rather than with
    // "one". The second has no document, so its keys begin with its id, "two".
    const auto routes = kmlRoutes({kmlRoutesSource(QStringLiteral("one"), body),
                                   kmlRoutesSource(QStringLiteral("two"), kmlRoutesLine(QStringLiteral("E ⇆ F")))});
    // A key is file name, route name and start, with latitude first. 40.85234 and 40.852341 both
    // become 40.8523, and 14.26806 and 14.268061 both become 14.2681, so those two lines share a
    // key although they end in different places.
    QStringList keys;
    for (const KmlRoute& r : routes) keys << r.key();
    // Sorted by name; the second line of E ⇆ F starts at the same place to four decimals and
    // goes; the same route in another file stays, its key differing by the file's name.
    EXPECT_EQ(keys, (QStringList{"Routes|B ⇆ A|1.0000,1.0000", "Routes|E ⇆ F|40.8523,14.2681", "Routes|E ⇆ F|40.5000,14.5000",
                                 "two|E ⇆ F|40.8523,14.2681"}));
}

TEST(KmlRoutes, GeoJsonForTheThreeDView)
{
    // Points are held as latitude and longitude, while GeoJSON wants longitude first, so {40, 14}
    // must come out as [14, 40].
    KmlRoute high{QStringLiteral("A ⇆ B"), QStringLiteral("A"), QStringLiteral("B"), 1000, {{40, 14}, {41, 15}}, QStringLiteral("s")};
    KmlRoute flat = high;
    flat.altFt.reset();
    const JsonObject json = kmlRoutesGeoJson({high, flat});
    // The whole text is compared, so the order of the properties and the way numbers are written
    // count as well. 1000 ft times 0.3048 is 304.8, written 3.048E2. Without an altitude altM is
    // left out, not written as null.
    EXPECT_EQ(JsonText::serializeStd(json),
              R"({"type":"FeatureCollection","features":[)"
              R"({"type":"Feature","properties":{"kind":"kmlRoute","name":"A ⇆ B","color":"#ff2bd6","width":3,"altM":3.048E2},"geometry":{"type":"LineString","coordinates":[[1.4E1,4E1],[1.5E1,4.1E1]]}},)"
              R"({"type":"Feature","properties":{"kind":"kmlRoute","name":"A ⇆ B","color":"#ff2bd6","width":3},"geometry":{"type":"LineString","coordinates":[[1.4E1,4E1],[1.5E1,4.1E1]]}}]})");
    // Metres unrounded, to the last digit of the product.
    high.altFt = 1500;
    const Json altM = kmlRoutesGeoJson({high}).at("features").as_array()[0].at("properties").at("altM");
    // Compared exactly and not within a tolerance, so rounding 457.2 anywhere on the way would
    // fail.
    EXPECT_EQ(altM.as_double(), 1500 * 0.3048);
    // With no routes the result is still a full collection, holding an empty list.
    EXPECT_EQ(JsonText::serializeStd(kmlRoutesGeoJson({})), R"({"type":"FeatureCollection","features":[]})");
}

TEST(KmlRouteLayers, HalosUnderEveryLineAndLabelsAtTheMiddlePoint)
{
    const KmlRoute two{QStringLiteral("LIRN ⇆ LIRI"), QStringLiteral("LIRN"), QStringLiteral("LIRI"), 1500,
                       {{40.80, 14.10}, {40.90, 14.40}}, QStringLiteral("s")};
    // Five points and no altitude, against two points and an altitude in the other route: this
    // covers both the choice of the middle point and both forms of the label.
    const KmlRoute five{QStringLiteral("A ⇆ B"), QStringLiteral("A"), QStringLiteral("B"), std::nullopt,
                        {{40.70, 14.20}, {40.75, 14.25}, {40.85, 14.30}, {40.95, 14.35}, {41.0, 14.4}}, QStringLiteral("s")};
    const QList<MapLayer> layers = kmlRouteLayers({two, five});
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0].key, QStringLiteral("kml-routes"));
    // Both halos come before both lines, so that where the routes cross no halo covers a line.
    ASSERT_EQ(layers[0].lines.size(), 4);
    // The first two entries are the halos, wide and faint, and the last two are the lines
    // themselves, narrow and opaque.
    for (int i = 0; i < 4; ++i) {
        const MapPolyline& l = layers[0].lines[i];
        EXPECT_EQ(l.colour.rgb(), QColor(0xFF, 0x2B, 0xD6).rgb()) << i;
        EXPECT_EQ(l.width, i < 2 ? 9 : 2.6) << i;
        // QColor stores alpha in whole steps, so 0.22 need not come back exactly: in steps of
        // 1/255 it would be 56/255, about 0.2196. That is why a small tolerance is allowed.
        EXPECT_NEAR(l.colour.alphaF(), i < 2 ? 0.22 : 1.0, 0.005) << i;
        EXPECT_TRUE(l.dashes.isEmpty());
    }
    // The order within each pair is the order of the routes, so entry 0 is the halo of the first
    // route and entry 3 the line of the second.
    EXPECT_EQ(layers[0].lines[0].points, two.points);
    EXPECT_EQ(layers[0].lines[3].points, five.points);
    EXPECT_TRUE(layers[0].markers.isEmpty());

    const MapLayer& names = layers[1];
    EXPECT_EQ(names.minZoom, 9);
    ASSERT_EQ(names.markers.size(), 2);
    // The label sits on the point at half the count, rounded down: index 1 of two points and index
    // 2 of five. It is a point of the route, not a place measured along its length.
    EXPECT_EQ(names.markers[0].point, two.points[1]);
    EXPECT_EQ(names.markers[1].point, five.points[2]);
    EXPECT_EQ(names.markers[0].size, QSizeF(170, 20));
    // The labels have no tap handler.
    EXPECT_FALSE(names.markers[0].onTap);
    EXPECT_EQ(kmlRouteLabel(two), QStringLiteral("LIRN ⇆ LIRI  1500 ft"));
    EXPECT_EQ(kmlRouteLabel(five), QStringLiteral("A ⇆ B"));

    // No routes: two empty layers.
    const QList<MapLayer> none = kmlRouteLayers({});
    ASSERT_EQ(none.size(), 2);
    EXPECT_TRUE(none[0].lines.isEmpty());
    EXPECT_TRUE(none[1].markers.isEmpty());
}

TEST(KmlRouteLayers, LabelsShowFromZoomNineAsTheCameraMoves)
{
    const KmlRoute route{QStringLiteral("LIRN ⇆ LIRI"), QStringLiteral("LIRN"), QStringLiteral("LIRI"), 1500,
                         {{40.80, 14.10}, {40.85, 14.25}, {40.90, 14.40}}, QStringLiteral("s")};
    MapView view;
    view.resize(400, 300);
    view.setBackground(Qt::white);
    view.setLayers(kmlRouteLayers({route}));
    // Draws the map at the given zoom and counts dark pixels in the middle of the picture. The
    // camera is centred on the route's middle point, where the label sits, and the band of 160 by
    // 20 pixels lies around that centre at (200, 150).
    const auto navyPixels = [&](double zoom) {
        view.setCamera({route.points[1], zoom});
        QImage image(view.size(), QImage::Format_RGB32);
        QPainter p(&image);
        view.render(p);
        // The painter has to finish before the picture's pixels are read.
        p.end();
        int n = 0;
        for (int y = 140; y < 160; ++y)
            for (int x = 120; x < 280; ++x) {
                // These limits let dark label pixels through but not the white background or the
                // route's pink line, whose red is 255.
                const QColor c = image.pixelColor(x, y);
                if (c.red() < 60 && c.green() < 60 && c.blue() < 80) ++n;
            }
        return n;
    };
    // The limit itself belongs to the visible side: 8.99 shows nothing and 9 shows the label.
    // Going back to 8.5 on the same view, with no new layers set, checks that the label also
    // disappears again.
    EXPECT_EQ(navyPixels(8.99), 0);
    EXPECT_GT(navyPixels(9), 200);
    EXPECT_EQ(navyPixels(8.5), 0);
}

// Leading blanks are skipped, and the word ends at a blank, a round bracket or a square one. Empty
// text gives an empty ident.
TEST(KmlRoutes, IdentIsTheFirstWordUpperCased)
{
    for (const auto& [text, ident] : std::vector<std::pair<const char*, const char*>>{
             {"  lirn Capodichino", "LIRN"}, {"lirq(note)", "LIRQ"}, {"Base[1]", "BASE"}, {"x", "X"}, {"", ""}})
        EXPECT_EQ(identOf(QString::fromUtf8(text)), QString::fromUtf8(ident)) << text;
}

TEST(CompanyWaypoints, PointsWithNamesAndTheirColours)
{
    // One placemark for each case: a colour from a shared style, a colour in the icon's address
    // against one in its own style, a blank name, and no style at all. The blank name gives no
    // waypoint, so three of the four remain.
    const QString body = QStringLiteral(
        "<Document><name>W</name><Style id=\"blue\"><IconStyle><color>ffff0000</color></IconStyle></Style>"
        "<Folder><name>Campania</name>"
        "<Placemark><name> zeta </name><styleUrl>#blue</styleUrl><Point><coordinates>14,40</coordinates></Point></Placemark>"
        "<Placemark><name>Alpha</name><Style><IconStyle><color>ffff0000</color><Icon><href>p.png?color=00ff00</href></Icon></IconStyle></Style>"
        "<MultiGeometry><Point><coordinates>15,41</coordinates></Point><LineString><coordinates>1,1 2,2</coordinates></LineString></MultiGeometry></Placemark>"
        "<Placemark><name>  </name><Point><coordinates>16,42</coordinates></Point></Placemark>"
        "<Placemark><name>beta</name><Point><coordinates>17,43</coordinates></Point></Placemark>"
        "</Folder></Document>");
    const auto waypoints = companyWaypoints({kmlRoutesSource(QStringLiteral("src"), body)});
    ASSERT_EQ(waypoints.size(), 3u);
    // Sorting uses the trimmed name. With its leading blank kept, " zeta " would come first and
    // not last.
    EXPECT_EQ(waypoints[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(waypoints[0].color, 0xFF00FF00u); // the address's colour before the style's
    // Latitude comes first here, while the file has 15,41. The line beside the point in the
    // multi-geometry adds no waypoint of its own.
    EXPECT_EQ(waypoints[0].point, (GeoPoint{41, 15}));
    EXPECT_EQ(waypoints[0].folder, QStringLiteral("Campania"));
    // The group joins the source's id with the folder's path: 0 is the document and 0/0 the first
    // folder in it.
    EXPECT_EQ(waypoints[0].group, QStringLiteral("src|0/0"));
    EXPECT_EQ(waypoints[1].name, QStringLiteral("beta"));
    EXPECT_EQ(waypoints[1].color, companyWaypointDefaultColor);
    EXPECT_EQ(waypoints[2].name, QStringLiteral("zeta"));
    // KML writes colours as alpha, blue, green, red, so ffff0000 is opaque blue and not red.
    EXPECT_EQ(waypoints[2].color, qRgb(0, 0, 255));
}

TEST(KmlAssets, ReadOnceSharedAndRetriedWhenEmpty)
{
    const auto dir = makeTestDir();
    const QString good = dir->filePath(QStringLiteral("good.kml"));
    writeFileBytes(good, "<kml><Document><name>Good</name>"
                         "<Placemark><name>A ⇆ B</name><LineString><coordinates>1,1 2,2</coordinates></LineString></Placemark>"
                         "</Document></kml>");
    const QString bad = dir->filePath(QStringLiteral("bad.kml"));
    writeFileBytes(bad, "<gpx/>");
    // The loader's callback holds a reference to this list, so the list is declared first and
    // outlives the loader.
    QStringList log;
    // The table mixes a good file listed twice, a path where nothing was written, and a file that
    // is XML but not KML. One bad entry must not stop the ones after it.
    KmlAssetLoader loader({{"a", good}, {"b", dir->filePath(QStringLiteral("missing.kml"))}, {"c", bad}, {"d", good}},
                          [&log](const QString& line) { log << line; });
    // Two loads are asked for before either is waited on, and both must be served by the same
    // read. reads() counts passes over the whole table, not files: four entries still make 1.
    auto first = finish(loader.load());
    auto second = finish(loader.load());
    ASSERT_TRUE(spinUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(loader.reads(), 1);
    ASSERT_EQ(first->get().size(), 2u);
    // The files that could be read keep the order of the table, and the others leave no gap or
    // empty entry behind.
    EXPECT_EQ(first->get()[0].id, QStringLiteral("a"));
    EXPECT_EQ(first->get()[1].id, QStringLiteral("d"));
    EXPECT_EQ(second->get().size(), 2u);
    ASSERT_EQ(log.size(), 2);
    // Only the beginning is compared, up to the reason. For the file that is XML but not KML the
    // reason is the reader's own text, so there the whole line is checked.
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("KML ") + dir->filePath(QStringLiteral("missing.kml")) + QStringLiteral(" not loaded: ")));
    EXPECT_EQ(log[1], QStringLiteral("KML ") + bad + QStringLiteral(" not loaded: KmlException: Not a KML file"));
    // The same file twice: one route, the key being the same.
    EXPECT_EQ(kmlRoutes(first->get()).size(), 1u);

    // Nothing readable: the empty result is not kept, so the next call reads again.
    KmlAssetLoader empty({{"x", bad}}, [](const QString&) {});
    auto none = finish(empty.load());
    ASSERT_TRUE(spinUntil([&] { return none->done; }));
    EXPECT_TRUE(none->get().empty());
    auto again = finish(empty.load());
    ASSERT_TRUE(spinUntil([&] { return again->done; }));
    // The first result was empty and both calls read the file, so the count is 2, where the loader
    // with usable files stayed at 1.
    EXPECT_EQ(empty.reads(), 2);
}

TEST(KmlAssets, TheShippedFilesReadWithRoutesAndWaypoints)
{
    QStringList log;
    KmlAssetLoader loader(kmlAssetTable(), [&log](const QString& line) { log << line; });
    auto done = finish(loader.load());
    ASSERT_TRUE(spinUntil([&] { return done->done; }));
    // A log line stands for a file that did not load, so the log must be empty, and its text is
    // printed when it is not.
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    // The count follows kmlAssetTable: adding or removing an entry there means changing this
    // number too.
    ASSERT_EQ(done->get().size(), 4u);
    EXPECT_FALSE(kmlRoutes(done->get()).empty());
    EXPECT_FALSE(companyWaypoints(done->get()).empty());
}

namespace {

// A store with short ways to write presets. Those of the settings go into the one settings record,
// so a second call writes the same field again, while each activity has a record of its own and an
// order.
struct LidStore : ShellTest::Store {
    void settings(const JsonArray& presets) { repo->patch(QStringLiteral("settings"), QStringLiteral("settings"), {{QStringLiteral("lidPresets"), Json(presets)}}); }
    void activity(const QString& id, const QString& name, const JsonArray& presets, int order)
    {
        repo->patch(QStringLiteral("activity"), id,
                    {{QStringLiteral("name"), toJson(name)}, {QStringLiteral("order"), Json(order)}, {QStringLiteral("lidPresets"), Json(presets)}});
    }
};

JsonObject lidPreset(const char* lid, const char* from, const char* to)
{
    return JsonObject{{"lid", lid}, {"from", from}, {"to", to}};
}

// Points share a default position, so in the tests below it is the name that tells them apart,
// unless the name is empty.
TaskPoint lidPoint(const char* name, double lat = 40, double lon = 14) { return TaskPoint{.lat = lat, .lon = lon, .name = QString::fromUtf8(name)}; }

} // namespace

TEST(LidPresets, GatheredFirstSourceWins)
{
    LidStore s;
    // The middle preset has no LID and is dropped. L2 has no ends and is kept, with an empty
    // route.
    s.settings({lidPreset("L1", "Napoli", "Salerno"), lidPreset("", "x", "y"), lidPreset("L2", "", "")});
    // A preset counts as the same when both LID and route agree. L1 from Napoli to Salerno is
    // already there from the settings and is not repeated, while L1 to Avellino differs in its
    // route and is added under the activity's name.
    s.activity(QStringLiteral("act-1"), QStringLiteral("HEMS"), {lidPreset("L1", "Napoli", "Salerno"), lidPreset("L1", "Napoli", "Avellino")}, 1);
    s.activity(QStringLiteral("act-2"), QStringLiteral("Line"), {lidPreset("L3", "A", "B")}, 2);
    QStringList got;
    for (const GatheredLidPreset& g : allLidPresets(*s.repo)) got << g.preset.lid + u'|' + g.preset.route() + u'|' + g.source;
    EXPECT_EQ(got, (QStringList{"L1|Napoli - Salerno|Global", "L2||Global", "L1|Napoli - Avellino|HEMS", "L3|A - B|Line"}));
}

TEST(LidPresets, PointTakesTheOneLidThatFits)
{
    LidStore s;
    // Two different LIDs lead to Salerno, but both presets to Avellino carry H30. The last preset
    // names its end by position, written with shortPosition so that it matches whatever form that
    // function gives.
    s.settings({lidPreset("H10", "Napoli", " salerno "), lidPreset("H20", "Caserta", "Salerno"), lidPreset("H30", "Napoli", "Avellino"),
                lidPreset("H30", "Caserta", "Avellino"), lidPreset("H40", "", TaskPoint::shortPosition({41, 15}).toUtf8().constData())});
    struct Case {
        const char* what;
        TaskPoint point;
        std::optional<TaskPoint> previous;
        const char* lid;
    };
    // A LID is set when just one remains. Salerno leaves H10 and H20, so nothing is chosen; coming
    // from "caserta", whatever the capitals, leaves H20. Coming from Roma fits neither, and the
    // point stays without a LID rather than taking a guess. Avellino has two presets but one LID,
    // which is enough.
    const std::vector<Case> cases{
        {"two LIDs to the place, no previous point", lidPoint(" SALERNO "), std::nullopt, ""},
        {"the previous point picks one", lidPoint("Salerno"), lidPoint("caserta"), "H20"},
        {"the previous point fits none", lidPoint("Salerno"), lidPoint("Roma"), ""},
        {"two presets of one LID", lidPoint("Avellino"), std::nullopt, "H30"},
        {"a place no preset flies to", lidPoint("Roma"), lidPoint("Napoli"), ""},
        {"a point without a name by its position", lidPoint("", 41, 15), std::nullopt, "H40"},
    };
    for (const Case& c : cases) EXPECT_EQ(withPresetLid(*s.repo, c.point, c.previous).lid, QString::fromUtf8(c.lid)) << c.what;
}
