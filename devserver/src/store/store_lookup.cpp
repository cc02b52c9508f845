/*
 * Answers record lookups from memory, going to the database only for what has not been read yet.
 * What was read lives in a Read object, which release() detaches and KeptLookups holds until a
 * later lookup takes it over. Before reuse, the connection's journal of written rows tells
 * readAgain() which records to load again. Records are handed out as plain pointers owned by the
 * Read, so updates overwrite them in place.
 */
#include "store/store_lookup.h"

#include "store/record_store.h"
#include "store/schema.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace DevServer {

namespace {

// A record whose stored form cannot be parsed is replaced by one with id, type and sequence but no
// fields, so one bad row does not make the whole reading fail.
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
    // The index fetches records through this pointer, so a reading taken over from another lookup
    // has to be turned to this one.
    read_->reader = this;
}

StoreLookup::~StoreLookup() = default;

std::unique_ptr<StoreLookup::Read> StoreLookup::release()
{
    // The reading may outlive this lookup, so it must not keep pointing at it.
    read_->reader = nullptr;
    return std::move(read_);
}

void StoreLookup::catchUp()
{
    // The rows are fetched before the journal begins again, since beginning it anew starts a new
    // list.
    const std::optional<std::vector<std::int64_t>> rows = db_.recordRowsWritten();
    db_.beginRecordJournal();
    if (rows && read_->readAgain(db_, *rows)) return;
    read_->reader = nullptr;
    // The old reading is set aside and not destroyed, because callers may still hold pointers to
    // its records.
    retired_.push_back(std::exchange(read_, std::make_unique<Read>()));
    read_->reader = this;
}

bool StoreLookup::Read::readAgain(LockedDb& db, const std::vector<std::int64_t>& rows)
{
    if (rows.empty()) return true;
    // Each row once, as it is now, in the order its type's records are read (by sequence), so
    // that a record written again goes last in its type, as a fresh reading has it.
    std::vector<std::int64_t> unique = rows;
    std::sort(unique.begin(), unique.end());
    // Rows 7, 3, 7 become 3, 7, so a row written several times is loaded once.
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    std::vector<StoredRecord> written;
    for (const std::int64_t row : unique) {
        if (std::optional<StoredRecord> stored = RecordStore::loadRow(db, row)) {
            memo.written(toQString(stored->type));
            written.push_back(std::move(*stored));
        } else {
            // What that row held is not known any more, nor which answers it went into.
            memo.clear();
        }
    }
    std::sort(written.begin(), written.end(), [](const StoredRecord& a, const StoredRecord& b) { return a.seq < b.seq; });
    for (const StoredRecord& stored : written) {
        std::unique_ptr<SyncRecord> record = lookupRecordOf(stored);
        const QString id = record->id;
        // Needed even when the record is skipped below: get() would otherwise go on answering that
        // the id does not exist.
        absent.remove(id);
        const auto known = byId.constFind(id);
        SyncRecord* held = nullptr;
        if (known == byId.constEnd()) {
            // Of a type not read whole, a record is read when it is asked for.
            if (!byType.contains(record->type)) continue;
            std::shared_ptr<SyncRecord> shared(std::move(record));
            byId.insert(id, shared);
            held = shared.get();
        } else {
            held = known->get();
            // Held at 12 and now read as 9, the record has gone back, and the caller must give up
            // this reading.
            if (record->seq < held->seq) return false;
            // The answers for the new type were dropped when the row was loaded; this drops those
            // for the type held before, in case the two differ.
            memo.written(held->type);
            if (listed.contains(held)) {
                if (record->seq == held->seq && record->type == held->type) {
                    // Written under its old sequence: in place, where it stands.
                    *held = std::move(*record);
                    index.changed(*held);
                    continue;
                }
                // Has to happen before the record is overwritten, while it still has the type and
                // field values under which it was filed.
                index.removed(*held);
                byType[held->type].removeOne(held);
                listed.remove(held);
            }
            *held = std::move(*record);
        }
        // Last of its type, as a reading afresh has a record written now.
        if (const auto list = byType.find(held->type); list != byType.end()) {
            // In a list with sequences 4, 6, 9, rewriting the second record as 12 gives 4, 9, 12.
            // A type that was not read whole has no list, and its record is only updated by id.
            list->append(held);
            listed.insert(held);
            index.added(*held);
        }
    }
    return true;
}

const SyncRecord* StoreLookup::keep(std::unique_ptr<SyncRecord> record) const
{
    const QString id = record->id;
    // The first object read for an id wins and the new one is discarded, so each id has one object
    // per reading and pointers already given out stay current.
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
        // Remembers the miss, so asking again for an unknown id costs no query.
        read_->absent.insert(id, true);
        return nullptr;
    }
    return keep(lookupRecordOf(*stored));
}

QList<const SyncRecord*> StoreLookup::ofType(const QString& type) const
{
    if (const auto known = read_->byType.constFind(type); known != read_->byType.constEnd()) return *known;
    QList<const SyncRecord*> out;
    for (const StoredRecord& stored : RecordStore::ofType(db_, type.toStdString())) {
        // Going through keep() makes the list share the objects that get() may have given out
        // already.
        const SyncRecord* record = keep(lookupRecordOf(stored));
        out.append(record);
        read_->listed.insert(record);
    }
    // An empty list is stored too, so a type without records is not queried again.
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

RuleMemo& StoreLookup::ruleMemo() const { return read_->memo; }

void StoreLookup::patch(const QString&, const QString&, const FieldChanges&)
{
    throw std::logic_error("The server's record lookup is read-only");
}

KeptLookups::KeptLookups() = default;
KeptLookups::~KeptLookups() = default;

KeptLookups::State KeptLookups::stateOf(LockedDb& db)
{
    // SQLite changes this value when another connection commits, but not for this connection's own
    // writes; those are covered by the journal.
    auto version = db.prepare("PRAGMA data_version");
    const std::int64_t dataVersion = version.step() ? version.integer(0) : 0;
    return {dataVersion, readMeta(db, "dataId").value_or(""), readMeta(db, "restoreId").value_or("")};
}

std::unique_ptr<StoreLookup::Read> KeptLookups::take(LockedDb& db)
{
    std::unique_ptr<StoreLookup::Read> out;
    std::optional<State> state;
    {
        const std::lock_guard lock(mutex_);
        // Moved out under the mutex, so a second caller finds nothing and a reading has only one
        // user.
        out = std::move(read_);
        state = std::move(state_);
        // A moved-from optional still counts as holding a value, so it has to be emptied
        // explicitly.
        state_.reset();
    }
    const std::optional<std::vector<std::int64_t>> rows = db.recordRowsWritten();
    // Begun even when nothing was kept, so that the journal covers the reading the caller now
    // starts and later passes to keep().
    db.beginRecordJournal();
    // The order matters: readAgain() changes the reading and so runs last, once the state matches
    // and the journal is known to be complete.
    if (!out || !state || *state != stateOf(db) || !rows || !out->readAgain(db, *rows)) return nullptr;
    const std::lock_guard lock(mutex_);
    ++reused_;
    return out;
}

void KeptLookups::keep(LockedDb& db, std::unique_ptr<StoreLookup::Read> read)
{
    const std::optional<std::vector<std::int64_t>> rows = db.recordRowsWritten();
    db.beginRecordJournal();
    // A reading that cannot be brought up to date is dropped, and the slot is then left empty,
    // without a state.
    if (!rows || !read->readAgain(db, *rows)) read.reset();
    const std::optional<State> state = read ? std::optional(stateOf(db)) : std::nullopt;
    std::unique_ptr<StoreLookup::Read> before;
    {
        const std::lock_guard lock(mutex_);
        // The earlier reading is moved to a variable outside the block, so its records are freed
        // after the mutex is released.
        before = std::move(read_);
        read_ = std::move(read);
        state_ = state;
    }
}

std::uint64_t KeptLookups::reused() const
{
    const std::lock_guard lock(mutex_);
    return reused_;
}

} // namespace DevServer
