// Flights planned for later on the operational map as a dispatcher meets them: the lilac lines
// and points, the next flight of each helicopter, the list and the selected flight's card, the
// menu on a planned point with its cancel, editing one in the plan, and the Flight tab's map
// buttons opening the map on their flight.
#include "map_test_seed.h"
#include "shell_test_support.h"
#include "service_test_support.h"
#include "duty/tasking.h"
#include "ui/flight/preplanned_flights.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_planned_state.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/planned_layers.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// Checks how flights planned for later appear on the map, from the functions that compute texts,
// lines and layers up to clicks on the list, the card and the point menu. SetUp stores two
// helicopters and two users, one of whom may task, and threeFlights adds the flights that the
// tests share. Most tests then call open() and read the result back through marker keys and named
// child widgets. Flights are changed through the store or the screen, and pump must run before the
// effect is looked at. TearDown clears away menus and dialogs, because they would outlast the test
// that opened them.
constexpr std::int64_t plannedNoon = 1714559400000; // 2024-05-01T10:30:00Z

// Picks the first visible question among the application's top-level windows, or null. Hidden ones
// are passed over because a dismissed dialog may still exist for a while.
AskDialog* plannedAsk()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// The trailing Z in the text makes the result a UTC time. Text in another form would give an
// invalid date without an error.
QDateTime plannedUtc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

// One helicopter has a base and the other has none, because the base decides whether a line is
// drawn to a flight's first point. The coordinator is the user at the start; a test that needs the
// pilot switches to him.
class MapPlannedFlights : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        heli(QStringLiteral("h-abcd"), QStringLiteral("I-ABCD"), QStringLiteral("b-nap"));
        heli(QStringLiteral("h-efgh"), QStringLiteral("I-EFGH"), QString());
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                        {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
        store.addPerson(QStringLiteral("u-paul"), {QStringLiteral("pilot")}, QStringLiteral("Paul"));
        r.setUser(QStringLiteral("u-olga"));
    }

    // The menu and the dialogs are closed while the screen behind them still exists, and the
    // events this causes are processed before the window is deleted. A dialog left visible could
    // be found by plannedAsk in the next test, since both run in the same application.
    void TearDown() override
    {
        PointMenu::close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        pump();
        window.reset();
        pump();
    }

    void heli(const QString& id, const QString& registration, const QString& baseId)
    {
        FieldChanges f{{QStringLiteral("registration"), toJson(registration)}, {QStringLiteral("active"), Json(true)}};
        // Without a base the field is left out instead of being stored as an empty text.
        if (!baseId.isEmpty()) f.set(QStringLiteral("baseId"), toJson(baseId));
        store.repo->patch(QStringLiteral("helicopter"), id, f);
    }

    // A tasking sent by Olga; planned when given.
    void tasking(const QString& id, const QString& heliId, QList<TaskPoint> points, std::optional<QDateTime> at, bool anyTime = false)
    {
        // The fields come from the program's own function, so the test records have the shape the
        // program writes; the sender and the time of sending are added here. With no time given
        // the flight is a tasking for now, which the first test uses to make a helicopter busy.
        JsonObject fields = Tasking::fields(heliId, points, anyTime, at);
        fields["sentBy"] = toJson(QStringLiteral("u-olga"));
        fields["sentAt"] = toJson(QStringLiteral("2024-05-01T08:00:00.000Z"));
        store.repo->patch(Tasking::recordType, id, FieldChanges::fromJson(fields));
    }

    // The later flight of h-abcd is stored before the earlier one, so an expected order of soon
    // before late proves sorting by time. The any-time flight belongs to the helicopter without a
    // base and is stored with midnight UTC as its time.
    void threeFlights()
    {
        tasking(QStringLiteral("t-late"), QStringLiteral("h-abcd"), {{.lat = 41.3, .lon = 14.9, .name = QStringLiteral("Caserta")}},
                plannedUtc("2024-05-01T15:00:00.000Z"));
        tasking(QStringLiteral("t-soon"), QStringLiteral("h-abcd"),
                {{.lat = 40.6, .lon = 14.8, .name = QStringLiteral("Salerno")}, {.lat = 40.35, .lon = 15.0, .name = QStringLiteral("Eboli")}},
                plannedUtc("2024-05-01T13:00:00.000Z"));
        tasking(QStringLiteral("t-any"), QStringLiteral("h-efgh"), {{.lat = 41.1, .lon = 14.2, .name = QStringLiteral("Capua")}},
                plannedUtc("2024-05-02T00:00:00.000Z"), true);
    }

    // The clock, the tiles and the positions in options are replaced whatever the caller passes.
    // The positions are empty, so no aircraft report takes part in these tests.
    MapScreen* open(int w = 1280, int h = 800, MapScreenOptions options = {})
    {
        window = UiTest::shownWindow(w, h);
        options.clock = &clock;
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, w, h);
        map->show();
        map->mapView()->setDoubleClickMillis(0);
        pump(10);
        map->mapView()->setCamera({{40.9, 14.6}, 9});
        pump();
        return map;
    }

    // Collects the keys in drawing order. A key holds the flight's id and the index of the point,
    // so "planned-point-t-soon-1" is the second point of t-soon.
    QStringList plannedKeys() const
    {
        QStringList keys;
        for (const MapLayer& l : map->mapView()->layers())
            for (const MapMarker& m : l.markers)
                if (m.key.startsWith(QStringLiteral("planned-point-"))) keys << m.key;
        return keys;
    }

    // An earlier menu is closed first, so the panel returned belongs to this click. The position
    // must lie in the current view, because it is turned into a pixel to click on.
    QWidget* openPointMenu(const GeoPoint& at)
    {
        PointMenu::close();
        pump();
        QTest::mouseClick(map->mapView(), Qt::RightButton, {}, map->mapView()->toScreen(at).toPoint());
        pump();
        return PointMenu::openPanel();
    }

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(plannedNoon, Qt::UTC); }

    // Members are destroyed in reverse order, so the window with its screen goes before the store
    // and the clock that it uses, even where TearDown has not already reset it.
    ServiceTest::ManualClock clock{plannedNoon};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

TEST_F(MapPlannedFlights, WhenNextFlightsAndLinesFollowTheWaitingFlights)
{
    threeFlights();
    const Repo& r = *store.repo;
    // Dereferences the record directly, so the id must exist in the store.
    const auto get = [&](const char* id) { return Tasking(*r.get(QString::fromLatin1(id))); };

    // Local times of the program's zone; an any-time flight shows its day only.
    const QDateTime soonLocal = toLocal(plannedUtc("2024-05-01T13:00:00.000Z"));
    // The expected text is computed with toLocal, not written out, because the hour depends on the
    // zone. It is put together in two pieces, time first and then day and month.
    EXPECT_EQ(PlannedMap::plannedWhen(get("t-soon")), soonLocal.toString("HH:mm") + soonLocal.toString(" dd/MM"));
    EXPECT_EQ(PlannedMap::plannedWhen(get("t-any")), QStringLiteral("any time 02/05"));

    // The earliest of each helicopter only, and none for a helicopter flying a tasking now.
    EXPECT_EQ(PlannedMap::nextPlannedIds(r, now()), (QSet<QString>{"t-soon", "t-any"}));
    // A tasking without a planned time makes h-abcd busy, so t-soon is no longer its next flight.
    // The record stays in the store for the rest of the test, yet t-soon and t-late are still
    // drawn below: being next and waiting are separate questions.
    tasking(QStringLiteral("t-now"), QStringLiteral("h-abcd"), {{.lat = 40.7, .lon = 14.4}}, std::nullopt);
    EXPECT_EQ(PlannedMap::nextPlannedIds(r, now()), (QSet<QString>{"t-any"}));

    // From the base with one; without a base, the points alone.
    EXPECT_EQ(PlannedMap::plannedLine(r, get("t-late")), (QList<GeoPoint>{{40.884, 14.29}, {41.3, 14.9}}));
    EXPECT_EQ(PlannedMap::plannedLine(r, get("t-any")), (QList<GeoPoint>{{41.1, 14.2}}));

    // Layers: the flight being edited left out, the kept ids only, the selected one wider.
    const auto layers = [&](PlannedMap::LayerInputs in) {
        // Sets the time in one place so that the calls below state just what they vary.
        in.now = now();
        return PlannedMap::plannedLayers(r, in);
    };
    QList<MapLayer> all = layers({.selected = QStringLiteral("t-soon")});
    ASSERT_EQ(all.size(), 2);
    // Two flights from the base draw a glow and a dashed line each; the one-point flight without
    // a base only its marker.
    ASSERT_EQ(all[0].lines.size(), 4);
    // The glow lines have no dashes, which tells them apart from the dashed lines whose widths are
    // compared. The order is t-soon, then t-late, so the selected flight has 3 and the other 2.
    QList<double> widths;
    for (const MapPolyline& l : all[0].lines)
        if (!l.dashes.isEmpty()) widths << l.width;
    EXPECT_EQ(widths, (QList<double>{3, 2})) << "earliest first, the selected one wider";
    QStringList keys;
    for (const MapMarker& m : all[1].markers) keys << m.key;
    EXPECT_EQ(keys, (QStringList{"planned-point-t-soon-0", "planned-point-t-soon-1", "planned-point-t-late-0", "planned-point-t-any-0"}));
    // The first point of a flight has a large marker and the following one a small marker, so the
    // size depends on the index within the flight.
    EXPECT_EQ(all[1].markers[0].size, QSizeF(170, 52));
    EXPECT_EQ(all[1].markers[1].size, QSizeF(26, 26));

    keys.clear();
    // t-soon is in the kept set but is also being edited, and leaving it out wins. There are still
    // two layers, although the remaining flight has no line to draw.
    const QList<MapLayer> kept = layers({.editingId = QStringLiteral("t-soon"), .keep = QSet<QString>{"t-soon", "t-any"}});
    ASSERT_EQ(kept.size(), 2);
    for (const MapMarker& m : kept[1].markers) keys << m.key;
    EXPECT_EQ(keys, (QStringList{"planned-point-t-any-0"}));
    // An empty set differs from no set: with an empty one nothing may be shown, while leaving it
    // unset, as above, shows every waiting flight.
    EXPECT_TRUE(layers({.keep = QSet<QString>{}}).isEmpty());

    // Once its day has begun the any-time flight is no longer waiting.
    EXPECT_TRUE(PlannedMap::plannedLayers(r, {.now = plannedUtc("2024-05-02T06:00:00.000Z")}).isEmpty());
}

TEST_F(MapPlannedFlights, TheListSelectsAFlightWhoseCardReplacesTheAircraftCard)
{
    threeFlights();
    // Adds one field to the stored flight before the map opens, so the list and the card have one
    // flight that was sent to ARO to compare with one that was not.
    store.repo->patch(Tasking::recordType, QStringLiteral("t-soon"), {{QStringLiteral("aroSentAt"), toJson(QStringLiteral("2024-05-01T09:15:00.000Z"))}});
    open();
    EXPECT_TRUE(plannedKeys().isEmpty()) << "planned flights are not shown at first";

    // The next flight of each helicopter from the round button.
    QTest::mouseClick(map->findChild<QAbstractButton*>(QStringLiteral("map-next-flights")), Qt::LeftButton);
    pump(5);
    // The button shows the next flight of each helicopter, so t-late is missing here and comes
    // back only when planned flights are shown in full.
    EXPECT_EQ(plannedKeys(), (QStringList{"planned-point-t-soon-0", "planned-point-t-soon-1", "planned-point-t-any-0"}));

    // The wide map lists every waiting flight in the side column.
    map->focus().set(QStringLiteral("h-abcd"));
    pump(5);
    // The aircraft card has to be there first; otherwise its absence after the row is clicked
    // would prove nothing.
    ASSERT_NE(map->findChild<QWidget*>(QStringLiteral("craft-card")), nullptr);
    auto* list = map->findChild<QWidget*>(QStringLiteral("planned-list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("planned-list-title"))->text(), QStringLiteral("PREPLANNED FLIGHTS (3)"));
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("planned-when-t-any"))->text(), QStringLiteral("any time 02/05"));
    // The mark for a sent flight plan exists just for t-soon. For t-late the label is not created
    // at all, so null is the expected answer.
    EXPECT_NE(list->findChild<QLabel*>(QStringLiteral("planned-aro-sent-t-soon")), nullptr);
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("planned-aro-sent-t-late")), nullptr);
    auto* toggle = list->findChild<QToolButton*>(QStringLiteral("map-start-planning"));
    ASSERT_NE(toggle, nullptr) << "Olga may task";
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Start planning: tap places for a route"));

    QTest::mouseClick(list->findChild<QWidget*>(QStringLiteral("planned-row-t-soon")), Qt::LeftButton);
    pump(10);
    // One click on the row does several things: it turns planned flights on, selects this one,
    // ends the focus on the aircraft and moves the camera.
    EXPECT_TRUE(map->planned().shown());
    EXPECT_EQ(map->planned().selection(), QStringLiteral("t-soon"));
    EXPECT_FALSE(map->focus().id()) << "the aircraft card closes";
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("craft-card")), nullptr);
    // The camera must show the whole route including the base, without going closer than zoom 11.
    EXPECT_LE(map->mapView()->zoom(), 11);
    for (const GeoPoint& p : QList<GeoPoint>{{40.884, 14.29}, {40.6, 14.8}, {40.35, 15.0}})
        EXPECT_TRUE(map->mapView()->rect().contains(map->mapView()->toScreen(p).toPoint()));
    // Two points of t-soon and one each of t-late and t-any; before the click there were three.
    EXPECT_EQ(plannedKeys().size(), 4) << "all waiting flights while planned flights are shown";

    QWidget* card = map->findChild<QWidget*>(QStringLiteral("planned-card-t-soon"));
    ASSERT_NE(card, nullptr);
    // Both times go through the program's own conversion, so the comparison holds whatever zone it
    // uses.
    const QDateTime soon = toLocal(plannedUtc("2024-05-01T13:00:00.000Z"));
    const QDateTime aro = toLocal(plannedUtc("2024-05-01T09:15:00.000Z"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("planned-card-title"))->text(),
              QStringLiteral("I-ABCD · ") + soon.toString("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("planned-card-route"))->text(), QStringLiteral("Salerno → Eboli"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("planned-card-status"))->text(),
              QStringLiteral("Planned by Olga Rossi · sent to ARO ") + aro.toString("HH:mm dd/MM/yyyy"));
    EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("planned-aro-t-soon"))->text(), QStringLiteral("Flight plan"));
    // Keeps a picture for looking at; its result is not checked.
    map->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_planned_card.png"));

    // "Edit" puts the flight into the plan; the plan draws it, the planned layer leaves it out.
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("planned-edit-t-soon")), Qt::LeftButton);
    pump(10);
    // While a flight is edited the plan draws its points. If the planned layer drew them too, they
    // would appear twice.
    EXPECT_EQ(map->plan()->editingTaskingId(), QStringLiteral("t-soon"));
    EXPECT_FALSE(plannedKeys().contains(QStringLiteral("planned-point-t-soon-0")));
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("planned-card-t-soon")), nullptr) << "no card while planning";
    // Stopping the plan leaves the stored flight as it was, so its markers return. The selection
    // also survived the editing, which is why the card can be found again below.
    map->plan()->stop();
    pump(5);
    EXPECT_TRUE(plannedKeys().contains(QStringLiteral("planned-point-t-soon-0")));

    // Closing the card clears the selection.
    ASSERT_NE((card = map->findChild<QWidget*>(QStringLiteral("planned-card-t-soon"))), nullptr);
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("planned-card-close")), Qt::LeftButton);
    pump(5);
    EXPECT_FALSE(map->planned().selection());
    EXPECT_EQ(map->findChild<QWidget*>(QStringLiteral("planned-card-t-soon")), nullptr);
}

TEST_F(MapPlannedFlights, ThePointMenuOffersWhatTheUserMayDoAndCancelsWithoutAReason)
{
    threeFlights();
    open();
    // Turned on directly, without the list, because a planned point must be drawn before it can be
    // clicked.
    map->planned().setShown(true);
    pump(5);
    map->mapView()->setCamera({{40.9, 14.6}, 9});
    pump(5);

    // A pilot without the tasking right: details and the flight plan only.
    store.repo->setUser(QStringLiteral("u-paul"));
    // This is Eboli, the second point of t-soon, so the menu is shown to open from a later point
    // of a route and not just from its first.
    QWidget* panel = openPointMenu({40.35, 15.0});
    ASSERT_NE(panel, nullptr);
    // Looking for a label without giving a name returns the first one in the panel, which is its
    // title.
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("I-ABCD ") + PlannedMap::plannedWhen(Tasking(*store.repo->get("t-soon"))));
    QStringList entries;
    // The keys are tried in a fixed order, so the list tells which entries exist but not how the
    // menu arranges them.
    for (const char* key : {"details", "edit", "aro", "cancel"})
        if (panel->findChild<QToolButton*>(QStringLiteral("point-action-") + QLatin1String(key))) entries << QString::fromLatin1(key);
    EXPECT_EQ(entries, (QStringList{"details", "aro"}));

    // "Details" selects it.
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-details")), Qt::LeftButton);
    pump(10);
    EXPECT_EQ(map->planned().selection(), QStringLiteral("t-soon"));

    // The user changes while the map stays open. The menu opened next already offers the new
    // rights, so they are read when a menu is opened and not once with the screen.
    store.repo->setUser(QStringLiteral("u-olga"));
    // Selecting a flight moves the camera, as the list test shows, so it is put back before the
    // next position is turned into a pixel.
    map->mapView()->setCamera({{40.9, 14.6}, 9});
    pump(5);
    panel = openPointMenu({41.3, 14.9});
    ASSERT_NE(panel, nullptr);
    entries.clear();
    for (const char* key : {"details", "edit", "aro", "cancel"})
        if (panel->findChild<QToolButton*>(QStringLiteral("point-action-") + QLatin1String(key))) entries << QString::fromLatin1(key);
    EXPECT_EQ(entries, (QStringList{"details", "edit", "aro", "cancel"}));
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-cancel")), Qt::LeftButton);
    pump(5);
    // The click returns while the question is still open, so the test can fetch the dialog and
    // answer it.
    auto* ask = plannedAsk();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Cancel the planned flight?"));
    // Dismissed: nothing changes.
    ask->reject();
    pump(5);
    EXPECT_EQ(Tasking(*store.repo->get("t-late")).status(), TaskingStatus::active);

    // The answer closed the whole exchange, so the menu has to be opened again for the second
    // attempt. The same entry is used, and this time the question is confirmed.
    panel = openPointMenu({41.3, 14.9});
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("point-action-cancel")), Qt::LeftButton);
    pump(5);
    ask = plannedAsk();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    pump(10);
    // Fetched again after the change. Cancelling keeps the record and changes its status, so the
    // flight leaves the map but can still be read from the store.
    const SyncRecord* late = store.repo->get("t-late");
    EXPECT_EQ(Tasking(*late).status(), TaskingStatus::cancelled);
    EXPECT_FALSE(late->str("closedBy")) << "the menu records no reason";
    EXPECT_FALSE(plannedKeys().contains(QStringLiteral("planned-point-t-late-0")));
}

TEST_F(MapPlannedFlights, TheFlightTabsMapButtonsOpenThePlannedFlightPage)
{
    threeFlights();
    window = UiTest::shownWindow(1000, 700);
    // The hook opens its page on a stack, so a real one is built around a bare root widget; open()
    // is not used, and the fixture's own map stays null.
    auto* stack = new PageStack(window.get());
    stack->setGeometry(0, 0, 1000, 700);
    auto* root = new QWidget;
    stack->setRoot(root);
    stack->show();
    PlannedMap::installFlightTabHook(*store.repo);
    // The hook can be empty, so it is checked before it is called in the next line. The flag
    // passed there as true asks for the flight to be opened for editing.
    ASSERT_TRUE(PreplannedMap::showPlanned(*store.repo));
    PreplannedMap::showPlanned(*store.repo)(root, QStringLiteral("t-soon"), true);
    pump(10);
    // Removed right after use and ahead of the assertions, because a failing ASSERT leaves the
    // test at once and would skip a removal placed at the end.
    PreplannedMap::setShowPlanned(*store.repo, {});
    // The root page plus the one the hook opened. The map is then looked up inside the top page,
    // since the hook creates it and returns nothing to the test.
    ASSERT_EQ(stack->depth(), 2);
    auto* shown = stack->top()->findChild<MapScreen*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->planned().shown());
    EXPECT_EQ(shown->planned().selection(), QStringLiteral("t-soon"));
    EXPECT_EQ(shown->plan()->editingTaskingId(), QStringLiteral("t-soon")) << "opened to edit";
    // Both points of t-soon were copied into the plan, Salerno and Eboli.
    EXPECT_EQ(shown->plan()->points().size(), 2);
    stack->pop();
    pump(5);
}
