/*
 * Both entry points end in one document: renderForm turns each painted page into a section of its
 * own and passes the list to renderFormSections, which adds the metadata and payload and saves.
 * Everything that reads the form context happens before the worker starts; the worker gets the
 * finished document, two copied strings and the promise.
 */
#include "forms/form_pdf.h"

#include "pdf/common.h"
#include "pdf/document.h"
#include "pdf/embed.h"
#include "pdf/layout.h"
#include "pdf/resources.h"
#include "util/work_threads.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>
#include <QTimeZone>

#include <memory>

QCoro::Task<QByteArray> renderForm(const FormContext& ctx, const PdfResources& resources, QList<FormPage> pages)
{
    std::vector<Pdf::Section> sections;
    for (const FormPage& page : pages) {
        auto paint = page.paint;
        Pdf::Section section;
        // The insets are zero because the canvas is as large as the sheet; a margin would leave it
        // too little room.
        section.format = Pdf::PageFormat{page.size, Pdf::Insets{}};
        section.singlePage = true;
        section.body = {Pdf::flexible(Pdf::column(
            {Pdf::canvas(page.size.width(), page.size.height(),
                         [paint](QPainter& painter, const QRectF& rect) {
                             painter.save();
                             // The painter moves before the clip is set, so clip and page painting
                             // both count from the sheet's corner.
                             painter.translate(rect.topLeft());
                             painter.setClipRect(QRectF(QPointF(0, 0), rect.size()));
                             paint(painter);
                             painter.restore();
                         })},
            Pdf::Cross::stretch))};
        sections.push_back(std::move(section));
    }
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}

QCoro::Task<QByteArray> renderFormSections(const FormContext& ctx, const PdfResources& resources,
                                           std::vector<Pdf::Section> sections)
{
    const FormType& form = ctx.formType();
    Pdf::Document document(resources.theme(), form.title(), companyLegalName());
    for (Pdf::Section& section : sections) document.add(std::move(section));
    PdfPayload payload;
    payload.formId = ctx.formId();
    payload.formType = form.id();
    for (const QString& id : form.sourceRecordIds(ctx))
        if (const SyncRecord* record = ctx.lookup().get(id)) payload.records.append(*record);
    payload.generatedAt = ctx.now().toUTC().toString(Qt::ISODateWithMs);
    PdfData::attach(document, payload);
    // Painting, compressing and tagging the pages is the long part, and the document holds copies
    // of all it prints: it runs on a worker while the caller's thread goes on.
    auto held = std::make_shared<const Pdf::Document>(std::move(document));
    // QPromise can be moved but not copied, so a shared pointer lets this coroutine and the worker
    // both hold it.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    QFuture<QByteArray> saved = promise->future();
    promise->start();
    WorkThreads::pool()->start([held, promise, reference = form.reference(), formId = ctx.formId()] {
        try {
            promise->addResult(Pdf::withSubjectAndKeywords(held->save(), reference, formId));
        } catch (...) {
            // A failed save travels through the future and is thrown again at the co_await.
            // finish() runs on both paths, since the awaiting side waits for it.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await saved;
}
