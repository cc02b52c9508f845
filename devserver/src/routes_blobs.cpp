// Blobs: bytes stored under their SHA-256, uploaded by the synchronisation and read by id.

#include "blob_store.h"
#include "http_error.h"
#include "http_routes.h"
#include "request_json.h"
#include "secrets.h"
#include "server.h"
#include "server_routes.h"

#include <algorithm>

namespace DevServer {

namespace {

// Accepts lower-case hex only, so a blob has a single spelling of its id.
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
    // The type is stored and sent back as the content type of later downloads, so its length and
    // characters are checked before it is kept.
    if (type.size() > 200 || !RequestJson::isPlainText(type)) throw badRequest("Invalid content type");
    return type;
}

} // namespace

std::string BlobStore::put(LockedDb& db, std::string_view bytes, const std::string& contentType,
                           const std::string& uploadedBy, std::int64_t atMillis)
{
    std::string id = Secrets::sha256Hex(bytes);
    // The same id means the same bytes, so a repeated upload changes nothing: the first content
    // type, uploader and time stay.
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
            // The client names the hash it expects, so a damaged or cut upload is refused before
            // anything is stored.
            if (Secrets::sha256Hex(bytes) != id) throw badRequest("Blob content does not match its id");
            const std::string type = contentTypeOf(request);
            {
                // The hash and the type are checked before the lock is taken, and the block
                // releases it before the answer is built, so other requests wait only for the
                // insert.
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
        // A malformed id is a bad request, while a well-formed but unknown one gets the 404 below.
        if (!isBlobId(id)) throw badRequest("Invalid blob id");
        auto db = server.database().lock();
        auto stmt = db.prepare("SELECT content_type, data FROM blobs WHERE id = ?");
        stmt.bind(1, id);
        if (!stmt.step()) throw HttpError(404, "Blob not found");
        // Result columns count from 0, unlike the bound parameters, which count from 1: column 1
        // is the data and column 0 the type. The lock is held until the reply has been made from
        // the statement.
        return Reply::bytes(stmt.blob(1), stmt.text(0));
    });
}

} // namespace DevServer
