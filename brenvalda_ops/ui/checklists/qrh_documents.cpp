/*
 * Finds a document in memory, on disk or on the server, and lets callers who ask for the same id
 * at once share one load. load() starts run() for the first caller and then waits on the shared
 * Pending, which run() fills with bytes or an error.
 */
#include "ui/checklists/qrh_documents.h"

#include "services/api_client.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "services/app_services.h"
#include "services/session.h"
#include "ui/checklists/qrh_file_io.h"

QrhDocuments& QrhDocuments::of(const Repo& repo) { return StoreState::of<QrhDocuments>(repo); }

QCoro::Task<std::optional<QByteArray>> QrhDocuments::load(std::shared_ptr<ApiClient> client, QString directory, QString id)
{
    if (memory_.contains(id)) co_return std::optional<QByteArray>(memory_.value(id));
    std::shared_ptr<Pending> pending = loading_.value(id);
    if (!pending) {
        pending = std::make_shared<Pending>();
        // Entered before run() starts, because a document found on disk can finish without
        // suspending, and run() then removes the entry itself.
        loading_.insert(id, pending);
        run(pending, std::move(client), std::move(directory), id);
    }
    // The awaiter holds no owner of its own: GCC 12 let a shared_ptr held by a temporary in the
    // co_await operand go twice, freeing the load under its waiters.
    co_await pending->done.wait();
    if (pending->error) std::rethrow_exception(pending->error);
    std::optional<QByteArray> bytes = pending->bytes;
    co_return bytes;
}

QCoro::Task<> QrhDocuments::run(std::shared_ptr<Pending> pending, std::shared_ptr<ApiClient> client, QString directory,
                                QString id)
{
    // After the fetch this object may be gone, so the members are touched only while the token
    // says it lives.
    const LifeGuard::Token alive = guard_.token();
    try {
        std::optional<QByteArray> bytes = readQrhFile(directory, id);
        if (!bytes && client && isQrhDocumentId(id)) {
            std::optional<ApiResponse> answer = co_await client->getBlob(id);
            if (answer) {
                bytes = answer->body;
                writeQrhFile(directory, id, *bytes);
            }
        }
        // A missing document is not remembered, so a later call looks again.
        if (bytes && *alive) memory_.insert(id, *bytes);
        pending->bytes = std::move(bytes);
    } catch (...) {
        pending->error = std::current_exception();
    }
    // Removed after a failure too, which lets the next load() start anew.
    if (*alive) loading_.remove(id);
    // Last: the waiters resume inside this call.
    pending->done.set();
}

bool QrhDocuments::isKept(const QString& directory, const QString& id) const
{
    return memory_.contains(id) || isOnDisk(directory, id);
}

bool QrhDocuments::isOnDisk(const QString& directory, const QString& id) { return readQrhFile(directory, id).has_value(); }

std::shared_ptr<ApiClient> qrhClientOf(const QWidget* widget)
{
    AppServices* services = AppScope::of(widget);
    return services ? services->session().client() : nullptr;
}
