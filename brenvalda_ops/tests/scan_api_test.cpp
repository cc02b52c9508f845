// The scan client's requests as the server sees them, its answers and the model cache; the
// photo uploader's retries and refusals on a hand-driven clock.
#include "service_test_support.h"
#include "services/api_client.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/base/scans/photo_uploader.h"
#include "services/scan_api.h"

#include "../../brenvalda_core/tests/support/glb_fixture.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// Checks ScanApi over HTTP against a StubServer, and PhotoUploader over a scripted send with no
// network. The stub keeps requests in order of arrival, so tests pick them by position and an
// added call shifts the later positions. A finish call waits for one request and holds its value
// or exception until get() is called. The uploader tests advance a ManualClock and then pump,
// because a retry needs both the time to pass and the coroutine to run.
const QList<float> kScanApiPositions{0, 0, 0, 1, 0, 0, 0, 1, 0};
const QByteArray kScanApiGlb = glb_fixture::glb({.positions = kScanApiPositions, .indices = QList<quint32>{0, 1, 2}});

class ScanApiTest : public ::testing::Test {
protected:
    std::shared_ptr<ScanApi> api(std::optional<QString> token = QStringLiteral("tok-1"), const Repo* on = nullptr)
    {
        // Each call replaces the fixture's client, while the store stays the same unless another
        // is passed, so two clients can share one set of cached models.
        client = ApiClient::create({.baseUrl = stub.address(), .token = token, .deviceName = "Test device", .clock = &clock});
        return std::make_shared<ScanApi>(on ? *on : store, client, network);
    }

    // Declared before the store whose database lies in it: members are destroyed in reverse order,
    // so the directory outlasts the open database.
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    Repo store{RepoOptions{.path = dir->filePath("scans.db")}};
    StubServer stub;
    ManualClock clock;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
};

TEST_F(ScanApiTest, RequestsCarryOnlyTheTypeAndTheTokenAndTheirBodiesInOrder)
{
    stub.setHandler([](const StubRequest& r) {
        if (r.path().endsWith("/start"))
            return StubReply::json(200, R"({"id":"s1","baseId":"a b","status":"queued","builder":"local"})");
        // Only the first entry has both a text id and a baseId. The second has a number for its id
        // and the third has none, so one scan is left of three.
        return StubReply::json(200, R"({"scans":[{"id":"s1","baseId":"a b"},{"id":7},{"baseId":"x"}]})");
    });
    auto scans = api();
    const auto listed = finish(scans->list("a b"));
    ASSERT_EQ(listed->get().size(), 1) << "entries that are no scan are skipped";
    const StubRequest& list = stub.requests().at(0);
    EXPECT_EQ(list.target, "/api/scans/?baseId=a+b");
    EXPECT_EQ(list.headers.value("authorization"), "Bearer tok-1");
    EXPECT_FALSE(list.headers.contains("x-device-name"));

    const auto started = finish(scans->start("s1", 2.95, true, true));
    EXPECT_EQ(started->get().builder, "local");
    const StubRequest& start = stub.requests().at(1);
    EXPECT_EQ(start.method, "POST");
    // The body is compared as exact text, so key order and the number form 2.95E0 count too. Both
    // flags true give flipUp true and the local builder; both false, below, give the server
    // builder.
    EXPECT_EQ(start.body, R"({"ceilingHeight":2.95E0,"flipUp":true,"builder":"local"})");
    EXPECT_EQ(start.headers.value("content-type"), "application/json; charset=utf-8");
    finish(scans->start("s1", 2.7, false, false));
    EXPECT_TRUE(stub.requests().at(2).body.contains(R"("builder":"server")"));

    EXPECT_EQ(api(std::nullopt)->photosZipUri("s1").toString(), stub.address() + "/api/scans/s1/photos.zip?t=");
}

TEST_F(ScanApiTest, ErrorsCarryTheServersTextOrTheStatus)
{
    stub.setHandler([](const StubRequest& r) {
        // An empty body leaves no error text, so the message falls back to the status. The 409
        // below has an error field, whose text is used as it stands.
        if (r.path().endsWith("/s404")) return StubReply{StubReply::Kind::answer, 404, "", "text/plain", {}};
        if (r.path().endsWith("/bad")) return StubReply::json(200, R"({"id":"s"})");
        return StubReply::json(409, R"({"error":"busy"})");
    });
    auto scans = api();
    expectApiError(*finish(scans->get("s404")), 404, "Server error 404");
    expectApiError(*finish(scans->confirm("s1")), 409, "busy");
    EXPECT_THROW(finish(scans->get("bad"))->get(), ApiException) << "an answer that is no scan";
}

TEST_F(ScanApiTest, TheModelComesFromTheCacheWhenUnchangedOrOutOfReach)
{
    int served = 0;
    stub.setHandler([&served](const StubRequest& r) {
        ++served;
        if (r.path() == "/api/scans/untagged/model") return StubReply{StubReply::Kind::answer, 200, kScanApiGlb, "model/gltf-binary", {}};
        // The 304 has no body, so the positions checked after the second call can only come from
        // the kept model.
        if (r.headers.value("if-none-match") == "\"v1\"") return StubReply{StubReply::Kind::answer, 304, "", "text/plain", {{"ETag", "\"v1\""}}};
        return StubReply{StubReply::Kind::answer, 200, kScanApiGlb, "model/gltf-binary", {{"ETag", "\"v1\""}}};
    });
    auto scans = api();
    EXPECT_EQ(finish(scans->model("s1"))->get().positions, kScanApiPositions);
    EXPECT_FALSE(stub.requests().at(0).headers.contains("if-none-match"));
    EXPECT_EQ(finish(scans->model("s1"))->get().positions, kScanApiPositions);
    EXPECT_EQ(stub.requests().at(1).headers.value("if-none-match"), "\"v1\"");

    finish(scans->model("untagged"));
    finish(scans->model("untagged"));
    EXPECT_FALSE(stub.requests().at(3).headers.contains("if-none-match")) << "an answer without a tag is not kept";
    // The models are the store's: another client of it asks with the tag, one of another store
    // without.
    finish(api()->model("s1"));
    EXPECT_EQ(stub.requests().at(4).headers.value("if-none-match"), "\"v1\"");
    Repo other{RepoOptions{.path = dir->filePath("other.db")}};
    // Same token and same scan but another database, so request 5 has no tag to send.
    finish(api(QStringLiteral("tok-1"), &other)->model("s1"));
    EXPECT_FALSE(stub.requests().at(5).headers.contains("if-none-match"));

    stub.close();
    EXPECT_EQ(finish(scans->model("s1"))->get().positions, kScanApiPositions) << "out of reach: the kept model";
    // This scan was never fetched, so with the server gone there is no kept model to fall back on
    // and the network error comes through.
    EXPECT_THROW(finish(scans->model("other"))->get(), NetworkError);
}

TEST_F(ScanApiTest, DeletingAScanForgetsItsModel)
{
    stub.setHandler([](const StubRequest& r) {
        // The deletion fails on purpose while model requests get a full tagged answer, so a tag on
        // the last request could only come from a surviving cache entry.
        if (r.method == "DELETE") return StubReply::json(500, "{}");
        return StubReply{StubReply::Kind::answer, 200, kScanApiGlb, "model/gltf-binary", {{"ETag", "\"v1\""}}};
    });
    auto scans = api();
    finish(scans->model("s1"));
    expectApiError(*finish(scans->remove("s1")), 500, "Server error 500");
    finish(scans->model("s1"));
    EXPECT_FALSE(stub.requests().last().headers.contains("if-none-match")) << "forgotten even when the deletion failed";
}

// The uploader over a send that answers as told.
struct UploaderBench {
    ManualClock clock;
    QList<int> attempts;
    std::function<void(int)> answer = [](int) {};
    int changes = 0;
    // The number is noted before the answer runs, so failed sends are counted as attempts as well.
    // A throw from the answer ends the coroutine and reaches the uploader when it awaits the task.
    PhotoUploader uploader{[this](int n, QByteArray) -> QCoro::Task<> {
                               attempts.append(n);
                               answer(n);
                               co_return;
                           },
                           [this] { ++changes; }, clock};
};

TEST(PhotoUploader, RefusalsDropAPhotoAndTroubleIsRetriedEveryFourSeconds)
{
    struct Case {
        const char* what;
        int status;
        bool refused;
    };
    // 408 and 429 lie in the 4xx range like the refusals, yet they are retried in the same way as
    // a 503.
    const Case cases[] = {{"too large", 413, true}, {"bad request", 400, true}, {"time-out", 408, false},
                          {"too many", 429, false}, {"server down", 503, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UploaderBench b;
        bool failOnce = true;
        b.answer = [&](int n) {
            if (n == 1 && failOnce) {
                failOnce = false;
                throw ApiException(c.status, QStringLiteral("refused %1").arg(c.status));
            }
        };
        b.uploader.add(0, "a");
        b.uploader.add(1, "b");
        b.uploader.add(2, "c");
        pump();
        if (c.refused) {
            EXPECT_EQ(b.attempts, (QList<int>{0, 1, 2}));
            EXPECT_EQ(b.uploader.refused(), 1);
            EXPECT_EQ(b.uploader.lastRefusal(), QStringLiteral("refused %1").arg(c.status));
            EXPECT_EQ(b.uploader.sent(), 2);
        } else {
            // Photo 1 stays at the head and holds back photo 2, hence two waiting. At 3,999 ms
            // nothing is sent; at 4,000 ms photo 1 goes again and photo 2 follows.
            EXPECT_EQ(b.attempts, (QList<int>{0, 1})) << "waits before the retry";
            EXPECT_EQ(b.uploader.waiting(), 2);
            b.clock.advance(3'999);
            pump();
            EXPECT_EQ(b.attempts.size(), 2);
            b.clock.advance(1);
            pump();
            EXPECT_EQ(b.attempts, (QList<int>{0, 1, 1, 2}));
            EXPECT_EQ(b.uploader.sent(), 3);
            EXPECT_EQ(b.uploader.refused(), 0);
            EXPECT_FALSE(b.uploader.lastError());
        }
        // A refusal counts as a failed attempt just as a passing trouble does.
        EXPECT_EQ(b.uploader.failedAttempts(), 1);
    }
}

TEST(PhotoUploader, FlushGivesUpAfterFiveMinutesAndKeepsTheQueue)
{
    UploaderBench b;
    b.answer = [](int) { throw NetworkError(NetworkError::Kind::connection, QStringLiteral("Connection refused")); };
    b.uploader.add(0, "a");
    auto flushed = track(b.uploader.flush());
    // 1600 steps of 200 ms are 320 seconds, a little over the five minutes, so the loop ends even
    // if the flush never does.
    for (int i = 0; i < 1600 && !flushed->done; ++i) {
        b.clock.advance(200);
        pump(1);
    }
    ASSERT_TRUE(flushed->done);
    EXPECT_FALSE(flushed->get());
    EXPECT_EQ(b.uploader.waiting(), 1);
    EXPECT_GE(b.clock.nowMillis() - 1714548600000, PhotoUploader::flushMillis);

    // The same uploader gets a working send, so the photo kept by the first flush must go out now.
    // The 100 steps allow 20 seconds, well beyond one four-second retry wait.
    b.answer = [](int) {};
    auto second = track(b.uploader.flush());
    for (int i = 0; i < 100 && !second->done; ++i) {
        b.clock.advance(200);
        pump(1);
    }
    EXPECT_TRUE(second->get());
    EXPECT_EQ(b.uploader.sent(), 1);
}

} // namespace
