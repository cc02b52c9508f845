#pragma once

// A copy of a record holding only the fields named, read without unpacking a packed record
// (FieldMap::peek): for readers of a few fields of records that are mostly never read whole.

#include "model/sync_record.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace FieldCopy {

// Keys, and starts of keys ending in "*".
using Names = std::vector<std::string>;

inline bool named(const Names& names, std::string_view key)
{
    return std::any_of(names.begin(), names.end(), [key](const std::string& name) {
        return name.ends_with('*') ? key.starts_with(std::string_view(name).substr(0, name.size() - 1)) : key == name;
    });
}

// How many fields the names can take at most: one for each key named (several readers' names
// together may name one twice), any number once a name is the start of keys.
inline std::size_t most(const Names& names)
{
    std::size_t count = 0;
    for (auto at = names.begin(); at != names.end(); ++at) {
        if (at->ends_with('*')) return SIZE_MAX;
        if (std::find(names.begin(), at, *at) == at) ++count;
    }
    return count;
}

// The record's id, type and sequence with those of its fields that are named.
inline SyncRecord of(const SyncRecord& record, const Names& names)
{
    std::vector<FieldMap::Entry> entries =
        record.fields().peek([&names](std::string_view key) { return named(names, key); }, most(names));
    FieldMap fields;
    // The fields come each once and already in the store's memory: taken as they are.
    if (!fields.assignDistinct(entries))
        for (FieldMap::Entry& entry : entries) fields.set(entry.key, std::move(entry.value));
    return SyncRecord(record.id, record.type, record.seq, std::move(fields));
}

} // namespace FieldCopy
