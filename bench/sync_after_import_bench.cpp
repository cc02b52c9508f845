// The synchronisation after a large logbook import: 20 000 entries wait in the outbox, the
// program posts them in the server's rounds ("maxSyncRecords"), the server takes them and sends
// them back numbered, a page ("maxSyncAnswer") at a time, each answer also acknowledging a round
// of posted entries. What the person feels is the interface thread away from its event loop: the
// figures are the longest pass of the loop while the synchronisation runs (a zero timer notes
// the time between passes, as the tests' stall watch does) and the whole synchronisation's time. Target: every pass under 100 ms.
//
// Beside it, without the server: one answer of the same shape (5 000 acknowledgements and 2 000
// numbered entries of a store that holds the 20 000) applied to the store alone, the store's
// share of a pass.
#include "bench_support.h"
#include "logbook/logbook_import.h"
#include "model/hlc.h"
#include "server.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "store/record_store.h"
#include "util/dates.h"
#include "widget_bench_main.h"
#include "helpers/logbook_export_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 20'000;
constexpr int kAcknowledged = 5'000;
constexpr int kNumbered = 2'000;
const QString kPilot = QStringLiteral("u-pilot");

const LogbookCsvImport& imported()
{
    static const LogbookCsvImport file =
        LogbookCsvImport::parse(LogbookExportText::rows(kEntries), LogCategory::helicopter, QStringLiteral("heli_logbook.csv"), kPilot);
    return file;
}

// Writes every row of the file as the import screen does.
void importInto(Repo& repo)
{
    const LogbookCsvImport& file = imported();
    for (const ImportRow& row : file.rows) {
        FieldChanges fields = row.fields;
        fields.set(QStringLiteral("_deleted"), Json(false));
        repo.patch(QStringLiteral("logEntry"), file.importId(row), fields);
    }
    repo.flush();
}

struct PilotServer {
    DevServer::SystemClock clock;
    std::unique_ptr<DevServer::Server> server;
};

// A server holding only the pilot, for each run afresh: every run posts the same entries anew.
std::unique_ptr<PilotServer> pilotServer()
{
    auto out = std::make_unique<PilotServer>();
    DevServer::ServerOptions options;
    options.passwordCost = DevServer::Secrets::PasswordCost::minimum();
    out->server = std::make_unique<DevServer::Server>(std::move(options), out->clock);
    out->server->listen("127.0.0.1", 0);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    auto db = out->server->database().lock();
    DevServer::Transaction tx(db);
    const std::string stamp = Hlc{now - 60'000, 0, QStringLiteral("seed")}.pack().toStdString();
    DevServer::StoredRecord user{kPilot.toStdString(), "user", DevServer::RecordStore::takeSeq(db),
                                 JsonObject{{"username", JsonObject{{"v", "pilot"}, {"t", stamp}}},
                                            {"roles", JsonObject{{"v", JsonArray{"pilot"}}, {"t", stamp}}}}};
    DevServer::RecordStore::save(db, user, "u-seed", now);
    out->server->accounts().addAccount(db, kPilot.toStdString(), "pilot", {}, std::string("pilot-password"));
    tx.commit();
    return out;
}

// The longest time between two passes of the event loop while it runs.
class PassWatch {
public:
    PassWatch()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.nsecsElapsed());
            since_.start();
            ++passes_;
        });
        since_.start();
        timer_.start();
    }
    double longestMs() const { return double(longest_) / 1e6; }
    int passes() const { return passes_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
    int passes_ = 0;
};

void BM_SyncAfterLargeImport(benchmark::State& state)
{
    std::vector<double> longest, applies, totals;
    int passes = 0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        auto server = pilotServer();
        QTemporaryDir dir;
        MemorySecretStore secrets;
        Repo repo(RepoOptions{.path = dir.filePath(QStringLiteral("brenvalda_ops.db"))});
        Session session(repo, SessionOptions{.secrets = &secrets});
        QCoro::waitFor(session.signInWithLink(QString::fromStdString(server->server->signInLink(kPilot.toStdString()))));
        SyncService sync(repo, session);
        // The store as it was before the import: up to date with the server.
        QCoro::waitFor(sync.syncNow());
        importInto(repo);
        if (repo.outboxCount() < std::size_t(kEntries)) {
            state.SkipWithError("the import did not reach the outbox");
            return;
        }

        std::optional<PassWatch> watch;
        watch.emplace();
        const auto started = std::chrono::steady_clock::now();
        QCoro::waitFor(sync.syncNow());
        repo.flush();
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        longest.push_back(watch->longestMs());
        passes = watch->passes();
        watch.reset();
        rounds = sync.lastRun().rounds;
        totals.push_back(total);
        if (sync.state() != SyncState::idle) {
            state.SkipWithError(sync.label().toStdString().c_str());
            return;
        }
        if (repo.outboxCount() != 0) {
            state.SkipWithError("entries were left in the outbox");
            return;
        }
        state.SetIterationTime(total);
    }
    state.counters["longest_pass_ms"] = BenchSupport::median(longest);
    state.counters["limit_ms"] = 100;
    state.counters["sync_ms"] = BenchSupport::median(totals) * 1e3;
    state.counters["passes"] = passes;
    state.counters["rounds"] = double(rounds);
}

// One answer of the server's shape applied to a store that holds the imported entries.
void BM_ApplyNumberedAnswer(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QTemporaryDir dir;
        Repo repo(RepoOptions{.path = dir.filePath(QStringLiteral("brenvalda_ops.db"))});
        repo.setUser(kPilot);
        importInto(repo);
        SyncApplication answer;
        answer.acknowledged = repo.pendingPatches(kAcknowledged, kPilot);
        std::int64_t seq = 1000;
        for (const SyncRecord& sent : answer.acknowledged) {
            if (answer.records.size() >= std::size_t(kNumbered)) break;
            SyncRecord numbered = repo.get(sent.id)->copy();
            numbered.seq = ++seq;
            answer.records.push_back(std::move(numbered));
        }
        answer.seq = seq;
        QElapsedTimer clock;
        clock.start();
        repo.applySync(std::move(answer));
        QCoreApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        repo.flush();
    }
    state.counters["apply_ms"] = BenchSupport::median(times);
    state.counters["limit_ms"] = 100;
}

BENCHMARK(BM_SyncAfterLargeImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ApplyNumberedAnswer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
