// The file store of the day folders: the PDFs the office adds by hand to a day
// ("<base>/<activity>/<yyyy-mm-dd>/<name>.pdf"). PUT /api/files/<path> stores one (refused when
// the name is taken unless "?replace=1"), DELETE /api/files/<path> removes one, GET
// /api/files/<path> gives it, or a document's own PDF, to whom DocumentRights admits. Only the
// office (and administrators) change the store. No record is written: the files are listed
// beside the documents' own.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/schema.h"
#include "store/server_documents.h"
#include "store/store_lookup.h"

#include "forms/document_rights.h"
#include "model/person.h"
#include "util/names.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace DevServer {

namespace {

constexpr std::size_t dayFilesMaxBytes = 26'214'400;
const std::string dayFilesKeyPrefix = "dayFile:";

bool dayFilesPlainPiece(const QString& piece)
{
    return !piece.isEmpty() && piece.size() <= 200 && piece != u"." && piece != u".." && safeName(piece) == piece;
}

// "<base>/<activity>/<yyyy-mm-dd>/<name>.pdf", every piece a plain name; 400 otherwise.
QString dayFilesCheckedPath(const std::string& text)
{
    const QString path = QString::fromStdString(text);
    const QStringList pieces = path.split(u'/');
    const bool fine = pieces.size() == 4 && std::all_of(pieces.begin(), pieces.end(), dayFilesPlainPiece) &&
                      QDate::fromString(pieces[2], Qt::ISODate).isValid() && pieces[2].size() == 10 &&
                      pieces[3].endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && pieces[3].size() > 4;
    if (!fine) throw HttpError(400, "Invalid file path");
    return path;
}

std::string dayFilesKey(const QString& path) { return dayFilesKeyPrefix + path.toStdString(); }

std::optional<std::string> dayFilesRead(LockedDb& db, const QString& path)
{
    const std::optional<std::string> data = readMeta(db, dayFilesKey(path));
    if (!data || data->empty()) return std::nullopt;
    return QByteArray::fromBase64(QByteArray::fromStdString(*data)).toStdString();
}

// The right of the routes that change a day folder's files: the office.
RouteRight dayFilesOfficeRight()
{
    return {[](const Person& me) { return DocumentRights::isOffice(me); }, "only the office may change the files of a day folder"};
}

} // namespace

QStringList storedDayFilePaths(LockedDb& db)
{
    QStringList paths;
    // The keys of the prefix sort between it and the prefix with its last character raised.
    std::string end = dayFilesKeyPrefix;
    end.back() = char(end.back() + 1);
    auto stmt = db.prepare("SELECT key FROM meta WHERE key >= ? AND key < ? AND value <> '' ORDER BY key");
    stmt.bind(1, dayFilesKeyPrefix);
    stmt.bind(2, end);
    while (stmt.step()) paths.append(QString::fromStdString(stmt.text(0).substr(dayFilesKeyPrefix.size())));
    return paths;
}

QStringList dayFolderFilePaths(Server& server, const std::string& readerId, const QString& under)
{
    const auto inside = [&](const QString& path) { return under.isEmpty() || path.startsWith(under + u'/'); };
    auto db = server.database().lock();
    const StoreLookup lookup(db);
    const std::optional<Person> reader = callerPerson(lookup, readerId);
    QStringList paths;
    for (const SyncRecord* doc : lookup.ofType(DocumentRec::recordType)) {
        const QString path = doc->str("path").value_or(QString());
        if (doc->isDeleted() || !inside(path) || paths.contains(path)) continue;
        if (DocumentRights::canOpen(reader, DocumentRec(*doc), lookup)) paths.append(path);
    }
    if (DocumentRights::canOpenAddedByHand(reader))
        for (const QString& path : storedDayFilePaths(db))
            if (inside(path) && !paths.contains(path)) paths.append(path);
    return paths;
}

void addDayFileRoutes(Routes& routes, Server& server)
{
    static const std::string path = R"(/api/files/(.+))";
    routes.put(
        path, RouteAccess::signedIn,
        guarded(server, dayFilesOfficeRight(), [&server](const Request& request) {
            const QString file = dayFilesCheckedPath(request.pathPart(1));
            const std::string& body = request.body();
            if (body.size() > dayFilesMaxBytes) throw HttpError(413, "The file is too large (25 MB at most).");
            if (body.size() < 5 || body.compare(0, 5, "%PDF-") != 0) throw HttpError(415, "The file must be a PDF");
            const bool replace = request.query("replace") == "1";
            // The live documents' own PDFs are the server's: never taken over by an upload.
            if (liveDocumentPaths(server).contains(file)) throw HttpError(409, "A document of that name is already in the folder");
            auto db = server.database().lock();
            const bool exists = dayFilesRead(db, file).has_value();
            if (exists && !replace) throw HttpError(409, "A file of that name is already in the folder");
            if (!exists && replace) throw HttpError(404, "File not found");
            writeMeta(db, dayFilesKey(file), QByteArray::fromStdString(body).toBase64().toStdString());
            const qsizetype cut = file.lastIndexOf(u'/');
            return Reply::json(JsonObject{{"name", toJson(file.mid(cut + 1))}, {"size", static_cast<std::int64_t>(body.size())}});
        }),
        BodyKind::blob);
    routes.del(path, RouteAccess::signedIn, guarded(server, dayFilesOfficeRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const QString file = dayFilesCheckedPath(request.pathPart(1));
        if (!dayFilesRead(db, file)) throw HttpError(404, "File not found");
        db.prepare("DELETE FROM meta WHERE key = ?").bind(1, dayFilesKey(file)).run();
        return Reply::json(JsonObject{});
    }));
    routes.get(path, RouteAccess::signedIn, [&server](const Request& request) {
        const QString file = dayFilesCheckedPath(request.pathPart(1));
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const std::optional<Person> me = callerPerson(lookup, request);
        std::optional<std::string> bytes = dayFilesRead(db, file);
        const std::optional<DocumentRec> document = bytes ? std::nullopt : ServerDocuments::documentAt(lookup, file);
        if (!document) {
            // Whether the office added a file of that name is the office's to know.
            if (!DocumentRights::canOpenAddedByHand(me)) throw HttpError(403, "only the office may open the files added by hand");
        } else {
            if (!DocumentRights::canOpen(me, *document, lookup))
                throw HttpError(403, "only the office and those who may change its duty may open this document");
            bytes = ServerDocuments::pdfAt(server, db, lookup, file);
        }
        if (!bytes) throw HttpError(404, "File not found");
        return Reply::bytes(std::move(*bytes), "application/pdf");
    });
}

} // namespace DevServer
