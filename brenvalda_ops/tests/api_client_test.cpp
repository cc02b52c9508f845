/*
 * Checks ApiClient first without a network and then against stub servers. The static helpers, the
 * time-out and the address building are called directly with tables of input. The network tests
 * build a client over a fresh ServerPool, run a request and look both at what the client returns
 * and at what each stub received. finish() runs a request to its end, while track() leaves it
 * running so that the test can move the manual clock; in both cases get() hands over the result or
 * throws the failure.
 */
#include "service_test_support.h"
#include "services/api_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// A row either expects an exception with the text in error, or, when error is nullopt, an object
// with this many members.
struct DecodeCase {
    int status;
    QByteArray body;
    std::optional<QString> error; // expected message when it throws
    std::size_t members = 0;
};

} // namespace

// Below 400 decode() does not throw: an array, an empty body or text that is not JSON becomes an
// empty object, and at 399 an "error" member is ordinary data. From 400 on it throws, with the
// "error" text if that is a non-empty string and "Server error" plus the status otherwise.
TEST(ApiClientDecode, ReadsObjectsAndTurnsFailuresIntoApiException)
{
    const DecodeCase cases[] = {
        {200, R"({"a":1,"b":2})", std::nullopt, 2},
        {200, "[1,2]", std::nullopt, 0},
        {204, "", std::nullopt, 0},
        {200, "not json", std::nullopt, 0},
        {399, R"({"error":"x"})", std::nullopt, 1},
        {404, R"({"error":"Not found"})", QStringLiteral("Not found"), 0},
        {500, "", QStringLiteral("Server error 500"), 0},
        {400, R"({"error":5})", QStringLiteral("Server error 400"), 0},
        {401, R"({"error":""})", QStringLiteral("Server error 401"), 0},
        {409, "<html>", QStringLiteral("Server error 409"), 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.status);
        if (c.error) {
            try {
                ApiClient::decode(c.status, c.body);
                // Without this a decode() that returns normally would pass the row unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const ApiException& e) {
                EXPECT_EQ(e.status(), c.status);
                EXPECT_EQ(e.message(), *c.error);
            }
        } else {
            EXPECT_EQ(ApiClient::decode(c.status, c.body).size(), c.members);
        }
    }
}

TEST(ApiClientAddress, NormalisesTypedAddresses)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"   ", ""},
        {"ops.example.com", "https://ops.example.com"},
        {" ops.example.com/// ", "https://ops.example.com"},
        {"http://ops.example.com/", "http://ops.example.com"},
        {"HTTPS://Ops.example.com", "HTTPS://Ops.example.com"},
        {"127.0.0.1:8787", "http://127.0.0.1:8787"},
        {"127.4.5.6", "http://127.4.5.6"},
        {"localhost:8787/", "http://localhost:8787"},
        {"[::1]:8787", "http://[::1]:8787"},
        {"10.0.0.1:8787", "https://10.0.0.1:8787"},
        {"ops.example.com:8443/base/", "https://ops.example.com:8443/base"},
    };
    for (const auto& [typed, normal] : cases) EXPECT_EQ(ApiClient::normalize(typed), normal) << typed.toStdString();

    EXPECT_TRUE(ApiClient::isSecureUrl(QUrl("https://ops.example.com/x")));
    EXPECT_TRUE(ApiClient::isSecureUrl(QUrl("http://127.0.0.1:1/x")));
    EXPECT_TRUE(ApiClient::isSecureUrl(QUrl("http://[::1]:1/x")));
    // Plain http passes for loopback hosts only, and a scheme other than http or https does not
    // pass even there.
    EXPECT_FALSE(ApiClient::isSecureUrl(QUrl("http://ops.example.com/x")));
    EXPECT_FALSE(ApiClient::isSecureUrl(QUrl("ftp://127.0.0.1/x")));
    EXPECT_FALSE(ApiClient::isSecureUrl(QUrl("file:///tmp/x")));
}

// Goes through each status from 400 to 599, so the edges are covered too: 501, 505, 519 and 531
// must not move a request to another server.
TEST(ApiClientAddress, FailsOverOnGatewayStatusesOnly)
{
    for (int status = 400; status < 600; ++status) {
        const bool expected = (status >= 502 && status <= 504) || (status >= 520 && status <= 530);
        EXPECT_EQ(ApiClient::isFailoverStatus(status), expected) << status;
    }
}

// The time-out is 25'000 ms for each server, counting at least one and at most four: three servers
// give 75'000, five give 100'000 as four do. A client without a pool (n = 0) counts as one server.
TEST(ApiClientAddress, TimeOutGrowsWithThePoolUpToFourServers)
{
    const std::int64_t expected[] = {25'000, 25'000, 50'000, 75'000, 100'000, 100'000};
    for (int n = 0; n <= 5; ++n) {
        QStringList urls;
        for (int i = 0; i < n; ++i) urls << QStringLiteral("https://s%1.example.com").arg(i);
        auto client = ApiClient::create({.baseUrl = "https://s0.example.com",
                                         .pool = n ? std::make_shared<ServerPool>(urls) : nullptr});
        EXPECT_EQ(client->timeoutMillis(), expected[n]) << n;
    }
}

TEST(ApiClientAddress, BuildsRequestAddresses)
{
    auto client = ApiClient::create({.baseUrl = "https://ops.example.com/"});
    EXPECT_EQ(client->baseUrl(), "https://ops.example.com");
    EXPECT_EQ(client->uri("/api/manuals/a?version=3").toString(), "https://ops.example.com/api/manuals/a?version=3");
    // A query that is passed in replaces the one in the path, so x=1 disappears, and even an empty
    // one removes it. The plus sign has to become %2B because servers commonly read a bare + in a
    // query as a space.
    EXPECT_EQ(client->uri("/api/files?x=1", ApiQuery{{"path", "a b&c+d"}}).toString(QUrl::FullyEncoded),
              "https://ops.example.com/api/files?path=a%20b%26c%2Bd");
    EXPECT_EQ(client->uri("/api/files?x=1", ApiQuery{}).toString(), "https://ops.example.com/api/files");
}

class ApiClientNetwork : public ::testing::Test {
protected:
    // Each call replaces pool, so checks on pool concern the client made last. The first address
    // is the one asked first.
    std::shared_ptr<ApiClient> client(QStringList urls, std::optional<QString> token = QStringLiteral("tok-1"))
    {
        pool = std::make_shared<ServerPool>(urls);
        return ApiClient::create({.baseUrl = urls.value(0),
                                  .token = token,
                                  .deviceName = "Ops laptop 3",
                                  .pool = pool,
                                  .network = network,
                                  .clock = &clock});
    }

    ManualClock clock;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<ServerPool> pool;
};

TEST_F(ApiClientNetwork, SendsTheSignInHeadersAndTheBody)
{
    StubServer server([](const StubRequest&) { return StubReply::json(200, R"({"ok":true})"); });
    auto api = client({server.address()});
    auto posted = finish(api->postJson("/api/thing", JsonObject{{"a", 1}}));
    ASSERT_TRUE(posted->done);
    EXPECT_TRUE(posted->get().at("ok").as_bool());
    finish(api->getJson("/api/info", {}, {.anonymous = true}));

    ASSERT_EQ(server.requests().size(), 2);
    const StubRequest& first = server.requests()[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/api/thing");
    EXPECT_EQ(first.headers.value("authorization"), "Bearer tok-1");
    EXPECT_EQ(first.headers.value("x-device-name"), "Ops laptop 3");
    EXPECT_EQ(first.headers.value("content-type"), "application/json");
    EXPECT_EQ(first.body, R"({"a":1})");
    EXPECT_FALSE(server.requests()[1].headers.contains("authorization"));
    // serverReachable() is an optional: nullopt until something was tried, then true or false.
    EXPECT_EQ(pool->serverReachable(), true);
}

TEST_F(ApiClientNetwork, RepeatableRequestsMoveOnAndTheAnsweringServerStays)
{
    StubServer failing([](const StubRequest&) { return StubReply::json(503, R"({"error":"down"})"); });
    StubServer working([](const StubRequest&) { return StubReply::json(200, R"({"from":"b"})"); });
    auto api = client({failing.address(), working.address()});

    auto got = finish(api->getJson("/api/x"));
    EXPECT_EQ(got->get().at("from").as_string(), "b");
    EXPECT_EQ(api->baseUrl(), working.address());

    // The first request asked both servers, the second only the one that answered, hence one
    // request against two.
    finish(api->getJson("/api/y"));
    EXPECT_EQ(failing.requests().size(), 1) << "the server that answered is asked first";
    EXPECT_EQ(working.requests().size(), 2);
}

// A server may have carried out a POST although its answer was lost, and a repeat could then raise
// the same alarm twice. So the 502, which would move a GET on, is handed to the caller here.
TEST_F(ApiClientNetwork, APostIsNotRepeatedOnAnotherServerOnceItWasSent)
{
    StubServer gateway([](const StubRequest&) { return StubReply::json(502, ""); });
    StubServer other;
    auto api = client({gateway.address(), other.address()});

    auto posted = finish(api->postJson("/api/alarms", JsonObject{}));
    expectApiError(*posted, 502, "Server error 502");

    // Here the request arrives but the connection ends without an answer, so there is no status
    // and the failure is a NetworkError.
    StubServer dropping([](const StubRequest&) { return StubReply::dropped(); });
    auto api2 = client({dropping.address(), other.address()});
    auto broken = finish(api2->postJson("/api/alarms", JsonObject{}));
    EXPECT_THROW(broken->get(), NetworkError);
    EXPECT_TRUE(other.requests().isEmpty());

    // Marked safe to repeat (the synchronisation is), it moves on.
    auto sync = finish(api2->postJson("/api/sync", JsonObject{}, {.repeatable = true}));
    EXPECT_NO_THROW(sync->get());
    EXPECT_EQ(other.requests().size(), 1);
}

// A refused connection means that nothing was sent, so asking the next server cannot carry out the
// POST twice.
TEST_F(ApiClientNetwork, ARefusedConnectionMovesEvenAPostOn)
{
    StubServer other;
    auto api = client({refusingAddress(), other.address()});
    auto posted = finish(api->postJson("/api/alarms", JsonObject{}));
    EXPECT_NO_THROW(posted->get());
    EXPECT_EQ(other.requests().size(), 1);
}

TEST_F(ApiClientNetwork, EveryServerFailingMeansNoServerCanBeReached)
{
    StubServer gateway([](const StubRequest&) { return StubReply::json(524, ""); });
    const QString refusing = refusingAddress();
    auto api = client({refusing, gateway.address()});
    EXPECT_EQ(pool->serverReachable(), std::nullopt);

    // The text names what was tried, so the person can see a mistyped address.
    auto got = finish(api->getJson("/api/x"));
    // Status 0 stands for a failure without an answer to pass on: one server refused, and the
    // other's 524 is a status that moves on.
    expectApiError(*got, 0,
                   "No server can be reached (tried " + refusing + ", " + gateway.address() +
                       "): check the addresses and the network connection.");
    EXPECT_EQ(pool->serverReachable(), false);

    gateway.setHandler([](const StubRequest&) { return StubReply::json(404, R"({"error":"Not found"})"); });
    auto again = finish(api->getJson("/api/x"));
    EXPECT_THROW(again->get(), ApiException);
    EXPECT_EQ(pool->serverReachable(), true) << "a server answered, even with an error";
}

// Two servers make timeoutMillis() 50'000, yet a silent one is left after 25'000, so there is time
// to ask the second.
TEST_F(ApiClientNetwork, ASilentServerTimesOutAndTheNextOneIsAsked)
{
    StubServer silent([](const StubRequest&) { return StubReply::held(); });
    StubServer working;
    auto api = client({silent.address(), working.address()});

    auto got = track(api->getJson("/api/x"));
    // The clock may only move once the request has arrived; moved earlier, the time could pass
    // before the wait has begun.
    ASSERT_TRUE(spinUntil([&] { return silent.requests().size() == 1; }));
    clock.advance(24'999);
    pump();
    EXPECT_FALSE(got->done);
    clock.advance(1);
    ASSERT_TRUE(spinUntil([&] { return got->done; }));
    EXPECT_NO_THROW(got->get());
    EXPECT_EQ(working.requests().size(), 1);

    // Alone, a silent server gives a time-out failure, not an ApiException.
    auto alone = client({silent.address()});
    auto late = track(alone->getJson("/api/x"));
    // The stub still counts the request it held above, so the second one brings the number to 2.
    ASSERT_TRUE(spinUntil([&] { return silent.requests().size() == 2; }));
    clock.advance(25'000);
    ASSERT_TRUE(spinUntil([&] { return late->done; }));
    try {
        late->get();
        ADD_FAILURE() << "no exception";
    } catch (const NetworkError& e) {
        EXPECT_TRUE(e.timedOut());
    }
}

// The request asks the server to hold it for up to 25 s, and the client gives up at 35'000 ms. The
// 10 s between them let an answer sent at the very end of the wait still arrive.
TEST_F(ApiClientNetwork, LongPollsWaitLongerThanOtherCalls)
{
    StubServer silent([](const StubRequest&) { return StubReply::held(); });
    auto api = client({silent.address()});
    auto got = track(api->longPoll("/api/comms/wait", {{"after", "7"}}));
    ASSERT_TRUE(spinUntil([&] { return silent.requests().size() == 1; }));
    EXPECT_EQ(silent.requests()[0].target, "/api/comms/wait?after=7&timeout=25");
    clock.advance(34'999);
    pump();
    EXPECT_FALSE(got->done);
    clock.advance(1);
    ASSERT_TRUE(spinUntil([&] { return got->done; }));
    EXPECT_THROW(got->get(), NetworkError);
}

TEST_F(ApiClientNetwork, FetchesWithEntityTags)
{
    StubServer server([](const StubRequest& r) {
        // Answers 304 without an etag header, so the tag in the second result has to come from the
        // one the caller passed in.
        if (r.headers.value("if-none-match") == "\"v1\"") return StubReply::json(304, "");
        StubReply reply = StubReply::json(200, "bytes");
        reply.contentType = "application/pdf; charset=binary";
        reply.headers << std::pair(QByteArray("etag"), QByteArray("\"v1\""));
        return reply;
    });
    auto api = client({server.address()});
    auto first = finish(api->fetchCached("/files/a.pdf"));
    EXPECT_FALSE(first->get().notModified);
    EXPECT_EQ(first->get().bytes, "bytes");
    EXPECT_EQ(first->get().etag, "\"v1\"");
    // The parameters after the semicolon are cut off, which leaves the bare type.
    EXPECT_EQ(first->get().contentType, "application/pdf");

    auto second = finish(api->fetchCached("/files/a.pdf", QStringLiteral("\"v1\"")));
    EXPECT_TRUE(second->get().notModified);
    EXPECT_EQ(second->get().etag, "\"v1\"");

    // Another site gets neither the token nor the device name.
    auto outside = finish(api->fetchCached(server.address() + "/elsewhere"));
    EXPECT_NO_THROW(outside->get());
    EXPECT_FALSE(server.requests().last().headers.contains("authorization"));
    EXPECT_FALSE(server.requests().last().headers.contains("x-device-name"));
}
