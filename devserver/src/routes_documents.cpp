// The documents of the day folders: POST /api/office/purge-day (the deletion of a day's data,
// with a dry run) and GET /api/files?path=<day folder> (the files stored for that folder).
// The purge is checked here with the same rule the day view uses to offer it.

#include "admin_access.h"
#include "http_error.h"
#include "http_routes.h"
#include "record_store.h"
#include "server.h"
#include "server_routes.h"
#include "store_lookup.h"

#include "forms/day_purge.h"
#include "model/person.h"

namespace DevServer {

namespace {

PurgeRequest documentsRoutesPurgeRequest(const Request& request)
{
    const std::optional<PurgeRequest> parsed = PurgeRequest::fromJson(request.jsonBody());
    if (!parsed) throw HttpError(400, "Missing or invalid \"date\"");
    return *parsed;
}

} // namespace

void addDocumentRoutes(Routes& routes, Server& server)
{
    routes.post("/api/office/purge-day", Access::signedIn, [&server](const Request& request) {
        const PurgeRequest purge = documentsRoutesPurgeRequest(request);
        auto db = server.database().lock();
        StoreLookup lookup(db);
        AdminAccess::require(
            db, request, [&](const Person& p) { return DayPurge::mayPurge(lookup, p, purge); },
            "Deleting the data of a day is for the office and the administrators");
        const PurgePlan plan = DayPurge::plan(lookup, purge);
        if (!purge.dryRun && !plan.recordIds.isEmpty()) {
            for (const QString& id : plan.recordIds) RecordStore::remove(db, id.toStdString());
            server.comms().recordsChanged(RecordStore::currentSeq(db), false);
        }
        return Reply::json(plan.summary.toJson());
    });

    // The files of a folder are the PDFs the server stored for its documents.
    routes.get("/api/files", Access::signedIn, [&server](const Request& request) {
        const QString folder = QString::fromStdString(request.query("path"));
        if (folder.isEmpty() || folder.contains(QStringLiteral("..")) || folder.startsWith(u'/')) throw HttpError(400, "Invalid folder");
        JsonArray files;
        auto db = server.database().lock();
        for (const StoredRecord& stored : RecordStore::ofType(db, "document")) {
            std::optional<SyncRecord> record;
            try {
                record = SyncRecord::fromJson(Json(stored.toJson()));
            } catch (const RecordFormatError&) {
                continue;
            }
            if (record->isDeleted()) continue;
            const QString path = record->str("path").value_or(QString());
            const QString name = path.mid(folder.size() + 1);
            if (!path.startsWith(folder + u'/') || name.isEmpty() || name.contains(u'/')) continue;
            files.push_back(JsonObject{{"name", toJson(name)}});
        }
        return Reply::json(JsonObject{{"files", std::move(files)}});
    });
}

} // namespace DevServer
