// Flight procedures on the operational map: the phase shown (departures on the ground, the
// others when arrivals are chosen), the switch, the list worked out again only after a store
// change, and a tapped procedure opening its page.
#include "service_test_support.h"
#include "shell_test_support.h"
#include "ui/map/map_procedure_state.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/map_pick_state.h"
#include "ui/map/pick_on_map.h"
#include "ui/map/procedure_layers.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/terrain3d_view.h"
#include "services/platform/plugin_registry.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"
#include "helpers/script_web_views.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// A fixed start for the fixture's manual clock, in milliseconds since the epoch; the screen gets
// that clock through its options.
constexpr std::int64_t mapProcNoon = 1714559400000;

// Turns latitude and longitude pairs into the stored form of fixes, each 1000 ft lower than the
// one before: three points come out at 3000, 2000 and 1000 ft. A fourth would be at 0, so keep the
// lists short.
JsonArray mapProcFixes(std::initializer_list<std::pair<double, double>> points)
{
    JsonArray out;
    int altitude = 3000;
    for (const auto& [lat, lon] : points) {
        ProcFix f;
        f.lat = lat;
        f.lon = lon;
        f.altFt = altitude;
        altitude -= 1000;
        out.push_back(f.toJson());
    }
    return out;
}

class MapProceduresTest : public ::testing::Test {
protected:
    // The store is filled before open() builds the screen. The tests tell the procedures apart by
    // points that belong to one of them: 40.9,15.05 is in the departure alone and 40.8,14.9 in the
    // approach alone. The point 40.74,15.05 is in both, so it would prove nothing.
    void SetUp() override
    {
        store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")}, QStringLiteral("Anna"));
        store.repo->setUser(QStringLiteral("u1"));
        Repo& r = *store.repo;
        r.patch("procedure", "procedure:dep", {{"kind", "departure"}, {"ident", "LIXA"}, {"name", "North"},
                                               {"fixes", mapProcFixes({{40.74, 15.05}, {40.90, 15.05}})}});
        r.patch("procedure", "procedure:app", {{"kind", "approach"}, {"ident", "LIXA"}, {"name", "RNP"},
                                               {"lat", 40.7375}, {"lon", 15.0535}, {"sectorFrom", 200}, {"sectorTo", 260},
                                               {"fixes", mapProcFixes({{40.80, 14.90}, {40.76, 15.0}, {40.74, 15.05}})}});
        r.patch("procedure", "procedure:pins", {{"kind", "heliportPins"}, {"ident", "HPX"}, {"lat", 41.9}, {"lon", 12.5},
                                                {"fixes", mapProcFixes({{41.9, 12.5}})}});
    }

    // Puts the map at the root of a page stack, since a tapped procedure opens as a second page on
    // it. The layout has no margins, so the map gets the window's full size and the geometry
    // checks can count from its edges. The window owns the stack once it is in the layout; the two
    // raw pointers only borrow.
    MapScreen* open()
    {
        window = UiTest::shownWindow(1100, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new PageStack;
        MapScreenOptions options;
        options.clock = &clock;
        // Tiles come back as empty bytes and the fleet as an empty list, so the screen runs
        // without a network and no aircraft is drawn among the procedures.
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        map = new MapScreen(*store.repo, std::move(options));
        stack->setRoot(map);
        layout->addWidget(stack);
        pump(10);
        return map;
    }
    // The procedure lines' points, as latitude,longitude texts.
    QStringList linePoints() const
    {
        // The numbers are written in the short form of QString::arg, which drops trailing zeros:
        // the fix given as 40.90 is found as "40.9,15.05". Expected texts have to be written the
        // same way.
        QStringList out;
        for (const MapLayer& l : map->mapView()->layers())
            if (l.key == u"procedure-lines")
                for (const MapPolyline& line : l.lines)
                    for (const GeoPoint& p : line.points) out << QStringLiteral("%1,%2").arg(p.lat).arg(p.lon);
        return out;
    }
    // Gives null when no layer holds the key, which is how the tests show that a pin is absent.
    // The result points into a layer's marker list, so look the marker up again once the layers
    // may have been rebuilt.
    const MapMarker* marker(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == key) return &m;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the window and the widgets in it go before the
    // store and the clock they refer to. Keep the window declared after both.
    ServiceTest::ManualClock clock{mapProcNoon};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    MapScreen* map = nullptr;
};

} // namespace

TEST_F(MapProceduresTest, OnTheGroundTheDeparturesShowAndChosenArrivalsShowTheRest)
{
    open();
    MapProcedureLayers* procedures = MapProcedureLayers::of(map, *store.repo);
    EXPECT_EQ(procedures->shown(), ProcedureShow::departure) << "no flight recorded: on the ground";
    QStringList points = linePoints();
    EXPECT_TRUE(points.contains("40.9,15.05")) << points.join(' ').toStdString();
    EXPECT_FALSE(points.contains("40.8,14.9")) << "the approach waits for the arrival phase";
    EXPECT_EQ(marker("procedure-pin-procedure:pins"), nullptr);

    procedures->setMode(ProcedureMode::arrival);
    // The layers are read straight after this call with no pump between, so the rebuild is asked
    // for directly.
    map->rebuild();
    points = linePoints();
    EXPECT_TRUE(points.contains("40.8,14.9"));
    EXPECT_FALSE(points.contains("40.9,15.05"));
    const MapMarker* pin = marker("procedure-pin-procedure:pins");
    ASSERT_NE(pin, nullptr);
    // Seen on the map: the approach's sector and legs in the procedure green.
    map->mapView()->moveTo({40.77, 15.0}, 11);
    pump(10);
    const QImage look = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    look.save(UiTest::screenshotDir() + "/map_procedures_arrival.png");
    int green = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) {
            // Counts pixels whose three channels each lie less than 20 from the green 7C F7 A6:
            // red 105 to 143, green 228 and up, blue 147 to 185. The margin admits slightly
            // blended edges, and the floor of 200 pixels keeps a few stray matches from passing.
            const QColor c = look.pixelColor(x, y);
            green += std::abs(c.red() - 0x7C) < 20 && std::abs(c.green() - 0xF7) < 20 && std::abs(c.blue() - 0xA6) < 20;
        }
    EXPECT_GT(green, 200);

    // The map's list is worked out again only after the store changed.
    const int before = procedures->refreshes();
    map->rebuild();
    EXPECT_EQ(procedures->refreshes(), before);
    // Only the name changes and no line moves, yet the store change must still cause exactly one
    // refresh. The pump lets the notice arrive first.
    store.repo->patch("procedure", "procedure:app", {{"name", "RNP 2"}});
    pump(10);
    EXPECT_EQ(procedures->refreshes(), before + 1);

    // A tapped pin opens the procedure's page.
    pin = marker("procedure-pin-procedure:pins");
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(pin->onTap);
    pin->onTap();
    pump(10);
    ASSERT_EQ(stack->depth(), 2);
    EXPECT_EQ(stack->top()->objectName(), "procedure-view");
    window->grab().save(UiTest::screenshotDir() + "/map_procedure_page.png");
    // Back to the map alone, so the last part acts on the root page again.
    popPage(stack->top());
    pump(10);

    // The procedures button takes them all off the map.
    map->procedures().setShown(false);
    pump(10);
    EXPECT_TRUE(linePoints().isEmpty());
    EXPECT_EQ(marker("procedure-pin-procedure:pins"), nullptr);
}

TEST_F(MapProceduresTest, ThePhaseChooserSwitchesThePhaseAndHidesWhilePlanningOrPicking)
{
    open();
    auto* chooser = map->findChild<QWidget*>(QStringLiteral("procedure-phase"));
    ASSERT_TRUE(chooser);
    auto* automatic = chooser->findChild<QPushButton*>(QStringLiteral("procedure-phase-auto"));
    ASSERT_TRUE(automatic);
    // The automatic button names the phase it has worked out while it is in force; once a phase is
    // chosen by hand it reads plain "Auto", as checked below.
    EXPECT_EQ(automatic->text(), QStringLiteral("Auto: departure"));
    EXPECT_TRUE(automatic->isChecked());
    // Wide: centred between 70 from the left and 250 from the right, 12 above the foot.
    EXPECT_EQ(chooser->geometry().bottom() + 1, map->height() - 12);
    EXPECT_NEAR(chooser->geometry().center().x(), 70 + (map->width() - 320) / 2, 1);

    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("procedure-phase-arrival")), Qt::LeftButton);
    pump(10);
    EXPECT_TRUE(linePoints().contains("40.8,14.9"));
    EXPECT_FALSE(linePoints().contains("40.9,15.05"));
    // The click makes the map build its controls again, so the earlier chooser pointer must not be
    // used any more.
    chooser = map->findChild<QWidget*>(QStringLiteral("procedure-phase"));
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->findChild<QPushButton*>(QStringLiteral("procedure-phase-arrival"))->isChecked());
    EXPECT_EQ(chooser->findChild<QPushButton*>(QStringLiteral("procedure-phase-auto"))->text(), QStringLiteral("Auto"));
    map->mapView()->moveTo({40.77, 15.0}, 11);
    pump(10);
    const QImage look = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    look.save(UiTest::screenshotDir() + "/map_procedure_phase.png");
    // The chosen segment in the procedure green with dark text (the controls were built again).
    chooser = map->findChild<QWidget*>(QStringLiteral("procedure-phase"));
    ASSERT_TRUE(chooser);
    // The button's geometry is relative to the chooser; adding the chooser's position brings it
    // into the map's coordinates, which are then used directly as pixels of the grabbed image.
    // That needs a device pixel ratio of 1.
    const QRect segment = chooser->findChild<QPushButton*>(QStringLiteral("procedure-phase-arrival"))->geometry().translated(chooser->pos());
    // Four pixels in from the left edge at mid height, to read the plain fill and not the label.
    const QColor fill = look.pixelColor(segment.left() + 4, segment.center().y());
    EXPECT_NEAR(fill.green(), 0xF7, 12);
    EXPECT_NEAR(fill.red(), 0x7C, 12);
    // Its label is set in the heavier weight and fits whole; its corners are round.
    const auto* arrival = chooser->findChild<QPushButton*>(QStringLiteral("procedure-phase-arrival"));
    EXPECT_TRUE(arrival->font().bold());
    // The 24 is room for padding and the gap beside the icon, on top of the text's width in the
    // button's own font.
    EXPECT_GE(arrival->width(), QFontMetrics(arrival->font()).horizontalAdvance(arrival->text()) + arrival->iconSize().width() + 24);
    // One pixel in from the corner lies outside a rounded shape, so the darker background shows
    // there; a square corner would have the fill's green, near F7.
    const QColor corner = look.pixelColor(segment.left() + 1, segment.top() + 1);
    EXPECT_LT(corner.green(), 0xC0) << "a square corner of the chosen segment";

    map->plan()->startPlanning();
    pump(10);
    EXPECT_FALSE(map->findChild<QWidget*>(QStringLiteral("procedure-phase"))) << "not while planning";
    map->plan()->stop();
    pump(10);
    ASSERT_TRUE(map->findChild<QWidget*>(QStringLiteral("procedure-phase")));

    // A pick hides the procedures and the chooser; they come back after it.
    MapPick::of(*store.repo).addHost();
    // The outer optional tells whether the awaited pick has returned, the inner one whether it
    // gave a place.
    std::optional<std::optional<PickedPlace>> got;
    // The coroutine stays suspended after this statement while the lambda object is gone, so it
    // takes the store and the result as parameters; captures would dangle.
    [](Repo& r, std::optional<std::optional<PickedPlace>>& out) -> QCoro::Task<> {
        out = co_await MapPick::place(nullptr, r, QStringLiteral("Where?"), std::nullopt);
    }(*store.repo, got);
    pump(10);
    EXPECT_TRUE(map->servedPick());
    EXPECT_TRUE(linePoints().isEmpty());
    EXPECT_FALSE(map->findChild<QWidget*>(QStringLiteral("procedure-phase")));
    // This ends the pick with no place and lets the waiting coroutine finish while the local it
    // writes to still exists. The host is removed after that.
    MapPick::of(*store.repo).finish(std::nullopt);
    MapPick::of(*store.repo).removeHost();
    pump(10);
    // The arrival phase chosen before the pick is still in force after it.
    EXPECT_TRUE(linePoints().contains("40.8,14.9"));
    EXPECT_TRUE(map->findChild<QWidget*>(QStringLiteral("procedure-phase")));
}

TEST_F(MapProceduresTest, TheThreeDViewGetsTheShownPhaseOpensATappedProcedureAndPicksOnTaps)
{
    // A local of the test body, which ends before the fixture's window does; that is why the
    // window is reset by hand at the end, and the store's pointer to these views cleared after it.
    ScriptRecordingViews views;
    Terrain3dView::setWebViews(*store.repo, &views);
    open();
    auto* button3d = map->findChild<QAbstractButton*>(QStringLiteral("map-3d-button"));
    ASSERT_TRUE(button3d);
    QTest::mouseClick(button3d, Qt::LeftButton);
    pump(5);
    ASSERT_TRUE(map->findChild<Terrain3dView*>());
    // The test plays the page's part: it reports ready, and the scripts sent to the page are then
    // read from the recorder.
    views.spec.onMessage(QStringLiteral(R"({"type":"ready"})"));
    ASSERT_FALSE(views.scripts.isEmpty());
    // Ids are matched as plain text with no space after the colon, so these checks rely on compact
    // JSON.
    EXPECT_TRUE(views.scripts.join(' ').contains(QStringLiteral(R"("procedureId":"procedure:dep")"))) << "departures on the ground";
    EXPECT_FALSE(views.scripts.join(' ').contains(QStringLiteral(R"("procedureId":"procedure:app")")));

    // Emptied so that the next checks see just what the phase switch sends.
    views.scripts.clear();
    auto* chooser = map->findChild<QWidget*>(QStringLiteral("procedure-phase"));
    ASSERT_TRUE(chooser);
    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("procedure-phase-arrival")), Qt::LeftButton);
    pump(10);
    const QString arrival = views.scripts.join(' ');
    EXPECT_TRUE(arrival.contains(QStringLiteral("window.setProcedures(")));
    EXPECT_TRUE(arrival.contains(QStringLiteral(R"("procedureId":"procedure:app")")));

    // A tapped procedure opens its page.
    views.spec.onMessage(QStringLiteral(R"({"type":"tap","kind":"procedure","id":"procedure:app","lat":40.8,"lon":14.9})"));
    pump(10);
    ASSERT_EQ(stack->depth(), 2);
    EXPECT_EQ(stack->top()->objectName(), "procedure-view");
    popPage(stack->top());
    pump(10);

    // While a pick is served the page has no procedures and its taps pick.
    MapPick::of(*store.repo).addHost();
    std::optional<std::optional<PickedPlace>> got;
    [](Repo& r, std::optional<std::optional<PickedPlace>>& out) -> QCoro::Task<> {
        out = co_await MapPick::place(nullptr, r, QStringLiteral("Where?"), std::nullopt);
    }(*store.repo, got);
    // Cleared before the pump, because the scripts that answer the pick are sent while it runs.
    views.scripts.clear();
    pump(10);
    EXPECT_TRUE(views.scripts.join(' ').contains(QStringLiteral("window.setProcedures(null)")));
    EXPECT_TRUE(views.scripts.join(' ').contains(QStringLiteral("window.setPlanning(true)")));
    // During a pick the page is in planning mode, so its tap arrives as planTap and sets the
    // pick's point; no page is opened.
    views.spec.onMessage(QStringLiteral(R"({"type":"planTap","lat":40.71,"lon":15.02})"));
    pump(5);
    ASSERT_TRUE(map->pickState()->point());
    EXPECT_NEAR(map->pickState()->point()->lat, 40.71, 1e-9);
    MapPick::of(*store.repo).finish(std::nullopt);
    MapPick::of(*store.repo).removeHost();
    pump(10);
    // The 3D view goes while the recorder is still alive, and only then is the recorder taken from
    // the store.
    window.reset();
    Terrain3dView::setWebViews(*store.repo, nullptr);
}
