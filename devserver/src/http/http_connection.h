#pragma once

// The engine's insides, shared by its two files: the table of open connections with its limits,
// and one connection's reading of requests and sending of answers.

#include "http/answer_compression.h"
#include "http/answer_pieces.h"
#include "http/http_engine.h"
#include "http/http_routes.h"
#include "http/worker_pool.h"

#include <boost/asio.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace DevServer {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

class Connection;

// The open connections, by address. A connection waiting between requests or for its head
// gives up its place to a new one when a limit is reached; busy ones never do.
class ConnectionTable {
public:
    explicit ConnectionTable(const ConnectionLimits& limits) : limits_(limits) {}

    // Room for the connection: taken, after closing the one that gave its place up, or refused.
    bool admit(const std::shared_ptr<Connection>& connection);
    // Gives the connection's place back; once, whoever comes first.
    void leave(Connection& connection);
    // Whether the connection waits (between requests, or for a head) and may give its place up.
    void setWaiting(Connection& connection, bool waiting);

    std::vector<std::shared_ptr<Connection>> all() const;
    std::size_t size() const;
    void setTotal(std::size_t total) { limits_.total = total; }

    struct Entry {
        std::weak_ptr<Connection> connection;
        // Listed until its destructor has left the table, so valid under the table's lock.
        Connection* held = nullptr;
        std::string address;
        bool waiting = false;
        std::chrono::steady_clock::time_point since;
    };

private:
    // With the lock held: takes the place of the connection that has waited longest, of the
    // address or of all, adding it to those to close; false when none waits.
    bool takeLongestWaiting(const std::string* address, std::vector<std::shared_ptr<Connection>>& evicted);
    void remove(Connection& connection);

    ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::size_t> perAddress_;
};

struct HttpEngine::State {
    State(Routes& routes, EngineOptions options);

    Routes& routes;
    EngineOptions options;
    // Declared before the threads' context: connections let go of their places as that context
    // ends.
    ConnectionTable table;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::vector<std::thread> threads;
    WorkerPool work;
    std::atomic<bool> stopping{false};

    void accept();
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpEngine::State& engine, tcp::socket socket, std::string address);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& address() const { return address_; }
    tcp::socket::executor_type executor() { return socket_.get_executor(); }

    // On the connection's own strand, once it is admitted.
    void start();
    // Not admitted: a short refusal, then closed.
    void refuse();
    // From any thread: closes it at its next step.
    void closeSoon();
    // With no thread running the connections (the engine stopped).
    void closeNow();

    // The table's, under its lock.
    std::list<ConnectionTable::Entry>::iterator entry;
    bool listed = false;

private:
    enum class Phase { idle, head, body, work, sending, draining, closed };
    using Clock = std::chrono::steady_clock;

    void readHead();
    void onHead(beast::error_code error);
    void waitForRequest();
    void checkCaller();
    void afterCaller();
    void readBody(bool keep);
    void readSomeBody();
    void onBody(beast::error_code error);
    void checkBodyRate();
    void dispatch();
    void work();
    void post(std::function<void()> step);

    void answer(Reply reply);
    void answerEarly(Reply reply);
    void answerStreamed(Reply reply, std::shared_ptr<AnswerPieces> pieces);
    void onFirstPiece();
    void awaitWhole();
    void startGzip();
    void onGzipReady(std::shared_ptr<AnswerCompression::GzipStream> gzip);
    void pumpGzip();
    void onGzipPiece(std::optional<std::string_view> piece);
    void pumpPieces();
    void sendWithLength();
    void fault();

    // The head of an answer, in pendingHead_.
    void writeHead(int status, const std::vector<std::pair<std::string, std::string>>& headers, const std::string& contentType,
                   std::optional<std::size_t> length, bool gzip, bool vary);
    void write(std::vector<asio::const_buffer> buffers, std::function<void()> then);
    void writeChunk(std::string_view data, std::function<void()> then);
    void writeLastChunk(std::function<void()> then);
    void finishAnswer();
    void lingerThenClose();
    void lingerRead();
    void close();

    void arm(std::int64_t millis);
    void disarm();
    void onTimer();
    void logLine();

    HttpEngine::State& engine_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    const std::string address_;
    unsigned timerTurn_ = 0;
    Phase phase_ = Phase::idle;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::buffer_body>> parser_;
    std::vector<char> scratch_;

    // The request under way.
    RequestHead head_;
    const Routes::Route* route_ = nullptr;
    std::optional<Caller> caller_;
    std::string body_;
    std::uint64_t bodySeen_ = 0;
    Clock::time_point bodyStarted_;
    bool draining_ = false;
    bool keepAlive_ = true;
    bool expectsContinue_ = false;
    Clock::time_point started_;

    // Its answer.
    int status_ = 0;
    bool headOnly_ = false;
    bool closeAfter_ = false;
    bool drainAfter_ = false;
    bool answered_ = false;
    // Not logged: a connection refused at the limits.
    bool quiet_ = false;
    // A streamed answer's status, headers and type.
    Reply meta_;
    bool vary_ = false;
    std::string pendingHead_;
    std::string framing_;
    bool chunkOpen_ = false;
    std::shared_ptr<AnswerPieces> pieces_;
    std::size_t given_ = 0;
    std::shared_ptr<AnswerCompression::GzipStream> gzip_;
    std::size_t lingered_ = 0;
};

} // namespace DevServer
