// The record store at start-up and under a burst of edits.
//  - Cold load of 100 000 records of 40 fields, beside a bare SQLite read of the same rows;
//    the ratio shows what decoding and indexing cost on top of reading the file.
//  - 10 000 single-field patches: the time until the listeners ran, and until the changes
//    are on disk.
// Both sides read the file from the operating system's cache.
#include "services/repo.h"
#include "services/store/sqlite.h"
#include "services/store/store_file.h"
#include "sync/record_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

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

std::map<std::string, double> g_seconds;

void BM_RepoColdLoad(benchmark::State& state)
{
    const QString path = storePath();
    for (auto _ : state) {
        auto repo = std::make_unique<Repo>(
            RepoOptions{.path = path, .wall = {}, .blobCacheBytes = BlobCache::kDefaultMaxBytes});
        benchmark::DoNotOptimize(repo->ofType(QStringLiteral("duty")).size());
        state.PauseTiming(); // closing is not part of the load
        repo.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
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

BENCHMARK(BM_RepoColdLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawSqliteRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Patch10kUntilListeners)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Patch10kUntilDurable)->Unit(benchmark::kMillisecond)->Iterations(5);

// Keeps each benchmark's time per iteration for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) g_seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing a store of %d records of %d fields...\n", kRecords, kFields);
    std::fflush(stdout);
    storePath();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto load = g_seconds.find("BM_RepoColdLoad");
    const auto raw = g_seconds.find("BM_RawSqliteRead");
    if (load != g_seconds.end() && raw != g_seconds.end() && raw->second > 0) {
        std::printf("Cold load %.0f ms, bare SQLite read %.0f ms: ratio %.1f\n", load->second * 1e3,
                    raw->second * 1e3, load->second / raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
