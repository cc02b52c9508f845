// The documents of the day folders: GET /api/files?path=<day folder> (the files of that folder
// the caller may open, its documents' and those added by hand). The purge of a day is the Duty tab's POST /api/office/purge-day.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/admin_access.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/record_store.h"
#include "store/store_lookup.h"

#include "forms/day_purge.h"
#include "model/person.h"

namespace DevServer {


QStringList liveDocumentPaths(Server& server)
{
    QStringList paths;
    auto db = server.database().lock();
    for (const StoredRecord& stored : RecordStore::ofType(db, "document")) {
        std::optional<SyncRecord> record;
        try {
            record = SyncRecord::fromJson(Json(stored.toJson()));
        } catch (const RecordFormatError&) {
            continue;
        }
        if (!record->isDeleted()) paths.append(record->str("path").value_or(QString()));
    }
    return paths;
}

void addDocumentRoutes(Routes& routes, Server& server)
{
    // The files of a folder: the PDFs of its documents and those added by hand.
    routes.get("/api/files", RouteAccess::signedIn, [&server](const Request& request) {
        const QString folder = QString::fromStdString(request.query("path"));
        if (folder.isEmpty() || folder.contains(QStringLiteral("..")) || folder.startsWith(u'/')) throw HttpError(400, "Invalid folder");
        JsonArray files;
        for (const QString& path : dayFolderFilePaths(server, request.signedIn().userId, folder)) {
            const QString name = path.mid(folder.size() + 1);
            if (!path.startsWith(folder + u'/') || name.isEmpty() || name.contains(u'/')) continue;
            files.push_back(JsonObject{{"name", toJson(name)}});
        }
        return Reply::json(JsonObject{{"files", std::move(files)}});
    });
}

} // namespace DevServer
