/*
 * Reads helicopter models and base codes straight from stored records and brings them into a form
 * fit for comparison. Record references go through live(), so a deleted or mistyped target counts
 * as absent.
 */
#include "planning/record_reads.h"

#include "model/record_lookup.h"

namespace RecordReads {

const SyncRecord* live(const RecordLookup& lookup, const QString& id, const QString& type)
{
    if (id.isEmpty()) return nullptr;
    const SyncRecord* r = lookup.get(id);
    if (!r || r->type != type || r->isDeleted()) return nullptr;
    return r;
}

QString helicopterModel(const RecordLookup& lookup, const SyncRecord& helicopter)
{
    // A missing or deleted type, or one without a name, falls through to the helicopter's own
    // model text.
    if (const SyncRecord* type = live(lookup, helicopter.str(u"typeId").value_or(QString()), QStringLiteral("heliType"))) {
        const QString name = type->str(u"name").value_or(QString());
        if (!name.isEmpty()) return name;
    }
    return helicopter.str(u"model").value_or(QString());
}

QStringList baseIcaos(const SyncRecord& base)
{
    QStringList out;
    for (const QString& code : base.strings(u"icaos"))
        if (!code.trimmed().isEmpty()) out << code.trimmed().toUpper();
    return out;
}

QString cleanModel(const QString& model)
{
    QString clean;
    // Upper-casing comes first so that small letters pass the filter: "aw-139" becomes "AW139".
    for (const QChar c : model.toUpper())
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            clean.append(c);
    return clean;
}

} // namespace RecordReads
