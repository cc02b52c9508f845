// What the server does with hostile requests: log lines that cannot be forged, bodies refused
// before they are read, sign-ins that take the same work whether or not the account exists,
// and limits on repeated failures.

#include "http/log_text.h"
#include "raw_connection.h"
#include "routes/sign_in_guard.h"
#include "server_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

namespace DevServer::Testing {
namespace HardeningTest {

// Attacks the server from several sides and checks both its answers and what they cost it in log
// lines, memory, processor time and password hashes. The fixture tests talk HTTP to a server in
// this same process, so the readings from /proc and the process clock cover client and server
// together. LogSink gathers log lines from the server's threads for the test to wait on. Sign-in
// limits are tried twice, directly on SignInGuard and through the routes, with a manual clock that
// moves only when a test advances it, so waits can be checked to the millisecond.
struct LogSink {
    std::mutex mutex;
    std::condition_variable written;
    std::vector<std::string> lines;

    // The returned function points back to this sink, so the sink must still exist whenever a line
    // is written through it.
    std::function<void(const std::string&)> writer()
    {
        return [this](const std::string& line) {
            {
                std::lock_guard lock(mutex);
                lines.push_back(line);
            }
            // Notified after the inner block has released the mutex, so a woken taken() need not
            // wait for it again.
            written.notify_all();
        };
    }
    // The lines once `count` are written: a request's line is written once its answer has gone,
    // so the client may hold the answer first.
    std::vector<std::string> taken(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so lines already written are not missed. After
        // ten seconds the wait gives up and fewer than count lines come back, which is why the
        // caller has to check the size.
        written.wait_for(lock, std::chrono::seconds(10), [&] { return lines.size() >= count; });
        return lines;
    }
};

JsonObject credentials(const std::string& username, const std::string& password)
{
    JsonObject body;
    body["username"] = std::string_view(username);
    body["password"] = std::string_view(password);
    return body;
}

std::int64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    // The first two numbers of statm are the total and the resident size, both in pages, hence the
    // factor below. If the read fails, the result is 0.
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The peak resident size since the last resetPeak, from /proc/self/status.
std::int64_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line reads like "VmHWM: 2048 kB": substr(6) drops the label, stoll skips the blanks and
    // stops before the unit, and 2048 * 1024 gives 2097152 bytes.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// Sums the processor time of all threads of the process, so the server's work counts although
// another thread does it. One second and 500000000 ns give 1500.0.
double processCpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. The flush
// forces the write out before the stream is tested; otherwise a refused write would not show yet.
// False means that the peak cannot be reset here.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

TEST(DevServerLogText, EscapesWhatCouldStartOrHideALine)
{
    // The percent sign is escaped as well, so a literal %0a in the input is logged as %250a and
    // cannot be confused with a real line break, logged as %0A. Bytes outside ASCII are escaped
    // one by one. The text with a zero byte needs its length given, as the literal alone would end
    // at that byte.
    const std::pair<std::string, std::string> cases[] = {
        {"GET /api/info 200", "GET /api/info 200"},
        {"/x\nGET /api/admin 200 0ms user=u-boss", "/x%0AGET /api/admin 200 0ms user=u-boss"},
        {"/x\r\n", "/x%0D%0A"},
        {"/x%0a", "/x%250a"},
        {"\x1b[2K", "%1B[2K"},
        {std::string("a\0b", 3), "a%00b"},
        {"caf\xc3\xa9", "caf%C3%A9"},
    };
    for (const auto& [raw, logged] : cases) EXPECT_EQ(LogText::escaped(raw), logged);
}

using DevServerHardening = ServerTest;

TEST_F(DevServerHardening, AnEncodedLineBreakInAPathCannotForgeALogLine)
{
    LogSink sink;
    start({.log = sink.writer()});
    // The server decodes %0a before it looks for a route, so the path holds a real line break and
    // matches nothing, even where it begins like /api/login.
    EXPECT_EQ(get("/api/nothing%0a127.0.0.1%20POST%20/api/login%20200").status, 404);
    EXPECT_EQ(post("/api/sync%0d%0aGET%20/forged", std::string("{}")).status, 404);
    EXPECT_EQ(post("/api/login%0aforged", std::string("{}")).status, 404);
    const std::vector<std::string> lines = sink.taken(3);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        // Each line may match any of the three requests, since a line is written after its answer
        // and the order is not fixed. The capital %0A shows that the decoded path was escaped
        // again, as the requests were sent with a small %0a.
        EXPECT_TRUE(line.rfind("GET /api/nothing%0A", 0) == 0 || line.rfind("POST /api/sync%0D%0A", 0) == 0 ||
                    line.rfind("POST /api/login%0A", 0) == 0)
            << line;
    }
}

TEST_F(DevServerHardening, BodiesAreRefusedBeforeTheyAreReadAndNeverKeptBeyondTheLimit)
{
    // The two limits differ so that the number in the error text tells which one was applied: 4096
    // for JSON calls, 8192 for blobs.
    start({.maxJsonBytes = 4096, .maxBlobBytes = 8192});
    addUser("anna", "a fine password");
    const std::string token = signIn("anna", "a fine password");
    const std::string blobPath = "/api/blobs/" + std::string(64, 'a');
    // The anonymous blobs show the order of the checks: 8000 bytes fit and fail on the missing
    // sign-in with 401, while a declared 20000 is refused with 413 although nobody is signed in
    // either. A missing token and an unknown one get different messages.
    struct Case {
        const char* name;
        bool put;
        std::string token;
        std::size_t bytes;
        bool chunked;
        int status;
        const char* error;
    } cases[] = {
        {"anonymous post", false, "", 3000, false, 401, "Not signed in"},
        {"unknown token", false, std::string(43, 'x'), 3000, false, 401, "Session expired, please sign in again"},
        {"anonymous chunked post", false, "", 3000, true, 401, "Not signed in"},
        {"anonymous blob", true, "", 8000, false, 401, "Not signed in"},
        {"anonymous blob above the limit", true, "", 20000, false, 413, "Request too large (at most 8192 bytes)"},
        {"declared above the limit", false, token, 5000, false, 413, "Request too large (at most 4096 bytes)"},
        {"chunked above the limit", false, token, 50000, true, 413, "Request too large (at most 4096 bytes)"},
    };
    const std::string filler(64 * 1024, ' ');
    for (const Case& c : cases) {
        auto http = client();
        Answer answer;
        if (c.chunked) {
            std::size_t sent = 0;
            // A provider without a total length makes the client send chunks and no
            // content-length, so the server learns the size only by counting. Pieces are at most
            // 1000 bytes, so the case of 50000 passes the limit of 4096 with its fifth piece.
            // done() ends the body once everything is sent.
            auto provider = [&](std::size_t, httplib::DataSink& sink) {
                const std::size_t n = std::min<std::size_t>(1000, c.bytes - sent);
                sink.write(filler.data(), n);
                sent += n;
                if (sent == c.bytes) sink.done();
                return true;
            };
            answer = read(http.Post("/api/sync", headers(c.token), provider, "application/json"));
        } else {
            const std::string body(c.bytes, ' ');
            // With a complete string the client declares the length in the headers, so the size
            // can be judged before any of the body is read.
            answer = read(c.put ? http.Put(blobPath.c_str(), headers(c.token), body, "application/octet-stream")
                                : http.Post("/api/sync", headers(c.token), body, "application/json"));
        }
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.error(), c.error) << c.name;
    }

    // A chunked body within the limit is read as any other.
    auto http = client();
    const std::string body = R"({"seq":0,"patches":[]})";
    bool sent = false;
    const Answer chunked = read(http.Post(
        "/api/sync", headers(token),
        [&](std::size_t, httplib::DataSink& sink) {
            // Guards against writing the 22 bytes twice, should the provider be called again.
            if (!sent) sink.write(body.data(), body.size());
            sent = true;
            sink.done();
            return true;
        },
        "application/json"));
    EXPECT_EQ(chunked.status, 200) << chunked.body;
}

// A request its headers already refuse is answered at once, not once its body has arrived
// (the server would wait for it up to its read timeout of a minute); the connection then closes.
TEST_F(DevServerHardening, ARequestRefusedByItsHeadersIsAnsweredBeforeItsBodyIsSent)
{
    start({.maxJsonBytes = 4096, .maxBlobBytes = 8192});
    addUser("anna", "a fine password");
    const std::string token = signIn("anna", "a fine password");
    const struct {
        const char* name;
        std::string authorization;
        std::size_t declared;
        const char* status;
        const char* error;
    } cases[] = {
        {"no token", "", 3000, "HTTP/1.1 401", "Not signed in"},
        {"more than the limit", "authorization: Bearer " + token + "\r\n", 50000, "HTTP/1.1 413", "Request too large (at most 4096 bytes)"},
    };
    for (const auto& c : cases) {
        // A raw connection is used because the request must stop after its headers.
        RawConnection connection(port);
        ASSERT_TRUE(connection.connected()) << c.name;
        // Declares a length but holds the body back. The first case fits the limit and fails on
        // the missing token; the second has a valid token and fails on its size.
        ASSERT_TRUE(connection.send("POST /api/sync HTTP/1.1\r\nhost: 127.0.0.1\r\ncontent-type: application/json\r\n" + c.authorization +
                                    "content-length: " + std::to_string(c.declared) + "\r\n\r\n"))
            << c.name;
        // Twenty seconds is well below the minute the server would wait for a body, so an answer
        // that depended on the body would come too late.
        const std::string answer = connection.readUntil(c.error, 20'000);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.name << ": " << answer;
        EXPECT_NE(answer.find(c.error), std::string::npos) << c.name << ": " << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.name << ": " << answer;
        // The rest of the body is taken and dropped, then the server closes.
        connection.send(std::string(c.declared, ' '));
        bool ended = false;
        // The text "never" is not expected to arrive, so the call reads on until the connection
        // closes or the time is up, and ended tells which.
        connection.readUntil("never", 20'000, &ended);
        EXPECT_TRUE(ended) << c.name;
    }
}

// Eight anonymous 64 MiB bodies at once, to a JSON call and to the blob upload, over loopback:
// the server must not hold them. Memory is that of this process, which hosts the server; the
// bodies are streamed from one small buffer so the clients hold nothing either.
TEST_F(DevServerHardening, AnonymousLargeBodiesDoNotGrowTheServersMemory)
{
    // 64 << 20 is 67108864 bytes, so the eight senders offer 512 MiB together. The bound of 48 MiB
    // below is less than a single body, so holding even one of them whole would fail the test.
    constexpr std::size_t bodyBytes = 64u << 20;
    constexpr int posts = 8;
    const std::string chunk(64 * 1024, 'x');
    const std::string blobPath = "/api/blobs/" + std::string(64, 'b');
    // The peak is reset before the starting size is read; otherwise the peak of an earlier test in
    // this process would count as growth.
    if (!resetPeak()) GTEST_SKIP() << "/proc/self/clear_refs cannot be written here";
    const std::int64_t before = residentBytes();

    std::vector<int> statuses(posts, 0);
    std::vector<std::thread> senders;
    for (int i = 0; i < posts; ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, so the threads must be joined before these locals go away.
        senders.emplace_back([&, i] {
            httplib::Client http("127.0.0.1", port);
            http.set_write_timeout(120);
            http.set_read_timeout(120);
            auto provider = [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Sends the smallest of what the client asks for, the 64 KiB buffer and what
                // remains, so the same buffer serves the whole body.
                const std::size_t n = std::min({length, chunk.size(), bodyBytes - offset});
                return sink.write(chunk.data(), n);
            };
            const httplib::Headers none{{"x-device-name", "Load"}};
            auto result = i % 2 == 0 ? http.Post("/api/sync", none, bodyBytes, provider, "application/json")
                                     : http.Put(blobPath.c_str(), none, bodyBytes, provider, "application/octet-stream");
            // Each thread writes its own element and the vector keeps its size, so no lock is
            // needed. A request without an answer leaves -1, which the check of the statuses
            // rejects.
            statuses[static_cast<std::size_t>(i)] = result ? result->status : -1;
        });
    }
    for (std::thread& t : senders) t.join();

    const std::int64_t peakGrowth = peakResidentBytes() - before;
    EXPECT_LT(peakGrowth, 48ll << 20) << "peak grew by " << (peakGrowth >> 20) << " MiB";
    EXPECT_LT(residentBytes() - before, 48ll << 20);
    // Even numbers went to the JSON call and are refused for their declared size, odd ones to the
    // blob upload, where the missing sign-in decides.
    for (int i = 0; i < posts; ++i) EXPECT_EQ(statuses[static_cast<std::size_t>(i)], i % 2 == 0 ? 413 : 401) << i;
    // And the server still answers.
    EXPECT_EQ(get("/api/info").status, 200);
}

// Four ways to fail have to look alike: a wrong password, an unknown name, an account without a
// password, and an inactive account given its correct password. Each must answer with the same
// text and add exactly one to the count of password checks.
TEST_F(DevServerHardening, EveryPasswordSignInRunsOneHashWhetherOrNotTheAccountExists)
{
    addUser("anna", "a fine password");
    addUser("bert.nopassword");
    const std::string carl = addUser("carl", "carl's password");
    {
        // The inner block gives the database lock back before the sign-ins below are sent.
        auto db = server->database().lock();
        StoredRecord inactive = *RecordStore::load(db, carl);
        inactive.fields["active"] = JsonText::parse(std::string_view(R"({"v":false,"t":"00000lvmtqo00-00001-test"})"));
        RecordStore::save(db, inactive, "test", startMillis);
    }
    const std::pair<const char*, const char*> attempts[] = {
        {"anna", "a wrong password"},
        {"nobody", "a wrong password"},
        {"bert.nopassword", "a wrong password"},
        {"carl", "carl's password"},
    };
    for (const auto& [username, password] : attempts) {
        // Read anew for each attempt, because the counter keeps growing across the loop.
        const int checksBefore = server->accounts().passwordChecks();
        const Answer answer = post("/api/login", credentials(username, password));
        EXPECT_EQ(answer.status, 401) << username;
        EXPECT_EQ(answer.error(), "Wrong user name or password") << username;
        EXPECT_EQ(server->accounts().passwordChecks(), checksBefore + 1) << username;
    }
}

// The work behind the answer to a wrong password for a real account and for an unknown one,
// with a hash cost that dominates the request, over loopback. The work is the processor time of
// this process, which hosts the server while its client waits: unlike the time on the wall, it
// does not grow with what the rest of a shared machine runs.
TEST(DevServerSignInTiming, KnownAndUnknownAccountsAnswerInTheSameTime)
{
    ManualClock clock{ServerTest::startMillis};
    ServerOptions options;
    options.passwordCost = {400, 64u << 10};
    // Raised far above what the test needs, since a refusal by the limits would skip the hash and
    // spoil the measurement. At most 151 failures fall on anna (one to warm up, then 2 in each of
    // 25 groups over 3 rounds) and 301 on the address.
    options.signInLimits = {.accountFreeFailures = 1000, .accountLockFailures = 1000,
                            .addressFreeFailures = 1000, .addressLockFailures = 1000};
    Server server(std::move(options), clock);
    const int port = server.listen("127.0.0.1", 0);
    {
        // The lock is held only while the account is set up and is released before the first
        // request.
        auto db = server.database().lock();
        StoredRecord user{"u-anna", "user", 0,
                          JsonText::parse(std::string_view(R"({"username":{"v":"anna","t":"00000lvmtqo00-00000-test"}})")).as_object()};
        RecordStore::save(db, user, "test", ServerTest::startMillis);
        server.accounts().addAccount(db, "u-anna", "anna", {}, std::string("a fine password"));
    }
    httplib::Client http("127.0.0.1", port);
    auto timeOf = [&](const std::string& username) {
        // The body is built before the clock is read, so making it is not counted.
        const std::string body = JsonText::serializeStd(credentials(username, "a wrong password"));
        const double started = processCpuMillis();
        const auto result = http.Post("/api/login", body, "application/json");
        const double took = processCpuMillis() - started;
        EXPECT_TRUE(result && result->status == 401);
        return took;
    };
    timeOf("anna"); // warms the connection
    // Tries in groups of four, known-unknown-unknown-known, so that a machine getting busier or
    // quieter weighs on both alike; the median of the groups' ratios sets aside the groups that
    // a burst of other work hit, and a round that a long burst hit is run again, up to three
    // rounds. The fault this guards against is a hundredfold.
    double ratio = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<double> ratios;
        for (int group = 0; group < 25; ++group) {
            // Each round and group has names of its own, so an unknown name is tried just once.
            const std::string unknownName = "nobody." + std::to_string(round) + "." + std::to_string(group);
            const double known = timeOf("anna");
            const double unknown = timeOf(unknownName + ".a") + timeOf(unknownName + ".b");
            // The fourth try runs inside this expression, after both unknown ones, which keeps the
            // known-unknown-unknown-known order. With a steady drift of 10, 11, 12 and 13 ms the
            // ratio is (11 + 12) / (10 + 13) = 1, so the drift cancels out.
            ratios.push_back(unknown / (known + timeOf("anna")));
        }
        // Puts the median of the 25 ratios at index 12, with twelve values on either side, without
        // sorting the rest.
        std::nth_element(ratios.begin(), ratios.begin() + 12, ratios.end());
        ratio = ratios[12];
        // Uses the same tolerance as the final check. If no round meets it, the ratio of the third
        // one is left and the test fails.
        if (std::abs(ratio - 1.0) <= 0.08) break;
    }
    EXPECT_NEAR(ratio, 1.0, 0.08) << "work for an unknown account over that for a known one";
}

TEST(DevServerSignInGuard, WaitsGrowAfterTheFreeFailuresThenTheAccountIsRefusedUntilQuiet)
{
    ManualClock clock{ServerTest::startMillis};
    SignInGuard guard(clock, SignInLimits{});
    // The first five failures carry no wait: refusal() is still empty before each of them, and the
    // fifth starts the first wait of one second.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(guard.refusal("Anna", "10.0.0.1"), std::nullopt) << i;
        guard.failed("Anna", "10.0.0.1");
    }
    // The name is counted without regard to case, as sign-in matches it.
    const std::pair<std::int64_t, const char*> waits[] = {
        {1000, "Too many failed sign-ins. Try again in 1 second."},
        {2000, "Too many failed sign-ins. Try again in 2 seconds."},
        {4000, "Too many failed sign-ins. Try again in 4 seconds."},
        {8000, "Too many failed sign-ins. Try again in 8 seconds."},
        {16000, "Too many failed sign-ins. Try again in 16 seconds."},
        {32000, "Too many failed sign-ins. Try again in 32 seconds."},
        {64000, "Too many failed sign-ins. Try again in 64 seconds."},
        {128000, "Too many failed sign-ins. Try again in 3 minutes."},
    };
    // Each pass checks one wait to the millisecond: still refused at wait - 1, allowed at exactly
    // wait, then failed again to start the next, twice as long. The new address does not help, as
    // the failures belong to the account. Waits of a minute or more are given in minutes rounded
    // up, so 128 seconds reads as 3 minutes.
    for (const auto& [wait, text] : waits) {
        EXPECT_EQ(guard.refusal("anna", "10.0.0.2"), text);
        clock.advance(wait - 1);
        EXPECT_TRUE(guard.refusal("ANNA", "10.0.0.2")) << wait;
        clock.advance(1);
        EXPECT_EQ(guard.refusal("anna", "10.0.0.2"), std::nullopt) << wait;
        guard.failed("anna", "10.0.0.2");
    }
    // 13 failures so far; the waits stop growing at five minutes, and the twentieth locks.
    for (int failures = 13; failures < 20; ++failures) {
        // Five minutes covers the longest wait at this stage; doubling 128 seconds gives 256, and
        // the next doubling would already exceed 300.
        clock.advance(5 * 60'000);
        EXPECT_EQ(guard.refusal("anna", "10.0.0.3"), std::nullopt) << failures;
        guard.failed("anna", "10.0.0.3");
    }
    clock.advance(5 * 60'000);
    // Five of the minutes since the twentieth failure have passed and ten remain, so the lock
    // lasts fifteen in all. It ends exactly when the next ten are over.
    EXPECT_EQ(guard.refusal("anna", "10.0.0.3"), "Too many failed sign-ins. Try again in 10 minutes.");
    clock.advance(10 * 60'000);
    EXPECT_EQ(guard.refusal("anna", "10.0.0.3"), std::nullopt);
    // Quiet long enough, the failures are forgotten.
    guard.failed("anna", "10.0.0.3");
    // With the old count kept, this would have been failure twenty-one and refused; no wait at all
    // shows that counting began again.
    EXPECT_EQ(guard.refusal("anna", "10.0.0.3"), std::nullopt);
    EXPECT_EQ(guard.refusal("bert", "10.0.0.4"), std::nullopt);
}

TEST(DevServerSignInGuard, AnAddressTryingManyNamesIsSlowedDownAndASuccessClearsOnlyTheAccount)
{
    ManualClock clock{ServerTest::startMillis};
    SignInGuard guard(clock, SignInLimits{});
    // Twenty different names with one failure each leave every account below its own limit of
    // five, so the refusal that follows can only come from the address. It also hits a name that
    // has not been tried before.
    for (int i = 0; i < 20; ++i) guard.failed("name." + std::to_string(i), "10.0.0.9");
    EXPECT_EQ(guard.refusal("somebody.new", "10.0.0.9"), "Too many failed sign-ins. Try again in 1 second.");
    EXPECT_EQ(guard.refusal("somebody.new", "10.0.0.10"), std::nullopt);

    for (int i = 0; i < 4; ++i) guard.failed("anna", "10.0.0.11");
    // Takes the name alone. Without this reset the account would stand at eight failures after the
    // next loop and be refused; with it the count is four, and one more failure brings the wait.
    // The address reaches only nine, below its twenty.
    guard.succeeded("anna");
    for (int i = 0; i < 4; ++i) guard.failed("anna", "10.0.0.11");
    EXPECT_EQ(guard.refusal("anna", "10.0.0.11"), std::nullopt);
    guard.failed("anna", "10.0.0.11");
    EXPECT_TRUE(guard.refusal("anna", "10.0.0.11"));
}

TEST_F(DevServerHardening, RepeatedFailedSignInsAreRefusedWithoutRunningTheHash)
{
    addUser("anna", "a fine password");
    // Both names must behave the same, so that a refusal does not reveal which account exists.
    // Their ten failures together stay below the twenty at which the address itself is slowed
    // down.
    for (const char* username : {"anna", "nobody"}) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(post("/api/login", credentials(username, "a wrong password")).status, 401) << username;
        const int checksBefore = server->accounts().passwordChecks();
        // Uses anna's correct password, so the 429 shows that the limit is applied before the
        // password is looked at. The unchanged check counter confirms that no hash ran.
        const Answer refused = post("/api/login", credentials(username, "a fine password"));
        EXPECT_EQ(refused.status, 429) << username;
        EXPECT_EQ(refused.error(), "Too many failed sign-ins. Try again in 1 second.") << username;
        EXPECT_EQ(refused.retryAfter, "1") << username;
        EXPECT_EQ(refused.json.if_contains("token"), nullptr);
        EXPECT_EQ(server->accounts().passwordChecks(), checksBefore) << username;
    }
    // The clock stood still during the loop, so this one second is exactly the wait that was
    // announced.
    clock.advance(1000);
    const Answer signedIn = post("/api/login", credentials("anna", "a fine password"));
    EXPECT_EQ(signedIn.status, 200) << signedIn.body;
}

// A stolen session must not become a way around the limit on guessing the password.
TEST_F(DevServerHardening, WrongOldPasswordsCountAsFailedSignInsOfTheAccount)
{
    addUser("anna", "a fine password");
    const std::string token = signIn("anna", "a fine password");
    const auto change = [&](const char* oldPassword, const char* newPassword) {
        JsonObject body;
        body["oldPassword"] = oldPassword;
        body["newPassword"] = newPassword;
        return post("/api/password", body, token);
    };
    // A wrong old password answers 403, not the 401 of a failed sign-in, yet counts towards the
    // same five free failures.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(change("a wrong password", "a new password").status, 403) << i;
    const Answer refused = change("a fine password", "a new password");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.error(), "Too many failed sign-ins. Try again in 1 second.");
    EXPECT_EQ(refused.retryAfter, "1");
    // The sign-in route shares the count: the correct password is refused here too, although each
    // failure came from the password change.
    const Answer signIn = post("/api/login", credentials("anna", "a fine password"));
    EXPECT_EQ(signIn.status, 429) << "the same account's failures";

    clock.advance(1000);
    // Once the first wait is over, a sixth failure is let through to the password check and starts
    // a wait of two seconds.
    EXPECT_EQ(change("a wrong password", "a new password").status, 403);
    const Answer longer = change("a fine password", "a new password");
    EXPECT_EQ(longer.status, 429);
    EXPECT_EQ(longer.retryAfter, "2") << "the wait doubles after each further failure";
    clock.advance(2000);
    EXPECT_EQ(change("a fine password", "a new password").status, 200);
    EXPECT_EQ(post("/api/login", credentials("anna", "a new password")).status, 200) << "a success clears the failures";
}

// A call the caller may not make at all is refused before its body, its query or what its path
// names is looked at: neither a body that would be refused nor a missing record is a hint.
TEST_F(DevServerHardening, TheCallersRightIsCheckedBeforeTheBody)
{
    addUser("oscar", "oscar's password", {}, {"other"});
    const std::string token = signIn("oscar", "oscar's password");
    // Not JSON, so a route that read its body first would complain about that instead of the
    // missing right.
    const std::string malformed = "not a body of this call";
    // Several entries also carry a bad query value or name something that does not exist, which
    // would lead to another status if it were looked at first. The account route with u-oscar
    // shows that a caller's own account is no exception there.
    struct Call {
        const char* method;
        std::string path;
    } calls[] = {
        {"POST", "/api/backups/settings"},
        {"POST", "/api/backups/saved"},
        {"POST", "/api/backups"},
        {"POST", "/api/admin/users"},
        {"POST", "/api/admin/users/u-oscar/password"},
        {"POST", "/api/admin/stations"},
        {"GET", "/api/admin/activity?limit=many"},
        {"POST", "/api/admin/config"},
        {"POST", "/api/admin/mail/test"},
        {"POST", "/api/admin/partners"},
        {"POST", "/api/admin/partners/p1"},
        {"POST", "/api/authority/doc1/send?name=a%20b"},
        {"PUT", "/api/files/No%20base/HEMS/2024-05-01/a.pdf"},
        {"DELETE", "/api/files/not-a-day-folder"},
        {"POST", "/api/documents/regenerate"},
        {"POST", "/api/meteo/refresh"},
        {"POST", "/api/roster/plan"},
        {"POST", "/api/stay/booking-mail"},
        {"PUT", "/api/manuals/om-a?name=x"},
        {"POST", "/api/manuals/om-a/settings"},
        {"POST", "/api/manuals/om-a/approval"},
        {"POST", "/api/booking/flights/f1/book"},
        {"POST", "/api/booking/flights/f1/resolve"},
        {"POST", "/api/booking/flights/f1/notice-mail"},
        {"POST", "/api/booking/bookings/b1/terminal"},
        {"POST", "/api/booking/flights/f1/walkins"},
        {"POST", "/api/booking/flights/f1/cancel"},
        {"POST", "/api/booking/flights/f1/cancel-mail"},
        {"POST", "/api/scans"},
        {"POST", "/api/scans/s1"},
        {"PUT", "/api/scans/s1/rooms"},
        {"POST", "/api/scans/s1/detect-rooms"},
        {"POST", "/api/scans/s1/start"},
        {"POST", "/api/scans/s1/local-progress"},
        {"POST", "/api/scans/s1/local-failed"},
        {"PUT", "/api/scans/s1/photos/1"},
        {"POST", "/api/admin/stations/not-a-station/logout-all"},
        {"POST", "/api/admin/users/u-nobody/login-code"},
        {"PUT", "/api/alarm-tones/nosuchtone?file=a.wav"},
        {"DELETE", "/api/alarm-tones/nosuchtone"},
        {"DELETE", "/api/manuals/no-such-point"},
    };
    for (const Call& c : calls) {
        auto http = client();
        const std::string method = c.method;
        // GET and DELETE go out without a body, PUT and all other methods with the malformed one;
        // a method not named here is sent as POST.
        const Answer answer = read(method == "GET"      ? http.Get(c.path.c_str(), headers(token))
                                   : method == "PUT"    ? http.Put(c.path.c_str(), headers(token), malformed, "application/json")
                                   : method == "DELETE" ? http.Delete(c.path.c_str(), headers(token))
                                                        : http.Post(c.path.c_str(), headers(token), malformed, "application/json"));
        EXPECT_EQ(answer.status, 403) << c.method << " " << c.path << ": " << answer.body;
    }
}

} // namespace HardeningTest
} // namespace DevServer::Testing
