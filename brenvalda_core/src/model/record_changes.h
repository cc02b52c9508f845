#pragma once

#include "model/sync_record.h"

#include <QSet>
#include <QString>

#include <initializer_list>

// What one change notice of a store covers: the ids and types of the records that were added,
// changed or dropped (a record that changed its type counts under both). A notice without
// records stands for changes beside them (pending counts, the signed-in user).
struct RecordChanges {
    QSet<QString> ids;
    QSet<QString> types;

    void add(const SyncRecord& record)
    {
        ids.insert(record.id);
        types.insert(record.type);
    }
    bool empty() const { return ids.isEmpty() && types.isEmpty(); }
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
    }
    void clear()
    {
        ids.clear();
        types.clear();
    }
};

// What a listener of a store reads: record types, and single records by id. A notice concerns
// it when it touches one of them, or no record at all (changes beside them, such as the
// signed-in user or the pending counts); an empty interest takes every notice.
struct RecordInterest {
    QSet<QString> types;
    QSet<QString> ids;

    bool concerns(const RecordChanges& changes) const
    {
        if ((types.isEmpty() && ids.isEmpty()) || changes.empty()) return true;
        return changes.types.intersects(types) || changes.ids.intersects(ids);
    }
};
