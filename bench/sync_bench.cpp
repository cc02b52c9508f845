// A first synchronisation of 50 000 records from the stand-in server into an empty store
// (session, "/api/sync" rounds over loopback, merging, and the store on disk), beside the
// server's own time to serve the same records to a bare HTTP client that only parses them:
// each once without compression and once with the encodings the program's HTTP stack asks
// for, as the program runs. Each repetition times both, one after the other; the ratio is
// that of the medians, beside its limit.
#include "record_store.h"
#include "server.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "sync/hlc.h"

#include <httplib.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 50'000;

// Asks for uncompressed answers, to show what compression costs on loopback.
class UncompressedNetwork final : public QNetworkAccessManager {
protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkRequest plain(request);
        plain.setRawHeader("Accept-Encoding", "identity");
        return QNetworkAccessManager::createRequest(op, plain, data);
    }
};
const char* const kTypes[] = {"duty", "leg", "roster", "logEntry", "tasking", "chatMessage", "formData", "trip"};

struct Seeded {
    DevServer::SystemClock clock;
    std::unique_ptr<DevServer::Server> server;
    QString address;
};

// One server for the whole program, filled once with records shaped like the company's.
Seeded& seeded()
{
    static Seeded s = [] {
        Seeded out;
        DevServer::ServerOptions options;
        options.passwordCost = DevServer::Secrets::PasswordCost::minimum();
        out.server = std::make_unique<DevServer::Server>(std::move(options), out.clock);
        const int port = out.server->listen("127.0.0.1", 0);
        out.address = QStringLiteral("http://127.0.0.1:%1").arg(port);

        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        auto db = out.server->database().lock();
        DevServer::Transaction tx(db);
        for (int r = 0; r < kRecords; ++r) {
            const std::string stamp = Hlc{now - 3'600'000 + r, 0, QStringLiteral("seed")}.pack().toStdString();
            const auto field = [&stamp](Json value) {
                return JsonObject{{"v", std::move(value)}, {"t", stamp}, {"b", "u-seed"}};
            };
            JsonObject fields;
            fields["name"] = field(toJson(QStringLiteral("Record %1").arg(r)));
            fields["date"] = field("2024-05-01");
            fields["activityId"] = field("act-1");
            fields["count"] = field(r % 17);
            fields["weight"] = field(80.5 + r % 9);
            fields["done"] = field(r % 2 == 0);
            fields["crew.pilot"] = field("u-7");
            fields["crew.hems"] = field("u-9");
            fields["tags"] = field(JsonArray{"a", "b"});
            fields["notes"] = field(toJson(QStringLiteral("Free text that a person typed for record %1").arg(r)));
            DevServer::StoredRecord record{QStringLiteral("rec-%1").arg(r, 6, 10, QLatin1Char('0')).toStdString(),
                                           kTypes[r % 8], DevServer::RecordStore::takeSeq(db), std::move(fields)};
            DevServer::RecordStore::save(db, record, "u-seed", now);
        }
        DevServer::StoredRecord user{"u-bench", "user", DevServer::RecordStore::takeSeq(db),
                                     JsonObject{{"username", JsonObject{{"v", "bench"}, {"t", Hlc{now, 0, QStringLiteral("seed")}.pack().toStdString()}}}}};
        DevServer::RecordStore::save(db, user, "u-seed", now);
        out.server->accounts().addAccount(db, "u-bench", "bench", {}, std::string("bench-password"));
        tx.commit();
        return out;
    }();
    return s;
}

constexpr double kRatioLimit = 2.0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds for the program's first synchronisation into an empty store; negative on failure.
double firstSync(const Seeded& s, const std::shared_ptr<QNetworkAccessManager>& network, std::string& problem)
{
    QTemporaryDir dir;
    MemorySecretStore secrets;
    auto repo = std::make_unique<Repo>(RepoOptions{.path = dir.filePath("brenvalda_ops.db")});
    auto session = std::make_unique<Session>(*repo, SessionOptions{.secrets = &secrets, .network = network});
    QCoro::waitFor(session->signIn(s.address, "bench", "bench-password"));
    auto sync = std::make_unique<SyncService>(*repo, *session);

    const auto started = std::chrono::steady_clock::now();
    QCoro::waitFor(sync->syncNow());
    repo->flush();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (sync->state() != SyncState::idle) problem = sync->label().toStdString();
    std::int64_t records = 0;
    for (const char* type : kTypes) records += repo->ofType(QString::fromLatin1(type)).size();
    if (records != kRecords) problem = "not every record arrived";
    return problem.empty() ? seconds : -1;
}

// Seconds for a bare client to fetch and parse every round of the same synchronisation.
double serveAll(httplib::Client& http, const httplib::Headers& headers, std::string& problem)
{
    const auto started = std::chrono::steady_clock::now();
    std::size_t received = 0;
    std::int64_t seq = 0;
    for (bool more = true; more;) {
        const auto result =
            http.Post("/api/sync", headers, R"({"seq":)" + std::to_string(seq) + R"(,"patches":[]})", "application/json");
        if (!result || result->status != 200) {
            problem = "sync failed";
            return -1;
        }
        const JsonObject answer = JsonText::parse(std::string_view(result->body)).as_object();
        received += answer.at("records").as_array().size();
        seq = answer.at("seq").to_number<std::int64_t>();
        more = answer.at("more").as_bool();
    }
    if (received < static_cast<std::size_t>(kRecords)) problem = "not every record was served";
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void BM_FirstSyncBesideServing(benchmark::State& state)
{
    Seeded& s = seeded();
    const bool compressed = state.range(0) == 1;
    const std::shared_ptr<QNetworkAccessManager> network =
        compressed ? std::make_shared<QNetworkAccessManager>() : std::make_shared<UncompressedNetwork>();

    httplib::Client http("127.0.0.1", s.server->port());
    http.set_read_timeout(120);
    const auto login = http.Post("/api/login", R"({"username":"bench","password":"bench-password"})", "application/json");
    if (!login || login->status != 200) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const std::string token(JsonText::parse(std::string_view(login->body)).at("token").as_string());
    httplib::Headers headers{{"authorization", "Bearer " + token}};
    // What the program's HTTP stack offers; the bare client decodes what comes back.
    headers.emplace("accept-encoding", compressed ? "zstd, br, gzip, deflate" : "identity");

    std::vector<double> syncs;
    std::vector<double> serves;
    for (auto _ : state) {
        std::string problem;
        const double served = serveAll(http, headers, problem);
        const double synced = problem.empty() ? firstSync(s, network, problem) : -1;
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        serves.push_back(served);
        syncs.push_back(synced);
        state.SetIterationTime(synced);
    }
    state.counters["sync_ms"] = median(syncs) * 1e3;
    state.counters["serve_ms"] = median(serves) * 1e3;
    state.counters["ratio"] = median(syncs) / median(serves);
    state.counters["ratio_limit"] = kRatioLimit;
    state.counters["records/s"] = static_cast<double>(kRecords) / median(syncs);
}

BENCHMARK(BM_FirstSyncBesideServing)->ArgName("compressed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
