/*
 * Carries the outcome of a post over to the live and queued copies of a record. The stamp decides
 * throughout: a queued field counts as the posted one only while its stamp equals that in sent,
 * and a differing stamp means a later write that must survive. The functions change the records
 * passed in and return what they took or replaced, for the caller to store.
 */
#include "sync/sync_apply.h"

namespace SyncApply {

QStringList acknowledge(SyncRecord& queued, const SyncRecord& sent)
{
    QStringList taken;
    taken.reserve(static_cast<qsizetype>(sent.fields().size()));
    for (const auto& entry : sent.fields()) {
        const FieldValue* field = queued.field(entry.key);
        if (field && field->t == entry.value.t) taken << entry.key;
    }
    // Mostly the whole queued copy was posted and nothing patched since: it empties at once
    // instead of field by field (each removal moves the rest and rebuilds the key index).
    if (static_cast<std::size_t>(taken.size()) == queued.fields().size()) {
        // Every taken key is in the queued copy, so equal counts mean that no field is left over.
        // The sequence number is carried across.
        queued = SyncRecord(std::move(queued.id), std::move(queued.type), queued.seq);
        return taken;
    }
    for (const QString& key : std::as_const(taken)) queued.removeField(key);
    return taken;
}

SyncRecord takeRefused(SyncRecord& queued, const SyncRecord& sent)
{
    SyncRecord kept(sent.id, sent.type);
    for (const auto& entry : sent.fields()) {
        const FieldValue* field = queued.field(entry.key);
        if (!field || field->t != entry.value.t) continue;
        // Copied before the removal, because field points into the queued record.
        kept.setField(entry.key, *field);
        queued.removeField(entry.key);
    }
    return kept;
}

RestampedKeys restamp(SyncRecord& live, SyncRecord* queued, const SyncRecord& fixed, const SyncRecord* sent)
{
    RestampedKeys keys;
    for (const auto& entry : fixed.fields()) {
        const FieldValue* sentField = sent ? sent->field(entry.key) : nullptr;
        const FieldValue* local = live.field(entry.key);
        // A live field written since the post keeps its value, and the skip covers the queued copy
        // as well. Without a sent field there is nothing to compare, and the given one is taken.
        if (sentField && local && local->t != sentField->t) continue;
        live.setField(entry.key, entry.value);
        keys.live << entry.key;
        if (!queued) continue;
        const FieldValue* field = queued->field(entry.key);
        if (field && (!sentField || field->t == sentField->t)) {
            queued->setField(entry.key, entry.value);
            keys.queued << entry.key;
        }
    }
    return keys;
}

SyncRecord completePartial(SyncRecord&& partial, const QStringList& order, const SyncRecord* local)
{
    // Only the id and type are moved out; the fields of partial are still read below.
    SyncRecord whole(std::move(partial.id), std::move(partial.type), partial.seq);
    for (const QString& key : order) {
        if (const FieldValue* sent = partial.field(key)) whole.setField(key, *sent);
        else if (const FieldValue* own = local ? local->field(key) : nullptr) whole.setField(key, *own);
    }
    // A sent key the order left out still counts.
    for (const auto& entry : partial.fields())
        if (!whole.field(entry.key)) whole.setField(entry.key, entry.value);
    return whole;
}

} // namespace SyncApply
