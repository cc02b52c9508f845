// POST /api/sync.

#include "http/http_routes.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/sync_exchange.h"

namespace DevServer {

void addSyncRoutes(Routes& routes, Server& server)
{
    routes.post("/api/sync", RouteAccess::signedIn, [&server](const Request& request) {
        // Read here: a malformed body is refused before anything is written.
        return Reply::streamed([&server, body = request.jsonBody(), caller = request.signedIn()](AnswerPieces& pieces) {
            server.sync().answer(body, caller, pieces);
        });
    });
}

} // namespace DevServer
