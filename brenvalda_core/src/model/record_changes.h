#pragma once

#include "model/sync_record.h"

#include <QSet>
#include <QString>

#include <initializer_list>

// What one change notice of a store covers: the ids and types of the records that were added,
// changed or dropped (a record that changed its type counts under both), and whether something
// beside them changed (pending counts, the signed-in user). A notice without records stands
// for such changes too.
struct RecordChanges {
    QSet<QString> ids;
    QSet<QString> types;
    // Kept through a merge: a sign-in in the same pass as record changes still reaches the
    // listeners that watch other types.
    bool beside = false;

    void add(const SyncRecord& record)
    {
        ids.insert(record.id);
        types.insert(record.type);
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
    void merge(const RecordChanges& other)
    {
        ids.unite(other.ids);
        types.unite(other.types);
        beside = beside || other.beside;
    }
    void clear()
    {
        ids.clear();
        types.clear();
        beside = false;
    }
};

// What a listener of a store reads: record types, and single records by id. A notice concerns
// it when it touches one of them, or holds a change beside the records (the signed-in user,
// the pending counts); an empty interest takes every notice.
struct RecordInterest {
    QSet<QString> types;
    QSet<QString> ids;

    bool concerns(const RecordChanges& changes) const
    {
        if ((types.isEmpty() && ids.isEmpty()) || changes.besideRecords()) return true;
        return changes.types.intersects(types) || changes.ids.intersects(ids);
    }
};
