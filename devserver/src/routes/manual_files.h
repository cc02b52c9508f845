#pragma once

// The office's writes of the company manuals (PUT /api/manuals/<point>, POST …/settings and
// …/approval), called by those routes and by the demo company. Each checks the point and that
// the writer manages the manuals, and throws HttpError with the refusal.

#include "store/database.h"

#include "util/json.h"

#include <QString>

#include <string>

namespace DevServer {
class Server;
}

namespace DevServer::ManualFiles {

// Stores the PDF as the point's next version and gives its number.
int upload(Server& server, LockedDb& db, const std::string& userId, const QString& pointId, const std::string& pdf,
           const QString& fileName, const QString& revision);
// "needsApproval" and "revision", as the settings request's body.
void changeSettings(Server& server, LockedDb& db, const std::string& userId, const QString& pointId, const JsonObject& body);
// "status" and "note", as the approval request's body.
void recordApproval(Server& server, LockedDb& db, const std::string& userId, const QString& pointId, const JsonObject& body);

} // namespace DevServer::ManualFiles
