#pragma once

// The printable patient record of one medical sheet, in Italian: every section of the sheet in
// table order, the body map front and back, the monitoring table, the trauma scores and who
// signed electronically and when.

#include "medical/med_sheet_fields.h"
#include "model/person.h"
#include "pdf/document.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct PdfResources;

namespace MedicalSheetPdf {

// The PDF file. `now` is the time of the generation note (the current time when none).
QByteArray build(const MedicalSheet& sheet, const PdfResources& resources, const std::optional<QByteArray>& signature,
                 const std::optional<Person>& signer, const std::optional<QDateTime>& now = std::nullopt);
// The same laid out; it holds copies of what it prints, so it may be saved on another thread.
Pdf::Document document(const MedicalSheet& sheet, const PdfResources& resources, const std::optional<QByteArray>& signature,
                       const std::optional<Person>& signer, const std::optional<QDateTime>& now = std::nullopt);
// "scheda-sanitaria_<data, digits and '-' only, else 'mission'>_p<patient number>.pdf".
QString fileName(const MedicalSheet& sheet);
// Day/month/year hours:minutes in the local zone: 05/03/2024 09:07.
QString stamp(const QDateTime& time);

} // namespace MedicalSheetPdf
