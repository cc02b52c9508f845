// A first synchronisation from the stand-in server, of 50 000 records shaped like the
// company's and of the large demo company's records for its creator, who receives them all
// (large_demo.h), each figure beside the reference it is held against, all measured in the
// same run:
//  - the bare read: the same rows read from the server's database with the server's own query
//    for whole records (the columns a first synchronisation's answer carries), in the same
//    rounds of "maxSyncAnswer" records, touching nothing else;
//  - the transfer: the server serving those rounds over loopback to a bare HTTP client that
//    only finds each answer's "seq" and "more" as the answer streams in (no parse of the
//    records, nothing kept but its end; gzip inflated by igzip), held against the
//    bare read (limit 2); beside it the CPU time of the server's threads alone (the answers
//    and their sending), the rest being the bare client's receiving;
//  - the server's own time: the CPU time of its threads while serving the transfer, apart from
//    the bare client's receiving, held against the CPU time of the bare read, and against the
//    bare read and a bare send together;
//  - the bare send: the answers' bytes as they travel sent over loopback as the server sends
//    them (a piece a write, no delay, from memory in the cache) to a thread that reads them as
//    the bare client does and drops them, the CPU time of the sending thread alone: the least
//    the kernel costs the sending side, under any server's own time;
//  - the bare write: the same rows as the program's store ends up holding them (fields packed,
//    with their checksum, made untimed) written into a new file of the store's own (its schema
//    and settings) as plain inserts, one transaction per round, and all in one transaction (the
//    least a write of them costs, held to the limit);
//  - the program's first synchronisation into an empty store (session, rounds, merging, the
//    store on disk), held against the bare read, against the transfer, against the two
//    together (what reading the rows and carrying them over loopback cost before the program
//    does anything with them), and against the transfer and each bare write together (limit 2).
// Each without compression and with the encodings the program's HTTP stack asks for, on every core,
// on three and on one (every thread of the process on the core it started on, and on the next two
// it may use). Wall and CPU time of the process; the ratios are those of the medians. A compressed
// run's later rounds take the gzip blocks the server kept from its first, as a server answering a
// role's devices does; its first round, with none kept, is given on its own ("cold"). Beside the
// compressed runs, untimed: the size of the gzip answers as they travel, and of the same answers at
// zlib's level 1 in one pass, the size the server's compression is held against.
#include "bare_client.h"
#include "bench_support.h"
#include "http/answer_pieces.h"
#include "http/kept_blocks.h"
#include "large_demo.h"
#include "model/hlc.h"
#include "model/packed_fields.h"
#include "server.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/store/sqlite.h"
#include "services/store/store_file.h"
#include "services/sync_service.h"
#include "store/record_store.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <QCoroTask>

#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRecords = 50'000;
constexpr double kServeLimit = 2.0;
// The first synchronisation against the transfer and a bare write of the same rows together.
constexpr double kSyncLimit = 2.0;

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
    std::unique_ptr<DevServer::Server> owned;
    DevServer::Server* server = nullptr;
    QString address;
    std::size_t answerSize = 0;
    std::int64_t jsonBytes = 0;
    // The records the program's store should hold once synchronised, by type.
    std::map<QString, std::int64_t> expected;
    // A one-time sign-in link of the user who synchronises, made anew for each sign-in.
    std::function<std::string()> link;
};

// One server for the whole program, filled once with records shaped like the company's.
Seeded& seeded()
{
    static Seeded s = [] {
        Seeded out;
        DevServer::ServerOptions options;
        options.passwordCost = DevServer::Secrets::PasswordCost::minimum();
        out.answerSize = options.maxSyncAnswer;
        out.owned = std::make_unique<DevServer::Server>(std::move(options), out.clock);
        out.server = out.owned.get();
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
            out.jsonBytes += static_cast<std::int64_t>(JsonText::serializeStd(record.toJson()).size());
            DevServer::RecordStore::save(db, record, "u-seed", now);
        }
        // A manager: the logbooks and chats among the records reach her, through the read filters.
        const std::string userStamp = Hlc{now, 0, QStringLiteral("seed")}.pack().toStdString();
        DevServer::StoredRecord user{"u-bench", "user", DevServer::RecordStore::takeSeq(db),
                                     JsonObject{{"username", JsonObject{{"v", "bench"}, {"t", userStamp}}},
                                                {"roles", JsonObject{{"v", JsonArray{"management"}}, {"t", userStamp}}}}};
        DevServer::RecordStore::save(db, user, "u-seed", now);
        out.server->accounts().addAccount(db, "u-bench", "bench", {}, std::string("bench-password"));
        tx.commit();
        for (const char* type : kTypes) out.expected[QString::fromLatin1(type)] = kRecords / 8;
        out.link = [server = out.server] { return server->signInLink("u-bench"); };
        return out;
    }();
    return s;
}

// The large demo company's server, its creator synchronising.
Seeded& largeCompany()
{
    static Seeded s = [] {
        Seeded out;
        out.server = &DemoBench::listening();
        out.answerSize = DevServer::ServerOptions{}.maxSyncAnswer;
        out.address = QString::fromStdString(out.server->address());
        for (const SyncRecord& record : DemoBench::large().records) {
            out.jsonBytes += static_cast<std::int64_t>(JsonText::serializeStd(record.toJson()).size());
            if (record.type == QLatin1String("roster") || record.type == QLatin1String("duty") || record.type == QLatin1String("leg"))
                ++out.expected[record.type];
        }
        out.link = [server = out.server, user = DemoBench::userId("ada.creator").toStdString()] { return server->signInLink(user); };
        return out;
    }();
    return s;
}

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// Wall and CPU seconds of one run; otherCpu is that of the threads other than the calling one
// (the server's, when the calling thread is its client).
struct Timed {
    double wall = -1;
    double cpu = -1;
    double otherCpu = -1;
};

template <typename Run>
Timed timed(Run&& run)
{
    const double cpuBefore = processCpuSeconds();
    const double ownBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto started = std::chrono::steady_clock::now();
    if (!run()) return {};
    const double cpu = processCpuSeconds() - cpuBefore;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), cpu,
            cpu - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ownBefore)};
}

// The core this thread runs on and the next ones it may use after it, `count` in all (fewer
// when it may use fewer).
std::vector<int> coresFromHere(int count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    const int here = sched_getcpu();
    std::vector<int> cores{here};
    for (int step = 1; step < CPU_SETSIZE && static_cast<int>(cores.size()) < count; ++step)
        if (const int c = (here + step) % CPU_SETSIZE; CPU_ISSET(c, &allowed)) cores.push_back(c);
    return cores;
}

// Puts every thread of the process on the given cores (all of them when empty); threads made
// later take the setting of the thread that makes them.
void useCores(const std::vector<int>& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (cores.empty())
        for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &set);
    else
        for (const int c : cores) CPU_SET(c, &set);
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) sched_setaffinity(task.toInt(), sizeof set, &set);
}

// The same rows the server answers, read bare with its own query and in its rounds.
bool bareRead(Seeded& s, std::size_t& seen)
{
    auto db = s.server->database().lock();
    std::int64_t since = 0;
    for (bool more = true; more;) {
        auto rows = db.prepare("SELECT id, type, seq, fields FROM records WHERE seq > ? ORDER BY seq LIMIT ?");
        rows.bind(1, since).bind(2, static_cast<std::int64_t>(s.answerSize + 1));
        std::size_t count = 0;
        more = false;
        while (rows.step()) {
            if (++count > s.answerSize) {
                more = true;
                break;
            }
            seen += rows.view(0).size() + rows.view(1).size() + rows.view(3).size();
            since = rows.integer(2);
        }
    }
    return seen > 0;
}

// Sends the bytes over loopback on a thread of its own, in writes of a piece with no delay, to
// this thread, which reads them as the bare client does (4 KiB at a time) and drops them.
bool bareSend(std::size_t bytes)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    const bool listens = listening >= 0 && bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                         listen(listening, 1) == 0 &&
                         getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    const int reader = listens ? socket(AF_INET, SOCK_STREAM, 0) : -1;
    const bool connected = reader >= 0 && connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int writer = connected ? accept(listening, nullptr, nullptr) : -1;
    if (listening >= 0) close(listening);
    if (writer < 0) {
        if (reader >= 0) close(reader);
        return false;
    }
    const int on = 1;
    setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bool sent = true;
    std::thread sender([&] {
        const std::string piece(DevServer::AnswerPieces::pieceBytes, 'x');
        for (std::size_t left = bytes; left > 0 && sent;) {
            const std::size_t n = std::min(left, piece.size());
            for (std::size_t at = 0; at < n && sent;) {
                const ssize_t written = send(writer, piece.data() + at, n - at, MSG_NOSIGNAL);
                sent = written > 0;
                if (sent) at += static_cast<std::size_t>(written);
            }
            left -= n;
        }
        shutdown(writer, SHUT_WR);
    });
    std::vector<char> buffer(4096);
    std::size_t received = 0;
    for (ssize_t n; (n = read(reader, buffer.data(), buffer.size())) > 0;) received += static_cast<std::size_t>(n);
    sender.join();
    close(writer);
    close(reader);
    return sent && received == bytes;
}

// The rows the program's store ends up with, made untimed for the bare write: the server's
// rows with their fields in the store's packed form and its checksum.
struct BareRow {
    std::string id;
    std::string type;
    std::int64_t seq = 0;
    QByteArray data;
    std::int64_t sum = 0;
};

std::vector<BareRow> bareRows(Seeded& s)
{
    std::vector<BareRow> out;
    auto db = s.server->database().lock();
    auto rows = db.prepare("SELECT id, type, seq, fields FROM records ORDER BY seq");
    std::string error;
    while (rows.step()) {
        const Json fields = JsonText::parse(rows.view(3));
        std::optional<QByteArray> packed;
        if (const JsonObject* object = fields.if_object()) packed = PackedFields::encodeJson(*object, error, true);
        if (!packed) return {};
        const std::int64_t sum = StoreFile::sumOf(toStdView(*packed));
        out.push_back({std::string(rows.view(0)), std::string(rows.view(1)), rows.integer(2), std::move(*packed), sum});
    }
    return out;
}

// Those rows written into a new file of the store's own (its schema and settings), one
// transaction per round of the server's answers, as plain inserts.
bool bareWrite(const std::vector<BareRow>& rows, std::size_t answerSize)
{
    QTemporaryDir dir;
    Sqlite::Database db = StoreFile::open(dir.filePath("bare.db"));
    Sqlite::Statement insert = db.prepare("INSERT INTO records (id, type, seq, data, sum) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (std::size_t from = 0; from < rows.size(); from += answerSize) {
        Sqlite::Transaction tx(db);
        for (std::size_t i = from; i < std::min(rows.size(), from + answerSize); ++i) {
            insert.bind(1, rows[i].id).bind(2, rows[i].type).bind(3, rows[i].seq).bindBlob(4, rows[i].data).bind(5, rows[i].sum);
            insert.run();
        }
        tx.commit();
    }
    return !rows.empty();
}

// The size of the text at zlib's level 1, raw deflate in one pass.
std::size_t zlibLevel1Size(const std::string& text)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const bool fine = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    const std::size_t size = out.size() - stream.avail_out;
    deflateEnd(&stream);
    return fine ? size : 0;
}

// Every round of the first synchronisation once more, untimed: the bytes of the answers as sent
// in gzip, and what zlib's level 1 makes of the same answers (with the gzip header and trailer).
bool gzipSizes(int port, const httplib::Headers& headers, std::size_t& gzipBytes, std::size_t& zlibBytes)
{
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(120);
    http.set_decompress(false);
    httplib::Headers plain = headers;
    plain.erase("accept-encoding");
    plain.emplace("accept-encoding", "identity");
    std::int64_t seq = 0;
    for (bool more = true; more;) {
        const std::string request = R"({"seq":)" + std::to_string(seq) + R"(,"patches":[]})";
        const auto text = http.Post("/api/sync", plain, request, "application/json");
        const auto packed = http.Post("/api/sync", headers, request, "application/json");
        if (!text || text->status != 200 || !packed || packed->status != 200) return false;
        gzipBytes += packed->body.size();
        // A small answer (the last round's) goes as it is either way.
        const bool gzip = packed->get_header_value("Content-Encoding") == "gzip";
        zlibBytes += gzip ? zlibLevel1Size(text->body) + 18 : text->body.size();
        seq = BareClient::lastNumber(text->body, R"(,"seq":)");
        more = text->body.rfind(R"(,"more":true,)") != std::string::npos;
    }
    return true;
}

// The program's first synchronisation into an empty store.
bool firstSync(const Seeded& s, const std::shared_ptr<QNetworkAccessManager>& network, Timed& time,
               std::string& problem)
{
    QTemporaryDir dir;
    MemorySecretStore secrets;
    auto repo = std::make_unique<Repo>(RepoOptions{.path = dir.filePath("brenvalda_ops.db")});
    auto session = std::make_unique<Session>(*repo, SessionOptions{.secrets = &secrets, .network = network});
    QCoro::waitFor(session->signInWithLink(QString::fromStdString(s.link())));
    auto sync = std::make_unique<SyncService>(*repo, *session);

    time = timed([&] {
        QCoro::waitFor(sync->syncNow());
        repo->flush();
        return true;
    });
    if (sync->state() != SyncState::idle) problem = sync->label().toStdString();
    for (const auto& [type, count] : s.expected)
        if (repo->ofType(type).size() != count) problem = "not every record arrived";
    return problem.empty();
}

void BM_FirstSync(benchmark::State& state)
{
    Seeded& s = state.range(2) == 1 ? largeCompany() : seeded();
    const bool compressed = state.range(0) == 1;
    // 0 for every core.
    const int cores = static_cast<int>(state.range(1));
    useCores(cores > 0 ? coresFromHere(cores) : std::vector<int>{});
    const std::shared_ptr<QNetworkAccessManager> network =
        compressed ? std::make_shared<QNetworkAccessManager>() : std::make_shared<UncompressedNetwork>();

    httplib::Client http("127.0.0.1", s.server->port());
    http.set_read_timeout(120);
    // The bare client inflates gzip itself.
    http.set_decompress(false);
    const std::string token = BareClient::signInWithLink(http, s.link());
    if (token.empty()) {
        state.SkipWithError("sign-in failed");
        useCores({});
        return;
    }
    httplib::Headers headers{{"authorization", "Bearer " + token}};
    // What the program's HTTP stack offers; the bare client decodes what comes back.
    headers.emplace("accept-encoding", compressed ? "zstd, br, gzip, deflate" : "identity");

    std::vector<double> reads, readCpus, writes, writesAtOnce, writeCpus, serves, serveCpus, serverCpus, sendCpus, syncs, syncCpus;
    const std::vector<BareRow> rows = bareRows(s);
    // The first round of a compressed run finds no gzip block kept from an earlier answer.
    if (compressed) DevServer::KeptBlocks::shared().clear();
    std::size_t wireBytes = 0;
    for (auto _ : state) {
        std::string problem;
        std::size_t seen = 0;
        const Timed read = timed([&] { return bareRead(s, seen); });
        const Timed written = timed([&] { return bareWrite(rows, s.answerSize); });
        const Timed writtenAtOnce = timed([&] { return bareWrite(rows, rows.size()); });
        wireBytes = 0;
        const Timed served = timed([&] { return BareClient::transfer(http, headers, wireBytes, problem); });
        const Timed sent = served.wall < 0 ? Timed{} : timed([&] { return bareSend(wireBytes); });
        Timed synced;
        if (read.wall < 0 || written.wall < 0 || writtenAtOnce.wall < 0 || served.wall < 0 || sent.wall < 0 ||
            !firstSync(s, network, synced, problem)) {
            state.SkipWithError(problem.empty() ? "the bare read failed" : problem.c_str());
            useCores({});
            return;
        }
        reads.push_back(read.wall);
        writes.push_back(written.wall);
        writesAtOnce.push_back(writtenAtOnce.wall);
        writeCpus.push_back(writtenAtOnce.cpu);
        readCpus.push_back(read.cpu);
        serves.push_back(served.wall);
        serveCpus.push_back(served.cpu);
        serverCpus.push_back(served.otherCpu);
        sendCpus.push_back(sent.otherCpu);
        syncs.push_back(synced.wall);
        syncCpus.push_back(synced.cpu);
        state.SetIterationTime(synced.wall);
    }
    std::size_t gzipBytes = 0;
    std::size_t zlibBytes = 0;
    if (compressed && !gzipSizes(s.server->port(), headers, gzipBytes, zlibBytes)) {
        state.SkipWithError("the gzip answers could not be measured");
        useCores({});
        return;
    }
    useCores({});
    const double read = BenchSupport::median(reads);
    const double serve = BenchSupport::median(serves);
    const double sync = BenchSupport::median(syncs);
    state.counters["bare_read_ms"] = read * 1e3;
    state.counters["transfer_ms"] = serve * 1e3;
    state.counters["sync_ms"] = sync * 1e3;
    state.counters["transfer/read"] = serve / read;
    state.counters["transfer/read_cpu"] = BenchSupport::median(serveCpus) / BenchSupport::median(readCpus);
    state.counters["server_cpu_ms"] = BenchSupport::median(serverCpus) * 1e3;
    state.counters["server_cpu/read_cpu"] = BenchSupport::median(serverCpus) / BenchSupport::median(readCpus);
    state.counters["bare_send_cpu_ms"] = BenchSupport::median(sendCpus) * 1e3;
    state.counters["server_cpu/(read+send)_cpu"] =
        BenchSupport::median(serverCpus) / (BenchSupport::median(readCpus) + BenchSupport::median(sendCpus));
    state.counters["transfer_limit"] = kServeLimit;
    if (compressed) {
        state.counters["cold_transfer/read"] = serves.front() / reads.front();
        state.counters["cold_server_cpu/read_cpu"] = serverCpus.front() / readCpus.front();
    }
    state.counters["sync/read"] = sync / read;
    state.counters["sync/transfer"] = sync / serve;
    state.counters["sync/(read+transfer)"] = sync / (read + serve);
    const double write = BenchSupport::median(writes);
    const double writeAtOnce = BenchSupport::median(writesAtOnce);
    state.counters["bare_write_ms"] = write * 1e3;
    state.counters["bare_write_at_once_ms"] = writeAtOnce * 1e3;
    // The rest of its wall time is the disk's.
    state.counters["bare_write_at_once_cpu_ms"] = BenchSupport::median(writeCpus) * 1e3;
    state.counters["sync/(transfer+write)"] = sync / (serve + write);
    state.counters["sync/(transfer+write_at_once)"] = sync / (serve + writeAtOnce);
    state.counters["sync_limit"] = kSyncLimit;
    BenchSupport::reportLoad(state);
    state.counters["sync_cpu/wall"] = BenchSupport::median(syncCpus) / sync;
    state.counters["answers_MB"] = static_cast<double>(wireBytes) / 1e6;
    state.counters["json_MB"] = static_cast<double>(s.jsonBytes) / 1e6;
    if (compressed) {
        state.counters["gzip_MB"] = static_cast<double>(gzipBytes) / 1e6;
        state.counters["zlib1_MB"] = static_cast<double>(zlibBytes) / 1e6;
    }
}

BENCHMARK(BM_FirstSync)
    ->ArgNames({"compressed", "cores", "large_company"})
    ->ArgsProduct({{0, 1}, {0, 3, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

} // namespace

// The large company's seed draws its people's identity cards, which takes an application with
// fonts: an offscreen one.
int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
