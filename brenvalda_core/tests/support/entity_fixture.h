#pragma once

#include "model/memory_lookup.h"
#include "util/json.h"

#include <QString>

// Writes records into a memory store the way screens do: one patch of field changes.
struct EntityFixture {
    MemoryLookup store;

    const SyncRecord& put(const QString& type, const QString& id, const JsonObject& fields)
    {
        if (fields.empty()) store.put(SyncRecord(id, type));
        else store.patch(type, id, FieldChanges::fromJson(fields));
        return *store.get(id);
    }
};

#include <ostream>

#include "support/qt_printers.h"
