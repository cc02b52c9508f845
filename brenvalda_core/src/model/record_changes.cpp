#include "model/record_changes.h"

#include "model/record_index.h"

#include <algorithm>
#include <iterator>

void RecordChanges::merge(const RecordChanges& other)
{
    // Into nothing held yet (a listener's first notice since it last read them) the sets are
    // shared, not copied element by element: a synchronisation's notice holds every record.
    const auto unite = [](QSet<QString>& mine, const QSet<QString>& more) {
        if (mine.isEmpty()) mine = more;
        else mine.unite(more);
    };
    unite(ids, other.ids);
    unite(types, other.types);
    beside = beside || other.beside;
    for (const auto& [spec, more] : other.keys) {
        Keys& mine = keys[spec];
        if (mine.empty()) {
            mine = more;
            continue;
        }
        Keys both;
        both.reserve(mine.size() + more.size());
        std::set_union(mine.begin(), mine.end(), more.begin(), more.end(), std::back_inserter(both));
        mine = std::move(both);
    }
    unite(unindexed, other.unindexed);
}

bool RecordInterest::concerns(const RecordChanges& changes) const
{
    if ((types.isEmpty() && ids.isEmpty() && indexReads.empty()) || changes.besideRecords()) return true;
    return concernsRecords(changes);
}

bool RecordInterest::concernsRecords(const RecordChanges& changes) const
{
    if (changes.types.intersects(types) || changes.ids.intersects(ids)) return true;
    for (const IndexRead& read : indexReads) {
        const QString& type = read.spec->type();
        if (!changes.types.contains(type)) continue;
        if (changes.unindexed.contains(type)) return true;
        // The store files every change of a record under an index read through, so a type
        // changed with no keys of the index changed none of its records filed there.
        const auto keys = changes.keys.find(read.spec);
        if (keys == changes.keys.end()) continue;
        const auto at = std::lower_bound(keys->second.begin(), keys->second.end(), read.from);
        if (at != keys->second.end() && *at <= read.to) return true;
    }
    return false;
}

bool RecordInterest::reads(const QString& type) const
{
    return types.contains(type) ||
           std::any_of(indexReads.begin(), indexReads.end(), [&](const IndexRead& read) { return read.spec->type() == type; });
}

void RecordInterest::addIndexRead(IndexRead read)
{
    // Past this many spans of one index, its type is watched whole: a reader whose spans move
    // (a day at a time) keeps a short list.
    constexpr std::ptrdiff_t kMostSpans = 32;
    const QString& type = read.spec->type();
    if (types.contains(type) || std::find(indexReads.begin(), indexReads.end(), read) != indexReads.end()) return;
    const auto sameSpec = [&](const IndexRead& r) { return r.spec == read.spec; };
    if (std::count_if(indexReads.begin(), indexReads.end(), sameSpec) >= kMostSpans) {
        types.insert(type);
        std::erase_if(indexReads, [&](const IndexRead& r) { return r.spec->type() == type; });
        return;
    }
    indexReads.push_back(std::move(read));
}

void RecordInterest::unite(const RecordInterest& other)
{
    types.unite(other.types);
    ids.unite(other.ids);
    if (!other.types.isEmpty()) std::erase_if(indexReads, [&](const IndexRead& r) { return types.contains(r.spec->type()); });
    for (const IndexRead& read : other.indexReads) addIndexRead(read);
}
