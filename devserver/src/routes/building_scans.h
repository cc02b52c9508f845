#pragma once

// The base managers' writes of building scans (POST /api/scans, PUT …/photos/<n>, POST …/start
// and …/local-done), called by those routes and by the demo company. Each checks the writer's
// right and the scan's state, and throws HttpError with the refusal.

#include "store/database.h"

#include "scan/building_scan.h"

#include <string>

namespace DevServer {
class Server;
}

namespace DevServer::BuildingScans {

BuildingScan create(Server& server, LockedDb& db, const std::string& userId, const std::string& baseId, const std::string& name);
BuildingScan addPhoto(Server& server, LockedDb& db, const std::string& userId, const std::string& scanId, int index,
                      const std::string& jpeg);
// builder "server" or "local" (a person's computer, which reports its end with localDone).
BuildingScan start(Server& server, LockedDb& db, const std::string& userId, const std::string& scanId, double ceilingHeight,
                   bool flipUp, const std::string& builder);
BuildingScan localDone(Server& server, LockedDb& db, const std::string& userId, const std::string& scanId);

} // namespace DevServer::BuildingScans
