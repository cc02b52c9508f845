#pragma once

// Closing or clearing the data of one day (POST /api/office/purge-day), for the route and for
// the demo's crews, who close their past days the same way.

#include "store/database.h"

#include "forms/day_purge.h"
#include "model/person.h"
#include "util/json.h"

#include <string>

namespace DevServer {

class Server;

namespace DayClose {

// Checks who may, then removes what the request names (a dry run only counts it) and stamps
// the closed duties; the answer of the route. Throws HttpError when refused.
JsonObject purge(Server& server, LockedDb& db, const Person& me, const PurgeRequest& purge, const std::string& by);

} // namespace DayClose

} // namespace DevServer
