#pragma once

#include "model/hlc.h"
#include "model/patch_builder.h"
#include "model/record_lookup.h"

#include <QHash>
#include <QList>

#include <memory>

// A record lookup that lives only in memory: made-up records for templates and previews,
// and a small store for tests. Nothing of it reaches the device's store.
class MemoryLookup : public RecordLookup
{
public:
    explicit MemoryLookup(const QList<SyncRecord>& records = {}, HlcClock::WallClock wall = &HlcClock::systemMillis);
    // The builder points at this lookup's own clock.
    MemoryLookup(const MemoryLookup&) = delete;
    MemoryLookup& operator=(const MemoryLookup&) = delete;

    // Stores a copy of a record with an unknown id; merges a known one into the stored copy
    // by stamp. The stored record is never replaced, so pointers to it stay valid.
    void put(const SyncRecord& record);

    const SyncRecord* get(const QString& id) const override;
    QList<const SyncRecord*> ofType(const QString& type) const override;
    QList<const SyncRecord*> indexed(const RecordIndexSpec& spec, const QString& key) const override;
    QList<const SyncRecord*> indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const override;
    QList<const SyncRecord*> indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const override;
    qsizetype indexedCount(const RecordIndexSpec& spec, const QString& key, std::int64_t from, std::int64_t to) const override;
    // Patches are stamped with the lookup's own clock (node "memory") and the author set here.
    void patch(const QString& type, const QString& id, const FieldChanges& changes) override;
    bool hasPending(const QString&) const override { return false; }

    void setAuthor(std::optional<QString> author) { builder_.setAuthor(std::move(author)); }
    std::size_t size() const { return static_cast<std::size_t>(byId_.size()); }

private:
    QHash<QString, std::shared_ptr<SyncRecord>> byId_;
    // The same records by type, in insertion order.
    QHash<QString, QList<const SyncRecord*>> byType_;
    RecordIndex index_;
    HlcClock clock_;
    PatchBuilder builder_;
};
