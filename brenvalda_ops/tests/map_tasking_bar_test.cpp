// The planning bar as a dispatcher uses it: "Fly to…" on the aircraft card opens it, taps add
// chips, chips are dragged into a new order and the chip row scrolls with the wheel, the time
// chip plans the flight for later (Cancel on the time: any time that day), the main button
// sends with the right message; saving a drawn route as a sector or a route; the current
// tasking's summary; a preset route shown on its own map page; the map's objects as the
// GeoJSON features the 3D view takes; the pressure marks and the woods painted from pack tiles.
#include "duty/preset_route.h"
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "util/dates.h"
#include "map_vector_tile_builder.h"
#include "ui/map/map_features.h"
#include "ui/map/map_pack_layers.h"
#include "ui/map/pressure_centres.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_plan_state.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/route_layer.h"
#include "ui/map/save_flight.h"
#include "ui/map/tasking_bar.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "support/screen_harness.h"
#include "util/owned_coroutine.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// The start of the fixture's manual clock and the "now" of the pressure test. Dates checked below,
// such as the calendar's first day, follow from it.
constexpr std::int64_t barNoon = 1714559400000; // 2024-05-01T10:30:00Z

// Makes a point without a LID; tests that need one set it on the result. An empty name gives the
// nameless point whose label falls back to its position.
TaskPoint barPoint(const char* name, double lat, double lon, bool via = false)
{
    return TaskPoint{.lat = lat, .lon = lon, .name = QString::fromUtf8(name), .via = via};
}

// Joins the names in plan order, so one string comparison checks both the content and the order.
// An empty result can also come from a single point without a name, so it proves an empty plan
// only where no such point was added.
QString barNames(const TaskingPlan& plan)
{
    QStringList names;
    for (const TaskPoint& p : plan.points()) names << p.name;
    return names.join(QLatin1Char(','));
}

// Each test gets a fresh store with one base, one helicopter and a signed-in user. A test calls
// open() first, then either startFlyTo() for a plan bound to the helicopter or works on
// map->plan() directly; the bar's widgets are read back through inBar().
class MapTaskingBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        MapTestSeed::napoliHelicopter(r);
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("coc")}, QStringLiteral("Olga"),
                        {{QStringLiteral("cocRegion"), toJson(QStringLiteral("all"))}});
        // The current user is what a sent tasking records as its sender, which the send test
        // compares with this id.
        r.setUser(QStringLiteral("u-olga"));
    }

    // Takes things down in order: dialogs first, then the window with the map in it, while the
    // store and the clock that the map uses still exist.
    void TearDown() override
    {
        // A dialog still open after a failed test is rejected, so that whatever waits for its
        // answer can go on in the pump below, before the map is deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        pump();
        // Deletes the map as a child of the window. The map pointer is not cleared, so it must not
        // be used after this.
        window.reset();
        pump();
    }

    // Builds the window and the map in it and returns the map, which the window owns. A second
    // call in one test would delete the first window and its map, leaving earlier pointers
    // dangling.
    MapScreen* open(MapScreenOptions options = {})
    {
        window = UiTest::shownWindow(1280, 800);
        // The clock, the tile fetch and the loader are set after the caller's options are taken,
        // so values passed in for these three are replaced. The stubs return no tiles and no
        // positions, which keeps the tests off the network.
        options.clock = &clock;
        options.tileFetch = [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        options.loader = []() -> QCoro::Task<FleetPositions> { co_return FleetPositions{}; };
        map = new MapScreen(*store.repo, std::move(options), window.get());
        map->setGeometry(0, 0, 1280, 800);
        map->show();
        // Tests tap several points in quick succession; with a zero interval there is no
        // double-click time for the next tap to fall into.
        map->mapView()->setDoubleClickMillis(0);
        pump(10);
        // A fixed centre and zoom put the pixel positions given to tapMap() over the same ground
        // in each run.
        map->mapView()->setCamera({{41.0, 14.6}, 9});
        pump();
        return map;
    }

    // "Fly to…" from the helicopter's card.
    void startFlyTo()
    {
        // Needs the helicopter seeded in SetUp() and a map from open(). A failed ASSERT in this
        // helper leaves the helper only: the test that called it goes on, so tests check the bar
        // or its widgets themselves.
        map->focus().set(QStringLiteral("h-abcd"));
        pump(5);
        auto* flyTo = map->findChild<QPushButton*>(QStringLiteral("fly-to-h-abcd"));
        ASSERT_NE(flyTo, nullptr);
        EXPECT_EQ(flyTo->text(), QStringLiteral("Fly to…"));
        QTest::mouseClick(flyTo, Qt::LeftButton);
        pump(5);
    }

    template <typename T = QWidget>
    T* inBar(const QString& name)
    {
        // The bar is asked for at each call because the map may replace it. The result is null
        // both when there is no bar and when the bar has no such child, and a pointer from here
        // should not be kept across a change of plan or records.
        TaskingBar* bar = map->planning().bar();
        return bar ? bar->findChild<T*>(name) : nullptr;
    }

    // The position is in the map view's own pixels, not the window's. The pump afterwards lets the
    // bar take up the new point before the test looks at it.
    void tapMap(const QPoint& at)
    {
        QTest::mouseClick(map->mapView(), Qt::LeftButton, {}, at);
        pump(5);
    }

    // Members are destroyed in reverse order, so the clock and the store, declared before the
    // window, outlive the map that refers to them.
    ServiceTest::ManualClock clock{barNoon};
    ShellTest::Store store;
    std::unique_ptr<QWidget> window;
    MapScreen* map = nullptr;
};

} // namespace

TEST(MapTaskingBarText, TitlesChipsAndTimes)
{
    // The point count decides the title while no preset is edited: one point can only become a
    // route, two can also be the ends of a sector.
    EXPECT_EQ(TaskingBarText::title(std::nullopt, 1), QStringLiteral("Planning a route"));
    EXPECT_EQ(TaskingBarText::title(std::nullopt, 2), QStringLiteral("Planning a sector or a route"));
    ShellTest::Store store;
    Repo& r = *store.repo;
    // The two records differ in how their fields are built, sectorFields() against fields(), and
    // that is what turns the title from "Editing sector" to "Editing route".
    r.patch(PresetRoute::recordType, QStringLiteral("pr-s"),
            PresetRoute::sectorFields(QStringLiteral("Up"), barPoint("A", 46, 11), barPoint("B", 46.2, 11.2), {}, {}));
    r.patch(PresetRoute::recordType, QStringLiteral("pr-r"), PresetRoute::fields(QStringLiteral("Lake"), {barPoint("A", 46, 11)}));
    EXPECT_EQ(TaskingBarText::title(PresetRouteLookups::presetRoute(r, QStringLiteral("pr-s")), 2), QStringLiteral("Editing sector: Up"));
    EXPECT_EQ(TaskingBarText::title(PresetRouteLookups::presetRoute(r, QStringLiteral("pr-r")), 1), QStringLiteral("Editing route: Lake"));

    TaskPoint withLid = barPoint("Trento", 46, 11);
    // With a LID the chip shows both the number and the name; without a name it shows the short
    // position.
    withLid.lid = QStringLiteral("12");
    EXPECT_EQ(TaskingBarText::chip(withLid), QStringLiteral("LID 12 · Trento"));
    EXPECT_EQ(TaskingBarText::chip(barPoint("", 46.5, 11.25)), TaskPoint::shortPosition({46.5, 11.25}));

    // Built in the local zone, the zone the text is expected in, so the result does not depend on
    // where the test runs.
    const QDateTime at(QDate(2024, 3, 5), QTime(8, 30), localZone());
    EXPECT_EQ(TaskingBarText::when(std::nullopt, false), QStringLiteral("Now"));
    EXPECT_EQ(TaskingBarText::when(at, false), QStringLiteral("05/03/2024 08:30"));
    // The same moment as above: the any-time flag hides the 08:30 although the value still carries
    // it.
    EXPECT_EQ(TaskingBarText::when(at, true), QStringLiteral("05/03/2024 · any time"));
}

TEST(MapTaskingBarSave, SectorsRoutesAndPlannedFlights)
{
    ShellTest::Store store;
    Repo& r = *store.repo;
    const QList<TaskPoint> abcd{barPoint("A", 46, 11), barPoint("B", 46.1, 11.1), barPoint("C", 46.2, 11.2), barPoint("D", 46.3, 11.3)};

    // A sector of A, B, C, D with LID 12: B and C are flown over, D carries the LID.
    TaskingPlan plan;
    // Starts a plan without a helicopter, unlike start() further down, and this decides whether
    // the plan survives a save.
    plan.startPlanning();
    plan.replaceWith(abcd);
    PlanSaveOutcome out = applyFlightSave(r, plan, {.kind = FlightSaveKind::sector, .name = QStringLiteral("North"), .lid = QStringLiteral("12")},
                                          std::nullopt);
    EXPECT_EQ(out.message, QStringLiteral("Sector \"North\" saved (LID 12)"));
    EXPECT_FALSE(plan.active()) << "free planning ends after a save";
    const QList<PresetRoute> saved = PresetRouteLookups::presetRoutes(r);
    ASSERT_EQ(saved.size(), 1);
    const QList<TaskPoint> points = saved[0].points();
    ASSERT_EQ(points.size(), 4);
    EXPECT_TRUE(saved[0].isSector());
    // The LID belongs to the sector's end, so the first point stays without one, and neither end
    // is a fly-over.
    EXPECT_TRUE(points[0].lid.isEmpty());
    EXPECT_FALSE(points[0].via);
    EXPECT_TRUE(points[1].via && points[2].via);
    EXPECT_EQ(points[3].lid, QStringLiteral("12"));

    // "Save as a route" during a "Fly to" keeps the plan and its helicopter.
    TaskingPlan fly;
    // This plan has a helicopter, so saving its points is a side step: the plan stays active and
    // can still be sent.
    fly.start(QStringLiteral("h-1"));
    fly.replaceWith({abcd[0], abcd[1]});
    out = applyFlightSave(r, fly, {.kind = FlightSaveKind::saved, .name = QStringLiteral("Hop")}, std::nullopt);
    EXPECT_EQ(out.message, QStringLiteral("Route \"Hop\" saved"));
    EXPECT_FALSE(out.sendNow);
    EXPECT_TRUE(fly.active());
    EXPECT_EQ(fly.helicopterId(), QStringLiteral("h-1"));

    // Editing a preset keeps its id; a preset flight clears the stored time it had.
    const QString editedId = saved[0].id();
    TaskingPlan again;
    again.editRoute(editedId, abcd);
    // The last argument is the preset being edited, where the other saves pass nullopt.
    out = applyFlightSave(r, again, {.kind = FlightSaveKind::preset, .name = QStringLiteral("Morning")}, saved[0]);
    EXPECT_EQ(out.message, QStringLiteral("Preset flight \"Morning\" saved"));
    // Still two records, "Hop" and the former "North", now named "Morning"; a save that made a new
    // record would give three.
    EXPECT_EQ(PresetRouteLookups::presetRoutes(r).size(), 2);
    EXPECT_EQ(PresetRouteLookups::presetRoute(r, editedId)->name(), QStringLiteral("Morning"));

    // A planned flight takes the helicopter and the time and asks to be sent.
    TaskingPlan free;
    free.startPlanning();
    // One point is enough for a planned flight.
    free.replaceWith({abcd[0]});
    const QDateTime when(QDate(2024, 5, 2), QTime(9, 15));
    out = applyFlightSave(r, free, {.kind = FlightSaveKind::planned, .heliId = QStringLiteral("h-2"), .when = when}, std::nullopt);
    // The save does not send by itself. It puts the helicopter and the time into the plan and sets
    // sendNow, which leaves the sending to the caller.
    EXPECT_TRUE(out.sendNow);
    EXPECT_EQ(free.helicopterId(), QStringLiteral("h-2"));
    EXPECT_EQ(free.when(), when);
    EXPECT_FALSE(free.anyTime());
}

TEST_F(MapTaskingBar, FlyToFromTheCardSendsWithItsMessage)
{
    open();
    startFlyTo();
    ASSERT_NE(map->planning().bar(), nullptr);
    EXPECT_EQ(inBar<QLabel>(QStringLiteral("tasking-title"))->text(), QStringLiteral("I-ABCD: fly to"));
    ASSERT_NE(inBar<QLabel>(QStringLiteral("plan-empty-hint")), nullptr);
    EXPECT_EQ(inBar(QStringLiteral("tasking-routes-save")), nullptr) << "nothing to save yet";
    // With no points the button is still there to click, but no tasking record may come of it.
    QTest::mouseClick(inBar<QPushButton>(QStringLiteral("tasking-send")), Qt::LeftButton);
    pump();
    EXPECT_TRUE(barNames(*map->plan()).isEmpty());
    EXPECT_TRUE(store.repo->ofType(Tasking::recordType).isEmpty()) << "an empty route is not sent";

    tapMap(QPoint(900, 300));
    ASSERT_NE(inBar(QStringLiteral("tasking-chip-0")), nullptr);
    auto* send = inBar<QPushButton>(QStringLiteral("tasking-send"));
    // The count appears in the text from the second point on: one point reads "Send", three read
    // "Send 3 points".
    EXPECT_EQ(send->text(), QStringLiteral("Send"));
    ASSERT_NE(inBar(QStringLiteral("tasking-routes-save")), nullptr);
    tapMap(QPoint(1000, 400));
    tapMap(QPoint(1100, 300));
    // Looked up again after the two taps, since the bar may have been built anew and the earlier
    // pointer would then dangle.
    send = inBar<QPushButton>(QStringLiteral("tasking-send"));
    EXPECT_EQ(send->text(), QStringLiteral("Send 3 points"));
    // Keeps a picture of the bar for a person to look at; the result of saving is not checked.
    map->grab().save(UiTest::screenshotDir() + QStringLiteral("/map_tasking_bar.png"));

    QTest::mouseClick(send, Qt::LeftButton);
    pump(5);
    // Sending ends the plan, and with it the bar goes away.
    EXPECT_FALSE(map->plan()->active());
    EXPECT_EQ(map->planning().bar(), nullptr);
    const QList<Tasking> sent = TaskingLookups::taskings(*store.repo, {.activeOnly = true});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].helicopterId(), QStringLiteral("h-abcd"));
    EXPECT_EQ(sent[0].points().size(), 3);
    EXPECT_EQ(sent[0].sentBy(), QStringLiteral("u-olga"));
    auto* bar = window->findChild<MessageBar*>();
    // The message bar is a child of the window and not of the tasking bar, so it can still report
    // after that bar is gone.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Route of 3 points sent to I-ABCD"));

    // The card now summarises the current tasking and offers a new one.
    map->focus().set(QStringLiteral("h-abcd"));
    pump(5);
    QWidget* summary = map->findChild<QWidget*>(QStringLiteral("tasking-summary-") + sent[0].id());
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->findChild<QLabel*>(QStringLiteral("tasking-summary-title"))->text().startsWith(QStringLiteral("FLY TO  ")));
    EXPECT_EQ(summary->findChild<QLabel*>(QStringLiteral("tasking-summary-line"))->text(),
              QStringLiteral("Goes into the flight plan when a duty takes this helicopter · sent by ")
                  + Lookups::person(*store.repo, QStringLiteral("u-olga"))->fullName());
    EXPECT_EQ(map->findChild<QPushButton*>(QStringLiteral("fly-to-h-abcd"))->text(), QStringLiteral("New fly to…"));
    QTest::mouseClick(summary->findChild<QPushButton*>(QStringLiteral("tasking-done-") + sent[0].id()), Qt::LeftButton);
    pump(5);
    // The lookup covers active taskings only, so this shows that the tasking is no longer active,
    // not that its record is gone.
    EXPECT_TRUE(TaskingLookups::taskings(*store.repo, {.activeOnly = true}).isEmpty()) << "Done closes the tasking";
}

TEST_F(MapTaskingBar, ChipsDragIntoANewOrderAndTheRowScrolls)
{
    open();
    startFlyTo();
    // Points are set directly instead of tapped, because the order is checked by name and tapped
    // points have no names chosen by the test.
    map->plan()->replaceWith({barPoint("A", 41, 14), barPoint("B", 41.1, 14.1), barPoint("C", 41.2, 14.2), barPoint("D", 41.3, 14.3),
                              barPoint("E", 41.4, 14.4), barPoint("F", 41.5, 14.5)});
    pump(5);
    QWidget* first = inBar(QStringLiteral("tasking-chip-0"));
    QWidget* third = inBar(QStringLiteral("tasking-chip-2"));
    ASSERT_TRUE(first && third);
    // A mouse drag starts at once: press on A, move, drop past C's centre.
    const QPoint from = first->rect().center();
    // The target is put into the first chip's coordinates, since that chip receives the whole
    // drag. The 20 px carry it past the centre of C, so A lands behind C: A,B,C becomes B,C,A.
    const QPoint to = first->mapFromGlobal(third->mapToGlobal(third->rect().center() + QPoint(20, 0)));
    QTest::mousePress(first, Qt::LeftButton, {}, from);
    // Built by hand so that the move carries the held left button, without which it would be a
    // plain hover. The event's own button is NoButton, as a move neither presses nor releases one.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(first->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(first, &move);
    QTest::mouseRelease(first, Qt::LeftButton, {}, to);
    pump(5);
    EXPECT_EQ(barNames(*map->plan()), QStringLiteral("B,C,A,D,E,F"));

    auto* scroll = inBar<QScrollArea>(QStringLiteral("tasking-chips"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* h = scroll->horizontalScrollBar();
    // Six chips of 210 px make 1260 px before any gaps. Without overflow the scroll bar would have
    // no range and the wheel check below could prove nothing.
    ASSERT_GT(h->maximum(), 0) << "six chips of 210 px overflow the bar";
    EXPECT_EQ(h->value(), 0);
    // One usual wheel notch, 120 units, turned downwards with no sideways part, so any horizontal
    // movement must come from the row translating it.
    QWheelEvent wheel(QPointF(20, 20), scroll->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(h->value(), 0) << "a vertical wheel scrolls the chips sideways";
}

TEST_F(MapTaskingBar, ATimeCancelledMakesAnAnyTimeFlight)
{
    open();
    startFlyTo();
    tapMap(QPoint(900, 300));
    QTest::mouseClick(inBar<QToolButton>(QStringLiteral("tasking-when")), Qt::LeftButton);
    pump(5);
    // Two dialogs follow each other, first the day and then the time, and each is looked up once
    // it is shown.
    QWidget* day = UiTest::shownTop(QStringLiteral("ask-dialog"));
    ASSERT_NE(day, nullptr);
    auto* calendar = day->findChild<QCalendarWidget*>(QStringLiteral("planned-day"));
    ASSERT_NE(calendar, nullptr);
    // The range follows the manual clock and not today's date: from 1 May 2024 for 366 days, which
    // ends on 2 May 2025.
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 5, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2024, 5, 1).addDays(366));
    calendar->setSelectedDate(QDate(2024, 5, 3));
    QTest::mouseClick(day->findChild<QPushButton*>(QStringLiteral("dialog-action")), Qt::LeftButton);
    pump(5);
    QWidget* time = UiTest::shownTop(QStringLiteral("ask-time"));
    ASSERT_NE(time, nullptr);
    // Cancel here drops only the time. The day already accepted is kept and the flight becomes an
    // any-time one.
    QTest::mouseClick(time->findChild<QPushButton*>(QStringLiteral("dialog-cancel")), Qt::LeftButton);
    pump(5);
    // Asserted first because the value is dereferenced below, which is undefined for an empty
    // optional.
    ASSERT_TRUE(map->plan()->when());
    EXPECT_TRUE(map->plan()->anyTime());
    // An any-time flight stores midnight of the day, so the time alone cannot tell it from a
    // flight planned for 00:00; the anyTime flag does.
    EXPECT_EQ(*map->plan()->when(), QDateTime(QDate(2024, 5, 3), QTime(0, 0), localZone()));
    EXPECT_EQ(inBar<QToolButton>(QStringLiteral("tasking-when"))->text(), QStringLiteral("03/05/2024 · any time"));
    auto* send = inBar<QPushButton>(QStringLiteral("tasking-send"));
    // With a time set the main button reads "Plan" instead of "Send", though it is the same widget
    // name and still creates an active tasking.
    EXPECT_EQ(send->text(), QStringLiteral("Plan"));
    QTest::mouseClick(send, Qt::LeftButton);
    pump(5);
    EXPECT_EQ(window->findChild<MessageBar*>()->text(),
              QStringLiteral("Flight of I-ABCD planned for 03/05/2024 (any time) (Flight tab, Preplanned flights)"));
    const QList<Tasking> sent = TaskingLookups::taskings(*store.repo, {.activeOnly = true});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].anyTime());
    EXPECT_EQ(sent[0].plannedAt(), QDateTime(QDate(2024, 5, 3), QTime(0, 0), localZone())) << "the local midnight of the day";
}

// The map builds its bar again when records arrive; a flight being saved in the bar's window
// is saved all the same, though the bar that opened the window is gone by then.
TEST_F(MapTaskingBar, ASaveGoesThroughWhenTheBarIsBuiltAgainMeanwhile)
{
    open();
    // A plan without a helicopter, so the main button opens the save window instead of sending.
    map->plan()->startPlanning();
    map->plan()->add(barPoint("Capua", 41.1, 14.2));
    map->plan()->add(barPoint("Caserta", 41.07, 14.33));
    pump(5);
    // A QPointer turns null when its object is deleted, which is how the test sees below that this
    // bar is gone.
    QPointer<TaskingBar> opener = map->planning().bar();
    ASSERT_NE(opener, nullptr);
    QTest::mouseClick(inBar<QPushButton>(QStringLiteral("tasking-send")), Qt::LeftButton);
    pump(5);
    QWidget* dialog = UiTest::shownTop(QStringLiteral("save-flight-window"));
    ASSERT_NE(dialog, nullptr);
    UiTest::clickShown(dialog, "save-kind-saved");
    QTest::keyClicks(UiTest::shownIn<QLineEdit>(dialog, "route-name"), QStringLiteral("Valley"));

    // The change has nothing to do with the plan; a changed record is enough to make the map build
    // its bar again while the window is open.
    store.repo->patch(Helicopter::recordType, QStringLiteral("h-abcd"), {{QStringLiteral("notes"), toJson(QStringLiteral("new"))}});
    pump(10);
    ASSERT_TRUE(opener.isNull()) << "the bar was not built again: the case does not arise";

    UiTest::clickShown(dialog, "route-save");
    pump(5);
    QStringList names;
    // Collects the names of all stored presets, so the comparison fails on a lost save and also on
    // one written twice.
    for (const SyncRecord* r : store.repo->ofType(PresetRoute::recordType)) names << r->str("name").value_or(QString());
    EXPECT_EQ(names, QStringList{QStringLiteral("Valley")});
    auto* message = window->findChild<MessageBar*>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Route \"Valley\" saved"));
}

TEST_F(MapTaskingBar, APresetRouteOnItsOwnPage)
{
    QList<TaskPoint> points{barPoint("Napoli", 40.884, 14.29), barPoint("", 41.0, 14.5, true), barPoint("Salerno", 40.68, 14.77)};
    // The LID is set on the last point, which makes its label "LID 7 · Salerno" below.
    points[2].lid = QStringLiteral("7");
    store.repo->patch(PresetRoute::recordType, QStringLiteral("pr-1"), PresetRoute::fields(QStringLiteral("Coast"), points));

    // The layers: a via point between two landings numbered 1 and 2.
    const auto route = PresetRouteLookups::presetRoute(*store.repo, QStringLiteral("pr-1"));
    const QList<MapLayer> layers = routeLayers(*route);
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0].lines.size(), 2);
    ASSERT_EQ(layers[1].markers.size(), 3);
    // The key is the preset's id followed by the point's index from zero, so the third point ends
    // in 2.
    EXPECT_EQ(layers[1].markers[2].key, QStringLiteral("route-point-pr-1-2"));
    EXPECT_EQ(routePointLabel(points[1]), QStringLiteral("via · ") + TaskPoint::shortPosition({41.0, 14.5}));
    EXPECT_EQ(routePointLabel(points[2]), QStringLiteral("LID 7 · Salerno"));

    window = UiTest::shownWindow(1000, 700);
    auto* stack = new PageStack(window.get());
    stack->setGeometry(0, 0, 1000, 700);
    auto* root = new QWidget;
    stack->setRoot(root);
    stack->show();
    bool closed = false;
    // The coroutine holds references to locals of this test, so it has to finish before the test
    // returns; pop() at the end brings that about.
    startOwned([&]() -> QCoro::Task<> {
        co_await MapScreen::showRoute(root, *store.repo, QStringLiteral("pr-1"));
        closed = true;
    });
    pump(10);
    // The root page and the route's page on top of it.
    ASSERT_EQ(stack->depth(), 2);
    auto* shown = stack->top()->findChild<MapScreen*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->planning().routeId(), QStringLiteral("pr-1"));
    QWidget* banner = shown->findChild<QWidget*>(QStringLiteral("route-banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("route-banner-name"))->text(), QStringLiteral("Coast"));
    QStringList keys;
    // Markers are gathered from all layers and filtered by key prefix, so the check does not
    // depend on which layer holds the route's points.
    for (const MapLayer& l : shown->mapView()->layers())
        for (const MapMarker& m : l.markers)
            if (m.key.startsWith(QStringLiteral("route-point-"))) keys << m.key;
    EXPECT_EQ(keys.size(), 3);
    QTest::mouseClick(banner->findChild<QToolButton*>(QStringLiteral("route-banner-close")), Qt::LeftButton);
    pump(5);
    // Closing the banner takes the route off the map but leaves the page open; the awaited call
    // ends later, when the page is popped.
    EXPECT_FALSE(shown->planning().routeId());
    EXPECT_EQ(shown->findChild<QWidget*>(QStringLiteral("route-banner")), nullptr);
    stack->pop();
    pump(5);
    EXPECT_TRUE(closed) << "the call completes when the page closes";
}

TEST(MapFeatures, GeoJsonOfTheMapsObjects)
{
    // fromRgba() reads the number as AARRGGBB, so the first byte is alpha: 0x8038D6F5 is a
    // half-transparent #38d6f5.
    EXPECT_EQ(MapFeature::hex(QColor::fromRgba(0xFF3BE07A)), QStringLiteral("#3be07a"));
    EXPECT_EQ(MapFeature::hex(QColor::fromRgba(0xFF00FF00)), QStringLiteral("#00ff00"));
    EXPECT_EQ(MapFeature::hex(QColor::fromRgba(0x8038D6F5)), QStringLiteral("#38d6f5")) << "alpha dropped";

    // One point: one "plan" feature labelled "1 <name>", no line; a fly-over point has its name alone.
    QList<MapFeature> plan = planFeatures({barPoint("Napoli", 40.9, 14.3)});
    ASSERT_EQ(plan.size(), 1);
    EXPECT_EQ(plan[0].kind, QStringLiteral("plan"));
    EXPECT_EQ(plan[0].label, QStringLiteral("1 Napoli"));
    plan = planFeatures({barPoint("Napoli", 40.9, 14.3), barPoint("Capri", 40.55, 14.24, true)});
    // Two points give three features, with the line first and then the points in order.
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].kind, QStringLiteral("plan-line"));
    EXPECT_EQ(plan[2].label, QStringLiteral("Capri"));
    EXPECT_EQ(plan[2].r, 4);
    // Ids count from zero over all points, so the second point is plan-1, while the number in a
    // label is given to landings.
    EXPECT_EQ(plan[2].id, QStringLiteral("plan-1"));

    // The second object has a line of one point and drops out, so the results are 0 the base, 1
    // the planned line and 2 the building.
    const QList<MapFeature> objects{
        {.kind = QStringLiteral("base"), .id = QStringLiteral("b-1"), .point = GeoPoint{40.9, 14.3}, .color = QColor::fromRgba(0xFF38D6F5),
         .r = 7, .ring = QColor::fromRgba(0xFFFFB547)},
        {.kind = QStringLiteral("tasking"), .line = {{40.9, 14.3}}, .color = QColor::fromRgba(0xFF38D6F5), .width = 3},
        {.kind = QStringLiteral("planned"), .line = {{40.9, 14.3}, {41, 14.4}}, .color = QColor::fromRgba(0xFFB39DFF), .width = 2.5,
         .dash = true},
        {.kind = QStringLiteral("base-building"), .id = QStringLiteral("b-1#h"), .polygon = {{40, 14}, {40, 14.1}, {40.1, 14.1}, {40.1, 14}},
         .color = QColor::fromRgba(0xFFFFB547), .label = QStringLiteral("Hangar"), .h = 8},
    };
    const JsonObject collection = mapFeatureCollection(objects);
    const JsonArray& features = collection.at("features").as_array();
    ASSERT_EQ(features.size(), 3u) << "the line of one point is left out";
    const JsonObject& base = features[0].as_object();
    std::vector<std::string> keys;
    for (const auto& kv : base.at("properties").as_object()) keys.emplace_back(kv.key());
    // The comparison is ordered, so it fixes the order in which the properties are written as well
    // as which ones are present.
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "color", "id", "r", "ring"})) << "no label for a base without a name";
    EXPECT_EQ(base.at("properties").as_object().at("ring").as_string(), "#ffb547");
    const JsonArray& lonLat = base.at("geometry").as_object().at("coordinates").as_array();
    EXPECT_EQ(lonLat[0].as_double(), 14.3) << "longitude first";
    EXPECT_EQ(lonLat[1].as_double(), 40.9);
    const JsonObject& planned = features[1].as_object();
    EXPECT_FALSE(planned.at("properties").as_object().contains("id")) << "lines carry no id";
    EXPECT_TRUE(planned.at("properties").as_object().at("dash").as_bool());
    const JsonObject& building = features[2].as_object();
    EXPECT_EQ(building.at("properties").as_object().at("label").as_string(), "Hangar");
    // A polygon's coordinates are a list of rings, and [0] is the outer one. Its four corners
    // become five positions because GeoJSON repeats the first at the end.
    const JsonArray& ring = building.at("geometry").as_object().at("coordinates").as_array()[0].as_array();
    ASSERT_EQ(ring.size(), 5u) << "the ring closes on its first corner";
    EXPECT_EQ(ring[0], ring[4]);
}

TEST(MapPackLayers, PressureMarksUpToZoomEight)
{
    const QList<PressureCentre> centres{{.high = true, .point = {46, 9}, .pressure = 1024.5},
                                        {.high = false, .point = {55, -12}, .pressure = 998.4}};
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(barNoon, Qt::UTC);
    // Zoom 8 itself still shows the marks; 8.01 below is just past the limit.
    MapLayer layer = MapPackLayers::pressureLayer(centres, now.addSecs(-600), now, 8);
    ASSERT_EQ(layer.markers.size(), 2);
    EXPECT_EQ(layer.markers[0].key, QStringLiteral("pressure-H-46.0-9.0"));
    // The key holds the letter, then latitude and longitude with one decimal. The double dash is
    // the separator followed by the minus of -12.0.
    EXPECT_EQ(layer.markers[1].key, QStringLiteral("pressure-L-55.0--12.0"));
    EXPECT_EQ(layer.markers[0].size, QSizeF(54, 54));
    EXPECT_TRUE(MapPackLayers::pressureLayer(centres, std::nullopt, now, 8.01).markers.isEmpty()) << "hidden above zoom 8";
    // 600 seconds make the 10 minutes. Without an update time the tip falls back to the plain
    // word.
    EXPECT_EQ(MapPackLayers::pressureTip(now.addSecs(-600), now), QStringLiteral("Updated 10 min ago"));
    EXPECT_EQ(MapPackLayers::pressureTip(std::nullopt, now), QStringLiteral("Pressure"));
}

TEST(MapPackLayers, WoodsTilesArePaintedFromTheProvider)
{
    // A wood covering the tile's left half, and a tile no pack holds while offline.
    const QByteArray wood = mvtTestTile({{.name = "landuse",
                                          .features = {{.type = 3, .properties = {{"kind", "wood"}},
                                                        .parts = {{{0, 0}, {2048, 0}, {2048, 4096}, {0, 4096}, {0, 0}}}}}}});
    auto provider = std::make_shared<const PackVectorProvider>(
        [wood](const TileId& t) -> std::optional<QByteArray> {
            // One tile is known, 13/1/2 as zoom, x and y; nullopt for the rest means that no pack
            // holds them.
            if (t.z == 13 && t.x == 1 && t.y == 2) return wood;
            return std::nullopt;
        },
        PackVectorProvider::ServerBatch{}, [] { return false; });
    // Declared before the cache that works in it, so the folder is still there when this test's
    // hold on the cache ends.
    QTemporaryDir dir;
    auto cache = std::make_shared<VectorTileCache>(dir.path(), OfflineVectorStyles::woodsCacheBytes);
    const MapTileLayer::Draw fetch =
        MapPackLayers::vectorFetch(provider, std::make_shared<const VectorStyle>(OfflineVectorStyles::woodsTheme()), cache);
    // Each optional tells whether its fetch has finished, and the image inside whether anything
    // was drawn. A null image alone could not tell an empty tile from one still being fetched.
    std::optional<QImage> drawn, missing;
    startOwned([&]() -> QCoro::Task<> {
        drawn = co_await fetch(TileId{13, 1, 2});
        missing = co_await fetch(TileId{13, 5, 5});
    });
    // The tile is painted on the map's drawing threads.
    ASSERT_TRUE(UiTest::waitUntil([&] { return drawn && missing; }));
    EXPECT_TRUE(missing->isNull()) << "a tile in no pack while offline is left empty";
    const QImage& image = *drawn;
    ASSERT_FALSE(image.isNull());
    // The wood spans 0 to 2048 of the tile's 4096 units. In a tile 256 px wide its edge is at 128,
    // so x = 60 lies inside it and x = 200 outside.
    const QColor left = image.pixelColor(60, 128), right = image.pixelColor(200, 128);
    EXPECT_GT(left.alpha(), 40);
    EXPECT_GT(left.red(), left.green() + 40) << "translucent red over the wood";
    EXPECT_EQ(right.alpha(), 0) << "nothing outside it";
    EXPECT_TRUE(cache->get(TileId{13, 1, 2}, QDateTime::currentDateTimeUtc())) << "the provider's tile is kept in the cache";
}

TEST(MapPackLayers, AnEmptyTileIsTheStylesBackground)
{
    // The server's tile of the open sea holds nothing: the day style paints its background.
    auto provider = std::make_shared<const PackVectorProvider>(
        [](const TileId&) -> std::optional<QByteArray> { return QByteArray(); }, PackVectorProvider::ServerBatch{}, [] { return false; });
    // The provider above returns a set optional with empty bytes, a tile that exists but holds
    // nothing, unlike the nullopt of a tile in no pack.
    const auto day = std::make_shared<const VectorStyle>(OfflineVectorStyles::offlineTheme(false));
    const auto woods = std::make_shared<const VectorStyle>(OfflineVectorStyles::woodsTheme());
    std::optional<QImage> sea, overlay;
    startOwned([&]() -> QCoro::Task<> {
        // Both fetches read the same empty tile without a cache, so the style is the one thing
        // that differs between the two results.
        sea = co_await MapPackLayers::vectorFetch(provider, day, nullptr)(TileId{9, 270, 190});
        overlay = co_await MapPackLayers::vectorFetch(provider, woods, nullptr)(TileId{9, 270, 190});
    });
    ASSERT_TRUE(UiTest::waitUntil([&] { return sea && overlay; }));
    const QImage& image = *sea;
    ASSERT_FALSE(image.isNull());
    // No feature covers the centre, so its colour can only be the day style's background.
    EXPECT_EQ(image.pixelColor(128, 128), QColor(QStringLiteral("#cfe3ee")));
    EXPECT_TRUE(overlay->isNull()) << "an overlay without a background draws nothing";
}
