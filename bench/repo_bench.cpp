// The record store at start-up and under a burst of edits.
//  - Cold load of 100 000 records of 40 fields in a fresh process (so that no memory of an
//    earlier load is reused), beside a bare SQLite read of the same rows in a fresh process;
//    the median ratio shows what decoding and indexing cost on top of reading the file.
//  - The load after the program was killed (no close) once its store had been quiet for a
//    moment after a synchronisation changed it: the store keeps its records copy on a schedule,
//    so the load reads the copy as after a clean close; held against the bare read (limit 1.5).
//  - 10 000 single-field patches: the time until the listeners ran, and until the changes
//    are on disk.
//  - One fix appended to a recorded flight, as the flight recorder does once a second: its
//    cost at the end of a six-hour track beside its cost at the start of one.
// Both sides read the file from the operating system's cache.
#include "bench_support.h"
#include "flight/flight_log.h"
#include "services/repo.h"
#include "services/store/sqlite.h"
#include "services/store/store_file.h"
#include "sync/record_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kFields = 40;
constexpr int kPatches = 10000;

const char* const kTypes[] = {"duty", "leg", "roster", "logEntry", "tasking", "chatMessage", "formData", "trip"};

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A store file with records shaped like the company's: texts, numbers, flags, a list and a
// map, each field with its stamp and one of a few dozen authors.
const QString& storePath()
{
    static const QString path = [] {
        // REPO_BENCH_STORE keeps the generated file between runs (for profiling).
        const QString kept = qEnvironmentVariable("REPO_BENCH_STORE");
        const QString file = kept.isEmpty() ? benchDir().filePath(QStringLiteral("brenvalda_ops.db")) : kept;
        if (!kept.isEmpty() && QFileInfo::exists(kept)) return file;
        Sqlite::Database db = StoreFile::open(file);
        Sqlite::Transaction tx(db);
        Sqlite::Statement insert = db.prepare("INSERT INTO records (id, type, seq, data) VALUES (?1, ?2, ?3, ?4)");
        const qint64 base = 1714548600000;
        for (int r = 0; r < kRecords; ++r) {
            SyncRecord record(QStringLiteral("rec-%1").arg(r, 6, 10, QChar('0')),
                              QString::fromLatin1(kTypes[r % 8]), r + 1);
            for (int f = 0; f < kFields; ++f) {
                Json value;
                switch (f % 6) {
                case 0: value = toJson(QStringLiteral("Text value %1").arg(r * f)); break;
                case 1: value = r * 7 + f; break;
                case 2: value = r + 0.25; break;
                case 3: value = (r + f) % 2 == 0; break;
                case 4: value = JsonArray{"u-1", "u-2"}; break;
                default: value = JsonObject{{"userId", "u-7"}, {"weight", 80}}; break;
                }
                const QString stamp = Hlc{base + r, f, QStringLiteral("k2f8d0a9qz")}.pack();
                record.setField(QStringLiteral("field.%1").arg(f),
                                FieldValue{value, stamp, QStringLiteral("user-%1").arg(r % 40, 3, 10, QChar('0'))});
            }
            insert.bind(1, record.id).bind(2, record.type).bind(3, record.seq).bindText(4, RecordText::encode(record));
            insert.run();
        }
        tx.commit();
        return file;
    }();
    return path;
}

// What a fresh process measures: "load" opens the store, "raw" reads its rows bare.
constexpr const char* kChildFlag = "--fresh-process";

int runChild(const char* what, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    std::size_t seen = 0;
    if (std::strcmp(what, "load") == 0) {
        Repo repo(RepoOptions{.path = path, .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
        seen = static_cast<std::size_t>(repo.ofType(QStringLiteral("duty")).size());
        // Closing is not part of the load.
        std::printf("%lld %zu %d\n", static_cast<long long>(timer.nsecsElapsed() / 1000), seen, int(repo.loadedFromCopy()));
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(what, "run-and-kill") == 0) {
        // A synchronisation's change to the table, then quiet until the store's writer has kept
        // its copy again; then the end a kill makes: no close.
        Repo repo(RepoOptions{.path = path, .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
        SyncRecord changed = repo.get(QStringLiteral("rec-000001"))->copy();
        changed.seq = kRecords + 1;
        changed.setField(QStringLiteral("field.0"), FieldValue{toJson(QStringLiteral("changed")), Hlc{1914548600000, 0, QStringLiteral("server")}.pack(), {}});
        repo.mergeRemote({changed});
        repo.flush();
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
        for (int i = 0; i < 600; ++i) {
            Sqlite::Statement named = db.prepare("SELECT value FROM meta WHERE key = 'recordsCopy'");
            if (named.step() && !named.columnText(0).isEmpty()) {
                std::printf("0 1\n");
                std::fflush(stdout);
                std::_Exit(0);
            }
            QThread::msleep(50);
        }
        std::_Exit(1);
    }
    Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
    Sqlite::Statement rows = db.prepare("SELECT id, type, seq, data FROM records ORDER BY pos");
    while (rows.step()) {
        seen += rows.columnView(0).size() + rows.columnView(1).size() + rows.columnView(3).size();
        seen += static_cast<std::size_t>(rows.columnInt(2));
    }
    std::printf("%lld %zu\n", static_cast<long long>(timer.nsecsElapsed() / 1000), seen);
    return 0;
}

// The words the child printed; none on failure.
QList<QByteArray> freshProcessWords(const char* what, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), QString::fromLatin1(what), path});
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return {};
    return child.readAllStandardOutput().trimmed().split(' ');
}

// Microseconds the child reported; negative on failure.
double inFreshProcess(const char* what, const QString& path)
{
    bool ok = false;
    const double micros = freshProcessWords(what, path).value(0).toDouble(&ok);
    return ok ? micros : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each repetition loads the store in a new process and reads its rows bare in another; the
// time is the load's, the ratio that of the medians.
void BM_RepoColdLoad(benchmark::State& state)
{
    const QString path = storePath();
    std::vector<double> loads;
    std::vector<double> reads;
    for (auto _ : state) {
        const double load = inFreshProcess("load", path);
        const double read = inFreshProcess("raw", path);
        if (load < 0 || read < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        loads.push_back(load);
        reads.push_back(read);
        state.SetIterationTime(load / 1e6);
    }
    state.counters["load_ms"] = median(loads) / 1e3;
    state.counters["bare_read_ms"] = median(reads) / 1e3;
    state.counters["ratio"] = median(loads) / median(reads);
    BenchSupport::reportLoad(state);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Each repetition: a copy of the store, a program that synchronised a change into it and was
// killed once quiet, then the load in a new process and the bare read in another.
void BM_RepoLoadAfterKill(benchmark::State& state)
{
    std::vector<double> loads, reads;
    int fromCopy = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brenvalda_ops.db"));
        if (!QFile::copy(storePath(), path) || freshProcessWords("run-and-kill", path).isEmpty()) {
            state.SkipWithError("the killed program did not keep its copy");
            return;
        }
        const QList<QByteArray> load = freshProcessWords("load", path);
        const double read = inFreshProcess("raw", path);
        if (load.size() != 3 || read < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        fromCopy += load.value(2).toInt();
        loads.push_back(load.value(0).toDouble());
        reads.push_back(read);
        state.SetIterationTime(loads.back() / 1e6);
    }
    if (fromCopy != int(state.iterations())) state.SkipWithError("a load after the kill read the table");
    state.counters["load_ms"] = median(loads) / 1e3;
    state.counters["bare_read_ms"] = median(reads) / 1e3;
    state.counters["ratio"] = median(loads) / median(reads);
    BenchSupport::reportLoad(state);
    state.counters["ratio_limit"] = 1.5;
    state.counters["loads_from_copy"] = fromCopy;
}

void BM_RawSqliteRead(benchmark::State& state)
{
    const QString path = storePath();
    for (auto _ : state) {
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
        Sqlite::Statement rows = db.prepare("SELECT id, type, seq, data FROM records ORDER BY pos");
        std::size_t bytes = 0;
        while (rows.step()) {
            bytes += rows.columnView(0).size() + rows.columnView(1).size() + rows.columnView(3).size();
            bytes += static_cast<std::size_t>(rows.columnInt(2));
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Every tenth record: (type, id).
std::vector<std::pair<QString, QString>> patchTargets()
{
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < kPatches; ++i) {
        out.emplace_back(QString::fromLatin1(kTypes[(i * 10) % 8]), QStringLiteral("rec-%1").arg(i * 10, 6, 10, QChar('0')));
    }
    return out;
}

// One patch per record of 10 000 different records, then the event loop runs until the
// coalesced notice has reached a listener.
void BM_Patch10kUntilListeners(benchmark::State& state)
{
    Repo repo(RepoOptions{.path = storePath(), .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
    int notices = 0;
    QObject::connect(&repo, &Repo::changed, [&] { ++notices; });
    const auto targets = patchTargets();
    qint64 round = 0;
    for (auto _ : state) {
        ++round;
        const int before = notices;
        for (int i = 0; i < kPatches; ++i) {
            repo.patch(targets[i].first, targets[i].second, {{"field.1", round * 100000 + i}});
        }
        while (notices == before) QCoreApplication::processEvents();
        state.PauseTiming();
        repo.flush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
}

// The same, until every patch is on disk (synchronous=FULL: the log is synced at commit).
void BM_Patch10kUntilDurable(benchmark::State& state)
{
    Repo repo(RepoOptions{.path = storePath(), .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
    const auto targets = patchTargets();
    qint64 round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kPatches; ++i) {
            repo.patch(targets[i].first, targets[i].second, {{"field.2", round * 100000 + i}});
        }
        if (!repo.flush()) state.SkipWithError("writing failed");
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
}

// A recorded flight of that many fixes at 1 Hz, appended one patch per fix as the recorder
// does, with the device offline (the outbox keeps every chunk).
struct Track {
    QTemporaryDir dir;
    std::unique_ptr<Repo> repo;
    QDateTime start = QDateTime::fromString(QStringLiteral("2024-05-01T06:00:00Z"), Qt::ISODate);
    int fixes = 0;

    explicit Track(int count)
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = dir.filePath(QStringLiteral("brenvalda_ops.db")), .wall = {},
                                                  .blobCacheBytes = BlobCache::kDefaultMaxBytes});
        repo->patch(FlightLog::recordType, QStringLiteral("log-1"),
                    {{"startedAt", toJson(start.toString(Qt::ISODateWithMs))}, {"helicopterId", "h1"},
                     {"recordedBy", "u-1"}, {"t.engineOn", toJson(start.toString(Qt::ISODateWithMs))}});
        while (fixes < count) append();
        repo->flush();
    }

    void append()
    {
        TrackPoint fix;
        fix.time = start.addSecs(fixes);
        fix.lat = 46.5 + fixes * 1e-5;
        fix.lon = 11.35 + fixes * 1e-5;
        fix.alt = 300 + fixes % 500;
        fix.speed = 60;
        fix.acc = 5;
        const FlightLog log(*repo->get(QStringLiteral("log-1")));
        repo->patch(FlightLog::recordType, QStringLiteral("log-1"), log.appendPoint(fix));
        ++fixes;
    }
};

// Per fix: the patch on the calling thread, and the patch until it is on disk, at the start
// of a flight (ten minutes of track) and at the end of a six-hour one. A full chunk's worth
// of fixes is timed, so every chunk length is in the mean.
void BM_AppendFixToTrack(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int timed = FlightLog::rowsPerChunk * 2;
    Track shortTrack(600);
    Track longTrack(6 * 3600);
    std::vector<double> shortCall, longCall, shortDurable, longDurable;
    const auto measure = [](Track& track, std::vector<double>& call, std::vector<double>& durable) {
        double callSeconds = 0;
        const auto started = Clock::now();
        for (int i = 0; i < timed; ++i) {
            const auto before = Clock::now();
            track.append();
            callSeconds += std::chrono::duration<double>(Clock::now() - before).count();
            track.repo->flush();
        }
        durable.push_back(std::chrono::duration<double>(Clock::now() - started).count() / timed);
        call.push_back(callSeconds / timed);
        QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        measure(shortTrack, shortCall, shortDurable);
        measure(longTrack, longCall, longDurable);
        state.SetIterationTime(longDurable.back() * timed);
    }
    state.counters["start_call_us"] = median(shortCall) * 1e6;
    state.counters["end_call_us"] = median(longCall) * 1e6;
    state.counters["call_ratio"] = median(longCall) / median(shortCall);
    state.counters["start_durable_ms"] = median(shortDurable) * 1e3;
    state.counters["end_durable_ms"] = median(longDurable) * 1e3;
    state.counters["durable_ratio"] = median(longDurable) / median(shortDurable);
    state.counters["ratio_limit"] = 1.5;
    state.counters["fixes_at_end"] = longTrack.fixes;
}

BENCHMARK(BM_RepoColdLoad)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RepoLoadAfterKill)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Patch10kUntilListeners)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Patch10kUntilDurable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AppendFixToTrack)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return runChild(argv[2], QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing a store of %d records of %d fields...\n", kRecords, kFields);
    std::fflush(stdout);
    storePath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
