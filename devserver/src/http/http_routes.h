#pragma once

// The routes of the server, apart from how requests arrive: handlers see a parsed request with
// its caller and give a reply; refusals are thrown as HttpError and answered as {"error": …}.
// The connections (http_connection.h) read requests, find their route here and send replies.

#include "http/answer_pieces.h"
#include "store/accounts.h"
#include "util/json.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DevServer {

// A request's head as read: the path and the query decoded, the headers as sent.
struct RequestHead {
    std::string method;
    // The path, percent-decoded; what routes match and logs show.
    std::string path;
    // The query's pairs in their order, decoded ("+" read as a space).
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remoteAddress;
    // The route pattern's captures, the whole path first.
    std::vector<std::string> matches;

    // The first header of that name, whatever its case; empty when there is none.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // The first value of the query's key; empty when there is none.
    std::string param(std::string_view key) const;
    bool hasParam(std::string_view key) const;
    // The target as sent ("/path?query"), read into path and params.
    void setTarget(std::string_view target);
};

struct Request {
    const RequestHead& head;
    // Set for routes that need a signed-in caller.
    std::optional<Caller> caller{};
    // Read only after the caller and the declared size passed.
    std::string bodyBytes{};

    // The n-th capture of the route pattern (1-based).
    std::string pathPart(std::size_t n) const;
    std::string query(const std::string& key) const;
    std::string header(const std::string& key) const;
    const std::string& body() const;
    std::string remoteAddress() const;
    // The token of the "authorization" header ("Bearer " + token); empty when there is none.
    std::string bearerToken() const;
    // The JSON object of the body; 400 for anything else.
    JsonObject jsonBody() const;
    const Caller& signedIn() const { return *caller; }
};

struct Reply {
    // Where an answer that comes later is given, once, from any thread.
    using Give = std::function<void(Reply)>;

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers{};
    // Set for a JSON answer written while it is sent: what it throws before its first piece is
    // answered as from any handler; a failure after that cuts the answer off, so that no client
    // takes a part for the whole.
    std::function<void(AnswerPieces&)> write{};
    // Set for an answer that waits for something to happen (a long poll): called once with
    // where to give the answer, which no thread waits for meanwhile.
    std::function<void(Give)> later{};

    static Reply json(const JsonObject& object, int status = 200);
    // An answer already written as JSON text.
    static Reply jsonText(std::string text, int status = 200);
    static Reply bytes(std::string data, std::string contentType);
    static Reply streamed(std::function<void(AnswerPieces&)> write);
    static Reply waiting(std::function<void(Give)> start);
    // The error form: {"error": message}.
    static Reply error(int status, const std::string& message);
};

// Whether a route needs a signed-in session (what a person may do is the core's Access).
enum class RouteAccess { open, signedIn };

// The largest body a route accepts: JSON calls or blob uploads.
enum class BodyKind { json, blob };

class Routes {
public:
    using Handler = std::function<Reply(const Request&)>;

    struct Route {
        std::string method;
        std::string pattern;
        // None for a pattern without special characters: it is compared as it is.
        std::optional<std::regex> regex;
        RouteAccess access;
        Handler handler;
        BodyKind body;
    };

    Routes(Accounts& accounts, std::size_t maxJsonBytes, std::size_t maxBlobBytes,
           std::function<void(const std::string&)> log);

    void get(const std::string& pattern, RouteAccess access, Handler handler);
    void post(const std::string& pattern, RouteAccess access, Handler handler);
    void put(const std::string& pattern, RouteAccess access, Handler handler, BodyKind body = BodyKind::json);
    // DELETE, without a body.
    void del(const std::string& pattern, RouteAccess access, Handler handler);

    // Every route is added.
    void finish() { finished_ = true; }
    bool finished() const { return finished_; }

    // The route of the request's method and path, its captures put into the head; none when no
    // route matches, and then whether the path is known with another method (405, not 404).
    const Route* find(RequestHead& head, bool& otherMethod) const;

    // The largest body the route takes.
    std::size_t bodyLimit(const Route& route) const { return route.body == BodyKind::blob ? maxBlobBytes_ : maxJsonBytes_; }
    // The most of a refused body read and dropped before the connection is given up: closing
    // on unread bytes resets the connection, and the client may lose the answer with it.
    // Dropped bytes cost time, not memory.
    std::size_t drainCap() const { return std::max(maxJsonBytes_, maxBlobBytes_) + drainSlackBytes; }
    static constexpr std::size_t drainSlackBytes = 1024 * 1024;

    // A refusal from the head alone, before anything is read or looked up: a declared body
    // over the limit, a multipart body, a signed-in route without a token.
    std::optional<Reply> refusalOfHead(const Route& route, const RequestHead& head, std::optional<std::uint64_t> declared) const;
    // The caller of a signed-in route (reads the store); a refusal when there is none.
    std::optional<Reply> authenticate(const Route& route, Request& request) const;
    // The handler's reply; its refusals and faults as error replies.
    Reply run(const Route& route, const Request& request) const;
    // A failure as an answer: HttpError as its refusal, anything else as a logged fault.
    Reply replyToFailure(const std::exception_ptr& error, const std::string& method, const std::string& path) const;
    static Reply tooLarge(std::size_t limit);

    void log(const std::string& line) const
    {
        if (log_) log_(line);
    }
    bool logging() const { return static_cast<bool>(log_); }

private:
    void add(const char* method, const std::string& pattern, RouteAccess access, Handler handler, BodyKind body);

    Accounts& accounts_;
    std::size_t maxJsonBytes_;
    std::size_t maxBlobBytes_;
    std::function<void(const std::string&)> log_;
    std::vector<Route> routes_;
    bool finished_ = false;
};

} // namespace DevServer
