// POST /api/sync.

#include "http_routes.h"
#include "server.h"
#include "server_routes.h"
#include "sync_exchange.h"

namespace DevServer {

// Hands the request's JSON body and the signed-in user to the server's sync exchange and returns
// its JSON text.
void addSyncRoutes(Routes& routes, Server& server)
{
    routes.post("/api/sync", Access::signedIn, [&server](const Request& request) {
        return Reply::jsonText(server.sync().answer(request.jsonBody(), request.signedIn()));
    });
}

} // namespace DevServer
