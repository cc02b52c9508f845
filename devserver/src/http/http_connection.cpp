#include "http/http_connection.h"

#include "http/log_text.h"

#include <charconv>

namespace DevServer {

namespace {

// The most a request's head may hold: long queries (the ringing alarms' ids) fit.
constexpr std::uint32_t kHeadBytes = 64 * 1024;
// A body is read through this much at a time.
constexpr std::size_t kScratchBytes = 64 * 1024;
// After a last answer, what the client still sends is read and dropped for this long (or this
// much) before the connection closes: closing on unread bytes resets the connection, and the
// client could lose the answer with it.
constexpr std::int64_t kLingerMillis = 2'000;
constexpr std::size_t kLingerBytes = 64 * 1024;

bool isGone(const beast::error_code& error)
{
    return error == http::error::end_of_stream || error == asio::error::eof || error == asio::error::operation_aborted ||
           error == asio::error::connection_reset || error == asio::error::broken_pipe ||
           error == asio::error::bad_descriptor;
}

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string faultOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

} // namespace

Connection::Connection(HttpEngine::State& engine, tcp::socket socket, std::string address)
    : engine_(engine), socket_(std::move(socket)), timer_(socket_.get_executor()), address_(std::move(address))
{
}

Connection::~Connection() { engine_.table.leave(*this); }

void Connection::post(std::function<void()> step)
{
    asio::post(socket_.get_executor(), std::move(step));
}

void Connection::start()
{
    beast::error_code ignored;
    // Answers go out in several writes (a head and its first chunk, then the next chunks):
    // held back for the acknowledgement of the one before, a small last write would wait out
    // the client's delayed acknowledgement.
    socket_.set_option(tcp::no_delay(true), ignored);
    // A new connection's head counts from its opening.
    readHead();
}

void Connection::refuse()
{
    quiet_ = true;
    closeAfter_ = true;
    phase_ = Phase::work;
    answered_ = false;
    answer(Reply::error(503, "Too many connections, try again later"));
}

void Connection::closeSoon()
{
    post([self = shared_from_this()] { self->close(); });
}

void Connection::closeNow() { close(); }

void Connection::arm(std::int64_t millis)
{
    const unsigned turn = ++timerTurn_;
    timer_.expires_after(std::chrono::milliseconds(millis));
    timer_.async_wait([self = shared_from_this(), turn](beast::error_code error) {
        if (error || turn != self->timerTurn_) return;
        self->onTimer();
    });
}

void Connection::disarm()
{
    ++timerTurn_;
    timer_.cancel();
}

void Connection::onTimer()
{
    switch (phase_) {
    case Phase::body: checkBodyRate(); return;
    case Phase::work: return;
    case Phase::closed: return;
    // Idle past its keep-alive, a head not whole in time, an answer the client does not take,
    // the end of a linger: the connection goes.
    case Phase::idle:
    case Phase::head:
    case Phase::sending:
    case Phase::draining: close(); return;
    }
}

void Connection::waitForRequest()
{
    phase_ = Phase::idle;
    head_ = RequestHead{};
    route_ = nullptr;
    caller_.reset();
    body_ = std::string();
    scratch_ = std::vector<char>();
    pieces_.reset();
    gzip_.reset();
    pendingHead_.clear();
    chunkOpen_ = false;
    given_ = 0;
    answered_ = false;
    closeAfter_ = drainAfter_ = false;
    meta_ = Reply{};
    status_ = 0;
    engine_.table.setWaiting(*this, true);
    if (buffer_.size() > 0) {
        // The next request came with the last one.
        readHead();
        return;
    }
    buffer_.shrink_to_fit();
    arm(engine_.options.limits.idleMillis);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code error) {
        if (self->phase_ != Phase::idle) return;
        if (error) return self->close();
        self->readHead();
    });
}

void Connection::readHead()
{
    phase_ = Phase::head;
    engine_.table.setWaiting(*this, true);
    arm(engine_.options.limits.headMillis);
    parser_.emplace();
    parser_->header_limit(kHeadBytes);
    parser_->body_limit(boost::none);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHead(error); });
}

void Connection::onHead(beast::error_code error)
{
    if (phase_ != Phase::head) return;
    if (error) {
        if (isGone(error)) return close();
        // Nothing more is read from a connection whose request cannot be told apart from the next.
        closeAfter_ = true;
        phase_ = Phase::work;
        return answer(error == http::error::header_limit ? Reply::error(431, "Request head too large")
                                                         : Reply::error(400, "Bad request"));
    }
    engine_.table.setWaiting(*this, false);
    phase_ = Phase::work;
    started_ = Clock::now();
    const auto& message = parser_->get();
    head_.method = std::string(message.method_string());
    const std::string_view target = message.target();
    head_.setTarget(target);
    for (const auto& field : message) head_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    head_.remoteAddress = address_;
    keepAlive_ = parser_->keep_alive();
    headOnly_ = head_.method == "HEAD";
    expectsContinue_ = sameLetters(head_.header("Expect"), "100-continue");
    const bool bodyComes = !parser_->is_done();
    drainAfter_ = bodyComes && !expectsContinue_;
    if (target.empty() || target.front() != '/') {
        closeAfter_ = true;
        return answerEarly(Reply::error(400, "Bad request"));
    }

    bool otherMethod = false;
    route_ = engine_.routes.find(head_, otherMethod);
    if (!route_) return answerEarly(otherMethod ? Reply::error(405, "Method not allowed") : Reply::error(404, "Not found"));
    const boost::optional<std::uint64_t> length = parser_->content_length();
    if (std::optional<Reply> refusal =
            engine_.routes.refusalOfHead(*route_, head_, length ? std::optional<std::uint64_t>(*length) : std::nullopt))
        return answerEarly(std::move(*refusal));
    if (route_->access == RouteAccess::signedIn) return checkCaller();
    afterCaller();
}

void Connection::checkCaller()
{
    engine_.work.enqueue([self = shared_from_this()] {
        Request request{self->head_};
        std::optional<Reply> refusal = self->engine_.routes.authenticate(*self->route_, request);
        self->post([self, refusal = std::move(refusal), caller = std::move(request.caller)]() mutable {
            if (self->phase_ != Phase::work) return;
            if (refusal) return self->answerEarly(std::move(*refusal));
            self->caller_ = std::move(caller);
            self->afterCaller();
        });
    });
}

void Connection::afterCaller()
{
    if (parser_->is_done()) return dispatch();
    drainAfter_ = false;
    if (!expectsContinue_) return readBody(true);
    static constexpr std::string_view goOn = "HTTP/1.1 100 Continue\r\n\r\n";
    phase_ = Phase::sending;
    write({asio::buffer(goOn.data(), goOn.size())}, [this] { readBody(true); });
}

void Connection::readBody(bool keep)
{
    phase_ = Phase::body;
    draining_ = !keep;
    bodySeen_ = 0;
    bodyStarted_ = Clock::now();
    scratch_.resize(kScratchBytes);
    arm(engine_.options.limits.bodyGraceMillis);
    readSomeBody();
}

void Connection::readSomeBody()
{
    auto& body = parser_->get().body();
    body.data = scratch_.data();
    body.size = scratch_.size();
    http::async_read_some(socket_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) { self->onBody(error); });
}

void Connection::onBody(beast::error_code error)
{
    if (phase_ != Phase::body) return;
    if (error == http::error::need_buffer) error = {};
    const std::size_t got = scratch_.size() - parser_->get().body().size;
    bodySeen_ += got;
    if (draining_) {
        if (error || parser_->is_done() || bodySeen_ > engine_.routes.drainCap()) return close();
        return readSomeBody();
    }
    const std::size_t limit = engine_.routes.bodyLimit(*route_);
    // Nothing beyond the limit is kept (a chunked body declares no length); a body over it is
    // read on and dropped up to the cap, so that the refusal reaches a client that sends the
    // whole body before it reads the answer.
    if (bodySeen_ <= limit) body_.append(scratch_.data(), got);
    if (error) {
        if (isGone(error)) return close();
        closeAfter_ = true;
        phase_ = Phase::work;
        return answer(Reply::error(400, "The request body could not be read"));
    }
    if (bodySeen_ > engine_.routes.drainCap()) {
        // What is left of the body cannot be told from a next request.
        closeAfter_ = true;
        phase_ = Phase::work;
        return answer(Routes::tooLarge(limit));
    }
    if (!parser_->is_done()) return readSomeBody();
    disarm();
    if (bodySeen_ > limit) {
        phase_ = Phase::work;
        return answer(Routes::tooLarge(limit));
    }
    dispatch();
}

void Connection::checkBodyRate()
{
    const ConnectionLimits& limits = engine_.options.limits;
    const auto allowed = bodyStarted_ + std::chrono::milliseconds(limits.bodyGraceMillis) +
                         std::chrono::milliseconds(bodySeen_ * 1000 / std::max<std::size_t>(1, limits.minBodyBytesPerSecond));
    const auto now = Clock::now();
    if (now < allowed) {
        arm(std::chrono::duration_cast<std::chrono::milliseconds>(allowed - now).count() + 1);
        return;
    }
    if (draining_) return close();
    // The read under way ends with the socket.
    closeAfter_ = true;
    phase_ = Phase::work;
    answer(Reply::error(408, "The request body came too slowly"));
}

void Connection::dispatch()
{
    phase_ = Phase::work;
    scratch_ = std::vector<char>();
    engine_.work.enqueue([self = shared_from_this()] { self->work(); });
}

// On a work thread; the connection's strand does nothing meanwhile but wait for it.
void Connection::work()
{
    const auto& beforeServing = engine_.options.beforeServing;
    if (beforeServing) beforeServing(head_.method, head_.path);
    Request request{head_, std::move(caller_), std::move(body_)};
    Reply reply = engine_.routes.run(*route_, request);
    caller_ = std::move(request.caller);
    auto self = shared_from_this();
    if (reply.later) {
        const auto start = std::move(reply.later);
        Reply::Give give = [self](Reply later) {
            self->post([self, later = std::move(later)]() mutable { self->answer(std::move(later)); });
        };
        try {
            start(give);
        } catch (...) {
            give(engine_.routes.replyToFailure(std::current_exception(), route_->method, head_.path));
        }
        return;
    }
    if (reply.write) {
        const auto writeIt = std::move(reply.write);
        reply.write = nullptr;
        auto pieces = std::make_shared<AnswerPieces>();
        post([self, reply = std::move(reply), pieces]() mutable { self->answerStreamed(std::move(reply), pieces); });
        // Written here while the strand sends what is there.
        try {
            writeIt(*pieces);
            pieces->finish();
        } catch (...) {
            pieces->fail(std::current_exception());
        }
        return;
    }
    post([self, reply = std::move(reply)]() mutable { self->answer(std::move(reply)); });
}

void Connection::answerEarly(Reply reply)
{
    // A request refused before its body was read: the answer goes at once, then what the
    // client still sends of the body is read and dropped, and the connection ends (what is
    // left of a body could not be told from a next request).
    if (!parser_->is_done()) closeAfter_ = true;
    phase_ = Phase::work;
    answer(std::move(reply));
}

void Connection::writeHead(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                           const std::string& contentType, std::optional<std::size_t> length, bool gzip, bool vary)
{
    status_ = status;
    const bool closing = closeAfter_ || !keepAlive_;
    std::string& out = pendingHead_;
    out = "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += std::string_view(http::obsolete_reason(static_cast<http::status>(status)));
    out += "\r\n";
    for (const auto& [name, value] : headers) {
        // A line break would let a value start a header, or an answer, of its own.
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value)) continue;
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    const bool bodiless = status == 204 || status == 304;
    if (!contentType.empty() && !bodiless) out += "Content-Type: " + contentType + "\r\n";
    if (vary) out += "Vary: Accept-Encoding\r\n";
    if (gzip) out += "Content-Encoding: gzip\r\n";
    if (!bodiless) {
        if (length)
            out += "Content-Length: " + std::to_string(*length) + "\r\n";
        else
            out += "Transfer-Encoding: chunked\r\n";
    }
    if (closing) out += "Connection: close\r\n";
    out += "\r\n";
}

void Connection::answer(Reply reply)
{
    if (phase_ == Phase::closed || answered_) return;
    answered_ = true;
    phase_ = Phase::sending;
    vary_ = false;
    bool gzip = false;
    if (reply.contentType == "application/json") {
        vary_ = true;
        reply.contentType = AnswerCompression::jsonType;
        gzip = !headOnly_ && reply.body.size() >= AnswerCompression::minBytes &&
               AnswerCompression::acceptsGzip(head_.header("Accept-Encoding"));
    }
    if (gzip) {
        pieces_ = AnswerPieces::whole(std::move(reply.body));
        meta_ = std::move(reply);
        return startGzip();
    }
    auto body = std::make_shared<std::string>(std::move(reply.body));
    writeHead(reply.status, reply.headers, reply.contentType, body->size(), false, vary_);
    std::vector<asio::const_buffer> buffers{asio::buffer(pendingHead_)};
    const bool bodiless = reply.status == 204 || reply.status == 304;
    if (!headOnly_ && !bodiless && !body->empty()) buffers.push_back(asio::buffer(*body));
    write(std::move(buffers), [this, body] { finishAnswer(); });
}

void Connection::answerStreamed(Reply reply, std::shared_ptr<AnswerPieces> pieces)
{
    if (phase_ == Phase::closed || answered_) return;
    meta_ = std::move(reply);
    pieces_ = pieces;
    // The head waits for the first piece: a failure before it is answered as any refusal.
    pieces->whenThere(0, [self = shared_from_this()] { self->post([self] { self->onFirstPiece(); }); });
}

void Connection::onFirstPiece()
{
    if (phase_ == Phase::closed || answered_) return;
    if (const std::exception_ptr error = pieces_->error()) {
        pieces_.reset();
        return answer(engine_.routes.replyToFailure(error, route_->method, head_.path));
    }
    // Most answers are small and done by now: they go as any other.
    if (pieces_->ended() && pieces_->bytes() < AnswerCompression::minBytes) {
        meta_.body = pieces_->joined();
        pieces_.reset();
        return answer(std::move(meta_));
    }
    if (headOnly_) return awaitWhole();
    answered_ = true;
    phase_ = Phase::sending;
    vary_ = false;
    bool gzip = false;
    if (meta_.contentType == "application/json") {
        vary_ = true;
        meta_.contentType = AnswerCompression::jsonType;
        gzip = AnswerCompression::acceptsGzip(head_.header("Accept-Encoding"));
    }
    if (gzip) return startGzip();
    // Written whole already: it goes with its length, as any answer.
    if (pieces_->ended()) return sendWithLength();
    writeHead(meta_.status, meta_.headers, meta_.contentType, std::nullopt, false, vary_);
    pumpPieces();
}

void Connection::awaitWhole()
{
    // Past the last piece: called once the answer ended.
    pieces_->whenThere(SIZE_MAX, [self = shared_from_this()] {
        self->post([self] {
            if (self->phase_ == Phase::closed) return;
            if (const std::exception_ptr error = self->pieces_->error()) {
                self->pieces_.reset();
                return self->answer(self->engine_.routes.replyToFailure(error, self->route_->method, self->head_.path));
            }
            self->meta_.body = self->pieces_->joined();
            self->pieces_.reset();
            self->answer(std::move(self->meta_));
        });
    });
}

void Connection::sendWithLength()
{
    writeHead(meta_.status, meta_.headers, meta_.contentType, pieces_->bytes(), false, vary_);
    std::vector<asio::const_buffer> buffers{asio::buffer(pendingHead_)};
    std::string_view piece;
    for (std::size_t i = 0; pieces_->peek(i, piece); ++i) buffers.push_back(asio::buffer(piece.data(), piece.size()));
    write(std::move(buffers), [this] { finishAnswer(); });
}

void Connection::startGzip()
{
    // The first block is compressed where the stream is made: on a work thread.
    engine_.work.enqueue([self = shared_from_this(), pieces = pieces_] {
        auto gzip = std::make_shared<AnswerCompression::GzipStream>(pieces);
        self->post([self, gzip] { self->onGzipReady(gzip); });
    });
}

void Connection::onGzipReady(std::shared_ptr<AnswerCompression::GzipStream> gzip)
{
    if (phase_ == Phase::closed) return;
    if (!gzip->ok()) {
        // The text goes as it is.
        if (pieces_->ended() && !pieces_->error()) return sendWithLength();
        writeHead(meta_.status, meta_.headers, meta_.contentType, std::nullopt, false, vary_);
        return pumpPieces();
    }
    gzip_ = std::move(gzip);
    writeHead(meta_.status, meta_.headers, meta_.contentType, std::nullopt, true, vary_);
    pumpGzip();
}

void Connection::pumpGzip()
{
    // The next block is compressed on a work thread once its piece of the text is there, so
    // that no thread waits for the answer's writer.
    pieces_->whenThere(gzip_->piecesGiven(), [self = shared_from_this(), gzip = gzip_] {
        self->engine_.work.enqueue([self, gzip] {
            const std::optional<std::string_view> piece = gzip->next();
            self->post([self, piece] { self->onGzipPiece(piece); });
        });
    });
}

void Connection::onGzipPiece(std::optional<std::string_view> piece)
{
    if (phase_ == Phase::closed) return;
    if (!piece) return fault();
    const auto next = [this] {
        if (gzip_->finished()) return writeLastChunk([this] { finishAnswer(); });
        pumpGzip();
    };
    if (piece->empty()) return next();
    writeChunk(*piece, next);
}

void Connection::pumpPieces()
{
    if (phase_ == Phase::closed) return;
    if (pieces_->error()) return fault();
    std::string_view piece;
    if (pieces_->peek(given_, piece)) {
        ++given_;
        return writeChunk(piece, [this] { pumpPieces(); });
    }
    if (pieces_->ended()) return writeLastChunk([this] { finishAnswer(); });
    pieces_->whenThere(given_, [self = shared_from_this()] { self->post([self] { self->pumpPieces(); }); });
}

void Connection::fault()
{
    // Cut off before its last chunk: the client knows the answer is not whole.
    if (const std::exception_ptr error = pieces_ ? pieces_->error() : nullptr)
        engine_.routes.log("fault in " + route_->method + " " + LogText::escaped(head_.path) +
                           " while sending: " + LogText::escaped(faultOf(error)));
    close();
}

void Connection::write(std::vector<asio::const_buffer> buffers, std::function<void()> then)
{
    arm(engine_.options.limits.sendStallMillis);
    asio::async_write(socket_, buffers,
                      [self = shared_from_this(), then = std::move(then)](beast::error_code error, std::size_t) {
                          if (self->phase_ == Phase::closed) return;
                          if (error) return self->close();
                          self->disarm();
                          self->pendingHead_.clear();
                          then();
                      });
}

void Connection::writeChunk(std::string_view data, std::function<void()> then)
{
    // A chunk's closing line end goes out with the next chunk's head.
    char size[20];
    const auto end = std::to_chars(std::begin(size), std::end(size), data.size(), 16).ptr;
    framing_.assign(chunkOpen_ ? "\r\n" : "");
    framing_.append(size, end).append("\r\n");
    chunkOpen_ = true;
    std::vector<asio::const_buffer> buffers;
    if (!pendingHead_.empty()) buffers.push_back(asio::buffer(pendingHead_));
    buffers.push_back(asio::buffer(framing_));
    buffers.push_back(asio::buffer(data.data(), data.size()));
    write(std::move(buffers), std::move(then));
}

void Connection::writeLastChunk(std::function<void()> then)
{
    framing_.assign(chunkOpen_ ? "\r\n0\r\n\r\n" : "0\r\n\r\n");
    std::vector<asio::const_buffer> buffers;
    if (!pendingHead_.empty()) buffers.push_back(asio::buffer(pendingHead_));
    buffers.push_back(asio::buffer(framing_));
    write(std::move(buffers), std::move(then));
}

void Connection::logLine()
{
    if (quiet_ || !engine_.routes.logging()) return;
    if (!route_) {
        engine_.routes.log(head_.method.empty() ? "(unreadable request) " + std::to_string(status_)
                                                : LogText::escaped(head_.method) + " " + LogText::escaped(head_.path) + " " +
                                                      std::to_string(status_));
        return;
    }
    // Timed to the answer's last byte. The path only: queries and bodies may carry codes.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
    engine_.routes.log(route_->method + " " + LogText::escaped(head_.path) + " " + std::to_string(status_) + " " +
                       std::to_string(ms) + "ms" + (caller_ ? " user=" + caller_->userId : std::string()));
}

void Connection::finishAnswer()
{
    logLine();
    pieces_.reset();
    gzip_.reset();
    if (drainAfter_) {
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        return readBody(false);
    }
    if (closeAfter_ || !keepAlive_) return lingerThenClose();
    waitForRequest();
}

void Connection::lingerThenClose()
{
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    phase_ = Phase::draining;
    lingered_ = 0;
    scratch_.resize(16 * 1024);
    arm(kLingerMillis);
    lingerRead();
}

void Connection::lingerRead()
{
    socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code error, std::size_t n) {
        if (self->phase_ != Phase::draining) return;
        self->lingered_ += n;
        if (error || self->lingered_ > kLingerBytes) return self->close();
        self->lingerRead();
    });
}

void Connection::close()
{
    if (phase_ == Phase::closed) return;
    phase_ = Phase::closed;
    disarm();
    beast::error_code ignored;
    socket_.close(ignored);
    engine_.table.leave(*this);
}

} // namespace DevServer
