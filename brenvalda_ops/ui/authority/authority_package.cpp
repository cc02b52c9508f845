/*
 * Turns a request to the authority into one PDF, to be previewed or sent through the server.
 * buildRequestPdf() reads the request, fetches its blobs, has a worker turn them into pictures,
 * then evaluates the request again and saves the document on a worker. previewRequest() opens that
 * result, and sendRequest() posts it after a confirmation. Requests being sent are marked in a set
 * kept with the store; the mark goes on before the build, comes off after a failure or a cancel,
 * and after a success stays until sendSettled() is called. The file pickers and the client lookup
 * can be replaced for each store.
 */
#include "ui/authority/authority_package.h"

#include "model/lookups.h"
#include "pdf/authority_package_pdf.h"
#include "pdf/resources.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/pdf_resources.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/store_state.h"
#include "ui/shared/pdf/pdf_pages.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/pdf_worker.h"
#include "ui/widgets/server_call.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "util/dates.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Returns the chosen files' names and contents, read whole into memory. The extensions pdf and png
// give the filter "Files (*.pdf *.png)".
QList<AuthorityPickedFile> authorityPackagePickFiles(QWidget* from, const QStringList& extensions, bool multiple)
{
    QStringList patterns;
    for (const QString& e : extensions) patterns.append(QStringLiteral("*.") + e);
    const QString filter = QStringLiteral("Files (") + patterns.join(u' ') + u')';
    const QStringList paths = multiple ? QFileDialog::getOpenFileNames(from, QString(), QString(), filter)
                                       : QStringList{QFileDialog::getOpenFileName(from, QString(), QString(), filter)};
    QList<AuthorityPickedFile> out;
    for (const QString& path : paths) {
        // Cancelling the single-file dialog yields one empty path, which is skipped here, so the
        // caller gets an empty list.
        if (path.isEmpty()) continue;
        QFile file(path);
        // A file that can't be opened is left out without a message, so the result can be shorter
        // than the selection.
        if (!file.open(QIODevice::ReadOnly)) continue;
        out.append({QFileInfo(path).fileName(), file.readAll()});
    }
    return out;
}

std::optional<QDate> authorityPackagePickDate(QWidget* from, QDate initial)
{
    return askDayNow(from, QStringLiteral("Date"),
                     AskDayOptions{.initial = initial, .first = QDate(2000, 1, 1), .last = QDate(2100, 1, 1)});
}

std::shared_ptr<ApiClient> authorityPackageClientOf(QWidget* from)
{
    AppServices* services = AppScope::of(from);
    return services ? services->session().client() : nullptr;
}

// Requests posted from here whose stamp has not come back, and posts under way.
struct AuthorityPackageSending {
    // An id in the set makes sendRequest() stop before it posts the same request again.
    QSet<QString> ids;
};

QSet<QString>& authorityPackageSending(const Repo& repo) { return StoreState::of<AuthorityPackageSending>(repo).ids; }

// Gets a message out of a failed answer. The body {"error":"busy"} gives "busy", an error that is
// no string is shown as its JSON text, and a body without one gives, for status 502, "Server error
// 502".
QString authorityPackageError(const ApiResponse& answer)
{
    const std::optional<Json> body = JsonText::tryParse(std::string_view(answer.body.constData(), size_t(answer.body.size())));
    if (body && body->is_object())
        if (const Json* error = body->as_object().if_contains("error"))
            return error->is_string() ? QString::fromStdString(std::string(error->as_string()))
                                      : QString::fromStdString(JsonText::serializeStd(*error));
    return QStringLiteral("Server error ") + QString::number(answer.status);
}

} // namespace

namespace AuthorityPlatform {

namespace {
// The defaults open real dialogs and take the client from the session.
struct AuthorityHooks {
    PickFiles pickFiles = authorityPackagePickFiles;
    PickDate pickDate = authorityPackagePickDate;
    ClientOf clientOf = authorityPackageClientOf;
};
} // namespace

// These return references, so assigning to the result replaces the function for that store.
PickFiles& pickFiles(const Repo& store) { return StoreState::of<AuthorityHooks>(store).pickFiles; }
PickDate& pickDate(const Repo& store) { return StoreState::of<AuthorityHooks>(store).pickDate; }
ClientOf& clientOf(const Repo& store) { return StoreState::of<AuthorityHooks>(store).clientOf; }

QString mediaTypeOf(const QString& fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QStringLiteral(".pdf"))) return QStringLiteral("application/pdf");
    if (lower.endsWith(QStringLiteral(".png"))) return QStringLiteral("image/png");
    return QStringLiteral("image/jpeg");
}

} // namespace AuthorityPlatform

namespace AuthorityPackage {

bool isPdf(const QByteArray& bytes) { return bytes.size() > 4 && bytes.startsWith("%PDF"); }

// Uses the repo's clock, not the system's, and takes the day in local time.
QString todayOf(const Repo& repo) { return isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(repo.wallMillis()))); }

// Reads the records anew at each call and gives nothing when the request or its template is gone,
// so callers that wait in between must check again.
std::optional<AuthorityEvaluation> evaluate(const Repo& repo, const QString& requestId)
{
    const auto doc = AuthorityLookups::authorityDoc(repo, requestId);
    if (!doc) return std::nullopt;
    const auto tpl = AuthorityLookups::authorityTemplate(repo, doc->templateId());
    if (!tpl) return std::nullopt;
    return AuthorityEvaluation(repo, *doc, *tpl, todayOf(repo));
}

// Fails by throwing: WorkCancelled when the user stops it, a runtime_error when the request is
// gone or a worker reports an error. The arguments are copies, but the repo is a reference and
// must outlive the coroutine.
QCoro::Task<QByteArray> buildRequestPdf(Repo& repo, QString requestId, std::shared_ptr<WorkControl> control)
{
    // What to read is copied out first: the records may change while the blobs arrive.
    QList<std::pair<QString, QStringList>> wanted;
    // Set only when the request is confirmed, the signer is still in the records and has a
    // signature; otherwise the document is made without one.
    std::optional<QString> signatureId;
    {
        const auto fill = evaluate(repo, requestId);
        if (!fill) throw std::runtime_error("The request was deleted");
        for (const FilledAttachment& a : fill->attachments()) {
            QStringList blobs;
            for (const SkillFile& f : a.files) blobs.append(f.blob);
            wanted.append({a.attachment.id, blobs});
        }
        if (const auto confirmed = fill->request().confirmed())
            if (const auto signer = Lookups::person(repo, confirmed->userId)) signatureId = signer->signatureId();
    }
    // The files as they are stored, then drawn into pictures on a worker.
    QList<std::pair<QString, QList<QByteArray>>> files;
    // A blob that can't be had is skipped, and an attachment with none left is dropped. The order
    // of the files within an attachment is kept.
    for (const auto& [id, blobs] : wanted) {
        QList<QByteArray> read;
        for (const QString& blob : blobs)
            if (const std::optional<QByteArray> bytes = co_await repo.blob(blob)) read.append(*bytes);
        if (!read.isEmpty()) files.append({id, read});
    }
    // Captures the bytes by value, so the worker touches neither the repo nor this coroutine's
    // variables.
    std::function<AuthorityPackagePdf::AttachmentPictures()> draw = [files] {
        AuthorityPackagePdf::AttachmentPictures pictures;
        for (const auto& [id, read] : files) {
            QList<QImage> pages;
            for (const QByteArray& bytes : read) {
                if (!isPdf(bytes)) {
                    // Photos and scans go in as they are; what is no image is left out.
                    if (QImage photo = QImage::fromData(bytes); !photo.isNull()) pages.append(std::move(photo));
                    continue;
                }
                // A PDF may add several pictures, one after another, so the pages of mixed files
                // stay in the order of the files.
                pages.append(renderPdfPages(bytes, 150));
            }
            if (!pages.isEmpty()) pictures.insert(id, pages);
        }
        return pictures;
    };
    // Awaited apart: GCC 12 destroys the temporaries of a co_await inside ?: twice.
    WorkerResult<AuthorityPackagePdf::AttachmentPictures> drawn;
    if (control) drawn = co_await runOnWorker(std::move(draw), control);
    else drawn = co_await runOnWorker(std::move(draw));
    // Cancelling is told apart from failing, and is checked first, before the result is used.
    if (drawn.cancelled) throw WorkCancelled();
    if (!drawn.error.isEmpty()) throw std::runtime_error(drawn.error.toStdString());
    std::optional<QByteArray> signature;
    if (signatureId) signature = co_await repo.blob(*signatureId);
    // The request may have been changed or deleted during the waits above, so it is evaluated
    // again before its text is laid out.
    const auto fill = evaluate(repo, requestId);
    if (!fill) throw std::runtime_error("The request was deleted");
    // Laid out here from the records; painted and compressed on a worker.
    PdfWork saved =
        co_await saveOnWorker(AuthorityPackagePdf::document(fill->toPdf(), drawn.value, appPdfResources(), signature), control);
    if (saved.cancelled) throw WorkCancelled();
    if (!saved.error.isEmpty()) throw std::runtime_error(saved.error.toStdString());
    co_return saved.value;
}

// Opens the PDF even when the request is incomplete, with a banner that names only the first
// blocker.
QCoro::Task<> previewRequest(QWidget* context, Repo& repo, QString requestId)
{
    QPointer<QWidget> self(context);
    WorkBusy busy(context, QStringLiteral("Making the PDF"));
    const CallResult<QByteArray> built = co_await tryCall(buildRequestPdf(repo, requestId, busy.control()));
    const QString failure = built ? QString() : built.error();
    // The widget may have gone while the PDF was made, so it is checked before any message or page
    // uses it. A cancelled build ends without a message.
    if (!self || busy.cancelled()) co_return;
    if (!failure.isEmpty()) {
        showMessage(context, QStringLiteral("Could not make the PDF: ") + failure, {.error = true});
        co_return;
    }
    const auto fill = evaluate(repo, requestId);
    if (!fill) co_return;
    std::optional<QString> banner;
    if (!fill->complete()) {
        const QStringList blockers = fill->blockers();
        banner = QStringLiteral("Not complete yet: ") + (blockers.isEmpty() ? QString() : blockers.first());
    }
    pushPage(context, new PdfViewScreen(*built, AuthorityPdf::fileName(fill->toPdf()), banner));
}

// Answers true only when the server's info holds "pec" as the boolean true; no client, a failed
// call or another type of value all give false.
QCoro::Task<bool> pecReady(std::shared_ptr<ApiClient> client)
{
    if (!client) co_return false;
    const CallResult<JsonObject> info = co_await tryCall(client->info());
    if (!info) co_return false;
    const Json* pec = info->if_contains("pec");
    co_return pec && pec->is_bool() && pec->as_bool();
}

// The id is percent-encoded so that it stays one segment of the path: a/b becomes
// /api/authority/a%2Fb/send.
QString sendPath(const QString& requestId)
{
    return QStringLiteral("/api/authority/") + QString::fromUtf8(QUrl::toPercentEncoding(requestId)) +
           QStringLiteral("/send");
}

// Stays true after a successful post too, until sendSettled() takes the id out.
bool sendInProgress(const Repo& repo, const QString& requestId) { return authorityPackageSending(repo).contains(requestId); }

// Ends the wait that a successful sendRequest() leaves behind. Removing an id that isn't in the
// set does nothing.
void sendSettled(const Repo& repo, const QString& requestId) { authorityPackageSending(repo).remove(requestId); }

QCoro::Task<> sendRequest(QWidget* context, Repo& repo, QString requestId)
{
    QPointer<QWidget> self(context);
    const std::shared_ptr<ApiClient> client = AuthorityPlatform::clientOf(repo)(context);
    if (!client) {
        showMessage(context, QStringLiteral("Connect to the server to send."), {.error = true});
        co_return;
    }
    // Copied out of the evaluation, because the dialog and the last message need the address after
    // the evaluation is gone.
    QString address;
    {
        const auto fill = evaluate(repo, requestId);
        if (!fill) co_return;
        address = fill->requestTemplate().pecTo();
    }
    const bool yes = co_await confirm(context, QStringLiteral("Send to the authority?"),
                                      QStringLiteral("One PDF with the form and every attachment goes by PEC to ") + address +
                                          QStringLiteral(". This cannot be undone."),
                                      QStringLiteral("Send"));
    if (!yes || !self) co_return;
    // Checked after the dialog, since another send of the same request may have begun while it was
    // open. Nothing is awaited between this check and the insert, so no other coroutine on this
    // thread can slip in between.
    if (sendInProgress(repo, requestId)) co_return;
    authorityPackageSending(repo).insert(requestId);
    BusyMark busy(context);
    // Optional so that it can be ended as soon as the PDF is made, while the post is still to
    // come.
    std::optional<WorkBusy> building(std::in_place, context, QStringLiteral("Making the PDF"));
    // The refusal's text, or nothing when the authority has it.
    const auto steps = [&]() -> QCoro::Task<QString> {
        const QByteArray pdf = co_await buildRequestPdf(repo, requestId, building->control());
        // From here on there is no build to cancel, so the check after the await can't take a
        // request already posted for a cancelled one.
        building.reset();
        const auto fill = evaluate(repo, requestId);
        if (!fill) throw std::runtime_error("The request was deleted");
        const QString name = AuthorityPdf::fileName(fill->toPdf());
        const QByteArray method("POST");
        const QString path = sendPath(requestId);
        const ApiQuery query{{QStringLiteral("name"), name}};
        const QString type = QStringLiteral("application/pdf");
        RequestOptions options;
        // Two minutes for the answer. The post is also flagged as not repeatable, in keeping with
        // the dialog's warning that sending can't be undone.
        options.waitMillis = 120'000;
        options.repeatable = false;
        const ApiResponse answer = co_await client->send(method, path, query, pdf, type, options);
        co_return answer.status >= 400 ? authorityPackageError(answer) : QString();
    };
    const CallResult<QString> sent = co_await tryCall(steps);
    // A refusal by the server and an exception end up in the same text; empty means that the post
    // was accepted, unless the build was cancelled.
    const QString failure = sent ? *sent : sent.error();
    // After a failure or a cancelled build it may be tried again; after a success the button
    // waits for the stamp.
    const bool cancelled = building && building->cancelled();
    building.reset();
    // Done before the widget is checked, so a failed send can be tried again even if the page it
    // began on has been closed.
    if (!failure.isEmpty() || cancelled) authorityPackageSending(repo).remove(requestId);
    if (!self || cancelled) co_return;
    if (failure.isEmpty())
        showMessage(context, QStringLiteral("Sent to ") + address);
    else
        showMessage(context, QStringLiteral("Not sent: ") + failure, {.error = true});
}

} // namespace AuthorityPackage
