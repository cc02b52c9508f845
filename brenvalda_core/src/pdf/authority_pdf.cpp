/*
 * Reads a filled authority request for the PDFs that print it, with fallbacks where a value is
 * missing, and builds the file name from the day, the template name and the subject.
 */
#include "pdf/authority_pdf.h"

#include "model/lookups.h"
#include "pdf/common.h"
#include "util/dates.h"

QString AuthorityFill::templateName() const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Untitled request") : trimmed;
}

QString AuthorityFill::value(const QString& id) const
{
    // The first field with the id wins if two share it.
    for (const AuthorityFieldValue& field : fields)
        if (field.id == id)
            return field.value;
    return {};
}

QString AuthorityFill::confirmerName() const
{
    if (!confirmed || !store)
        return {};
    const std::optional<Person> who = Lookups::person(*store, confirmed->userId);
    return who ? who->fullName() : QString();
}

namespace AuthorityPdf {

QString fileName(const AuthorityFill& fill, const QDateTime& now)
{
    // The day is the local one, so a UTC time shortly before midnight can give the next day's
    // date.
    const QDateTime when = now.isValid() ? toLocal(now) : localNow();
    return isoDate(when) + u'_' + PdfNames::runsReplacedTrimmed(fill.templateName(), QChar('-')) + u'_' +
           PdfNames::runsReplacedTrimmed(fill.subjectLabel.trimmed(), QChar('-')) + QStringLiteral(".pdf");
}

} // namespace AuthorityPdf
