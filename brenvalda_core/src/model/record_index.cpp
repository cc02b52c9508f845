/*
 * Finds a store's records by the keys that a spec derives from them. An index is built when its
 * spec is first read, from the records the source lists for the spec's type, and from then on
 * added, changed, retyped and removed keep it up to date. Each record gets a running number in its
 * index, and results come back in that order. Added records wait in a list until the index is next
 * read or changed. For specs being noted, the keys of records that came, went or changed gather
 * until takeTouched collects them for a change notice.
 */
#include "model/record_index.h"

#include "model/field_copy.h"
#include "util/work_threads.h"

#include <QHash>
#include <QMutex>

#include <algorithm>

namespace {

// Gives exactly one key for each record. A text is taken byte for byte without a detour through
// QString; other values go through textOf. A record lacking the field is thus filed under the
// empty key, where a search for the empty text finds it.
void fieldKeysOf(const SyncRecord& record, const QString& key, std::vector<std::string>& keys)
{
    const Json& value = record[key];
    if (const auto* s = value.if_string()) {
        keys.emplace_back(s->data(), s->size());
        return;
    }
    // An absent or null field reads as the empty text, as the typed readers give it.
    keys.push_back(textOf(value).value_or(QString()).toStdString());
}

using IndexItem = RecordIndex::Item;

// Below this, reading the records here costs less than handing them out.
constexpr qsizetype kReadOnWorkThreadsFrom = 2048;

bool itemBefore(const IndexItem& a, const IndexItem& b) { return a.order < b.order; }

} // namespace

// Returns the same spec object for the same type and key, made on the first call. Indexes are
// looked up by the spec's address, so two equal specs at different addresses would each build an
// index of their own.
const RecordIndexSpec& RecordIndexSpec::field(const QString& type, const QString& key)
{
    static QMutex mutex;
    // Held by pointer, so a spec keeps its address when the hash grows; entries are not taken out,
    // so the returned references stay valid.
    static QHash<QString, std::shared_ptr<RecordIndexSpec>> specs;
    // The null character keeps the pairs apart: without it type "ab" with key "c" and type "a"
    // with key "bc" would both be named "abc".
    const QString name = type + QChar(u'\0') + key;
    const QMutexLocker lock(&mutex);
    auto found = specs.find(name);
    if (found == specs.end()) {
        auto spec = std::make_shared<RecordIndexSpec>(
            type, RecordIndexSpec::Reads{key.toStdString()},
            [key](const SyncRecord& record, std::vector<std::string>& keys) { fieldKeysOf(record, key, keys); });
        found = specs.insert(name, std::move(spec));
    }
    return **found;
}

// Returns the record itself, or a copy of just the named fields when the record is packed. The
// copy lives in the caller's optional, which must outlast the use of the returned reference.
const SyncRecord& RecordIndexSpec::readable(const SyncRecord& record, std::optional<SyncRecord>& copy) const
{
    if (reads_.empty() || !record.fields().isPacked()) return record;
    return copy.emplace(FieldCopy::of(record, reads_));
}

void RecordIndexSpec::keysOf(const SyncRecord& record, std::vector<std::string>& keys) const
{
    keysAndOrderOf(record, keys);
}

// The spec's own sort value for a record, 0 when the spec has none. It is unrelated to
// RecordIndex::orderOf, which gives the place in store order.
std::int64_t RecordIndexSpec::orderOf(const SyncRecord& record) const
{
    if (!orderOf_) return 0;
    std::optional<SyncRecord> copy;
    return orderOf_(readable(record, copy));
}

// Reads keys and order from one readable copy, so a packed record is copied once for both. The
// previous content of `keys` is dropped.
std::int64_t RecordIndexSpec::keysAndOrderOf(const SyncRecord& record, std::vector<std::string>& keys) const
{
    std::optional<SyncRecord> copy;
    const SyncRecord& read = readable(record, copy);
    keys.clear();
    keysOf_(read, keys);
    // Sorted and without repeats, so that update can compare old and new keys with ==, and a
    // record a spec names twice under one key is filed there once.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return orderOf_ ? orderOf_(read) : 0;
}

bool RecordIndexSpec::files(const SyncRecord& record, const std::string& key) const
{
    return filesIn(record, key, key);
}

// Both ends count, and keys compare as bytes, not as numbers: "10" lies before "9". With `from`
// past `to` nothing matches.
bool RecordIndexSpec::filesIn(const SyncRecord& record, const std::string& from, const std::string& to) const
{
    if (record.type != type_) return false;
    std::vector<std::string> keys;
    keysOf(record, keys);
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return k >= from && k <= to; });
}

// `keys` must be sorted, as keysFrom leaves them, because they are searched by halving.
bool RecordIndexSpec::filesAny(const SyncRecord& record, const std::vector<std::string>& keys) const
{
    if (record.type != type_) return false;
    std::vector<std::string> own;
    keysOf(record, own);
    return std::any_of(own.begin(), own.end(),
                       [&](const std::string& k) { return std::binary_search(keys.begin(), keys.end(), k); });
}

std::vector<std::string> RecordIndexSpec::keysFrom(const QStringList& texts)
{
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts) keys.push_back(text.toStdString());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// One spec's index: the records by key, each bucket in store order, and where each record of
// the type is filed (records without keys too, so their place in store order is kept). An
// ordered spec also keeps each key's orders sorted, for counting.
struct RecordIndex::Built {
    // Must be set before the first record is added: keys, ranks and the choice to keep `orders`
    // all come from it.
    const RecordIndexSpec* spec = nullptr;
    // Within a bucket the order numbers rise strictly, which the binary searches in file and
    // unfile rely on. A bucket that runs empty is erased.
    std::map<std::string, std::vector<Item>, std::less<>> buckets;
    // Holds one rank for each record under the key, equal ranks repeated, without saying whose it
    // is. Stays empty for a spec without an order.
    std::map<std::string, std::vector<std::int64_t>, std::less<>> orders;
    struct Slot {
        // The record's place in store order, kept when its keys change.
        std::uint64_t order;
        // The keys as last filed. They are needed to take the record out again, since by then its
        // fields may already hold new values.
        std::vector<std::string> keys;
        std::int64_t rank = 0;
    };
    // Records are known by their address, so a record has to stay where it is for as long as it is
    // indexed.
    std::unordered_map<const SyncRecord*, Slot> where;
    // Only counts up: the number of a removed record is not given out again.
    std::uint64_t next = 0;
    std::vector<std::string> scratch;
    // Records added (their slots in `where`) and not filed yet: they are filed together when
    // the index is next read or changed, sorted by key, so that a synchronisation adding
    // thousands between two reads walks each key's place once, not once a record.
    std::vector<std::pair<const SyncRecord*, const Slot*>> unfiled;
    // Keys under which records came, went or changed since they were last taken, when noted.
    bool notes = false;
    // May hold a key many times; takeTouched sorts the keys and drops the repeats.
    std::vector<std::string> touched;

    void note(const std::vector<std::string>& keys)
    {
        if (notes) touched.insert(touched.end(), keys.begin(), keys.end());
    }

    // The bucket and the orders of the key filed last: records that come one after the other
    // often share their keys (map nodes stay where they are until erased).
    decltype(buckets)::iterator lastBucket = buckets.end();
    decltype(orders)::iterator lastRanks = orders.end();

    // Files one record at its proper place, also when its number is older than the bucket's last,
    // as happens when update moves a record to another key.
    void file(const SyncRecord* record, const Slot& slot)
    {
        for (const std::string& key : slot.keys) {
            if (lastBucket == buckets.end() || lastBucket->first != key) lastBucket = buckets.try_emplace(key).first;
            std::vector<Item>& bucket = lastBucket->second;
            const Item item{slot.order, record};
            // Nearly always the last: records come in store order.
            if (bucket.empty() || bucket.back().order < slot.order) bucket.push_back(item);
            else bucket.insert(std::lower_bound(bucket.begin(), bucket.end(), item, itemBefore), item);
            if (!spec->ordered()) continue;
            if (lastRanks == orders.end() || lastRanks->first != key) lastRanks = orders.try_emplace(key).first;
            std::vector<std::int64_t>& ranks = lastRanks->second;
            // A binary search for the place keeps the ranks sorted, as countIn needs them; a rank
            // already present is entered again, so that records are counted and not values.
            ranks.insert(std::upper_bound(ranks.begin(), ranks.end(), slot.rank), slot.rank);
        }
    }
    // Files all waiting records by a counting sort over their keys. It has to run before anything
    // looks into the buckets or changes a slot, because the waiting entries point at the slots.
    void fileUnfiled()
    {
        if (unfiled.empty()) return;
        if (unfiled.size() == 1) {
            file(unfiled.front().first, *unfiled.front().second);
            unfiled.clear();
            return;
        }
        struct Entry {
            const std::string* key;
            std::uint64_t order;
            std::int64_t rank;
            const SyncRecord* record;
        };
        // Grouped by key, the groups sorted: a type's records share few keys (a day, a
        // person), and sorting every record by its key cost most of a first build. Within a
        // group the records stay as they came, in store order.
        struct Group {
            std::string_view key;
            std::uint32_t count = 0;
            std::uint32_t at = 0;
        };
        std::vector<Group> groups;
        // The views refer to key texts inside the slots, which neither move nor change while this
        // runs.
        std::unordered_map<std::string_view, std::uint32_t> groupOf;
        std::vector<std::uint32_t> groupOfEntry;
        groupOfEntry.reserve(unfiled.size());
        // First pass: numbers the keys as they turn up and counts their entries. With r0 under b,
        // r1 under a and b, and r2 under a, b is group 0, a is group 1, and groupOfEntry reads 0,
        // 1, 0, 1.
        for (const auto& [record, slot] : unfiled)
            for (const std::string& key : slot->keys) {
                const auto [at, added] = groupOf.try_emplace(key, static_cast<std::uint32_t>(groups.size()));
                if (added) groups.push_back({key});
                ++groups[at->second].count;
                groupOfEntry.push_back(at->second);
            }
        std::vector<std::uint32_t> byKey(groups.size());
        for (std::uint32_t g = 0; g < byKey.size(); ++g) byKey[g] = g;
        std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) { return groups[a].key < groups[b].key; });
        std::uint32_t place = 0;
        // Turns the counts into start places in key order. In the example a starts at 0 and b,
        // after a's two entries, at 2.
        for (const std::uint32_t g : byKey) {
            groups[g].at = place;
            place += groups[g].count;
        }
        std::vector<Entry> entries(groupOfEntry.size());
        std::size_t next = 0;
        // Second pass: must walk records and keys exactly as the first did, since `next` steps
        // through groupOfEntry. `at` moves on with each entry placed, so the example ends as a:
        // r1, r2, then b: r0, r1.
        for (const auto& [record, slot] : unfiled)
            for (const std::string& key : slot->keys)
                entries[groups[groupOfEntry[next++]].at++] = {&key, slot->order, slot->rank, record};
        // The entries point into the slots and not into this list, so it can be emptied before
        // they are filed.
        unfiled.clear();
        for (std::size_t from = 0; from < entries.size();) {
            const std::string& key = *entries[from].key;
            std::size_t to = from + 1;
            while (to < entries.size() && *entries[to].key == key) ++to;
            // The keys come in order: into an empty index (its first build) each goes last.
            std::vector<Item>& bucket = buckets.try_emplace(buckets.end(), key)->second;
            // Every order added is past those filed before.
            for (std::size_t i = from; i < to; ++i) bucket.push_back(Item{entries[i].order, entries[i].record});
            if (spec->ordered()) {
                std::vector<std::int64_t>& ranks = orders.try_emplace(orders.end(), key)->second;
                // Only the new tail is sorted, then merged with the sorted part before it: ranks
                // 2, 5 with 4, 1 added become 2, 5, 1, 4 and then 1, 2, 4, 5.
                const auto filed = static_cast<std::ptrdiff_t>(ranks.size());
                for (std::size_t i = from; i < to; ++i) ranks.push_back(entries[i].rank);
                std::sort(ranks.begin() + filed, ranks.end());
                std::inplace_merge(ranks.begin(), ranks.begin() + filed, ranks.end());
            }
            from = to;
        }
        lastBucket = buckets.end();
        lastRanks = orders.end();
    }
    // Takes a record out from under the keys and rank it was filed with, so it must be called
    // before the slot is given new ones.
    void unfile(const SyncRecord* record, const Slot& slot)
    {
        for (const std::string& key : slot.keys) {
            const auto bucket = buckets.find(key);
            if (bucket == buckets.end()) continue;
            std::vector<Item>& items = bucket->second;
            // Order numbers are unique within an index, so the search lands on this very record if
            // it is there.
            const auto at = std::lower_bound(items.begin(), items.end(), Item{slot.order, record}, itemBefore);
            if (at != items.end() && at->record == record) items.erase(at);
            if (items.empty()) {
                // The remembered place would dangle once its node is erased, and the next file
                // call would read through it.
                if (bucket == lastBucket) lastBucket = buckets.end();
                buckets.erase(bucket);
            }
            if (!spec->ordered()) continue;
            const auto ranked = orders.find(key);
            if (ranked == orders.end()) continue;
            std::vector<std::int64_t>& ranks = ranked->second;
            const auto rank = std::lower_bound(ranks.begin(), ranks.end(), slot.rank);
            // Which of several equal ranks goes makes no difference, as they are bare numbers.
            if (rank != ranks.end() && *rank == slot.rank) ranks.erase(rank);
            if (ranks.empty()) {
                if (ranked == lastRanks) lastRanks = orders.end();
                orders.erase(ranked);
            }
        }
    }
    // Gives the record the next number and queues it. A record already known is left as it is,
    // with its place. A filing worked out ahead is used up: its keys are moved out, and the record
    // is not read again.
    void add(const SyncRecord& record, Filing* filed = nullptr)
    {
        const auto [at, added] = where.try_emplace(&record);
        if (!added) return;
        Slot& slot = at->second;
        slot.order = next++;
        if (filed) {
            slot.keys = std::move(filed->keys);
            slot.rank = filed->rank;
        } else {
            slot.rank = spec->keysAndOrderOf(record, slot.keys);
        }
        note(slot.keys);
        // Nodes of the map stay where they are: the slot is found again without a lookup.
        unfiled.emplace_back(&record, &slot);
    }
    // Called once the record holds its new values; the slot still has the old keys. A record not
    // known yet is added.
    void update(const SyncRecord& record)
    {
        // A record still waiting would otherwise be filed here under its new keys and a second
        // time when the waiting list is worked off.
        fileUnfiled();
        const auto found = where.find(&record);
        if (found == where.end()) {
            add(record);
            return;
        }
        const std::int64_t rank = spec->keysAndOrderOf(record, scratch);
        // Under the same keys the record still changed: who reads them reads it.
        note(scratch);
        if (scratch == found->second.keys && rank == found->second.rank) return;
        // A record moving from key a to key b notes both: readers of a lose it, readers of b gain
        // it.
        note(found->second.keys);
        unfile(&record, found->second);
        found->second.keys.swap(scratch);
        found->second.rank = rank;
        file(&record, found->second);
    }
    // Works from the slot alone and reads none of the record's fields, so it still finds its way
    // after the record changed its type.
    void remove(const SyncRecord& record)
    {
        // A waiting entry would keep pointing at the slot that is erased below.
        fileUnfiled();
        const auto found = where.find(&record);
        if (found == where.end()) return;
        note(found->second.keys);
        unfile(&record, found->second);
        where.erase(found);
    }
};

RecordIndex::RecordIndex(Source source) : source_(std::move(source)) {}

// Defined here because destroying the indexes needs the full definition of Built.
RecordIndex::~RecordIndex() = default;

// Every read comes through here, so that waiting records are filed before the buckets are looked
// at. Even a const read can therefore build an index or change it.
RecordIndex::Built& RecordIndex::built(const RecordIndexSpec& spec) const
{
    auto found = built_.find(&spec);
    if (found != built_.end()) {
        found->second->fileUnfiled();
        return *found->second;
    }
    auto made = std::make_unique<Built>();
    made->spec = &spec;
    // The sequence of this list becomes the store order of the index.
    const QList<const SyncRecord*> records = source_(spec.type());
    made->where.reserve(static_cast<std::size_t>(records.size()));
    // A spec that names its reads reads the record alone: the records are read on the work
    // threads, and only filed here (the first query of a screen after a large synchronisation
    // read tens of thousands of them).
    if (spec.namesItsReads() && records.size() >= kReadOnWorkThreadsFrom) {
        // One place for each record, sized beforehand: the runs write to separate elements, and
        // the records are then added in list order whichever run ended first.
        std::vector<Filing> filings(static_cast<std::size_t>(records.size()));
        WorkThreads::inRuns(filings.size(), 512, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                filings[i].rank = spec.keysAndOrderOf(*records[static_cast<qsizetype>(i)], filings[i].keys);
        });
        for (std::size_t i = 0; i < filings.size(); ++i) made->add(*records[static_cast<qsizetype>(i)], &filings[i]);
    } else {
        for (const SyncRecord* record : records) made->add(*record);
    }
    made->fileUnfiled();
    // Switched on only after the first filing, so that building an index does not report all its
    // records as touched.
    made->notes = std::find(noted_.begin(), noted_.end(), &spec) != noted_.end();
    // The index is owned through a pointer, so its address, which builtOfType_ keeps too, stays
    // the same as more are built.
    Built& out = *built_.emplace(&spec, std::move(made)).first->second;
    builtOfType_[spec.type()].push_back(&out);
    return out;
}

// Reaches only indexes that were read before. Others need no upkeep, as their first read takes the
// records from the source.
void RecordIndex::eachBuilt(const QString& type, const std::function<void(Built&)>& fn) const
{
    const auto found = builtOfType_.constFind(type);
    if (found == builtOfType_.cend()) return;
    for (Built* index : *found) fn(*index);
}

std::vector<RecordIndex::Item> RecordIndex::items(const RecordIndexSpec& spec, const std::string& key) const
{
    const Built& index = built(spec);
    const auto found = index.buckets.find(key);
    return found == index.buckets.end() ? std::vector<Item>() : found->second;
}

std::vector<RecordIndex::Item> RecordIndex::itemsIn(const RecordIndexSpec& spec, const std::string& from,
                                                    const std::string& to) const
{
    std::vector<Item> out;
    // Needed for more than speed: with the ends reversed the first bucket could lie past the last,
    // and the loop would run off the map.
    if (to < from) return out;
    const Built& index = built(spec);
    const auto first = index.buckets.lower_bound(from);
    const auto last = index.buckets.upper_bound(to);
    std::size_t buckets = 0;
    for (auto it = first; it != last; ++it, ++buckets) out.insert(out.end(), it->second.begin(), it->second.end());
    // A single bucket is already in order and without repeats.
    if (buckets > 1) {
        // A record filed under several keys has the same number in each bucket, so sorting puts
        // its copies side by side. Orders 1, 4 and 2, 4 become 1, 2, 4, 4 and, without the repeat,
        // 1, 2, 4.
        std::sort(out.begin(), out.end(), itemBefore);
        out.erase(std::unique(out.begin(), out.end(), [](const Item& a, const Item& b) { return a.record == b.record; }),
                  out.end());
    }
    return out;
}

// Unlike filesAny, takes the keys in any sequence. A key given twice brings its records twice, and
// the pass for several buckets drops the repeats.
std::vector<RecordIndex::Item> RecordIndex::itemsAny(const RecordIndexSpec& spec,
                                                     const std::vector<std::string>& keys) const
{
    std::vector<Item> out;
    const Built& index = built(spec);
    std::size_t buckets = 0;
    for (const std::string& key : keys) {
        const auto found = index.buckets.find(key);
        if (found == index.buckets.end()) continue;
        out.insert(out.end(), found->second.begin(), found->second.end());
        ++buckets;
    }
    if (buckets > 1) {
        std::sort(out.begin(), out.end(), itemBefore);
        out.erase(std::unique(out.begin(), out.end(), [](const Item& a, const Item& b) { return a.record == b.record; }),
                  out.end());
    }
    return out;
}

QList<const SyncRecord*> RecordIndex::findAny(const RecordIndexSpec& spec, const QStringList& keys) const
{
    const std::vector<Item> found = itemsAny(spec, RecordIndexSpec::keysFrom(keys));
    QList<const SyncRecord*> out;
    out.reserve(static_cast<qsizetype>(found.size()));
    for (const Item& item : found) out.append(item.record);
    return out;
}

QList<const SyncRecord*> RecordIndex::find(const RecordIndexSpec& spec, const QString& key) const
{
    QList<const SyncRecord*> out;
    const Built& index = built(spec);
    const auto found = index.buckets.find(key.toStdString());
    if (found == index.buckets.end()) return out;
    out.reserve(static_cast<qsizetype>(found->second.size()));
    for (const Item& item : found->second) out.append(item.record);
    return out;
}

QList<const SyncRecord*> RecordIndex::findIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const
{
    const std::vector<Item> found = itemsIn(spec, from.toStdString(), to.toStdString());
    QList<const SyncRecord*> out;
    out.reserve(static_cast<qsizetype>(found.size()));
    for (const Item& item : found) out.append(item.record);
    return out;
}

// The place in store order within this spec's index, also for records without keys; nothing for a
// record the index does not hold. Each index numbers for itself, so places from two specs cannot
// be compared.
std::optional<std::uint64_t> RecordIndex::orderOf(const RecordIndexSpec& spec, const SyncRecord& record) const
{
    const Built& index = built(spec);
    const auto found = index.where.find(&record);
    if (found == index.where.end()) return std::nullopt;
    return found->second.order;
}

// Counts the records under one key whose rank lies in from..to, both included, without visiting
// them. With ranks 1, 3, 3, 7 and the span 3..5 the searches stop at places 3 and 1, which gives
// 2. A spec without an order counts 0.
std::size_t RecordIndex::countIn(const RecordIndexSpec& spec, const std::string& key, std::int64_t from,
                                 std::int64_t to) const
{
    if (to < from) return 0;
    const Built& index = built(spec);
    const auto found = index.orders.find(key);
    if (found == index.orders.end()) return 0;
    const std::vector<std::int64_t>& ranks = found->second;
    return static_cast<std::size_t>(std::upper_bound(ranks.begin(), ranks.end(), to) -
                                    std::lower_bound(ranks.begin(), ranks.end(), from));
}

// The built indexes whose keys can be worked out from the record alone. filingsOf takes this list,
// and its result goes to added.
std::vector<const RecordIndexSpec*> RecordIndex::specsFiledAhead() const
{
    std::vector<const RecordIndexSpec*> out;
    for (const auto& [spec, index] : built_)
        if (spec->namesItsReads()) out.push_back(spec);
    return out;
}

// Uses no state of the index, only the record and the specs. Specs of other types are passed over.
RecordIndex::Filings RecordIndex::filingsOf(const SyncRecord& record, const std::vector<const RecordIndexSpec*>& specs)
{
    Filings out;
    // A packed record's fields that the specs name are copied out of it once, not once a spec:
    // each spec reads only the fields it names, so the copy of them all files it alike.
    FieldCopy::Names names;
    for (const RecordIndexSpec* spec : specs)
        if (spec->type() == record.type) names.insert(names.end(), spec->reads().begin(), spec->reads().end());
    std::optional<SyncRecord> copy;
    if (!names.empty() && record.fields().isPacked()) copy.emplace(FieldCopy::of(record, names));
    for (const RecordIndexSpec* spec : specs) {
        if (spec->type() != record.type) continue;
        Filing& filing = out.emplace_back();
        filing.spec = spec;
        // A spec that does not name its reads gets the whole record, because the copy may lack
        // fields it looks at.
        filing.rank = spec->keysAndOrderOf(copy && spec->namesItsReads() ? *copy : record, filing.keys);
    }
    return out;
}

// Builds the index at once if need be, since changes to an index not yet built would go unnoticed.
// The spec is remembered as well, so an index built again after a reset notes from the start.
void RecordIndex::noteTouched(const RecordIndexSpec& spec) const
{
    if (std::find(noted_.begin(), noted_.end(), &spec) == noted_.end()) noted_.push_back(&spec);
    built(spec).notes = true;
}

// Hands over the noted keys and starts afresh. Specs with nothing noted are left out, which
// RecordInterest::concernsRecords takes to mean that no record under them changed.
std::map<const RecordIndexSpec*, std::vector<std::string>> RecordIndex::takeTouched()
{
    std::map<const RecordIndexSpec*, std::vector<std::string>> out;
    for (auto& [spec, index] : built_) {
        if (index->touched.empty()) continue;
        std::vector<std::string>& keys = out[spec];
        keys.swap(index->touched);
        // RecordChanges::merge and the search in concernsRecords both need the keys sorted, each
        // once.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    return out;
}

// An index with no filing among `filed`, or a call without filings, works out the keys from the
// record itself.
void RecordIndex::added(const SyncRecord& record, Filings* filed)
{
    eachBuilt(record.type, [&](Built& index) {
        Filing* ahead = nullptr;
        if (filed)
            for (Filing& filing : *filed)
                if (filing.spec == index.spec) ahead = &filing;
        index.add(record, ahead);
    });
}

void RecordIndex::changed(const SyncRecord& record)
{
    eachBuilt(record.type, [&](Built& index) { index.update(record); });
}

// Expects the record to carry its new type already. It leaves the old type's indexes and joins
// those of the new type as their latest record.
void RecordIndex::retyped(const SyncRecord& record, const QString& oldType)
{
    if (record.type == oldType) {
        changed(record);
        return;
    }
    eachBuilt(oldType, [&](Built& index) { index.remove(record); });
    added(record);
}

void RecordIndex::removed(const SyncRecord& record)
{
    eachBuilt(record.type, [&](Built& index) { index.remove(record); });
}

// Drops the indexes along with noted keys not yet taken; noted_ stays. The next read builds from
// the source again, with numbers starting at 0.
void RecordIndex::reset()
{
    // Cleared first, as it holds bare pointers to the indexes that built_ owns.
    builtOfType_.clear();
    built_.clear();
}
