/*
 * Fetches or builds a form's PDF and pushes a viewer for it. openServerPdf asks the server,
 * through the offline cache when the app's services are found, and turns to previewLocal when that
 * fails and the form can be read here. Both are coroutines started from a page that may close
 * while they wait, so they check a guarded pointer before they touch the page again. Failures of
 * the awaited work come back as a CallResult and end as a message on the page.
 */
#include "ui/shared/pdf/pdf_open.h"

#include "forms/form_catalog.h"
#include "pdf/resources.h"
#include "services/app_services.h"
#include "services/documents_api.h"
#include "services/offline_cache.h"
#include "services/pdf_resources.h"
#include "services/repo.h"
#include "services/session.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/shared/pdf/work_busy.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/offline_note.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/server_call.h"

#include <QDateTime>
#include <QPointer>

QCoro::Task<> previewLocal(QWidget* page, Repo& repo, QString formId)
{
    QPointer<QWidget> self(page);
    // One instant serves both reads of the form and the file name, however long the build takes.
    const QDateTime now = QDateTime::currentDateTime();
    std::optional<FormContext> ctx = formContext(repo, formId, now);
    if (!ctx) {
        showMessage(page, QStringLiteral("Preview not possible: the form is not on this device"), {.error = true});
        co_return;
    }
    QByteArray bytes;
    bool cancelled = false;
    CallResult<void> made;
    {
        // The inner block ends the busy display before a message or the viewer appears.
        WorkBusy busy(page, QStringLiteral("Making the PDF"));
        // Named and awaited within this block, so the locals it captures by reference outlive it.
        const auto steps = [&]() -> QCoro::Task<> {
            // The build reads the context by reference: it stays alive with the build, also
            // when the person cancels and this goes on without it.
            auto context = std::make_shared<const FormContext>(*ctx);
            const LoadBlob loadBlob = [store = &repo](QString id) { return store->blob(std::move(id)); };
            QCoro::Task<QByteArray> building = context->formType().buildPdf(*context, appPdfResources(), loadBlob);
            std::optional<QByteArray> built = co_await unlessCancelled(std::move(building), busy.control(), context);
            // No value means the person cancelled, which ends quietly below; a failed build
            // arrives as an error in made and is reported.
            cancelled = !built;
            if (built) bytes = std::move(*built);
        };
        made = co_await tryCall(steps);
    }
    if (!self || cancelled) co_return;
    // The store may have changed during the build; the form is read again for the notice.
    ctx = formContext(repo, formId, now);
    if (!made || !ctx) {
        showMessage(page, QStringLiteral("Preview not possible: ") + (!made ? made.error() : QStringLiteral("the form is gone")),
                    {.error = true});
        co_return;
    }
    // A ready form opens without the notice; any other gets the preview notice above its pages.
    const bool ready = ctx->formType().status(*ctx).ready;
    pushPage(page, new PdfViewScreen(bytes, ctx->formType().fileName(*ctx, now), ready ? std::nullopt : std::optional<QString>(previewNotice)));
}

QCoro::Task<> openServerPdf(QWidget* page, Repo& repo, Session* session, DocumentRec document)
{
    QPointer<QWidget> self(page);
    std::shared_ptr<ApiClient> client = session ? session->client() : nullptr;
    const QString path = document.record().str("path").value_or(QString());
    // A missing name and an empty one both become "document.pdf".
    const QString fileName = document.record().str("fileName").value_or(QString()).isEmpty() ? QStringLiteral("document.pdf") : document.record().str("fileName").value_or(QString());
    const QString formId = document.record().str("formId").value_or(QString());
    // Without a client or a stored path this ends with no message and no preview.
    if (!client || path.isEmpty()) co_return;
    // Splits at the last slash: "a/b/c.pdf" gives the folder "a/b" and the file "c.pdf", while a
    // bare "c.pdf" gives an empty folder.
    const QString folder = path.section(u'/', 0, -2);
    const QString serverPath = DocumentsApi::filePath(folder, path.section(u'/', -1));
    AppServices* app = AppScope::of(page);
    CachedFile file;
    const auto steps = [&]() -> QCoro::Task<> {
        if (app) {
            // Named first: GCC 12 destroys a lambda made inside a co_await operand twice.
            OfflineCache::Fetch fetch = [client, serverPath](std::optional<QString> etag) { return client->fetchCached(serverPath, etag); };
            // The cache entry is keyed by the document's own path, not by the server path built
            // from it.
            file = co_await app->offlineCache().get(QStringLiteral("file:") + path, std::move(fetch));
        } else {
            // Without the app's services there is no cache to use, so the bytes come straight from
            // the server.
            const ApiResponse answer = co_await client->getBytes(serverPath);
            file.bytes = answer.body;
        }
    };
    const CallResult<void> fetched = co_await tryCall(steps);
    if (!self) co_return;
    if (fetched) {
        // A note accompanies the viewer and does not replace it.
        if (const std::optional<QString> note = offlineNote(file)) showMessage(page, *note);
        pushPage(page, new PdfViewScreen(file.bytes, fileName));
        co_return;
    }
    // The preview needs the form's data on this device; without it the server's error is the final
    // word.
    if (!formContext(repo, formId)) {
        showMessage(page, QStringLiteral("Could not open the PDF: ") + fetched.error(), {.error = true});
        co_return;
    }
    // A server that answered names why it gave no file (none stored, not the reader's).
    showMessage(page, fetched.refusalOr(QStringLiteral("Server not reachable")) + QStringLiteral(" - showing the version generated on this device."));
    co_await previewLocal(page, repo, formId);
}
