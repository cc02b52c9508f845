#pragma once

// Helpers of the flight recorder tests: scripted device sensors, a byte feed for replaying an
// NMEA log through Qt's NMEA source one second at a time, and a store with a signed-in pilot
// on today's duty, a helicopter and landing sites.

#include "services/device_sensors.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "service_test_support.h"
#include "store_test_support.h"

#include "flight/flight_log.h"
#include "util/dates.h"

#include <QFile>
#include <QIODevice>
#include <QTimeZone>

#include <deque>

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

// A sequential device whose bytes arrive when the test writes them.
class ByteFeed final : public QIODevice {
public:
    ByteFeed() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return buffer_.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return buffer_.contains('\n') || QIODevice::canReadLine(); }
    void push(const QByteArray& bytes)
    {
        buffer_ += bytes;
        Q_EMIT readyRead();
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, buffer_.size());
        std::memcpy(data, buffer_.constData(), static_cast<size_t>(n));
        buffer_.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray buffer_;
};

inline QString fixturePath(const QString& name)
{
    return QStringLiteral(BRENVALDA_OPS_TEST_FIXTURES) + QStringLiteral("/flight/") + name;
}

inline QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The NMEA log split into seconds: each entry holds the sentences of one second.
inline std::vector<QByteArray> nmeaSeconds(const QByteArray& log)
{
    std::vector<QByteArray> seconds;
    for (const QByteArray& line : log.split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        if (line.startsWith("$GPGGA") || seconds.empty()) seconds.emplace_back();
        seconds.back() += line + '\n';
    }
    return seconds;
}

inline QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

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
        put("user", "u-pia", {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}});
        put("heliType", "ht-1", {{"name", "AW169"}});
        put("helicopter", "h-1", {{"registration", "I-BREN"}, {"typeId", "ht-1"}});
        put("landingSite", "site-base", {{"name", "Base Trento"}, {"code", "BASE"}, {"kind", "base"}, {"lat", 46.1}, {"lon", 11.12}});
        put("landingSite", "site-hosp", {{"name", "Ospedale Nord"}, {"code", "HOSP"}, {"kind", "hospital"}, {"lat", 46.18}, {"lon", 11.10}});
        put("duty", "duty-1", {{"date", (dutyDate.isEmpty() ? today() : dutyDate).toStdString()}, {"helicopterId", "h-1"},
                               {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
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
