// The Flight tab and the flight detail as the crew uses them: a flight replayed from an NMEA log
// into the real recorder with the tab open, the times on the tiles, holding a tile to correct a
// time, who may correct a recorded flight, and a picture of each look.
#include "flight_recorder_support.h"
#include "support/screen_harness.h"

#include "model/lookups.h"
#include "services/qt_device_sensors.h"
#include "ui/flight/flight_detail.h"
#include "ui/flight/flight_list.h"
#include "ui/flight/flight_mini_map.h"
#include "ui/shared/fleet/helicopter_picture.h"
#include "ui/widgets/map_view.h"
#include "ui/flight/flight_helicopter_selection.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/event_grid.h"
#include "ui/flight/event_tile.h"
#include "ui/flight/flight_widgets.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "util/dates.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace FlightTest;

namespace {

// Tiles show local time, so the expected texts go through toLocal as well and hold for whatever
// zone it uses.
QString flightTabLocalHhmm(const QDateTime& time) { return toLocal(time).toString(QStringLiteral("HH:mm")); }

// A tab in a shown window over a recorder of the fixture world.
struct FlightTabFixture : UiTest::ScreenHarness {
    World world{QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch()};
    // Ownership moves to the recorder in the constructor; this pointer stays as a borrowed handle
    // and must not be used once the recorder is gone.
    FakeSensors* sensors = new FakeSensors;
    std::unique_ptr<FlightRecorder> recorder;
    FlightScreen* screen = nullptr;

    FlightTabFixture()
    {
        world.seed();
        // The tab's own clock is the wall clock, so the duty of the fixture day is not "now".
        world.repo->setMeta(FlightScreen::lastHeliKey, "h-1");
        // Any choice already held in the selection is dropped, so a tab opened next falls back to
        // the h-1 just stored.
        FlightHelicopterSelection::of(*world.repo).reset();
        recorder = world.recorder(std::unique_ptr<DeviceSensors>(sensors));
        // EXPECT and not ASSERT, since a failing ASSERT returns from the function in a way that a
        // constructor does not allow.
        EXPECT_TRUE(ServiceTest::finish(recorder->load())->done);
    }
    // The window belongs to the base class, which is destroyed after the members here. Left to
    // that order, recorder and world would go first and the tab would outlive them.
    ~FlightTabFixture()
    {
        // The tab goes before the recorder and the store it reads.
        window.reset();
        // Lets work queued by the closing window run while the recorder and the world still exist.
        UiTest::pump();
    }

    // Separate from the constructor, so a test can put its records into the world before the tab
    // first reads them.
    void open(int width = 900, int height = 1000)
    {
        screen = show(new FlightScreen(*world.repo, recorder.get()), width, height);
        UiTest::pump(10);
    }
    BottomSheet* sheet(const QString& name) const { return UiTest::shownIn<BottomSheet>(window.get(), name); }
    // The tab rebuilds its tiles over several passes once a time is taken.
    void tapTile(FlightEvent event)
    {
        click(find<EventTile>(QStringLiteral("flight-event-") + key(event)));
        UiTest::pump(10);
    }
};

} // namespace

TEST(FlightTab, APressOnTakeoffWithoutARecordingStartsOneAndTheTimeShowsOnTheTile)
{
    FlightTabFixture f;
    f.open();
    ASSERT_FALSE(f.recorder->active());
    auto* engineOn = f.find<EventTile>("flight-event-engineOn");
    ASSERT_TRUE(engineOn);
    EXPECT_TRUE(engineOn->property("highlight").toBool()) << "engine on is next before any recording";
    EXPECT_EQ(f.text("flight-heli-registration"), "I-BREN") << "the duty helicopter";
    EXPECT_NE(f.find<QPushButton>("flight-heli")->findChild<HelicopterPicture*>(), nullptr) << "with its picture";
    EXPECT_EQ(f.text("flight-time-takeoff"), "--:--");

    f.tapTile(FlightEvent::takeoff);
    // Waits for both the recording and its take-off time, because the dereferences below need an
    // active log with that event.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.recorder->active() && f.recorder->active()->time(FlightEvent::takeoff); }));
    // A copy, so the expected time stays the same while the pump below lets the tab rebuild.
    const FlightLog log = *f.recorder->active();
    EXPECT_EQ(log.helicopterId(), QStringLiteral("h-1"));
    UiTest::pump(10);
    EXPECT_EQ(f.text("flight-time-takeoff"), flightTabLocalHhmm(*log.time(FlightEvent::takeoff)));
    EXPECT_TRUE(f.find("flight-times")) << "the running times while recording";
    EXPECT_TRUE(f.find("flight-recording-dot"));
    EXPECT_FALSE(f.maybe("flight-finished"));
}

TEST(FlightTab, MinuteStepsShiftTheTimeAndNewClosesAFinishedRecording)
{
    FlightTabFixture f;
    f.open();
    f.tapTile(FlightEvent::engineOn);
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.recorder->active().has_value(); }));
    const QDateTime on = *f.recorder->active()->time(FlightEvent::engineOn);
    UiTest::pump(10);
    // The button is looked up for each click because a changed time can rebuild the tiles and
    // delete the old button.
    f.find<QPushButton>("flight-plus-engineOn")->click();
    f.find<QPushButton>("flight-plus-engineOn")->click();
    UiTest::pump(10);
    f.find<QPushButton>("flight-minus-engineOn")->click();
    UiTest::pump(10);
    // Two steps up and one down leave one minute: from 10:00:20 the expected time is 10:01:20, so
    // the seconds survive the steps.
    EXPECT_EQ(*f.recorder->active()->time(FlightEvent::engineOn), on.addSecs(60));

    // Engine off finishes the recording even though no take-off or landing was taken.
    f.tapTile(FlightEvent::engineOff);
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.recorder->active() && f.recorder->active()->finished(); }));
    UiTest::pump(10);
    ASSERT_TRUE(f.find("flight-finished"));
    EXPECT_EQ(f.text("flight-recorded"), "Flight recorded") << "no place names without sites";
    for (FlightEvent e : {FlightEvent::engineOn, FlightEvent::takeoff, FlightEvent::landing, FlightEvent::engineOff})
        EXPECT_FALSE(f.find<EventTile>("flight-event-" + key(e))->property("highlight").toBool()) << "nothing next after engine off";
    f.find<QPushButton>("flight-new")->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return !f.recorder->active(); }));
    UiTest::pump(10);
    EXPECT_FALSE(f.maybe("flight-finished"));
    EXPECT_TRUE(f.find<EventTile>("flight-event-engineOn")->property("highlight").toBool());
}

TEST(FlightTab, TheTitleAndListButtonFollowTheWindowWidth)
{
    // The content is at most 760 wide, 1100 from a 1100 window on, and centred in the window.
    struct Case { int width; bool title; const char* list; int bodyWidth; };
    // Below the cap the body is 24 narrower than the window: 419 gives 395 and 420 gives 396. The
    // title and the longer button text come in at 420. The 1000 window hits the 760 cap, the 1400
    // window the 1100 one.
    for (const Case c : {Case{419, false, "Flights", 395}, Case{420, true, "My flights", 396}, Case{1000, true, "My flights", 760},
                         Case{1400, true, "My flights", 1100}}) {
        FlightTabFixture f;
        f.open(c.width, 900);
        EXPECT_EQ(f.maybe("flight-title") != nullptr, c.title) << c.width;
        EXPECT_EQ(f.find<QPushButton>("my-flights")->text(), c.list) << c.width;
        const QWidget* body = f.find("flight-body");
        EXPECT_EQ(body->width(), c.bodyWidth) << c.width;
        const QRect onScreen(body->mapTo(f.window.get(), QPoint(0, 0)), body->size());
        // One pixel of slack covers integer halves. At 420 a 396 wide body starts at 12 and ends
        // at 407, so QRect gives the centre 209 while 420 / 2 is 210.
        EXPECT_LE(std::abs(onScreen.center().x() - c.width / 2), 1) << c.width;
    }
}

TEST(FlightTab, ACancelledHelicopterChoiceChangesNothingAndAChoiceIsKept)
{
    FlightTabFixture f;
    f.world.put("helicopter", "h-2", {{"registration", "I-VALD"}, {"typeId", "ht-1"}});
    // With no helicopter on the duty, the stored and the picked one decide what the tab shows.
    f.world.put("duty", "duty-1", {{"helicopterId", nullptr}});
    f.open();
    f.find<QPushButton>("flight-heli")->click();
    BottomSheet* picker = f.sheet("flight-heli-picker");
    ASSERT_TRUE(picker);
    picker->dismiss();
    UiTest::pump(10);
    EXPECT_EQ(f.world.repo->metaText(FlightScreen::lastHeliKey), QStringLiteral("h-1"));

    f.find<QPushButton>("flight-heli")->click();
    picker = f.sheet("flight-heli-picker");
    ASSERT_TRUE(picker);
    auto* card = picker->content()->findChild<QWidget*>("pick-heli-h-2");
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    UiTest::pump(10);
    // A pick must reach both the stored value and the selection object; a later tab starts from
    // the stored one.
    EXPECT_EQ(f.world.repo->metaText(FlightScreen::lastHeliKey), QStringLiteral("h-2"));
    EXPECT_EQ(FlightHelicopterSelection::of(*f.world.repo).value(), QStringLiteral("h-2"));
    EXPECT_EQ(f.text("flight-heli-registration"), "I-VALD");

    // A new tab starts with the stored helicopter.
    FlightTabFixture g;
    // The second fixture has a world of its own, so the helicopter and the bare duty are put in
    // again. The stored h-2 replaces the h-1 its constructor wrote and must be set before open.
    g.world.put("helicopter", "h-2", {{"registration", "I-VALD"}, {"typeId", "ht-1"}});
    g.world.put("duty", "duty-1", {{"helicopterId", nullptr}});
    g.world.repo->setMeta(FlightScreen::lastHeliKey, "h-2");
    g.open();
    EXPECT_EQ(g.text("flight-heli-registration"), "I-VALD");
}

namespace {

struct FlightTabReplay {
    QJsonObject truth = QJsonDocument::fromJson(fixtureBytes(QStringLiteral("mission.json"))).object();
    // One entry per second of the log, and run relies on that: entry i is played at start plus i
    // seconds.
    std::vector<QByteArray> seconds = nmeaSeconds(fixtureBytes(QStringLiteral("mission.nmea")));
    QDateTime start = FlightReplay::missionStart();
    World world{start.toMSecsSinceEpoch()};
    // The source becomes the feed's parent and passes to QtDeviceSensors, which goes to the
    // recorder, so nothing here deletes it.
    ByteFeed* feed = new ByteFeed;
    std::unique_ptr<FlightRecorder> recorder;

    FlightTabReplay()
    {
        world.seed();
        // Real-time mode passes positions on as the sentences arrive, so the pace is set by run
        // and not by the timestamps in the log.
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode);
        source->setDevice(feed);
        feed->setParent(source);
        // Qt's NMEA source estimates accuracy from this range error and the dilution in the log.
        // Without a value the fixes would carry no accuracy.
        source->setUserEquivalentRangeError(5);
        recorder = world.recorder(std::make_unique<QtDeviceSensors>(source), {}, World::fixtureTiles());
    }

    QDateTime truthTime(const char* key) const
    {
        return QDateTime::fromString(truth.value(QLatin1String(key)).toString(), Qt::ISODate).toUTC();
    }

    // For each second the order is clock, hoist entry, sentences, wait. The recorder must judge a
    // fix with the clock and the duty already at that second; pushed earlier, a hover could be
    // weighed without its hoist entry. The ASSERT ends this function only, not the calling test.
    void run()
    {
        const QDateTime hoistDown = truthTime("hoistDown");
        const QDateTime hoistUp = truthTime("hoistUp");
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            const QDateTime now = start.addSecs(static_cast<qint64>(i));
            // Advances by the difference to the wanted time, so the clock lands on second i
            // exactly whatever it read before.
            world.clock.advance(now.toMSecsSinceEpoch() - world.clock.nowMillis());
            // The crew logs the hoist as it happens, so the hover is no landing.
            if (now == hoistDown)
                world.put("duty", "duty-1", {{"hoist.c1", JsonObject{{"at", FlightTime::isoUtc(now).toStdString()}, {"dir", "down"}}}});
            if (now == hoistUp)
                world.put("duty", "duty-1", {{"hoist.c2", JsonObject{{"at", FlightTime::isoUtc(now).toStdString()}, {"dir", "up"}}}});
            feed->push(seconds[i]);
            // The first second has no earlier fix to accept, so it is pushed without a wait.
            if (i == 0) continue;
            // A fix one second behind is enough: at i = 10 the fix of second 9 ends the wait.
            // Waiting at each later step keeps the replay from running ahead of the recorder.
            ASSERT_TRUE(ServiceTest::spinUntil([&] { return recorder->lastFix && recorder->lastFix->time >= now.addSecs(-1); }, 5000))
                << "second " << i;
        }
    }
};

} // namespace

TEST(FlightTab, AReplayedFlightPutsItsTimesOnTheTilesAndAHeldTileCorrectsATimeThatTheLegFollows)
{
    FlightTabReplay replay;
    ASSERT_TRUE(ServiceTest::finish(replay.recorder->load())->done);
    auto window = UiTest::shownWindow(1200, 1000);
    auto* l = new QVBoxLayout(window.get());
    auto* screen = new FlightScreen(*replay.world.repo, replay.recorder.get());
    l->addWidget(screen);
    UiTest::pump(10);
    replay.run();
    UiTest::pump(10);

    const std::vector<FlightLog> flights = LandingSiteLookups::flightLogs(*replay.world.repo);
    // Exactly one flight also shows that the hoist hover did not split the recording.
    ASSERT_EQ(flights.size(), 1u);
    const FlightLog flight = flights.front();
    ASSERT_TRUE(flight.finished());
    for (FlightEvent e : {FlightEvent::engineOn, FlightEvent::takeoff, FlightEvent::landing, FlightEvent::engineOff}) {
        auto* time = screen->findChild<QLabel*>("flight-time-" + key(e));
        ASSERT_TRUE(time) << key(e).toStdString();
        EXPECT_EQ(time->text(), flightTabLocalHhmm(*flight.time(e))) << key(e).toStdString();
    }
    EXPECT_TRUE(EventTile::labelOf(FlightEvent::takeoff, flight).endsWith(" · AUTO"));
    auto* done = screen->findChild<QLabel*>("flight-recorded");
    ASSERT_TRUE(done) << "the finished bar";
    EXPECT_EQ(done->text(), "Flight recorded  ·  HOSP to BASE");

    // Holding the take-off tile opens the edit sheet, its time row the picker at the event's time.
    // The tab may rebuild its tiles while the sheet opens, so the pressed tile is watched.
    QPointer<EventTile> tile = screen->findChild<EventTile*>("flight-event-takeoff");
    ASSERT_TRUE(tile);
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(tile->holdTimer().isActive()) << "the hold runs from the press";
    // Fires the hold at once, so the test does not wait out the timer; the check above proves the
    // press had started it.
    tile->holdFired();
    UiTest::pump();
    ASSERT_TRUE(UiTest::shownTop<QDialog>("flight-edit-sheet"));
    // QPointer turns null when the tile is deleted, so a rebuild during the hold skips the release
    // instead of touching a dead widget.
    if (tile) QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center());
    UiTest::pump();
    EXPECT_FALSE(UiTest::shownTop<QMenu>("flight-menu-takeoff")) << "a hold is no tap";
    UiTest::shownTop<QDialog>("flight-edit-sheet")->findChild<QPushButton*>("flight-edit-time")->click();
    UiTest::pump();
    auto* picker = UiTest::shownTop<QDialog>("flight-time-picker");
    ASSERT_TRUE(picker);
    auto* edit = picker->findChild<QTimeEdit*>("flight-time-edit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->time().toString("HH:mm"), flightTabLocalHhmm(*flight.time(FlightEvent::takeoff))) << "it starts at the event's time";
    picker->reject();
    UiTest::pump(10);
    // Read again from the store, since the copy in flight could not show a change.
    EXPECT_EQ(LandingSiteLookups::flightLog(*replay.world.repo, flight.id())->time(FlightEvent::takeoff), flight.time(FlightEvent::takeoff))
        << "a dismissed picker writes nothing";

    // Registered in a leg, a time held and moved three minutes later moves the leg with it.
    std::optional<QString> leg = LandingSiteLookups::flightLog(*replay.world.repo, flight.id())->legId();
    // Registers the flight if it has no leg yet; the check that the leg follows needs one.
    if (!leg) leg = replay.recorder->registerInOfp(flight.id());
    ASSERT_TRUE(leg) << "the replayed duty has a flight plan leg";
    UiTest::pump(10);
    tile = screen->findChild<EventTile*>("flight-event-takeoff");
    ASSERT_TRUE(tile);
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center());
    tile->holdFired();
    UiTest::pump();
    if (tile) QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center());
    UiTest::pump();
    auto* sheet = UiTest::shownTop<QDialog>("flight-edit-sheet");
    ASSERT_TRUE(sheet);
    sheet->findChild<QPushButton*>("flight-edit-time")->click();
    UiTest::pump();
    picker = UiTest::shownTop<QDialog>("flight-time-picker");
    ASSERT_TRUE(picker);
    edit = picker->findChild<QTimeEdit*>("flight-time-edit");
    ASSERT_TRUE(edit);
    // QTime wraps at midnight, so 23:58 would give 00:01. The texts compared below are hours and
    // minutes and stay valid then.
    const QTime later = edit->time().addSecs(3 * 60);
    edit->setTime(later);
    ASSERT_EQ(edit->time(), later);
    picker->accept();
    UiTest::pump(10);
    const FlightLog moved = *LandingSiteLookups::flightLog(*replay.world.repo, flight.id());
    EXPECT_EQ(flightTabLocalHhmm(*moved.time(FlightEvent::takeoff)), later.toString("HH:mm"));
    EXPECT_EQ(replay.world.repo->get(*leg)->str(u"takeoff"), later.toString("HH:mm")) << "the leg follows";
    if (QPointer<QDialog> open = UiTest::shownTop<QDialog>("flight-edit-sheet")) open->reject();
    UiTest::pump();
}

TEST(FlightTab, OnlyTheRecorderOrAPeopleManagerMayCorrectARecordedFlight)
{
    FlightTabFixture f;
    f.world.put("user", "u-otto", {{"firstName", "Otto"}, {"lastName", "Berg"}, {"roles", JsonArray{"pilot"}}});
    f.world.put("flightLog", "flightLog:other",
                {{"recordedBy", "u-otto"}, {"helicopterId", "h-1"},
                 {"t.engineOn", "2024-05-01T07:00:00.000Z"}, {"t.takeoff", "2024-05-01T07:05:00.000Z"},
                 {"t.landing", "2024-05-01T07:35:00.000Z"}, {"t.engineOff", "2024-05-01T07:38:00.000Z"}});
    struct Case { const char* who; bool manager; bool may; };
    // Three rows: a stranger to the flight, its recorder, and the stranger again with the
    // people-management right. The access of u-pia is rewritten and the user switched before the
    // screen is built.
    for (const Case c : {Case{"u-pia", false, false}, Case{"u-otto", false, true}, Case{"u-pia", true, true}}) {
        f.world.put("user", "u-pia", {{"accessAdd", c.manager ? JsonArray{"fn.managePeople"} : JsonArray{}}});
        f.world.repo->setUser(QString::fromLatin1(c.who));
        auto window = UiTest::shownWindow(900, 1000);
        auto* l = new QVBoxLayout(window.get());
        auto* detail = new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:other");
        l->addWidget(detail);
        UiTest::pump(10);
        const std::string label = std::string(c.who) + (c.manager ? " managing" : "");
        // A user without the right finds no delete button at all, while the helicopter and minute
        // buttons stay in place but disabled.
        EXPECT_EQ(detail->findChild<QPushButton*>("flight-delete") != nullptr, c.may) << label;
        EXPECT_EQ(detail->findChild<QPushButton*>("flight-detail-heli")->isEnabled(), c.may) << label;
        auto* plus = detail->findChild<QPushButton*>("flight-plus-takeoff");
        ASSERT_TRUE(plus) << label;
        EXPECT_EQ(plus->isEnabled(), c.may) << label;
        EXPECT_EQ(detail->findChild<QLabel*>("flight-detail-recorded-by")->text(), "Otto Berg") << "the recorder chip holds the name";
        // Take-off 07:05 to landing 07:35; the engine times 07:00 and 07:38 do not enter.
        EXPECT_EQ(detail->findChild<QLabel*>("flight-times-flight")->text(), "0:30");
        if (c.may) {
            plus->click();
            UiTest::pump(10);
            const auto log = LandingSiteLookups::flightLog(*f.world.repo, "flightLog:other");
            EXPECT_EQ(log->time(FlightEvent::takeoff)->toUTC().time(), QTime(7, 6)) << label;
            // Puts 07:05 back after the step to 07:06, so the next row starts from the same
            // flight.
            f.world.put("flightLog", "flightLog:other", {{"t.takeoff", "2024-05-01T07:05:00.000Z"}});
        }
    }
    EXPECT_EQ(LandingSiteLookups::flightLog(*f.world.repo, "flightLog:other")->time(FlightEvent::takeoff)->toUTC().time(), QTime(7, 5));
}

TEST(FlightTab, ADeletedFlightShowsTheDeletedPage)
{
    FlightTabFixture f;
    f.world.put("flightLog", "flightLog:mine", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-05-01T07:00:00.000Z"}});
    auto window = UiTest::shownWindow(900, 1000);
    auto* l = new QVBoxLayout(window.get());
    auto* detail = new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:mine");
    l->addWidget(detail);
    UiTest::pump(10);
    EXPECT_FALSE(detail->findChild<QLabel*>("flight-deleted"));
    // The record goes while its page is open, and the page must switch to the deleted notice
    // without being rebuilt by the test.
    f.world.repo->remove("flightLog", "flightLog:mine");
    UiTest::pump(10);
    EXPECT_TRUE(detail->findChild<QLabel*>("flight-deleted"));
}

TEST(FlightTabLogic, TheGridLaysOutTwoOrFourColumns)
{
    struct Case { int width; int columns; int grid; int tile; int cap; };
    // The widths follow from a gap of 12: 999 gives two columns in a 760 grid, (760 - 12) / 2 =
    // 374, and 1000 gives four, (1000 - 36) / 4 = 241. In these rows the cap is the tile width,
    // but no more than 340.
    for (const Case c : {Case{999, 2, 760, 374, 340}, Case{1000, 4, 1000, 241, 241}, Case{1200, 4, 1200, 291, 291},
                         Case{500, 2, 500, 244, 244}}) {
        const EventGridLayout l = EventGridLayout::of(c.width, true);
        EXPECT_EQ(l.columns, c.columns) << c.width;
        EXPECT_EQ(l.gridWidth, c.grid) << c.width;
        EXPECT_EQ(l.tileWidth, c.tile) << c.width;
        EXPECT_EQ(l.maxWidth, c.cap) << c.width;
    }
    EXPECT_FALSE(EventGridLayout::of(1200, false).maxWidth);
}

TEST(FlightTabLogic, TheTimesStripCountsRunningAndBrokenSpans)
{
    World w(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    int n = 0;
    // Each call writes a new record id, so fields from an earlier case cannot mix into the next
    // one.
    const auto log = [&](JsonObject fields) {
        const QString id = QStringLiteral("flightLog:t%1").arg(++n);
        w.put("flightLog", id, fields);
        return *LandingSiteLookups::flightLog(*w.repo, id);
    };
    const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 42), Qt::UTC);
    // Engine on at 10:00 with now at 10:42 counts as 0:42 and is still running. The flight span
    // has no take-off yet, so it shows dashes and does not run.
    const auto spans = FlightSpans::of(log({{"t.engineOn", "2024-05-01T10:00:00.000Z"}}), now);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].value, "0:42");
    EXPECT_TRUE(spans[0].running);
    EXPECT_EQ(spans[1].value, "-:--");
    EXPECT_FALSE(spans[1].running);

    const auto backwards = FlightSpans::of(log({{"t.takeoff", "2024-05-01T10:30:00.000Z"}, {"t.landing", "2024-05-01T10:10:00.000Z"}}), now);
    ASSERT_GT(backwards.size(), 1);
    EXPECT_EQ(backwards[1].value, "-:--") << "a landing before the take-off";

    // The APU start lies 18 minutes after now. The span is held at zero instead of going negative
    // and still counts as running. It comes third, after the engine and flight spans.
    const auto apu = FlightSpans::of(log({{"apuFrom", "2024-05-01T11:00:00.000Z"}}), now);
    ASSERT_EQ(apu.size(), 3);
    EXPECT_EQ(apu[2].value, "0:00") << "the clock set back before the APU start";
    EXPECT_TRUE(apu[2].running);
}

TEST(FlightTabLogic, APickedTimeGoesTheShortWayRoundMidnight)
{
    struct Case { QTime from; QTime to; int minutes; };
    // The result lies above -720 and goes up to 720. 23:50 to 00:10 is -1420 minutes within one
    // day, and adding 1440 gives 20. Exactly twelve hours stays forward at 720; one minute more,
    // 721, turns into 721 - 1440 = -719.
    for (const Case c : {Case{QTime(23, 50), QTime(0, 10), 20}, Case{QTime(0, 10), QTime(23, 50), -20},
                         Case{QTime(10, 0), QTime(10, 7), 7}, Case{QTime(8, 0), QTime(20, 0), 720},
                         Case{QTime(8, 0), QTime(20, 1), -719}})
        EXPECT_EQ(shortWayMinutes(c.from, c.to), c.minutes) << c.from.toString().toStdString() << " " << c.to.toString().toStdString();
    EXPECT_EQ(flightTime(std::nullopt), "--:--");
}

TEST(FlightTab, TheShellOpensItAsTheFlightSection)
{
    FlightTabFixture f;
    auto window = UiTest::shownWindow(1000, 900);
    auto* layout = new QVBoxLayout(window.get());
    auto* shell = new Shell::ShellView(*f.world.repo, {}, window.get());
    layout->addWidget(shell);
    UiTest::pump();
    shell->select(QStringLiteral("flight"));
    UiTest::pump(10);
    ASSERT_NE(shell->page(), nullptr);
    auto* tab = shell->page()->findChild<FlightScreen*>();
    // The section's page may be the tab itself or a widget around it; findChild looks at
    // descendants and would miss the first case.
    if (!tab) tab = qobject_cast<FlightScreen*>(shell->page());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_TRUE(tab->findChild<EventTile*>("flight-event-engineOn"));
    EXPECT_EQ(tab->builds(), 1) << "opening the tab builds its page once";
    EXPECT_EQ(tab->findChildren<EventGrid*>().size(), 1);

    // A hidden tab waits for its next showing, which builds it once again.
    tab->hide();
    f.world.put("helicopter", "h-9", {{"registration", "I-HIDE"}});
    UiTest::pump(10);
    EXPECT_EQ(tab->builds(), 1);
    tab->show();
    UiTest::pump(10);
    EXPECT_EQ(tab->builds(), 2);
}

TEST(FlightTabScreenshot, EachLookOfARunningFlightIsSaved)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The theme is set before the fixture builds its widgets, so the whole tab is drawn in the
        // look under test.
        applyDisplayTheme(look);
        FlightTabFixture f;
        f.open(1000, 900);
        f.tapTile(FlightEvent::engineOn);
        ASSERT_TRUE(UiTest::waitUntil([&] { return f.recorder->active().has_value(); }));
        UiTest::pump(10);
        const QImage shot = f.window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/flight-tab-") + key(look) + QStringLiteral(".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
        // Checked in memory: the page background is the look's surface (dimmed again in NVIS).
        const QColor corner = shot.pixelColor(3, shot.height() - 3);
        const QColor surface = buildDisplayTheme(look).scheme.surface;
        // In NVIS a surface channel of 0.20 is expected as 0.11 in the picture; the other looks
        // show it unchanged.
        const double scale = look == ResolvedDisplay::nvis ? 0.55 : 1.0;
        EXPECT_NEAR(corner.redF(), surface.redF() * scale, 0.03) << key(look).toStdString();
        EXPECT_NEAR(corner.greenF(), surface.greenF() * scale, 0.03) << key(look).toStdString();
        // The recorded engine-on tile carries its time.
        EXPECT_NE(f.text("flight-time-engineOn"), "--:--");
    }
    // The theme outlives this test, so the night look is set for whatever runs after it.
    applyDisplayTheme(ResolvedDisplay::night);
}

namespace {

// A recording of u-pia on h-1 with its track, from engine on at the given UTC time.
FlightLog flightTabTrackLog(World& w, const QString& id, const char* engineOn, const char* engineOff,
                            const QList<std::pair<double, double>>& points)
{
    w.put("flightLog", id, {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"startedAt", engineOn},
                            {"t.engineOn", engineOn}, {"t.engineOff", engineOff}});
    QDateTime at = flightUtc(engineOn);
    for (const auto& [lat, lon] : points) {
        // Points follow engine on at 30 second steps, the first at +30 s.
        at = at.addSecs(30);
        // Read again for each point, so appendPoint works from a log that already holds the points
        // before it.
        const FlightLog log = *LandingSiteLookups::flightLog(*w.repo, id);
        w.repo->patch(FlightLog::recordType, id, log.appendPoint(fixAt(at, lat, lon)));
    }
    return *LandingSiteLookups::flightLog(*w.repo, id);
}

} // namespace

TEST(FlightTabMiniMap, ItDrawsTheFirstTrackOfTheMergeGroupOrAPlaceholder)
{
    World w(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    w.seed();
    // The two recordings are of the same helicopter at nearly the same times, 07:00 to 07:40 and
    // 07:01 to 07:39, which puts them in one merge group. The first has no points, so the map has
    // to borrow the partner's.
    const FlightLog bare = flightTabTrackLog(w, "flightLog:bare", "2024-05-01T07:00:00.000Z", "2024-05-01T07:40:00.000Z", {});
    const FlightLog tracked = flightTabTrackLog(w, "flightLog:tracked", "2024-05-01T07:01:00.000Z", "2024-05-01T07:39:00.000Z",
                                                {{46.10, 11.12}, {46.14, 11.11}, {46.18, 11.10}});
    auto window = UiTest::shownWindow(300, 300);
    const FlightMiniMap partner(*w.repo, bare, 80, window.get());
    EXPECT_EQ(partner.objectName(), "mini-map-flightLog:bare") << "keyed by the given recording";
    EXPECT_EQ(partner.drawnId(), "flightLog:tracked") << "the partner's track";
    EXPECT_EQ(partner.pointCount(), 3);
    EXPECT_FALSE(partner.singleSpot());
    ASSERT_TRUE(partner.view());
    EXPECT_LE(partner.view()->zoom(), 15);
    EXPECT_EQ(partner.view()->layers().front().lines.size(), 1);
    // The map does not take mouse events, so a press on it reaches the widget beneath.
    EXPECT_TRUE(partner.testAttribute(Qt::WA_TransparentForMouseEvents));

    // Only a take-off place, far from the other flight: one green dot at zoom 13, no line.
    w.put("flightLog", "flightLog:spot", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.takeoff", "2024-04-20T07:00:00.000Z"},
                                          {"p.takeoff", fixAt(flightUtc("2024-04-20T07:00:00Z"), 46.1, 11.12).toPlace()}});
    const FlightMiniMap spot(*w.repo, *LandingSiteLookups::flightLog(*w.repo, "flightLog:spot"), 80, window.get());
    EXPECT_TRUE(spot.singleSpot());
    ASSERT_TRUE(spot.view());
    EXPECT_DOUBLE_EQ(spot.view()->zoom(), 13);
    EXPECT_TRUE(spot.view()->layers().front().lines.isEmpty());
    EXPECT_EQ(spot.view()->layers().front().markers.size(), 1);

    // Engine on without a place leaves nothing to draw. The object name changes to the empty form,
    // so a placeholder can be told from a map by its name.
    w.put("flightLog", "flightLog:none", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-04-10T07:00:00.000Z"}});
    const FlightMiniMap none(*w.repo, *LandingSiteLookups::flightLog(*w.repo, "flightLog:none"), 80, window.get());
    EXPECT_EQ(none.objectName(), "mini-map-empty-flightLog:none");
    EXPECT_FALSE(none.view());
    (void)tracked;
}

TEST(FlightTabList, TheUsersOwnFlightsShowNewestFirstEachWithItsMiniMap)
{
    FlightTabFixture f;
    flightTabTrackLog(f.world, "flightLog:old", "2024-04-30T07:00:00.000Z", "2024-04-30T07:40:00.000Z", {{46.1, 11.12}, {46.2, 11.1}});
    flightTabTrackLog(f.world, "flightLog:new", "2024-05-01T06:00:00.000Z", "2024-05-01T06:40:00.000Z", {});
    // Recorded by someone else, so it must not appear in the list of u-pia's flights.
    f.world.put("flightLog", "flightLog:others", {{"recordedBy", "u-otto"}, {"helicopterId", "h-2"}, {"t.engineOn", "2024-05-01T05:00:00.000Z"}});
    auto window = UiTest::shownWindow(700, 900);
    auto* l = new QVBoxLayout(window.get());
    auto* list = new MyFlightsScreen(*f.world.repo, f.recorder.get());
    l->addWidget(list);
    UiTest::pump(10);
    // Yesterday's flights are behind their closed group.
    list->findChild<QPushButton*>("flights-group-yesterday")->click();
    UiTest::pump(10);
    QStringList rows;
    // findChildren returns the rows in the order of the child tree, so comparing the lists checks
    // their order as well as which rows exist.
    for (QWidget* w : list->findChildren<QWidget*>())
        if (w->objectName().startsWith("flight-row-")) rows << w->objectName();
    EXPECT_EQ(rows, (QStringList{"flight-row-flightLog:new", "flight-row-flightLog:old"}));
    EXPECT_TRUE(list->findChild<FlightMiniMap*>("mini-map-flightLog:old"));
    EXPECT_TRUE(list->findChild<FlightMiniMap*>("mini-map-empty-flightLog:new"));
}
