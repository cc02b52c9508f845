/*
 * Runs PlatesSource against a small HTTP server on the loopback address and checks its chart
 * lists, PDFs, page images and JSON. A test scripts the server with a handler, awaits the source's
 * coroutines through run or failing, and then reads the recorded requests to see what was really
 * asked. The sources within a test share the fixture's cache, so an earlier call can answer a
 * later one and the order of calls matters. Where time limits are tested, a manual clock replaces
 * real waiting.
 */
#include "services/plates/plates_source.h"
#include "services/server_pool.h"
#include "service_test_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPdfWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <functional>

using ServiceTest::ManualClock;
using ServiceTest::spinUntil;
using ServiceTest::track;
using UiTest::pump;

namespace {

// A loopback HTTP server that answers each request from a handler and records it.
class TinyServer : public QObject {
public:
    struct Request {
        QString path;
        QByteArray ifNoneMatch;
        QByteArray authorization;
    };
    // The handlers fill this by position, as in {200, kList, "\"v1\""}, so the order of the first
    // three fields is part of its use.
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray etag;
        // Never answered.
        bool hang = false;
    };

    // No port is given to listen(), so the system picks a free one and several servers can run
    // side by side. One newConnection signal may stand for several waiting sockets, hence the
    // inner loop.
    explicit TinyServer(std::function<Response(const Request&)> handler) : handler_(std::move(handler))
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // The port is known only while the server listens, so a test that wants the address of a dead
    // server must read it before stop().
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void stop() { server_.close(); }
    QList<Request> requests;

private:
    // A request may arrive in pieces, so the bytes are gathered per socket until the blank line
    // that ends the headers. Bodies are not read, which is enough for the requests made here.
    void serve(QTcpSocket* s)
    {
        QByteArray& buffer = pending_[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        Request r;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. Names are compared in lower case, but the value is cut from the original line
        // so that tokens and tags keep their case. Both header names are 14 characters long with
        // the colon.
        const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
        r.path = QString::fromLatin1(lines[0].split(' ').value(1));
        for (const QByteArray& line : lines) {
            const QByteArray lower = line.toLower();
            if (lower.startsWith("if-none-match:")) r.ifNoneMatch = line.mid(14).trimmed();
            if (lower.startsWith("authorization:")) r.authorization = line.mid(14).trimmed();
        }
        // Ends the life of the entry that buffer refers to, so buffer must not be used below this
        // line.
        pending_.remove(s);
        requests.append(r);
        const Response out = handler_(r);
        // The request has already been recorded, and the socket stays open: the client sees a
        // server that took the request and then says nothing.
        if (out.hang) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(out.status) + " X\r\nConnection: close\r\n";
        if (!out.etag.isEmpty()) head += "ETag: " + out.etag + "\r\n";
        head += "Content-Length: " + QByteArray::number(out.body.size()) + "\r\n\r\n";
        s->write(head + out.body);
        // Closes only after the waiting bytes are written. With one request per connection, the
        // length of requests is the number of times the source really asked.
        s->disconnectFromHost();
    }

    QTcpServer server_;
    std::function<Response(const Request&)> handler_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// Holds the awkward cases on purpose: a space in the code that must be escaped in the path, a kind
// the program does not know ("sid"), and a 5 among the charts that is no object and must be
// dropped, leaving two.
const QByteArray kList = R"({"icao": "LI RN", "name": "Napoli", "airac": "2403", "source": "AIP",
    "fetchedAt": "2024-03-01T10:00:00Z",
    "charts": [{"id": "adc", "title": "ADC", "kind": "aerodrome", "url": "/x"},
               {"id": "s1", "title": "SID 1", "kind": "sid", "url": "/y", "page": "2"}, 5]})";

QByteArray twoPagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // 72 points are one inch, so at 200 dots per inch each page must become a 200 by 200 image.
    writer.setPageSize(QPageSize(QSizeF(72, 72), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.drawText(10, 10, "1");
    writer.newPage();
    painter.drawText(10, 10, "2");
    painter.end();
    return bytes;
}

QCoro::Task<QList<QByteArray>> collect(QCoro::AsyncGenerator<QByteArray> pages)
{
    QList<QByteArray> out;
    QCORO_FOREACH(const QByteArray& png, pages) { out.append(png); }
    co_return out;
}

// waitFor neither carries an exception out of the task nor returns for a task that is done
// before it starts waiting: tasks are awaited after one turn of the event loop, and failures
// come back as values.
template <typename T>
QCoro::Task<T> afterATurn(QCoro::Task<T> task)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return co_await std::move(task);
}

// For calls that are expected to succeed; one that should throw goes through failing instead.
template <typename T>
T run(QCoro::Task<T> task)
{
    return UiTest::awaitTask(afterATurn(std::move(task)));
}

// Turns a PlatesError into a value and success into nullopt. Other exception types are not caught
// here. It waits one turn itself, so failureOf needs no afterATurn around it.
template <typename T>
QCoro::Task<std::optional<PlatesError>> failing(QCoro::Task<T> task)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    try {
        co_await std::move(task);
    } catch (const PlatesError& e) {
        co_return e;
    }
    co_return std::nullopt;
}

std::optional<PlatesError> failureOf(QCoro::Task<std::optional<PlatesError>> task) { return UiTest::awaitTask(std::move(task)); }

class PlatesSourceTest : public ::testing::Test {
protected:
    // The first address is the base URL, and the whole list goes to the pool so that the others
    // can stand in. Refused tokens are only counted, which lets a test see that the client
    // reported one.
    std::shared_ptr<ApiClient> clientOf(const QStringList& servers, std::optional<QString> token = std::nullopt,
                                        const ServiceClock* clock = nullptr)
    {
        return ApiClient::create({.baseUrl = servers.front(), .token = std::move(token),
                                  .pool = std::make_shared<ServerPool>(servers), .network = network, .clock = clock,
                                  .unauthorized = [this] { ++refusedTokens; }});
    }

    QTemporaryDir dir;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    OfflineCache cache{dir.path()};
    int refusedTokens = 0;
};

} // namespace

TEST_F(PlatesSourceTest, ChartListRevalidatesWithItsETagAndFallsBackOffline)
{
    TinyServer server([](const TinyServer::Request& r) -> TinyServer::Response {
        // Tested before the path: a request that brings the tag gets a 304 without a body, so its
        // list can only come from the cache. LIXX has nothing stored and sends no tag, so it falls
        // through to the 500.
        if (r.ifNoneMatch == "\"v1\"") return {304, {}, "\"v1\""};
        if (r.path == "/api/plates/LI%20RN") return {200, kList, "\"v1\""};
        return {500, R"({"error": "No such aerodrome"})", {}};
    });
    PlatesSource source(clientOf({server.url()}, QStringLiteral("token-1")), cache);

    auto first = run(source.charts("LI RN"));
    EXPECT_FALSE(first.offline);
    EXPECT_EQ(first.plates.airac, "2403");
    ASSERT_EQ(first.plates.charts.size(), 2);
    EXPECT_EQ(first.plates.charts[1].kind, ChartKind::other);
    EXPECT_EQ(first.plates.ofKind(ChartKind::aerodrome).size(), 1);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path, "/api/plates/LI%20RN");
    EXPECT_EQ(server.requests[0].authorization, "Bearer token-1");
    EXPECT_TRUE(cache.cached("plates:LI RN"));

    const auto again = run(source.charts("LI RN"));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[1].ifNoneMatch, "\"v1\"");
    EXPECT_FALSE(again.offline);
    EXPECT_EQ(again.plates.charts.size(), 2);

    const auto failure = failureOf(failing(source.charts("LIXX")));
    ASSERT_TRUE(failure);
    // An answer with an error status is a failure with the server's own text, not a reason to go
    // offline. Only after stop() does the stored list step in, and LIRF, which was never stored,
    // still fails.
    EXPECT_EQ(failure->status(), 500);
    EXPECT_STREQ(failure->what(), "No such aerodrome");

    server.stop();
    const auto offline = run(source.charts("LI RN"));
    EXPECT_TRUE(offline.offline);
    EXPECT_TRUE(cache.isOffline()) << "the application's offline flag";
    EXPECT_EQ(offline.plates.name, "Napoli");
    EXPECT_TRUE(failureOf(failing(source.charts("LIRF"))));
}

TEST_F(PlatesSourceTest, ListThatIsNoMapFails)
{
    TinyServer server([](const TinyServer::Request&) -> TinyServer::Response { return {200, "[1, 2]", {}}; });
    PlatesSource source(clientOf({server.url()}), cache);
    EXPECT_TRUE(failureOf(failing(source.charts("LIRF"))));
    EXPECT_TRUE(server.requests[0].authorization.isEmpty());
}

TEST_F(PlatesSourceTest, OneLookupForRequestsThatRunTogether)
{
    TinyServer server([](const TinyServer::Request&) -> TinyServer::Response { return {200, kList, "\"v1\""}; });
    PlatesSource source(clientOf({server.url()}), cache);
    std::optional<QString> first, second;
    // The coroutine uses the lambda's capture and writes through a reference, so take, first and
    // second must live until both tasks are done. Both calls are started before the event loop
    // runs, so the second meets the first still under way.
    auto take = [&source](std::optional<QString>& into) -> QCoro::Task<> {
        into = (co_await source.charts("LIRN")).plates.icao;
    };
    auto a = take(first);
    auto b = take(second);
    QElapsedTimer waited;
    waited.start();
    while ((!first || !second) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(first, "LI RN");
    EXPECT_EQ(second, "LI RN");
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(PlatesSourceTest, PdfsAreKeptPerAiracAndNeverAskedAgain)
{
    // Echoes the path as the body, so the bytes show which request produced them. The same chart
    // under 2404 is a new key and is asked for again, while the copy for 2403 stays.
    TinyServer server([](const TinyServer::Request& r) -> TinyServer::Response { return {200, r.path.toUtf8(), {}}; });
    PlatesSource source(clientOf({server.url()}), cache);

    EXPECT_EQ(run(source.pdf("LIRF", "2403", "adc")), "/api/plates/LIRF/adc");
    EXPECT_EQ(run(source.pdf("LIRF", "2403", "adc")), "/api/plates/LIRF/adc");
    EXPECT_EQ(server.requests.size(), 1);
    run(source.pdf("LIRF", "2404", "adc"));
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(cache.cached("plate:LIRF:2403:adc"));
    EXPECT_TRUE(cache.cached("plate:LIRF:2404:adc"));

    // A chart id from the server cannot leave the aerodrome's charts.
    run(source.pdf("LIRF", "2404", "../../admin"));
    EXPECT_EQ(server.requests.last().path, "/api/plates/LIRF/..%2F..%2Fadmin");

    server.stop();
    EXPECT_EQ(run(source.pdf("LIRF", "2403", "adc")), "/api/plates/LIRF/adc");
    EXPECT_TRUE(failureOf(failing(source.pdf("LIRF", "2403", "other"))));
}

TEST_F(PlatesSourceTest, RequestsGoThroughTheSessionClient)
{
    TinyServer good([](const TinyServer::Request& r) -> TinyServer::Response {
        if (r.authorization != "Bearer token-1") return {401, R"({"error": "Session expired, please sign in again"})", {}};
        return {200, kList, "\"v1\""};
    });
    TinyServer gone([](const TinyServer::Request&) -> TinyServer::Response { return {200, "[]", {}}; });
    // The address is read while the server still listens; closing it then gives a port that
    // refuses connections.
    const QString goneUrl = gone.url();
    gone.stop();

    // The first server of the group is down: the second answers.
    PlatesSource source(clientOf({goneUrl, good.url()}, QStringLiteral("token-1")), cache);
    EXPECT_EQ(run(source.charts("LIRN")).plates.name, "Napoli");
    EXPECT_EQ(good.requests.size(), 1);

    // A refused token signs the session out, as every other request does.
    PlatesSource expired(clientOf({good.url()}, QStringLiteral("token-0")), cache);
    const auto refused = failureOf(failing(expired.pdf("LIRN", "2403", "adc")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status(), 401);
    EXPECT_EQ(refusedTokens, 1);
}

TEST_F(PlatesSourceTest, TheLimitsAreTotalTimes)
{
    TinyServer silent([](const TinyServer::Request&) -> TinyServer::Response { return {.hang = true}; });
    ManualClock clock;
    PlatesSource source(clientOf({silent.url()}, std::nullopt, &clock), cache);
    for (const auto& [what, limit] : {std::pair("list", PlatesSource::listMillis), std::pair("pdf", PlatesSource::pdfMillis)}) {
        SCOPED_TRACE(what);
        const qsizetype asked = silent.requests.size();
        auto outcome = track(std::string_view(what) == "list" ? failing(source.charts("LIRN"))
                                                              : failing(source.pdf("LIRN", "2403", "adc")));
        // The clock may move only once the request has reached the server; otherwise the limit
        // might not be running yet.
        ASSERT_TRUE(spinUntil([&] { return silent.requests.size() > asked; }));
        // One millisecond short of the limit must still be waiting, and the next one must end it.
        // Status 0 marks a failure without any HTTP answer.
        clock.advance(limit - 1);
        pump();
        EXPECT_FALSE(outcome->done) << "still waiting just before the limit";
        clock.advance(1);
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
        const std::optional<PlatesError> failure = outcome->get();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->status(), 0);
        EXPECT_STREQ(failure->what(), "The server did not answer in time");
    }
}

TEST_F(PlatesSourceTest, PagesAsPngAt200Dpi)
{
    const QList<QByteArray> pages = run(collect(PlatesSource::pages(twoPagePdf())));
    ASSERT_EQ(pages.size(), 2);
    for (const QByteArray& png : pages) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG"));
        EXPECT_EQ(image.size(), QSize(200, 200));
    }
    // Bytes that are no PDF give an empty sequence, not an exception.
    EXPECT_TRUE(run(collect(PlatesSource::pages("not a pdf"))).isEmpty());
}

TEST(PlatesJson, ListWrittenAsRead)
{
    const auto json = JsonText::parse(std::string_view(kList.constData(), static_cast<std::size_t>(kList.size())));
    const AirportPlates plates = AirportPlates::fromJson(json.get_object());
    // The text is not a plain copy of the input: "sid" comes out as "other", the stray 5 is gone,
    // the time gains milliseconds, and "page" is written only for the chart that has one.
    EXPECT_EQ(JsonText::serializeStd(plates.toJson()),
              R"({"icao":"LI RN","name":"Napoli","airac":"2403","source":"AIP","fetchedAt":"2024-03-01T10:00:00.000Z",)"
              R"("charts":[{"id":"adc","title":"ADC","kind":"aerodrome","url":"/x"},)"
              R"({"id":"s1","title":"SID 1","kind":"other","url":"/y","page":"2"}]})");
    // A "charts" value that is an object instead of an array reads as an empty list and does not
    // fail.
    const auto noList = JsonText::parse(std::string_view(R"({"icao": "LIRF", "charts": {"id": "x"}})"));
    EXPECT_TRUE(AirportPlates::fromJson(noList.get_object()).charts.isEmpty());
    EXPECT_EQ(PlatesPaths::listPath("LI RN"), "/api/plates/LI%20RN");
    EXPECT_EQ(PlatesPaths::listKey("LI RN"), "plates:LI RN");
    EXPECT_EQ(shortLabel(ChartKind::approach), "IAP");
}
