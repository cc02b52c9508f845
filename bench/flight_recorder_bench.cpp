// A six-hour flight at one fix a second through the flight recorder, as the device delivers
// it: every fix goes through the detector, the track filter and, one in four, into the store.
//  - CPU per fix (process CPU time over the whole flight, the database writer included);
//  - bytes of patches written per hour of flight (the changed track chunks the outbox sends);
//  - growth of the database file per hour once everything is on disk.
#include "services/device_sensors.h"
#include "services/flight_recorder.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "util/dates.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>

namespace {

constexpr int kFixes = 6 * 3600;

class BenchClock final : public ServiceClock {
public:
    std::int64_t now = 0;
    std::int64_t nowMillis() const override { return now; }
    std::unique_ptr<ServiceTimer> makeTimer() const override { return ServiceClock::system().makeTimer(); }
};

class BenchSensors final : public DeviceSensors {
public:
    QCoro::Task<std::optional<QString>> prepare() override { co_return std::nullopt; }
    QCoro::Task<std::optional<TrackPoint>> current() override { co_return std::nullopt; }
    void startPositions() override {}
    void stopPositions() override {}
    QCoro::Task<> keepAwake(bool) override { co_return; }
    void send(const TrackPoint& fix) { Q_EMIT position(fix); }
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_SixHourTrack(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.db"));
        BenchClock clock;
        const QDateTime start(QDate(2024, 5, 1), QTime(6, 0), Qt::UTC);
        clock.now = start.toMSecsSinceEpoch();
        Repo repo(RepoOptions{.path = path, .wall = [&clock] { return clock.now; }});
        repo.setUser(QStringLiteral("u-bench"));
        repo.patch(QStringLiteral("user"), QStringLiteral("u-bench"), {{"firstName", toJson(QStringLiteral("Bench"))}});
        repo.patch(QStringLiteral("helicopter"), QStringLiteral("h-1"), {{"registration", toJson(QStringLiteral("I-BENC"))}});
        repo.flush();
        const qint64 fileBefore = QFileInfo(path).size();

        auto owned = std::make_unique<BenchSensors>();
        BenchSensors* sensors = owned.get();
        FlightRecorder recorder(repo, {}, {}, {.sensors = std::move(owned), .clock = &clock, .deviceName = QStringLiteral("windows")});
        recorder.load();
        QString id;
        recorder.start(QStringLiteral("h-1")).then([&](const QString& value) { id = value; });
        QCoreApplication::processEvents();

        std::size_t patchBytes = 0;
        QObject::connect(&repo, &Repo::changed, [&] {
            if (const SyncRecord* log = repo.get(id)) {
                const FlightLog flight(*log);
                const int chunks = flight.chunkCount();
                if (chunks > 0) patchBytes += JsonText::serialize(Json(flight.chunk(chunks - 1))).size();
            }
        });

        const double cpuStart = processCpuSeconds();
        TrackPoint fix;
        fix.alt = 600;
        fix.speed = 55;
        fix.course = 45;
        fix.acc = 4;
        for (int i = 0; i < kFixes; ++i) {
            clock.now += 1000;
            fix.time = QDateTime::fromMSecsSinceEpoch(clock.now, Qt::UTC);
            // A slow circuit: north-east and back, 55 m/s.
            const double phase = (i % 3600) / 3600.0;
            fix.lat = 46.0 + 0.5 * (phase < 0.5 ? phase : 1 - phase);
            fix.lon = 11.0 + 0.5 * (phase < 0.5 ? phase : 1 - phase);
            sensors->send(fix);
            // The store's listeners run once per event-loop pass, as they do in the program.
            QCoreApplication::processEvents();
        }
        repo.flush();
        const double cpu = processCpuSeconds() - cpuStart;
        const qint64 fileAfter = QFileInfo(path).size();
        const FlightLog flight(*repo.get(id));

        state.counters["cpu_us_per_fix"] = cpu / kFixes * 1e6;
        state.counters["track_rows"] = static_cast<double>(flight.track().size());
        state.counters["patch_bytes_per_hour"] = static_cast<double>(patchBytes) / 6;
        state.counters["db_bytes_per_hour"] = static_cast<double>(fileAfter - fileBefore) / 6;
    }
}

BENCHMARK(BM_SixHourTrack)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
