/*
 * Takes a request from its raw target to a reply. setTarget fills the head's path and params, find
 * picks the route and stores its captures in the head, refusalOfHead turns away what the head
 * alone rules out, authenticate puts the caller into the request, and run calls the handler. The
 * order matters: pathPart reads what find stored, and a signed-in handler reads the caller that
 * authenticate set. What the handler or the account lookup throws becomes a reply in
 * replyToFailure. A Request refers to its head without owning it, so the head must outlive it.
 */
#include "http/http_routes.h"

#include "http/answer_compression.h"
#include "http/http_error.h"
#include "http/log_text.h"
#include "http/request_json.h"

#include <cctype>

namespace DevServer {

namespace {

bool sameLetters(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads b for as long as a is.
    // The casts are needed because std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" as its byte (anything else after "%" stays as it is), and "+" as a space in a query.
std::string decoded(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, an "A", while "%4" at
        // the end and "%zz" are copied as they are. The text is read once, so "%2541" gives "%41"
        // and not "A".
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// A pattern with none of these is a path to compare as it is, not a regular expression.
bool isPlainPath(const std::string& pattern) { return pattern.find_first_of("\\^$.|?*+()[]{}") == std::string::npos; }

bool matches(const Routes::Route& route, const std::string& path, std::smatch* captures)
{
    if (!route.regex) return route.pattern == path;
    return captures ? std::regex_match(path, *captures, *route.regex) : std::regex_match(path, *route.regex);
}

} // namespace

std::string RequestHead::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (sameLetters(key, name)) return value;
    return {};
}

bool RequestHead::hasHeader(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& entry) { return sameLetters(entry.first, name); });
}

std::string RequestHead::param(std::string_view key) const
{
    for (const auto& [name, value] : params)
        if (name == key) return value;
    return {};
}

bool RequestHead::hasParam(std::string_view key) const
{
    return std::any_of(params.begin(), params.end(), [&](const auto& entry) { return entry.first == key; });
}

void RequestHead::setTarget(std::string_view target)
{
    const std::size_t question = target.find('?');
    // Split before decoding, so that "%3F" in the path becomes a question mark without starting a
    // query.
    path = decoded(target.substr(0, question), false);
    params.clear();
    if (question == std::string_view::npos) return;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        // Pairs are cut at "&" and "=" before decoding, so "%26" and "%3D" can stand inside a
        // value. "a=1&&b&=x" gives a with "1" and b with an empty value; the pairs without a key
        // are skipped.
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (key.empty()) continue;
        params.emplace_back(decoded(key, true),
                            equals == std::string_view::npos ? std::string() : decoded(pair.substr(equals + 1), true));
    }
}

// Index 0 is the whole path. An index past the captures, or an optional group that took no part in
// the match, gives an empty string.
std::string Request::pathPart(std::size_t n) const { return n < head.matches.size() ? head.matches[n] : std::string(); }

std::string Request::query(const std::string& key) const { return head.param(key); }

std::string Request::header(const std::string& key) const { return head.header(key); }

const std::string& Request::body() const { return bodyBytes; }

std::string Request::remoteAddress() const { return head.remoteAddress; }

std::string Request::bearerToken() const
{
    const std::string authorization = header("authorization");
    constexpr std::string_view bearer = "Bearer ";
    // The scheme is compared in its exact case and something must follow it: "Bearer " alone
    // counts as no token, "Bearer abc" gives "abc".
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

Reply Reply::waiting(std::function<void(Give)> start)
{
    Reply reply;
    reply.later = std::move(start);
    return reply;
}

Reply Reply::error(int status, const std::string& message)
{
    JsonObject body;
    body["error"] = std::string_view(message);
    return Reply{status, JsonText::serializeStd(body), AnswerCompression::jsonType, {}};
}

Routes::Routes(Accounts& accounts, std::size_t maxJsonBytes, std::size_t maxBlobBytes,
               std::function<void(const std::string&)> log)
    : accounts_(accounts), maxJsonBytes_(maxJsonBytes), maxBlobBytes_(maxBlobBytes), log_(std::move(log))
{
}

void Routes::get(const std::string& pattern, RouteAccess access, Handler handler)
{
    add("GET", pattern, access, std::move(handler), BodyKind::json);
}

void Routes::post(const std::string& pattern, RouteAccess access, Handler handler)
{
    add("POST", pattern, access, std::move(handler), BodyKind::json);
}

void Routes::put(const std::string& pattern, RouteAccess access, Handler handler, BodyKind body)
{
    add("PUT", pattern, access, std::move(handler), body);
}

void Routes::del(const std::string& pattern, RouteAccess access, Handler handler)
{
    add("DELETE", pattern, access, std::move(handler), BodyKind::json);
}

void Routes::add(const char* method, const std::string& pattern, RouteAccess access, Handler handler, BodyKind body)
{
    std::optional<std::regex> regex;
    // Compiled once here, so that requests only match it; a malformed pattern throws
    // std::regex_error while routes are being added. A single dot is enough to make a pattern a
    // regular expression.
    if (!isPlainPath(pattern)) regex.emplace(pattern);
    routes_.push_back(Route{method, pattern, std::move(regex), access, std::move(handler), body});
}

// Routes are tried in the order they were added and the first match wins, so a narrow pattern must
// be added before a wider one that covers it. The pointer leads into routes_ and holds only until
// another route is added.
const Routes::Route* Routes::find(RequestHead& head, bool& otherMethod) const
{
    otherMethod = false;
    // A HEAD request is its GET without the body.
    const std::string_view method = head.method == "HEAD" ? std::string_view("GET") : std::string_view(head.method);
    std::smatch captures;
    for (const Route& route : routes_) {
        if (route.method != method || !matches(route, head.path, &captures)) continue;
        // The captures point into head.path, so they are copied out as strings. A plain path
        // stores itself as the one entry, which gives index 0 the same meaning for both kinds of
        // route.
        head.matches.clear();
        if (route.regex)
            for (const auto& capture : captures) head.matches.emplace_back(capture.str());
        else
            head.matches.push_back(head.path);
        return &route;
    }
    otherMethod = std::any_of(routes_.begin(), routes_.end(), [&](const Route& route) { return matches(route, head.path, nullptr); });
    return nullptr;
}

Reply Routes::tooLarge(std::size_t limit)
{
    return Reply::error(413, "Request too large (at most " + std::to_string(limit) + " bytes)");
}

std::optional<Reply> Routes::refusalOfHead(const Route& route, const RequestHead& head, std::optional<std::uint64_t> declared) const
{
    const std::size_t limit = bodyLimit(route);
    if (declared && *declared > limit) return tooLarge(limit);
    if (head.header("Content-Type").rfind("multipart/form-data", 0) == 0)
        return Reply::error(400, "Multipart bodies are not accepted");
    // Only the presence of a token is checked, which needs no lookup; authenticate finds out whose
    // it is.
    if (route.access == RouteAccess::signedIn && Request{head}.bearerToken().empty()) return Reply::error(401, "Not signed in");
    return std::nullopt;
}

std::optional<Reply> Routes::authenticate(const Route& route, Request& request) const
{
    // On an open route the caller stays empty, so its handler must not call signedIn(), which
    // dereferences it unchecked.
    if (route.access != RouteAccess::signedIn) return std::nullopt;
    try {
        request.caller = accounts_.authenticate(request.bearerToken());
    } catch (...) {
        return replyToFailure(std::current_exception(), route.method, request.head.path);
    }
    if (!request.caller) return Reply::error(401, "Session expired, please sign in again");
    return std::nullopt;
}

Reply Routes::run(const Route& route, const Request& request) const
{
    try {
        // Covers what the handler throws before it returns; a reply's write and later functions
        // are not called here.
        return route.handler(request);
    } catch (...) {
        return replyToFailure(std::current_exception(), route.method, request.head.path);
    }
}

Reply Routes::replyToFailure(const std::exception_ptr& error, const std::string& method, const std::string& path) const
{
    std::string fault = "unknown";
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& e) {
        // HttpError must be caught ahead of std::exception, which it derives from, or refusals
        // would be answered as 500. Its message goes to the client and is not logged.
        Reply reply = Reply::error(e.status(), e.what());
        for (const auto& header : e.headers()) reply.headers.push_back(header);
        return reply;
    } catch (const std::exception& e) {
        fault = e.what();
    } catch (...) {
    }
    // The fault's own text goes to the log alone, while the client gets a fixed message. The path
    // is already decoded and may hold a line break, hence the escaping.
    log("fault in " + method + " " + LogText::escaped(path) + ": " + LogText::escaped(fault));
    return Reply::error(500, "Server error");
}

} // namespace DevServer
