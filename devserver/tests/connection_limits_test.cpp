// What the server does with clients that hold connections without finishing a request, or that
// open more than their share: they lose their connections, and signed-in devices are served.

#include "raw_connection.h"
#include "server_fixture.h"

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace DevServer::Testing {
namespace {

// Hundreds of connections at once: the process needs the descriptors for both their ends.
class DevServerConnections : public ServerTest {
public:
    void SetUp() override
    {
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kDescriptors) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, kDescriptors);
            setrlimit(RLIMIT_NOFILE, &files);
        }
        if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur < kDescriptors)
            GTEST_SKIP() << "this process may not open " << kDescriptors << " files";
        ServerTest::SetUp();
    }
    static constexpr rlim_t kDescriptors = 4096;
};

std::string syncRequest(const std::string& token)
{
    const std::string body = R"({"seq":0,"patches":[]})";
    return "POST /api/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each dribbler has sent part of a head and holds it; the sync comes from an address of its own.
TEST_F(DevServerConnections, DribblingHeadsDoNotHoldUpASignedInSync)
{
    const struct {
        const char* name;
        ConnectionLimits limits;
        int sources;
    } cases[] = {
        {"defaults, one address", {}, 1},
        {"the address's limit reached", {.perAddress = 64}, 1},
        {"the limit of all reached, from many addresses", {.perAddress = 64, .total = 200}, 25},
    };
    for (const auto& c : cases) {
        start({.connections = c.limits});
        addUser("anna", "a fine password");
        const std::string token = signIn("anna", "a fine password");
        std::vector<std::unique_ptr<RawConnection>> dribblers;
        for (int i = 0; i < 500; ++i) {
            const std::string from = "127.0.1." + std::to_string(2 + i % c.sources);
            auto connection = std::make_unique<RawConnection>(port, from.c_str());
            ASSERT_TRUE(connection->connected()) << c.name << " " << i;
            connection->send("GET /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
            dribblers.push_back(std::move(connection));
        }
        for (auto& connection : dribblers) connection->send("a");

        RawConnection device(port);
        ASSERT_TRUE(device.connected()) << c.name;
        ASSERT_TRUE(device.send(syncRequest(token))) << c.name;
        const std::string answer = device.readUntil("\"more\"", 20'000);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << c.name << ": " << answer.substr(0, 200);
        // Beside the dribblers' places: the device's, and the sign-in's while it closes.
        EXPECT_LE(server->openConnections(), std::min<std::size_t>(c.limits.total, c.limits.perAddress * c.sources) + 2)
            << c.name;
    }
}

// Three devices' worth of long polls, waiting, hold no thread: the server answers beside them
// with its few threads.
TEST_F(DevServerConnections, WaitingLongPollsHoldNoThread)
{
    addUser("anna", "a fine password");
    const std::string token = signIn("anna", "a fine password");
    constexpr int kWaits = 150;
    std::vector<std::unique_ptr<RawConnection>> waits;
    for (int i = 0; i < kWaits; ++i) {
        const char* path = i % 3 == 0 ? "/api/comms/wait" : i % 3 == 1 ? "/api/alarms/wait" : "/api/calls/wait";
        auto connection = std::make_unique<RawConnection>(port);
        ASSERT_TRUE(connection->send(std::string("GET ") + path + "?after=0&timeout=25 HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                     "Authorization: Bearer " + token + "\r\n\r\n"));
        waits.push_back(std::move(connection));
    }
    ASSERT_TRUE(server->comms().room().awaitWaiters(kWaits / 3, std::chrono::seconds(20)));
    ASSERT_TRUE(server->alarms().room().awaitWaiters(kWaits / 3, std::chrono::seconds(20)));
    ASSERT_TRUE(server->calls().room().awaitWaiters(kWaits / 3, std::chrono::seconds(20)));

    EXPECT_EQ(get("/api/info").status, 200);
    EXPECT_EQ(post("/api/sync", std::string(R"({"seq":0,"patches":[]})"), token).status, 200);
    EXPECT_LT(server->servingThreads(), 24u);

    // And every wait is answered at its limit.
    clock.advance(25'000);
    for (auto& connection : waits) EXPECT_EQ(connection->readUntil("\r\n\r\n", 20'000).rfind("HTTP/1.1 200 ", 0), 0u);
}

// Requests that cannot be served as they stand are answered once, and the connection ends
// there: nothing after them is read as a request of its own.
TEST_F(DevServerConnections, AMalformedOrStalledRequestIsAnsweredOnceAndItsConnectionEnds)
{
    start({.connections = {.headMillis = 300, .minBodyBytesPerSecond = 1 << 20, .bodyGraceMillis = 300}});
    const struct {
        const char* name;
        std::string bytes;
        const char* status; // empty: closed without an answer
    } cases[] = {
        {"a malformed request line", "GET\r\n\r\nGET /api/info HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
        {"a length and a chunked body", "POST /api/login HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "HTTP/1.1 400 "},
        {"two lengths", "POST /api/login HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!",
         "HTTP/1.1 400 "},
        {"a body shorter than declared", "POST /api/login HTTP/1.1\r\nHost: a\r\nContent-Length: 100\r\n\r\n{\"a\":", "HTTP/1.1 408 "},
        {"a head never finished", "GET /api/info HTTP/1.1\r\nHost: a\r\n", ""},
        {"a path with no slash", "GET api/info HTTP/1.1\r\nHost: a\r\n\r\nGET /api/info HTTP/1.1\r\nHost: a\r\n\r\n", "HTTP/1.1 400 "},
    };
    for (const auto& c : cases) {
        RawConnection connection(port);
        ASSERT_TRUE(connection.send(c.bytes)) << c.name;
        bool ended = false;
        const std::string answer = connection.readUntil("never sent", 20'000, &ended);
        EXPECT_TRUE(ended) << c.name;
        if (std::string(c.status).empty()) {
            EXPECT_EQ(answer, "") << c.name;
            continue;
        }
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.name << ": " << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.name << ": " << answer;
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << c.name << ": a second answer in " << answer;
    }
    // A slow head is the client's: the server still answers the next one.
    EXPECT_EQ(get("/api/info").status, 200);
}

// At a limit, of an address or of all, a new connection takes the place of one that only
// waits; when every connection it would count with is busy, the new one is refused and closed.
TEST_F(DevServerConnections, AtTheLimitAWaitingConnectionGivesWayAndABusyOneDoesNot)
{
    const struct {
        const char* name;
        ConnectionLimits limits;
        // Each connection from an address of its own, or all from one.
        bool ownAddresses;
    } cases[] = {
        {"an address's limit", {.perAddress = 2}, false},
        {"the limit of all", {.total = 2}, true},
    };
    for (const auto& c : cases) {
        start({.connections = c.limits});
        addUser("anna", "a fine password");
        const std::string token = signIn("anna", "a fine password");
        int addresses = 2;
        const auto from = [&] { return c.ownAddresses ? "127.0.1." + std::to_string(addresses++) : std::string("127.0.0.1"); };

        RawConnection idle(port, from().c_str());
        RawConnection busy(port, from().c_str());
        ASSERT_TRUE(busy.send("GET /api/comms/wait?after=0&timeout=25 HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + token +
                              "\r\n\r\n"))
            << c.name;
        ASSERT_TRUE(server->comms().room().awaitWaiters(1, std::chrono::seconds(20))) << c.name;
        // The idle one goes for the new request.
        RawConnection third(port, from().c_str());
        ASSERT_TRUE(third.send("GET /api/info HTTP/1.1\r\nHost: a\r\n\r\n")) << c.name;
        EXPECT_EQ(third.readUntil("\r\n\r\n", 20'000).rfind("HTTP/1.1 200 ", 0), 0u) << c.name;
        bool ended = false;
        idle.readUntil("never", 20'000, &ended);
        EXPECT_TRUE(ended) << c.name << ": the connection that only waited gave its place up";

        ASSERT_TRUE(third.send("GET /api/calls/wait?after=0&timeout=25 HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + token +
                               "\r\n\r\n"))
            << c.name;
        ASSERT_TRUE(server->calls().room().awaitWaiters(1, std::chrono::seconds(20))) << c.name;
        RawConnection refused(port, from().c_str());
        ASSERT_TRUE(refused.send("GET /api/info HTTP/1.1\r\nHost: a\r\n\r\n")) << c.name;
        const std::string answer = refused.readToTheEnd(20'000);
        EXPECT_EQ(answer.rfind("HTTP/1.1 503 ", 0), 0u) << c.name << ": " << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.name << ": " << answer;
        clock.advance(25'000);
        EXPECT_EQ(busy.readUntil("\r\n\r\n", 20'000).rfind("HTTP/1.1 200 ", 0), 0u) << c.name;
    }
}

} // namespace
} // namespace DevServer::Testing
