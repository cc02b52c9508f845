/*
 * Turns stored rows into the records that rule functions read, and hands out raw pointers to them.
 * Single loads and whole-type loads both pass through keep(), so one id has one object whichever
 * way it was reached first. The pointers belong to the lookup and end with it.
 */
#include "store_lookup.h"

#include "record_store.h"

#include <stdexcept>

namespace DevServer {

namespace {

std::unique_ptr<SyncRecord> lookupRecordOf(const StoredRecord& stored)
{
    try {
        return std::make_unique<SyncRecord>(SyncRecord::fromJson(Json(stored.toJson())));
    } catch (const RecordFormatError&) {
        // A row that does not parse still yields a record with id, type and sequence but no
        // fields, so one bad row does not abort the check.
        return std::make_unique<SyncRecord>(toQString(stored.id), toQString(stored.type), stored.seq);
    }
}

} // namespace

const SyncRecord* StoreLookup::keep(std::unique_ptr<SyncRecord> record) const
{
    const QString id = record->id;
    // The first object wins and the new one is dropped, because callers may already hold its
    // pointer.
    if (const auto known = byId_.constFind(id); known != byId_.constEnd()) return known->get();
    std::shared_ptr<SyncRecord> shared(std::move(record));
    byId_.insert(id, shared);
    return shared.get();
}

const SyncRecord* StoreLookup::get(const QString& id) const
{
    if (const auto known = byId_.constFind(id); known != byId_.constEnd()) return known->get();
    if (absent_.contains(id)) return nullptr;
    const std::optional<StoredRecord> stored = RecordStore::load(db_, id.toStdString());
    if (!stored) {
        // Misses are remembered too, so asking again for a missing id costs no second load.
        absent_.insert(id, true);
        return nullptr;
    }
    return keep(lookupRecordOf(*stored));
}

QList<const SyncRecord*> StoreLookup::ofType(const QString& type) const
{
    if (const auto known = byType_.constFind(type); known != byType_.constEnd()) return *known;
    QList<const SyncRecord*> out;
    for (const StoredRecord& stored : RecordStore::ofType(db_, type.toStdString()))
        out.append(keep(lookupRecordOf(stored)));
    byType_.insert(type, out);
    return out;
}

QList<const SyncRecord*> StoreLookup::indexed(const RecordIndexSpec& spec, const QString& key) const
{
    return index_.find(spec, key);
}

QList<const SyncRecord*> StoreLookup::indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const
{
    return index_.findIn(spec, from, to);
}

QList<const SyncRecord*> StoreLookup::indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const
{
    return index_.findAny(spec, keys);
}

void StoreLookup::patch(const QString&, const QString&, const FieldChanges&)
{
    throw std::logic_error("The server's record lookup is read-only");
}

} // namespace DevServer
