/*
 * Reads a check's text fields with an empty text as fallback, and formats a time as its local day.
 */
#include "ui/checklists/power_check_parts.h"

#include "maintenance/power_check.h"
#include "util/dates.h"

namespace PowerCheckParts {

QString text(const PowerCheck& check, const char* key)
{
    return check.record().str(QString::fromLatin1(key)).value_or(QString());
}

QString day(const QDateTime& at) { return toLocal(at).toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace PowerCheckParts
