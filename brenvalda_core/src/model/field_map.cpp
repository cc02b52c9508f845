#include "model/field_map.h"

#include "model/value_memory.h"

#include <QHash>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// FNV-1a over UTF-16 code units, so that Latin-1 and UTF-16 forms of a key hash alike.
constexpr std::size_t fnvBasis = 14695981039346656037ull;
constexpr std::size_t fnvPrime = 1099511628211ull;

// The index is kept at most 70 % full: probes stay short (about two for a key that is there)
// while a record of 40 fields needs 64 slots, not 128.
bool indexHasRoomFor(std::size_t slots, std::size_t entries) { return slots * 7 >= entries * 10; }

// Every distinct key once. Nodes never move or die, so records and readers keep pointers to
// them without a lock; only adding a key takes one. Holds the keys in use, a few thousand
// whatever the number of records.
class FieldKeyTable
{
public:
    using Node = InternedKey::Node;

    const Node* empty()
    {
        static const Node* node = intern(QString());
        return node;
    }

    const Node* intern(QStringView key)
    {
        // Patches and merges name the same few keys over and over: a small cache per thread
        // answers repeats without the lock.
        const std::size_t hash = FieldKey::hashOf(key);
        const Node*& slot = textCache()[hash & (kCacheSlots - 1)];
        if (slot && slot->hash == hash && slot->text == key) return slot;
        std::lock_guard lock(mutex_);
        const Node* node = internLocked(key.toString(), hash);
        slot = node;
        return node;
    }

    const Node* intern(std::string_view utf8)
    {
        Utf8Slot& slot = utf8Cache()[std::hash<std::string_view>{}(utf8) & (kCacheSlots - 1)];
        if (slot.node && slot.utf8 == utf8) return slot.node;
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        const std::size_t hash = FieldKey::hashOf(text);
        const Node* node;
        {
            std::lock_guard lock(mutex_);
            node = internLocked(text, hash);
        }
        if (utf8.size() <= kCachedUtf8Max) {
            slot.utf8.assign(utf8);
            slot.node = node;
        }
        return node;
    }

private:
    static constexpr std::size_t kCacheSlots = 256;
    static constexpr std::size_t kCachedUtf8Max = 64;
    struct Utf8Slot
    {
        std::string utf8;
        const Node* node = nullptr;
    };
    static const Node** textCache()
    {
        thread_local const Node* slots[kCacheSlots] = {};
        return slots;
    }
    static Utf8Slot* utf8Cache()
    {
        thread_local Utf8Slot slots[kCacheSlots];
        return slots;
    }

    const Node* internLocked(const QString& text, std::size_t hash)
    {
        if (const auto found = byText_.constFind(text); found != byText_.cend()) return found.value();
        nodes_.push_back(Node{text, hash});
        const Node* node = &nodes_.back();
        byText_.insert(text, node);
        return node;
    }

    std::mutex mutex_;
    std::deque<Node> nodes_;
    QHash<QString, const Node*> byText_;
};

FieldKeyTable& fieldKeys()
{
    static FieldKeyTable* table = new FieldKeyTable; // outlives every record, also static ones
    return *table;
}

} // namespace

InternedKey::InternedKey() : node_(fieldKeys().empty()) {}

InternedKey::InternedKey(const QString& key) : node_(fieldKeys().intern(QStringView(key))) {}

InternedKey::InternedKey(QStringView key) : node_(fieldKeys().intern(key)) {}

InternedKey InternedKey::fromUtf8(std::string_view utf8) { return InternedKey(fieldKeys().intern(utf8)); }

std::size_t FieldKey::hashOf(QStringView key)
{
    std::size_t h = fnvBasis;
    for (const QChar c : key) h = (h ^ c.unicode()) * fnvPrime;
    return h;
}

std::size_t FieldKey::hash() const
{
    if (!isLatin1_) return hashOf(utf16_);
    std::size_t h = fnvBasis;
    for (const char c : latin1_) h = (h ^ static_cast<unsigned char>(c)) * fnvPrime;
    return h;
}

qsizetype FieldMap::indexOf(FieldKey key) const
{
    const std::size_t count = slotCount();
    if (count == 0) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (key.matches(entries_[i].key.text())) return static_cast<qsizetype>(i);
        return -1;
    }
    const std::size_t mask = count - 1;
    const std::size_t hash = key.hash();
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = slotAt(slot);
        if (at == 0) return -1;
        const InternedKey& candidate = entries_[at - 1].key;
        if (candidate.hash() == hash && key.matches(candidate.text())) return static_cast<qsizetype>(at - 1);
    }
}

const FieldValue* FieldMap::find(FieldKey key) const
{
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : &entries_[static_cast<std::size_t>(at)].value;
}

FieldValue* FieldMap::find(FieldKey key)
{
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : &entries_[static_cast<std::size_t>(at)].value;
}

FieldValue& FieldMap::set(const QString& key, FieldValue value)
{
    if (FieldValue* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    appendNew(InternedKey(key), std::move(value));
    return entries_.back().value;
}

FieldValue& FieldMap::set(InternedKey key, FieldValue value)
{
    if (FieldValue* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    appendNew(key, std::move(value));
    return entries_.back().value;
}

void FieldMap::appendNew(InternedKey key, FieldValue value)
{
    // Stored values, however made, keep their parts in the shared small-block memory.
    ValueMemory::adopt(value.v);
    entries_.push_back(Entry{key, std::move(value)});
    if (entries_.size() > scanLimit) {
        if (!indexHasRoomFor(slotCount(), entries_.size())) rebuildIndex();
        else indexEntry(static_cast<std::uint32_t>(entries_.size() - 1));
    }
}

std::vector<FieldMap::Entry> FieldMap::release()
{
    narrowSlots_.clear();
    wideSlots_.clear();
    return std::exchange(entries_, {});
}

bool FieldMap::remove(FieldKey key)
{
    const qsizetype at = indexOf(key);
    if (at < 0) return false;
    entries_.erase(entries_.begin() + at);
    rebuildIndex();
    return true;
}

void FieldMap::clear()
{
    entries_.clear();
    narrowSlots_.clear();
    wideSlots_.clear();
}

void FieldMap::reserve(std::size_t count) { entries_.reserve(count); }

void FieldMap::rebuildIndex()
{
    narrowSlots_.clear();
    wideSlots_.clear();
    if (entries_.size() <= scanLimit) return;
    std::size_t capacity = 16;
    while (!indexHasRoomFor(capacity, entries_.size())) capacity *= 2;
    // The index is rebuilt as the record grows, so the width follows the count.
    if (capacity <= 0xffff) narrowSlots_.assign(capacity, 0);
    else wideSlots_.assign(capacity, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) indexEntry(static_cast<std::uint32_t>(i));
}

void FieldMap::indexEntry(std::uint32_t position)
{
    const std::size_t mask = slotCount() - 1;
    std::size_t slot = entries_[position].key.hash() & mask;
    while (slotAt(slot) != 0) slot = (slot + 1) & mask;
    if (narrowSlots_.empty()) wideSlots_[slot] = position + 1;
    else narrowSlots_[slot] = static_cast<std::uint16_t>(position + 1);
}

bool FieldMap::operator==(const FieldMap& other) const
{
    if (entries_.size() != other.entries_.size()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        if (a.key != b.key || a.value.t != b.value.t || a.value.b != b.value.b || a.value.v != b.value.v)
            return false;
    }
    return true;
}
