// The flight list, its tiles and the planned flights above them, and the flight detail's
// sections, as the crew uses them: rows grouped by day, one row per flight however many
// devices recorded it, merging and deleting, the planned flights' buttons by right, and the
// merged recordings, sensor summary, OFP line, folder and note of one flight.
#include "flight_recorder_support.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include "flight/flight_merge.h"
#include "model/lookups.h"
#include "ui/flight/flight_detail.h"
#include "ui/flight/flight_detail_sections.h"
#include "ui/flight/flight_list.h"
#include "ui/flight/flight_log_tile.h"
#include "ui/flight/flight_helicopter_selection.h"
#include "ui/flight/flight_screen.h"
#include "ui/flight/preplanned_flights.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/auto_field.h"
#include "util/dates.h"

#include <QContextMenuEvent>
#include <QSet>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace FlightTest;

namespace {

// The recorder's clock stands at noon UTC of 1 May 2024; "today" and "yesterday" follow it.
struct FlightListFx : UiTest::ScreenHarness {
    // The instant is passed as milliseconds since the epoch. Noon leaves room on both sides: any
    // zone less than twelve hours from UTC still has 1 May as its local date, so the grouping into
    // days comes out the same there.
    World world{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    // This raw pointer owns nothing once the constructor has run: the same object goes to the
    // recorder in a unique_ptr, so it must be handed over only once and not deleted here.
    FakeSensors* sensors = new FakeSensors;
    // Declared after the world so that it is destroyed before the world it was made from.
    std::unique_ptr<FlightRecorder> recorder;

    FlightListFx()
    {
        world.seed();
        world.put("user", "u-otto", {{"firstName", "Otto"}, {"lastName", "Berg"}, {"roles", JsonArray{"pilot"}}});
        world.put("helicopter", "h-2", {{"registration", "I-ALPS"}, {"typeId", "ht-1"}});
        // The chosen helicopter is reached through the repo and not held by the fixture, so it is
        // cleared here. The helicopter mode's picker is expected only while nothing is chosen.
        FlightHelicopterSelection::of(*world.repo).reset();
        recorder = world.recorder(std::unique_ptr<DeviceSensors>(sensors));
        // Loading is asynchronous: finish() waits for its outcome, so no test starts with a
        // half-loaded recorder. It is an EXPECT because gtest's ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(ServiceTest::finish(recorder->load())->done);
    }
    ~FlightListFx()
    {
        // The window belongs to the base class, whose members outlive those of this struct.
        // Without the reset the screens would still stand while the recorder and the world they
        // refer to are already gone. The pump then handles the events left over from closing, with
        // the world still alive.
        window.reset();
        UiTest::pump();
    }

    // A finished recording from..to (UTC, "HH:MM" of the given day).
    void flight(const QString& id, const char* by, const char* heli, const QString& day, const char* from, const char* to,
                JsonObject more = {})
    {
        // The map is a copy of the caller's, and these four keys are written last, so they win
        // over the same keys in "more". A day of 2024-04-20 with 08:00 becomes
        // "2024-04-20T08:00:00.000Z".
        more["recordedBy"] = by;
        more["helicopterId"] = heli;
        more["t.engineOn"] = (day + QStringLiteral("T") + QString::fromLatin1(from) + QStringLiteral(":00.000Z")).toStdString();
        more["t.engineOff"] = (day + QStringLiteral("T") + QString::fromLatin1(to) + QStringLiteral(":00.000Z")).toStdString();
        world.put("flightLog", id, more);
    }

    template <typename T>
    T* show(T* screen, int width = 800)
    {
        // The qualified name is needed: this template hides the base's show(), and an unqualified
        // call would find only the template, which takes no height.
        ScreenHarness::show(screen, width, 1000);
        UiTest::pump(10);
        return screen;
    }

    QStringList rows(QWidget* in) const
    {
        // Ids come out in the order of the widget tree, which is what the tests compare as the
        // order of rows. The prefix "flight-row-" has 11 characters, so mid(11) leaves the bare
        // record id. Rows that exist but are hidden, or lie in a hidden parent, do not count.
        QStringList out;
        for (QWidget* w : in->findChildren<QWidget*>())
            if (w->objectName().startsWith("flight-row-") && w->isVisible()) out << w->objectName().mid(11);
        return out;
    }
};

} // namespace

// Covers the title and subtitle from the poorest record to a merged one. Three kinds of helicopter
// are told apart: one with a registration, one stored without it (nothing after the date) and an
// id with no record behind it ("No helicopter").
TEST(FlightLogTileText, SubtitleAndTitleSayWhatIsKnown)
{
    FlightListFx f;
    f.world.put("helicopter", "h-bare", {{"typeId", "ht-1"}});
    // Only a take-off and its site are known, so the end stays "--:--" and the missing landing
    // site is shown as "?". The two records after it have no site at all and therefore no route.
    f.world.put("flightLog", "flightLog:place", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"},
                                                 {"t.takeoff", "2024-05-01T09:00:00.000Z"}, {"site.takeoff", "site-base"}});
    f.world.put("flightLog", "flightLog:none", {{"recordedBy", "u-pia"}, {"helicopterId", "h-bare"}, {"startedAt", "2024-05-01T09:00:00.000Z"}});
    f.world.put("flightLog", "flightLog:lost", {{"recordedBy", "u-pia"}, {"helicopterId", "h-gone"}, {"startedAt", "2024-05-01T09:00:00.000Z"}});
    // Three overlapping recordings of one helicopter form one flight. The expected span, 08:00 to
    // 09:00, is this recording's own, neither the middle start of 08:01 nor the latest end of
    // 09:01. The flight time is take-off to landing, 08:05 to 08:50, hence 0:45.
    f.flight("flightLog:a", "u-pia", "h-2", "2024-04-20", "08:00", "09:00", {{"t.takeoff", "2024-04-20T08:05:00.000Z"}, {"t.landing", "2024-04-20T08:50:00.000Z"}});
    f.flight("flightLog:b", "u-otto", "h-2", "2024-04-20", "08:01", "09:01");
    f.flight("flightLog:c", "u-otto", "h-2", "2024-04-20", "08:02", "09:00");
    const Repo& repo = *f.world.repo;
    // Reads the record anew on each call and returns a copy. The optional is dereferenced
    // unchecked, so the id must have been stored before.
    const auto tile = [&](const char* id) { return *LandingSiteLookups::flightLog(repo, QString::fromLatin1(id)); };
    struct Case { const char* id; const char* title; const char* subtitle; };
    // The expected clock times are converted with the same toLocal as the tile's, so the test does
    // not depend on the machine's zone: 09:00 UTC is expected as 11:00 where local time is two
    // hours ahead.
    const QString morning = toLocal(flightUtc("2024-05-01T09:00:00Z")).toString("HH:mm");
    const QString engineOn = toLocal(flightUtc("2024-04-20T08:00:00Z")).toString("HH:mm");
    const QString engineOff = toLocal(flightUtc("2024-04-20T09:00:00Z")).toString("HH:mm");
    for (const Case c : {Case{"flightLog:place", "01/05/2024  I-BREN", "{m} - --:--  ·  BASE to ?"},
                         Case{"flightLog:none", "01/05/2024  ", "{m} - --:--"},
                         Case{"flightLog:lost", "01/05/2024  No helicopter", "{m} - --:--"},
                         Case{"flightLog:a", "20/04/2024  I-ALPS", "{on} - {off}  ·  flight 0:45  ·  from 3 recordings"}}) {
        EXPECT_EQ(flightLogTileTitle(repo, tile(c.id)), QString::fromUtf8(c.title)) << c.id;
        const QString expected =
            QString::fromUtf8(c.subtitle).replace("{m}", morning).replace("{on}", engineOn).replace("{off}", engineOff);
        EXPECT_EQ(flightLogTileSubtitle(repo, tile(c.id)), expected) << c.id;
    }
    // Without block, engine or any time both ends are "--:--".
    f.world.put("flightLog", "flightLog:empty", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}});
    EXPECT_EQ(flightLogTileSubtitle(repo, tile("flightLog:empty")), "--:-- - --:--");
}

// The symbol needs both conditions: the caller says the tile is active, and the record has no
// engine-off time. Either one missing gives the folder.
TEST(FlightLogTileMarks, TheActiveRecordingShowsTheRedDotUntilEngineOffAndTheMarksFollowTheRecord)
{
    FlightListFx f;
    f.world.put("flightLog", "flightLog:live", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-05-01T09:00:00.000Z"},
                                                {"legId", "leg-9"}, {"siteAsk.takeoff", JsonArray{"site-base", "site-hosp"}}});
    // Builds a fresh tile from the record as stored at that moment, so a change to the record
    // shows only in tiles made after it. The tile has no parent; the unique_ptr deletes it.
    const auto make = [&](bool active) {
        return std::make_unique<FlightLogTile>(*f.world.repo, *LandingSiteLookups::flightLog(*f.world.repo, "flightLog:live"), active,
                                               [](const QString&) {});
    };
    EXPECT_EQ(make(true)->leadingSymbol(), "record");
    EXPECT_EQ(make(false)->leadingSymbol(), "folder");
    // Written locally and not yet sent: the upload cloud.
    EXPECT_EQ(make(true)->marks(), (QStringList{"help", "description", "cloud_upload"}));
    // put() merges into a stored record: only engine-off is added here, and the engine-on time,
    // leg and site question written above stay.
    f.world.put("flightLog", "flightLog:live", {{"t.engineOff", "2024-05-01T09:40:00.000Z"}});
    EXPECT_EQ(make(true)->leadingSymbol(), "folder");

    QString opened;
    FlightLogTile clickable(*f.world.repo, *LandingSiteLookups::flightLog(*f.world.repo, "flightLog:live"), false,
                            [&](const QString& id) { opened = id; });
    clickable.resize(300, 60);
    // The tile was never shown, so the resize above gives it its area; the click lands in the
    // middle of 300 by 60.
    QTest::mouseClick(&clickable, Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_EQ(opened, "flightLog:live");
}

TEST(FlightListGroups, OneRowPerFlightGroupedByDayWithTheExpectedFlightsApart)
{
    FlightListFx f;
    // Pia and Otto recorded the same flight on two devices; Otto's started first.
    f.flight("flightLog:pia", "u-pia", "h-1", "2024-05-01", "09:02", "09:40");
    // 09:00 to 09:41 encloses Pia's 09:02 to 09:40 on the same helicopter, which makes the two one
    // flight. The two flights of 30 April do not overlap and stay separate rows.
    f.flight("flightLog:otto", "u-otto", "h-1", "2024-05-01", "09:00", "09:41");
    f.flight("flightLog:y1", "u-pia", "h-1", "2024-04-30", "08:00", "08:30");
    f.flight("flightLog:y2", "u-pia", "h-1", "2024-04-30", "14:00", "14:30");
    f.flight("flightLog:old", "u-pia", "h-1", "2024-04-10", "08:00", "08:30");
    // Yesterday's tasking of h-1, flown by a recording of Pia's that is then not loose.
    f.flight("flightLog:flown", "u-pia", "h-1", "2024-04-30", "16:00", "16:30", {{"legId", "leg-t"}});
    // The link is stored from both ends: the recording names its leg, the leg names its recording,
    // and the tasking lists the leg. That chain is what puts the recording under its plan and not
    // among the loose rows.
    f.world.put("leg", "leg-t", {{"flightLogId", "flightLog:flown"}, {"dutyId", "duty-1"}});
    f.world.put("tasking", "tasking:y", {{"helicopterId", "h-1"}, {"plannedAt", "2024-04-30T16:00:00.000Z"},
                                         {"sentAt", "2024-04-30T10:00:00.000Z"}, {"legIds", JsonArray{"leg-t"}},
                                         {"points", JsonArray{JsonObject{{"lat", 46.18}, {"lon", 11.10}, {"name", "Ospedale"}}}}});
    auto* list = f.show(new MyFlightsScreen(*f.world.repo, f.recorder.get()));

    // Only today's group is open at the start; yesterday's and the earlier rows are missing here
    // although their headers already show their counts.
    EXPECT_EQ(f.rows(list), QStringList{"flightLog:otto"}) << "one row for the two devices, the earlier one stands for it";
    EXPECT_EQ(f.text("recorded-by-flightLog:otto", list), "Recorded by Otto Berg, Pia Rossi");
    EXPECT_EQ(f.text("flights-group-today", list), "TODAY'S RECORDED FLIGHTS (1)");
    // The three are y1, y2 and the tasking. The flown recording is counted through its plan and
    // not a second time as a loose flight.
    EXPECT_EQ(f.text("flights-group-yesterday", list), "YESTERDAY'S FLIGHTS (3)") << "two loose flights and one expected";
    EXPECT_EQ(f.text("flights-group-earlier", list), "PREVIOUS FLIGHTS (1)");
    EXPECT_TRUE(list->findChild<QWidget*>("preplanned-flights")) << "today's panel works out its own flights";

    f.click("flights-group-yesterday", list);
    // Opening a second group leaves the first open. Within a day the later flight comes first:
    // 14:00 before 08:00.
    EXPECT_EQ(f.rows(list), (QStringList{"flightLog:otto", "flightLog:y2", "flightLog:y1"}));
    EXPECT_TRUE(list->findChild<QWidget*>("planned-tasking:y"));
    EXPECT_TRUE(list->findChild<QWidget*>("flight-log-flightLog:flown")) << "the flown recording shows under its plan";
    // The merge buttons lead back through the days; the oldest loose flight has none.
    f.click("flights-group-earlier", list);
    // The flight before y1 is the one of 10 April in another group, so merging is not limited to
    // one day. The earlier group had to be opened first, or the missing button on the oldest
    // flight would prove nothing.
    EXPECT_TRUE(list->findChild<QPushButton*>("merge-flight-flightLog:y1"));
    EXPECT_FALSE(list->findChild<QPushButton*>("merge-flight-flightLog:old"));
    // A click on a group's header closes it again.
    f.click("flights-group-today", list);
    EXPECT_FALSE(f.rows(list).contains("flightLog:otto"));
}

// Pia's one flight is tied to a plan and the other flight is Otto's, so her own list has no loose
// row and shows the hint. The same records then give different rows in each mode.
TEST(FlightListGroups, FlightsAllLinkedToPlansLeaveTheHintAndModesChooseTheFlights)
{
    FlightListFx f;
    f.flight("flightLog:flown", "u-pia", "h-1", "2024-05-01", "09:00", "09:30", {{"legId", "leg-t"}});
    f.world.put("leg", "leg-t", {{"flightLogId", "flightLog:flown"}, {"dutyId", "duty-1"}});
    f.world.put("tasking", "tasking:t", {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T09:00:00.000Z"},
                                         {"sentAt", "2024-05-01T07:00:00.000Z"}, {"legIds", JsonArray{"leg-t"}},
                                         {"points", JsonArray{JsonObject{{"lat", 46.18}, {"lon", 11.10}, {"name", "Ospedale"}}}}});
    f.flight("flightLog:otto", "u-otto", "h-2", "2024-05-01", "10:00", "10:30");
    auto* list = f.show(new MyFlightsScreen(*f.world.repo, f.recorder.get()));
    EXPECT_TRUE(list->findChild<QLabel*>("flights-empty")) << "the only loose flight is someone else's";
    EXPECT_TRUE(list->findChild<QWidget*>("planned-tasking:t"));
    EXPECT_TRUE(f.rows(list).isEmpty());
    // The group is as high as its tile: the room left over stays below the groups.
    auto* tile = list->findChild<QWidget*>("planned-tasking:t");
    // Equal heights show that the layout does not stretch the tile when the screen has space to
    // spare.
    EXPECT_EQ(tile->height(), tile->sizeHint().height());

    f.click("my-flights-mode-all", list);
    EXPECT_EQ(list->mode(), FlightsMode::all);
    // The flown recording stays out of the rows in this mode as well, since it is listed under its
    // plan.
    EXPECT_EQ(f.rows(list), QStringList{"flightLog:otto"});
    EXPECT_FALSE(list->findChild<QLabel*>("flights-empty"));

    // One helicopter: no helicopter chosen yet opens the picker; a cancelled pick lists the user's own.
    f.click("my-flights-mode-helicopter", list);
    // The picker is looked for among all of the application's widgets, not below the list, and
    // must be visible, so that a hidden sheet of the same name is not taken for it.
    BottomSheet* picker = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* s = qobject_cast<BottomSheet*>(w); s && s->isVisible() && s->objectName() == "flight-heli-picker") picker = s;
    ASSERT_TRUE(picker);
    picker->dismiss();
    UiTest::pump(10);
    EXPECT_EQ(f.text("my-flights-pick-heli", list), "Choose the helicopter");
    // No rows agrees with falling back to the user's own flights: Pia's only recording sits under
    // its plan.
    EXPECT_TRUE(f.rows(list).isEmpty());
    // The Flight tab's choice reaches the open list.
    FlightHelicopterSelection::of(*f.world.repo).set(QStringLiteral("h-2"));
    UiTest::pump(10);
    EXPECT_EQ(f.text("my-flights-pick-heli", list), "Flights of I-ALPS");
    EXPECT_EQ(f.rows(list), QStringList{"flightLog:otto"});
    // Clears the choice again so that it does not outlast this test.
    FlightHelicopterSelection::of(*f.world.repo).reset();
}

// A merge keeps both records: the later one gets a pointer to the earlier one, which takes over
// the end time. A delete removes just the one recording, even when another device recorded the
// same flight.
TEST(FlightListRows, MergeJoinsTheFlightBeforeAndDeleteAsksAndKeepsTheOtherDevicesRecording)
{
    FlightListFx f;
    f.flight("flightLog:first", "u-pia", "h-1", "2024-05-01", "08:00", "08:20");
    f.flight("flightLog:second", "u-pia", "h-1", "2024-05-01", "09:00", "09:20");
    auto* list = f.show(new MyFlightsScreen(*f.world.repo, f.recorder.get()));
    EXPECT_EQ(f.rows(list), (QStringList{"flightLog:second", "flightLog:first"}));
    f.click("merge-flight-flightLog:second", list);
    EXPECT_EQ(LandingSiteLookups::flightLog(*f.world.repo, "flightLog:second")->mergedInto(), "flightLog:first");
    EXPECT_EQ(f.rows(list), QStringList{"flightLog:first"});
    // The second flight ended at 09:20, so the first, which ended at 08:20, now reaches that far.
    // The time is compared in UTC, whatever the machine's zone.
    EXPECT_EQ(toLocal(*LandingSiteLookups::flightLog(*f.world.repo, "flightLog:first")->time(FlightEvent::engineOff)).toUTC().time(),
              QTime(9, 20));

    // Two devices on one flight: deleting the shown recording leaves the other in its place.
    f.flight("flightLog:twin-a", "u-pia", "h-1", "2024-05-01", "10:00", "10:30");
    // 10:01 to 10:31 overlaps twin-a's 10:00 to 10:30, so the two share one row, under the id of
    // the earlier twin-a. The list is already open and takes up the new records by itself after
    // the pump.
    f.flight("flightLog:twin-b", "u-pia", "h-1", "2024-05-01", "10:01", "10:31");
    UiTest::pump(10);
    QWidget* row = list->findChild<QWidget*>("flight-row-flightLog:twin-a");
    ASSERT_TRUE(row);
    // The event is sent straight to the row in place of a real right click. The question is part
    // of the list, not a popup menu, so its buttons can be found below the list.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(row, &menu);
    UiTest::pump(10);
    EXPECT_EQ(f.text("flight-delete-question-flightLog:twin-a", list), "Delete this flight?");
    f.click("flight-delete-no-flightLog:twin-a", list);
    EXPECT_FALSE(list->findChild<QPushButton*>("flight-delete-yes-flightLog:twin-a"));
    // The row is looked up again because answering the question may have rebuilt it, and the
    // pointer found above could then be stale.
    QApplication::sendEvent(list->findChild<QWidget*>("flight-row-flightLog:twin-a"), &menu);
    UiTest::pump(10);
    f.click("flight-delete-yes-flightLog:twin-a", list);
    EXPECT_FALSE(LandingSiteLookups::flightLog(*f.world.repo, "flightLog:twin-a"));
    EXPECT_TRUE(f.rows(list).contains("flightLog:twin-b"));
}

// Pia has no right over Otto's recording: its merge button is there but disabled, and its row
// offers no delete. Her own running recording can be deleted, but only if the recorder gives it up
// as well.
TEST(FlightListRows, OthersFlightsCannotBeDeletedOrMergedAndTheActiveOneClosesTheRecorderFirst)
{
    FlightListFx f;
    f.flight("flightLog:mine", "u-pia", "h-1", "2024-05-01", "08:00", "08:20");
    // It has to start after Pia's 08:00 flight: a merge button appears only on a flight with
    // another one before it.
    f.flight("flightLog:his", "u-otto", "h-1", "2024-05-01", "09:00", "09:20");
    auto* list = f.show(new MyFlightsScreen(*f.world.repo, f.recorder.get()));
    f.click("my-flights-mode-all", list);
    auto* merge = list->findChild<QPushButton*>("merge-flight-flightLog:his");
    ASSERT_TRUE(merge);
    EXPECT_FALSE(merge->isEnabled()) << "the merge would change Otto's recording";
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(list->findChild<QWidget*>("flight-row-flightLog:his"), &menu);
    UiTest::pump(10);
    EXPECT_FALSE(list->findChild<QPushButton*>("flight-delete-yes-flightLog:his"));

    // start() is asynchronous and yields the id of the new recording. The id is not known
    // beforehand, so the object names below are put together from it.
    const QString live = ServiceTest::finish(f.recorder->start(QStringLiteral("h-1")))->get();
    UiTest::pump(10);
    ASSERT_EQ(f.recorder->activeId, live);
    QApplication::sendEvent(list->findChild<QWidget*>("flight-row-" + live), &menu);
    UiTest::pump(10);
    f.click("flight-delete-yes-" + live, list);
    UiTest::pump(10);
    EXPECT_FALSE(f.recorder->activeId) << "the recorder let go of the recording first";
    EXPECT_FALSE(LandingSiteLookups::flightLog(*f.world.repo, live));
}

TEST(FlightListLayout, ANarrowWindowShowsTheModesWithoutIcons)
{
    FlightListFx f;
    // The two widths lie on either side of the limit: 479 is compact, 480 is not. Each width gets
    // a new screen.
    for (const int width : {479, 480}) {
        auto* list = f.show(new MyFlightsScreen(*f.world.repo, f.recorder.get()), width);
        auto* mine = list->findChild<QPushButton*>("my-flights-mode-mine");
        ASSERT_TRUE(mine);
        EXPECT_EQ(mine->icon().isNull(), width < 480) << width;
        EXPECT_EQ(list->findChild<QWidget*>("my-flights-mode")->property("compact").toBool(), width < 480) << width;
    }
}

// Runs the same four taskings once as Pia and once as Olga. Texts, flight plan and map buttons are
// the same for both; edit and cancel exist only for the user with the right.
TEST(PreplannedFlightTiles, TilesShowWhenWhoAndWhatAndOnlyPlannersEditOrCancel)
{
    FlightListFx f;
    const JsonArray route{JsonObject{{"lat", 46.1}, {"lon", 11.12}, {"name", "Base"}}, JsonObject{{"lat", 46.18}, {"lon", 11.10}, {"name", "Lake"}}};
    // accessAdd grants one right to one user on top of the roles. It is the only thing that makes
    // Olga a planner here.
    f.world.put("user", "u-olga", {{"firstName", "Olga"}, {"lastName", "Neri"}, {"accessAdd", JsonArray{"fn.managePeople"}}});
    f.world.put("tasking", "tasking:any", {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T10:00:00.000Z"}, {"anyTime", true},
                                           {"sentAt", "2024-04-30T18:00:00.000Z"}, {"sentBy", "u-olga"}, {"points", route},
                                           {"aroSentAt", "2024-05-01T07:00:00.000Z"}});
    // It has no planned time, so 11:00 UTC, when it was sent, is shown. It was closed by a user
    // with no record, who appears as "someone".
    f.world.put("tasking", "tasking:sent", {{"helicopterId", "h-1"}, {"sentAt", "2024-05-01T11:00:00.000Z"}, {"points", route},
                                            {"status", "done"}, {"closedBy", "u-gone"}});
    // Both this tasking and the next are cancelled; closedBy decides. "replaced" keeps the tile,
    // with a text that says so, while a user's id drops it. Of the four taskings three tiles
    // remain.
    f.world.put("tasking", "tasking:new", {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T15:00:00.000Z"}, {"points", route},
                                           {"status", "cancelled"}, {"closedBy", "replaced"}});
    f.world.put("tasking", "tasking:off", {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T16:00:00.000Z"}, {"points", route},
                                           {"status", "cancelled"}, {"closedBy", "u-olga"}});
    for (const char* who : {"u-pia", "u-olga"}) {
        f.world.repo->setUser(QString::fromLatin1(who));
        // No list of entries is given, so the panel works out the expected flights of h-1 from the
        // repo. It is built anew for each user, after setUser.
        auto* panel = f.show(new PreplannedFlights(*f.world.repo, f.recorder.get(), QStringLiteral("h-1"), std::nullopt, true, nullptr,
                                                   f.recorder->now()));
        const bool planner = QString::fromLatin1(who) == "u-olga";
        EXPECT_EQ(panel->tileCount(), 3) << "a flight cancelled for another reason is not expected";
        EXPECT_EQ(f.text("planned-time-tasking:any", panel), "any time");
        EXPECT_EQ(f.text("planned-date-tasking:any", panel), "01/05/2024");
        EXPECT_EQ(f.text("planned-time-tasking:sent", panel), toLocal(flightUtc("2024-05-01T11:00:00Z")).toString("HH:mm"))
            << "without a planned time the sending time stands in";
        EXPECT_EQ(f.text("planned-route-tasking:any", panel), "Base → Lake");
        // The time of day after the date is left out of the comparison, because it depends on the
        // machine's zone.
        EXPECT_TRUE(f.text("planned-status-tasking:any", panel).startsWith("Planned by Olga Neri · 30/04/2024 "));
        EXPECT_TRUE(f.text("planned-status-tasking:sent", panel).startsWith("marked done by someone · "));
        EXPECT_EQ(f.text("planned-status-tasking:new", panel), "a newer flight took its place");
        EXPECT_TRUE(panel->findChild<QLabel*>("planned-aro-sent-tasking:any"));
        EXPECT_FALSE(panel->findChild<QLabel*>("planned-aro-sent-tasking:sent"));
        EXPECT_TRUE(panel->findChild<QPushButton*>("planned-fpl-tasking:any")) << who;
        EXPECT_TRUE(panel->findChild<QToolButton*>("planned-map-tasking:any")) << who;
        EXPECT_EQ(panel->findChild<QToolButton*>("planned-edit-tasking:any") != nullptr, planner) << who;
        EXPECT_EQ(panel->findChild<QToolButton*>("planned-cancel-tasking:any") != nullptr, planner) << who;
    }
    // The map buttons go through the window's map.
    QStringList shown;
    // The handler is kept with the repo and captures the local list by reference, so it has to be
    // cleared before the test ends.
    PreplannedMap::setShowPlanned(*f.world.repo, [&](QWidget*, const QString& id, bool edit) { shown << id + (edit ? "/edit" : ""); });
    // The loop ended with Olga as the user, which is why this panel has an edit button to click.
    auto* panel = f.show(new PreplannedFlights(*f.world.repo, f.recorder.get(), QStringLiteral("h-1"), std::nullopt, true, nullptr,
                                               f.recorder->now()));
    f.click("planned-map-tasking:any", panel);
    f.click("planned-edit-tasking:any", panel);
    PreplannedMap::setShowPlanned(*f.world.repo, {});
    EXPECT_EQ(shown, (QStringList{"tasking:any", "tasking:any/edit"}));
}

TEST(PreplannedFlightTiles, AnEmptyPanelShowsItsTextOnlyWithTheHeading)
{
    FlightListFx f;
    auto* headed = f.show(new PreplannedFlights(*f.world.repo, f.recorder.get(), std::nullopt, std::nullopt, true, nullptr, f.recorder->now()));
    EXPECT_EQ(f.text("preplanned-heading", headed), "EXPECTED FLIGHTS");
    EXPECT_TRUE(headed->findChild<QLabel*>("preplanned-none"));
    // An empty list differs from no list: the entries are given and there are none. With the
    // heading off the panel then has no label at all, so it takes up no text where the caller has
    // nothing to show.
    auto* bare = f.show(new PreplannedFlights(*f.world.repo, f.recorder.get(), std::nullopt, QList<ExpectedEntry>{}, false, nullptr));
    EXPECT_TRUE(bare->findChildren<QLabel*>().isEmpty());
}

namespace {

// Adds the fixes one at a time. Each patch is worked out from the log as stored, so the log has to
// be read again after each patch, or the next fix would build on a track without the last one.
// Returns a fresh copy; logs read earlier do not change. The record must already exist.
FlightLog flightDetailTracked(World& w, const QString& id, const QList<TrackPoint>& fixes)
{
    for (const TrackPoint& fix : fixes) w.repo->patch(FlightLog::recordType, id, LandingSiteLookups::flightLog(*w.repo, id)->appendPoint(fix));
    return *LandingSiteLookups::flightLog(*w.repo, id);
}

} // namespace

// A box without data is left out, with two exceptions: the number of points and the sensors appear
// even for a bare track, the latter as "none".
TEST(FlightDetailSummary, TheBoxesShowOnlyWhatTheTrackHolds)
{
    FlightListFx f;
    f.flight("flightLog:s", "u-pia", "h-1", "2024-05-01", "09:00", "09:30", {{"startedAt", "2024-05-01T09:00:00.000Z"}});
    const QDateTime t0 = flightUtc("2024-05-01T09:00:00Z");
    FlightLog bare = flightDetailTracked(f.world, "flightLog:s", {fixAt(t0, 46.1, 11.1, std::nullopt, std::nullopt)});
    const auto captions = [&](const FlightLog& log) {
        QStringList out;
        for (const auto& box : FlightDetailTexts::sensorSummary(*f.world.repo, log)) out << box.caption + "=" + box.value;
        return out;
    };
    EXPECT_EQ(captions(bare), (QStringList{"Points=1", "Sensors=none", "Recorded by=Pia Rossi"}));

    // The fix takes altitude in metres and ground speed in metres per second, while the boxes show
    // feet and knots. Peak load is set on this fix only and the lowest pressure on the other, so
    // each box has to search the whole track.
    TrackPoint high = fixAt(t0.addSecs(60), 46.12, 11.1, 100, 51.4);
    high.pressure = 1003.25;
    high.accelPeak = 1.234;
    TrackPoint low = fixAt(t0.addSecs(120), 46.14, 11.1, 100, 10);
    low.pressure = 1001.04;
    f.world.put("flightLog", "flightLog:s", {{"sensors", JsonArray{"gps", "barometer"}}, {"device", "windows"}});
    // The bare fix is still in the track, so two more make three points.
    const FlightLog full = flightDetailTracked(f.world, "flightLog:s", {high, low});
    // 100 m is 328.08 ft; 51.4 m/s is 99.9 kt, so 100.
    EXPECT_EQ(captions(full), (QStringList{"Points=3", "Max altitude=328 ft", "Max ground speed=100 kt", "Lowest pressure=1001.0 hPa",
                                           "Highest load=1.23 g", "Sensors=gps, barometer", "Device=windows", "Recorded by=Pia Rossi"}));
    // Halves go away from zero on both sides: rounding to even would give 2 for 2.5, and adding a
    // half and flooring would give -2 for -2.5.
    EXPECT_EQ(FlightDetailTexts::roundHalfAway(2.5), 3);
    EXPECT_EQ(FlightDetailTexts::roundHalfAway(-2.5), -3);
}

TEST(FlightDetailMerged, TheGroupsRecordingsShowWhichCountsAndWhichTimesWereLeftOut)
{
    FlightListFx f;
    // Three devices; the take-offs are automatic, Otto's lies 3 minutes from the median.
    f.flight("flightLog:a", "u-pia", "h-1", "2024-05-01", "09:00", "09:40",
             {{"t.takeoff", "2024-05-01T09:05:00.000Z"}, {"auto.takeoff", true}, {"device", "windows"}});
    // Sorted, the take-offs are 09:03, 09:05 and 09:08, so the median is 09:05. This one is three
    // minutes off, beyond the two that are allowed, and its line says so.
    f.flight("flightLog:b", "u-otto", "h-1", "2024-05-01", "09:01", "09:40",
             {{"t.takeoff", "2024-05-01T09:08:00.000Z"}, {"auto.takeoff", true}});
    f.flight("flightLog:c", "u-pia", "h-1", "2024-05-01", "09:01", "09:41",
             {{"t.takeoff", "2024-05-01T09:03:00.000Z"}, {"auto.takeoff", true}});
    // The screen is opened on recording a, which is why a carries "(this recording)"; the section
    // lists the whole group all the same.
    auto* detail = f.show(new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:a"));
    ASSERT_TRUE(detail->findChild<QWidget*>("flight-merged"));
    EXPECT_EQ(f.text("merged-title-flightLog:a", detail), "Pia Rossi (this recording)");
    auto* otto = detail->findChild<QLabel*>("merged-times-flightLog:b");
    ASSERT_TRUE(otto);
    EXPECT_TRUE(otto->text().contains(toLocal(flightUtc("2024-05-01T09:08:00Z")).toString("HH:mm") + " auto (left out)"));
    EXPECT_TRUE(otto->property("leftOut").toBool());
    // Exactly two minutes from the median (09:05) is still counted.
    EXPECT_FALSE(detail->findChild<QLabel*>("merged-times-flightLog:c")->property("leftOut").toBool());
    EXPECT_EQ(f.text("merged-device-flightLog:a", detail), "device: windows · no sensors");
    EXPECT_EQ(f.text("merged-device-flightLog:b", detail), "device not recorded · no sensors");

    // One recording chosen: it counts, the others are not used.
    f.world.put("flightLog", "flightLog:c", {{"primary", true}});
    // The open screen follows the change by itself. Labels are looked up again below and not kept,
    // since an update may replace them.
    UiTest::pump(10);
    EXPECT_EQ(f.text("merged-title-flightLog:a", detail), "Pia Rossi (this recording) (not used)");
    EXPECT_EQ(f.text("merged-title-flightLog:c", detail), "Pia Rossi (the one that counts)");
    // The button of the recording that counts turns into its own undo.
    EXPECT_EQ(f.text("use-only-flightLog:c", detail), "Use all recordings");

    // The group holds Otto's recording, so Pia may not choose for it.
    EXPECT_FALSE(detail->findChild<QPushButton*>("use-only-flightLog:a")->isEnabled());
    // Choosing one recording clears the flag on the others, so it writes to Otto's too. Pia's own
    // recording is not enough for that; the added right enables the button in the screen already
    // open.
    f.world.put("user", "u-pia", {{"accessAdd", JsonArray{"fn.managePeople"}}});
    UiTest::pump(10);
    f.click("use-only-flightLog:a", detail);
    const auto primary = [&](const char* id) { return LandingSiteLookups::flightLog(*f.world.repo, QString::fromLatin1(id))->primary(); };
    EXPECT_TRUE(primary("flightLog:a"));
    EXPECT_FALSE(primary("flightLog:b"));
    EXPECT_FALSE(primary("flightLog:c"));
    // The same button now undoes the choice, because a is the recording that counts.
    f.click("use-only-flightLog:a", detail);
    EXPECT_FALSE(primary("flightLog:a")) << "\"Use all recordings\" clears the flag everywhere";

    // The legend lists the flight first, then the others.
    QStringList legend;
    for (QLabel* l : detail->findChild<QWidget*>("track-legend")->findChildren<QLabel*>()) legend << l->objectName();
    EXPECT_EQ(legend, (QStringList{"track-legend-flightLog:a", "track-legend-flightLog:b", "track-legend-flightLog:c"}));
    EXPECT_EQ(flightTrackColour(5, Qt::cyan), flightTrackColour(1, Qt::cyan)) << "the fifth other recording repeats the first colour";

    // A group of one has no merged section.
    f.flight("flightLog:alone", "u-pia", "h-2", "2024-05-01", "11:00", "11:30");
    // Another helicopter and a time of its own: nothing overlaps, so nothing is merged.
    auto* single = f.show(new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:alone"));
    EXPECT_FALSE(single->findChild<QWidget*>("flight-merged"));
}

TEST(FlightDetailLines, OfpFolderNoteAndGoingOnFollowTheRecord)
{
    FlightListFx f;
    // An engine-on without an engine-off makes the flight unfinished, and the recorder has no
    // active recording. Both are needed for the button to go on.
    f.world.put("flightLog", "flightLog:open", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-05-01T09:00:00.000Z"}});
    auto* detail = f.show(new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:open"));
    EXPECT_TRUE(f.text("flight-ofp-line", detail).startsWith("Not used in an OFP yet. In the OFP, the button \"Link recorded flight\""));
    EXPECT_EQ(f.text("flight-folder", detail), "Saved on this device. The folder is made when the device reaches the server.");
    EXPECT_TRUE(detail->findChild<QPushButton*>("flight-go-on")) << "an unfinished flight that is not being recorded";
    EXPECT_FALSE(detail->findChild<QWidget*>("flight-recording-dot"));

    f.world.put("leg", "leg-1", {{"to", "HOSP"}});
    f.world.put("flightLog", "flightLog:open", {{"legId", "leg-1"}, {"folder", "flights/2024-05-01/open"}});
    UiTest::pump(10);
    EXPECT_EQ(f.text("flight-ofp-line", detail), "Used for leg .") << "a leg without \"from\"";
    EXPECT_EQ(f.text("flight-folder", detail), "flights/2024-05-01/open");
    EXPECT_FALSE(detail->findChild<QPushButton*>("flight-open-folder")) << "no server client, no folder buttons";
    f.world.put("leg", "leg-1", {{"from", "BASE"}});
    // The earlier "to" is still in the leg, since put() merges, so the line now has both ends.
    UiTest::pump(10);
    EXPECT_EQ(f.text("flight-ofp-line", detail), "Used for leg BASE - HOSP.");

    // The note is saved trimmed and survives the rebuild its own save causes.
    auto* note = detail->findChild<AutoField*>("flightLog:open/note");
    ASSERT_TRUE(note);
    auto* editor = qobject_cast<QPlainTextEdit*>(note->editor());
    ASSERT_TRUE(editor);
    editor->setFocus();
    QTest::keyClicks(editor, "  Hoist at the lake ");
    note->commit();
    UiTest::pump(10);
    EXPECT_EQ(f.world.repo->get("flightLog:open")->str(u"note"), "Hoist at the lake");
    // The field is the same object after the rebuild, not a new one with the same name. The editor
    // pointer used below depends on it, and so would a user who is still typing.
    EXPECT_EQ(detail->findChild<AutoField*>("flightLog:open/note"), note);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    note->commit();
    // An emptied note removes the key from the record instead of storing an empty text.
    EXPECT_FALSE(f.world.repo->get("flightLog:open")->has(u"note"));

    // Going on makes it the active recording: the dot shows and the button goes.
    f.click("flight-go-on", detail);
    UiTest::pump(10);
    EXPECT_EQ(f.recorder->activeId, "flightLog:open");
    EXPECT_TRUE(detail->findChild<QWidget*>("flight-recording-dot"));
    EXPECT_FALSE(detail->findChild<QPushButton*>("flight-go-on"));
}

// The note stays readable in a disabled field, while the buttons that would change the flight are
// not made at all.
TEST(FlightDetailLines, AnotherUsersFlightIsReadOnlyForAPilot)
{
    FlightListFx f;
    f.world.put("flightLog", "flightLog:his", {{"recordedBy", "u-otto"}, {"helicopterId", "h-1"}, {"t.engineOn", "2024-05-01T09:00:00.000Z"}});
    auto* detail = f.show(new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:his"));
    EXPECT_FALSE(detail->findChild<AutoField*>("flightLog:his/note")->isEnabled());
    EXPECT_FALSE(detail->findChild<QPushButton*>("flight-go-on"));
    EXPECT_FALSE(detail->findChild<QPushButton*>("flight-delete"));
}

// A typed time has hours and minutes only, so a base supplies the day. With nothing recorded for
// the event the base is the flight's start, and without a start it is the time passed in as now.
TEST(FlightDetailSetTime, ATypedTimeLandsOnTheBaseDayAndTheLegFollows)
{
    FlightListFx f;
    // Nothing recorded but the start: the picker starts there.
    f.world.put("flightLog", "flightLog:t", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}, {"startedAt", "2024-05-01T09:00:00.000Z"}});
    const FlightLog started = *LandingSiteLookups::flightLog(*f.world.repo, "flightLog:t");
    EXPECT_EQ(FlightDetailScreen::setTimeBase(started, FlightEvent::takeoff, f.recorder->now()), toLocal(flightUtc("2024-05-01T09:00:00Z")));
    f.world.put("flightLog", "flightLog:none", {{"recordedBy", "u-pia"}});
    EXPECT_EQ(FlightDetailScreen::setTimeBase(*LandingSiteLookups::flightLog(*f.world.repo, "flightLog:none"), FlightEvent::takeoff,
                                              f.recorder->now()),
              toLocal(f.recorder->now()));

    // Registered in a leg: the typed time reaches it.
    const std::optional<QString> leg = f.recorder->registerInOfp("flightLog:t");
    ASSERT_TRUE(leg);
    auto* detail = f.show(new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:t"));
    const QDateTime local = toLocal(flightUtc("2024-05-01T09:00:00Z"));
    // Only the clock time is passed. Where 09:00 UTC is 11:00 local, this is 11:17, and the result
    // must fall on the local date of the start.
    detail->setTime(FlightEvent::takeoff, QTime(local.time().hour(), 17));
    const FlightLog typed = *LandingSiteLookups::flightLog(*f.world.repo, "flightLog:t");
    EXPECT_EQ(toLocal(*typed.time(FlightEvent::takeoff)), QDateTime(local.date(), QTime(local.time().hour(), 17), local.timeZone()));
    // A typed time no longer counts as automatic, and its source is marked "edit".
    EXPECT_FALSE(typed.isAuto(FlightEvent::takeoff));
    EXPECT_EQ(typed.source(FlightEvent::takeoff).at("m").as_string(), "edit");
    // The leg keeps the take-off as local "HH:mm" text, not as an instant, so the expected value
    // is built from the local hour.
    EXPECT_EQ(f.world.repo->get(*leg)->str(u"takeoff"), local.toString("HH:") + "17");

    // A correction by minutes through the recorder moves the leg too.
    f.recorder->adjust(FlightEvent::takeoff, 3, QStringLiteral("flightLog:t"));
    // Three minutes on top of the typed 17 give 20: the correction starts from the time now
    // stored.
    EXPECT_EQ(f.world.repo->get(*leg)->str(u"takeoff"), local.toString("HH:") + "20");
}

// Renders both screens with a flight recorded by two devices and a planned one. The check is
// coarse on purpose: it catches a blank picture, not a wrong layout.
TEST(FlightListScreenshot, TheListAndADetailOfAMergedFlightAreSaved)
{
    FlightListFx f;
    f.flight("flightLog:pia", "u-pia", "h-1", "2024-05-01", "09:02", "09:40", {{"t.takeoff", "2024-05-01T09:06:00.000Z"}, {"site.takeoff", "site-base"}});
    f.flight("flightLog:otto", "u-otto", "h-1", "2024-05-01", "09:00", "09:41", {{"t.takeoff", "2024-05-01T09:05:00.000Z"}});
    f.world.put("tasking", "tasking:s", {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T14:00:00.000Z"}, {"sentAt", "2024-05-01T08:00:00.000Z"},
                                         {"points", JsonArray{JsonObject{{"lat", 46.18}, {"lon", 11.10}, {"name", "Ospedale"}}}}});
    for (const bool detail : {false, true}) {
        // The two screens are different types, so one branch is cast to QWidget* to give the
        // conditional a common type.
        QWidget* screen = detail ? static_cast<QWidget*>(new FlightDetailScreen(*f.world.repo, f.recorder.get(), "flightLog:pia"))
                                 : new MyFlightsScreen(*f.world.repo, f.recorder.get());
        f.show(screen, 900);
        const QImage shot = f.window->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        // Tiles, texts and icons: far more than a plain background's colours.
        QSet<QRgb> colours;
        // Steps of four in both directions read one pixel in sixteen, enough to count colours
        // without going through the whole picture.
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << detail;
        shot.save(UiTest::screenshotDir() + (detail ? QStringLiteral("/flight-detail-merged.png") : QStringLiteral("/flight-list.png")));
    }
}
