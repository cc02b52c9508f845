// The flight recorder against scripted sensors and a store on disk.

#include "flight_recorder_support.h"

#include "model/lookups.h"
#include "model/notification.h"
#include "services/aircraft_position.h"
#include "line/planned_links.h"

using namespace FlightTest;

namespace {

// 08:00 UTC is 10:00 local time on this date, so a leg field that reads "10:06" stands for a press
// six minutes after kT0.
const QDateTime kT0 = flightUtc("2024-05-01T08:00:00Z");

// Holds one store, one scripted position source and one recorder. Set up seed data, `prepare` and
// meta keys first, then call make(), which loads the recorder from what is in the store by then.
// The helpers that go through `recorder` or `sensors` need make() to have run.
struct Rig {
    explicit Rig(const QString& dutyDate = {}, std::int64_t start = kT0.toMSecsSinceEpoch()) : world(start)
    {
        // An empty date means the day of the test clock, so the seeded duty is current; a date
        // such as 2020-01-01 gives a rig whose pilot has no current duty.
        world.seed(dutyDate);
    }

    // Builds a recorder over the existing store and runs load() to its end, which is also how the
    // tests play a program restart. `sensors` then points at the new fake, since the former one
    // belonged to the former recorder.
    FlightRecorder& make(FlightRecorder::FetchPositions positions = {})
    {
        auto owned = std::make_unique<FakeSensors>();
        // The raw pointer has to be taken before the unique_ptr is moved into the recorder; it
        // stays valid for as long as that recorder lives.
        sensors = owned.get();
        // Copied before load() runs, so a `prepare` text set after make() has no effect on this
        // recorder.
        sensors->prepareAnswer = prepare;
        recorder = world.recorder(std::move(owned), std::move(positions));
        EXPECT_TRUE(ServiceTest::finish(recorder->load())->done);
        return *recorder;
    }

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(world.clock.nowMillis(), Qt::UTC); }
    // Moves the clock by the difference, so the target should not lie before the present test
    // time.
    void advanceTo(const QDateTime& time) { world.clock.advance(now().msecsTo(time)); }
    // Dereferences what the store returns without a check: the id must belong to an existing
    // record. Tests about a missing record ask the store directly.
    const SyncRecord& log(const QString& id) const { return *world.repo->get(id); }
    QString startFlight()
    {
        return ServiceTest::finish(recorder->start(QStringLiteral("h-1")))->get();
    }
    // The ASSERT leaves only this helper when the task does not finish; the calling test is marked
    // as failed but goes on with its next line.
    void run(QCoro::Task<>&& task) { ASSERT_TRUE(ServiceTest::finish(std::move(task))->done); }

    // Declared before `recorder`, so it is destroyed after it: the recorder works on this world's
    // store and holds a pointer to its clock.
    World world;
    // The answer of the fake's prepare(). A text here ends up in the recorder's locationError;
    // nullopt means the position source has nothing to complain about.
    std::optional<QString> prepare;
    // Not owned. It dangles once the recorder is reset, until the next make().
    FakeSensors* sensors = nullptr;
    std::unique_ptr<FlightRecorder> recorder;
};

QString iso(const QDateTime& t) { return FlightTime::isoUtc(t); }
std::optional<QString> timeText(const SyncRecord& r, FlightEvent e) { return r.str(FlightLog::timeKey(e)); }

} // namespace

TEST(FlightRecorder, AFirstStartWatchesOnlyWithACurrentDuty)
{
    // A duty dated four years before the test clock is not current, which leaves the readout as
    // the one reason to run the sensors.
    Rig noDuty(QStringLiteral("2020-01-01"));
    FlightRecorder& idle = noDuty.make();
    EXPECT_TRUE(idle.autoMode);
    EXPECT_TRUE(idle.autoShowFlight);
    EXPECT_FALSE(idle.active());
    EXPECT_FALSE(idle.sensorsOn);
    idle.readoutOn();
    EXPECT_TRUE(idle.sensorsOn) << "an open readout wants the sensors";
    idle.readoutOff();
    // One more off than on: the count must stop at 0, as a count of -1 would make the next
    // readoutOn() come out at 0 and leave the sensors off.
    idle.readoutOff();
    EXPECT_EQ(idle.readouts, 0);
    EXPECT_FALSE(idle.sensorsOn);

    // The default date puts the duty on the clock's own day, so load() by itself starts the
    // positions, and starts them once.
    Rig onDuty;
    FlightRecorder& watching = onDuty.make();
    EXPECT_TRUE(watching.sensorsOn);
    EXPECT_TRUE(watching.watching());
    EXPECT_EQ(onDuty.sensors->positionsStarted, 1);
}

TEST(FlightRecorder, ARestartRestoresTheActiveRecordingAsItWasLeft)
{
    // Each case is an active recording as an earlier run left it. Take-off without landing means
    // airborne; after a landing the sensors go on until engine-off; with engine-off they stay off
    // even though no landing was recorded.
    struct Case {
        const char* name;
        JsonObject fields;
        bool sensors;
        bool airborne;
    } cases[] = {
        {"in the air", {{"t.takeoff", "2024-05-01T07:50:00.000Z"}}, true, true},
        {"landed, engines running", {{"t.takeoff", "2024-05-01T07:50:00.000Z"}, {"t.landing", "2024-05-01T07:58:00.000Z"}}, true, false},
        {"shut down", {{"t.takeoff", "2024-05-01T07:50:00.000Z"}, {"t.engineOff", "2024-05-01T07:59:00.000Z"}}, false, false},
    };
    for (const Case& c : cases) {
        // No current duty, so `sensorsOn` can come only from the restored recording and not from
        // the watch for a take-off.
        Rig rig(QStringLiteral("2020-01-01"));
        JsonObject fields = c.fields;
        fields["startedAt"] = "2024-05-01T07:45:00.000Z";
        // The record and the `flight.active` key must be in the store before make(), because
        // load() is what picks them up.
        rig.world.put("flightLog", "flightLog:a", fields);
        rig.world.repo->setMeta(QStringLiteral("flight.active"), QStringLiteral("flightLog:a"));
        FlightRecorder& recorder = rig.make();
        EXPECT_EQ(recorder.activeId, QStringLiteral("flightLog:a")) << c.name;
        EXPECT_EQ(recorder.sensorsOn, c.sensors) << c.name;
        EXPECT_EQ(recorder.airborne(), c.airborne) << c.name;
    }

    // The key points at a deleted record: the recorder comes up with no active flight, yet leaves
    // the key in the store as it found it.
    Rig deleted(QStringLiteral("2020-01-01"));
    deleted.world.put("flightLog", "flightLog:gone", {{"_deleted", true}});
    deleted.world.repo->setMeta(QStringLiteral("flight.active"), QStringLiteral("flightLog:gone"));
    EXPECT_FALSE(deleted.make().active());
    EXPECT_EQ(deleted.world.repo->metaText(QStringLiteral("flight.active")), QStringLiteral("flightLog:gone"));
}

TEST(FlightRecorder, TheApuModeEndsAtItsLastHeartbeatAcrossARestart)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    const QString id = rig.startFlight();
    rig.run(recorder.press(FlightEvent::engineOn));
    rig.run(recorder.pressApu());
    EXPECT_EQ(recorder.apuLogId, id);
    // The APU time starts at the press, which falls on kT0 as the clock has not moved since the
    // rig was made.
    EXPECT_EQ(recorder.apuSince(), kT0);
    EXPECT_EQ(rig.log(id).str("apuShutdown"), QStringLiteral("true"));
    rig.run(recorder.pressApu());
    // Exactly one delay may be pending on the clock. Two would mean that both presses keep a
    // heartbeat of their own running.
    EXPECT_EQ(rig.world.clock.pendingDelays(), std::vector<std::int64_t>{FlightRecorder::apuBeatMillis})
        << "a second press restarts the heartbeat instead of adding one";
    // 190 s go by and the last beat among them falls at 180 s, so the stored time is 08:03:00 and
    // not the present 08:03:10.
    rig.world.clock.advance(3 * 60'000 + 10'000);
    EXPECT_EQ(rig.world.repo->metaText(QStringLiteral("flight.apuSeen")), iso(kT0.addSecs(180)));

    // The program ends two hours later without the APU mode being ended.
    rig.recorder.reset();
    // Nobody writes heartbeats now that the recorder is gone. The clock reaches 10:03:10 while the
    // stored time stays at 08:03:00.
    rig.world.clock.advance(2 * 3600'000);
    FlightRecorder& again = rig.make();
    // load() closes the APU time at the last stored beat. Taking the time of the restart instead
    // would book two hours in which nothing shows that the APU ran.
    EXPECT_EQ(rig.log(id).str("apuTo"), iso(kT0.addSecs(180)));
    EXPECT_FALSE(rig.world.repo->metaText(QStringLiteral("flight.apuLog")));
    EXPECT_FALSE(again.apuSince());

    // The helicopter's next flight starts from the APU.
    const QString next = rig.startFlight();
    EXPECT_TRUE(rig.log(next).flag("apuStart"));
}

TEST(FlightRecorder, ClearingTheApuEngineOffEndsTheModeWithoutAnEnd)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    const QString id = rig.startFlight();
    rig.run(recorder.pressApu());
    // The APU press also recorded an engine-off, so clearing that event has to undo the whole
    // mode: the keys checked below are removed, and no `apuTo` is written as it would be at a
    // normal end.
    recorder.clear(FlightEvent::engineOff);
    EXPECT_FALSE(recorder.apuLogId);
    for (const char* key : {"apuShutdown", "apuFrom", "apuTo", "t.engineOff"}) EXPECT_FALSE(rig.log(id).has(QString::fromLatin1(key))) << key;
}

TEST(FlightRecorder, TheTrackKeepsAFixOnlyAfterTimeOrDistance)
{
    // The rule has two ways in: at least 4 s together with enough distance (30 m is enough, 10 m
    // is not), or 30 s whatever the distance. A fix older than the last row is dropped however far
    // away it is.
    struct Case {
        const char* name;
        double seconds;
        double northMetres;
        bool stored;
    } cases[] = {
        {"3.9 s and 30 m", 3.9, 30, false},  {"4 s and 30 m", 4, 30, true},     {"20 s and 10 m", 20, 10, false},
        {"30 s standing", 30, 0, true},      {"older than the last", -5, 100, false},
    };
    for (const Case& c : cases) {
        Rig rig(QStringLiteral("2020-01-01"));
        FlightRecorder& recorder = rig.make();
        const QString id = rig.startFlight();
        // The first fix is stored in each case as there is nothing to compare it with, hence the
        // count of 1 where the second one is refused.
        rig.sensors->send(fixAt(kT0, 46.1, 11.1));
        // One degree of latitude is about 111,195 m, so 30 m north adds about 0.00027 degrees.
        // Moving along the meridian keeps longitude out of the sum.
        rig.sensors->send(fixAt(kT0.addMSecs(static_cast<qint64>(c.seconds * 1000)), 46.1 + c.northMetres / 111'195.0, 11.1));
        EXPECT_EQ(FlightLog(rig.log(id)).track().size(), c.stored ? 2u : 1u) << c.name;
        EXPECT_TRUE(recorder.lastFix) << c.name;
    }

    // After engine-off only a forced fix (a pressed take-off or landing) is stored.
    Rig rig(QStringLiteral("2020-01-01"));
    FlightRecorder& recorder = rig.make();
    const QString id = rig.startFlight();
    // Engine-off is written straight into the record instead of being pressed, so nothing else
    // that a press does can influence the track.
    rig.world.put("flightLog", id, {{"t.engineOff", iso(kT0).toStdString()}});
    rig.sensors->send(fixAt(kT0.addSecs(40), 46.1, 11.1));
    EXPECT_TRUE(FlightLog(rig.log(id)).track().empty());
    rig.sensors->send(fixAt(kT0.addSecs(50), 46.1, 11.1));
    rig.advanceTo(kT0.addSecs(55));
    // `currentAnswer` is empty, so the press has just the streamed fixes to work with. The latest
    // is 5 s old and was refused by the normal rule a moment ago; the press stores one row all the
    // same.
    rig.run(recorder.press(FlightEvent::landing));
    EXPECT_EQ(FlightLog(rig.log(id)).track().size(), 1u);
    // The desktop has no barometer or accelerometer: rows carry neither.
    const Json& row = FlightLog(rig.log(id)).chunk(0).at(0);
    EXPECT_LE(row.as_array().size(), 7u);
}

TEST(FlightRecorder, APressedTakeoffTakesItsPlaceFromAFreshEnoughFix)
{
    // With the sensors running the press asks for a new position. With them off it makes do with
    // the last known fix, provided that is recent: 25 s will do, 70 s will not, and the take-off
    // is then recorded without a place.
    struct Case {
        const char* name;
        int fixAgeSeconds;
        bool sensorsRunning;
        bool asksForAFix;
        bool hasPlace;
    } cases[] = {
        {"25 s old, sensors on", 25, true, true, true},
        {"25 s old, sensors off", 25, false, false, true},
        {"70 s old, sensors off", 70, false, false, false},
    };
    for (const Case& c : cases) {
        Rig rig(QStringLiteral("2020-01-01"));
        FlightRecorder& recorder = rig.make();
        const QString id = rig.startFlight();
        rig.sensors->send(fixAt(kT0, 46.18, 11.10));
        // Set in the sensors-off cases too, where it must remain unused: the 70 s case would
        // otherwise find a place.
        rig.sensors->currentAnswer = fixAt(kT0.addSecs(c.fixAgeSeconds), 46.10, 11.12);
        // A running recording keeps the sensors on, so this branch finishes it, closes it and
        // makes it active again to get an active flight without sensors.
        if (!c.sensorsRunning) {
            // A finished recording made active again runs no sensors without a duty.
            rig.world.put("flightLog", id, {{"t.engineOff", iso(kT0).toStdString()}});
            rig.run(recorder.close());
            rig.run(recorder.resume(id));
            ASSERT_FALSE(recorder.sensorsOn);
        }
        rig.advanceTo(kT0.addSecs(c.fixAgeSeconds));
        // Counted just before the press, so that requests made during the setup are left out.
        const int asked = rig.sensors->currentAsked;
        rig.run(recorder.press(FlightEvent::takeoff));
        EXPECT_EQ(rig.sensors->currentAsked > asked, c.asksForAFix && recorder.sensorsOn) << c.name;
        EXPECT_EQ(rig.log(id).has(u"p.takeoff"), c.hasPlace) << c.name;
        // The event takes the time of the press and not that of the fix: 08:00:25 in the first
        // case, although the streamed fix is from 08:00:00.
        EXPECT_EQ(timeText(rig.log(id), FlightEvent::takeoff), iso(rig.now())) << c.name;
        EXPECT_TRUE(recorder.airborne()) << c.name;
        // The source tells how the time came about: "button" for a press, with the signed-in user,
        // as against "edit", "gps" or "fleet" in other tests.
        const JsonObject& source = rig.log(id).map(u"src.takeoff");
        EXPECT_EQ(source.at("m").as_string(), "button") << c.name;
        EXPECT_EQ(source.at("by").as_string(), "u-pia") << c.name;
    }
}

TEST(FlightRecorder, CorrectionsAndFuelChangeOnlyWhatTheyName)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    const QString id = rig.startFlight();
    rig.world.put("flightLog", id, {{"t.engineOn", "2024-05-01T08:00:00.000Z"}});
    // Block-off has no time of its own yet, so the shift starts from engine-on: 08:00 plus 3
    // minutes gives 08:03.
    recorder.adjust(FlightEvent::blockOff, 3);
    EXPECT_EQ(timeText(rig.log(id), FlightEvent::blockOff), QStringLiteral("2024-05-01T08:03:00.000Z"));
    EXPECT_EQ(rig.log(id).map(u"src.blockOff").at("m").as_string(), "edit");
    recorder.adjust(FlightEvent::landing, 5);
    EXPECT_FALSE(rig.log(id).has(u"t.landing")) << "no time, nothing to move";

    // A negative amount is stored as 0. Passing nullopt is different: it removes the field, so "no
    // fuel entered" and "0" stay distinct.
    recorder.setFuel(FlightEvent::landing, -20);
    EXPECT_EQ(rig.log(id).real(u"fuel.landing"), 0.0);
    recorder.setFuel(FlightEvent::landing, std::nullopt);
    EXPECT_FALSE(rig.log(id).has(u"fuel.landing"));
    recorder.chooseSite(FlightEvent::takeoff, QStringLiteral("site-base"));
    EXPECT_EQ(rig.log(id).str(u"site.takeoff"), QStringLiteral("site-base"));
    // An id that is not in the store must be ignored; writing the correction anyway would create a
    // flight log holding nothing but that one time.
    recorder.adjust(FlightEvent::takeoff, 1, QStringLiteral("flightLog:none"));
    EXPECT_FALSE(rig.world.repo->get(QStringLiteral("flightLog:none")));
}

TEST(FlightRecorder, EngineOffRegistersTheFlightAndStopsTheSensors)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    const QString id = rig.startFlight();
    rig.run(recorder.press(FlightEvent::engineOn));
    // The leg appears at engine-on with just its block-off, and the later presses fill in the same
    // leg.
    const std::optional<QString> legId = rig.log(id).str(u"legId");
    ASSERT_TRUE(legId) << "engine-on registers the flight";
    EXPECT_EQ(rig.world.repo->get(*legId)->str(u"blockOff"), QStringLiteral("10:00"));
    EXPECT_FALSE(rig.world.repo->get(*legId)->has(u"takeoff"));
    // Marks that this recording made the form, which decides later whether taking the flight out
    // may delete the form as well.
    EXPECT_TRUE(rig.log(id).map(u"ofp").at("created").as_bool());

    rig.sensors->send(fixAt(kT0.addSecs(5), 46.18, 11.10));
    rig.advanceTo(kT0.addSecs(6 * 60));
    // The press asks for a position while the sensors run. By now the streamed fix is almost six
    // minutes old, so the place has to come from this answer, over the hospital roof.
    rig.sensors->currentAnswer = fixAt(rig.now(), 46.18, 11.10);
    rig.run(recorder.press(FlightEvent::takeoff));
    rig.advanceTo(kT0.addSecs(20 * 60));
    // `currentAnswer` still holds the hospital fix of 08:06. The landing has to take this newer
    // one at the base, or the leg would end at HOSP.
    rig.sensors->send(fixAt(rig.now(), 46.10, 11.12));
    rig.run(recorder.press(FlightEvent::landing));
    rig.advanceTo(kT0.addSecs(22 * 60));
    rig.run(recorder.press(FlightEvent::engineOff));
    const SyncRecord& leg = *rig.world.repo->get(*legId);
    EXPECT_EQ(leg.str(u"takeoff"), QStringLiteral("10:06"));
    EXPECT_EQ(leg.str(u"landing"), QStringLiteral("10:20"));
    EXPECT_EQ(leg.str(u"blockOn"), QStringLiteral("10:22"));
    EXPECT_EQ(leg.str(u"from"), QStringLiteral("HOSP"));
    EXPECT_EQ(leg.str(u"to"), QStringLiteral("BASE"));
    // Four presses went through the registration, and the leg made by the first is still the only
    // one.
    EXPECT_EQ(Lookups::legsOfDuty(*rig.world.repo, QStringLiteral("duty-1")).size(), 1) << "registered once";
    EXPECT_TRUE(rig.sensors->awake.endsWith(true)) << "the watch rule wants them again: a duty is current";
}

TEST(FlightRecorder, TheOfpTakesTheEmptyLastLegOrAddsOneAndGivesItBack)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    // A form made by hand with an empty leg: the recording fills it.
    rig.world.put("form", "f-1", {{"formType", "ofp"}, {"dutyId", "duty-1"}, {"createdAt", "2024-05-01T07:00:00.000Z"}});
    // A leg with nothing but its links and index counts as empty, so the recording takes it over
    // instead of adding another.
    rig.world.put("leg", "leg-1", {{"flightId", "f-1"}, {"dutyId", "duty-1"}, {"index", 1}});
    const QString first = rig.startFlight();
    EXPECT_EQ(recorder.registerInOfp(first), QStringLiteral("leg-1"));
    // The form had no helicopter; registering fills that in from the recording.
    EXPECT_EQ(rig.world.repo->get(QStringLiteral("f-1"))->str(u"helicopterId"), QStringLiteral("h-1"));
    EXPECT_FALSE(recorder.registerInOfp(first)) << "not twice";

    // The next flight gets a leg after it, on the same form.
    rig.world.put("leg", "leg-1", {{"takeoff", "09:10"}, {"from", "BASE"}, {"to", "HOSP"}});
    const QString second = rig.startFlight();
    // leg-1 now has times and places and is no longer empty, so a new leg is added. It starts at
    // HOSP, where leg-1 ended.
    const std::optional<QString> added = recorder.registerInOfp(second);
    ASSERT_TRUE(added);
    EXPECT_EQ(rig.world.repo->get(*added)->str(u"flightId"), QStringLiteral("f-1"));
    EXPECT_EQ(rig.world.repo->get(*added)->str(u"from"), QStringLiteral("HOSP"));

    // Taken out: only the leg goes, the form was there before.
    recorder.unregisterFromOfp(second);
    EXPECT_TRUE(rig.world.repo->get(*added)->flag(u"_deleted"));
    EXPECT_FALSE(rig.world.repo->get(QStringLiteral("f-1"))->flag(u"_deleted"));
    EXPECT_TRUE(rig.log(second).flag(u"noOfp"));
    EXPECT_FALSE(recorder.registerInOfp(second)) << "taken out stays out";
    // The `noOfp` mark stops the ordinary registration, which engine-on and other events set off
    // again. This explicit call is the way past it.
    const std::optional<QString> again = recorder.addToOfpAgain(second);
    ASSERT_TRUE(again);

    // A leg relinked to another recording is left alone.
    rig.world.put("leg", *again, {{"flightLogId", "flightLog:other"}});
    // The leg now names another recording, so deleting it would take away that recording's entry.
    // Ownership goes by the leg's `flightLogId`, not by what this log remembers.
    recorder.unregisterFromOfp(second);
    EXPECT_FALSE(rig.world.repo->get(*again)->flag(u"_deleted"));
    // Clears the stray leg away, which leaves leg-1 as the last one on the form for the step
    // below.
    rig.world.repo->remove(QStringLiteral("leg"), *again);

    // The first flight filled the form's own leg: taken out, the form has no legs left and stays, as no recording made it.
    recorder.unregisterFromOfp(first);
    EXPECT_TRUE(rig.world.repo->get(QStringLiteral("leg-1"))->flag(u"_deleted"));
    EXPECT_FALSE(rig.world.repo->get(QStringLiteral("f-1"))->flag(u"_deleted"));
}

TEST(FlightRecorder, TakingOutTheOnlyFlightOfAFormItMadeDeletesTheForm)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    const QString id = rig.startFlight();
    const std::optional<QString> leg = recorder.registerInOfp(id);
    ASSERT_TRUE(leg);
    // The log's `ofp` map keeps the id of the form next to the `created` mark.
    const QString form = toQString(rig.log(id).map(u"ofp").at("flight").as_string());
    // The form was made by this recording and loses its last leg, so both go. In the test above
    // the same call spares a form made by hand.
    recorder.unregisterFromOfp(id);
    EXPECT_TRUE(rig.world.repo->get(*leg)->flag(u"_deleted"));
    EXPECT_TRUE(rig.world.repo->get(form)->flag(u"_deleted"));

    Rig noDuty(QStringLiteral("2020-01-01"));
    FlightRecorder& alone = noDuty.make();
    EXPECT_FALSE(alone.registerInOfp(noDuty.startFlight())) << "without a current duty nothing is registered";
}

TEST(FlightRecorder, AFleetFixOfTheDutyHelicopterFlyingStartsAFlight)
{
    // The first case passes both limits and each of the others breaks one: 39 kt is too slow, and
    // a fix 4 minutes old says too little about the present.
    struct Case {
        const char* name;
        double knots;
        int ageSeconds;
        bool takeoff;
    } cases[] = {{"45 kt, 2 minutes old", 45, 120, true}, {"39 kt", 39, 120, false}, {"4 minutes old", 45, 240, false}};
    for (const Case& c : cases) {
        Rig rig;
        // With the device's own location failing, no fix arrives from the sensors and the fleet
        // position is the sole way to notice a take-off.
        rig.prepare = QStringLiteral("Location is switched off on this device.");
        int asked = 0;
        FleetPositions positions;
        FlightRecorder& recorder = rig.make([&]() -> QCoro::Task<std::optional<FleetPositions>> {
            ++asked;
            AircraftFix fix;
            fix.registration = QStringLiteral("I-BREN");
            fix.lat = 46.15;
            fix.lon = 11.11;
            // Worked out when the recorder asks, so the fix has the case's age at that moment
            // however far the clock has moved.
            fix.at = rig.now().addSecs(-c.ageSeconds);
            fix.altitudeFt = 800;
            fix.speedKt = c.knots;
            fix.source = QStringLiteral("transponder");
            // The live list writes the registration without its hyphen while the fix has it as
            // I-BREN; both have to be matched to the duty helicopter.
            JsonObject answer{{"fixes", JsonArray{fix.toJson()}}, {"live", JsonArray{"IBREN"}}};
            co_return FleetPositions::fromJson(Json(answer));
        });
        EXPECT_EQ(recorder.locationError, QStringLiteral("Location is switched off on this device.")) << c.name;
        rig.world.clock.advance(FlightRecorder::fleetPeriodMillis);
        // The answer comes from a coroutine, so the event loop has to run before the result can be
        // looked at.
        ServiceTest::spinUntil([&] { return asked > 0; });
        EXPECT_EQ(asked, 1) << c.name;
        const std::vector<FlightLog> flights = LandingSiteLookups::flightLogs(*rig.world.repo);
        ASSERT_EQ(flights.size(), c.takeoff ? 1u : 0u) << c.name;
        if (!c.takeoff) continue;
        // The take-off is set 30 s before the fix that shows the helicopter flying: a fix 120 s
        // old gives a take-off 150 s ago. Engine-on is then assumed 300 s earlier still.
        const QDateTime takeoff = rig.now().addSecs(-c.ageSeconds - 30);
        EXPECT_EQ(flights.front().recorded(FlightEvent::takeoff), takeoff) << c.name;
        EXPECT_EQ(flights.front().recorded(FlightEvent::engineOn), takeoff.addSecs(-300)) << c.name;
        EXPECT_EQ(flights.front().source(FlightEvent::takeoff).at("m").as_string(), "fleet") << c.name;
        EXPECT_TRUE(recorder.airborne());
        rig.world.clock.advance(FlightRecorder::fleetPeriodMillis);
        EXPECT_EQ(asked, 1) << "airborne: no more fleet checks";
    }
}

// However often fixes come, the fleet is asked at most once every 55 s.
TEST(FlightRecorder, TheFleetIsAskedAtMostOnceEvery55Seconds)
{
    Rig rig;
    int asked = 0;
    rig.make([&]() -> QCoro::Task<std::optional<FleetPositions>> {
        ++asked;
        // No answer from the fleet, so no flight starts; an airborne recorder would stop asking
        // and spoil the count.
        co_return std::nullopt;
    });
    // Moves the clock, sends a fix stamped with the new time and lets the pending work run before
    // reading the counter. The calls add up: the fixes come at 0, 50, 54, 55 and 56 s.
    const auto fixAfter = [&](int seconds) {
        rig.world.clock.advance(seconds * 1000);
        rig.sensors->send(fixAt(rig.now(), 46.1, 11.1));
        ServiceTest::pump();
        return asked;
    };
    ASSERT_EQ(fixAfter(0), 1);
    EXPECT_EQ(fixAfter(50), 1) << "50 s after the check";
    EXPECT_EQ(fixAfter(4), 1) << "54 s after it";
    EXPECT_EQ(fixAfter(1), 2) << "55 s after it";
    EXPECT_EQ(fixAfter(1), 2) << "1 s after the second";
}

TEST(FlightRecorder, ATakeoffSoonAfterAnAutomaticLandingIsATurnaround)
{
    // Both cases count from the landing at 08:00:30. Six minutes later is a turnaround, and the
    // engine change goes halfway: 08:00:30 plus 3 minutes is 08:03:30. At seven minutes the two
    // flights keep separate engine times.
    struct Case {
        const char* name;
        const char* takeoff;
        std::optional<const char*> halfway;
    } cases[] = {{"6 minutes after", "2024-05-01T08:06:30Z", "2024-05-01T08:03:30.000Z"},
                 {"7 minutes after", "2024-05-01T08:07:30Z", std::nullopt}};
    for (const Case& c : cases) {
        Rig rig;
        rig.prepare = QStringLiteral("Location is switched off on this device.");
        // The recorder puts a take-off 30 s before the fix, so the fix is placed 30 s after the
        // take-off the case wants.
        const QDateTime fixTime = flightUtc(c.takeoff).addSecs(30);
        FlightRecorder& recorder = rig.make([&]() -> QCoro::Task<std::optional<FleetPositions>> {
            AircraftFix fix;
            fix.registration = QStringLiteral("I-BREN");
            fix.lat = 46.15;
            fix.lon = 11.11;
            fix.at = fixTime;
            fix.altitudeFt = 800;
            fix.speedKt = 90;
            JsonObject answer{{"fixes", JsonArray{fix.toJson()}}, {"live", JsonArray{"IBREN"}}};
            co_return FleetPositions::fromJson(Json(answer));
        });
        const QString previous = rig.startFlight();
        // `auto.engineOff` marks the shutdown at 08:02:30 as assumed and not pressed, which is
        // what allows the recorder to move it.
        rig.world.put("flightLog", previous, {{"t.takeoff", "2024-05-01T07:40:00.000Z"}, {"t.landing", "2024-05-01T08:00:30.000Z"},
                                              {"t.engineOff", "2024-05-01T08:02:30.000Z"}, {"auto.engineOff", true}});
        // Stops one fleet period and one second before the fix time, so that the advance by a
        // period on the next line brings a check when the clock is 1 s short of it.
        rig.advanceTo(fixTime.addSecs(-1 - FlightRecorder::fleetPeriodMillis / 1000));
        rig.world.clock.advance(FlightRecorder::fleetPeriodMillis);
        ServiceTest::spinUntil([&] { return recorder.activeId != previous; });
        ASSERT_NE(recorder.activeId, previous) << c.name;
        const SyncRecord& next = rig.log(*recorder.activeId);
        if (c.halfway) {
            // The end of one flight and the start of the next must be the same instant, leaving
            // neither a gap nor an overlap between them.
            EXPECT_EQ(timeText(rig.log(previous), FlightEvent::engineOff), QString::fromLatin1(*c.halfway)) << c.name;
            EXPECT_EQ(timeText(next, FlightEvent::engineOn), QString::fromLatin1(*c.halfway)) << c.name;
            EXPECT_EQ(next.map(u"src.engineOn").at("from").as_string(), "turnaround") << c.name;
        } else {
            EXPECT_EQ(timeText(rig.log(previous), FlightEvent::engineOff), QStringLiteral("2024-05-01T08:02:30.000Z")) << c.name;
            // The usual five minutes before take-off: 08:07:30 gives 08:02:30, just where the
            // previous flight ended.
            EXPECT_EQ(timeText(next, FlightEvent::engineOn), iso(flightUtc(c.takeoff).addSecs(-300))) << c.name;
        }
    }
}

TEST(FlightRecorder, AnImpossibleFlightIsReportedOnceWhileUnread)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    const QString id = rig.startFlight();
    rig.world.put("flightLog", id, {{"t.takeoff", "2024-05-01T07:59:00.000Z"},
                                    {"p.takeoff", JsonObject{{"lat", 46.1}, {"lon", 11.12}, {"at", "2024-05-01T07:59:00.000Z"}}}});
    // About 480 km from the take-off place, one minute after take-off: no helicopter covers that.
    rig.sensors->send(fixAt(kT0, 41.9, 12.5));
    rig.run(recorder.press(FlightEvent::landing));
    // The second landing finds the same contradiction again, but the first warning is still
    // unread, so no other is added.
    rig.run(recorder.press(FlightEvent::landing));
    const QList<AppNotification> warnings = NotificationLookups::warningsOf(*rig.world.repo, QStringLiteral("u-pia"), {.today = QDate(2024, 5, 1)});
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front().recordId(), id);
    EXPECT_TRUE(warnings.front().title().startsWith(QStringLiteral("Impossible flight: ")));
}

TEST(FlightRecorder, TheStartupChecklistStartsAFlightOnlyWhenNoneRuns)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    const QString finished = rig.startFlight();
    // The finished flight is still the active one. The checklist has to go by its engine-off and
    // not merely by whether there is an active id.
    rig.world.put("flightLog", finished, {{"t.engineOff", "2024-05-01T07:59:00.000Z"}});
    rig.run(recorder.engineStartFromChecklist(QStringLiteral("h-1")));
    ASSERT_NE(recorder.activeId, finished);
    const QString running = *recorder.activeId;
    EXPECT_EQ(timeText(rig.log(running), FlightEvent::engineOn), iso(kT0));
    rig.advanceTo(kT0.addSecs(60));
    // A minute later with engines running: the call must neither open another flight nor move
    // engine-on from 08:00 to 08:01.
    rig.run(recorder.engineStartFromChecklist(QStringLiteral("h-1")));
    EXPECT_EQ(recorder.activeId, running);
    EXPECT_EQ(timeText(rig.log(running), FlightEvent::engineOn), iso(kT0));
}

TEST(FlightRecorder, TheDemoFlightFollowsTheHelicoptersLastFlight)
{
    // The latest end counts, not the latest start: a long flight started earlier may end later.
    const struct {
        bool longFlight;
        const char* on;
        const char* off;
    } cases[] = {{false, "2024-05-01T07:10:00.000Z", "2024-05-01T07:48:00.000Z"},
                 {true, "2024-05-01T07:30:00.000Z", "2024-05-01T08:08:00.000Z"}};
    // The demo starts 10 minutes after the latest engine-off and lasts 38 minutes. From 07:00 that
    // gives 07:10 to 07:48; the long flight ends at 07:20, which gives 07:30 to 08:08, even though
    // the clock stands at 08:00.
    for (const auto& c : cases) {
        Rig rig;
        FlightRecorder& recorder = rig.make();
        rig.world.put("flightLog", "flightLog:earlier", {{"helicopterId", "h-1"}, {"startedAt", "2024-05-01T06:00:00.000Z"},
                                                          {"t.engineOn", "2024-05-01T06:00:00.000Z"}, {"t.engineOff", "2024-05-01T07:00:00.000Z"}});
        if (c.longFlight)
            rig.world.put("flightLog", "flightLog:long", {{"helicopterId", "h-1"}, {"startedAt", "2024-05-01T05:00:00.000Z"},
                                                          {"t.engineOn", "2024-05-01T05:00:00.000Z"}, {"t.engineOff", "2024-05-01T07:20:00.000Z"}});
        const QString id = ServiceTest::finish(recorder.generateSampleFlight(QStringLiteral("h-1")))->get();
        EXPECT_EQ(timeText(rig.log(id), FlightEvent::engineOn), QString::fromLatin1(c.on)) << c.longFlight;
        EXPECT_EQ(timeText(rig.log(id), FlightEvent::engineOff), QString::fromLatin1(c.off)) << c.longFlight;
        EXPECT_EQ(rig.log(id).str(u"note"), QStringLiteral("[Sample] demo flight"));
        EXPECT_TRUE(rig.log(id).has(u"legId"));
        // The demo flight comes with its engine-off, so nothing is left recording.
        EXPECT_FALSE(recorder.recording());
    }
}

TEST(AircraftPosition, DevicePositionsOfRunningFlightsJoinTheTransponderFix)
{
    Rig rig;
    World& w = rig.world;
    w.put("user", "u-otto", {{"firstName", "Otto"}});
    const QString now = iso(kT0);
    // The record id is built from the user, so sharing again replaces that user's position instead
    // of adding one.
    const auto share = [&](const char* user, double lat) {
        w.put("liveLocation", QStringLiteral("liveLocation:") + user,
              {{"sharing", true}, {"lat", lat}, {"lon", 11.1}, {"accuracy", 10}, {"at", now.toStdString()},
               {"until", "2024-05-01T20:00:00.000Z"}});
    };
    // Leaves out engine-off, which makes the flight a running one. Calling it again with the same
    // id patches the record and moves its engine-on.
    const auto flight = [&](const char* id, const char* user, const char* engineOn) {
        w.put("flightLog", id, {{"helicopterId", "h-1"}, {"recordedBy", user}, {"t.engineOn", engineOn}});
    };
    AircraftFix fix;
    fix.registration = QStringLiteral("I-BREN");
    fix.lat = 46.1;
    fix.lon = 11.1;
    fix.at = kT0;
    fix.source = QStringLiteral("ADS-B");
    const Helicopter heli = *Lookups::helicopter(*w.repo, QStringLiteral("h-1"));

    EXPECT_EQ(aircraftPosition(*w.repo, heli, fix, kT0).phones, 0) << "nobody records";
    flight("flightLog:1", "u-pia", "2024-05-01T07:30:00.000Z");
    // About 11 m north of the transponder fix, near enough to be the same aircraft.
    share("u-pia", 46.1001);
    AircraftPosition one = aircraftPosition(*w.repo, heli, fix, kT0);
    EXPECT_EQ(one.phones, 1);
    EXPECT_EQ(one.fix->source, QStringLiteral("ADS-B + 1 phone"));
    // 19:00 the evening before is 13 hours ago. A recording that old was probably never ended, so
    // its phone no longer counts as being on board.
    flight("flightLog:2", "u-otto", "2024-04-30T19:00:00.000Z");
    share("u-otto", 46.1002);
    EXPECT_EQ(aircraftPosition(*w.repo, heli, fix, kT0).phones, 1) << "13 hours since engine-on";
    // The same record with engine-on 15 minutes ago: now Otto's phone counts too.
    flight("flightLog:2", "u-otto", "2024-05-01T07:45:00.000Z");
    EXPECT_EQ(aircraftPosition(*w.repo, heli, fix, kT0).fix->source, QStringLiteral("ADS-B + 2 phones"));
    // Without a transponder fix the phones alone still give a position, and the source text says
    // so.
    const AircraftPosition alone = aircraftPosition(*w.repo, heli, std::nullopt, kT0);
    EXPECT_EQ(alone.fix->source, QStringLiteral("2 phones"));
}

TEST(FlightRecorder, SampleFlightsGiveEachCrewMemberARecordingAndTheOfpOneLegPerFlight)
{
    Rig rig;
    World& w = rig.world;
    w.put("base", "b-1", {{"name", "Trento"}, {"lat", 46.1}, {"lon", 11.12}});
    w.put("user", "u-otto", {{"firstName", "Otto"}});
    w.put("user", "u-teo", {{"firstName", "Teo"}});
    // A patch adds the two seats and leaves the seeded commander in place, which makes three
    // people on the duty.
    w.put("duty", "duty-1", {{"baseId", "b-1"}, {"crew.copilot", JsonObject{{"userId", "u-otto"}}},
                             {"crew.tcm", JsonObject{{"userId", "u-teo"}}}});
    FlightRecorder& recorder = rig.make();
    const QString last = ServiceTest::finish(recorder.generateSampleFlight(std::nullopt))->get();

    std::vector<FlightLog> logs = LandingSiteLookups::flightLogs(*w.repo);
    ASSERT_EQ(logs.size(), 6u) << "two flights, three people";
    std::map<QString, std::vector<FlightLog>> byPerson;
    // The logs come latest first and keep that order within each person, so back() is a person's
    // first flight and front() the last.
    for (const FlightLog& log : logs) byPerson[log.recordedBy()].push_back(log);
    ASSERT_EQ(byPerson.size(), 3u);
    const FlightLog& pia = byPerson[QStringLiteral("u-pia")].back(); // the first flight
    const FlightLog& otto = byPerson[QStringLiteral("u-otto")].back();
    const FlightLog& teo = byPerson[QStringLiteral("u-teo")].back();
    EXPECT_EQ(pia.device(), QStringLiteral("windows"));
    EXPECT_EQ(otto.device(), QStringLiteral("iOS"));
    EXPECT_EQ(teo.device(), QStringLiteral("android"));
    EXPECT_EQ(teo.sensors(), (QStringList{QStringLiteral("GPS"), QStringLiteral("Accelerometer")}));
    // Each person's recording has its own times, as separate devices would give: Otto's take-off
    // is 14 s behind Pia's.
    EXPECT_EQ(*otto.recorded(FlightEvent::takeoff), pia.recorded(FlightEvent::takeoff)->addSecs(14));
    EXPECT_EQ(pia.source(FlightEvent::takeoff).at("m").as_string(), "button");
    EXPECT_TRUE(teo.isAuto(FlightEvent::takeoff));
    EXPECT_EQ(teo.source(FlightEvent::takeoff).at("kt").as_int64(), 44);
    EXPECT_EQ(pia.fuelSet(FlightEvent::engineOn), 700);
    // Fuel is entered on the first flight and left empty on the second.
    EXPECT_FALSE(byPerson[QStringLiteral("u-pia")].front().fuelSet(FlightEvent::engineOn));
    EXPECT_TRUE(pia.record().str("note")->startsWith(QStringLiteral("[Sample] HEMS flight ")));
    EXPECT_EQ(pia.siteId(FlightEvent::landing), QStringLiteral("site-hosp"));
    EXPECT_FALSE(pia.track().empty());
    EXPECT_TRUE(pia.track().front().pressure);
    // Teo's sensor list has no barometer, so his track rows must not carry a pressure, while Pia's
    // do.
    EXPECT_FALSE(teo.track().front().pressure);

    EXPECT_EQ(Lookups::legsOfDuty(*w.repo, QStringLiteral("duty-1")).size(), 2) << "only the first person's recordings";
    EXPECT_EQ(recorder.activeId, last);
    // The returned id is the signed-in pilot's latest flight, not one of the crew's recordings.
    EXPECT_EQ(byPerson[QStringLiteral("u-pia")].front().id(), last);
    EXPECT_FALSE(recorder.recording());
}

TEST(FlightRecorder, YesterdaysDutyStaysOpenUntilNoonAndOnlyForItsCrewSeats)
{
    // The duty is dated the day before. It stays open until 12:00 local time, with noon itself
    // already outside.
    const QDate today(2024, 5, 2);
    struct Case {
        const char* name;
        QTime localTime;
        bool inSeat;
        bool open;
    } cases[] = {{"11:59, commander", QTime(11, 59), true, true},
                 {"12:00, commander", QTime(12, 0), true, false},
                 {"11:00, additional crew only", QTime(11, 0), false, false}};
    for (const Case& c : cases) {
        // The limit is in local time while the clock runs in UTC: 11:59 here is 09:59 UTC.
        const QDateTime at = QDateTime(today, c.localTime, localZone()).toUTC();
        Rig rig(QStringLiteral("2024-05-01"), at.toMSecsSinceEpoch());
        // Empties the commander's seat and lists the pilot under additional crew instead, which
        // does not open the duty for them even before noon.
        if (!c.inSeat)
            rig.world.put("duty", "duty-1", {{"crew.commander", Json()}, {"other.x1", JsonObject{{"userId", "u-pia"}}}});
        FlightRecorder& recorder = rig.make();
        EXPECT_EQ(recorder.openDuties().size(), c.open ? 1 : 0) << c.name;
        EXPECT_EQ(recorder.currentDuty().has_value(), c.open) << c.name;
        EXPECT_EQ(recorder.sensorsOn, c.open) << c.name;
    }
}

TEST(FlightRecorder, AQuietPositionIsAskedForOnlyAfterEightSeconds)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    rig.sensors->send(fixAt(kT0, 46.1, 11.1));
    // Taken after the first fix, so requests made during loading do not count.
    const int asked = rig.sensors->currentAsked;
    // Exactly 8 s of silence is not yet enough; the next 100 ms cross the limit.
    rig.world.clock.advance(8000);
    recorder.pollIfQuiet();
    EXPECT_EQ(rig.sensors->currentAsked, asked);
    rig.world.clock.advance(100);
    recorder.pollIfQuiet();
    EXPECT_EQ(rig.sensors->currentAsked, asked + 1);
    EXPECT_TRUE(recorder.fixFresh());
    // The poll brought no position, so the last fix is still the one at 08:00:00. It was fresh at
    // 8.1 s and no longer is at 20.1 s.
    rig.world.clock.advance(12'000);
    EXPECT_FALSE(recorder.fixFresh());
}

TEST(FlightRecorder, ARegisteredLegJoinsTheDutysPlannedFlightAndTakesItsLid)
{
    Rig rig;
    FlightRecorder& recorder = rig.make();
    // Just the second point has a `lid`, so the value on the leg can come from nowhere else.
    const JsonArray points{JsonObject{{"lat", 46.1}, {"lon", 11.12}, {"name", "Base"}},
                           JsonObject{{"lat", 46.18}, {"lon", 11.10}, {"name", "Ospedale"}, {"lid", "BRN12"}}};
    // Same helicopter as the recording, and planned half an hour after the flight starts, which is
    // near enough for the two to be joined.
    rig.world.put("tasking", "tasking-1", {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T08:30:00.000Z"},
                                           {"sentAt", "2024-04-30T18:00:00.000Z"}, {"points", points}});
    const std::optional<QString> leg = recorder.registerInOfp(rig.startFlight());
    ASSERT_TRUE(leg);
    EXPECT_EQ(rig.world.repo->get(*leg)->str(u"lid"), QStringLiteral("BRN12"));
    // Looks the plan up from the leg, the opposite way to the registration, and has to arrive at
    // the same tasking.
    const std::optional<PlannedBlock> block = PlannedLinks::plannedFor(*rig.world.repo, *Lookups::leg(*rig.world.repo, *leg));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->id, QStringLiteral("tasking-1"));
    EXPECT_TRUE(rig.world.repo->get(QStringLiteral("duty-1"))->has(u"planlink.tasking-1"))
        << "the link is kept on the duty, not only worked out";

    // Without a plan the leg has no LID.
    Rig plain;
    // No tasking in this store: the flight is registered all the same, and the missing plan shows
    // just in the absent `lid`.
    FlightRecorder& other = plain.make();
    const std::optional<QString> free = other.registerInOfp(plain.startFlight());
    ASSERT_TRUE(free);
    EXPECT_FALSE(plain.world.repo->get(*free)->str(u"lid"));
}
