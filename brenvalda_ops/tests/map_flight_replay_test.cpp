// Replaying a recorded flight on the map: seeking over the track, the 200 ms ticks at a
// multiple of real time, the stop after the last fix, the longest track of the merge group,
// the events with their places, and the layers and 3D features drawn for the flown part.
#include "service_test_support.h"
#include "shell_test_support.h"
#include "ui/map/flight_track_layer.h"
#include "util/dates.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Replays made-up recordings whose fixes start at this moment and follow at even steps, so the
// index expected after a seek or a tick can be worked out by hand. Recordings come either from
// flight logs written to the store or straight from a list of fixes. A manual clock drives the
// ticks, so no test waits. The map layers and the 3D features are then built from the replay, and
// have to agree with its current index, its track and its events.
const QDateTime replayStart = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00.000Z"), Qt::ISODateWithMs);

// Each fix lies 0.001 degrees further north and 1 m higher than the one before, so a fix can be
// told from its altitude: number 7 is at 107 m. The longitude tells one track from another.
std::vector<TrackPoint> replayTrack(int count, int secondsApart, double lon0 = 14.0)
{
    std::vector<TrackPoint> out;
    for (int i = 0; i < count; ++i)
        out.push_back(TrackPoint{.time = replayStart.addSecs(qint64(i) * secondsApart), .lat = 41.0 + i * 0.001, .lon = lon0,
                                 .alt = 100.0 + i, .speed = 40.0, .course = 90.0});
    return out;
}

// A "flightLog" record with the fixes and a take-off at the third fix's place and time.
void replayRecord(Repo& repo, const QString& id, const std::vector<TrackPoint>& track, const QString& helicopterId)
{
    // Needs at least three fixes, because the take-off is taken from the third.
    FieldChanges changes;
    changes.set(QStringLiteral("startedAt"), replayStart.toString(Qt::ISODateWithMs));
    changes.set(QStringLiteral("helicopterId"), helicopterId);
    changes.set(QStringLiteral("t.takeoff"), track[2].time.toString(Qt::ISODateWithMs));
    changes.set(QStringLiteral("p.takeoff"), track[2].toPlace());
    changes.set(QStringLiteral("t.landing"), track.back().time.toString(Qt::ISODateWithMs));
    // A latitude that is text makes the landing an event without a usable place, although its time
    // is valid.
    changes.set(QStringLiteral("p.landing"), Json(JsonObject{{"lat", "n/a"}, {"lon", 14.0}}));
    JsonArray rows;
    // The rows are written against the same start as startedAt above, which keeps the times right
    // when the log is read back.
    for (const TrackPoint& p : track) rows.push_back(p.toRow(replayStart));
    changes.set(FlightLog::chunkKey(0), Json(std::move(rows)));
    repo.patch(FlightLog::recordType, id, changes);
}

} // namespace

TEST(MapFlightReplay, SeeksOverARecordedTrack)
{
    ServiceTest::ManualClock clock;
    ShellTest::Store store;
    replayRecord(*store.repo, QStringLiteral("flightLog:a"), replayTrack(12, 5), QStringLiteral("h-1"));
    auto replay = FlightTrackReplay::of(*store.repo, QStringLiteral("flightLog:a"), clock);
    ASSERT_EQ(replay->track().size(), 12u);
    QSignalSpy spy(replay.get(), &FlightTrackReplay::changed);
    struct Case {
        qsizetype to;
        qsizetype index;
    };
    // Targets outside 0 to 11 are pulled to the nearest end instead of being refused.
    for (const Case& c : {Case{4, 4}, Case{-5, 0}, Case{11, 11}, Case{40, 11}, Case{7, 7}}) {
        replay->seek(c.to);
        EXPECT_EQ(replay->index(), c.index) << c.to;
    }
    // All five seeks are announced, even the one to 40, which leaves the index at 11 where it
    // already was.
    EXPECT_EQ(spy.count(), 5);
    // The last seek went to fix 7, which at 5 s a step lies 35 s after the start.
    EXPECT_EQ(FlightTrackReplay::timeText(*replay->current()), toLocal(replayStart.addSecs(35)).toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(FlightTrackReplay::altitudeText(*replay->current()), QStringLiteral("351 ft")) << "107 m";
    EXPECT_EQ(FlightTrackReplay::speedText(*replay->current()), QStringLiteral("78 kt")) << "40 m/s";
    TrackPoint bare{.time = replayStart};
    EXPECT_EQ(FlightTrackReplay::altitudeText(bare), QStringLiteral("--"));
    EXPECT_EQ(FlightTrackReplay::speedText(bare), QStringLiteral("--"));

    // Seeking while playing keeps it playing from the new place.
    replay->toggle();
    replay->seek(2);
    EXPECT_TRUE(replay->playing());
    // A tick of 200 ms at 30 times covers 6 s. From fix 2 at 10 s that reaches 16 s, and the last
    // fix by then is number 3 at 15 s.
    clock.advance(FlightTrackReplay::tickMillis);
    EXPECT_EQ(replay->index(), 3) << "5 s apart at 30 times: one fix a tick";

    // The events: take-off shown, landing without a numeric place left out everywhere.
    const QList<ReplayEvent> events = replay->events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].event, FlightEvent::takeoff);
    // Twelve fixes and the take-off; the landing has no numeric place to add.
    EXPECT_EQ(replay->bounds().size(), 13);
    EXPECT_EQ(replay->nearestTo(events[0].at), 2);
    // 7.5 s lies midway between fix 1 at 5 s and fix 2 at 10 s.
    EXPECT_EQ(replay->nearestTo(replayStart.addMSecs(7500)), 1) << "equally near: the earlier fix";

    // An unknown log gives a replay with an empty track, not a null pointer, so callers can use it
    // without a check.
    auto none = FlightTrackReplay::of(*store.repo, QStringLiteral("flightLog:gone"), clock);
    QSignalSpy quiet(none.get(), &FlightTrackReplay::changed);
    none->seek(3);
    EXPECT_EQ(quiet.count(), 0) << "an empty track ignores seeks";
    EXPECT_TRUE(none->bounds().isEmpty());
    EXPECT_TRUE(flightTrackLayers(nullptr, *none).isEmpty());
}

TEST(MapFlightReplay, TicksRunAtTheSpeedAndStopAfterTheLastFix)
{
    ServiceTest::ManualClock clock;
    // 1 s apart at speed 30: each tick goes to the last fix not later than 6 s on.
    FlightTrackReplay dense(std::nullopt, replayTrack(20, 1), clock);
    dense.toggle();
    clock.advance(FlightTrackReplay::tickMillis);
    EXPECT_EQ(dense.index(), 6);
    dense.setSpeed(10);
    // 200 ms at 10 times are 2 s, so the index goes from 6 to 8.
    clock.advance(FlightTrackReplay::tickMillis);
    EXPECT_EQ(dense.index(), 8) << "the new speed from the next tick on";
    dense.setSpeed(120);
    // At 120 times a tick covers 24 s, which from fix 8 would reach second 32, past the last fix
    // at 19.
    clock.advance(FlightTrackReplay::tickMillis);
    EXPECT_EQ(dense.index(), 19) << "capped at the last fix";
    EXPECT_TRUE(dense.playing()) << "still playing for one more tick";
    clock.advance(FlightTrackReplay::tickMillis);
    EXPECT_FALSE(dense.playing());
    EXPECT_EQ(dense.index(), 19);
    dense.toggle();
    EXPECT_EQ(dense.index(), 0) << "play at the end starts over";
    // The toggle before restarted the playing, so this one pauses it and leaves the index where it
    // is.
    dense.toggle();
    EXPECT_FALSE(dense.playing());
    clock.advance(10 * FlightTrackReplay::tickMillis);
    EXPECT_EQ(dense.index(), 0) << "paused: no ticks";

    // 20 s apart: one fix a tick.
    FlightTrackReplay sparse(std::nullopt, replayTrack(5, 20), clock);
    sparse.toggle();
    // The next fix is 20 s away and a tick covers only 6 s, yet each tick moves on by one.
    // Otherwise a gap in the recording would hold the replay up.
    clock.advance(2 * FlightTrackReplay::tickMillis);
    EXPECT_EQ(sparse.index(), 2);

    FlightTrackReplay single(std::nullopt, replayTrack(1, 1), clock);
    // The only fix is also the last one, but playing still starts and ends with the next tick.
    single.toggle();
    EXPECT_TRUE(single.playing());
    clock.advance(FlightTrackReplay::tickMillis);
    EXPECT_FALSE(single.playing()) << "the first tick stops a one-fix track";
    const QList<MapLayer> layers = flightTrackLayers(nullptr, single);
    ASSERT_EQ(layers.size(), 1) << "no line for one fix, only the arrow";
    EXPECT_EQ(layers[0].markers[0].key, QStringLiteral("track-heli"));
}

TEST(MapFlightReplay, TheLongestTrackOfTheMergeGroupIsReplayed)
{
    ServiceTest::ManualClock clock;
    ShellTest::Store store;
    replayRecord(*store.repo, QStringLiteral("flightLog:mine"), replayTrack(6, 10), QStringLiteral("h-1"));
    replayRecord(*store.repo, QStringLiteral("flightLog:crew"), replayTrack(9, 6, 14.2), QStringLiteral("h-1"));
    // The longest recording of the three, but of another helicopter, so it must not be chosen.
    replayRecord(*store.repo, QStringLiteral("flightLog:other"), replayTrack(30, 2), QStringLiteral("h-2"));
    auto replay = FlightTrackReplay::of(*store.repo, QStringLiteral("flightLog:mine"), clock);
    EXPECT_EQ(replay->track().size(), 9u) << "the crew's recording of the same helicopter holds more fixes";
    // The longitude 14.2 was given only to the crew's track.
    EXPECT_EQ(replay->track()[0].lon, 14.2);
    EXPECT_EQ(replay->log()->id(), QStringLiteral("flightLog:mine")) << "the events stay those of the flight asked for";

    replay->seek(4);
    const QList<MapLayer> layers = flightTrackLayers(nullptr, *replay);
    ASSERT_EQ(layers.size(), 2);
    ASSERT_EQ(layers[0].lines.size(), 5) << "halo, border, track, then the flown part with its border";
    // The flown part includes the current fix, so index 4 gives five points.
    EXPECT_EQ(layers[0].lines[4].points.size(), 5) << "fixes 0 to 4";
    EXPECT_EQ(layers[0].lines[4].colour, QColor(0xFF38D6F5));
    QStringList keys;
    for (const MapMarker& m : layers[1].markers) keys << m.key;
    // The event comes before the helicopter, and the landing is missing because it has no usable
    // place.
    EXPECT_EQ(keys, (QStringList{"track-event-takeoff", "track-heli"}));
}

TEST(MapFlightReplay, ReplayFeaturesFollowTheTrackTheFlownPartAndTheShownEvents)
{
    ServiceTest::ManualClock clock;
    ShellTest::Store store;
    // A take-off with its place, a landing whose place has no numeric latitude.
    const auto record = [&](const QString& id, int fixes) {
        FieldChanges changes;
        changes.set(QStringLiteral("startedAt"), replayStart.toString(Qt::ISODateWithMs));
        changes.set(QStringLiteral("t.takeoff"), replayStart.addSecs(3).toString(Qt::ISODateWithMs));
        changes.set(QStringLiteral("p.takeoff"), Json(JsonObject{{"lat", 41.5}, {"lon", 14.5}}));
        changes.set(QStringLiteral("t.landing"), replayStart.addSecs(60).toString(Qt::ISODateWithMs));
        changes.set(QStringLiteral("p.landing"), Json(JsonObject{{"lat", "n/a"}, {"lon", 14.0}}));
        JsonArray rows;
        for (const TrackPoint& p : replayTrack(fixes, 5)) rows.push_back(p.toRow(replayStart));
        changes.set(FlightLog::chunkKey(0), Json(std::move(rows)));
        store.repo->patch(FlightLog::recordType, id, changes);
    };
    struct Case {
        const char* name;
        int fixes;
        qsizetype seek;
        QStringList kinds;
    };
    // A line needs two points: the track appears from two fixes on, and the flown part once the
    // index has left the first fix. The helicopter needs one fix, the event none.
    const QList<Case> cases{
        {"no track: the event alone", 0, 0, {"track-event:takeoff"}},
        {"one fix: no line", 1, 0, {"track-event:takeoff", "track-heli"}},
        {"two fixes at the first: nothing flown", 2, 0, {"track", "track-event:takeoff", "track-heli"}},
        {"two fixes at the last: flown", 2, 1, {"track", "track-flown", "track-event:takeoff", "track-heli"}},
    };
    for (const Case& c : cases) {
        const QString id = QStringLiteral("flightLog:") + QString::fromLatin1(c.name);
        record(id, c.fixes);
        auto replay = FlightTrackReplay::of(*store.repo, id, clock);
        replay->seek(c.seek);
        QStringList kinds;
        // Joins kind and id with a colon, so the order of the features and the event they show are
        // checked in one list.
        for (const MapFeature& f : replayFeatures(*replay)) kinds << f.kind + (f.id.isEmpty() ? QString() : QLatin1Char(':') + f.id);
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
    EXPECT_TRUE(replayFeatures(*FlightTrackReplay::of(*store.repo, QStringLiteral("flightLog:gone"), clock)).isEmpty());

    // The styles, on two fixes with the second current.
    auto replay = FlightTrackReplay::of(*store.repo, QStringLiteral("flightLog:two fixes at the last: flown"), clock);
    replay->seek(1);
    const QList<MapFeature> f = replayFeatures(*replay);
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0].color, QColor::fromRgba(0xFF5FA8BF));
    EXPECT_EQ(f[0].width, 6);
    EXPECT_EQ(f[0].line.size(), 2);
    EXPECT_EQ(f[1].color, QColor::fromRgba(0xFF38D6F5));
    EXPECT_EQ(f[1].width, 9);
    // With the last fix current, the flown part covers the whole track.
    EXPECT_EQ(f[1].line, replay->line());
    // The place comes from the record and lies away from the track, which shows that it is not
    // replaced by the nearest fix.
    EXPECT_EQ(f[2].point, (GeoPoint{41.5, 14.5}));
    EXPECT_EQ(f[2].color, QColor::fromRgba(0xFF3BE07A));
    EXPECT_EQ(f[2].label, label(FlightEvent::takeoff));
    EXPECT_EQ(f[2].r, 7);
    EXPECT_FALSE(f[2].ring);
    EXPECT_EQ(f[3].point, replay->track()[1].point());
    EXPECT_EQ(f[3].color, QColor::fromRgba(0xFFFFB547));
    EXPECT_EQ(f[3].r, 10);
    // Only the helicopter has a ring; for the event above the optional colour is empty.
    EXPECT_EQ(f[3].ring, QColor::fromRgba(0xFFFFFFFF));
    EXPECT_TRUE(f[3].label.isEmpty());
    EXPECT_EQ(f[3].width, 0) << "other fields keep their defaults";
}
