/*
 * Decides how a tax code field reads and what is saved for it: look() ranks the stored code above
 * the computed one, and toStore() reduces the typed text to a code or null.
 */
#include "personnel/tax_code_entry.h"

#include "personnel/codice_fiscale.h"

#include <QRegularExpression>

namespace TaxCodeEntry {

Look look(const QString& stored, const std::optional<QString>& computed, const QString& card)
{
    Look out;
    out.fromCard = !card.isEmpty() && stored == card;
    out.matchesComputed = computed && (stored.isEmpty() || stored == *computed);
    out.shown = !stored.isEmpty() ? stored : computed.value_or(QString());
    out.automatic = out.fromCard || out.matchesComputed;
    if (out.automatic)
        out.source = out.fromCard ? QStringLiteral("photo of the health card") : QStringLiteral("surname, name, gender, date and place of birth");
    out.offerAutomatic = computed && !out.automatic;
    if (!stored.isEmpty() && !out.automatic && !CodiceFiscale::isValid(stored))
        out.note = QStringLiteral("This code does not pass the check");
    else if (!computed && stored.isEmpty())
        out.note = QStringLiteral("Filled in automatically once name, gender, date and place of birth are set");
    // With a computed code X, an empty stored value and a stored X both give "taxCode-X", so
    // saving the computed code as null does not restart the field.
    out.identity = QStringLiteral("taxCode-") + (out.matchesComputed ? *computed : stored);
    return out;
}

Json toStore(const QString& typed, const std::optional<QString>& computed)
{
    QString code = typed.trimmed().toUpper();
    code.remove(QRegularExpression(QStringLiteral("\\s")));
    // A missing computed code compares as empty text, which the first test has already caught.
    if (code.isEmpty() || code == computed.value_or(QString())) return nullptr;
    return toJson(code);
}

} // namespace TaxCodeEntry
