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

// Exactly 64 lower-case hex digits, the written form of a SHA-256. Upper case is refused, so one
// blob has one id.
bool isBlobId(const std::string& id)
{
    return id.size() == 64 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string contentTypeOf(const Request& request)
{
    std::string type = request.header("content-type");
    // A missing type becomes the general type for bytes. The result is stored with the blob and
    // sent back as the content type of its download.
    if (type.empty()) return "application/octet-stream";
    if (type.size() > 200 || !RequestJson::isPlainText(type)) throw badRequest("Invalid content type");
    return type;
}

// Whether the field, as the reader is served it, names the id.
bool blobsNamedIn(const SyncRecord& record, const ReadDecision& decision, const QString& key, const std::string& id)
{
    // A withheld field can't give access to a blob, even though the stored record names it.
    if (decision.withheld.contains(key)) return false;
    for (const auto& [replacedKey, value] : decision.replaced)
        if (replacedKey == key) return JsonText::serializeStd(value).find(id) != std::string::npos;
    const FieldValue* field = record.field(key);
    return field && JsonText::serializeStd(field->v).find(id) != std::string::npos;
}

} // namespace

// Decides whether a reader may have a blob: the uploader may, and so may anyone who is served a
// record that names its id in a field they can see. An id without a row also gives true; the
// download route has looked the row up before and answers 404 itself.
bool BlobStore::readable(LockedDb& db, const RecordLookup& lookup, const std::string& id, const QString& readerId,
                         const std::optional<Person>& reader, const QDateTime& now)
{
    {
        auto stmt = db.prepare("SELECT uploaded_by FROM blobs WHERE id = ?");
        stmt.bind(1, id);
        if (!stmt.step() || stmt.text(0) == readerId.toStdString()) return true;
    }
    // A rough first pass over the raw fields text, which also finds ids in fields the reader is
    // not served. Each hit is therefore judged again below, record by record and field by field.
    auto naming = db.prepare("SELECT id FROM records WHERE instr(fields, ?) > 0");
    naming.bind(1, id);
    while (naming.step()) {
        const SyncRecord* record = lookup.get(QString::fromStdString(naming.text(0)));
        if (!record) continue;
        const ReadDecision decision = ReadFilters::standard().decide({*record, readerId, reader, lookup, now});
        if (!decision.served) continue;
        for (const auto& entry : record->fields())
            if (blobsNamedIn(*record, decision, entry.key, id)) return true;
    }
    return false;
}

// Collects the blob ids in a text by walking its runs of lower-case hex digits. Ids come in the
// order of the text, and one that occurs twice is listed twice.
std::vector<std::string> BlobStore::idsIn(std::string_view text)
{
    std::vector<std::string> out;
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    std::size_t i = 0;
    while (i < text.size()) {
        if (!hex(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && hex(text[end])) ++end;
        // The whole run must be 64 long: 64 digits between quotes are an id, while a run of 65 or
        // 128 gives nothing, rather than a piece of a longer number.
        if (end - i == 64) out.emplace_back(text.substr(i, 64));
        // Goes on behind the run, so no digit is looked at as the start of a second one.
        i = end;
    }
    return out;
}

// Stores the bytes under their own hash, worked out here rather than taken from the caller. Bytes
// that are already stored leave the first row as it is, with its content type and uploader, and
// the same id is returned. Uploading again is therefore harmless, but doesn't make the second
// person the uploader.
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
        R"(/api/blobs/([^/]+))", RouteAccess::signedIn,
        [&server](const Request& request) {
            const std::string id = request.pathPart(1);
            if (!isBlobId(id)) throw badRequest("Invalid blob id");
            const std::string& bytes = request.body();
            // The id in the address is the sender's claim. A body that was cut short or changed on
            // its way hashes differently and is refused before anything is stored.
            if (Secrets::sha256Hex(bytes) != id) throw badRequest("Blob content does not match its id");
            const std::string type = contentTypeOf(request);
            {
                // Hashing and checking are done by now, so the lock is held just for the insert.
                auto db = server.database().lock();
                BlobStore::put(db, bytes, type, request.signedIn().userId, server.clock().nowMillis());
            }
            JsonObject answer;
            answer["id"] = std::string_view(id);
            answer["size"] = bytes.size();
            return Reply::json(answer);
        },
        BodyKind::blob);

    routes.get(R"(/api/blobs/([^/]+))", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string id = request.pathPart(1);
        if (!isBlobId(id)) throw badRequest("Invalid blob id");
        auto db = server.database().lock();
        auto stmt = db.prepare("SELECT content_type, data, uploaded_by FROM blobs WHERE id = ?");
        stmt.bind(1, id);
        if (!stmt.step()) throw HttpError(404, "Blob not found");
        const std::string& reader = request.signedIn().userId;
        // The uploader needs no further check, which spares the search through the records. This
        // lets a person read back a file that no record names yet.
        if (stmt.text(2) != reader) {
            const StoreLookup lookup(db);
            const QString readerId = QString::fromStdString(reader);
            // The read rules get the time of the server clock, in UTC, not the time of the
            // machine.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc());
            if (!BlobStore::readable(db, lookup, id, readerId, callerPerson(lookup, reader), now))
                throw HttpError(403, "this file belongs to records you are not served");
        }
        // The statement still stands on the row found above: the check in between runs on
        // statements of its own.
        return Reply::bytes(stmt.blob(1), stmt.text(0));
    });
}

} // namespace DevServer
