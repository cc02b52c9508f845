// A whole rescue mission replayed from an NMEA log through Qt's NMEA source into the real
// recorder: take-off from a hospital roof, a hoist in a hover, landing at the base.

#include "flight_recorder_support.h"

#include "flight/flight_merge.h"
#include "model/lookups.h"
#include "services/qt_device_sensors.h"
#include "util/dates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNmeaPositionInfoSource>

using namespace FlightTest;

namespace {

QDateTime missionTime(const QJsonObject& truth, const char* key)
{
    return QDateTime::fromString(truth.value(QLatin1String(key)).toString(), Qt::ISODate).toUTC();
}

QString localHhmm(const QDateTime& time) { return toLocal(time).toString(QStringLiteral("HH:mm")); }

} // namespace

struct MissionReplay {
    QJsonObject truth = QJsonDocument::fromJson(fixtureBytes(QStringLiteral("mission.json"))).object();
    std::vector<QByteArray> seconds = nmeaSeconds(fixtureBytes(QStringLiteral("mission.nmea")));
    QDateTime start = FlightReplay::missionStart();
    World world{start.toMSecsSinceEpoch()};
    ByteFeed* feed = new ByteFeed;
    int tilesAsked = 0;
    std::unique_ptr<FlightRecorder> recorder;

    MissionReplay()
    {
        world.seed();
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode);
        source->setDevice(feed);
        feed->setParent(source);
        source->setUserEquivalentRangeError(5);
        recorder = world.recorder(std::make_unique<QtDeviceSensors>(source), {}, World::fixtureTiles(&tilesAsked));
    }

    // Feeds the log second by second with the clock at each fix's time; the crew logs the
    // hoist as it happens when logHoist.
    void run(bool logHoist)
    {
        const QDateTime hoistDown = missionTime(truth, "hoistDown");
        const QDateTime hoistUp = missionTime(truth, "hoistUp");
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            const QDateTime now = start.addSecs(static_cast<qint64>(i));
            world.clock.advance(now.toMSecsSinceEpoch() - world.clock.nowMillis());
            if (logHoist && now == hoistDown)
                world.put("duty", "duty-1", {{"hoist.c1", JsonObject{{"at", FlightTime::isoUtc(now).toStdString()}, {"dir", "down"}}}});
            if (logHoist && now == hoistUp)
                world.put("duty", "duty-1", {{"hoist.c2", JsonObject{{"at", FlightTime::isoUtc(now).toStdString()}, {"dir", "up"}}}});
            feed->push(seconds[i]);
            if (i == 0) continue;
            // Qt hands a second over once it has read all of it, at the latest with the next one.
            ASSERT_TRUE(ServiceTest::spinUntil([&] { return recorder->lastFix && recorder->lastFix->time >= now.addSecs(-1); }, 5000))
                << "second " << i;
        }
        const QDateTime last = start.addSecs(static_cast<qint64>(seconds.size()) - 1);
        ServiceTest::spinUntil([&] { return recorder->lastFix && recorder->lastFix->time == last; }, 500);
    }
};

TEST(FlightRecorderMission, AReplayedRescueMissionGivesItsFlightLogAndItsOfpLeg)
{
    MissionReplay replay;
    ASSERT_EQ(static_cast<int>(replay.seconds.size()), replay.truth.value("seconds").toInt());
    FlightRecorder* recorder = replay.recorder.get();
    World& world = replay.world;
    const QJsonObject& truth = replay.truth;
    ASSERT_TRUE(ServiceTest::finish(recorder->load())->done);
    ASSERT_TRUE(recorder->sensorsOn) << "a current duty starts the watch";
    replay.run(true);
    const QDateTime hoistUp = missionTime(truth, "hoistUp");
    const std::size_t fixes = replay.seconds.size();

    const std::vector<FlightLog> flights = LandingSiteLookups::flightLogs(*world.repo);
    ASSERT_EQ(flights.size(), 1u) << "the hover with the hoist out is no landing";
    const FlightLog& flight = flights.front();
    EXPECT_EQ(recorder->autoEvents, 2);
    EXPECT_EQ(flight.helicopterId(), QStringLiteral("h-1"));
    EXPECT_EQ(flight.recordedBy(), QStringLiteral("u-pia"));
    // The first fix came while watching, before this recording existed: it names no sensor.
    EXPECT_TRUE(flight.sensors().isEmpty());

    const QDateTime takeoff = missionTime(truth, "takeoff");
    const QDateTime landing = missionTime(truth, "landing");
    const auto t = [&](FlightEvent e) { return flight.recorded(e).value_or(QDateTime()); };
    EXPECT_LE(std::llabs(t(FlightEvent::takeoff).secsTo(takeoff)), 10) << t(FlightEvent::takeoff).toString(Qt::ISODate).toStdString();
    EXPECT_LE(std::llabs(t(FlightEvent::landing).secsTo(landing)), 10) << t(FlightEvent::landing).toString(Qt::ISODate).toStdString();
    EXPECT_GT(t(FlightEvent::landing), hoistUp);
    EXPECT_EQ(t(FlightEvent::engineOn), t(FlightEvent::takeoff).addSecs(-300));
    EXPECT_EQ(t(FlightEvent::engineOff), t(FlightEvent::landing).addSecs(120));
    for (FlightEvent e : {FlightEvent::engineOn, FlightEvent::takeoff, FlightEvent::landing, FlightEvent::engineOff})
        EXPECT_TRUE(flight.isAuto(e)) << key(e).toStdString();
    EXPECT_EQ(toQString(flight.source(FlightEvent::takeoff).at("m").as_string()), QStringLiteral("gps"));
    EXPECT_EQ(flight.siteId(FlightEvent::takeoff), QStringLiteral("site-hosp")) << "the take-off place is where it stood";
    EXPECT_EQ(flight.siteId(FlightEvent::landing), QStringLiteral("site-base"));

    // The track: rows at least 4 s apart, in time order, the roof and the base both in it.
    const std::vector<TrackPoint> track = flight.track();
    ASSERT_GT(track.size(), 100u);
    for (std::size_t i = 1; i < track.size(); ++i) EXPECT_GE(track[i - 1].time.msecsTo(track[i].time), 4000) << i;
    EXPECT_LT(track.size(), fixes / 4 + 1);

    // Terrain came from the tile under the flight.
    EXPECT_GE(replay.tilesAsked, 1);
    EXPECT_TRUE(recorder->terrain().contains(TerrainTiles::tileOf(46.18, 11.10)));

    // The OFP: one flight form made for the recording, its leg with the recorded times.
    const QList<FormRecord> forms = Lookups::flightsOf(*world.repo, QStringLiteral("duty-1"));
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms.front().record().str("helicopterId"), QStringLiteral("h-1"));
    const QList<Leg> legs = Lookups::legsOf(*world.repo, forms.front().id());
    ASSERT_EQ(legs.size(), 1);
    const Leg& leg = legs.front();
    EXPECT_EQ(leg.record().str("flightLogId"), flight.id());
    EXPECT_EQ(flight.legId(), leg.id());
    EXPECT_EQ(leg.from(), QStringLiteral("HOSP"));
    EXPECT_EQ(leg.to(), QStringLiteral("BASE"));
    EXPECT_EQ(leg.takeoff(), localHhmm(t(FlightEvent::takeoff)));
    EXPECT_EQ(leg.landing(), localHhmm(t(FlightEvent::landing)));
    EXPECT_EQ(leg.blockOff(), localHhmm(t(FlightEvent::engineOn)));
    EXPECT_EQ(leg.blockOn(), localHhmm(t(FlightEvent::engineOff)));
    const auto minutesOff = [](const QString& hhmm, const QDateTime& truthTime) {
        const QTime a = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
        const QTime b = toLocal(truthTime).time();
        return std::abs(a.secsTo(QTime(b.hour(), b.minute())) / 60);
    };
    EXPECT_LE(minutesOff(leg.takeoff(), takeoff), 1);
    EXPECT_LE(minutesOff(leg.landing(), landing), 1);

    // After the landing the recorder goes on watching for the next take-off.
    EXPECT_TRUE(recorder->sensorsOn);
    EXPECT_FALSE(recorder->recording());
}

TEST(FlightRecorderMission, WithoutTheHoistLogTheHoverIsTakenForALanding)
{
    MissionReplay replay;
    ASSERT_TRUE(ServiceTest::finish(replay.recorder->load())->done);
    replay.run(false);
    const std::vector<FlightLog> flights = LandingSiteLookups::flightLogs(*replay.world.repo);
    ASSERT_EQ(flights.size(), 2u);
    const FlightLog& first = flights.back();
    const std::optional<QDateTime> landing = first.recorded(FlightEvent::landing);
    ASSERT_TRUE(landing);
    EXPECT_GT(*landing, missionTime(replay.truth, "hoistDown").addSecs(-30));
    EXPECT_LT(*landing, missionTime(replay.truth, "hoistUp"));
}
