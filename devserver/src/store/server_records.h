#pragma once

// Records the server writes itself (the backup status, station accounts, logins): stamped with
// the server's own clock, merged field by field into the stored record and numbered, so that
// they reach every device by synchronisation.

#include "store/database.h"

#include "model/field_changes.h"
#include "model/sync_record.h"

#include <string>

namespace DevServer {

class Server;

namespace ServerRecords {

// With the database lock held; changedBy names who asked for it.
void write(Server& server, LockedDb& db, const QString& type, const QString& id, const FieldChanges& changes,
           const std::string& changedBy);

} // namespace ServerRecords
} // namespace DevServer
