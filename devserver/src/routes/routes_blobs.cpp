// Blobs: bytes stored under their SHA-256, uploaded by the synchronisation and read by id.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "rules/read_filters.h"
#include "server.h"
#include "store/blob_store.h"
#include "store/secrets.h"
#include "store/store_lookup.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace DevServer {

namespace {

bool isBlobId(const std::string& id)
{
    return id.size() == 64 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string contentTypeOf(const Request& request)
{
    std::string type = request.header("content-type");
    if (type.empty()) return "application/octet-stream";
    if (type.size() > 200 || !RequestJson::isPlainText(type)) throw badRequest("Invalid content type");
    return type;
}

// A blob goes where a record naming it goes: the reader is served a record that holds its id
// in a field not withheld from them.
bool blobsNamedInWhatIsServed(LockedDb& db, const std::string& id, const std::string& readerId, std::int64_t nowMillis)
{
    const StoreLookup lookup(db);
    const QString reader = QString::fromStdString(readerId);
    const std::optional<Person> person = callerPerson(lookup, readerId);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMillis, QTimeZone::utc());
    auto naming = db.prepare("SELECT id FROM records WHERE instr(fields, ?) > 0");
    naming.bind(1, id);
    while (naming.step()) {
        const SyncRecord* record = lookup.get(QString::fromStdString(naming.text(0)));
        if (!record) continue;
        const ReadDecision decision = ReadFilters::standard().decide({*record, reader, person, lookup, now});
        if (!decision.served) continue;
        const bool inWithheld = std::any_of(decision.withheld.begin(), decision.withheld.end(), [&](const QString& key) {
            const FieldValue* field = record->field(key);
            return field && JsonText::serializeStd(field->v).find(id) != std::string::npos;
        });
        if (!inWithheld) return true;
    }
    return false;
}

} // namespace

std::string BlobStore::put(LockedDb& db, std::string_view bytes, const std::string& contentType,
                           const std::string& uploadedBy, std::int64_t atMillis)
{
    std::string id = Secrets::sha256Hex(bytes);
    db.prepare(R"(INSERT INTO blobs(id, content_type, size, data, uploaded_by, uploaded_at)
VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO NOTHING)")
        .bind(1, id)
        .bind(2, contentType)
        .bind(3, static_cast<std::int64_t>(bytes.size()))
        .bindBlob(4, bytes.data(), bytes.size())
        .bind(5, uploadedBy)
        .bind(6, atMillis)
        .run();
    return id;
}

void addBlobRoutes(Routes& routes, Server& server)
{
    routes.put(
        R"(/api/blobs/([^/]+))", Access::signedIn,
        [&server](const Request& request) {
            const std::string id = request.pathPart(1);
            if (!isBlobId(id)) throw badRequest("Invalid blob id");
            const std::string& bytes = request.body();
            if (Secrets::sha256Hex(bytes) != id) throw badRequest("Blob content does not match its id");
            const std::string type = contentTypeOf(request);
            {
                auto db = server.database().lock();
                BlobStore::put(db, bytes, type, request.signedIn().userId, server.clock().nowMillis());
            }
            JsonObject answer;
            answer["id"] = std::string_view(id);
            answer["size"] = bytes.size();
            return Reply::json(answer);
        },
        BodyKind::blob);

    routes.get(R"(/api/blobs/([^/]+))", Access::signedIn, [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        if (!isBlobId(id)) throw badRequest("Invalid blob id");
        auto db = server.database().lock();
        auto stmt = db.prepare("SELECT content_type, data, uploaded_by FROM blobs WHERE id = ?");
        stmt.bind(1, id);
        if (!stmt.step()) throw HttpError(404, "Blob not found");
        const std::string& reader = request.signedIn().userId;
        if (stmt.text(2) != reader && !blobsNamedInWhatIsServed(db, id, reader, server.clock().nowMillis()))
            throw HttpError(403, "this file belongs to records you are not served");
        return Reply::bytes(stmt.blob(1), stmt.text(0));
    });
}

} // namespace DevServer
