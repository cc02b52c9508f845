// The long polls: chat changes, alarms and call events.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"

#include <charconv>

namespace DevServer {

namespace {

// Turns three GET requests into waits on the server's chat, alarm and call services. The helpers
// read the query first, so a bad number or an overlong list is refused while the handler still
// runs, before a wait begins. Each handler then passes its cursor and time limit to the matching
// service, with a callback that wraps the service's answer as the JSON reply.
std::int64_t wholeQuery(const Request& request, const std::string& key, std::int64_t fallback, std::int64_t max)
{
    const std::string text = request.query(key);
    if (text.empty()) return fallback;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters fail the end test ("12a"), and a number too large for 64 bits sets
    // error.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
        throw badRequest("\"" + key + "\" must be a whole number from 0 to " + std::to_string(max));
    return value;
}

std::int64_t cursor(const Request& request) { return wholeQuery(request, "after", 0, INT64_MAX); }

std::int64_t timeoutMillis(const Request& request)
{
    // The query is in whole seconds: timeout=5 gives 5000. Without one the poll gets the longest
    // wait, and the cap applied before multiplying rules out overflow.
    return wholeQuery(request, "timeout", longPollLimitMillis / 1000, longPollLimitMillis / 1000) * 1000;
}

std::vector<std::string> ringingIds(const Request& request)
{
    std::vector<std::string> ids;
    const std::string text = request.query("ringing");
    std::size_t start = 0;
    while (start <= text.size()) {
        // The last id has no comma after it, so the text's end stands in. "a,,b" gives "a" and
        // "b": the empty piece has comma equal to start and is skipped.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) ids.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    if (ids.size() > 200) throw badRequest("Too many ringing alarms");
    return ids;
}

} // namespace

void addLongPollRoutes(Routes& routes, Server& server)
{
    // A waiting poll holds no thread: its answer is given when the wait ends.
    const auto answerWith = [](Reply::Give give) { return [give = std::move(give)](JsonObject answer) { give(Reply::json(answer)); }; };

    routes.get("/api/comms/wait", RouteAccess::signedIn, [&server, answerWith](const Request& request) {
        return Reply::waiting([&server, answerWith, after = cursor(request), timeout = timeoutMillis(request)](Reply::Give give) {
            server.comms().wait(after, timeout, answerWith(std::move(give)));
        });
    });

    routes.get("/api/alarms/wait", RouteAccess::signedIn, [&server, answerWith](const Request& request) {
        return Reply::waiting([&server, answerWith, user = request.signedIn().userId, after = cursor(request),
                               ringing = ringingIds(request), timeout = timeoutMillis(request)](Reply::Give give) mutable {
            server.alarms().wait(user, after, std::move(ringing), timeout, answerWith(std::move(give)));
        });
    });

    routes.get("/api/calls/wait", RouteAccess::signedIn, [&server, answerWith](const Request& request) {
        return Reply::waiting([&server, answerWith, user = request.signedIn().userId, after = cursor(request),
                               timeout = timeoutMillis(request)](Reply::Give give) {
            server.calls().wait(user, after, timeout, answerWith(std::move(give)));
        });
    });
}

} // namespace DevServer
