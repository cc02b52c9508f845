#pragma once

// A thin layer over cpp-httplib: handlers see a parsed request with its caller and give a
// reply; refusals are thrown as HttpError and answered as {"error": …}.

#include "http/answer_pieces.h"
#include "store/accounts.h"
#include "util/json.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace DevServer {

struct Request {
    const httplib::Request& http;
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
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers{};
    // Set for a JSON answer written while it is sent, on a thread of its own: what it throws
    // before its first piece is answered as from any handler; a failure after that cuts the
    // answer off, so that no client takes a part for the whole.
    std::function<void(AnswerPieces&)> write{};

    static Reply json(const JsonObject& object, int status = 200);
    // An answer already written as JSON text.
    static Reply jsonText(std::string text, int status = 200);
    static Reply bytes(std::string data, std::string contentType);
    static Reply streamed(std::function<void(AnswerPieces&)> write);
};

enum class Access { open, signedIn };

// The largest body a route accepts: JSON calls or blob uploads.
enum class BodyKind { json, blob };

class Routes {
public:
    using Handler = std::function<Reply(const Request&)>;

    Routes(httplib::Server& server, Accounts& accounts, std::size_t maxJsonBytes, std::size_t maxBlobBytes,
           std::function<void(const std::string&)> log);

    void get(const std::string& pattern, Access access, Handler handler);
    void post(const std::string& pattern, Access access, Handler handler);
    void put(const std::string& pattern, Access access, Handler handler, BodyKind body = BodyKind::json);
    // DELETE, without a body.
    void del(const std::string& pattern, Access access, Handler handler);

    // Answers unknown paths (404) and known paths with another method (405) in the error form.
    void finish();

private:
    void add(const char* method, const std::string& pattern, Access access, Handler handler, BodyKind body);
    void serve(const char* method, Access access, const Handler& handler, BodyKind body,
               const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);

    // The most of a refused body read and dropped before the connection is given up: closing
    // on unread bytes resets the connection, and the client may lose the answer with it.
    // Dropped bytes cost time, not memory.
    std::size_t drainCap() const { return std::max(maxJsonBytes_, maxBlobBytes_) + drainSlackBytes; }
    static constexpr std::size_t drainSlackBytes = 1024 * 1024;

    httplib::Server& server_;
    Accounts& accounts_;
    std::size_t maxJsonBytes_;
    std::size_t maxBlobBytes_;
    std::function<void(const std::string&)> log_;
    std::vector<std::string> patterns_;
};

// Writes the error form into a response.
void setError(httplib::Response& res, int status, const std::string& message);

} // namespace DevServer
