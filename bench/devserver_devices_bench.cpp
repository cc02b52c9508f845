// The stand-in server, a program of its own, with the large demo company and 300 devices: each
// device holds its three long polls (comms, alarms, calls), 20 of them synchronise at once (19
// small synchronisations five times a second each, one first synchronisation after another),
// one posts a chat message a second, which wakes the chat waits of everyone, and a probe asks
// for /api/info. Each device comes from a loopback address of its own, as devices do.
//
// Reported: the answer times, median and 99th percentile, of /api/info, of a small and of a
// first synchronisation (the first of them, made by all 20 at once, apart) and of a posted
// message; the server's memory per waiting device, its threads, and the processor time it
// spent; beside them the processor time of a pilot's first synchronisation right after a write
// and with nothing written, held against a bare read of its rows, and the load of the machine.
// The run fails when a device's wait is lost or an answer is not a 200.
// BRENVALDA_DEVSERVER_CPUS (a taskset list, "0-2") keeps the server on those cores.

#include "bare_client.h"
#include "bench_support.h"
#include "demo/demo_company.h"
#include "http/server_clock.h"
#include "server.h"
#include "store/database.h"
#include "store/record_store.h"
#include "store/secrets.h"

#include "comms/comms.h"
#include "model/hlc.h"
#include "model/patch_builder.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QTemporaryDir>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <mutex>
#include <thread>

#ifndef DEVSERVER_PROGRAM
#error "DEVSERVER_PROGRAM names the stand-in server's program"
#endif

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kDevices = 300;
// Must not exceed kDevices: the synchronising devices are picked kDevices / kSyncing apart, here
// 15.
constexpr int kSyncing = 20;
constexpr auto kRun = std::chrono::seconds(20);

// Device i's own loopback address.
std::string addressOf(int device) { return "127.0." + std::to_string(1 + device / 200) + "." + std::to_string(2 + device % 200); }

// Takes the last occurrence, as records earlier in the answer may carry the same key. The 24
// characters copied are enough for a signed 64-bit number, and strtoll stops at the first
// character that is no digit. Gives -1 when the key is absent.
std::int64_t lastNumber(std::string_view text, std::string_view key)
{
    const std::size_t at = text.rfind(key);
    return at == std::string_view::npos ? -1 : std::strtoll(std::string(text.substr(at + key.size(), 24)).c_str(), nullptr, 10);
}

// Returns the whole inflated text or an empty string, never a part of it.
std::string gunzip(const std::string& packed)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {};
    std::string out;
    char buffer[1 << 16];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    // Runs until the stream ends or zlib reports an error. Input that is cut short ends the loop
    // as well: with nothing left to read, inflate makes no progress and returns Z_BUF_ERROR, so
    // the result is empty.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::string();
}

// Answer times of one kind, in milliseconds.
class Times {
public:
    void add(double millis)
    {
        const std::lock_guard lock(mutex_);
        millis_.push_back(millis);
    }
    // Sorts in place and picks by rank: of 50 values, 0.5 gives index 25 and 0.99 gives index 49.
    // The min keeps a fraction of 1 inside the list. With no values the answer is -1, which no
    // measured time can be.
    double at(double fraction)
    {
        const std::lock_guard lock(mutex_);
        if (millis_.empty()) return -1;
        std::sort(millis_.begin(), millis_.end());
        return millis_[std::min(millis_.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(millis_.size())))];
    }
    std::size_t count()
    {
        const std::lock_guard lock(mutex_);
        return millis_.size();
    }

private:
    std::mutex mutex_;
    std::vector<double> millis_;
};

// Shared by the poll handlers, the workers and the benchmark's own thread. It counts all failures
// but keeps the text of the first alone, which the benchmark reads once the other threads are
// joined.
struct Failures {
    std::mutex mutex;
    std::string first;
    std::atomic<int> count{0};
    void add(const std::string& what)
    {
        // The atomic increment lets exactly one caller see 0, so one thread alone writes the text.
        if (count++ == 0) {
            const std::lock_guard lock(mutex);
            first = what;
        }
    }
};

// A connection of one device for requests one at a time, kept open.
class Client {
public:
    // Opens nothing yet: the first request connects, and so does any request after the socket was
    // closed.
    Client(asio::io_context& io, const tcp::endpoint& server, const std::string& from) : socket_(io), server_(server), from_(from) {}

    struct Answer {
        int status = 0;
        std::string body;
    };
    // Blocks until the answer is read, and inflates it when it is gzip. After two failed attempts
    // the status is 0, so a caller that compares it with 200 sees a lost connection as a failure
    // too.
    Answer request(http::verb method, const std::string& target, const std::string& token, const std::string& body = {})
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            beast::error_code error;
            if (!socket_.is_open()) {
                socket_.open(tcp::v4());
                // Binding before connecting sets the source address the server sees; port 0 lets
                // the system choose a free port.
                socket_.bind(tcp::endpoint(asio::ip::make_address(from_), 0));
                socket_.connect(server_, error);
                if (error) {
                    socket_.close();
                    continue;
                }
            }
            http::request<http::string_body> req{method, target, 11};
            req.set(http::field::host, "127.0.0.1");
            req.set(http::field::accept_encoding, "gzip");
            if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
            if (method != http::verb::get) {
                req.set(http::field::content_type, "application/json");
                req.body() = body;
                req.prepare_payload();
            }
            http::write(socket_, req, error);
            http::response_parser<http::string_body> parser;
            // Beast limits a response body to 8 MB by default, which a page of a large
            // synchronisation must not run into.
            parser.body_limit(boost::none);
            if (!error) http::read(socket_, buffer_, parser, error);
            if (error) {
                // A connection the server closed while it was idle: once more on a new one.
                socket_.close();
                continue;
            }
            auto& res = parser.get();
            Answer answer{static_cast<int>(res.result_int()), std::move(res.body())};
            if (res[http::field::content_encoding] == "gzip") answer.body = gunzip(answer.body);
            // The next request finds the socket closed and connects anew, instead of writing to a
            // connection the server is about to end.
            if (!res.keep_alive()) socket_.close();
            return answer;
        }
        return {};
    }

private:
    tcp::socket socket_;
    tcp::endpoint server_;
    std::string from_;
    beast::flat_buffer buffer_;
};

// One long poll of a device, asked again as soon as it is answered, with the cursor it gave.
class Poll : public std::enable_shared_from_this<Poll> {
public:
    // The strand keeps the handlers of one poll from running at the same time, though two threads
    // run the io_context. Create it with make_shared, since the handlers hold the poll through
    // shared_from_this. The failures, the stop flag and the counter are held by reference and must
    // outlive its handlers.
    Poll(asio::io_context& io, tcp::endpoint server, std::string from, std::string path, std::string token, Failures& failures,
         const std::atomic<bool>& stopping, std::atomic<int>& asked)
        : socket_(asio::make_strand(io)), server_(server), from_(std::move(from)), path_(std::move(path)), token_(std::move(token)),
          failures_(failures), stopping_(stopping), asked_(asked)
    {
    }

    // Only queues the connection; the rest happens in handlers once a thread runs the io_context.
    // A poll that fails here or later records it and does not ask again.
    void start()
    {
        beast::error_code error;
        socket_.open(tcp::v4(), error);
        socket_.bind(tcp::endpoint(asio::ip::make_address(from_), 0), error);
        if (error) return failures_.add("bind " + from_ + ": " + error.message());
        socket_.async_connect(server_, [self = shared_from_this()](beast::error_code connected) {
            if (connected) return self->failures_.add("connect: " + connected.message());
            self->ask();
        });
    }

    // Atomic because the handlers count on the io threads while the benchmark sums up on its own.
    std::atomic<int> answers{0};

private:
    // One round: write the request, read the answer, take its cursor and ask again. The next round
    // starts from a handler, so the stack does not grow. Request, response and buffer are members
    // because they must stay alive until the asynchronous operations end.
    void ask()
    {
        request_ = {http::verb::get, path_ + "?after=" + std::to_string(after_) + "&timeout=25", 11};
        request_.set(http::field::host, "127.0.0.1");
        request_.set(http::field::authorization, "Bearer " + token_);
        http::async_write(socket_, request_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->failures_.add("poll write: " + error.message());
            // Counted once per poll, not per request, so that the total equals the number of polls
            // exactly when each has sent its first request.
            if (!self->askedOnce_) {
                self->askedOnce_ = true;
                ++self->asked_;
            }
            // Beast reads into the message it is given, so the previous answer's fields and body
            // are cleared first.
            self->response_ = {};
            http::async_read(self->socket_, self->buffer_, self->response_, [self](beast::error_code read, std::size_t) {
                // Checked before the error: when the benchmark stops the server, the reads still
                // waiting end with errors that are no failures.
                if (self->stopping_) return;
                if (read || self->response_.result_int() != 200)
                    return self->failures_.add(self->path_ + ": " + (read ? read.message() : std::to_string(self->response_.result_int())));
                ++self->answers;
                // An answer without a cursor gives -1, which becomes 0, so the poll then asks from
                // the beginning.
                self->after_ = std::max<std::int64_t>(0, lastNumber(self->response_.body(), "\"seq\":"));
                self->ask();
            });
        });
    }

    tcp::socket socket_;
    tcp::endpoint server_;
    std::string from_;
    std::string path_;
    std::string token_;
    Failures& failures_;
    const std::atomic<bool>& stopping_;
    std::atomic<int>& asked_;
    bool askedOnce_ = false;
    std::int64_t after_ = 0;
    beast::flat_buffer buffer_;
    http::request<http::empty_body> request_;
    http::response<http::string_body> response_;
};

struct ProcessUse {
    std::int64_t residentBytes = 0;
    int threads = 0;
    double cpuMillis = 0;
};

// Reads Linux's /proc, so the process must still be running; the benchmark takes its last figures
// before it terminates the server.
ProcessUse useOf(qint64 pid)
{
    ProcessUse use;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives this figure in kB: 51200 becomes 52428800 bytes.
        if (line.rfind("VmRSS:", 0) == 0) use.residentBytes = std::stoll(line.substr(6)) * 1024;
        if (line.rfind("Threads:", 0) == 0) use.threads = std::stoi(line.substr(8));
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // utime and stime: the 14th and 15th fields, counted after the name's closing parenthesis.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    // The text starts at field 3, so eleven fields are dropped, 3 to 13, and the next two read are
    // 14 and 15.
    for (int i = 3; i < 14; ++i) fields >> skip;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    // The times are in clock ticks. At 100 ticks a second, 250 ticks are 2500 ms, and differences
    // below 10 ms cannot be seen.
    use.cpuMillis = static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return use;
}

// Counts the calling thread alone, so the io threads serving the polls do not add to the bare
// read.
double threadCpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// With no patches this only asks for what changed after seq; the writer adds its message as a
// patch.
std::string syncBody(std::int64_t seq, const JsonArray& patches = {})
{
    JsonObject body;
    body["seq"] = seq;
    body["patches"] = patches;
    return JsonText::serializeStd(body);
}

// A first synchronisation, page by page; false on a refusal.
bool firstSync(Client& client, const std::string& token, std::int64_t& seq)
{
    // Starting at 0 asks for everything. Each page's cursor is sent with the next request, and the
    // last one is left in seq for the caller to go on from.
    seq = 0;
    for (;;) {
        const Client::Answer answer = client.request(http::verb::post, "/api/sync", token, syncBody(seq));
        if (answer.status != 200) return false;
        seq = lastNumber(answer.body, R"("seq":)");
        if (answer.body.find(R"("more":true)") == std::string::npos) return true;
    }
}

// The large demo company in a folder of its own, and a one-time sign-in link for each device
// (the demo users in turn) and for the writer, a pilot.
struct Seeded {
    // The folder is deleted with this object. The company is static, so the folder lasts for the
    // whole run, including the time the server program works on it.
    QTemporaryDir dir;
    std::vector<std::string> links;
    QString writer;
    // The pilot the writer writes to.
    QString reader;
    std::string writerLink;
};

const Seeded& seeded()
{
    // Seeded at the first call and kept, so later calls cost nothing.
    static const std::unique_ptr<Seeded> company = [] {
        auto out = std::make_unique<Seeded>();
        DevServer::SystemClock clock;
        DevServer::ServerOptions options;
        options.dataDir = out->dir.path().toStdString();
        options.passwordCost = DevServer::Secrets::PasswordCost::minimum();
        // This server exists only while the lambda runs. It is gone before the benchmark starts
        // the server program on the same folder.
        DevServer::Server server(std::move(options), clock);
        const std::vector<DevServer::DemoUser> users = DevServer::DemoCompany::seed(server, DevServer::DemoSize::large);
        // Device i gets user i modulo the number of users, so with fewer users than devices
        // several devices share one user, each with its own link.
        for (int i = 0; i < kDevices; ++i) out->links.push_back(server.signInLink(users[static_cast<std::size_t>(i) % users.size()].userId));
        for (const DevServer::DemoUser& user : users)
            if (user.username == "anna.pilot") out->writer = QString::fromStdString(user.userId);
            else if (user.username == "marco.pilot") out->reader = QString::fromStdString(user.userId);
        out->writerLink = server.signInLink(out->writer.toStdString());
        return out;
    }();
    return *company;
}

void BM_DevServerDevices(benchmark::State& state)
{
    const Seeded& company = seeded();
    for (auto _ : state) {
        const std::vector<std::string>& links = company.links;
        const QString& writer = company.writer;
        const std::string& writerLink = company.writerLink;

        QProcess program;
        // Port 0 lets the system choose a free port, which is then read from the program's output.
        QStringList arguments{QStringLiteral("--data"), company.dir.path(), QStringLiteral("--port"), QStringLiteral("0")};
        // BRENVALDA_DEVSERVER_CPUS=0-2: the server on those cores alone.
        const QString cpus = qEnvironmentVariable("BRENVALDA_DEVSERVER_CPUS");
        if (cpus.isEmpty()) {
            program.setProgram(QStringLiteral(DEVSERVER_PROGRAM));
        } else {
            // taskset replaces itself with the server program, so the process id read below is the
            // server's in both cases.
            program.setProgram(QStringLiteral("taskset"));
            arguments = QStringList{QStringLiteral("-c"), cpus, QStringLiteral(DEVSERVER_PROGRAM)} + arguments;
        }
        program.setArguments(arguments);
        // Its log, a line a request, is not what is measured.
        program.setStandardErrorFile(QProcess::nullDevice());
        program.start();
        int port = 0;
        const QRegularExpression serving(QStringLiteral("serving http://127\\.0\\.0\\.1:(\\d+)"));
        // Ends when the port is found, when nothing is printed for two minutes or when the program
        // exits; port stays 0 in the last two cases.
        while (port == 0 && program.waitForReadyRead(120'000)) {
            const QRegularExpressionMatch found = serving.match(QString::fromUtf8(program.readAll()));
            if (found.hasMatch()) port = found.captured(1).toInt();
        }
        if (port == 0) {
            state.SkipWithError("the stand-in server did not start");
            return;
        }
        const qint64 pid = program.processId();
        const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));

        asio::io_context io;
        std::vector<std::string> tokens;
        {
            httplib::Client signing("127.0.0.1", port);
            // Signed in one after another in the order of the links, so tokens[i] belongs to
            // device i. A failed sign-in leaves an empty string, which is looked for below.
            for (const std::string& link : links) tokens.push_back(BareClient::signInWithLink(signing, link));
        }
        httplib::Client writing("127.0.0.1", port);
        const std::string writerToken = BareClient::signInWithLink(writing, writerLink);
        if (std::count(tokens.begin(), tokens.end(), std::string()) > 0 || writerToken.empty()) {
            state.SkipWithError("a device could not sign in");
            program.kill();
            return;
        }

        // Taken after the sign-ins and before the first poll, so that the growth up to the next
        // figure comes from the waiting polls.
        const ProcessUse before = useOf(pid);
        Failures failures;
        std::atomic<bool> stopping{false};
        std::atomic<int> asked{0};
        std::vector<std::shared_ptr<Poll>> polls;
        for (int i = 0; i < kDevices; ++i)
            for (const char* path : {"/api/comms/wait", "/api/alarms/wait", "/api/calls/wait"}) {
                polls.push_back(std::make_shared<Poll>(io, server, addressOf(i), path, tokens[static_cast<std::size_t>(i)], failures, stopping,
                                                       asked));
                polls.back()->start();
            }
        std::vector<std::thread> clientThreads;
        // Started after the polls, because run() returns at once when the io_context has no work.
        // The queued connections keep it busy.
        for (int i = 0; i < 2; ++i) clientThreads.emplace_back([&io] { io.run(); });
        // Every poll asked (the chat's answer at once, for a cursor of 0, and asked again) and
        // waiting on the server.
        const auto settled = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < settled && asked.load() < static_cast<int>(polls.size()))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (asked.load() < static_cast<int>(polls.size())) failures.add("not every long poll could ask");
        // Gives the chat polls time to be answered and to ask again, so that the memory is
        // measured with them waiting.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const ProcessUse waiting = useOf(pid);

        Times info;
        Times smallSync;
        Times firstSyncs;
        // The very first, which all 20 make at once: apart from the later ones, which go beside
        // the others' small synchronisations.
        double firstSyncTogether = -1;
        Times posted;
        const auto until = Clock::now() + kRun;
        std::vector<std::thread> workers;
        workers.emplace_back([&] {
            // Each worker has a connection and an io_context of its own; its calls block, so
            // nothing needs to run that context.
            asio::io_context own;
            Client probe(own, server, "127.0.3.1");
            while (Clock::now() < until) {
                const auto started = Clock::now();
                if (probe.request(http::verb::get, "/api/info", {}).status != 200) failures.add("/api/info");
                info.add(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        for (int s = 0; s < kSyncing; ++s)
            workers.emplace_back([&, s] {
                asio::io_context own;
                // Gives devices 1, 16, 31 and so on up to 286. Device 0's address is left to the
                // writer.
                const int device = 1 + s * (kDevices / kSyncing);
                Client client(own, server, addressOf(device));
                const std::string& token = tokens[static_cast<std::size_t>(device)];
                std::int64_t seq = 0;
                for (int round = 0; Clock::now() < until; ++round) {
                    const auto started = Clock::now();
                    // One of them starts afresh, again and again; the others go on from their cursors.
                    if (s == 0 || round == 0) {
                        if (!firstSync(client, token, seq)) failures.add("a first synchronisation");
                        const double took = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                        // Only worker 0 writes this, and it is read after the workers are joined,
                        // so it needs no lock.
                        if (s == 0 && round == 0) firstSyncTogether = took;
                        else if (s == 0) firstSyncs.add(took);
                        // No pause here: worker 0 begins its next first synchronisation at once.
                        continue;
                    }
                    const Client::Answer answer = client.request(http::verb::post, "/api/sync", token, syncBody(seq));
                    if (answer.status != 200) failures.add("a small synchronisation: " + std::to_string(answer.status));
                    // The max keeps the cursor from going back when an answer has none and
                    // lastNumber gives -1.
                    seq = std::max(seq, lastNumber(answer.body, R"("seq":)"));
                    smallSync.add(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                    // The pause follows the answer, so the rate is five a second less the time the
                    // answers take.
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            });
        workers.emplace_back([&] {
            asio::io_context own;
            Client client(own, server, addressOf(0));
            HlcClock stamps(QStringLiteral("bench"), [] { return QDateTime::currentMSecsSinceEpoch(); });
            PatchBuilder builder(stamps, writer);
            std::int64_t seq = 0;
            if (!firstSync(client, writerToken, seq)) failures.add("the writer's first synchronisation");
            for (int n = 0; Clock::now() < until; ++n) {
                // The time and the running number together make each message a new record instead
                // of a change to an earlier one.
                const SyncRecord message = builder.patch(
                    QStringLiteral("chatMessage"), QStringLiteral("chatMessage:bench-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(n),
                    {{"chatId", toJson(ChatIds::direct(writer, company.reader))},
                     {"kind", "text"},
                     {"from", toJson(writer)},
                     {"at", toJson(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
                     {"text", toJson(QStringLiteral("Message %1 of the load").arg(n))}});
                const auto started = Clock::now();
                const Client::Answer answer =
                    client.request(http::verb::post, "/api/sync", writerToken, syncBody(seq, JsonArray{message.toJson()}));
                // A 200 alone is not enough, as the server can answer it and still list the patch
                // as refused.
                if (answer.status != 200 || answer.body.find(R"("refused":[])") == std::string::npos)
                    failures.add("a posted message: " + answer.body.substr(0, 200));
                seq = std::max(seq, lastNumber(answer.body, R"("seq":)"));
                posted.add(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                // Counted from the start of the post, so a slow answer does not stretch the
                // one-second rhythm.
                std::this_thread::sleep_until(started + std::chrono::seconds(1));
            }
        });
        for (std::thread& worker : workers) worker.join();
        // Taken before the extra synchronisations below, which would otherwise count as processor
        // time of the load.
        const ProcessUse after = useOf(pid);

        // A pilot's first synchronisation right after a write and again with nothing written,
        // in the server's processor time, against a bare read of the rows it is served.
        {
            asio::io_context own;
            Client client(own, server, "127.0.3.2");
            std::int64_t seq = 0;
            // Brings the cursor up to date, so that the post below does not also fetch the whole
            // company.
            firstSync(client, writerToken, seq);
            HlcClock stamps(QStringLiteral("bench-after"), [] { return QDateTime::currentMSecsSinceEpoch(); });
            const SyncRecord message = PatchBuilder(stamps, writer).patch(
                QStringLiteral("chatMessage"), QStringLiteral("chatMessage:bench-after-%1").arg(QDateTime::currentMSecsSinceEpoch()),
                {{"chatId", toJson(ChatIds::direct(writer, company.reader))},
                 {"kind", "text"},
                 {"from", toJson(writer)},
                 {"at", toJson(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))},
                 {"text", "Back at the base"}});
            client.request(http::verb::post, "/api/sync", writerToken, syncBody(seq, JsonArray{message.toJson()}));
            // The difference covers the whole server process, so anything else it does meanwhile
            // is included.
            const auto cpuOfFirstSync = [&] {
                const double before = useOf(pid).cpuMillis;
                std::int64_t ignored = 0;
                if (!firstSync(client, writerToken, ignored)) failures.add("the pilot's first synchronisation");
                return useOf(pid).cpuMillis - before;
            };
            // The order matters: the first call follows the write directly, and the second finds
            // nothing written since.
            const double afterWrite = cpuOfFirstSync();
            const double unwritten = cpuOfFirstSync();
            double bare = 0;
            {
                DevServer::Database database(QDir(company.dir.path()).filePath(QStringLiteral("devserver.db")).toStdString());
                auto db = database.lock();
                // Started after the database is open and locked, so that only the reading of the
                // rows is timed.
                const double started = threadCpuMillis();
                std::size_t rows = 0;
                DevServer::RecordStore::visitChangedSince(db, 0, std::numeric_limits<std::size_t>::max(),
                                                          DevServer::RecordStore::FieldSeqs::skipped,
                                                          [&](const DevServer::StoredRow&) { return ++rows > 0; });
                bare = threadCpuMillis() - started;
            }
            state.counters["first_sync_after_write_cpu_ms"] = afterWrite;
            state.counters["first_sync_unwritten_cpu_ms"] = unwritten;
            state.counters["bare_read_cpu_ms"] = bare;
        }

        // Set before the server is told to end, so that the polls it cuts off are not counted as
        // failures.
        stopping = true;
        program.terminate();
        program.waitForFinished(30'000);
        // Makes run() return even if handlers are still pending; without it the joins could wait
        // for them.
        io.stop();
        for (std::thread& thread : clientThreads) thread.join();

        if (failures.count > 0) {
            state.SkipWithError((std::to_string(failures.count.load()) + " failures, the first: " + failures.first).c_str());
            return;
        }
        state.counters["info_median_ms"] = info.at(0.5);
        state.counters["info_p99_ms"] = info.at(0.99);
        state.counters["small_sync_median_ms"] = smallSync.at(0.5);
        state.counters["small_sync_p99_ms"] = smallSync.at(0.99);
        state.counters["first_sync_median_ms"] = firstSyncs.at(0.5);
        state.counters["first_sync_p99_ms"] = firstSyncs.at(0.99);
        state.counters["first_sync_of_20_at_once_ms"] = firstSyncTogether;
        state.counters["posted_median_ms"] = posted.at(0.5);
        state.counters["posted_p99_ms"] = posted.at(0.99);
        state.counters["small_syncs"] = static_cast<double>(smallSync.count());
        // Growth of resident memory shared among the devices, each with three polls: 30 MiB more
        // is 30720 / 300 = 102.4 KiB a device.
        state.counters["kib_per_waiting_device"] =
            static_cast<double>(waiting.residentBytes - before.residentBytes) / 1024.0 / kDevices;
        state.counters["server_threads"] = after.threads;
        double woken = 0;
        for (const auto& poll : polls) woken += poll->answers.load();
        state.counters["poll_answers"] = woken;
        // Covers the load alone, from the moment all polls were waiting until the workers had
        // ended.
        state.counters["server_cpu_s"] = (after.cpuMillis - waiting.cpuMillis) / 1000.0;
        BenchSupport::reportLoad(state);
    }
}
// One pass only: the sign-in links are one-time and a pass uses them all. The 20 seconds of load
// inside it supply the many samples.
BENCHMARK(BM_DevServerDevices)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // The demo's forms and tiles need the font database of Qt's GUI part.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the benchmarks run, as the company is seeded inside the first one.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
