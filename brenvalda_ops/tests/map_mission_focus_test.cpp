// Mission focus on the operational map as a crew member meets it: the map switches to the
// duty's mission by itself once per mission and centres on it, the mission button switches it
// off and on, only the mission's layers stay, and the mission's panel folds in and out.
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "model/procedures.h"
#include "services/device_sensors.h"
#include "services/my_location/my_location.h"
#include "services/repo.h"
#include "ui/comms/mission_card.h"
#include "ui/map/map_overlays.h"
#include "ui/map/map_mission_state.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/mission_focus.h"
#include "ui/map/tasking_plan.h"
#include "ui/theme/display_theme.h"
#include "ui_test_support.h"

#include "duty/current_duty.h"

#include <QTest>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Milliseconds since the epoch. The fixture's clock and the timestamps the tests write are set
// from this moment, and the seeded duty d-1 carries its date, 2024-05-01, so moving it to another
// day means moving the duty's date too.
constexpr std::int64_t focusNoon = 1714559400000; // 2024-05-01T10:30:00Z

// A device whose position is never asked for: the sharing banner needs only the service.
class FocusSensors final : public DeviceSensors {
public:
    // The coroutines in this class finish at once with nothing, so a test never waits on a sensor.
    QCoro::Task<std::optional<QString>> prepare() override { co_return std::nullopt; }
    QCoro::Task<std::optional<TrackPoint>> current() override { co_return std::nullopt; }
    void startPositions() override {}
    void stopPositions() override {}
    QCoro::Task<> keepAwake(bool) override { co_return; }
};

// Writes a moment the way the tests store times, in UTC with milliseconds: focusNoon - 60'000
// becomes 2024-05-01T10:29:00.000Z.
QString focusIso(std::int64_t millis) { return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs); }

// Holds one store, clock and location service for a whole test, while the window and its map can
// be opened several times on them. That is how a test checks what outlives a screen, such as the
// folded panel.
class MapMissionFocusTest : public ::testing::Test {
protected:
    // Makes Olga both the current user and the commander of today's duty, which ties a mission
    // taken for d-1 to her map. Luca's position is one minute old and his sharing runs from 09:30
    // to 11:30, so at 10:30 it is current and can be drawn once focus is off.
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        MapTestSeed::napoliHelicopter(r);
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("pilot")}, QStringLiteral("Olga"));
        store.addPerson(QStringLiteral("u-luca"), {QStringLiteral("pilot")}, QStringLiteral("Luca"));
        r.setUser(QStringLiteral("u-olga"));
        r.patch(QStringLiteral("duty"), QStringLiteral("d-1"),
                {{QStringLiteral("date"), toJson(QStringLiteral("2024-05-01"))}, {QStringLiteral("shift"), toJson(QStringLiteral("day"))},
                 {QStringLiteral("baseId"), toJson(QStringLiteral("b-nap"))},
                 {QStringLiteral("crew.commander"), Json(JsonObject{{"userId", "u-olga"}})}});
        // What mission focus leaves out: a colleague's shared position and a departure.
        r.patch(QStringLiteral("liveLocation"), QStringLiteral("liveLocation:u-luca"),
                {{QStringLiteral("sharing"), Json(true)}, {QStringLiteral("lat"), Json(40.9)}, {QStringLiteral("lon"), Json(14.3)},
                 {QStringLiteral("at"), toJson(focusIso(focusNoon - 60'000))},
                 {QStringLiteral("since"), toJson(focusIso(focusNoon - 3'600'000))},
                 {QStringLiteral("until"), toJson(focusIso(focusNoon + 3'600'000))}});
        // Two fixes give the departure a stretch to draw. The layer test needs procedure-lines
        // present out of focus, or its absence in focus would prove nothing.
        JsonArray fixes;
        for (const auto& [lat, lon] : {std::pair{40.88, 14.29}, std::pair{40.95, 14.35}}) {
            ProcFix f;
            f.lat = lat;
            f.lon = lon;
            f.altFt = 2000;
            fixes.push_back(f.toJson());
        }
        r.patch(QStringLiteral("procedure"), QStringLiteral("procedure:dep"),
                {{QStringLiteral("kind"), toJson(QStringLiteral("departure"))}, {QStringLiteral("ident"), toJson(QStringLiteral("NAP"))},
                 {QStringLiteral("name"), toJson(QStringLiteral("North"))}, {QStringLiteral("fixes"), Json(fixes)}});
    }

    void TearDown() override
    {
        // Deletes the map along with its parent window while the store, clock and location it was
        // given still exist; the pump then handles what the deletion left queued. From here on the
        // raw pointer map is stale.
        window.reset();
        pump();
    }

    // A mission of the operation centre taken for the duty d-1 (or waiting at its base).
    void mission(const QString& id, const GeoPoint& at, const char* type = "Cardiac arrest", bool taken = true)
    {
        // The sheet names the same base as the duty, b-nap, which lets a mission nobody has taken
        // still count as waiting for this crew.
        JsonObject sheet{{"baseId", "b-nap"}, {"type", type}, {"priority", "red"}, {"patients", 1}, {"town", "Pozzuoli"},
                         {"position", JsonObject{{"lat", at.lat}, {"lon", at.lon}}}};
        FieldChanges f{{QStringLiteral("chatId"), toJson(QStringLiteral("region:c"))},
                       {QStringLiteral("kind"), toJson(QStringLiteral("mission"))},
                       {QStringLiteral("from"), toJson(QStringLiteral("u-oc"))},
                       {QStringLiteral("at"), toJson(focusIso(focusNoon - 600'000))},
                       {QStringLiteral("mission"), Json(sheet)}};
        // The link to the duty is this one field. Without it the mission stays open at its base
        // and ranks behind a taken one.
        if (taken) f.set(QStringLiteral("takenBy"), Json(JsonObject{{"userId", "u-olga"}, {"dutyId", "d-1"}}));
        // Writes to the store without pumping, so a test with an open map has to pump before it
        // looks at the result.
        store.repo->patch(QStringLiteral("chatMessage"), id, f);
    }

    // Ends the mission one minute before the test's present, so it already counts as closed, and
    // pumps so that an open map has followed by the time this returns.
    void close(const QString& id)
    {
        store.repo->patch(QStringLiteral("chatMessage"), id, {{QStringLiteral("closedAt"), toJson(focusIso(focusNoon - 60'000))}});
        pump(10);
    }

    MapScreen* open(int width = 1280, int height = 800)
    {
        // Assigning the new window destroys an earlier one and the map inside it, so pointers to
        // widgets from a previous open() must not be used again.
        window = UiTest::shownWindow(width, height);
        MapScreenOptions options;
        options.clock = &clock;
        // Empty tiles and an empty fleet keep the network and outside data away from the map.
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        options.myLocation = &location;
        // The window owns the map; the fixture's pointer is there for looking things up. The
        // options carry addresses of the clock and location, so both must outlive the window.
        map = new MapScreen(*store.repo, std::move(options), window.get());
        // Sized by hand to fill the window from its corner, so the map's coordinates are also the
        // window's. The screenshot test builds on that.
        map->setGeometry(0, 0, width, height);
        map->show();
        pump(10);
        return map;
    }

    // Returns a copy of the keys drawn at this moment, so a list taken in focus can still be
    // compared after focus is switched off.
    QStringList layerKeys() const
    {
        QStringList keys;
        for (const MapLayer& l : map->mapView()->layers()) keys << l.key;
        return keys;
    }

    // Searches the markers of all layers, so a test can ask for a mark without knowing which layer
    // draws it.
    bool hasMarker(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key == key) return true;
        return false;
    }

    // These lookups give null when the widget is not there, and the tests read null as "not
    // shown". Look a widget up again after a step that may rebuild the map.
    HudButton* button() const { return map->findChild<HudButton*>(QStringLiteral("map-mission-button")); }
    MissionMapPanel* panel() const { return map->findChild<MissionMapPanel*>(QStringLiteral("map-mission-panel")); }
    // Position and size are read from the box, text and folding from the panel.
    QWidget* box() const { return map->findChild<QWidget*>(QStringLiteral("map-mission-panel-box")); }

    void expectCentredOn(const GeoPoint& at, const char* when) const
    {
        // A millionth of a degree of latitude is about 11 cm on the ground, so this allows for
        // rounding but not for a different centre.
        EXPECT_NEAR(map->mapView()->centre().lat, at.lat, 1e-6) << when;
        EXPECT_NEAR(map->mapView()->centre().lon, at.lon, 1e-6) << when;
        // Mission centring goes to zoom 12, and the tests that move the camera away use 8 or 11,
        // so the zoom shows whether a centring took place.
        EXPECT_DOUBLE_EQ(map->mapView()->zoom(), 12) << when;
    }

    ServiceTest::ManualClock clock{focusNoon};
    ShellTest::Store store;
    FocusSensors sensors;
    // Built from the store, sensors and clock, so it has to be declared after all three; members
    // are initialised in the order of declaration.
    MyLocation location{*store.repo, sensors, clock};
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

// The rule of every build: a mission seen for the first time switches focus on and asks for
// the centring; the user's choice holds for that mission until another one comes.
TEST(MapMissionFocusRule, OnOncePerMissionAndTheUsersChoiceHolds)
{
    // A build passes the active mission to seen(), the button calls toggle(). Both answer whether
    // the map should centre now.
    enum class Step { build, button };
    const struct {
        Step step;
        std::optional<QString> active;
        bool centre; // the answer of the step
        // missionOnly is the switch itself, inFocus the switch together with an active mission.
        // They differ in the row where the mission is gone but the switch is still on: true and
        // false.
        bool missionOnly, inFocus;
        const char* what;
    } steps[] = {
        {Step::build, std::nullopt, false, false, false, "no mission: nothing"},
        {Step::build, QStringLiteral("m-1"), true, true, true, "a new mission: on, centre"},
        {Step::build, QStringLiteral("m-1"), false, true, true, "the same mission again: no second centring"},
        {Step::button, QStringLiteral("m-1"), false, false, false, "the button switches it off"},
        {Step::build, QStringLiteral("m-1"), false, false, false, "later builds leave it off"},
        {Step::build, std::nullopt, false, false, false, "the mission ends"},
        {Step::build, QStringLiteral("m-1"), false, false, false, "it comes back: still the user's off"},
        {Step::build, QStringLiteral("m-2"), true, true, true, "a different mission: on again"},
        {Step::build, std::nullopt, false, true, false, "no mission: switched on but nothing to focus"},
        {Step::build, QStringLiteral("m-2"), false, true, true, "back: in focus, not centred again"},
        {Step::button, QStringLiteral("m-2"), false, false, false, "off"},
        {Step::button, QStringLiteral("m-2"), true, true, true, "on by the button: centre"},
    };
    // One object goes through all the rows, so each row starts from the state the rows above left
    // behind. Inserting or reordering a row changes what the later ones must expect.
    MapMissionFocus focus;
    for (const auto& s : steps) {
        const bool centre = s.step == Step::build ? focus.seen(s.active) : focus.toggle();
        EXPECT_EQ(centre, s.centre) << s.what;
        EXPECT_EQ(focus.missionOnly(), s.missionOnly) << s.what;
        EXPECT_EQ(focus.inFocus(), s.inFocus) << s.what;
    }
    // m-1 is still remembered as centred after m-2 has come. Were it forgotten, a mission that
    // returns would pull the camera back a second time.
    EXPECT_TRUE(focus.fitted(QStringLiteral("m-1")));
    EXPECT_TRUE(focus.fitted(QStringLiteral("m-2")));
}

TEST_F(MapMissionFocusTest, TheActiveMissionLeavesOutWhatIsSetAsideAndCentresOnItsPosition)
{
    mission(QStringLiteral("m-1"), {40.82, 14.12});
    // Not taken, so it should surface only when m-1 is out of the way.
    mission(QStringLiteral("m-2"), {40.70, 14.40}, "Fall", false);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(focusNoon, Qt::UTC);
    const std::optional<Duty> duty = CurrentDuty::of(*store.repo, QStringLiteral("u-olga"), now);
    ASSERT_TRUE(duty);
    EXPECT_EQ(MapMissionFocus::activeMission(*store.repo, duty, {}, now)->id(), QStringLiteral("m-1"));
    // The same store with m-1 in the set-aside list: the choice moves on to the waiting m-2
    // instead of ending with no mission.
    EXPECT_EQ(MapMissionFocus::activeMission(*store.repo, duty, {QStringLiteral("m-1")}, now)->id(), QStringLiteral("m-2"))
        << "set aside: the one waiting at the base is next";
    EXPECT_FALSE(MapMissionFocus::activeMission(*store.repo, std::nullopt, {}, now)) << "no duty, no mission";

    const ChatMessage m1(*store.repo->get(QStringLiteral("m-1")));
    EXPECT_EQ(MapMissionFocus::centreOf(m1), (GeoPoint{40.82, 14.12}));
    // Replaces the whole sheet with one that has no position, so the old coordinates must not
    // linger in the answer.
    store.repo->patch(QStringLiteral("chatMessage"), QStringLiteral("m-1"),
                      {{QStringLiteral("mission"), Json(JsonObject{{"baseId", "b-nap"}, {"type", "Fall"}})}});
    EXPECT_FALSE(MapMissionFocus::centreOf(ChatMessage(*store.repo->get(QStringLiteral("m-1"))))) << "no position: no move";
}

TEST_F(MapMissionFocusTest, ANewMissionSwitchesFocusOnAndCentresOnceTheButtonsChoiceHoldsAnotherMissionSwitchesAgain)
{
    // Stored before the map opens, so the very first build already finds it.
    mission(QStringLiteral("m-1"), {40.82, 14.12});
    open();
    ASSERT_TRUE(map->missions().focus().inFocus()) << "the first build with the mission";
    expectCentredOn({40.82, 14.12}, "centred on the mission, not fitted to the duty's region");
    ASSERT_NE(button(), nullptr);
    EXPECT_TRUE(button()->isActive());

    QTest::mouseClick(button(), Qt::LeftButton);
    pump(10);
    EXPECT_FALSE(map->missions().focus().inFocus());
    EXPECT_FALSE(button()->isActive());
    EXPECT_EQ(box(), nullptr);
    // The user pans away; store changes rebuild the map but neither switch focus on nor move it.
    map->mapView()->setCamera({{41.5, 15.5}, 8});
    // A change that has nothing to do with missions. It triggers a rebuild, and the zoom of 8 set
    // just before shows that the camera was left alone.
    store.repo->patch(QStringLiteral("base"), QStringLiteral("b-nap"), {{QStringLiteral("callsign"), toJson(QStringLiteral("ELI NAPOLI"))}});
    pump(10);
    EXPECT_FALSE(map->missions().focus().inFocus());
    EXPECT_DOUBLE_EQ(map->mapView()->zoom(), 8);

    // Pressing again centres on it again.
    QTest::mouseClick(button(), Qt::LeftButton);
    pump(10);
    EXPECT_TRUE(map->missions().focus().inFocus());
    expectCentredOn({40.82, 14.12}, "the button's centring");
    // Switched off before m-1 ends, so focus on m-2 can only come from the new mission and not
    // from a switch left on.
    QTest::mouseClick(button(), Qt::LeftButton);
    pump(10);

    // The mission ends and the next one is taken: focus comes back on it.
    close(QStringLiteral("m-1"));
    EXPECT_EQ(button(), nullptr) << "the button shows only with an active mission";
    // Moved away again; otherwise the camera would still be near m-1 and a missing move would be
    // harder to tell.
    map->mapView()->setCamera({{41.5, 15.5}, 8});
    mission(QStringLiteral("m-2"), {40.70, 14.40}, "Hiker");
    pump(10);
    EXPECT_TRUE(map->missions().focus().inFocus());
    EXPECT_EQ(map->missions().active()->id(), QStringLiteral("m-2"));
    expectCentredOn({40.70, 14.40}, "the new mission");
}

TEST_F(MapMissionFocusTest, AMissionSeenBeforeTheMapIsReadyIsCentredOnOnceItIs)
{
    mission(QStringLiteral("m-1"), {40.82, 14.12});
    // Built here by hand because open() gives the map its size and shows it before the first pump,
    // and this test needs the opposite order.
    window = UiTest::shownWindow(1280, 800);
    MapScreenOptions options;
    options.clock = &clock;
    options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
    map = new MapScreen(*store.repo, std::move(options), window.get());
    // Not shown and without a size: the view is not ready at the first build.
    map->setGeometry(0, 0, 0, 0);
    // A build without a size: focus switches on now, while the centring has to wait for a usable
    // view.
    map->rebuild();
    pump(10);
    ASSERT_TRUE(map->missions().focus().inFocus());
    // Focus is on but the camera has not moved. The request must be kept until the view is ready,
    // since the mission has already been seen and will not ask for centring again.
    EXPECT_NE(map->mapView()->zoom(), 12);
    map->setGeometry(0, 0, 1280, 800);
    map->show();
    pump(10);
    expectCentredOn({40.82, 14.12}, "once ready");
}

// In focus only what locates the mission stays, and the route the person is planning: a crew
// with a taken mission is in focus all the time.
TEST_F(MapMissionFocusTest, InFocusOnlyTheMarksTheMissionsLayersAndTheRouteBeingPlannedStay)
{
    mission(QStringLiteral("m-1"), {40.82, 14.12});
    open();
    map->mapView()->setCamera({{40.88, 14.29}, 11});
    // Planning starts first, then takes the point. As the first point of the plan it gets index 0,
    // hence the marker key task-point-plan-0.
    map->plan()->startPlanning();
    map->plan()->planPoint(TaskPoint{.lat = 40.9, .lon = 14.3, .name = QStringLiteral("Hut")});
    pump(10);
    ASSERT_TRUE(map->missions().focus().inFocus());
    // Taken before the button is pressed; the second list is taken after it, with the same camera
    // and data, so focus is the only thing that differs.
    const QStringList inFocus = layerKeys();
    EXPECT_TRUE(hasMarker(QStringLiteral("task-point-plan-0"))) << "the planned route's point is not drawn in focus";
    QTest::mouseClick(button(), Qt::LeftButton);
    pump(10);
    const QStringList browsing = layerKeys();

    const struct {
        const char* key;
        bool kept;
    } layers[] = {{"company-regions", false}, {"base-buildings", false}, {"site-pins", false},     {"procedure-lines", false},
                  {"tasking-points", true},   {"people", false},         {"pressure", false},        {"craft-base-lines", true},
                  {"markers", true},
                  {"mission-lines", true},    {"mission-pins", true}};
    for (const auto& l : layers) {
        const QString key = QString::fromLatin1(l.key);
        // Guards the check below: a layer that is never drawn would otherwise pass as one left out
        // by focus.
        EXPECT_TRUE(browsing.contains(key)) << l.key << " is drawn out of focus (the fixture shows it)";
        EXPECT_EQ(inFocus.contains(key), l.kept) << l.key;
    }
    // Focus is off at this point, so the colleague's mark is back, and the mission's own mark
    // stays on the map while browsing.
    EXPECT_TRUE(hasMarker(QStringLiteral("map-person-u-luca")));
    EXPECT_TRUE(hasMarker(QStringLiteral("map-mission-m-1")));
}

TEST_F(MapMissionFocusTest, TheMissionButtonAndThePanelFollowFocusAndTheProcedureChooserStepsAside)
{
    // Opened without a mission, so the button and panel have to appear on a map that is already
    // running.
    open();
    EXPECT_EQ(button(), nullptr) << "no active mission, no button";
    EXPECT_NE(map->findChild<QWidget*>(QStringLiteral("procedure-phase")), nullptr);

    mission(QStringLiteral("m-1"), {40.82, 14.12});
    pump(10);
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(button()->toolTip(), QStringLiteral("Mission: show only the mission"));
    EXPECT_TRUE(button()->isActive());
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("procedure-phase")), nullptr) << "no phase chooser in focus";
    ASSERT_NE(box(), nullptr);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(box()->geometry().topLeft(), QPoint(70, 66));
    EXPECT_EQ(box()->width(), 380) << "wide";
    // 0.4 × 800 = 320.
    EXPECT_LE(box()->height(), 320) << "at most 40 % of 800";

    QTest::mouseClick(button(), Qt::LeftButton);
    pump(10);
    EXPECT_EQ(box(), nullptr);
    EXPECT_NE(map->findChild<QWidget*>(QStringLiteral("procedure-phase")), nullptr);
}

// Both stand 66 from the top: on a narrow map the banner of the shared location goes below the
// mission's panel instead of over its title; on a wide one the panel keeps to the left of it.
TEST_F(MapMissionFocusTest, TheSharingBannerNeverCoversTheMissionsPanel)
{
    mission(QStringLiteral("m-1"), {40.82, 14.12});
    // Started before the map opens, so the banner and the panel are both there when the positions
    // are compared.
    location.startSharing();
    for (const int width : {700, 1280}) {
        open(width, 800);
        QWidget* chip = map->findChild<QWidget*>(QStringLiteral("map-sharing-chip"));
        ASSERT_NE(chip, nullptr) << width;
        ASSERT_NE(box(), nullptr) << width;
        EXPECT_FALSE(chip->geometry().intersects(box()->geometry()))
            << width << ": banner " << chip->geometry().top() << ".." << chip->geometry().bottom() << ", panel to " << box()->geometry().bottom();
        // QRect::bottom() is the last row inside the box, so + 9 leaves a gap of 8 px: a box from
        // 66 that is 100 high has bottom() 165 and the banner starts at 174. On the wide map the
        // banner stays at 66.
        EXPECT_EQ(chip->geometry().top(), width == 700 ? box()->geometry().bottom() + 9 : 66) << width;
        window.reset();
        pump();
    }
}

TEST_F(MapMissionFocusTest, ThePanelsHeaderFoldsTheCardAndTheChoiceHoldsForLaterPanels)
{
    mission(QStringLiteral("m-1"), {40.82, 14.12});
    // Unset: expanded from 700 px of screen height on.
    const struct {
        int height;
        bool expanded;
    } screens[] = {{700, true}, {699, false}};
    // The two heights sit on either side of the limit, with no choice stored yet.
    for (const auto& s : screens) {
        open(800, s.height);
        ASSERT_NE(panel(), nullptr) << s.height;
        EXPECT_EQ(panel()->expanded(), s.expanded) << s.height;
        // The card may be missing or merely hidden when folded; both count as not shown.
        EXPECT_EQ(panel()->findChild<MissionCard*>() != nullptr && panel()->findChild<MissionCard*>()->isVisible(), s.expanded)
            << s.height;
        // 666 px: the panel takes the width left between its two margins instead of the fixed 380
        // of a wide map.
        EXPECT_EQ(box()->width(), 800 - 70 - 64) << "narrow: right 64";
        window.reset();
        pump();
    }
    // Both screens showed a default worked out from their height. Storing it would turn the first
    // screen's default into the choice for all later ones.
    EXPECT_FALSE(MissionMapPanel::sharedExpanded(*store.repo)) << "looking sets nothing";

    open(800, 900);
    MissionMapPanel* p = panel();
    ASSERT_TRUE(p->expanded());
    EXPECT_EQ(p->summary(), QStringLiteral("Cardiac arrest · Red · 1 patient · Pozzuoli"));
    // Measured before the click, because the same box is resized when the card folds.
    const int tall = box()->height();
    QTest::mouseClick(p->header(), Qt::LeftButton);
    pump();
    EXPECT_FALSE(p->expanded());
    // 900 px would expand the card by default, so the click has to store "folded" explicitly for
    // later panels to follow it.
    EXPECT_EQ(MissionMapPanel::sharedExpanded(*store.repo), false) << "the opposite of what was shown";
    EXPECT_LT(box()->height(), tall) << "the box shrinks to the header";
    EXPECT_FALSE(p->findChild<MissionCard*>()->isVisible());

    // The next card, even on a tall screen, follows the choice; its header opens it again.
    window.reset();
    pump();
    // A new window on the same store: the choice has to come from the store, not from the old
    // panel.
    open(1280, 900);
    ASSERT_FALSE(panel()->expanded());
    QTest::mouseClick(panel()->header(), Qt::LeftButton);
    pump();
    EXPECT_TRUE(panel()->expanded());
    EXPECT_EQ(MissionMapPanel::sharedExpanded(*store.repo), true);
    // 0.4 × 900 = 360.
    EXPECT_LE(box()->height(), 360) << "the card scrolls inside 40 % of the screen";
}

TEST_F(MapMissionFocusTest, ALongSummaryStaysOnOneLineAndAMessageWithoutAMissionSaysMission)
{
    mission(QStringLiteral("m-1"), {40.82, 14.12}, "Road traffic collision with several vehicles on the coastal road");
    open(800, 800);
    ASSERT_NE(panel(), nullptr);
    QWidget* line = panel()->findChild<QWidget*>(QStringLiteral("map-mission-panel-summary"));
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->height(), line->fontMetrics().height() + 2) << "one line";
    // The full text would need more room than the line has, so together with the height check
    // above this means it was shortened rather than wrapped.
    EXPECT_LT(line->width(), line->fontMetrics().horizontalAdvance(panel()->summary())) << "cut, not wrapped";

    // The mission field holds a string where a sheet is expected. The panel must still be
    // constructed and fall back to a plain title.
    store.repo->patch(QStringLiteral("chatMessage"), QStringLiteral("x"), {{QStringLiteral("mission"), toJson(QStringLiteral("garbage"))}});
    const MissionMapPanel plain(*store.repo, ChatMessage(*store.repo->get(QStringLiteral("x"))), 800);
    EXPECT_EQ(plain.summary(), QStringLiteral("Mission"));
}

TEST_F(MapMissionFocusTest, ScreenshotOfTheMapInMissionFocusWithItsPanel)
{
    // Set before the map is opened, so its widgets are built with the night colours.
    applyDisplayTheme(ResolvedDisplay::night);
    mission(QStringLiteral("m-1"), {40.82, 14.12});
    open(1280, 800);
    ASSERT_NE(panel(), nullptr);
    pump(10);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shot.save(UiTest::screenshotDir() + QStringLiteral("/map-mission-focus.png")));

    // Counts the pixels of an area whose red, green and blue each lie within the tolerance: for a
    // channel of 200 and a tolerance of 6, 194 to 206 match. The loops are clipped to the image,
    // so an area reaching past its edge is counted in part.
    const auto countNear = [&](const QRect& area, const QColor& c, int tolerance) {
        int n = 0;
        for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance
                    && std::abs(qBlue(p) - c.blue()) <= tolerance)
                    ++n;
            }
        return n;
    };
    const QRect panelArea = box()->geometry();
    const QWidget* icon = panel()->findChild<QWidget*>(QStringLiteral("map-mission-panel-icon"));
    ASSERT_NE(icon, nullptr);
    // The icon's own geometry is relative to its parent inside the panel, so it is mapped to the
    // window before being compared with the picture.
    const QRect iconArea(icon->mapTo(window.get(), QPoint(0, 0)), icon->size());
    EXPECT_TRUE(panelArea.contains(iconArea)) << "the icon sits in the panel's header";
    // The tolerance is wide because the edges of a small icon blend into the background.
    EXPECT_GT(countNear(iconArea, displayThemeOf(map).scheme.error, 40), 20) << "the emergency icon in the error colour";
    // Text and the card cover part of the panel, so a third is enough: for a box of 380 × 320 that
    // is more than 40533 pixels.
    EXPECT_GT(countNear(panelArea, displayThemeOf(map).scheme.surfaceContainer, 6), panelArea.width() * panelArea.height() / 3)
        << "the panel's own background over the map";
    // The mission's pin is on the map at the centre, where the camera went.
    const QPointF pin = map->mapView()->toScreen({40.82, 14.12});
    // Half of 1280 × 800. The pin is on this point only if the camera centred on the mission and
    // the view fills the window.
    EXPECT_NEAR(pin.x(), 640, 1);
    EXPECT_NEAR(pin.y(), 400, 1);
}
