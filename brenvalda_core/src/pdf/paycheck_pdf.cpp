/*
 * Builds the file name of a paycheck statement from its record and person; a missing month or user
 * id counts as empty text.
 */
#include "pdf/paycheck_pdf.h"

#include "pdf/common.h"

namespace PaycheckPdf {

QString fileName(const SyncRecord& paycheck, const std::optional<Person>& person)
{
    const QString name = person ? person->fullName() : paycheck.str("userId").value_or(QString());
    return PdfNames::monthPart(paycheck.str("month").value_or(QString())) + QStringLiteral("_Paycheck_") +
           PdfNames::runsReplaced(name, QChar('-')) + QStringLiteral(".pdf");
}

} // namespace PaycheckPdf
