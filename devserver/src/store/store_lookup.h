#pragma once

// The server's stored records as the core's rule functions read them: a read-only lookup over
// the database, loading each record once while it lives. Live as long as one check, or hand
// what it read on to the next lookup over the same records (KeptLookups).

#include "model/record_index.h"
#include "model/record_lookup.h"
#include "store/database.h"

#include <QHash>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace DevServer {

class StoreLookup final : public RecordLookup {
public:
    // What a lookup read: the records parsed, the ids found absent, the types read whole and
    // the indexes built over them. True of the records as they stood when read.
    class Read;

    explicit StoreLookup(LockedDb& db);
    // Goes on from what an earlier lookup read of the same records; none starts empty.
    StoreLookup(LockedDb& db, std::unique_ptr<Read> read);
    ~StoreLookup() override;
    StoreLookup(const StoreLookup&) = delete;
    StoreLookup& operator=(const StoreLookup&) = delete;

    const SyncRecord* get(const QString& id) const override;
    QList<const SyncRecord*> ofType(const QString& type) const override;
    // Answered from indexes built on first use from ofType(): the lookup never changes.
    QList<const SyncRecord*> indexed(const RecordIndexSpec& spec, const QString& key) const override;
    QList<const SyncRecord*> indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const override;
    QList<const SyncRecord*> indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const override;
    // The server's rules only read; a write here is a fault.
    void patch(const QString& type, const QString& id, const FieldChanges& changes) override;
    bool hasPending(const QString&) const override { return false; }

    // What this lookup read, for a later one; the records it gave out go with it, and the
    // lookup must not be asked again.
    std::unique_ptr<Read> release();

private:
    const SyncRecord* keep(std::unique_ptr<SyncRecord> record) const;

    LockedDb& db_;
    std::unique_ptr<Read> read_;
};

class StoreLookup::Read {
public:
    QHash<QString, std::shared_ptr<SyncRecord>> byId;
    QHash<QString, bool> absent;
    QHash<QString, QList<const SyncRecord*>> byType;
    // The lookup reading now, which the indexes ask for the records of a type.
    const StoreLookup* reader = nullptr;
    RecordIndex index{[this](const QString& type) { return reader->ofType(type); }};
};

// What one read-only answer's lookup read, kept for the next answer that finds the records as
// they were: every page of a first synchronisation asks the same crews of the same days, and
// reading every duty and roster again for each page was most of the answer. One is kept, for
// the records as they are now; a lookup that sees another state starts afresh and its reading
// replaces the one kept. The reading holds records only: what a reader may see is worked out
// per answer.
class KeptLookups {
public:
    // The records as they stand: the last sequence, the rows written through this connection
    // (a raw write changes rows without a new sequence) and through others, the data set and
    // its restore.
    struct State {
        std::int64_t seq = 0;
        std::uint64_t recordWrites = 0;
        std::int64_t dataVersion = 0;
        std::string dataId;
        std::string restoreId;
        bool operator==(const State&) const = default;
    };
    static State stateOf(LockedDb& db);

    KeptLookups();
    ~KeptLookups();
    KeptLookups(const KeptLookups&) = delete;
    KeptLookups& operator=(const KeptLookups&) = delete;

    // What was kept for that state, now the caller's alone (none when another state is kept,
    // which is dropped, or when nothing is). Thread-safe: two answers never share one reading.
    std::unique_ptr<StoreLookup::Read> take(const State& state);
    // Keeps the reading of the records in that state, in place of any kept before.
    void keep(const State& state, std::unique_ptr<StoreLookup::Read> read);

    // How often take() found a reading to go on from.
    std::uint64_t reused() const;

private:
    mutable std::mutex mutex_;
    std::optional<State> state_;
    std::unique_ptr<StoreLookup::Read> read_;
    std::uint64_t reused_ = 0;
};

} // namespace DevServer
