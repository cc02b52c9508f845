#pragma once

// The pilot's monthly statement in the modern layout: one flowing document opened by a banner,
// key figures and a status panel, then attendance, expenses and training given, the legend and
// the signatures.

#include "personnel/statino_pdf.h"

namespace StatinoModernPdf {

QByteArray build(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                 const StatinoMonth& statement, const StatinoBlob& blob);
// The same laid out, to be saved on any thread.
Pdf::Document document(const PdfResources& res, const RecordLookup& lookup, const QString& userId, const QString& month,
                       const StatinoMonth& statement, const StatinoBlob& blob);

// "€ " and two decimals with a comma, zero included.
QString euroTot(double amount);

} // namespace StatinoModernPdf
