#pragma once

// The common wrapping of every form PDF: the form's pages in one document with the common
// metadata and the data payload of the records the form draws on, so that an imported PDF
// can restore them.

#include "forms/form_context.h"
#include "pdf/document.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>

#include <functional>

class QPainter;
struct PdfResources;

// One page of a form, painted in points from the top-left corner of the sheet.
struct FormPage {
    QSizeF size{595.28, 841.89};
    std::function<void(QPainter&)> paint;
};

// Title, author "Brenvalda S.r.l.", creator "Brenvalda Ops", subject the form's reference and
// keywords its id; the payload holds the records of FormType::sourceRecordIds that exist.
QCoro::Task<QByteArray> renderForm(const FormContext& ctx, const PdfResources& resources, QList<FormPage> pages);
// The same wrapping for pages laid out from layout elements: single pages and flowing runs
// whose footers count every sheet of the document.
QCoro::Task<QByteArray> renderFormSections(const FormContext& ctx, const PdfResources& resources,
                                           std::vector<Pdf::Section> sections);
