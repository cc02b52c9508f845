#pragma once

// The server's stored records as the core's rule functions read them: a read-only lookup over
// the database, loading each record once while it lives. Live as long as one check.

#include "database.h"
#include "model/record_index.h"
#include "model/record_lookup.h"

#include <QHash>

#include <memory>

namespace DevServer {

class StoreLookup final : public RecordLookup {
public:
    explicit StoreLookup(LockedDb& db) : db_(db) {}

    const SyncRecord* get(const QString& id) const override;
    QList<const SyncRecord*> ofType(const QString& type) const override;
    // Answered from indexes built on first use from ofType(): the lookup never changes.
    QList<const SyncRecord*> indexed(const RecordIndexSpec& spec, const QString& key) const override;
    QList<const SyncRecord*> indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const override;
    QList<const SyncRecord*> indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const override;
    // The server's rules only read; a write here is a fault.
    void patch(const QString& type, const QString& id, const FieldChanges& changes) override;
    bool hasPending(const QString&) const override { return false; }

private:
    const SyncRecord* keep(std::unique_ptr<SyncRecord> record) const;

    LockedDb& db_;
    mutable QHash<QString, std::shared_ptr<SyncRecord>> byId_;
    mutable QHash<QString, bool> absent_;
    mutable QHash<QString, QList<const SyncRecord*>> byType_;
    RecordIndex index_{[this](const QString& type) { return ofType(type); }};
};

} // namespace DevServer
