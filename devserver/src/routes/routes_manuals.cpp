// The company manuals: one PDF per manual point, kept with every earlier version. The office
// uploads (PUT /api/manuals/<point>?name=&revision=), removes the current file (DELETE), sets
// the revision or whether the authority must approve (POST .../settings) and records the
// approval (POST .../approval); everybody signed in downloads the current file or, with
// ?version=<n>, an earlier one. The server alone writes the "manual:<point>" record.

#include "model/field_changes.h"

#include "http/http_error.h"
#include "http/http_routes.h"
#include "routes/manual_files.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/blob_store.h"
#include "store/schema.h"
#include "store/secrets.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "comms/manuals.h"
#include "model/access.h"
#include "model/lookups.h"
#include "model/person.h"
#include "util/json.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

namespace DevServer {

namespace {

// Keeps each manual's files in two places that must agree: a shared record describing the current
// file and its history, and a meta entry mapping version numbers to blob ids. An upload stores the
// blob, extends the map and then writes the record. A removal changes the record alone, so earlier
// versions stay downloadable. A download goes from version number through the map to the blob. The
// functions in ManualFiles do the changes on a database the caller has locked, and the routes
// decode the request and take that lock.
QString manualsRoutesKnownPoint(const QString& id, const StoreLookup& lookup)
{
    if (!Manuals::point(id, lookup)) throw HttpError(404, "No such manual point");
    return id;
}

QString manualsRoutesPointId(const Request& request, const StoreLookup& lookup)
{
    // The path part is percent-decoded before the lookup, so an id with encoded characters still
    // finds its point.
    return manualsRoutesKnownPoint(QUrl::fromPercentEncoding(QByteArray::fromStdString(request.pathPart(1))), lookup);
}

void manualsRoutesOffice(const std::string& userId, const StoreLookup& lookup)
{
    // The ManualFiles functions call this themselves, so the right is also checked for a caller
    // that does not come through the guarded routes.
    requireRight(lookup, userId, [](const Person& me) { return ManualsOfPerson::canManageManuals(me); },
                 "Only the office manages the manuals");
}

// The right of the routes that manage the manuals, stated where they are registered.
RouteRight manualsRoutesRight()
{
    return {[](const Person& me) { return ManualsOfPerson::canManageManuals(me); }, "Only the office manages the manuals"};
}

// Version number → blob id of every file ever uploaded to the point.
std::string manualsRoutesMetaKey(const QString& pointId) { return "manualFiles:" + pointId.toStdString(); }

JsonObject manualsRoutesFiles(LockedDb& db, const QString& pointId)
{
    const std::optional<std::string> text = readMeta(db, manualsRoutesMetaKey(pointId));
    if (!text) return {};
    const std::optional<Json> parsed = JsonText::tryParse(*text);
    // Missing, unreadable or non-object text counts as no files. A download then ends in "No such
    // version" instead of an error from the parser.
    return parsed && parsed->is_object() ? parsed->as_object() : JsonObject{};
}

// The current file as an entry of the history.
JsonObject manualsRoutesCurrentEntry(const ManualFile& file)
{
    ManualVersion v;
    v.version = file.version();
    v.fileName = file.fileName();
    v.revision = file.revision();
    v.uploadedAt = file.uploadedAt();
    // An unknown uploader is left out of the entry rather than written as an empty name.
    if (!file.uploadedBy().isEmpty()) v.uploadedBy = file.uploadedBy();
    // The approval goes into the history only where one was required, so an entry without it does
    // not look like one still waiting.
    if (file.needsApproval()) v.approval = file.approval();
    return v.toJson();
}

JsonArray manualsRoutesHistory(const ManualFile& file)
{
    JsonArray out;
    for (const ManualVersion& v : file.history()) out.emplace_back(v.toJson());
    return out;
}

QString manualsRoutesNow(Server& server)
{
    // Uses the server's clock rather than the system's, so the time agrees with the other times
    // the server writes. The text is UTC with milliseconds.
    return QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

} // namespace

namespace ManualFiles {

// Stores a new current file and returns its version number. All checks come before the first
// write, so a refused upload leaves blobs, map and record as they were. The caller must hold the
// lock for the whole call, because the next version is worked out from what is read here.
int upload(Server& server, LockedDb& db, const std::string& userId, const QString& pointId, const std::string& pdf,
           const QString& fileName, const QString& revisionText)
{
    const StoreLookup lookup(db);
    manualsRoutesOffice(userId, lookup);
    // Something must follow the four-byte mark: a body of just "%PDF" is refused.
    if (pdf.size() <= 4 || pdf.compare(0, 4, "%PDF") != 0) throw badRequest("The body must be a PDF");
    const QString name = fileName.trimmed();
    // The separators of both path styles are refused, so the name cannot carry a folder. The
    // leading dot rule also catches a bare ".pdf". Length is counted after trimming.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.') ||
        !name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) || name.size() > 200)
        throw badRequest("The file name must be a plain name ending in .pdf");
    const QString revision = revisionText.trimmed();
    const QString point = manualsRoutesKnownPoint(pointId, lookup);
    // The record can exist without a file, for example when only settings were saved or the file
    // was removed. That is why hasFile is asked separately below.
    const std::optional<ManualFile> old = ManualLookups::manualInfo(lookup, point);
    JsonArray history = old ? manualsRoutesHistory(*old) : JsonArray{};
    // The outgoing file goes to the front, which keeps the history newest first. After a removal
    // it is already there, and adding it again would list it twice.
    if (old && old->hasFile()) history.insert(history.begin(), manualsRoutesCurrentEntry(*old));
    int version = old ? old->version() + 1 : 1;
    // The number must be above every readable one in the history as well, or it would overwrite
    // another file's entry in the map. With a current version of 3 and a 5 in the history, it
    // starts at 4 and ends at 6.
    for (const Json& h : history)
        if (const auto v = ManualVersion::fromJson(h)) version = std::max(version, v->version + 1);

    const std::string blob = BlobStore::put(db, pdf, "application/pdf", userId, server.clock().nowMillis());
    JsonObject files = manualsRoutesFiles(db, point);
    // Adds to the map and leaves the older numbers in it, since downloads with ?version= depend on
    // them. It is saved before the record names the new version, because a download finds the blob
    // through this map.
    files[std::to_string(version)] = blob;
    writeMeta(db, manualsRoutesMetaKey(point), JsonText::serializeStd(files));

    const auto caller = Lookups::person(lookup, QString::fromStdString(userId));
    FieldChanges changes;
    changes.set(QStringLiteral("fileName"), toJson(name));
    changes.set(QStringLiteral("size"), static_cast<std::int64_t>(pdf.size()));
    changes.set(QStringLiteral("version"), version);
    // A blank revision is stored as null, which also clears the revision of the file before.
    changes.set(QStringLiteral("revision"), revision.isEmpty() ? Json(nullptr) : toJson(revision));
    changes.set(QStringLiteral("uploadedAt"), toJson(manualsRoutesNow(server)));
    // The uploader's full name is stored as text, so the entry does not change if the person is
    // later renamed. A caller without a person record gives an empty name.
    changes.set(QStringLiteral("uploadedBy"), toJson(caller ? caller->fullName() : QString()));
    changes.set(QStringLiteral("history"), history);
    // A new file goes to the authority again.
    if (old && old->needsApproval()) {
        changes.set(QStringLiteral("approval"), toJson(ManualApprovals::key(ManualApproval::toSend)));
        // The note belonged to the decision on the previous file, so it goes with it.
        changes.set(QStringLiteral("approvalNote"), Json(nullptr));
    }
    ServerRecords::write(server, db, ManualFile::recordType, ManualFile::idFor(point), changes, userId);
    return version;
}

// Changes just the fields the body names; an absent field keeps its stored value. The approval
// status is not touched here, even when needsApproval is switched.
void changeSettings(Server& server, LockedDb& db, const std::string& userId, const QString& pointId, const JsonObject& body)
{
    const StoreLookup lookup(db);
    const QString point = manualsRoutesKnownPoint(pointId, lookup);
    manualsRoutesOffice(userId, lookup);
    FieldChanges changes;
    if (const Json* needs = body.if_contains("needsApproval")) {
        if (!needs->is_bool()) throw badRequest("needsApproval must be true or false");
        changes.set(QStringLiteral("needsApproval"), needs->as_bool());
    }
    if (const Json* revision = body.if_contains("revision")) {
        // A JSON null is refused too. An empty or blank text is the way to clear the revision.
        if (!revision->is_string()) throw badRequest("revision must be a text");
        const QString text = toQString(revision->as_string()).trimmed();
        changes.set(QStringLiteral("revision"), text.isEmpty() ? Json(nullptr) : toJson(text));
    }
    // Without this an empty or unrelated body would write the record with no change in it.
    if (changes.empty()) throw badRequest("Nothing to change");
    ServerRecords::write(server, db, ManualFile::recordType, ManualFile::idFor(point), changes, userId);
}

// Records the status given by the office and replaces the note together with it, so that a note
// never outlives the status it was written for.
void recordApproval(Server& server, LockedDb& db, const std::string& userId, const QString& pointId, const JsonObject& body)
{
    const Json* status = body.if_contains("status");
    const std::optional<ManualApproval> state = status ? ManualApprovals::parse(*status) : std::nullopt;
    if (!state) throw badRequest("Unknown approval status");
    const Json* note = body.if_contains("note");
    // The note may be left out, but an explicit null counts as a wrong type and is refused.
    if (note && !note->is_string()) throw badRequest("note must be a text");
    const StoreLookup lookup(db);
    const QString point = manualsRoutesKnownPoint(pointId, lookup);
    manualsRoutesOffice(userId, lookup);
    FieldChanges changes;
    changes.set(QStringLiteral("approval"), toJson(ManualApprovals::key(*state)));
    // Leaving the note out clears the stored one instead of keeping it.
    changes.set(QStringLiteral("approvalNote"), note ? Json(note->as_string()) : Json(nullptr));
    ServerRecords::write(server, db, ManualFile::recordType, ManualFile::idFor(point), changes, userId);
}

} // namespace ManualFiles

void addManualRoutes(Routes& routes, Server& server)
{
    routes.put(
        R"(/api/manuals/([^/]+))", RouteAccess::signedIn,
        guarded(server, manualsRoutesRight(), [&server](const Request& request) {
            // One lock spans reading the old record and writing the new one. Two uploads at the
            // same moment therefore cannot pick the same version number.
            auto db = server.database().lock();
            JsonObject answer;
            answer["version"] = ManualFiles::upload(server, db, request.signedIn().userId,
                                                    QUrl::fromPercentEncoding(QByteArray::fromStdString(request.pathPart(1))),
                                                    request.body(), QString::fromStdString(request.query("name")),
                                                    QString::fromStdString(request.query("revision")));
            return Reply::json(answer);
        }),
        BodyKind::blob);

    routes.del(R"(/api/manuals/([^/]+))", RouteAccess::signedIn,
                guarded(server, manualsRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const QString point = manualsRoutesPointId(request, lookup);
        const std::optional<ManualFile> old = ManualLookups::manualFile(lookup, point);
        if (!old) throw HttpError(404, "This point has no manual");
        JsonArray history = manualsRoutesHistory(*old);
        // The removed file becomes the newest history entry before its fields are cleared, as the
        // entry is built from the old record.
        history.insert(history.begin(), manualsRoutesCurrentEntry(*old));
        FieldChanges changes;
        // The version stays in the record on purpose of counting: after removing version 3 the
        // next upload becomes 4. The map and the blob are not touched either, so ?version=3 still
        // answers.
        changes.set(QStringLiteral("fileName"), toJson(QString()));
        changes.set(QStringLiteral("size"), Json(std::int64_t(0)));
        changes.set(QStringLiteral("history"), history);
        ServerRecords::write(server, db, ManualFile::recordType, ManualFile::idFor(point), changes,
                             request.signedIn().userId);
        return Reply::json(JsonObject{});
    }));

    routes.post(R"(/api/manuals/([^/]+)/settings)", RouteAccess::signedIn,
                guarded(server, manualsRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        ManualFiles::changeSettings(server, db, request.signedIn().userId,
                                    QUrl::fromPercentEncoding(QByteArray::fromStdString(request.pathPart(1))), body);
        return Reply::json(JsonObject{});
    }));

    routes.post(R"(/api/manuals/([^/]+)/approval)", RouteAccess::signedIn,
                guarded(server, manualsRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        ManualFiles::recordApproval(server, db, request.signedIn().userId,
                                    QUrl::fromPercentEncoding(QByteArray::fromStdString(request.pathPart(1))), body);
        return Reply::json(JsonObject{});
    }));

    // Unlike the other routes here this one has no guard for the office's right; being signed in
    // is enough.
    routes.get(R"(/api/manuals/([^/]+))", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        const StoreLookup lookup(db);
        const QString point = manualsRoutesPointId(request, lookup);
        const std::string asked = request.query("version");
        std::string key;
        if (asked.empty()) {
            const std::optional<ManualFile> current = ManualLookups::manualFile(lookup, point);
            if (!current) throw HttpError(404, "This point has no manual");
            key = std::to_string(current->version());
        } else {
            bool ok = false;
            const int n = QString::fromStdString(asked).toInt(&ok);
            if (!ok || n < 1) throw badRequest("version must be a whole number from 1");
            // Building the key from the parsed number gives it the form used in the map: "03"
            // becomes "3".
            key = std::to_string(n);
        }
        const JsonObject files = manualsRoutesFiles(db, point);
        const Json* blob = files.if_contains(key);
        if (!blob || !blob->is_string()) throw HttpError(404, "No such version");
        auto stmt = db.prepare("SELECT data FROM blobs WHERE id = ?");
        const std::string blobId(blob->as_string());
        stmt.bind(1, blobId);
        // A map entry whose blob row is gone gets the same answer as an unknown version.
        if (!stmt.step()) throw HttpError(404, "No such version");
        return Reply::bytes(stmt.blob(0), "application/pdf");
    });
}

} // namespace DevServer
