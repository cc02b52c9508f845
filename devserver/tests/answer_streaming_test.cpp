#include "gzip_texts.h"
#include "http/answer_compression.h"
#include "http/answer_pieces.h"
#include "http/http_engine.h"
#include "http/http_error.h"
#include "http/http_routes.h"
#include "raw_connection.h"
#include "server_fixture.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace DevServer::Testing {
namespace {

using namespace std::chrono_literals;

TEST(AnswerPieces, AReaderWaitsForEachPieceAndSeesTheEndOrTheFailure)
{
    const auto whole = AnswerPieces::whole(std::string(2 * AnswerPieces::pieceBytes + 5, 'w'));
    std::string_view piece;
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; whole->wait(i, piece) == AnswerPieces::Wait::piece; ++i) sizes.push_back(piece.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{AnswerPieces::pieceBytes, AnswerPieces::pieceBytes, 5}));
    EXPECT_EQ(AnswerPieces::whole(std::string())->wait(0, piece), AnswerPieces::Wait::end);

    // Pieces written on another thread arrive in order; empty ones are not pieces.
    AnswerPieces pieces;
    std::thread writer([&] {
        for (const char* text : {"{\"a\":", "", "1", "}"}) {
            std::this_thread::sleep_for(2ms);
            pieces.add(text);
        }
        pieces.finish();
    });
    std::string read;
    for (std::size_t i = 0; pieces.wait(i, piece) == AnswerPieces::Wait::piece; ++i) read += piece;
    writer.join();
    EXPECT_EQ(read, R"({"a":1})");
    EXPECT_EQ(pieces.joined(), read);

    // A failed answer gives nothing more, not even what came before the failure.
    AnswerPieces failed;
    failed.add("{\"a\":");
    failed.fail(std::make_exception_ptr(std::runtime_error("disk gone")));
    EXPECT_EQ(failed.wait(0, piece), AnswerPieces::Wait::failed);
    EXPECT_FALSE(failed.peek(0, piece));
    EXPECT_TRUE(failed.ended());
}

TEST(AnswerPieces, AWriterHandsOverWholePiecesAndKeepsSmallAnswersInOne)
{
    AnswerPieces small;
    PieceWriter few(small, 10);
    few.text() += "{}";
    few.cut();
    few.finish();
    std::string_view piece;
    ASSERT_EQ(small.wait(0, piece), AnswerPieces::Wait::piece);
    EXPECT_EQ(piece, "{}");
    EXPECT_EQ(small.wait(1, piece), AnswerPieces::Wait::end);

    // The last piece comes with the end: a small answer is never taken for one still being
    // written (and then streamed).
    int seenBeforeTheEnd = 0;
    for (int round = 0; round < 2000; ++round) {
        AnswerPieces one;
        std::thread writer([&] {
            PieceWriter out(one, 2);
            out.text() = "{}";
            out.finish();
        });
        std::string_view first;
        EXPECT_EQ(one.wait(0, first), AnswerPieces::Wait::piece);
        if (!one.ended()) ++seenBeforeTheEnd;
        writer.join();
    }
    EXPECT_EQ(seenBeforeTheEnd, 0);

    AnswerPieces large;
    PieceWriter many(large, 0);
    const std::string record(1000, 'r');
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        many.text() += record;
        expected += record;
        many.cut();
    }
    many.finish();
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; large.wait(i, piece) == AnswerPieces::Wait::piece; ++i) sizes.push_back(piece.size());
    ASSERT_EQ(sizes.size(), 3u);
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_GE(sizes[i], AnswerPieces::pieceBytes) << "piece " << i;
    EXPECT_TRUE(large.joined() == expected);
}

// The texts of an answer dropped are written into by the answers after it: each comes out as
// written, nothing of the one before in it.
TEST(AnswerPieces, AnswersAfterOthersComeOutAsWritten)
{
    for (const char letter : {'a', 'b', 'c'}) {
        AnswerPieces answer;
        PieceWriter out(answer, letter == 'a' ? 0 : 3 * AnswerPieces::pieceBytes);
        const std::string record(700 + letter, letter);
        std::string expected;
        for (int i = 0; i < (letter == 'c' ? 300 : 900); ++i) {
            out.text() += record;
            expected += record;
            out.cut();
        }
        out.finish();
        EXPECT_TRUE(answer.joined() == expected) << letter;
    }
}

// What is written goes before the answer's end once the answer goes in pieces; an answer of
// one piece stays one. No piece is the last until the answer ends with it.
TEST(AnswerPieces, AHandOverSendsTheRestOfALargeAnswerAheadOfItsEnd)
{
    AnswerPieces small;
    PieceWriter few(small, 10);
    few.text() += "[1]";
    few.handOver();
    std::string_view piece;
    EXPECT_FALSE(small.peek(0, piece)) << "a small answer is still one piece";
    few.text() += ",\"end\":1}";
    few.finish();
    ASSERT_TRUE(small.peek(0, piece));
    EXPECT_EQ(piece, "[1],\"end\":1}");
    EXPECT_TRUE(small.isLast(0));

    AnswerPieces large;
    PieceWriter out(large, 0);
    out.text() = std::string(AnswerPieces::pieceBytes, 'r');
    out.cut();
    out.text() += "rest]";
    out.handOver();
    ASSERT_TRUE(large.peek(1, piece));
    EXPECT_EQ(piece, "rest]");
    EXPECT_FALSE(large.isLast(1)) << "not ended yet";
    EXPECT_FALSE(large.isLast(2));
    out.text() += ",\"end\":1}";
    out.finish();
    EXPECT_FALSE(large.isLast(1));
    EXPECT_TRUE(large.isLast(2));
    EXPECT_TRUE(large.joined() == std::string(AnswerPieces::pieceBytes, 'r') + "rest],\"end\":1}");
}

// The gzip form follows the pieces as they are written, whatever their sizes (pieces shorter
// than the compressor's window seed the next with less), and fails with them.
TEST(AnswerCompressionStream, FollowsPiecesWrittenMeanwhileAndFailsWithThem)
{
    const std::string noise = incompressible(300000, 7);
    const std::vector<std::string> texts = {"x", std::string(100, 'a'), noise, std::string(10, 'b'), noise.substr(0, 40000),
                                            std::string(AnswerPieces::pieceBytes, 'c')};
    for (const bool failing : {false, true}) {
        auto pieces = std::make_shared<AnswerPieces>();
        std::promise<void> begun;
        std::thread writer([&, streamBegun = begun.get_future()] {
            for (const std::string& text : texts) {
                pieces->add(text);
                std::this_thread::sleep_for(1ms);
            }
            // The end waits for the stream's first block: a text that fails before it is another
            // case (the answer is then not sent compressed), which a loaded machine would make
            // of this one.
            streamBegun.wait();
            if (failing) pieces->fail(std::make_exception_ptr(std::runtime_error("gone")));
            else pieces->finish();
        });
        AnswerCompression::GzipStream stream(pieces);
        begun.set_value();
        EXPECT_TRUE(stream.ok());
        std::string packed;
        bool broken = false;
        while (!stream.finished()) {
            const std::optional<std::string_view> piece = stream.next();
            if (!piece) {
                broken = true;
                break;
            }
            packed += *piece;
        }
        writer.join();
        EXPECT_EQ(broken, failing);
        if (!failing) {
            EXPECT_TRUE(gunzip(packed) == pieces->joined());
        }
    }
}

// Answers written while they are sent, on routes of their own beside the server's.
class StreamedRoutes : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        routes = std::make_unique<Routes>(server->accounts(), 1 << 20, 1 << 20, [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
            logGrew.notify_all();
        });
        // Three large pieces; the second only once the client holds the first, so that the
        // answer is seen to be on its way before it is whole.
        for (char c : {'a', 'b', 'c'})
            parts.push_back((c == 'a' ? "{\"" : "\"") + std::string(1, c) + "\":\"" + std::string(AnswerPieces::pieceBytes, c) + "\",");
        parts.push_back(R"("end":true})");
        routes->get("/pieces", RouteAccess::open, [this](const Request&) {
            return Reply::streamed([this](AnswerPieces& pieces) {
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    pieces.add(parts[i]);
                    if (i == 0) sentBeforeTheRest = firstArrived.get_future().wait_for(10s) == std::future_status::ready;
                }
                pieces.finish();
            });
        });
        routes->get("/small", RouteAccess::open, [](const Request&) {
            return Reply::streamed([](AnswerPieces& pieces) {
                PieceWriter out(pieces, 2);
                out.text() = R"({"ok":true})";
                out.finish();
            });
        });
        routes->get("/refused", RouteAccess::open, [](const Request&) {
            return Reply::streamed([](AnswerPieces&) -> void { throw badRequest("no such thing"); });
        });
        // Fails only once the client holds the first piece: a failure before the answer is on its
        // way is answered as an error of its own.
        routes->get("/broken", RouteAccess::open, [this](const Request&) {
            return Reply::streamed([this](AnswerPieces& pieces) {
                pieces.add(R"({"x":")" + std::string(AnswerPieces::pieceBytes, 'a'));
                sentBeforeTheRest = firstArrived.get_future().wait_for(10s) == std::future_status::ready;
                throw std::runtime_error("the disk went away");
            });
        });
        // More than the kernel's buffers on both ends hold.
        routes->get("/long", RouteAccess::open, [](const Request&) {
            return Reply::streamed([](AnswerPieces& pieces) {
                for (int i = 0; i < 48; ++i) pieces.add(std::string(AnswerPieces::pieceBytes, 'x'));
                pieces.finish();
            });
        });
        routes->finish();
        engine = std::make_unique<HttpEngine>(*routes, EngineOptions{});
        streamPort = engine->listen("127.0.0.1", 0);
    }

    void TearDown() override
    {
        engine->stop();
        ServerTest::TearDown();
    }

    // The answer's bytes as they came, unread; the result fails on a connection cut short.
    httplib::Result fetch(const std::string& path, const std::string& acceptEncoding, std::string& body, bool tell = false)
    {
        httplib::Client c("127.0.0.1", streamPort);
        c.set_read_timeout(30);
        c.set_decompress(false);
        httplib::Headers h{{"accept-encoding", acceptEncoding}};
        bool told = !tell;
        return c.Get(path, h, [&](const char* data, std::size_t length) {
            body.append(data, length);
            if (!told) {
                told = true;
                loggedAtFirstBytes = logged(" " + path + " 200 ");
                firstArrived.set_value();
            }
            return true;
        });
    }

    bool logged(const std::string& text)
    {
        std::lock_guard lock(logMutex);
        return hasLine(text);
    }
    // Whether the line comes within the bound, watching the log as it grows.
    bool loggedSoon(const std::string& text)
    {
        std::unique_lock lock(logMutex);
        return logGrew.wait_for(lock, 10s, [&] { return hasLine(text); });
    }
    bool hasLine(const std::string& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::unique_ptr<Routes> routes;
    std::unique_ptr<HttpEngine> engine;
    int streamPort = 0;
    std::vector<std::string> parts;
    std::promise<void> firstArrived;
    bool sentBeforeTheRest = false;
    bool loggedAtFirstBytes = false;
    std::mutex logMutex;
    std::condition_variable logGrew;
    std::vector<std::string> log;
};

TEST_F(StreamedRoutes, ALargeAnswerIsOnItsWayBeforeItIsWholeAndArrivesWhole)
{
    for (const std::string coding : {"identity", "gzip"}) {
        firstArrived = {};
        sentBeforeTheRest = false;
        std::string body;
        const httplib::Result result = fetch("/pieces", coding, body, true);
        ASSERT_TRUE(result) << coding;
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Transfer-Encoding"), "chunked");
        const std::string text = coding == "gzip" ? gunzip(body) : body;
        std::string expected;
        for (const std::string& part : parts) expected += part;
        EXPECT_TRUE(text == expected) << coding << ": " << text.size() << " bytes of " << expected.size();
        EXPECT_TRUE(sentBeforeTheRest) << coding;
        // The log's time is the whole answer's: its line comes once the last byte is written.
        EXPECT_FALSE(loggedAtFirstBytes) << coding;
        EXPECT_TRUE(loggedSoon(" /pieces 200 ")) << coding;
        std::lock_guard lock(logMutex);
        log.clear();
    }
}

// Read as the bytes they are: each chunk is its size, its bytes and a line end, and the empty
// last one ends the answer with nothing after it (a lenient client reads past a missing line
// end, and bytes left over spoil the next answer on the connection).
TEST_F(StreamedRoutes, AStreamedAnswerIsFramedExactlyInChunks)
{
    std::string expected;
    for (const std::string& part : parts) expected += part;
    for (const std::string coding : {"identity", "gzip"}) {
        firstArrived = {};
        RawConnection connection(streamPort);
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(connection.send("GET /pieces HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: " + coding +
                                    "\r\nConnection: close\r\n\r\n"));
        // Its head is on its way before the rest is written: it goes in chunks.
        std::string raw = connection.readUntil("\r\n\r\n", 30000);
        firstArrived.set_value();
        raw += connection.readToTheEnd(30000);
        const std::size_t bodyAt = raw.find("\r\n\r\n");
        ASSERT_NE(bodyAt, std::string::npos) << coding;
        ASSERT_NE(raw.substr(0, bodyAt).find("Transfer-Encoding: chunked"), std::string::npos) << raw.substr(0, bodyAt);
        std::string body;
        int chunks = 0;
        bool ended = false;
        for (std::size_t at = bodyAt + 4; at < raw.size() && !ended;) {
            const std::size_t lineEnd = raw.find("\r\n", at);
            ASSERT_NE(lineEnd, std::string::npos) << coding << ": a size line at " << at;
            std::size_t size = 0;
            const auto [sizeEnd, fault] = std::from_chars(raw.data() + at, raw.data() + lineEnd, size, 16);
            ASSERT_TRUE(fault == std::errc() && sizeEnd == raw.data() + lineEnd) << coding << ": a size line at " << at;
            at = lineEnd + 2;
            if (size == 0) {
                EXPECT_EQ(raw.substr(at), "\r\n") << coding << ": the last chunk ends the answer";
                ended = true;
                break;
            }
            ASSERT_LE(at + size + 2, raw.size()) << coding;
            body.append(raw, at, size);
            ASSERT_EQ(raw.compare(at + size, 2, "\r\n"), 0) << coding << ": chunk " << chunks << " without its line end";
            at += size + 2;
            ++chunks;
        }
        EXPECT_TRUE(ended) << coding;
        EXPECT_GT(chunks, 1) << coding;
        EXPECT_TRUE((coding == "gzip" ? gunzip(body) : body) == expected) << coding << ": " << body.size() << " bytes";
    }
}

TEST_F(StreamedRoutes, SmallAnswersGoWithTheirLengthAndEarlyRefusalsAsErrors)
{
    std::string body;
    const httplib::Result small = fetch("/small", "gzip", body);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
    EXPECT_EQ(body, R"({"ok":true})");
    EXPECT_EQ(small->get_header_value("Content-Length"), std::to_string(body.size()));
    EXPECT_FALSE(small->has_header("Content-Encoding"));

    body.clear();
    const httplib::Result refused = fetch("/refused", "gzip", body);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_NE(body.find("no such thing"), std::string::npos) << body;
}

TEST_F(StreamedRoutes, AFailureAfterTheFirstPieceCutsTheAnswerOffAndIsLogged)
{
    for (const std::string coding : {"identity", "gzip"}) {
        firstArrived = {};
        sentBeforeTheRest = false;
        std::string body;
        const httplib::Result result = fetch("/broken", coding, body, true);
        EXPECT_TRUE(sentBeforeTheRest) << coding;
        EXPECT_FALSE(result) << coding << ": a part must not arrive as the whole answer";
        EXPECT_TRUE(loggedSoon("fault in GET /broken while sending: the disk went away")) << coding;
        std::lock_guard lock(logMutex);
        log.clear();
    }
}

// A client that takes nothing of a long answer holds no work thread: with one thread, the next
// clients are answered beside it. Once it has taken nothing for the limit's time it loses the
// answer: its connection closes with the answer cut short.
TEST_F(StreamedRoutes, AClientThatTakesNothingOfItsAnswerHoldsNoThreadAndLosesTheAnswer)
{
    engine->stop();
    engine = std::make_unique<HttpEngine>(*routes, EngineOptions{.limits = {.sendStallMillis = 300}, .workThreads = 1});
    streamPort = engine->listen("127.0.0.1", 0);
    std::vector<std::unique_ptr<RawConnection>> stalled;
    std::vector<std::string> taken;
    for (int i = 0; i < 3; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(streamPort, nullptr, 4096));
        ASSERT_TRUE(stalled.back()->send("GET /long HTTP/1.1\r\nHost: a\r\nAccept-Encoding: identity\r\n\r\n"));
        // Its head comes once the one thread is free of the answers before.
        taken.push_back(stalled.back()->readUntil("\r\n\r\n", 20'000));
        ASSERT_EQ(taken.back().rfind("HTTP/1.1 200 ", 0), 0u) << i << ": " << taken.back().substr(0, 200);
    }
    std::string body;
    const httplib::Result small = fetch("/small", "identity", body);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);

    const auto until = std::chrono::steady_clock::now() + 20s;
    while (engine->connections() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(engine->connections(), 0u) << "a connection whose client takes nothing stays open";
    const std::size_t whole = 48 * AnswerPieces::pieceBytes;
    for (std::size_t i = 0; i < stalled.size(); ++i) {
        // What the server had handed to its end of the connection still arrives, then the end.
        const std::string rest = stalled[i]->readToTheEnd(20'000);
        const std::string got = taken[i] + rest;
        EXPECT_LT(got.size(), whole) << i;
        EXPECT_FALSE(got.ends_with("\r\n0\r\n\r\n")) << i << ": a cut answer must not end as a whole one";
    }
}

// The server's own large answer: a first synchronisation of records worth several pieces comes
// whole, in gzip and without, and the two agree.
TEST_F(ServerTest, ALargeSynchronisationAnswerComesWholeInPiecesWithAndWithoutGzip)
{
    addUser("anna", "a fine password");
    const std::string token = signIn("anna", "a fine password");
    constexpr int kRecords = 900;
    {
        auto db = server->database().lock();
        for (int i = 0; i < kRecords; ++i) {
            JsonObject fields;
            fields["text"] = JsonObject{{"v", std::string(1000, static_cast<char>('a' + i % 26))}, {"t", "00000lvmtqo00-00000-test"}};
            StoredRecord record{"n-" + std::to_string(i), "note", RecordStore::takeSeq(db), std::move(fields)};
            RecordStore::save(db, record, "test", startMillis);
        }
    }
    std::string bodies[2];
    for (int gzip = 0; gzip < 2; ++gzip) {
        auto c = client();
        c.set_decompress(false);
        httplib::Headers h = headers(token);
        h.emplace("accept-encoding", gzip ? "gzip" : "identity");
        const httplib::Result result = c.Post("/api/sync", h, R"({"seq":0,"patches":[]})", "application/json");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body.substr(0, 200);
        bodies[gzip] = gzip ? gunzip(result->body) : result->body;
    }
    ASSERT_GT(bodies[0].size(), 3 * AnswerPieces::pieceBytes);
    EXPECT_TRUE(bodies[0] == bodies[1]);
    const std::optional<Json> answer = JsonText::tryParse(bodies[0]);
    ASSERT_TRUE(answer && answer->is_object());
    // The users' records and the notes.
    EXPECT_GE(answer->as_object().at("records").as_array().size(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(answer->as_object().at("more"), Json(false));
}

} // namespace
} // namespace DevServer::Testing
