#pragma once

// The server's stored records as the core's rule functions read them: a read-only lookup over
// the database, loading each record once while it lives. Live as long as one check, or hand
// what it read on to the next lookup (KeptLookups), which reads again only the rows written
// since.

#include "model/record_index.h"
#include "model/record_lookup.h"
#include "model/rule_memo.h"
#include "store/database.h"

#include <QHash>
#include <QSet>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace DevServer {

class StoreLookup final : public RecordLookup, public KeepsRuleAnswers {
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
    // Kept with what was read, so the crews worked out for one answer serve the next; each
    // row read again drops the answers its type went into.
    RuleMemo& ruleMemo() const override;

    // What this lookup read, for a later one; the records it gave out go with it, and the
    // lookup must not be asked again.
    std::unique_ptr<Read> release();

    // Reads again the rows written since the connection's journal of them began, and begins it
    // again: the records given out before stay where they are, with what they hold now. Where
    // the journal cannot tell what was written, the lookup reads afresh from here on (the
    // records given out before stay as they were).
    void catchUp();

private:
    const SyncRecord* keep(std::unique_ptr<SyncRecord> record) const;

    LockedDb& db_;
    std::unique_ptr<Read> read_;
    // Readings left behind by catchUp(), whose records may still be held.
    std::vector<std::unique_ptr<Read>> retired_;
};

class StoreLookup::Read {
public:
    // Brings what was read up to the records in those rows as they are now; false when that
    // cannot be done (a row went back to an older sequence).
    bool readAgain(LockedDb& db, const std::vector<std::int64_t>& rows);

    QHash<QString, std::shared_ptr<SyncRecord>> byId;
    QHash<QString, bool> absent;
    QHash<QString, QList<const SyncRecord*>> byType;
    // The records in the lists of byType.
    QSet<const SyncRecord*> listed;
    // The lookup reading now, which the indexes ask for the records of a type.
    const StoreLookup* reader = nullptr;
    RecordIndex index{[this](const QString& type) { return reader->ofType(type); }};
    RuleMemo memo;
};

// What one answer's lookup read, kept for the next answer: every page of a first
// synchronisation asks the same crews of the same days, and reading every duty and roster
// again for each answer was most of its cost. One is kept, and brought up to date from the
// rows written since (the connection's journal of them), so a write costs what it wrote, not
// a reading afresh; what the journal cannot tell (another connection's writes, a restore, a
// deleted row, a bulk write) drops it. The reading holds records only: what a reader may see
// is worked out per answer.
class KeptLookups {
public:
    // What the journal of this connection does not see: writes through others, the data set and
    // its restore.
    struct State {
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

    // What was kept, brought up to the records as they are, now the caller's alone, with the
    // journal begun again; none when nothing is kept or it cannot be brought up to date. Called
    // with the database lock held, as every use of a reading is: two answers never share one.
    std::unique_ptr<StoreLookup::Read> take(LockedDb& db);
    // Keeps a reading, brought up to the records as they are, in place of any kept before.
    void keep(LockedDb& db, std::unique_ptr<StoreLookup::Read> read);

    // How often take() found a reading to go on from.
    std::uint64_t reused() const;

private:
    mutable std::mutex mutex_;
    std::optional<State> state_;
    std::unique_ptr<StoreLookup::Read> read_;
    std::uint64_t reused_ = 0;
};

} // namespace DevServer
