#include "http/http_routes.h"

#include "http/answer_compression.h"
#include "http/http_error.h"
#include "http/log_text.h"
#include "http/request_json.h"

#include <httplib.h>

#include <QThread>
#include <QThreadPool>

#include <charconv>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <regex>

namespace DevServer {

std::string Request::pathPart(std::size_t n) const
{
    return n < http.matches.size() ? std::string(http.matches[static_cast<int>(n)]) : std::string();
}

std::string Request::query(const std::string& key) const
{
    return http.has_param(key.c_str()) ? http.get_param_value(key.c_str()) : std::string();
}

std::string Request::header(const std::string& key) const
{
    return http.has_header(key.c_str()) ? http.get_header_value(key.c_str()) : std::string();
}

const std::string& Request::body() const { return bodyBytes; }

std::string Request::remoteAddress() const { return http.remote_addr; }

std::string Request::bearerToken() const
{
    const std::string authorization = header("authorization");
    constexpr std::string_view bearer = "Bearer ";
    if (authorization.size() <= bearer.size() || authorization.compare(0, bearer.size(), bearer) != 0) return {};
    return authorization.substr(bearer.size());
}

JsonObject Request::jsonBody() const
{
    if (bodyBytes.empty()) return {};
    return RequestJson::parseObject(bodyBytes);
}

Reply Reply::json(const JsonObject& object, int status)
{
    return Reply{status, JsonText::serializeStd(object), "application/json", {}};
}

Reply Reply::jsonText(std::string text, int status)
{
    return Reply{status, std::move(text), "application/json", {}};
}

Reply Reply::bytes(std::string data, std::string contentType)
{
    return Reply{200, std::move(data), std::move(contentType), {}};
}

Reply Reply::streamed(std::function<void(AnswerPieces&)> write)
{
    Reply reply;
    reply.write = std::move(write);
    return reply;
}

void setError(httplib::Response& res, int status, const std::string& message)
{
    JsonObject body;
    body["error"] = std::string_view(message);
    res.status = status;
    res.set_content(JsonText::serializeStd(body), AnswerCompression::jsonType);
}

namespace {

HttpError tooLarge(std::size_t limit)
{
    return HttpError(413, "Request too large (at most " + std::to_string(limit) + " bytes)");
}

// The "content-length" of the request; none when absent, anything unreadable counts as endless.
std::optional<std::uint64_t> declaredLength(const httplib::Request& req)
{
    if (!req.has_header("Content-Length")) return std::nullopt;
    const std::string text = req.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size()) return UINT64_MAX;
    return length;
}

bool hasBody(const httplib::Request& req)
{
    const std::optional<std::uint64_t> length = declaredLength(req);
    return (length && *length > 0) || req.get_header_value("Transfer-Encoding") == "chunked";
}

// The body, read in pieces; nothing beyond the limit is ever kept (a chunked body declares no
// length). A body over the limit is read on and dropped up to cap bytes, so that the refusal
// reaches a client that sends the whole body before it reads the answer.
std::string readBody(const httplib::ContentReader& reader, std::size_t limit, std::size_t cap, bool& complete)
{
    std::string body;
    std::size_t seen = 0;
    complete = reader([&](const char* data, std::size_t length) {
        seen += length;
        if (seen > cap) return false;
        if (seen <= limit) body.append(data, length);
        return true;
    });
    if (seen > limit) throw tooLarge(limit);
    if (!complete) throw badRequest("The request body could not be read");
    return body;
}

// Where streamed answers are written: at most one a core (they take the database in turn
// anyway), on threads kept between answers.
QThreadPool& answerWriters()
{
    // Never destroyed: a writer may still be at its end while the program ends.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return threads;
    }();
    return *pool;
}

// The writing of a streamed answer. Waited for when the last holder lets go, once the answer
// was sent or given up: a client that leaves early does not stop what the answer commits, and
// the server does not end while an answer is still being written. On a single core the answer
// is written whole before it goes, as there is no second core to send it meanwhile.
class AnswerWriting {
public:
    explicit AnswerWriting(std::function<void(AnswerPieces&)> write)
    {
        if (QThread::idealThreadCount() < 2) {
            run(*pieces, write);
            return;
        }
        // The task keeps its promise: it may still be inside it when the waiter wakes.
        auto written = std::make_shared<std::promise<void>>();
        written_ = written->get_future();
        answerWriters().start([pieces = pieces, write = std::move(write), written] {
            run(*pieces, write);
            written->set_value();
        });
    }
    ~AnswerWriting()
    {
        if (written_.valid()) written_.wait();
    }
    AnswerWriting(const AnswerWriting&) = delete;
    AnswerWriting& operator=(const AnswerWriting&) = delete;

    const std::shared_ptr<AnswerPieces> pieces = std::make_shared<AnswerPieces>();

private:
    static void run(AnswerPieces& pieces, const std::function<void(AnswerPieces&)>& write)
    {
        try {
            write(pieces);
            pieces.finish();
        } catch (...) {
            pieces.fail(std::current_exception());
        }
    }

    std::future<void> written_;
};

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

// Pieces as HTTP chunks, each written straight from where it is: the library's own chunked
// answers copy every chunk twice on its way out. A chunk's closing line end goes out with the
// next chunk's head: every small write is a packet of its own. A small chunk goes with its
// head in one write, as copying it costs less than a write of its own.
class Chunks {
public:
    bool write(httplib::DataSink& sink, std::string_view data)
    {
        if (data.empty()) return true;
        char head[32];
        char* end = head;
        if (open_) end = std::copy_n("\r\n", 2, end);
        // Room is kept for the line end after the size.
        end = std::to_chars(end, std::end(head) - 2, data.size(), 16).ptr;
        end = std::copy_n("\r\n", 2, end);
        open_ = true;
        const std::string_view headText(head, static_cast<std::size_t>(end - head));
        if (data.size() <= kJoinedBytes) {
            joined_.assign(headText).append(data);
            return sink.write(joined_.data(), joined_.size());
        }
        return sink.write(headText.data(), headText.size()) && sink.write(data.data(), data.size());
    }

    bool end(httplib::DataSink& sink)
    {
        const std::string_view last = open_ ? std::string_view("\r\n0\r\n\r\n") : std::string_view("0\r\n\r\n");
        if (!sink.write(last.data(), last.size())) return false;
        sink.done();
        return true;
    }

private:
    static constexpr std::size_t kJoinedBytes = 64 * 1024;
    bool open_ = false;
    std::string joined_;
};

// Sends the pieces as they come, in gzip or as they are; what holds the answer's writing goes
// with the sending. A failure on the way ends the connection before the last chunk, so that
// the client knows the answer is not whole.
void sendPieces(httplib::Response& res, std::shared_ptr<const AnswerPieces> pieces, std::shared_ptr<AnswerWriting> writing,
                bool gzip, const std::string& contentType, std::function<void(const std::string&)> fault)
{
    if (!gzip && pieces->ended() && !pieces->error()) {
        // Written whole already: it goes with its length, as any answer.
        res.set_content_provider(pieces->bytes(), contentType,
                                 [pieces, writing](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     std::string_view piece;
                                     for (std::size_t i = 0; pieces->peek(i, piece); ++i)
                                         if (!sink.write(piece.data(), piece.size())) return false;
                                     return true;
                                 });
        return;
    }
    res.set_header("Transfer-Encoding", "chunked");
    if (gzip) {
        auto packed = std::make_shared<AnswerCompression::GzipStream>(pieces);
        if (packed->ok()) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content_provider(contentType, [packed, pieces, writing, fault, chunks = Chunks()](
                                                      std::size_t, httplib::DataSink& sink) mutable {
                const std::optional<std::string_view> piece = packed->next();
                if (!piece) {
                    if (const std::exception_ptr error = pieces->error(); error && fault) fault(faultOf(error));
                    return false;
                }
                if (!chunks.write(sink, *piece)) return false;
                return !packed->finished() || chunks.end(sink);
            });
            return;
        }
    }
    res.set_content_provider(contentType, [pieces, writing, fault, given = std::size_t(0), chunks = Chunks()](
                                                      std::size_t, httplib::DataSink& sink) mutable {
        std::string_view piece;
        switch (pieces->wait(given, piece)) {
        case AnswerPieces::Wait::failed:
            if (fault) fault(faultOf(pieces->error()));
            return false;
        case AnswerPieces::Wait::end: return chunks.end(sink);
        case AnswerPieces::Wait::piece: break;
        }
        ++given;
        return chunks.write(sink, piece);
    });
}

// Reads and drops a body that was refused unread, as above.
bool discardBody(const httplib::ContentReader& reader, std::size_t cap)
{
    std::size_t seen = 0;
    return reader([&](const char*, std::size_t length) {
        seen += length;
        return seen <= cap;
    });
}

// A request refused from its headers alone is answered at once; only once the answer is on its
// way is the body the client still sends read and dropped (up to the cap), and then the
// connection ends (the provider's false after the whole answer was written). The reader stays
// valid until the response is written: both belong to the request.
void answerThenDiscard(httplib::Response& res, const httplib::ContentReader& reader, std::size_t cap)
{
    auto body = std::make_shared<const std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_header("Connection", "close");
    res.set_content_provider(body->size(), type.c_str(),
                             [body, reader, cap](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 if (!sink.write(body->data() + offset, length)) return false;
                                 if (offset + length < body->size()) return true;
                                 discardBody(reader, cap);
                                 return false;
                             });
}

} // namespace

Routes::Routes(httplib::Server& server, Accounts& accounts, std::size_t maxJsonBytes, std::size_t maxBlobBytes,
               std::function<void(const std::string&)> log)
    : server_(server), accounts_(accounts), maxJsonBytes_(maxJsonBytes), maxBlobBytes_(maxBlobBytes),
      log_(std::move(log))
{
    // Bodies above the largest limit are refused while reading; smaller ones per route.
    server_.set_payload_max_length(std::max(maxJsonBytes_, maxBlobBytes_));
}

void Routes::get(const std::string& pattern, Access access, Handler handler)
{
    add("GET", pattern, access, std::move(handler), BodyKind::json);
}

void Routes::post(const std::string& pattern, Access access, Handler handler)
{
    add("POST", pattern, access, std::move(handler), BodyKind::json);
}

void Routes::put(const std::string& pattern, Access access, Handler handler, BodyKind body)
{
    add("PUT", pattern, access, std::move(handler), body);
}

void Routes::del(const std::string& pattern, Access access, Handler handler)
{
    add("DELETE", pattern, access, std::move(handler), BodyKind::json);
}

void Routes::add(const char* method, const std::string& pattern, Access access, Handler handler, BodyKind body)
{
    patterns_.push_back(pattern);
    const std::string_view m(method);
    if (m == "GET" || m == "DELETE") {
        auto serveIt = [this, method, access, handler = std::move(handler), body](const httplib::Request& req,
                                                                                 httplib::Response& res) {
            serve(method, access, handler, body, req, res, nullptr);
        };
        if (m == "GET") server_.Get(pattern, std::move(serveIt));
        else server_.Delete(pattern, std::move(serveIt));
        return;
    }
    // Bodies are read by the route itself, only once the caller and the declared size passed.
    auto serveIt = [this, method, access, handler = std::move(handler), body](
                       const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        serve(method, access, handler, body, req, res, &reader);
    };
    if (m == "POST")
        server_.Post(pattern, std::move(serveIt));
    else
        server_.Put(pattern, std::move(serveIt));
}

void Routes::serve(const char* method, Access access, const Handler& handler, BodyKind body,
                   const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader)
{
    const auto started = std::chrono::steady_clock::now();
    std::string who;
    enum class BodyState { none, unread, read, abandoned };
    BodyState state = reader && hasBody(req) ? BodyState::unread : BodyState::none;
    try {
        const std::size_t limit = body == BodyKind::blob ? maxBlobBytes_ : maxJsonBytes_;
        if (const std::optional<std::uint64_t> declared = declaredLength(req); declared && *declared > limit)
            throw tooLarge(limit);
        if (req.is_multipart_form_data()) throw badRequest("Multipart bodies are not accepted");
        Request request{req};
        if (access == Access::signedIn) {
            const std::string token = request.bearerToken();
            if (token.empty()) throw HttpError(401, "Not signed in");
            request.caller = accounts_.authenticate(token);
            if (!request.caller) throw HttpError(401, "Session expired, please sign in again");
            who = " user=" + request.caller->userId;
        }
        if (state == BodyState::unread) {
            bool complete = false;
            state = BodyState::abandoned;
            try {
                request.bodyBytes = readBody(*reader, limit, drainCap(), complete);
            } catch (const HttpError&) {
                if (complete) state = BodyState::read;
                throw;
            }
            state = BodyState::read;
        }
        Reply reply = handler(request);
        std::shared_ptr<AnswerWriting> writing;
        std::shared_ptr<const AnswerPieces> pieces;
        if (reply.write) {
            writing = std::make_shared<AnswerWriting>(std::move(reply.write));
            pieces = writing->pieces;
            std::string_view first;
            if (pieces->wait(0, first) == AnswerPieces::Wait::failed) std::rethrow_exception(pieces->error());
            // Most answers are small and done by now: they go as any other.
            if (pieces->ended() && pieces->bytes() < AnswerCompression::minBytes) {
                writing.reset();
                if (const std::exception_ptr error = pieces->error()) std::rethrow_exception(error);
                reply.body = pieces->joined();
                pieces.reset();
            }
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        bool gzip = false;
        if (reply.contentType == "application/json") {
            res.set_header("Vary", "Accept-Encoding");
            reply.contentType = AnswerCompression::jsonType;
            gzip = (pieces || reply.body.size() >= AnswerCompression::minBytes) &&
                   AnswerCompression::acceptsGzip(req.get_header_value("Accept-Encoding"));
        }
        if (gzip && !pieces) pieces = AnswerPieces::whole(std::move(reply.body));
        if (pieces) {
            std::function<void(const std::string&)> fault;
            if (log_) fault = [log = log_, what = std::string(method) + " " + LogText::escaped(req.path)](const std::string& message) {
                log("fault in " + what + " while sending: " + LogText::escaped(message));
            };
            sendPieces(res, std::move(pieces), std::move(writing), gzip, reply.contentType, std::move(fault));
        } else {
            // Handed over, not copied.
            res.body = std::move(reply.body);
            res.headers.erase("Content-Type");
            res.set_header("Content-Type", reply.contentType);
        }
    } catch (const HttpError& e) {
        setError(res, e.status(), e.what());
        for (const auto& [name, value] : e.headers()) res.set_header(name, value);
    } catch (const std::exception& e) {
        setError(res, 500, "Server error");
        if (log_) log_(std::string("fault in ") + method + " " + LogText::escaped(req.path) + ": " + LogText::escaped(e.what()));
    }
    if (state == BodyState::unread) answerThenDiscard(res, *reader, drainCap());
    // What is left of the body cannot be told from a next request.
    if (state == BodyState::abandoned) res.set_header("Connection", "close");
    if (log_) {
        // Timed to the answer's last byte: the response's releaser runs once it is written,
        // a streamed answer too. The path only: queries and bodies may carry codes.
        res.content_provider_resource_releaser_ =
            [previous = std::move(res.content_provider_resource_releaser_), log = log_,
             line = std::string(method) + " " + LogText::escaped(req.path) + " " + std::to_string(res.status) + " ",
             who = std::move(who), started](bool success) {
                if (previous) previous(success);
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
                log(line + std::to_string(ms.count()) + "ms" + who);
            };
    }
}

void Routes::finish()
{
    std::vector<std::regex> known;
    for (const std::string& pattern : patterns_) known.emplace_back(pattern);
    server_.set_error_handler(httplib::Server::HandlerWithResponse([known = std::move(known), this](
                                                                  const httplib::Request& req, httplib::Response& res) {
        // A route's own answer, also one sent through a content provider (answerThenDiscard).
        if (!res.body.empty() || res.content_provider_) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 404) {
            const bool otherMethod =
                std::any_of(known.begin(), known.end(), [&](const std::regex& r) { return std::regex_match(req.path, r); });
            if (otherMethod)
                setError(res, 405, "Method not allowed");
            else
                setError(res, 404, "Not found");
        } else if (res.status == 413) {
            setError(res, 413, "Request too large (at most " + std::to_string(std::max(maxJsonBytes_, maxBlobBytes_)) +
                                   " bytes)");
        } else {
            setError(res, res.status, res.status >= 500 ? "Server error" : "Bad request");
        }
        if (log_) log_(LogText::escaped(req.method) + " " + LogText::escaped(req.path) + " " + std::to_string(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
}

} // namespace DevServer
