#pragma once

#include "model/sync_record.h"

#include <QSet>
#include <QString>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class RecordIndexSpec;

// What one change notice of a store covers: the ids and types of the records that were added,
// changed or dropped (a record that changed its type counts under both), and whether something
// beside them changed (pending counts, the signed-in user). A notice without records stands
// for such changes too.
struct RecordChanges {
    // Keys of an index, sorted, each once.
    using Keys = std::vector<std::string>;

    QSet<QString> ids;
    QSet<QString> types;
    // Kept through a merge: a sign-in in the same pass as record changes still reaches the
    // listeners that watch other types.
    bool beside = false;
    // For the indexes that listeners read through: the keys the records that came, went or
    // changed were filed under, before and after. Types changed beside the indexes (copies
    // being edited) are in `unindexed`: every read of them through an index is concerned.
    std::map<const RecordIndexSpec*, Keys> keys;
    QSet<QString> unindexed;

    void add(const SyncRecord& record)
    {
        ids.insert(record.id);
        types.insert(record.type);
    }
    void addUnindexed(const SyncRecord& record)
    {
        add(record);
        unindexed.insert(record.type);
    }
    bool empty() const { return ids.isEmpty() && types.isEmpty(); }
    bool besideRecords() const { return beside || empty(); }
    bool touches(const QString& type) const { return types.contains(type); }
    bool touchesAny(std::initializer_list<QString> wanted) const
    {
        for (const QString& type : wanted)
            if (types.contains(type)) return true;
        return false;
    }
    bool touchesRecord(const QString& id) const { return ids.contains(id); }
    void merge(const RecordChanges& other);
    void clear()
    {
        ids.clear();
        types.clear();
        beside = false;
        keys.clear();
        unindexed.clear();
    }
};

// What a listener of a store reads: record types, and single records by id. A notice concerns
// it when it touches one of them, or holds a change beside the records (the signed-in user,
// the pending counts); an empty interest takes every notice.
struct RecordInterest {
    // Records read through an index: those filed under a key from..to (both included).
    struct IndexRead {
        const RecordIndexSpec* spec = nullptr;
        std::string from;
        std::string to;
        bool operator==(const IndexRead&) const = default;
    };

    // Types read whole.
    QSet<QString> types;
    QSet<QString> ids;
    // A notice concerns such a read when a record of its type came, went or changed under one
    // of its keys.
    std::vector<IndexRead> indexReads;

    bool concerns(const RecordChanges& changes) const;
    // The same for the records alone: a notice of changes beside them (the pending counts) or
    // of none concerns no read.
    bool concernsRecords(const RecordChanges& changes) const;
    // Read whole or through an index.
    bool reads(const QString& type) const;
    // A read through an index, unless its type is watched whole.
    void addIndexRead(IndexRead read);
    void unite(const RecordInterest& other);
};
