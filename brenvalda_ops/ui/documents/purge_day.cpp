/*
 * Runs the deletion or closing of a day as a chain of awaited steps: options dialog, dry run,
 * confirmation, real run, synchronisation. One PurgeRequest serves both server calls, with only
 * its dryRun flag changed between them. After each wait the page is checked again, because it may
 * have been closed meanwhile.
 */
#include "ui/documents/purge_day.h"

#include "model/lookups.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "services/documents_api.h"
#include "ui/documents/purge_confirm_dialog.h"
#include "ui/documents/purge_options_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/server_call.h"
#include "util/dates.h"

#include <QPointer>

namespace {

// Opens the dialog without blocking and hands back a result that its closing completes. Both
// handlers may run for one dialog, finished first and destroyed later, so the first completion has
// to be the one that counts. The destroyed handler covers a dialog that goes away with its page
// and never finishes; without it the caller would wait forever.
ModalResult<bool> purgeDayOpen(AskDialog* dialog)
{
    ModalResult<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int code) { result.complete(code == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [result] { result.complete(false); });
    dialog->open();
    return result;
}

} // namespace

QCoro::Task<bool> purgeDay(QWidget* page, PeopleServices services, QString activityId, QString date, bool closing)
{
    QPointer<QWidget> self(page);
    // The shared pointer keeps the client alive across both server calls.
    std::shared_ptr<ApiClient> client = services.session ? services.session->client() : nullptr;
    if (!client || !services.repo) co_return false;
    const std::optional<Activity> activity = Lookups::activity(*services.repo, activityId);
    const QString name = activity ? activity->displayName() : QString();

    auto* options = new PurgeOptionsDialog(page, name, date, closing);
    // Read while the dialog still exists: it goes away when it closes.
    auto picked = std::make_shared<PurgeChoice>();
    // Connected before purgeDayOpen adds its own finished handler. Qt calls handlers in the order
    // of connection, so the choice is stored before the awaiting code can go on and read it.
    QObject::connect(options, &QDialog::finished, options, [options, picked] { *picked = options->choice(); });
    const bool chosen = (co_await purgeDayOpen(options)).value_or(false);
    if (!self || !chosen) co_return false;
    const PurgeChoice choice = *picked;

    // An empty activityId stands for all activities. With "Only" chosen and the fuel box unticked,
    // the request carries this activity's id and includeFuel false.
    PurgeRequest request{.date = date,
                         .activityId = choice.all ? std::nullopt : std::optional<QString>(activityId),
                         .includeFuel = choice.fuel,
                         .dryRun = true,
                         .keepDocuments = choice.keepPdfs,
                         .close = closing};
    const CallResult<PurgeSummary> preview = co_await tryCall(DocumentsApi::purgeDay(client, request));
    if (!self) co_return false;
    if (!preview) {
        showMessage(page, preview.refusalOr(QStringLiteral("Deleting a day needs a connection to the server.")), {.error = true});
        co_return false;
    }
    const PurgeSummary& summary = *preview;
    // A closing goes on even with nothing to remove, since the day still has to be marked as
    // closed.
    if (summary.total == 0 && summary.files.isEmpty() && !closing) {
        showMessage(page, QStringLiteral("There is no data for ") + formDate(date) + QStringLiteral(" to delete."));
        co_return false;
    }

    auto* confirmDialog = new PurgeConfirmDialog(page, choice.all ? QStringLiteral("all activities") : name, date, summary, closing);
    const bool confirmed = (co_await purgeDayOpen(confirmDialog)).value_or(false);
    if (!self || !confirmed) co_return false;

    // Everything else in the request stays as it was for the preview, so the real run asks for the
    // same scope the person confirmed.
    request.dryRun = false;
    const CallResult<PurgeSummary> purged = co_await tryCall(DocumentsApi::purgeDay(client, request));
    if (!self) co_return false;
    if (!purged) {
        showMessage(page, purged.refusalOr(QStringLiteral("The server could not be reached - nothing was deleted.")), {.error = true});
        co_return false;
    }
    if (services.sync) co_await services.sync->syncNow();
    // The server has already done the work by now, so a page that closed during the
    // synchronisation changes only the message, not the answer.
    if (!self) co_return true;
    showMessage(page, closing ? QStringLiteral("Duty of ") + formDate(date) + QStringLiteral(" closed - its data was removed.")
                              : QStringLiteral("All data of ") + formDate(date) + QStringLiteral(" deleted."));
    co_return true;
}
