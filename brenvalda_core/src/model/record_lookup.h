#pragma once

#include "model/field_changes.h"
#include "model/record_index.h"
#include "model/sync_record.h"

#include <QList>
#include <QString>

// The read and write interface of the record store, implemented by the device's store and
// by MemoryLookup. Readers get pointers to records owned by the store; they stay valid as long
// as the store lives: a record the store lets go (a server reset, a staged copy after staging
// ends) is kept until then, as views may still point at it.
class RecordLookup
{
public:
    virtual ~RecordLookup() = default;

    // The record with that id, of any type, deleted ones included; nullptr when absent.
    virtual const SyncRecord* get(const QString& id) const = 0;
    // Every record of that type, deleted ones included (callers skip them), in store order.
    virtual QList<const SyncRecord*> ofType(const QString& type) const = 0;
    // The records of the spec's type it files under the key, or under a key from..to (text
    // order, both included): what filtering ofType() gives, in the same order, deleted ones
    // included. Stores answer from an index at the cost of the answer; this default filters.
    virtual QList<const SyncRecord*> indexed(const RecordIndexSpec& spec, const QString& key) const;
    virtual QList<const SyncRecord*> indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const;
    // The same under any of the keys, each record once.
    virtual QList<const SyncRecord*> indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const;
    // With an ordered spec: how many records it files under the key with an order from..to
    // (both included), deleted ones included.
    virtual qsizetype indexedCount(const RecordIndexSpec& spec, const QString& key, std::int64_t from, std::int64_t to) const;
    // Stamps and stores the field changes in the record with that id and type, creating it
    // when the store has none. A null value clears the field; an empty change map does
    // nothing.
    virtual void patch(const QString& type, const QString& id, const FieldChanges& changes) = 0;
    // Marks the record deleted: a patch that sets "_deleted" to true; other fields stay.
    virtual void remove(const QString& type, const QString& id)
    {
        patch(type, id, FieldChanges{{QStringLiteral("_deleted"), Json(true)}});
    }
    // Whether the record has changes that the server has not acknowledged yet.
    virtual bool hasPending(const QString& id) const = 0;
    // The device's choice that a creator acts as all roles (on unless the device turned it
    // off): rules that seat people read it here.
    virtual bool creatorActsAsAllRoles() const { return true; }
};
