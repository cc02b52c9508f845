// The device's own position: the timer's modes (off, 20 s, 5 s with the engine running), the
// write rule of the shared position (moved 8 m / 30 m, or 15 s / 120 s passed), the record
// that sharing writes and clears, and a device whose location is switched off.
#include "service_test_support.h"
#include "services/device_sensors.h"
#include "services/my_location/my_location.h"
#include "services/repo.h"
#include "store_test_support.h"

#include "flight/live_location.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using ServiceTest::ManualClock;

namespace {

// A scripted device: the test sets the answers and reads how often it was asked. Both questions
// are coroutines that finish without suspending, so the service has its answer within the same
// tick and no event loop is needed for it.
class MyLocationSensors final : public DeviceSensors {
public:
    // What prepare() answers. Empty means that the location can be used; a text is the reason why
    // it cannot.
    std::optional<QString> reason;
    std::optional<TrackPoint> next; // what current() answers; none: no fix
    int prepares = 0;
    int currents = 0;
    // Must be set before current() hands out a fix, since calling an empty std::function throws.
    // The rig sets it in its constructor.
    std::function<QDateTime()> now;

    QCoro::Task<std::optional<QString>> prepare() override
    {
        ++prepares;
        std::optional<QString> r = reason;
        co_return r;
    }
    QCoro::Task<std::optional<TrackPoint>> current() override
    {
        ++currents;
        std::optional<TrackPoint> fix = next;
        // The stamp from placeAt() is replaced, so a fix set once stays fresh for every later
        // tick, as if the device had measured anew.
        if (fix) fix->time = now(); // taken when asked for
        co_return fix;
    }
    // Nothing is streamed from here; in these tests positions come through current() alone.
    void startPositions() override {}
    void stopPositions() override {}
    QCoro::Task<> keepAwake(bool) override { co_return; }
};

// One service with its own store, clock and device. The order of the members matters: the
// directory exists before the database in it, the clock before the store that reads it, and the
// service comes after everything it refers to, so it is destroyed before them.
struct MyLocationRig {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    ManualClock clock;
    // The store takes its time from the manual clock, through this rig's address; a rig must
    // therefore stay where it was built.
    Repo repo{RepoOptions{.path = dir->filePath(QStringLiteral("loc.db")), .wall = [this] { return clock.nowMillis(); }}};
    MyLocationSensors sensors;
    std::unique_ptr<MyLocation> location;
    // Metres north of the start.
    double north = 0;

    // The user is signed in before the service is built. With false nobody is, which is how the
    // tests check that nothing gets written.
    explicit MyLocationRig(bool signedIn = true)
    {
        if (signedIn) repo.setUser(QStringLiteral("u1"));
        sensors.now = [this] { return now(); };
        location = std::make_unique<MyLocation>(repo, sensors, clock);
        placeAt(0, 12.5);
    }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC); }
    // The fix the device gives from now on.
    void placeAt(double metresNorth, std::optional<double> accuracy = 12.5)
    {
        north = metresNorth;
        TrackPoint fix;
        // Dividing by the metres in one degree of latitude turns the distance into degrees: 30 m
        // are about 0.00027. Moving along a meridian needs no correction for the longitude.
        fix.lat = 40.85 + metresNorth / 111'195.0;
        fix.lon = 14.25;
        fix.acc = accuracy;
        fix.time = now();
        sensors.next = fix;
    }
    void advance(std::int64_t millis) { clock.advance(millis); }
    // Null as long as no record exists. The tests ask again after a write instead of relying on an
    // earlier pointer.
    const SyncRecord* record() const { return repo.get(LiveLocation::idOf(QStringLiteral("u1"))); }
    // Empty both without a record and with a record that has no "at", as after sharing was
    // stopped.
    std::optional<QString> writtenAt() const
    {
        const SyncRecord* r = record();
        return r ? r->str("at") : std::nullopt;
    }
    // Writes into the same flight log record each time. Only the given times are patched, so an
    // engine-off from an earlier call stays until it is cleared explicitly.
    void engine(std::optional<std::int64_t> onMillisAgo, bool off = false)
    {
        FieldChanges c{{QStringLiteral("recordedBy"), toJson(QStringLiteral("u1"))}};
        if (onMillisAgo) c.set(FlightLog::timeKey(FlightEvent::engineOn), FlightTime::isoUtcJson(now().addMSecs(-*onMillisAgo)));
        if (off) c.set(FlightLog::timeKey(FlightEvent::engineOff), FlightTime::isoUtcJson(now()));
        repo.patch(QStringLiteral("flightLog"), QStringLiteral("fl-1"), c);
        ServiceTest::pump(); // the store tells its listeners on the event loop
    }
};

} // namespace

// Being watched is enough to run the timer and keep a fix; without sharing no record appears.
TEST(MyLocation, WatchedWithoutSharingPollsEveryTwentySecondsAndWritesNothing)
{
    MyLocationRig rig;
    QSignalSpy told(rig.location.get(), &MyLocation::changed);
    EXPECT_FALSE(rig.location->timerRunning());
    rig.location->watch();
    EXPECT_EQ(told.count(), 1); // a tick at once
    EXPECT_EQ(rig.clock.pendingDelays(), (std::vector<std::int64_t>{20'000}));
    rig.advance(60'000);
    // One tick at the start and one each after 20, 40 and 60 s.
    EXPECT_EQ(told.count(), 4);
    EXPECT_TRUE(rig.location->lastFix());
    EXPECT_EQ(rig.record(), nullptr);
    // Unwatching more often than watching stays at 0 and stops the timer.
    rig.location->unwatch();
    rig.location->unwatch();
    EXPECT_EQ(rig.location->watchers(), 0);
    EXPECT_FALSE(rig.location->timerRunning());
    rig.location->watch();
    // A counter that had dropped below zero would not reach 1 here.
    EXPECT_EQ(rig.location->watchers(), 1);
}

// Follows the shared record from its creation to its clearing, then repeats both calls with nobody
// signed in.
TEST(MyLocation, SharingWritesTheRecordAndStoppingClearsThePosition)
{
    MyLocationRig rig;
    rig.location->watch(); // gives a first fix
    const QDateTime started = rig.now();
    rig.location->startSharing();
    const SyncRecord* r = rig.record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flag("sharing"), true);
    EXPECT_EQ(FlightTime::parse((*r)["since"]), started);
    // Sharing is limited from the start: the record carries its own end, twelve hours after
    // "since".
    EXPECT_EQ(FlightTime::parse((*r)["until"]), started.addSecs(12 * 3600));
    EXPECT_EQ(rig.location->sharingUntil(), started.addSecs(12 * 3600));
    EXPECT_TRUE(r->real("lat"));
    EXPECT_EQ(r->real("accuracy"), 12.5);

    rig.location->stopSharing();
    // Read again after the write. The record itself stays with "sharing" false; just the position
    // fields are gone.
    r = rig.record();
    EXPECT_EQ(r->flag("sharing"), false);
    for (const char* key : {"lat", "lon", "accuracy", "at"}) EXPECT_FALSE(r->has(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(rig.location->sharing());
    EXPECT_FALSE(rig.location->sharingUntil());
    // Still watched: the timer goes on at 20 s.
    EXPECT_TRUE(rig.location->timerRunning());

    // Signed out: neither starting nor stopping writes anything.
    MyLocationRig out(false);
    out.location->startSharing();
    out.location->stopSharing();
    // No change is waiting in the store, so not even an empty record was made.
    EXPECT_EQ(out.repo.pendingCount(), 0);
}

// Runs a table of movements against both modes and checks after each step whether the tick wrote.
TEST(MyLocation, WriteRuleOfTheSlowAndTheFastMode)
{
    struct Step {
        std::int64_t after;  // ms since the previous step
        double metresNorth;  // where the device is from then on
        bool written;        // whether the tick at the end of the step wrote
    };
    struct Case {
        const char* what;
        bool engineRunning;
        std::int64_t period;
        std::vector<Step> steps;
    };
    // Distance and time both count from the last written position, not from the last fix. In the
    // first case the write comes at 20 + 80 + 20 = 120 s. In the second, 30.5 m is written and 40
    // m is then just 9.5 m further, so it is not. In the third, 8.5 m is written and the resting
    // device writes again three ticks later, at 15 s.
    const std::vector<Case> cases{
        {"slow, stationary: only after 120 s",
         false,
         20'000,
         {{20'000, 0, false}, {80'000, 0, false}, {20'000, 0, true}, {20'000, 0, false}}},
        {"slow: 29 m is not moved, 30 m is",
         false,
         20'000,
         {{20'000, 29, false}, {20'000, 30.5, true}, {20'000, 40, false}}},
        {"fast: 8 m moves, 15 s writes",
         true,
         5'000,
         {{5'000, 7, false}, {5'000, 8.5, true}, {5'000, 8.5, false}, {5'000, 8.5, false}, {5'000, 8.5, true}}},
    };
    for (const Case& c : cases) {
        MyLocationRig rig;
        // The engine is running before sharing starts, so the service begins in the fast mode.
        if (c.engineRunning) rig.engine(60'000);
        rig.location->startSharing(); // no fix yet: the first tick writes
        EXPECT_EQ(rig.location->periodMillis(), c.period) << c.what;
        // The steps measure from this first write, so the case cannot go on without it.
        ASSERT_EQ(rig.writtenAt(), FlightTime::isoUtc(rig.now())) << c.what;
        int i = 0;
        for (const Step& step : c.steps) {
            // The device moves one second before the end of the step. Ticks earlier in a long step
            // still see the old place, and the tick at its end is the first to see the new one.
            // For this every step has to be a multiple of the period.
            rig.advance(step.after - 1000);
            rig.placeAt(step.metresNorth);
            rig.advance(1000);
            // The time stands still between tick and check, so "at" equals now exactly when this
            // tick wrote; otherwise it still holds an older time.
            EXPECT_EQ(rig.writtenAt() == FlightTime::isoUtc(rig.now()), step.written) << c.what << ", step " << i;
            ++i;
        }
    }
}

// The mode follows the flight log while sharing is on; the timer need not be restarted by hand.
TEST(MyLocation, EngineSwitchesTheModeAsTheRecordsChange)
{
    MyLocationRig rig;
    rig.location->startSharing();
    EXPECT_EQ(rig.location->periodMillis(), MyLocation::slowPeriodMillis);
    rig.engine(60'000);
    EXPECT_TRUE(rig.location->engineOn());
    EXPECT_EQ(rig.location->periodMillis(), MyLocation::fastPeriodMillis);
    rig.engine(60'000, true);
    EXPECT_FALSE(rig.location->engineOn());
    EXPECT_EQ(rig.location->periodMillis(), MyLocation::slowPeriodMillis);
    // An engine-on 12 hours ago without engine-off is not running any more.
    rig.engine(MyLocation::engineRunningMaxMillis);
    // The engine-off of the previous step is still in the record and would by itself explain a
    // stopped engine. Clearing it leaves the age of the engine-on as the sole reason.
    rig.repo.patch(QStringLiteral("flightLog"), QStringLiteral("fl-1"), {{FlightLog::timeKey(FlightEvent::engineOff), Json()}});
    ServiceTest::pump();
    EXPECT_FALSE(rig.location->engineOn());
    // The limit is exclusive: at exactly the maximum the engine counts as stopped, one second
    // below it as running.
    rig.engine(MyLocation::engineRunningMaxMillis - 1000);
    EXPECT_TRUE(rig.location->engineOn());
    // Someone else's recording does not count.
    MyLocationRig other;
    other.repo.patch(QStringLiteral("flightLog"), QStringLiteral("fl-2"),
                     {{QStringLiteral("recordedBy"), toJson(QStringLiteral("u2"))},
                      {FlightLog::timeKey(FlightEvent::engineOn), FlightTime::isoUtcJson(other.now())}});
    EXPECT_FALSE(other.location->engineOn());
}

// Here nobody calls startSharing() or watch(): the record in the store alone starts the timer, and
// its "until" ends the sharing.
TEST(MyLocation, ShareFromElsewhereStartsAndItsEndStopsTheTimer)
{
    MyLocationRig rig;
    EXPECT_FALSE(rig.location->timerRunning());
    // As synchronisation would bring it: sharing switched on on another device.
    rig.repo.patch(LiveLocation::recordType, LiveLocation::idOf(QStringLiteral("u1")),
                   {{QStringLiteral("sharing"), Json(true)},
                    {QStringLiteral("since"), FlightTime::isoUtcJson(rig.now())},
                    {QStringLiteral("until"), FlightTime::isoUtcJson(rig.now().addSecs(60))}});
    ServiceTest::pump();
    EXPECT_TRUE(rig.location->timerRunning());
    // One second past the end. sharing() compares with the clock, so it turns false without any
    // change to the record.
    rig.advance(61'000);
    EXPECT_FALSE(rig.location->sharing());
    // The next store change after "until" stops it.
    rig.repo.patch(QStringLiteral("note"), QStringLiteral("n1"), {{QStringLiteral("t"), Json(1)}});
    ServiceTest::pump();
    EXPECT_FALSE(rig.location->timerRunning());
}

// The refusal found at the first tick is kept for the ticks that follow.
TEST(MyLocation, LocationOffAtTheFirstTickIsNeverAskedAgain)
{
    MyLocationRig rig;
    rig.sensors.reason = QStringLiteral("Location is switched off on this device.");
    QSignalSpy told(rig.location.get(), &MyLocation::changed);
    rig.location->watch();
    rig.sensors.reason.reset(); // switched on meanwhile: the service does not look again
    rig.advance(60'000);
    EXPECT_EQ(rig.sensors.prepares, 1);
    EXPECT_EQ(rig.sensors.currents, 0);
    // The timer still ticks and reports, once at the start and three times in 60 s, although the
    // device is never asked for a position.
    EXPECT_EQ(told.count(), 4);
    EXPECT_EQ(rig.location->unusableReason(), QStringLiteral("Location is switched off on this device."));
}

// A fix may come without an accuracy; the position is then written and the stored accuracy left
// alone.
TEST(MyLocation, FixWithoutAccuracyKeepsTheWrittenAccuracy)
{
    MyLocationRig rig;
    rig.location->startSharing();
    EXPECT_EQ(rig.record()->real("accuracy"), 12.5);
    // The device moves at 19 s and the slow tick comes at 20 s. 100 m are well over the 30 m of
    // this mode, so the tick writes.
    rig.advance(19'000);
    rig.placeAt(100, std::nullopt);
    rig.advance(1000);
    EXPECT_EQ(rig.writtenAt(), FlightTime::isoUtc(rig.now()));
    EXPECT_EQ(rig.record()->real("accuracy"), 12.5);
}

TEST(MyLocation, PhoneFixFallsBackToAFreshSharedRecord)
{
    MyLocationRig rig;
    EXPECT_FALSE(rig.location->phoneFix());
    // With no fix from the device, the shared record is the one possible source.
    rig.sensors.next.reset(); // the device gives nothing
    rig.repo.patch(LiveLocation::recordType, LiveLocation::idOf(QStringLiteral("u1")),
                   {{QStringLiteral("sharing"), Json(true)},
                    {QStringLiteral("until"), FlightTime::isoUtcJson(rig.now().addSecs(3600))},
                    {QStringLiteral("lat"), Json(41.0)},
                    {QStringLiteral("lon"), Json(15.0)},
                    {QStringLiteral("accuracy"), Json(5.0)},
                    {QStringLiteral("at"), FlightTime::isoUtcJson(rig.now())}});
    // Exactly 120 s old still counts as fresh; one second more, below, is too old. The sharing
    // itself runs for an hour, so the age of the position decides here and not "until".
    rig.advance(120'000);
    ASSERT_TRUE(rig.location->phoneFix());
    EXPECT_EQ(rig.location->phoneFix()->lat, 41.0);
    EXPECT_EQ(rig.location->phoneFix()->acc, 5.0);
    rig.advance(1000);
    EXPECT_FALSE(rig.location->phoneFix()); // older than 120 s
}

// The fallback is meant for a device without a fix of its own.
TEST(MyLocation, OwnFixWinsOverTheSharedRecord)
{
    MyLocationRig rig;
    rig.location->watch();
    ServiceTest::pump();
    ASSERT_TRUE(rig.location->lastFix());
    // The shared position is even five seconds newer than the device's own, and still it is not
    // offered.
    rig.repo.patch(LiveLocation::recordType, LiveLocation::idOf(QStringLiteral("u1")),
                   {{QStringLiteral("sharing"), Json(true)},
                    {QStringLiteral("until"), FlightTime::isoUtcJson(rig.now().addSecs(3600))},
                    {QStringLiteral("lat"), Json(41.0)},
                    {QStringLiteral("lon"), Json(15.0)},
                    {QStringLiteral("at"), FlightTime::isoUtcJson(rig.now().addSecs(5))}});
    EXPECT_FALSE(rig.location->phoneFix());
}

// Checks the twelve hours with fixed times: started at 10:00, sharing ends at 22:00.
TEST(MyLocation, SharingStartsTwelveHoursAndEndsThem)
{
    MyLocationRig rig;
    // The clock can only be moved by a difference, so the way to the wanted time is computed from
    // where it stands.
    rig.advance(rig.now().msecsTo(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)));
    rig.location->startSharing();
    const QDateTime ten(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC), ten_pm(QDate(2024, 5, 1), QTime(22, 0), Qt::UTC);
    EXPECT_EQ(rig.record()->str("since"), FlightTime::isoUtc(ten));
    EXPECT_EQ(rig.record()->str("until"), FlightTime::isoUtc(ten_pm));
    EXPECT_EQ(rig.location->sharingUntil(), ten_pm);
    // The end is exclusive: at 22:00 sharp sharing is already over.
    rig.advance(12LL * 3600 * 1000);
    EXPECT_FALSE(rig.location->sharingUntil());

    MyLocationRig nobody(false);
    nobody.location->startSharing();
    EXPECT_FALSE(nobody.record());
    EXPECT_FALSE(nobody.location->sharingUntil());
    EXPECT_FALSE(nobody.location->timerRunning());
}

// The counterpart to the refusal that is kept while watching: starting to share makes the service
// ask the device once more.
TEST(MyLocation, ShareAsksAPositionOffAtTheFirstLookAgain)
{
    MyLocationRig rig;
    rig.sensors.reason = QStringLiteral("Location is switched off on this device.");
    rig.location->watch();
    ServiceTest::pump();
    EXPECT_EQ(rig.sensors.prepares, 1);
    rig.sensors.reason.reset();
    rig.location->startSharing();
    ServiceTest::pump();
    rig.advance(20'000);
    ServiceTest::pump();
    // One question from watch() and one from startSharing(); the ticks in between add none.
    EXPECT_EQ(rig.sensors.prepares, 2);
    EXPECT_FALSE(rig.location->unusableReason());
    EXPECT_TRUE(rig.writtenAt()); // the first fix is written at once
}

// dispose() must win over everything that would keep the timer alive: at that moment the service
// is both watched and sharing.
TEST(MyLocation, UnwatchNeverGoesBelowNoneAndDisposeStopsEverything)
{
    MyLocationRig rig;
    rig.location->unwatch();
    rig.location->unwatch();
    EXPECT_EQ(rig.location->watchers(), 0);
    rig.location->watch();
    EXPECT_EQ(rig.location->watchers(), 1);
    rig.location->startSharing();
    EXPECT_TRUE(rig.location->timerRunning());
    rig.location->dispose();
    EXPECT_FALSE(rig.location->timerRunning());
    const int asked = rig.sensors.currents;
    // A store change makes the service look at its timer again, as the end of sharing shows; after
    // dispose() this must not restart it.
    rig.repo.patch(QStringLiteral("note"), QStringLiteral("n1"), {{QStringLiteral("t"), Json(1)}});
    ServiceTest::pump();
    // Long enough for three slow ticks, so a timer still running would show in the count.
    rig.advance(60'000);
    EXPECT_FALSE(rig.location->timerRunning());
    EXPECT_EQ(rig.sensors.currents, asked);
}
