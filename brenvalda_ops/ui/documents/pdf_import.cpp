/*
 * Turns a chosen PDF back into an open form. The bytes from the dialog go through
 * PdfData::extract, the records found there are patched into the store one by one, and only then
 * is the form looked up and opened. Every way out is told by a PdfImportOutcome.
 */
#include "ui/documents/pdf_import.h"

#include "forms/form_catalog.h"
#include "forms/pdf_import_plan.h"
#include "pdf/embed.h"
#include "services/repo.h"
#include "ui/widgets/page_openers.h"
#include "ui/widgets/message_bar.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>

QCoro::Task<QString> choosePdfWithDialog(QWidget* from)
{
    // A cancelled dialog gives an empty path, which importPdf takes as cancelled.
    co_return QFileDialog::getOpenFileName(from, QStringLiteral("Choose a PDF created by Brenvalda Ops"), {},
                                           QStringLiteral("PDF (*.pdf)"));
}

// The store is held by reference while the dialog is open, so it must outlive the whole flow.
QCoro::Task<PdfImportOutcome> importPdf(QWidget* page, Repo& repo, ChoosePdf choose)
{
    QPointer<QWidget> self(page);
    const QString path = co_await choose(page);
    if (!self || path.isEmpty()) co_return PdfImportOutcome::cancelled;
    QFile file(path);
    // An unreadable file gets its message here and then counts as cancelled; notOurs is kept for
    // files that were read but carry no payload.
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(page, QStringLiteral("Could not read the file: ") + file.errorString(), {.error = true});
        co_return PdfImportOutcome::cancelled;
    }
    co_return importPdfBytes(page, repo, file.readAll());
}

PdfImportOutcome importPdfBytes(QWidget* page, Repo& repo, const QByteArray& bytes)
{
    const std::optional<PdfPayload> payload = PdfData::extract(bytes);
    if (!payload) {
        showMessage(page, QStringLiteral("This PDF was not created by Brenvalda Ops - it has no data to edit."), {.error = true});
        return PdfImportOutcome::notOurs;
    }
    for (const ImportPatch& patch : PdfImportPlan::patches(repo, payload->records)) {
        try {
            repo.patch(patch.type, patch.id, patch.changes);
        } catch (const std::exception&) {
            // A record that cannot travel is left out; the rest still helps to open the form.
        }
    }
    // This check has to follow the patches, since the form may exist in the store only because of
    // them. A record left out above can still end here as incomplete.
    if (!formContext(repo, payload->formId)) {
        showMessage(page, QStringLiteral("The data of this PDF is incomplete on this device. Sync and try again."), {.error = true});
        return PdfImportOutcome::incomplete;
    }
    openForm(page, repo, payload->formId);
    return PdfImportOutcome::opened;
}
