// The record store at company scale, each figure beside the one it is held against, both
// measured in the same run:
//  - cold load of 100 000 records in a fresh process, beside a bare SQLite read of the same
//    rows in another fresh process (limit 1.5), on one core and on every core, wall and CPU
//    time; beside also the bare read copying each row's id and fields into fresh memory (the
//    least a store that holds every record in memory does), and a bare read of the same
//    records in the JSON form older versions kept (a file of the records' JSON size read at
//    the speed of the disk cache);
//  - resident memory the loaded store adds to the process, beside the bytes of the records'
//    JSON (limit 1.0), once loaded and once every record has been read;
//  - records of 40 fields, and records of 12 fields shaped like the program's own;
//  - with --million, the same at 1 000 000 records of 40 fields, to show that time and memory
//    grow in proportion (its files are built in the benchmark's temporary folder, which takes
//    a few minutes).
// The first synchronisation beside the server's serving is sync_bench's figure. Both sides
// read the file from the operating system's cache; the store is loaded as the program closed
// it, from the copy of its records it keeps beside its file.
// "--store-scale-make N PATH" only writes a store of N records of 40 fields to PATH ("program"
// after it: of the program's 12), to profile a load of it with "--store-scale-child load PATH all".
#include "bench_support.h"
#include "model/hlc.h"
#include "services/repo.h"
#include "services/store/sqlite.h"
#include "services/store/store_file.h"
#include "sync/record_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

constexpr double kLoadLimit = 1.5;
constexpr double kMemoryLimit = 1.0;
const char* const kScaleTypes[] = {"duty", "leg", "roster", "logEntry", "tasking", "chatMessage", "formData", "trip"};

enum class Shape { wide, program };

QTemporaryDir& scaleDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Fields written together share a stamp, as a patch writes them.
QString stampOf(int record, int patch)
{
    static const QString nodes[] = {QStringLiteral("k2f8d0a9qz"), QStringLiteral("p0w3n8c1xa"), QStringLiteral("seed")};
    return Hlc{1714548600000 + record * 10 + patch, patch, nodes[(record + patch) % 3]}.pack();
}

// 40 fields: short and longer texts, whole and real numbers, flags, dates, a list and a map,
// stamps of a few devices, a few dozen authors.
SyncRecord wideRecord(int r)
{
    SyncRecord record(QStringLiteral("rec-%1").arg(r, 7, 10, QChar('0')), QString::fromLatin1(kScaleTypes[r % 8]), r + 1);
    for (int f = 0; f < 40; ++f) {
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
        record.setField(QStringLiteral("field.%1").arg(f),
                        FieldValue{value, stampOf(r, f / 10), QStringLiteral("user-%1").arg(r % 40, 3, 10, QChar('0'))});
    }
    return record;
}

// 12 fields as the program's duties, legs and rosters hold them: ids of other records, dates
// and times, a state, minutes, a flag, a name, a crew list, a place; written by two patches.
SyncRecord programRecord(int r)
{
    static const char* const types[] = {"duty", "leg", "roster", "logEntry", "chatMessage", "tasking"};
    static const char* const names[] = {"Anna Rossi", "Bert Keller", "Chiara Bianchi", "Dario Esposito"};
    static const char* const places[] = {"LIBF", "LIRZ", "LIMJ", "LSZH"};
    const QString day = QStringLiteral("2024-%1-%2").arg(1 + r % 12, 2, 10, QChar('0')).arg(1 + r % 28, 2, 10, QChar('0'));
    SyncRecord record(QStringLiteral("%1:act-%2:%3:%4").arg(QLatin1String(types[r % 6])).arg(r % 12).arg(day).arg(r),
                      QString::fromLatin1(types[r % 6]), r + 1);
    const auto set = [&](const char* key, Json value, int patch) {
        record.setField(QString::fromLatin1(key),
                        FieldValue{std::move(value), stampOf(r, patch), QStringLiteral("u-%1").arg((r + patch) % 60, 3, 10, QChar('0'))});
    };
    set("date", toJson(day), 0);
    set("activityId", toJson(QStringLiteral("act-%1").arg(r % 12)), 0);
    set("userId", toJson(QStringLiteral("u-%1").arg(r % 60, 3, 10, QChar('0'))), 0);
    set("status", r % 3 ? "planned" : "done", 0);
    set("startAt", toJson(day + QStringLiteral("T07:%1:00.000Z").arg(r % 60, 2, 10, QChar('0'))), 0);
    set("endAt", toJson(day + QStringLiteral("T15:%1:00.000Z").arg(r % 60, 2, 10, QChar('0'))), 0);
    set("minutes", 30 + r % 400, 0);
    set("night", r % 5 == 0, 0);
    set("name", names[r % 4], 1);
    set("crew", JsonArray{toJson(QStringLiteral("u-%1").arg(r % 60, 3, 10, QChar('0'))), "u-007"}, 1);
    set("place", JsonObject{{"icao", places[r % 4]}, {"elevation", 120 + r % 900}}, 1);
    set("note", r % 3 == 0 ? toJson(QStringLiteral("Call the base before leaving, item %1").arg(r)) : Json(""), 1);
    return record;
}

// A store of that many records: its path, and the bytes of the records' JSON. The program's
// packed form, each row with its checksum and the file with the clock the program saves with
// every change, or the JSON text older versions wrote.
struct ScaleStore {
    QString path;
    std::int64_t jsonBytes = 0;
    int records = 0;
};

ScaleStore makeScaleStore(int records, Shape shape, bool json, const QString& path)
{
    ScaleStore store{path, 0, records};
    {
        Sqlite::Database db = StoreFile::open(store.path);
        Sqlite::Transaction tx(db);
        Sqlite::Statement insert = db.prepare("INSERT INTO records (id, type, seq, data, sum) VALUES (?1, ?2, ?3, ?4, ?5)");
        for (int r = 0; r < records; ++r) {
            const SyncRecord record = shape == Shape::wide ? wideRecord(r) : programRecord(r);
            const QByteArray text = RecordText::encode(record);
            store.jsonBytes += static_cast<std::int64_t>(text.size());
            insert.bind(1, record.id).bind(2, record.type).bind(3, record.seq);
            if (json) {
                insert.bindText(4, text).bind(5, nullptr);
            } else {
                const QByteArray packed = record.packedFields();
                insert.bindBlob(4, packed).bind(5, StoreFile::sumOf(toStdView(packed)));
            }
            insert.run();
        }
        if (!json) {
            const QByteArray clock = JsonText::serialize(toJson(Hlc{QDateTime::currentMSecsSinceEpoch(), 0, QStringLiteral("seed")}.pack()));
            db.prepare("INSERT INTO meta (key, value) VALUES ('clock', ?1)").bindText(1, clock).run();
        }
        tx.commit();
    }
    // As the program leaves a store it closes: with the copy of its records the next start
    // reads (the JSON form is a store of an older version, which has none).
    if (!json) {
        const Repo closing(RepoOptions{.path = path, .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
    }
    return store;
}

const ScaleStore& scaleStore(int records, Shape shape, bool json)
{
    static std::map<std::tuple<int, Shape, bool>, ScaleStore> made;
    const auto key = std::make_tuple(records, shape, json);
    if (const auto found = made.find(key); found != made.end()) return found->second;
    const QString path = scaleDir().filePath(QStringLiteral("store-%1-%2-%3.db")
                                                 .arg(records)
                                                 .arg(shape == Shape::wide ? "wide" : "program")
                                                 .arg(json ? "json" : "packed"));
    return made.emplace(key, makeScaleStore(records, shape, json, path)).first->second;
}

constexpr const char* kScaleChildFlag = "--store-scale-child";
// Writes a store of that many records to the path and stops: for profiling the child's load.
constexpr const char* kMakeFlag = "--store-scale-make";

// What a fresh process measured: the work's wall and CPU time and the resident bytes it added;
// for a load, also the time to read every record and the resident bytes then.
struct ChildFigures {
    double micros = -1;
    double cpuMicros = 0;
    double residentBytes = 0;
    double readAllMicros = 0;
    double residentAfterReadAll = 0;
};

// "load": opens the store; "raw": the bare read of its rows; "copy": the bare read, copying each
// row's id and fields into memory. cores "1" keeps the process on
// the core it started on.
int runScaleChild(const char* what, const QString& path, const char* cores)
{
    if (std::strcmp(cores, "1") == 0) BenchSupport::keepOnThisCore();
    const std::int64_t before = BenchSupport::residentBytes();
    const std::int64_t cpuBefore = BenchSupport::cpuMicros();
    QElapsedTimer timer;
    timer.start();
    std::size_t seen = 0;
    if (std::strcmp(what, "load") == 0) {
        Repo repo(RepoOptions{.path = path, .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
        const qint64 micros = timer.nsecsElapsed() / 1000;
        const std::int64_t cpu = BenchSupport::cpuMicros() - cpuBefore;
        const std::int64_t added = BenchSupport::residentBytes() - before;
        timer.restart();
        for (const char* type : {"duty", "leg", "roster", "logEntry", "tasking", "chatMessage", "formData", "trip"})
            for (const SyncRecord* record : repo.ofType(QString::fromLatin1(type))) seen += record->fields().size();
        const qint64 readAll = timer.nsecsElapsed() / 1000;
        // Closing is not part of the load.
        std::printf("%lld %lld %lld %lld %lld %zu\n", static_cast<long long>(micros), static_cast<long long>(cpu),
                    static_cast<long long>(added), static_cast<long long>(readAll),
                    static_cast<long long>(BenchSupport::residentBytes() - before), seen);
        std::fflush(stdout);
        return 0;
    }
    Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
    Sqlite::Statement rows = db.prepare("SELECT id, type, seq, data FROM records ORDER BY pos");
    // "copy": each row's bytes are copied into memory of the process's own as well, one after
    // the other in fresh pages, as a store that holds every record in memory must at least.
    const bool copy = std::strcmp(what, "copy") == 0;
    std::vector<std::unique_ptr<char[]>> held;
    std::size_t room = 0;
    char* at = nullptr;
    const auto keep = [&](std::string_view bytes) {
        if (bytes.size() > room) {
            room = std::max<std::size_t>(bytes.size(), std::size_t{1} << 20);
            held.push_back(std::make_unique_for_overwrite<char[]>(room));
            at = held.back().get();
        }
        std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
        room -= bytes.size();
    };
    while (rows.step()) {
        const std::string_view id = rows.columnView(0);
        const std::string_view type = rows.columnView(1);
        const std::string_view data = rows.isBlob(3) ? rows.blobView(3) : rows.columnView(3);
        seen += id.size() + type.size() + data.size() + static_cast<std::size_t>(rows.columnInt(2));
        if (copy) {
            keep(id);
            keep(data);
        }
    }
    std::printf("%lld %lld 0 0 0 %zu\n", static_cast<long long>(timer.nsecsElapsed() / 1000),
                static_cast<long long>(BenchSupport::cpuMicros() - cpuBefore), seen);
    return 0;
}

ChildFigures inScaleChild(const char* what, const QString& path, bool oneCore)
{
    const QList<QByteArray> parts =
        BenchSupport::childWords({QString::fromLatin1(kScaleChildFlag), QString::fromLatin1(what), path, oneCore ? "1" : "all"}, 6, 1800000, what);
    bool ok = false;
    ChildFigures out;
    out.micros = parts.value(0).toDouble(&ok);
    if (!ok) return {};
    out.cpuMicros = parts.value(1).toDouble();
    out.residentBytes = parts.value(2).toDouble();
    out.readAllMicros = parts.value(3).toDouble();
    out.residentAfterReadAll = parts.value(4).toDouble();
    return out;
}

// Each repetition loads the store in a new process and reads its rows bare in another, and
// the same records' JSON form bare in a third.
void BM_StoreScaleLoad(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const Shape shape = state.range(1) == 0 ? Shape::wide : Shape::program;
    const bool oneCore = state.range(2) == 1;
    const ScaleStore& store = scaleStore(records, shape, false);
    const ScaleStore& json = scaleStore(records, shape, true);
    std::vector<double> loads, loadCpus, reads, copies, jsonReads, resident, readAlls, residentAll;
    for (auto _ : state) {
        const ChildFigures load = inScaleChild("load", store.path, oneCore);
        const ChildFigures read = inScaleChild("raw", store.path, oneCore);
        const ChildFigures copied = inScaleChild("copy", store.path, oneCore);
        const ChildFigures jsonRead = inScaleChild("raw", json.path, oneCore);
        if (load.micros < 0 || read.micros < 0 || copied.micros < 0 || jsonRead.micros < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        loads.push_back(load.micros);
        loadCpus.push_back(load.cpuMicros);
        reads.push_back(read.micros);
        copies.push_back(copied.micros);
        jsonReads.push_back(jsonRead.micros);
        resident.push_back(load.residentBytes);
        readAlls.push_back(load.readAllMicros);
        residentAll.push_back(load.residentAfterReadAll);
        state.SetIterationTime(load.micros / 1e6);
    }
    const double load = BenchSupport::median(loads);
    const double jsonBytes = static_cast<double>(store.jsonBytes);
    state.counters["load_ms"] = load / 1e3;
    state.counters["load_cpu_ms"] = BenchSupport::median(loadCpus) / 1e3;
    state.counters["bare_read_ms"] = BenchSupport::median(reads) / 1e3;
    state.counters["load/read"] = load / BenchSupport::median(reads);
    state.counters["load_limit"] = kLoadLimit;
    state.counters["read_copy_ms"] = BenchSupport::median(copies) / 1e3;
    state.counters["load/read_copy"] = load / BenchSupport::median(copies);
    state.counters["json_read_ms"] = BenchSupport::median(jsonReads) / 1e3;
    state.counters["load/json_read"] = load / BenchSupport::median(jsonReads);
    state.counters["load_us/record"] = load / records;
    state.counters["json_MB"] = jsonBytes / 1e6;
    state.counters["resident_MB"] = BenchSupport::median(resident) / 1e6;
    state.counters["memory/json"] = BenchSupport::median(resident) / jsonBytes;
    state.counters["memory_limit"] = kMemoryLimit;
    state.counters["read_all_ms"] = BenchSupport::median(readAlls) / 1e3;
    state.counters["memory/json_all_read"] = BenchSupport::median(residentAll) / jsonBytes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], kScaleChildFlag) == 0)
        return runScaleChild(argv[2], QString::fromLocal8Bit(argv[3]), argv[4]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], kMakeFlag) == 0) {
        const Shape shape = argc == 5 && std::strcmp(argv[4], "program") == 0 ? Shape::program : Shape::wide;
        const ScaleStore store = makeScaleStore(std::atoi(argv[2]), shape, false, QString::fromLocal8Bit(argv[3]));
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
    // records, shape (0: 40 fields, 1: the program's 12), one core
    benchmark::RegisterBenchmark("BM_StoreScaleLoad", BM_StoreScaleLoad)
        ->ArgNames({"records", "program_shape", "one_core"})
        ->ArgsProduct({{100000}, {0, 1}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();
    if (million)
        benchmark::RegisterBenchmark("BM_StoreScaleLoad", BM_StoreScaleLoad)
            ->ArgNames({"records", "program_shape", "one_core"})
            ->ArgsProduct({{1000000}, {0}, {0, 1}})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
