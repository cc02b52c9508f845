// The record store at company scale, each figure beside the one it is held against:
//  - cold load of 100 000 records of 40 fields in a fresh process, beside a bare SQLite read
//    of the same rows in another fresh process (limit 1.5);
//  - resident memory the loaded store adds to the process, beside the bytes of the records'
//    JSON in the file (limit 1.0);
//  - the same at 1 000 000 records, to show that time and memory grow in proportion (its
//    file is built in the benchmark's temporary folder, which takes a few minutes; run with
//    --million to include it).
// The first synchronisation of 50 000 records beside the server's own serving time is
// sync_bench's figure. Both sides read the file from the operating system's cache.
// "--store-scale-make N PATH" only writes a store of N records to PATH, to profile a load of it
// with "--store-scale-child load PATH".
#include "services/repo.h"
#include "services/store/sqlite.h"
#include "services/store/store_file.h"
#include "sync/hlc.h"
#include "sync/record_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFields = 40;
constexpr double kLoadLimit = 1.5;
constexpr double kMemoryLimit = 1.0;
const char* const kScaleTypes[] = {"duty", "leg", "roster", "logEntry", "tasking", "chatMessage", "formData", "trip"};

QTemporaryDir& scaleDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A store of that many records shaped like the company's: short and longer texts, whole and
// real numbers, flags, dates, a list and a map, stamps of a few devices, a few dozen authors.
// Gives the path and the bytes of the records' JSON.
struct ScaleStore {
    QString path;
    std::int64_t jsonBytes = 0;
};

ScaleStore makeScaleStore(int records, const QString& path)
{
    ScaleStore store;
    store.path = path;
    Sqlite::Database db = StoreFile::open(store.path);
    Sqlite::Transaction tx(db);
    Sqlite::Statement insert = db.prepare("INSERT INTO records (id, type, seq, data) VALUES (?1, ?2, ?3, ?4)");
    const qint64 base = 1714548600000;
    const QString nodes[] = {QStringLiteral("k2f8d0a9qz"), QStringLiteral("p0w3n8c1xa"), QStringLiteral("seed")};
    for (int r = 0; r < records; ++r) {
        SyncRecord record(QStringLiteral("rec-%1").arg(r, 7, 10, QChar('0')), QString::fromLatin1(kScaleTypes[r % 8]),
                          r + 1);
        for (int f = 0; f < kFields; ++f) {
            Json value;
            switch (f % 8) {
            case 0: value = toJson(QStringLiteral("Text %1").arg(r * f)); break;
            case 1: value = r * 7 + f; break;
            case 2: value = r + 0.25; break;
            case 3: value = (r + f) % 2 == 0; break;
            case 4: value = toJson(QStringLiteral("2024-%1-%2").arg(1 + r % 12, 2, 10, QChar('0')).arg(1 + f % 28, 2, 10, QChar('0'))); break;
            case 5: value = toJson(QStringLiteral("A note someone typed about item %1").arg(r)); break;
            case 6: value = JsonArray{"u-1", "u-2"}; break;
            default: value = JsonObject{{"userId", "u-7"}, {"weight", 80}}; break;
            }
            // Fields written together share a stamp, as a patch writes them.
            const QString stamp = Hlc{base + r * 10 + f / 10, f / 10, nodes[(r + f / 10) % 3]}.pack();
            record.setField(QStringLiteral("field.%1").arg(f),
                            FieldValue{value, stamp, QStringLiteral("user-%1").arg(r % 40, 3, 10, QChar('0'))});
        }
        const QByteArray text = RecordText::encode(record);
        store.jsonBytes += static_cast<std::int64_t>(text.size());
        insert.bind(1, record.id).bind(2, record.type).bind(3, record.seq).bindText(4, text);
        insert.run();
    }
    tx.commit();
    return store;
}

const ScaleStore& scaleStore(int records)
{
    static std::map<int, ScaleStore> made;
    if (const auto found = made.find(records); found != made.end()) return found->second;
    const QString path = scaleDir().filePath(QStringLiteral("store-%1.db").arg(records));
    return made.emplace(records, makeScaleStore(records, path)).first->second;
}

std::int64_t residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:")) continue;
        return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

constexpr const char* kScaleChildFlag = "--store-scale-child";
// Writes a store of that many records to the path and stops: for profiling the child's load.
constexpr const char* kMakeFlag = "--store-scale-make";

// "load": microseconds to open the store and the resident bytes it added; "raw": the bare read.
int runScaleChild(const char* what, const QString& path)
{
    const std::int64_t before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    std::size_t seen = 0;
    if (std::strcmp(what, "load") == 0) {
        Repo repo(RepoOptions{.path = path, .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
        const qint64 micros = timer.nsecsElapsed() / 1000;
        seen = static_cast<std::size_t>(repo.ofType(QStringLiteral("duty")).size());
        const std::int64_t added = residentBytes() - before;
        // Closing is not part of the load.
        std::printf("%lld %lld %zu\n", static_cast<long long>(micros), static_cast<long long>(added), seen);
        std::fflush(stdout);
        return 0;
    }
    Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
    Sqlite::Statement rows = db.prepare("SELECT id, type, seq, data FROM records ORDER BY pos");
    while (rows.step()) {
        seen += rows.columnView(0).size() + rows.columnView(1).size() + rows.columnView(3).size();
        seen += static_cast<std::size_t>(rows.columnInt(2));
    }
    std::printf("%lld 0 %zu\n", static_cast<long long>(timer.nsecsElapsed() / 1000), seen);
    return 0;
}

struct ChildFigures {
    double micros = -1;
    double residentBytes = 0;
};

ChildFigures inScaleChild(const char* what, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kScaleChildFlag), QString::fromLatin1(what), path});
    if (!child.waitForFinished(1800000) || child.exitCode() != 0) return {};
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    bool ok = false;
    ChildFigures out;
    out.micros = parts.value(0).toDouble(&ok);
    if (!ok) return {};
    out.residentBytes = parts.value(1).toDouble();
    return out;
}

double scaleMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each repetition loads the store in a new process and reads its rows bare in another.
void BM_StoreScaleLoad(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const ScaleStore& store = scaleStore(records);
    std::vector<double> loads, reads, resident;
    for (auto _ : state) {
        const ChildFigures load = inScaleChild("load", store.path);
        const ChildFigures read = inScaleChild("raw", store.path);
        if (load.micros < 0 || read.micros < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        loads.push_back(load.micros);
        reads.push_back(read.micros);
        resident.push_back(load.residentBytes);
        state.SetIterationTime(load.micros / 1e6);
    }
    const double fields = static_cast<double>(records) * kFields;
    state.counters["load_ms"] = scaleMedian(loads) / 1e3;
    state.counters["bare_read_ms"] = scaleMedian(reads) / 1e3;
    state.counters["load_ratio"] = scaleMedian(loads) / scaleMedian(reads);
    state.counters["load_limit"] = kLoadLimit;
    state.counters["resident_MB"] = scaleMedian(resident) / 1e6;
    state.counters["json_MB"] = static_cast<double>(store.jsonBytes) / 1e6;
    state.counters["memory_ratio"] = scaleMedian(resident) / static_cast<double>(store.jsonBytes);
    state.counters["memory_limit"] = kMemoryLimit;
    state.counters["bytes/field"] = scaleMedian(resident) / fields;
    state.counters["json_bytes/field"] = static_cast<double>(store.jsonBytes) / fields;
    state.counters["load_ns/field"] = scaleMedian(loads) * 1e3 / fields;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kScaleChildFlag) == 0) return runScaleChild(argv[2], QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], kMakeFlag) == 0) {
        const ScaleStore store = makeScaleStore(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
        std::printf("%lld bytes of JSON\n", static_cast<long long>(store.jsonBytes));
        return 0;
    }
    bool million = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--million") == 0) million = true;
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::RegisterBenchmark("BM_StoreScaleLoad", BM_StoreScaleLoad)
        ->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    if (million)
        benchmark::RegisterBenchmark("BM_StoreScaleLoad", BM_StoreScaleLoad)
            ->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
