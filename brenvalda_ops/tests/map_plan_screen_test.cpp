// Planning a "Fly to" on the map as a dispatcher does it: the aircraft's menu offers "Fly to…"
// only to those who may task; taps add route points (a base within reach is taken as the
// base), the plan is drawn numbered in cyan, and once sent the helicopter's current tasking is
// drawn in amber from its position.
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui_test_support.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Drives a real map screen with mouse clicks to plan and send a route for one helicopter, with the
// clock, the map tiles and the aircraft positions supplied by the test. SetUp stores the base and
// the helicopter and prepares one position report; a test then adds its person, makes that person
// the user, and calls open(). After a click, pump lets the event loop run before the result is
// read. What is drawn is checked through the marker keys, which name either the plan or the stored
// tasking.
constexpr std::int64_t planNoon = 1714559400000; // 2024-05-01T10:30:00Z

class MapPlanScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        MapTestSeed::napoliHelicopter(r);
        // The report is 20 seconds old by the test's clock, and the helicopter is also listed as
        // live. The live list writes the registration without its hyphen, "IABCD" for I-ABCD.
        AircraftFix fix;
        fix.registration = QStringLiteral("I-ABCD");
        fix.lat = 41.25;
        fix.lon = 14.85;
        fix.at = QDateTime::fromMSecsSinceEpoch(planNoon - 20'000, Qt::UTC);
        fix.source = QStringLiteral("adsb");
        positions = FleetPositions::fromJson(Json(JsonObject{{"fixes", JsonArray{fix.toJson()}}, {"live", JsonArray{"IABCD"}}}));
    }

    // Needs the user to be set already. The screen is a child of window, which deletes it, so map
    // is a plain pointer. A double-click time of 0 lets a single tap act without waiting for a
    // second one, and the fixed camera makes the pixel positions in the tests repeatable.
    MapScreen* open()
    {
        window = UiTest::shownWindow(1280, 800);
        MapScreenOptions options;
        options.clock = &clock;
        // Empty tiles keep the test off the network.
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = [this]() -> QCoro::Task<FleetPositions> {
            FleetPositions answer = positions;
            co_return answer;
        };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        map->mapView()->setDoubleClickMillis(0);
        pump(10);
        map->mapView()->setCamera({{41.0, 14.6}, 9});
        pump();
        return map;
    }

    // Right-clicks the helicopter where its report places it. Null can mean that no menu opened or
    // that the menu lacks the entry, so a test expecting null must also check the panel.
    QToolButton* flyToAction()
    {
        MapView* view = map->mapView();
        QTest::mouseClick(view, Qt::RightButton, {}, view->toScreen({41.25, 14.85}).toPoint());
        pump();
        QWidget* panel = PointMenu::openPanel();
        return panel ? panel->findChild<QToolButton*>(QStringLiteral("point-action-flyto")) : nullptr;
    }

    QStringList markerKeys(const QString& prefix) const
    {
        QStringList keys;
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key.startsWith(prefix)) keys << m.key;
        return keys;
    }

    // The order of these members matters: they are destroyed from last to first, so window, and
    // the screen inside it, goes before the store and the clock that the screen refers to.
    ServiceTest::ManualClock clock{planNoon};
    ShellTest::Store store;
    FleetPositions positions;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

TEST_F(MapPlanScreen, APilotIsNotOfferedFlyTo)
{
    store.addPerson(QStringLiteral("u1"), {QStringLiteral("pilot")});
    store.repo->setUser(QStringLiteral("u1"));
    open();
    EXPECT_EQ(flyToAction(), nullptr);
    ASSERT_NE(PointMenu::openPanel(), nullptr) << "the menu itself opens";
    // The menu is closed first so that the next click reaches the map itself.
    QTest::keyClick(PointMenu::openPanel(), Qt::Key_Escape);
    pump();
    MapView* view = map->mapView();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(900, 420));
    pump();
    EXPECT_TRUE(map->plan()->points().isEmpty()) << "taps add nothing while nothing is planned";
}

TEST_F(MapPlanScreen, TheCentrePlansAndSendsAFlyTo)
{
    store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                    {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
    store.repo->setUser(QStringLiteral("u-olga"));
    open();
    QToolButton* flyTo = flyToAction();
    ASSERT_NE(flyTo, nullptr);
    EXPECT_EQ(flyTo->text(), QStringLiteral("Fly to…"));
    QTest::mouseClick(flyTo, Qt::LeftButton);
    pump();
    ASSERT_TRUE(map->plan()->active());
    EXPECT_EQ(map->plan()->helicopterId(), QStringLiteral("h-abcd"));

    MapView* view = map->mapView();
    // The offset of 15 and 10 pixels gives a distance of about 18 pixels, near enough for the base
    // to be taken instead of the tapped spot.
    const QPoint near = (view->toScreen({40.884, 14.29}) + QPointF(15, 10)).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, {}, near);
    pump();
    const QPoint far(1000, 200);
    // Worked out before the click, so the expected position comes from the same view that the tap
    // is made in.
    const GeoPoint spot = view->toGeo(far);
    QTest::mouseClick(view, Qt::LeftButton, {}, far);
    pump(10);
    const QList<TaskPoint> points = map->plan()->points();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].name, QStringLiteral("Napoli")) << "a tap 18 px from the base takes the base";
    // The point carries the base's own latitude, not that of the tap; the second point keeps the
    // tapped position and has no name.
    EXPECT_EQ(points[0].lat, 40.884);
    EXPECT_TRUE(points[1].name.isEmpty());
    EXPECT_NEAR(points[1].lat, spot.lat, 1e-6);
    EXPECT_EQ(markerKeys(QStringLiteral("task-point-")), (QStringList{"task-point-plan-0", "task-point-plan-1"}));

    // Sends the plan directly, without a button. Sending ends the plan, and the markers change
    // from "plan" in their keys to the id of the new record, which shows that they are now drawn
    // from the store.
    const QString id = sendTasking(*store.repo, *map->plan(), QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)).id;
    pump(10);
    EXPECT_FALSE(map->plan()->active());
    EXPECT_EQ(markerKeys(QStringLiteral("task-point-")),
              (QStringList{QStringLiteral("task-point-%1-0").arg(id), QStringLiteral("task-point-%1-1").arg(id)}))
        << "the current tasking, drawn from the helicopter's position";
    EXPECT_EQ(flyToAction()->text(), QStringLiteral("Fly to…")) << "the menu keeps its label; the card says \"New fly to…\"";
}
