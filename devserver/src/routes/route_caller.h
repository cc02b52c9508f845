#pragma once

// Who calls a route, as the routes' rights read it: the person of the signed-in user's live
// "user" record, decided with the same rule functions of the core that the screens use.

#include "http/http_routes.h"

#include "model/person.h"
#include "model/record_lookup.h"

#include <functional>
#include <optional>
#include <string>

namespace DevServer {

// The caller's person; none when their "user" record is missing, deleted or of another type.
std::optional<Person> callerPerson(const RecordLookup& lookup, const Request& request);
// The same for a user id, for work a route and the server's own callers share.
std::optional<Person> callerPerson(const RecordLookup& lookup, const std::string& userId);
// The caller's person; 403 "unknown user" without one.
Person requireCaller(const RecordLookup& lookup, const Request& request);
// The caller's person when the right admits them; 403 with the refusal otherwise, also without a person.
Person requireRight(const RecordLookup& lookup, const Request& request, const std::function<bool(const Person&)>& right,
                    const std::string& refusal);
Person requireRight(const RecordLookup& lookup, const std::string& userId, const std::function<bool(const Person&)>& right,
                    const std::string& refusal);

// A route's right, stated where the route is registered: the core's rule asked of the caller's
// person (the live "user" record of the signed-in user, never anything the request says) and
// the refusal, a 403, for everyone else, a caller without a person included.
struct RouteRight {
    std::function<bool(const Person&)> admits;
    std::string refusal;
};

class Server;

// The handler behind its right: the right is judged first, before the handler reads anything
// of the request (its body, its query, what its path names).
Routes::Handler guarded(Server& server, RouteRight right, Routes::Handler handler);

} // namespace DevServer
