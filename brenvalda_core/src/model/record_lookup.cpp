/*
 * Answers index queries by running the spec's own filter over the records of its type, so each
 * answer keeps the order of ofType() and costs a walk over the whole type.
 */
#include "model/record_lookup.h"

QList<const SyncRecord*> RecordLookup::indexed(const RecordIndexSpec& spec, const QString& key) const
{
    // Both ends of a range are included, so the range from a key to itself is that key alone.
    return indexedIn(spec, key, key);
}

QList<const SyncRecord*> RecordLookup::indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const
{
    const std::string first = from.toStdString();
    const std::string last = to.toStdString();
    QList<const SyncRecord*> out;
    for (const SyncRecord* record : ofType(spec.type()))
        if (spec.filesIn(*record, first, last)) out.append(record);
    return out;
}

QList<const SyncRecord*> RecordLookup::indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const
{
    const std::vector<std::string> wanted = RecordIndexSpec::keysFrom(keys);
    QList<const SyncRecord*> out;
    // Without keys there is nothing to match, and the walk is spared.
    if (wanted.empty()) return out;
    for (const SyncRecord* record : ofType(spec.type()))
        if (spec.filesAny(*record, wanted)) out.append(record);
    return out;
}

qsizetype RecordLookup::indexedCount(const RecordIndexSpec& spec, const QString& key, std::int64_t from, std::int64_t to) const
{
    const std::string wanted = key.toStdString();
    qsizetype n = 0;
    // The order is read only for records under the key; a spec without one gives 0, so a span such
    // as -1..1 counts them all.
    for (const SyncRecord* record : ofType(spec.type()))
        if (spec.files(*record, wanted))
            if (const std::int64_t order = spec.orderOf(*record); order >= from && order <= to) ++n;
    return n;
}
