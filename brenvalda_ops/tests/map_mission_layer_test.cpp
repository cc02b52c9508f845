// The operation centre's open missions on the operational map: which missions are drawn, where
// their approach line starts, the objective's label and colour, and the pin's menu opening the
// mission card.
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "services/repo.h"
#include "ui/theme/map_look.h"
#include "ui/comms/mission_card.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/mission_layer.h"
#include "ui/map/point_menu.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Fixed instant shared by the manual clock and now(), so every age below, such as 10 minutes or 25
// hours, is measured from the same moment on each run.
constexpr std::int64_t missionNoon = 1714559400000; // 2024-05-01T10:30:00Z

QString missionIso(std::int64_t millis) { return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs); }

// Fixture with a seeded store, a clock that stands still and, after open(), a real MapScreen. A
// test fills the store with fourMissions() and then either calls the MissionLayer functions on it
// directly or opens the map and clicks on it.
class MapMissionLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        MapTestSeed::napoliHelicopter(r);
        // The default base of sheet(). Its coordinates come back as the start of the line for a
        // mission that no helicopter has taken.
        r.patch(QStringLiteral("base"), QStringLiteral("b-sal"),
                {{QStringLiteral("name"), toJson(QStringLiteral("Salerno"))}, {QStringLiteral("lat"), Json(40.68)}, {QStringLiteral("lon"), Json(14.77)}});
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("pilot")}, QStringLiteral("Olga"));
        r.setUser(QStringLiteral("u-olga"));
    }

    // The menu and sheets go first and pump() lets their closing run while the window still
    // exists. Only then is the window destroyed, and the map with it, as its child.
    void TearDown() override
    {
        PointMenu::close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<BottomSheet*>(w)) s->dismiss();
        pump();
        window.reset();
        pump();
    }

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(missionNoon, Qt::UTC); }

    // Stores a mission as a chat message. The fixed fields are set after those passed in `more`,
    // which is there for extras such as takenBy. Without `at` the message gets no time field.
    void mission(const QString& id, JsonObject sheet, std::optional<QString> at, FieldChanges more = {})
    {
        more.set(QStringLiteral("chatId"), QStringLiteral("region:c"));
        more.set(QStringLiteral("kind"), QStringLiteral("mission"));
        more.set(QStringLiteral("from"), QStringLiteral("u-oc"));
        more.set(QStringLiteral("mission"), Json(std::move(sheet)));
        if (at) more.set(QStringLiteral("at"), toJson(*at));
        store.repo->patch(QStringLiteral("chatMessage"), id, more);
    }

    // Without a point the "position" key is left out altogether rather than written as null.
    static JsonObject sheet(const char* type, std::optional<GeoPoint> at, const char* baseId = "b-sal")
    {
        JsonObject s{{"baseId", baseId}, {"type", type}};
        if (at) s["position"] = JsonObject{{"lat", at->lat}, {"lon", at->lon}};
        return s;
    }

    // One record per rule: m-red has everything, m-nopos lacks a position, m-old is past the age
    // limit, m-untimed has a time that can't be parsed, and m-nobase names a base that was never
    // stored. Three of them are expected on the map.
    void fourMissions()
    {
        JsonObject red = sheet("Cardiac arrest", GeoPoint{40.95, 14.55});
        red["priority"] = "red";
        red["patients"] = 2;
        red["marks"] = JsonArray{JsonObject{{"id", "k1"}, {"kind", "hazard"}, {"lat", 40.96}, {"lon", 14.56}, {"label", "Wires"}}};
        mission(QStringLiteral("m-red"), red, missionIso(missionNoon - 600'000),
                FieldChanges{}.set(QStringLiteral("takenBy"), Json(JsonObject{{"helicopterId", "h-abcd"}})));
        mission(QStringLiteral("m-nopos"), sheet("Fall", std::nullopt), missionIso(missionNoon - 600'000));
        // 25 hours back, one hour beyond the 24 that are still shown.
        mission(QStringLiteral("m-old"), sheet("Old", GeoPoint{40.7, 14.4}), missionIso(missionNoon - 25LL * 3600'000));
        // "soon" is no timestamp, so no age can be worked out; the mission is expected to stay
        // visible rather than vanish.
        mission(QStringLiteral("m-untimed"), sheet("Hiker", GeoPoint{40.6, 14.9}), QStringLiteral("soon"));
        mission(QStringLiteral("m-nobase"), sheet("Drowning", GeoPoint{40.5, 14.2}, "b-none"), missionIso(missionNoon - 60'000));
    }

    // Shows the map with empty tiles and an empty fleet, so nothing depends on the network and no
    // aircraft position is loaded. The window owns the returned screen.
    MapScreen* open()
    {
        window = UiTest::shownWindow(1280, 800);
        MapScreenOptions options;
        options.clock = &clock;
        // Both coroutine lambdas capture nothing, so no captured state can be gone by the time
        // they resume.
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        pump(10);
        // Centres close to m-red, which lies 0.15° north and 0.05° east, so that its pin can be
        // clicked and found in the picture.
        map->mapView()->setCamera({{40.8, 14.5}, 10});
        pump(10);
        return map;
    }

    // Finds a drawn marker by key, or returns nullptr. Look it up again after the map has changed
    // instead of keeping the pointer.
    const MapMarker* marker(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == key) return &m;
        return nullptr;
    }

    // Clock and store are declared before the window, so they outlive the screen that holds
    // references to them.
    ServiceTest::ManualClock clock{missionNoon};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

TEST_F(MapMissionLayer, OpenMissionsWithAPositionGetAPinAndAnApproachLine)
{
    fourMissions();
    const RecordLookup& r = *store.repo;
    QStringList shown;
    for (const ChatMessage& m : MissionLayer::shownMissions(r, now())) shown << m.id();
    // Sorted because the check is about which missions are shown, not their order.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"m-nobase", "m-red", "m-untimed"})) << "no position, and older than 24 hours, are left out";

    const auto msg = [&](const char* id) { return ChatMessage(*r.get(QString::fromLatin1(id))); };
    // The start of the line: the drawn aircraft, else its base, else the mission's base, else none.
    const QHash<QString, GeoPoint> drawn{{QStringLiteral("h-abcd"), GeoPoint{41.0, 14.0}}};
    EXPECT_EQ(MissionLayer::from(r, msg("m-red"), drawn), (GeoPoint{41.0, 14.0}));
    // The same mission without a drawn aircraft: the line now starts at the helicopter's base, not
    // at b-sal, which the mission itself names.
    EXPECT_EQ(MissionLayer::from(r, msg("m-red"), {}), (GeoPoint{40.884, 14.29}));
    EXPECT_EQ(MissionLayer::from(r, msg("m-untimed"), drawn), (GeoPoint{40.68, 14.77}));
    EXPECT_FALSE(MissionLayer::from(r, msg("m-nobase"), drawn));

    EXPECT_EQ(MissionLayer::label(r, msg("m-red")), QStringLiteral("Cardiac arrest · 2 pt · I-ABCD"));
    // With neither patients nor a helicopter, the label is the type alone, with no stray
    // separators.
    EXPECT_EQ(MissionLayer::label(r, msg("m-untimed")), QStringLiteral("Hiker"));
    const QColor plate = MissionLayer::labelColour(*msg("m-red").mission());
    // rgb() ignores the alpha, which is why the plate's transparency has its own check.
    EXPECT_EQ(plate.rgb(), QColor::fromRgba(0xFFD32F2F).rgb());
    EXPECT_NEAR(plate.alphaF(), 0.9, 0.01);
    EXPECT_EQ(MissionLayer::labelColour(*msg("m-untimed").mission()).rgb(), MapLook::current().red.rgb());

    const QList<MapLayer> layers = MissionLayer::layers(r, {.now = now(), .aircraft = drawn});
    ASSERT_EQ(layers.size(), 1 + 3 + 1) << "lines, the mark layer of each mission, the pins";
    // Only m-red has a mark, so the three mark layers add up to 1 whichever order the missions
    // come in.
    EXPECT_EQ(layers[1].markers.size() + layers[2].markers.size() + layers[3].markers.size(), 1) << "the red mission's hazard";
    EXPECT_EQ(layers.first().lines.size(), 2) << "the mission without any start has no line";
    EXPECT_EQ(layers.first().lines[0].dashes, (QList<double>{10, 8}));
    EXPECT_EQ(layers.last().markers.size(), 3);
    const MapMarker& pin = layers.last().markers[0];
    EXPECT_EQ(pin.size, QSizeF(180, 70));
    EXPECT_EQ(pin.alignment, Qt::AlignBottom | Qt::AlignHCenter);

    // Closed: gone.
    store.repo->patch(QStringLiteral("chatMessage"), QStringLiteral("m-red"), {{QStringLiteral("closedAt"), toJson(missionIso(missionNoon))}});
    store.repo->patch(QStringLiteral("chatMessage"), QStringLiteral("m-untimed"), {{QStringLiteral("_deleted"), Json(true)}});
    store.repo->patch(QStringLiteral("chatMessage"), QStringLiteral("m-nobase"), {{QStringLiteral("_deleted"), Json(true)}});
    // m-nopos and m-old are still stored and open, but neither is drawn, so the result has no
    // layers at all, not even empty ones.
    EXPECT_TRUE(MissionLayer::layers(r, {.now = now()}).isEmpty());
}

TEST_F(MapMissionLayer, APinsMenuZoomsAndOpensTheMissionCard)
{
    fourMissions();
    open();
    const MapMarker* pin = marker(QStringLiteral("map-mission-m-red"));
    ASSERT_NE(pin, nullptr);

    // Box coordinates are used as pixel positions below, which needs a device pixel ratio of 1 and
    // a map view starting at the screen's top left corner.
    const QImage shot = map->grab().toImage();
    shot.save(UiTest::screenshotDir() + QStringLiteral("/map_missions.png"));
    // The label plate in the priority's red above the point.
    const QRectF box = map->mapView()->markerBox(*pin);
    int red = 0;
    for (int y = int(box.top()); y < int(box.top()) + 30; ++y)
        for (int x = int(box.left()); x < int(box.right()); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The plate is 211, 47, 47 at 90 % opacity. Over white that gives about 215, 68, 68
            // and over black 190, 42, 42, so the limits hold on any background.
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
        }
    EXPECT_GT(red, 200);

    PointMenu::close();
    QTest::mouseClick(map->mapView(), Qt::RightButton, {}, box.center().toPoint());
    pump();
    QWidget* panel = PointMenu::openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("CARDIAC ARREST"));
    ASSERT_NE(panel->findChild<QToolButton*>(QStringLiteral("point-action-zoom")), nullptr);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-zoom")), Qt::LeftButton);
    pump(5);
    // Up from the 10 that open() set, so the zoom entry really moved the camera.
    EXPECT_DOUBLE_EQ(map->mapView()->zoom(), 12);
    EXPECT_NEAR(map->mapView()->centre().lat, 40.95, 1e-6);

    // The zoom moved the pin on screen, so both the marker and its box are fetched afresh before
    // the second click.
    pin = marker(QStringLiteral("map-mission-m-red"));
    ASSERT_NE(pin, nullptr);
    QTest::mouseClick(map->mapView(), Qt::RightButton, {}, map->mapView()->markerBox(*pin).center().toPoint());
    pump();
    panel = PointMenu::openPanel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-mission")), Qt::LeftButton);
    pump(10);
    BottomSheet* sheet = nullptr;
    // Hidden sheets are skipped; the card is expected in a visible one.
    for (QWidget* w : map->window()->findChildren<BottomSheet*>())
        if (w->isVisible()) sheet = qobject_cast<BottomSheet*>(w);
    ASSERT_NE(sheet, nullptr);
    auto* card = sheet->findChild<MissionCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->texts().join(QLatin1Char(' ')).contains(QStringLiteral("Cardiac arrest"))) << card->texts().join(QLatin1Char('|')).toStdString();
}
