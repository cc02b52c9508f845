// Helper of the recorder's crash test: replays the mission log (and the crew's hoist log) from a
// given second into a recorder on the store, writes each fix to disk and prints "fix N" after second N, until the
// log ends ("done") or the test kills it. At start it prints what the recorder restored.

#include "flight_replay.h"

#include "services/flight_recorder.h"
#include "services/qt_device_sensors.h"
#include "services/repo.h"
#include "services/service_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNmeaPositionInfoSource>

#include <QCoroTask>

#include <cstdio>

namespace {

// Wall time set by the replay; timers are real ones.
class ReplayClock final : public ServiceClock {
public:
    std::int64_t now = 0;
    std::int64_t nowMillis() const override { return now; }
    std::unique_ptr<ServiceTimer> makeTimer() const override { return ServiceClock::system().makeTimer(); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: flight_recorder_crash_child DATABASE FIRST_SECOND\n");
        return 2;
    }
    const int first = std::atoi(argv[2]);
    const std::vector<QByteArray> seconds = FlightReplay::nmeaSeconds(FlightReplay::fixtureBytes(QStringLiteral("mission.nmea")));
    const QDateTime start = FlightReplay::missionStart();
    const QJsonObject truth = QJsonDocument::fromJson(FlightReplay::fixtureBytes(QStringLiteral("mission.json"))).object();
    const auto truthTime = [&](const char* key) {
        return QDateTime::fromString(truth.value(QLatin1String(key)).toString(), Qt::ISODate).toUTC();
    };
    ReplayClock clock;
    clock.now = start.addSecs(first).toMSecsSinceEpoch();
    try {
        Repo repo(RepoOptions{.path = QString::fromLocal8Bit(argv[1]), .wall = [&clock] { return clock.now; }});
        repo.setUser(QStringLiteral("u-pia"));
        if (!repo.get(QStringLiteral("duty-1"))) FlightReplay::seed(repo, isoDate(toLocal(start).date()));

        auto* feed = new FlightReplay::ByteFeed;
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode);
        source->setDevice(feed);
        feed->setParent(source);
        FlightRecorder recorder(repo, {}, {},
                                {.sensors = std::make_unique<QtDeviceSensors>(source), .clock = &clock, .deviceName = "windows"});
        QCoro::waitFor(recorder.load());
        std::printf("loaded %s airborne %d sensors %d\n", qPrintable(recorder.activeId.value_or(QStringLiteral("-"))),
                    recorder.airborne() ? 1 : 0, recorder.sensorsOn ? 1 : 0);
        std::fflush(stdout);

        for (int i = first; i < static_cast<int>(seconds.size()); ++i) {
            const QDateTime now = start.addSecs(i);
            clock.now = now.toMSecsSinceEpoch();
            // The crew logs the hoist as it happens.
            if (now == truthTime("hoistDown"))
                FlightReplay::put(repo, "duty", "duty-1", {{"hoist.c1", JsonObject{{"at", FlightTime::isoUtc(now).toStdString()}, {"dir", "down"}}}});
            if (now == truthTime("hoistUp"))
                FlightReplay::put(repo, "duty", "duty-1", {{"hoist.c2", JsonObject{{"at", FlightTime::isoUtc(now).toStdString()}, {"dir", "up"}}}});
            feed->push(seconds[static_cast<std::size_t>(i)]);
            QElapsedTimer guard;
            guard.start();
            while (i > first && !(recorder.lastFix && recorder.lastFix->time >= now.addSecs(-1)) && guard.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!repo.flush()) return 1;
            std::printf("fix %d\n", i);
            std::fflush(stdout);
        }
        QCoreApplication::processEvents();
        repo.flush();
        std::printf("done\n");
        std::fflush(stdout);
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
