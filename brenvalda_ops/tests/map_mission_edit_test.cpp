// A mission's position and marks drawn on the operational map: the request answered once and
// its result published before the asker hears "true", the map serving it in place of its
// other controls, and the road from the mission editor through the shell and back.
#include "comms/comms.h"
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "ui/map/map_edit_state.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_screen.h"
#include "ui/widgets/map_view.h"
#include "ui/map/place_search_box.h"
#include "ui/map/point_menu.h"
#include "ui/mission/mission_edit.h"
#include "ui/mission/mission_edit_result_value.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here.h"
#include "ui/map/whats_here_host.h"
#include "ui/mission/mission_edit_page.h"
#include "ui/mission/mission_fields.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

using EditAnswer = std::optional<bool>;

// Starts an edit request and returns while it is still pending: out stays empty until the asker's
// co_await ends, then holds true for "Done" or false. Tests therefore check out before and after
// pump() to tell when the answer arrived. The store and out must outlive the request, because the
// coroutine keeps references to both.
void editAsk(const Repo& store, QList<MapMark> marks, std::function<int()> patients, std::optional<ChatPosition> position,
             EditAnswer& out)
{
    // No captures, as the closure is destroyed at the end of the statement; marks, callback and
    // position are copied or moved into the coroutine's frame and last as long as it does.
    [](const Repo& s, QList<MapMark> m, std::function<int()> p, std::optional<ChatPosition> at, EditAnswer& o) -> QCoro::Task<> {
        auto task = MissionEdit::open(s, std::move(m), std::move(p), at);
        o = co_await std::move(task);
    }(store, std::move(marks), std::move(patients), position, out);
}

// Fields not set here keep the defaults of MapMark; a test that needs more, such as a radius, sets
// it on the returned mark.
MapMark editMark(const char* id, const char* kind, double lat, double lon)
{
    MapMark m;
    m.id = QString::fromLatin1(id);
    m.kind = QString::fromLatin1(kind);
    m.lat = lat;
    m.lon = lon;
    return m;
}

// Stands in for the shell as the host of the edit.
struct EditHost {
    // of() gives the same object for the same store, so a host counted here is seen by each
    // request made on that store.
    explicit EditHost(const Repo& store) : edit(MissionEdit::of(store)) { edit.addHost(); }
    // A request still pending is answered false while the host is counted, then the host leaves.
    // Clearing the result last drops whatever a finished edit had published.
    ~EditHost()
    {
        edit.finish(false);
        edit.removeHost();
        edit.result().set(std::nullopt);
    }
    MissionEdit& edit;
};

// Keeps the map off the network: tiles come back as empty bytes and the fleet as no positions,
// both without waiting. The clock is kept as a pointer and must outlive the screen.
MapScreenOptions editMapOptions(const ServiceClock* clock)
{
    MapScreenOptions o;
    o.clock = clock;
    o.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    o.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
    return o;
}

constexpr auto kEditMessageId = "chatMessage:m-edit";

class MapMissionEditTest : public ::testing::Test {
protected:
    // Seeds the base b-nap that the tests name, and makes the signed-in user one with the coc role
    // for all regions.
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        store.addPerson(QStringLiteral("u-oc"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                        {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
        r.setUser(QStringLiteral("u-oc"));
    }
    void TearDown() override
    {
        // The window goes first, then the event loop runs, so that deferred deletions and
        // coroutines still waiting finish while the store and clock exist.
        window.reset();
        pump();
    }

    MapScreen* openMap()
    {
        window = UiTest::shownWindow(1280, 800);
        map = new MapScreen(*store.repo, editMapOptions(&clock), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        map->mapView()->setDoubleClickMillis(0);
        pump(10);
        // Set after the first pump, so that nothing the screen does on coming up can replace it.
        // The tests turn coordinates into pixels through this camera and expect its zoom of 12.
        map->mapView()->setCamera({{40.9, 14.4}, 12});
        pump(5);
        return map;
    }
    // Valid for the camera of the moment only. Rounding to whole pixels shifts the point slightly,
    // which is why clicked coordinates are compared within 1e-3 degrees.
    QPoint at(const GeoPoint& point) const { return map->mapView()->toScreen(point).toPoint(); }
    template <typename T = QWidget>
    T* named(const char* key) const
    {
        return map->findChild<T*>(QString::fromLatin1(key));
    }
    // False for a missing widget as well as a hidden one; tests that care about the difference use
    // named().
    bool shown(const char* key) const
    {
        auto* w = named(key);
        return w && w->isVisible();
    }
    // Matches the start of the key, so one name covers a group of layers.
    bool hasLayer(const QString& key) const
    {
        for (const MapLayer& l : map->mapView()->layers())
            if (l.key.startsWith(key)) return true;
        return false;
    }

    ServiceTest::ManualClock clock{1714559400000};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    // Not owned: the widget it sits in deletes it. named(), at() and hasLayer() all act on it, so
    // a test that opens another map assigns it here first.
    MapScreen* map = nullptr;
};

} // namespace

TEST(MissionEditRequests, WithoutAHostTheAnswerIsFalseLaterAndNothingElseHappens)
{
    ShellTest::Store store;
    MissionEdit& edit = MissionEdit::of(*store.repo);
    ASSERT_FALSE(edit.hosted());
    // Put there to show that a refused request leaves it alone; with a host, open clears it.
    edit.result().set(MissionEditResult{std::nullopt, {editMark("x", "hazard", 45, 7)}});
    QSignalSpy told(&edit, &MissionEdit::changed);
    EditAnswer got;
    editAsk(*store.repo, {}, {}, std::nullopt, got);
    EXPECT_FALSE(got.has_value()) << "answered from the event loop, not inside open";
    pump();
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_EQ(told.count(), 0);
    EXPECT_FALSE(edit.request());
    EXPECT_TRUE(edit.result().value()) << "the result notifier is left alone";
    edit.result().set(std::nullopt);
}

TEST(MissionEditRequests, AReplacedRequestIsAnsweredFalseAndDonePublishesBeforeTheAsker)
{
    ShellTest::Store store;
    EditHost host(*store.repo);
    MissionEdit& edit = MissionEdit::of(*store.repo);
    QSignalSpy told(&edit, &MissionEdit::changed);
    const QList<MapMark> mine{editMark("a", "patient", 45, 7)};
    const ChatPosition where{.lat = 45.1, .lon = 7.2, .label = QStringLiteral("Colle")};
    EditAnswer first, second;
    editAsk(*store.repo, mine, [] { return 1; }, where, first);
    ASSERT_TRUE(edit.request());
    EXPECT_EQ(told.count(), 1);
    // Weak, so that the test itself does not keep the replaced request alive and can see it
    // released.
    const std::weak_ptr<MissionEditRequest> firstRequest = edit.request();
    editAsk(*store.repo, mine, [] { return 3; }, where, second);
    // One signal for the first request and one for the second: ending the replaced one sends none
    // of its own.
    EXPECT_EQ(told.count(), 2) << "listeners are told once for the second request";
    pump();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first) << "the replaced asker gets false";
    EXPECT_FALSE(edit.result().value()) << "and nothing is published for it";
    EXPECT_TRUE(firstRequest.expired());
    ASSERT_TRUE(edit.request());
    // The count comes from the second asker's callback, not the first one's, which would give 1.
    EXPECT_EQ(edit.request()->patientCount(), 3);

    // The map edits a copy of the asker's marks.
    MissionMapController& c = *edit.request()->controller;
    EXPECT_EQ(c.position()->label, QStringLiteral("Colle"));
    c.setTool(QStringLiteral("hazard"));
    c.tap({45.2, 7.3});
    ASSERT_EQ(c.marks().size(), 2);
    EXPECT_EQ(mine.size(), 1);

    // "Done": the result is there for its listeners while the asker still waits.
    std::optional<bool> askerAnsweredWhenPublished;
    // Notes at the moment of publishing whether the asker has its answer. Single-shot matters: the
    // host's destructor changes the result again after the locals captured here are gone.
    QObject::connect(&edit.result(), &MissionEditResultValue::changed, &edit,
                     [&] { askerAnsweredWhenPublished = second.has_value(); }, Qt::SingleShotConnection);
    edit.finish(true);
    // An empty optional also fails this, so it proves both that the listener ran and that it ran
    // before the asker was answered.
    EXPECT_EQ(askerAnsweredWhenPublished, false);
    ASSERT_TRUE(edit.result().value());
    EXPECT_EQ(edit.result().value()->marks.size(), 2);
    EXPECT_EQ(edit.result().value()->position->label, QStringLiteral("Colle"));
    // First request, replacement and finish: three signals in all.
    EXPECT_EQ(told.count(), 3);
    EXPECT_FALSE(edit.request());
    pump();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(*second);

    edit.finish(true);
    edit.finish(false);
    EXPECT_EQ(told.count(), 3) << "nothing pending: nothing happens";
}

TEST(MissionEditRequests, CancelPublishesNothing)
{
    ShellTest::Store store;
    EditHost host(*store.repo);
    MissionEdit& edit = MissionEdit::of(*store.repo);
    edit.result().set(MissionEditResult{});
    EditAnswer got;
    editAsk(*store.repo, {}, {}, std::nullopt, got);
    EXPECT_FALSE(edit.result().value()) << "open clears the last result";
    // Made after the request, so that open clearing the old result is not counted.
    QSignalSpy published(&edit.result(), &MissionEditResultValue::changed);
    // Gives the edit a change that "Done" would have published.
    edit.request()->controller->setPosition(ChatPosition{.lat = 45, .lon = 7, .label = {}});
    edit.finish(false);
    pump();
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(edit.result().value());
}

TEST_F(MapMissionEditTest, AnEditTakesTheMapFromItsOtherModesAndGoesToThePosition)
{
    EditHost host(*store.repo);
    openMap();
    // Modes the edit ends: a helicopter-free plan, a base being moved, what is here.
    map->plan()->startPlanning();
    map->whatsHere()->show({40.95, 14.35});
    map->focus().set(QStringLiteral("b-nap"));
    pump(5);
    // Makes sure the modes are really on; otherwise the checks that the edit ended them would pass
    // for nothing.
    ASSERT_TRUE(map->plan()->active());
    ASSERT_TRUE(shown("map-settings-button"));

    EditAnswer got;
    const ChatPosition where{.lat = 41.2, .lon = 14.9, .label = {}};
    editAsk(*store.repo, {editMark("m1", "hazard", 41.21, 14.91)}, [] { return 0; }, where, got);
    // Holds without a pump: a map already open takes the edit up inside the request, and has ended
    // its other modes by then.
    ASSERT_TRUE(map->editState()->served());
    EXPECT_FALSE(map->plan()->active());
    EXPECT_FALSE(map->focus().id());
    EXPECT_FALSE(map->whatsHere()->point());
    pump(10);
    EXPECT_NEAR(map->mapView()->centre().lat, 41.2, 1e-6) << "the map went to the mission's position";
    EXPECT_NEAR(map->mapView()->zoom(), 12, 1e-9) << "at the zoom it had";

    // Controls hidden: only the editing header, its tool menu and the attribution.
    EXPECT_TRUE(shown("mission-edit-header"));
    EXPECT_TRUE(shown("mission-map-tool"));
    for (const char* key : {"map-settings-button", "map-planned-button", "fleet-toggle"}) EXPECT_FALSE(shown(key)) << key;
    EXPECT_FALSE(map->searchBox()->isVisible());
    // The list exists but is hidden, so this looks at the widget itself; shown() would also be
    // false if it were missing.
    EXPECT_FALSE(named("mission-map-people")->isVisible()) << "no patients: no people list";
    EXPECT_FALSE(shown("mission-edit-hint")) << "no hint while the map only moves";
    EXPECT_TRUE(hasLayer(QStringLiteral("mission-edit"))) << "the edit's own layers are drawn";

    // A focus asked by the controller moves the map; one already followed does not.
    MissionMapController& c = *map->editState()->controller();
    c.focusOn({41.5, 15.1});
    pump(5);
    EXPECT_NEAR(map->mapView()->centre().lat, 41.5, 1e-6);
    // Moves the camera away by hand. Choosing a tool then makes the controller report a change
    // with the old focus still in it; following it again would throw the map back to 41.5.
    map->mapView()->setCamera({{41.0, 14.5}, 12});
    c.setTool(QStringLiteral("area"));
    pump(5);
    EXPECT_NEAR(map->mapView()->centre().lat, 41.0, 1e-6);
    EXPECT_TRUE(shown("mission-edit-hint"));

    QTest::mouseClick(named<QPushButton>("mission-edit-cancel"), Qt::LeftButton);
    pump(10);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_FALSE(map->editState()->served());
    // The header is removed, not just hidden, once the edit is over.
    EXPECT_FALSE(named("mission-edit-header"));
    EXPECT_TRUE(shown("map-settings-button")) << "the controls come back";
    EXPECT_TRUE(map->searchBox()->isVisible());
}

TEST_F(MapMissionEditTest, AMapMadeForAPendingEditServesItsTapsHoverAndRemoval)
{
    EditHost host(*store.repo);
    int patients = 2;
    EditAnswer got;
    // Asked before a map exists. The request waits because a host is counted, and the callback
    // reads patients by reference so the test can change it later.
    editAsk(*store.repo, {}, [&patients] { return patients; }, ChatPosition{.lat = 40.9, .lon = 14.4, .label = {}}, got);
    openMap();
    ASSERT_TRUE(map->editState()->served()) << "the new map adopts the pending edit";
    MissionMapController& c = *map->editState()->controller();
    auto* people = named("mission-map-people");
    ASSERT_TRUE(people && people->isVisible());
    EXPECT_EQ(people->findChild<QLabel*>(QStringLiteral("people-heading"))->text(), QStringLiteral("People to place · 0 of 2"));

    // Taps go to the controller's tool, not to the map's own modes.
    c.setTool(QStringLiteral("patient"));
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at({40.92, 14.42}));
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at({40.88, 14.38}));
    pump(5);
    ASSERT_EQ(c.marks().size(), 2);
    // Looked up again after each change, since a rebuild may replace the list and leave the
    // earlier pointer dangling.
    people = named("mission-map-people");
    EXPECT_EQ(people->findChild<QLabel*>(QStringLiteral("people-heading"))->text(), QStringLiteral("People to place · 2 of 2"));

    // The asker's count is read again at the next build.
    patients = 3;
    // Changing the variable tells nobody; the callback is only read when the map builds its
    // controls.
    map->rebuild();
    pump();
    people = named("mission-map-people");
    EXPECT_EQ(people->findChild<QLabel*>(QStringLiteral("people-heading"))->text(), QStringLiteral("People to place · 2 of 3"));

    // Hover moves the free end of an arrow being drawn.
    c.setTool(QStringLiteral("arrow"));
    // The click sets the arrow's start; the move without a button then supplies the other end.
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at({40.85, 14.50}));
    QTest::mouseMove(map->mapView(), at({40.83, 14.52}));
    pump(5);
    ASSERT_TRUE(c.hover());
    EXPECT_NEAR(c.hover()->lat, 40.83, 1e-3);
    // Leaves the arrow unfinished. It never became a mark: two remain here, and the removal below
    // leaves one.
    c.setTool(QStringLiteral("pan"));

    // A right click near a mark removes it; far from everything nothing goes.
    QTest::mouseClick(map->mapView(), Qt::RightButton, {}, at({40.88, 14.38}) + QPoint(6, -4));
    pump(5);
    ASSERT_EQ(c.marks().size(), 1);
    EXPECT_NEAR(c.marks()[0].lat, 40.92, 1e-3) << "the other one stays";
    // Well away from the mark that remains, at 40.92, 14.42.
    QTest::mouseClick(map->mapView(), Qt::RightButton, {}, at({40.87, 14.55}));
    pump(5);
    EXPECT_EQ(c.marks().size(), 1);
    EXPECT_FALSE(window->findChild<PointMenuOverlay*>()) << "no point menu while editing";

    QTest::mouseClick(named<QPushButton>("mission-edit-done"), Qt::LeftButton);
    pump(10);
    ASSERT_TRUE(got && *got);
    ASSERT_TRUE(MissionEdit::of(*store.repo).result().value());
    EXPECT_EQ(MissionEdit::of(*store.repo).result().value()->marks.size(), 1);
}

TEST_F(MapMissionEditTest, TheEditorsMapButtonBringsTheMapForwardAndDoneOrCancelDecide)
{
    MapMark area = editMark("a", "area", 40.9, 14.4);
    area.radiusM = 1500;
    // The mission the editor opens: two patients and one area mark already drawn, so a mark that
    // comes from the map is the second.
    store.repo->patch(ChatMessage::recordType, QString::fromLatin1(kEditMessageId),
                      {{"chatId", "region:n"}, {"kind", "mission"}, {"from", "u-oc"}, {"at", "2024-05-01T09:55:00.000Z"},
                       {"mission", Json(JsonObject{{"baseId", "b-nap"}, {"type", "Mission"}, {"patients", 2},
                                                   {"marks", JsonArray{Json(area.toJson())}}})}});
    window = UiTest::shownWindow(1000, 760);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new PageStack;
    layout->addWidget(stack);
    // Replaces the page of the map section, so that the shell builds its map with the test's clock
    // and the empty tile and fleet sources.
    std::vector<Shell::SectionSpec> table = ShellTest::table();
    for (Shell::SectionSpec& s : table)
        if (s.id == u"map")
            s.page = [this](const Shell::ShellContext& c) -> QWidget* {
                auto* screen = new MapScreen(*c.repo, editMapOptions(&clock));
                screen->mapView()->setDoubleClickMillis(0);
                return screen;
            };
    auto* shell = new Shell::ShellView(*store.repo, {.table = table});
    stack->setRoot(shell);
    pump(10);
    shell->select(QStringLiteral("today"));
    pump(5);
    // Here the shell is the host; no EditHost is involved.
    ASSERT_TRUE(MissionEdit::of(*store.repo).hosted());

    auto* editor = new MissionEditPage(*store.repo, *CommsLookups::chatMessage(*store.repo, QString::fromLatin1(kEditMessageId)),
                                       {.scope = shell, .tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); }});
    stack->push(editor);
    pump(5);
    // Reads the fields anew at each call, so it shows what the editor holds at that moment.
    const auto marks = [&] { return editor->fields()->value().marks; };
    // Presses the editor's map button and returns the map laid over the page, or null as soon as a
    // step fails, which the caller's ASSERT reports. The result goes into map, so that at() and
    // named() work on this screen.
    const auto openMapFromEditor = [&]() -> MapScreen* {
        auto* button = editor->findChild<QPushButton*>(QStringLiteral("mission-map-tap"));
        if (!button) return nullptr;
        button->click();
        pump(10);
        QWidget* overlay = window->findChild<QWidget*>(QStringLiteral("map-pick-overlay"));
        if (!overlay) return nullptr;
        MapScreen* shown = overlay->findChild<MapScreen*>();
        if (!shown || !shown->editState()->served()) return nullptr;
        // The camera is set only when the view is ready, since the clicks that follow are worked
        // out from it.
        EXPECT_TRUE(UiTest::waitUntil([&] { return shown->mapView()->isReady(); }));
        shown->mapView()->setCamera({{40.9, 14.4}, 12});
        pump(5);
        return shown;
    };

    // Cancel: the editor keeps its own marks, whatever the map did to its copy.
    map = openMapFromEditor();
    ASSERT_TRUE(map);
    EXPECT_EQ(stack->top(), editor) << "the map lies over the editor";
    map->editState()->controller()->setTool(QStringLiteral("hazard"));
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at({40.95, 14.45}));
    pump(5);
    QTest::mouseClick(named<QPushButton>("mission-edit-cancel"), Qt::LeftButton);
    pump(10);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("map-pick-overlay")));
    // Still the area alone: the hazard went into the map's copy and was dropped with it.
    ASSERT_EQ(marks().size(), 1);
    EXPECT_EQ(marks()[0].kind, QStringLiteral("area"));

    // Done: the people list offers the two patients; the marks placed come back to the editor.
    map = openMapFromEditor();
    ASSERT_TRUE(map);
    auto* people = named("mission-map-people");
    ASSERT_TRUE(people);
    EXPECT_EQ(people->findChild<QLabel*>(QStringLiteral("people-heading"))->text(), QStringLiteral("People to place · 0 of 2"));
    // Choosing a person also selects the patient tool, so the next tap places that person.
    people->findChild<QPushButton*>(QStringLiteral("place-patient-1"))->click();
    pump();
    EXPECT_EQ(named<QComboBox>("mission-map-tool")->currentData().toString(), QStringLiteral("patient"));
    EXPECT_EQ(named<QLabel>("mission-edit-hint")->text(), QStringLiteral("Tap the map to add: Patient. Keep tapping for more."));
    QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at({40.93, 14.47}));
    pump(5);
    EXPECT_EQ(named("mission-map-people")->findChild<QLabel*>(QStringLiteral("people-heading"))->text(),
              QStringLiteral("People to place · 1 of 2"));
    window->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_mission_edit.png"));
    QTest::mouseClick(named<QPushButton>("mission-edit-done"), Qt::LeftButton);
    pump(10);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("map-pick-overlay")));
    EXPECT_EQ(stack->top(), editor);
    // The map was shown over the page without changing the shell's section.
    EXPECT_EQ(shell->currentId(), QStringLiteral("today"));
    ASSERT_EQ(marks().size(), 2) << "the editor holds the marks drawn on the map";
    // The area stays first and the new mark follows, labelled for the person chosen in the list.
    EXPECT_EQ(marks()[1].label, QStringLiteral("Patient 1"));
    // Taken means cleared, so the same result is not there to be applied a second time.
    EXPECT_FALSE(MissionEdit::of(*store.repo).result().value()) << "the editor took the result";

    // A shell that goes away ends a pending edit with false.
    EditAnswer got;
    editAsk(*store.repo, {}, {}, std::nullopt, got);
    pump(5);
    // Deletes the shell, the host of this request. The answer is checked only after the pump, as
    // askers hear back from the event loop.
    window.reset();
    pump(5);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(*got);
    EXPECT_FALSE(MissionEdit::of(*store.repo).hosted());
}
