#pragma once

// Helpers of the flight recorder tests: scripted device sensors, a byte feed for replaying an
// NMEA log through Qt's NMEA source one second at a time, and a store with a signed-in pilot
// on today's duty, a helicopter and landing sites.

#include "services/device_sensors.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "helpers/flight_replay.h"
#include "service_test_support.h"
#include "store_test_support.h"

#include "flight/flight_log.h"
#include "util/dates.h"

#include <QTimeZone>


namespace FlightTest {

// A position source that does what the test says.
class FakeSensors final : public DeviceSensors {
public:
    std::optional<QString> prepareAnswer;
    std::optional<TrackPoint> currentAnswer;
    int currentAsked = 0;
    int positionsStarted = 0;
    bool streaming = false;
    QList<bool> awake;

    QCoro::Task<std::optional<QString>> prepare() override { co_return prepareAnswer; }
    QCoro::Task<std::optional<TrackPoint>> current() override
    {
        ++currentAsked;
        co_return currentAnswer;
    }
    void startPositions() override
    {
        ++positionsStarted;
        streaming = true;
    }
    void stopPositions() override { streaming = false; }
    QCoro::Task<> keepAwake(bool on) override
    {
        awake << on;
        co_return;
    }
    void send(const TrackPoint& fix) { Q_EMIT position(fix); }
};

using FlightReplay::ByteFeed;
using FlightReplay::fixtureBytes;
using FlightReplay::fixturePath;
using FlightReplay::nmeaSeconds;

inline QDateTime flightUtc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

inline TrackPoint fixAt(const QDateTime& time, double lat, double lon, std::optional<double> alt = 500,
                        std::optional<double> speed = 0)
{
    TrackPoint fix;
    fix.time = time;
    fix.lat = lat;
    fix.lon = lon;
    fix.alt = alt;
    fix.speed = speed;
    fix.acc = 5;
    return fix;
}

// A store on disk whose wall clock is the test's clock, with pilot "u-pia" signed in and on
// today's duty as commander, helicopter "h-1" (I-BREN), the base pad and the hospital roof.
struct World {
    explicit World(std::int64_t startMillis, QString file = {}) : clock(startMillis)
    {
        if (file.isEmpty()) {
            dir = makeTestDir();
            file = dir->filePath(QStringLiteral("flight.db"));
        }
        path = file;
        open();
    }

    void open()
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = path, .wall = [c = &clock] { return c->nowMillis(); }});
        repo->setUser(QStringLiteral("u-pia"));
    }

    void seed(const QString& dutyDate = {})
    {
        FlightReplay::seed(*repo, dutyDate.isEmpty() ? today() : dutyDate);
    }

    QString today() const { return isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)).date()); }

    void put(const QString& type, const QString& id, const JsonObject& fields) { repo->patch(type, id, FieldChanges::fromJson(fields)); }

    std::unique_ptr<FlightRecorder> recorder(std::unique_ptr<DeviceSensors> sensors,
                                             FlightRecorder::FetchPositions positions = {},
                                             FlightRecorder::FetchTerrainTile tiles = {})
    {
        return std::make_unique<FlightRecorder>(*repo, std::move(positions), std::move(tiles),
                                                FlightRecorderOptions{.sensors = std::move(sensors), .clock = &clock,
                                                                      .deviceName = QStringLiteral("windows")});
    }

    // Tiles from the fixture folder; nullopt for any other.
    static FlightRecorder::FetchTerrainTile fixtureTiles(int* asked = nullptr)
    {
        return [asked](int zoom, int column, int row) -> QCoro::Task<std::optional<QByteArray>> {
            if (asked) ++*asked;
            const QByteArray bytes = fixtureBytes(QStringLiteral("terrain_%1_%2_%3.png").arg(zoom).arg(column).arg(row));
            co_return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
        };
    }

    ServiceTest::ManualClock clock;
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<Repo> repo;
};

} // namespace FlightTest
