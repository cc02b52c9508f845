/*
 * Keeps the document record of a form, makes and stores its PDF, and refreshes a duty's weather
 * record. generate() only writes the record with a higher version; the PDF is rendered by pdfAt()
 * when first asked for and stored under path and version, so a new version leads to a new
 * rendering. keep() forces that rendering early, while the form can still be read. Record changes
 * go through ServerRecords::write(), while lookups supply the records that are read.
 */
#include "store/server_documents.h"

#include "demo/demo_weather.h"
#include "http/server_clock.h"
#include "server.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/server_records.h"
#include "store/store_lookup.h"

#include "forms/form_catalog.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "model/meteo.h"
#include "model/number.h"
#include "pdf/resources.h"
#include "util/dates.h"
#include "util/names.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimeZone>

#include <mutex>

namespace DevServer::ServerDocuments {

namespace {

// Kept PDFs by document path and version, so that a new version never serves an old file.
std::string documentPdfKey(const QString& path, std::int64_t version)
{
    // Version 3 of "A/B/f.pdf" is kept under "documentPdf:A/B/f.pdf#3".
    return "documentPdf:" + path.toStdString() + "#" + std::to_string(version);
}

std::int64_t documentVersion(const SyncRecord& doc)
{
    // A missing or unreadable version counts as 0, so the next one generated is 1.
    return Numbers::whole<std::int64_t>(doc["version"]).value_or(0);
}

const PdfResources* documentResources()
{
    // The fonts need the GUI part of Qt; a server started without it makes no PDFs.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    // Built on the first call that passes the GUI check and then shared by every later rendering.
    static const PdfResources resources = PdfResources::builtIn();
    return &resources;
}

// The form's PDF as the program makes it, the signers' signatures drawn from the blobs the
// server holds.
std::optional<QByteArray> render(LockedDb& db, const FormContext& ctx)
{
    // Captures the database by reference, which holds because render() does not return before the
    // coroutine has finished. A missing blob is reported as nullopt and not as an exception.
    const LoadBlob blobOfStore = [&db](QString id) -> QCoro::Task<std::optional<QByteArray>> {
        auto stmt = db.prepare("SELECT data FROM blobs WHERE id = ?");
        stmt.bind(1, id.toStdString());
        if (!stmt.step()) co_return std::nullopt;
        co_return QByteArray::fromStdString(stmt.blob(0));
    };
    const PdfResources* resources = documentResources();
    if (!resources) return std::nullopt;
    // Being static, the mutex lets one rendering run at a time in the whole process.
    static std::mutex renderMutex;
    const std::lock_guard lock(renderMutex);
    std::optional<QByteArray> out;
    std::exception_ptr failure;
    bool done = false;
    // buildPdf() is a coroutine while the callers here want a plain result, so a local event loop
    // runs until it is done.
    QEventLoop loop;
    // The captures live in the lambda object and not in the coroutine, so the lambda needs a name
    // that outlives the run; a temporary would leave the resumed coroutine with dangling
    // references.
    auto run = [&]() -> QCoro::Task<> {
        try {
            out = co_await ctx.formType().buildPdf(ctx, *resources, blobOfStore);
        } catch (...) {
            // Caught here so that the lines below still run: without done and quit(), a failed
            // rendering would leave the loop waiting forever.
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    // The coroutine starts at once and may finish without suspending. Its quit() then came before
    // exec() and has no effect, so entering the loop would never end.
    if (!done) loop.exec();
    // The exception goes no further; callers see a failed rendering as "no PDF".
    if (failure) return std::nullopt;
    return out;
}

// Gives nullptr alike for an id that is unknown, deleted or of another type.
const SyncRecord* liveDocument(const RecordLookup& lookup, const QString& id)
{
    const SyncRecord* doc = lookup.get(id);
    return doc && !doc->isDeleted() && doc->type == DocumentRec::recordType ? doc : nullptr;
}

} // namespace

std::optional<JsonObject> generate(Server& server, LockedDb& db, const QString& formId, const std::string& by)
{
    return generate(server, db, StoreLookup(db), formId, by);
}

std::optional<JsonObject> generate(Server& server, LockedDb& db, const RecordLookup& lookup, const QString& formId,
                                   const std::string& by, std::optional<std::int64_t> atMillis)
{
    // The same moment serves the "generatedAt" field, the form context and the file name, so they
    // agree with each other.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(atMillis.value_or(server.clock().nowMillis()), QTimeZone::utc());
    const SyncRecord* form = lookup.get(formId);
    if (!form || form->isDeleted() || form->type != FormRecord::recordType) return std::nullopt;
    const QString docId = Ids::document(formId);
    const SyncRecord* doc = lookup.get(docId);
    // A deleted document's version still counts: after a deleted version 4 comes 5, so the key of
    // a PDF kept earlier is not used again for the same path.
    const std::int64_t next = (doc ? documentVersion(*doc) : 0) + 1;
    FieldChanges changes{{QStringLiteral("formId"), toJson(formId)},
                         {QStringLiteral("version"), next},
                         {QStringLiteral("generatedAt"), Json(isoTime(now.toMSecsSinceEpoch()))},
                         {QStringLiteral("outdated"), false},
                         {QStringLiteral("error"), nullptr}};
    // Without a context the record is still written, but "path" and "fileName" stay out of the
    // changes and so keep their stored values.
    const std::optional<FormContext> ctx = formContext(lookup, formId, toLocal(now));
    std::optional<QString> activityId = form->str("activityId");
    if (ctx) {
        const std::optional<Activity> activity = ctx->activity();
        // The form's own activity goes first; the one found through the context only fills a gap.
        if (!activityId && activity) activityId = activity->id();
        const std::optional<Base> base = ctx->base();
        // The name is cleaned before it is joined to the folder, so the separator added below is
        // not affected by the cleaning.
        const QString fileName = safeName(ctx->formType().fileName(*ctx, toLocal(now)));
        const QString folder = dayFolder(base ? std::optional<QString>(base->folder()) : std::nullopt,
                                         activity ? activity->folder() : QStringLiteral("No activity"), ctx->date());
        changes.set(QStringLiteral("path"), folder + u'/' + fileName);
        changes.set(QStringLiteral("fileName"), fileName);
    }
    if (activityId) changes.set(QStringLiteral("activityId"), toJson(*activityId));
    ServerRecords::write(server, db, DocumentRec::recordType, docId, changes, by);
    return JsonObject{{"id", toJson(docId)}, {"version", next}};
}

std::optional<DocumentRec> documentAt(const RecordLookup& lookup, const QString& path)
{
    // Scans all documents and takes the first live match, so the cost grows with their number.
    for (const SyncRecord* doc : lookup.ofType(DocumentRec::recordType))
        if (!doc->isDeleted() && doc->str("path") == path) return DocumentRec(*doc);
    return std::nullopt;
}

std::optional<std::string> pdfAt(Server& server, LockedDb& db, const QString& path)
{
    return pdfAt(server, db, StoreLookup(db), path);
}

std::optional<std::string> pdfAt(Server& server, LockedDb& db, const RecordLookup& lookup, const QString& path)
{
    // Settles on the first live document with this path: a kept PDF is returned, otherwise one is
    // rendered and kept. Failure on that document ends the search with nullopt.
    for (const SyncRecord* doc : lookup.ofType(DocumentRec::recordType)) {
        if (doc->isDeleted() || doc->str("path") != path) continue;
        const std::string key = documentPdfKey(path, documentVersion(*doc));
        // Checked before the form is looked up, so a kept PDF is still served once its form is
        // gone. An empty entry counts as not kept.
        if (const std::optional<std::string> kept = readMeta(db, key); kept && !kept->empty())
            return QByteArray::fromBase64(QByteArray::fromStdString(*kept)).toStdString();
        // Made as of the document's own time, so that its footer says when it was generated.
        QDateTime at = QDateTime::fromString(doc->str("generatedAt").value_or(QString()), Qt::ISODateWithMs);
        // A missing or unreadable "generatedAt" falls back to the server's present time.
        if (!at.isValid()) at = QDateTime::fromMSecsSinceEpoch(server.clock().nowMillis(), QTimeZone::utc());
        const std::optional<FormContext> ctx = formContext(lookup, doc->str("formId").value_or(QString()), toLocal(at));
        if (!ctx) return std::nullopt;
        const std::optional<QByteArray> bytes = render(db, *ctx);
        if (!bytes || bytes->isEmpty()) return std::nullopt;
        // Reached only with a non-empty PDF, so a failed rendering leaves no entry and the next
        // request tries again.
        writeMeta(db, key, bytes->toBase64().toStdString());
        return bytes->toStdString();
    }
    return std::nullopt;
}

void keep(Server& server, LockedDb& db, const QString& formId) { keep(server, db, StoreLookup(db), formId); }

void keep(Server& server, LockedDb& db, const RecordLookup& lookup, const QString& formId)
{
    // Called for its side effect: pdfAt() stores what it renders, and the bytes returned are
    // dropped. A form without a live document or without a path is passed over silently.
    if (const SyncRecord* doc = liveDocument(lookup, Ids::document(formId)))
        if (const std::optional<QString> path = doc->str("path"); path && !path->isEmpty()) pdfAt(server, db, lookup, *path);
}

std::optional<JsonObject> refreshWeather(Server& server, LockedDb& db, const QString& dutyId, const std::string& by,
                                         std::optional<std::int64_t> atMillis)
{
    const StoreLookup lookup(db);
    const std::optional<Duty> duty = Lookups::duty(lookup, dutyId);
    if (!duty) return std::nullopt;
    // A duty without a known activity or base is no reason to stop: the station list stays empty
    // and the record is written all the same.
    std::optional<Base> base;
    if (const auto activity = Lookups::activity(lookup, duty->activityId())) base = activity->base();
    const QStringList stations = base ? base->icaos() : QStringList();
    JsonArray codes, errors;
    for (const QString& code : stations) codes.push_back(toJson(code));
    const std::int64_t now = atMillis.value_or(server.clock().nowMillis());
    DemoWeather::Reports reports;
    QString notamSource;
    // With demo weather off, the reports stay empty and the error goes into the record, so readers
    // see when the attempt was made and why it brought nothing.
    if (!DemoWeather::on(db)) {
        errors.push_back("No weather source on this server");
    } else {
        reports = DemoWeather::reports(stations, now);
        notamSource = QString::fromLatin1(DemoWeather::source);
        if (stations.isEmpty()) errors.push_back("The duty's base names no weather station");
    }
    // The fallback id is derived from the duty: "d1" gives "meteo:d1". Refreshing again therefore
    // updates the same record instead of adding another.
    const QString meteoId = duty->meteoId().value_or(QStringLiteral("meteo:") + dutyId);
    const Json fetchedAt(isoTime(now));
    ServerRecords::write(server, db, Meteo::recordType, meteoId,
                         FieldChanges{{QStringLiteral("fetchedAt"), fetchedAt},
                                      {QStringLiteral("stations"), std::move(codes)},
                                      {QStringLiteral("metars"), std::move(reports.metars)},
                                      {QStringLiteral("tafs"), std::move(reports.tafs)},
                                      {QStringLiteral("notams"), std::move(reports.notams)},
                                      {QStringLiteral("notamSource"), toJson(notamSource)},
                                      {QStringLiteral("charts"), JsonArray{}},
                                      {QStringLiteral("errors"), std::move(errors)}},
                         by);
    // The duty is written only when it does not yet name this record, so an ordinary refresh
    // leaves it unchanged. It follows the weather record, so the name it gets refers to something
    // already written.
    if (duty->meteoId() != meteoId)
        ServerRecords::write(server, db, Duty::recordType, dutyId, FieldChanges{{QStringLiteral("meteoId"), toJson(meteoId)}}, by);
    return JsonObject{{"meteoId", toJson(meteoId)}, {"fetchedAt", fetchedAt}};
}

} // namespace DevServer::ServerDocuments
