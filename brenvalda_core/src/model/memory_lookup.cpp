#include "model/memory_lookup.h"

MemoryLookup::MemoryLookup(const QList<SyncRecord>& records, HlcClock::WallClock wall)
    : clock_(QStringLiteral("memory"), std::move(wall)), builder_(clock_)
{
    for (const SyncRecord& record : records) put(record);
}

void MemoryLookup::put(const SyncRecord& record)
{
    if (auto it = byId_.find(record.id); it != byId_.end()) {
        (*it)->mergeFrom(record);
        return;
    }
    auto stored = std::make_shared<SyncRecord>(record.copy());
    byType_[stored->type].append(stored.get());
    byId_.insert(record.id, std::move(stored));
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
