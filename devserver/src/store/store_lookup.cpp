#include "store/store_lookup.h"

#include "store/record_store.h"
#include "store/schema.h"

#include <stdexcept>

namespace DevServer {

namespace {

std::unique_ptr<SyncRecord> lookupRecordOf(const StoredRecord& stored)
{
    try {
        return std::make_unique<SyncRecord>(SyncRecord::fromJson(Json(stored.toJson())));
    } catch (const RecordFormatError&) {
        return std::make_unique<SyncRecord>(toQString(stored.id), toQString(stored.type), stored.seq);
    }
}

} // namespace

StoreLookup::StoreLookup(LockedDb& db) : StoreLookup(db, nullptr) {}

StoreLookup::StoreLookup(LockedDb& db, std::unique_ptr<Read> read) : db_(db), read_(read ? std::move(read) : std::make_unique<Read>())
{
    read_->reader = this;
}

StoreLookup::~StoreLookup() = default;

std::unique_ptr<StoreLookup::Read> StoreLookup::release()
{
    read_->reader = nullptr;
    return std::move(read_);
}

const SyncRecord* StoreLookup::keep(std::unique_ptr<SyncRecord> record) const
{
    const QString id = record->id;
    if (const auto known = read_->byId.constFind(id); known != read_->byId.constEnd()) return known->get();
    std::shared_ptr<SyncRecord> shared(std::move(record));
    read_->byId.insert(id, shared);
    return shared.get();
}

const SyncRecord* StoreLookup::get(const QString& id) const
{
    if (const auto known = read_->byId.constFind(id); known != read_->byId.constEnd()) return known->get();
    if (read_->absent.contains(id)) return nullptr;
    const std::optional<StoredRecord> stored = RecordStore::load(db_, id.toStdString());
    if (!stored) {
        read_->absent.insert(id, true);
        return nullptr;
    }
    return keep(lookupRecordOf(*stored));
}

QList<const SyncRecord*> StoreLookup::ofType(const QString& type) const
{
    if (const auto known = read_->byType.constFind(type); known != read_->byType.constEnd()) return *known;
    QList<const SyncRecord*> out;
    for (const StoredRecord& stored : RecordStore::ofType(db_, type.toStdString()))
        out.append(keep(lookupRecordOf(stored)));
    read_->byType.insert(type, out);
    return out;
}

QList<const SyncRecord*> StoreLookup::indexed(const RecordIndexSpec& spec, const QString& key) const
{
    return read_->index.find(spec, key);
}

QList<const SyncRecord*> StoreLookup::indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const
{
    return read_->index.findIn(spec, from, to);
}

QList<const SyncRecord*> StoreLookup::indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const
{
    return read_->index.findAny(spec, keys);
}

void StoreLookup::patch(const QString&, const QString&, const FieldChanges&)
{
    throw std::logic_error("The server's record lookup is read-only");
}

KeptLookups::KeptLookups() = default;
KeptLookups::~KeptLookups() = default;

KeptLookups::State KeptLookups::stateOf(LockedDb& db)
{
    auto version = db.prepare("PRAGMA data_version");
    const std::int64_t dataVersion = version.step() ? version.integer(0) : 0;
    return {RecordStore::currentSeq(db), db.recordWrites(), dataVersion, readMeta(db, "dataId").value_or(""),
            readMeta(db, "restoreId").value_or("")};
}

std::unique_ptr<StoreLookup::Read> KeptLookups::take(const State& state)
{
    std::unique_ptr<StoreLookup::Read> out;
    {
        const std::lock_guard lock(mutex_);
        if (!read_) return nullptr;
        out = std::move(read_);
        if (state_ == state) {
            ++reused_;
            return out;
        }
    }
    // Another state's reading: freed outside the lock.
    return nullptr;
}

void KeptLookups::keep(const State& state, std::unique_ptr<StoreLookup::Read> read)
{
    std::unique_ptr<StoreLookup::Read> before;
    {
        const std::lock_guard lock(mutex_);
        before = std::move(read_);
        state_ = state;
        read_ = std::move(read);
    }
}

std::uint64_t KeptLookups::reused() const
{
    const std::lock_guard lock(mutex_);
    return reused_;
}

} // namespace DevServer
