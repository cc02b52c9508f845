/*
 * Keeps copies of records by id, with a pointer list per type that the index reads through the
 * lambda given to it. Both put and patch end in put, since a patch is first built into a record
 * stamped by clock_ and then merged like any other.
 */
#include "model/memory_lookup.h"

MemoryLookup::MemoryLookup(const QList<SyncRecord>& records, HlcClock::WallClock wall)
    : index_([this](const QString& type) { return byType_.value(type); }),
      clock_(QStringLiteral("memory"), std::move(wall)),
      builder_(clock_)
{
    for (const SyncRecord& record : records) put(record);
}

void MemoryLookup::put(const SyncRecord& record)
{
    if (auto it = byId_.find(record.id); it != byId_.end()) {
        (*it)->mergeFrom(record);
        // The merge happened in place, so the pointers in byType_ still hold and just the index
        // has to hear of it.
        index_.changed(**it);
        return;
    }
    // The hash may move its entries when it grows; the record behind the shared pointer stays put,
    // which the raw pointers in byType_ rely on.
    auto stored = std::make_shared<SyncRecord>(record.copy());
    byType_[stored->type].append(stored.get());
    const SyncRecord& added = *stored;
    byId_.insert(record.id, std::move(stored));
    index_.added(added);
}

const SyncRecord* MemoryLookup::get(const QString& id) const
{
    const auto it = byId_.constFind(id);
    return it == byId_.constEnd() ? nullptr : it->get();
}

QList<const SyncRecord*> MemoryLookup::ofType(const QString& type) const
{
    return byType_.value(type);
}

void MemoryLookup::patch(const QString& type, const QString& id, const FieldChanges& changes)
{
    if (changes.empty()) return;
    put(builder_.patch(type, id, changes));
}

QList<const SyncRecord*> MemoryLookup::indexed(const RecordIndexSpec& spec, const QString& key) const
{
    return index_.find(spec, key);
}

QList<const SyncRecord*> MemoryLookup::indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const
{
    return index_.findIn(spec, from, to);
}

QList<const SyncRecord*> MemoryLookup::indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const
{
    return index_.findAny(spec, keys);
}

qsizetype MemoryLookup::indexedCount(const RecordIndexSpec& spec, const QString& key, std::int64_t from, std::int64_t to) const
{
    return static_cast<qsizetype>(index_.countIn(spec, key.toStdString(), from, to));
}
