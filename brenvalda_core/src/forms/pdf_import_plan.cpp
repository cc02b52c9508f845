/*
 * Narrows the records read from a PDF to patches: id and type checks drop whole records, key and
 * stamp checks drop single fields, and a record with nothing left gives no patch.
 */
#include "forms/pdf_import_plan.h"

#include <QSet>

namespace PdfImportPlan {

bool isImportableType(const QString& type)
{
    static const QSet<QString> types{QStringLiteral("form"), QStringLiteral("duty"), QStringLiteral("leg"), QStringLiteral("fuel")};
    return types.contains(type);
}

bool isImportableKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(u'_') && !key.startsWith(QStringLiteral("sig."));
}

std::vector<ImportPatch> patches(const RecordLookup& lookup, const QList<SyncRecord>& records)
{
    std::vector<ImportPatch> out;
    for (const SyncRecord& incoming : records) {
        if (incoming.id.isEmpty() || !isImportableType(incoming.type)) continue;
        const SyncRecord* local = lookup.get(incoming.id);
        if (local && local->type != incoming.type) continue;
        ImportPatch patch{incoming.type, incoming.id, {}};
        for (const auto& entry : incoming.fields()) {
            const QString& key = entry.key;
            if (!isImportableKey(key)) continue;
            // A record or field the device lacks has no stamp to compare with, so an importable
            // field is then taken whatever its stamp.
            const FieldValue* mine = local ? local->field(entry.key) : nullptr;
            if (mine && mine->t >= entry.value.t) continue;
            patch.changes.set(key, entry.value.v);
        }
        if (!patch.changes.empty()) out.push_back(std::move(patch));
    }
    return out;
}

} // namespace PdfImportPlan
