#include "model/field_map.h"

#include "model/borrowed_pages.h"
#include "model/packed_fields.h"
#include "model/value_memory.h"

#include <QHash>

#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

namespace {

// FNV-1a over UTF-16 code units, so that Latin-1 and UTF-16 forms of a key hash alike.
constexpr std::size_t fnvBasis = 14695981039346656037ull;
constexpr std::size_t fnvPrime = 1099511628211ull;

constexpr std::uint32_t kKeyChunkBits = 10;
constexpr std::uint32_t kKeyChunkSize = 1u << kKeyChunkBits;
constexpr std::uint32_t kMaxKeyChunks = 1u << 16;

// The chunks of the key table below, null until made. Static, so that only the pages of the
// few chunks in use become resident: a table made with new would write them all.
constinit std::atomic<InternedKey::Node*> g_keyChunks[kMaxKeyChunks] = {};

// Every distinct key once, numbered in the order keys first appear. Nodes never move or die,
// so records and readers keep their numbers without a lock; only adding a key takes one.
// Holds the keys in use, a few thousand whatever the number of records.
class FieldKeyTable
{
public:
    using Node = InternedKey::Node;

    const Node* empty()
    {
        static const Node* node = intern(QStringView());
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

    // A thread holding an id got it through whatever handed it the record, which came after
    // the chunk was published: a plain load sees it.
    const Node* at(std::uint32_t id) const
    {
        return &chunks_[id >> kChunkBits].load(std::memory_order_relaxed)[id & (kChunkSize - 1)];
    }

private:
    static constexpr std::size_t kCacheSlots = 256;
    static constexpr std::size_t kCachedUtf8Max = 64;
    static constexpr std::uint32_t kChunkBits = kKeyChunkBits;
    static constexpr std::uint32_t kChunkSize = kKeyChunkSize;
    static constexpr std::uint32_t kMaxChunks = kMaxKeyChunks;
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
        const std::uint32_t id = count_;
        const std::uint32_t chunk = id >> kChunkBits;
        if (chunk >= kMaxChunks) throw std::length_error("Too many distinct field keys");
        if (!chunks_[chunk].load(std::memory_order_relaxed))
            chunks_[chunk].store(new Node[kChunkSize], std::memory_order_release);
        Node* node = &chunks_[chunk].load(std::memory_order_relaxed)[id & (kChunkSize - 1)];
        *node = Node{text, hash, id};
        ++count_;
        byText_.insert(text, node);
        return node;
    }

    std::mutex mutex_;
    QHash<QString, const Node*> byText_;
    std::uint32_t count_ = 0;
    static constexpr std::atomic<Node*>* chunks_ = g_keyChunks;
};

FieldKeyTable& fieldKeys()
{
    static FieldKeyTable* table = new FieldKeyTable; // outlives every record, also static ones
    return *table;
}

// Maps past this many fields keep an index; smaller ones are scanned.
constexpr std::uint32_t kScanLimit = 8;

// The index is kept at most 75 % full: probes stay short (about two for a key that is there)
// while a record of 12 fields needs 16 slots and one of 40 fields 64, not 32 and 128.
std::size_t slotCountFor(std::uint32_t capacity)
{
    if (capacity <= kScanLimit) return 0;
    std::size_t slots = 16;
    while (slots * 3 < std::size_t{capacity} * 4) slots *= 2;
    return slots;
}

// A slot holds a position + 1: one byte is enough up to 256 slots (192 fields), two up to
// 65 536.
std::size_t slotWidth(std::size_t slots) { return slots <= 256 ? 1 : slots <= 65536 ? 2 : 4; }

std::size_t blockBytes(std::uint32_t capacity)
{
    const std::size_t slots = slotCountFor(capacity);
    return std::size_t{capacity} * (sizeof(FieldValue) + sizeof(std::uint32_t)) + slots * slotWidth(slots);
}

} // namespace

InternedKey::InternedKey() : node_(fieldKeys().empty()) {}

InternedKey::InternedKey(const QString& key) : node_(fieldKeys().intern(QStringView(key))) {}

InternedKey::InternedKey(QStringView key) : node_(fieldKeys().intern(key)) {}

InternedKey InternedKey::fromUtf8(std::string_view utf8) { return InternedKey(fieldKeys().intern(utf8)); }

InternedKey InternedKey::fromId(std::uint32_t id) { return InternedKey(fieldKeys().at(id)); }

std::size_t FieldKey::hashOf(QStringView key)
{
    std::size_t h = fnvBasis;
    for (const QChar c : key) h = (h ^ c.unicode()) * fnvPrime;
    return h;
}

std::size_t FieldKey::hash() const
{
    if (interned_) return interned_->hash;
    if (!isLatin1_) return hashOf(utf16_);
    std::size_t h = fnvBasis;
    for (const char c : latin1_) h = (h ^ static_cast<unsigned char>(c)) * fnvPrime;
    return h;
}

namespace {

// The lock of a packed map's first read; maps share a few, by address. Reading the packed
// bytes in place shares it: the work threads filing an index read records side by side, and
// waited for one another's reads of records on the same lock.
std::shared_mutex& unpackLock(const void* map)
{
    // Records lie side by side: by its low bits alone, a map's address puts the records the
    // work threads read at once on a few of the locks.
    static std::shared_mutex locks[64];
    const std::uint64_t spread = std::uint64_t(reinterpret_cast<std::uintptr_t>(map)) * 0x9E3779B97F4A7C15ull;
    return locks[spread >> 58];
}

} // namespace

// --- The map -----------------------------------------------------------------------------

FieldMap FieldMap::fromPacked(std::string_view packed)
{
    FieldMap out;
    if (packed.empty()) return out;
    void* block = ValueMemory::allocatePacked(packed.size());
    std::memcpy(block, packed.data(), packed.size());
    out.values_ = static_cast<FieldValue*>(block);
    out.size_ = static_cast<std::uint32_t>(packed.size());
    out.capacity_ = kPacked;
    return out;
}

FieldMap FieldMap::fromBorrowedPacked(std::string_view packed)
{
    FieldMap out;
    if (packed.empty()) return out;
    out.values_ = reinterpret_cast<FieldValue*>(const_cast<char*>(packed.data()));
    out.size_ = static_cast<std::uint32_t>(packed.size());
    out.capacity_ = kBorrowed;
    return out;
}

void FieldMap::unpack() const
{
    std::lock_guard lock(unpackLock(this));
    // Another thread may have unpacked it while this one waited.
    if (!packedIn(std::atomic_ref<std::uint32_t>(capacity_).load(std::memory_order_relaxed))) return;
    FieldMap made = PackedFields::decode(std::string_view(reinterpret_cast<const char*>(values_), size_));
    dropPacked();
    values_ = std::exchange(made.values_, nullptr);
    size_ = std::exchange(made.size_, 0);
    std::atomic_ref<std::uint32_t>(capacity_).store(std::exchange(made.capacity_, 0), std::memory_order_release);
}

void FieldMap::dropPacked() const noexcept
{
    if (capacity_ == kPacked) ValueMemory::deallocatePacked(values_, size_);
    else BorrowedPages::release(reinterpret_cast<const char*>(values_), size_);
}

std::vector<FieldMap::Entry> FieldMap::peek(const std::function<bool(std::string_view key)>& wanted, std::size_t enough) const
{
    if (isPacked()) {
        std::shared_lock lock(unpackLock(this));
        if (packedIn(capacity_))
            return PackedFields::fieldsOf(std::string_view(reinterpret_cast<const char*>(values_), size_), wanted, enough);
    }
    std::vector<Entry> out;
    for (const auto& entry : *this) {
        if (out.size() >= enough) break;
        if (wanted(entry.key.toStdString())) out.push_back(Entry{entry.key, entry.value});
    }
    return out;
}

QByteArray FieldMap::packed() const
{
    if (isPacked()) {
        std::shared_lock lock(unpackLock(this));
        if (packedIn(capacity_)) return QByteArray(reinterpret_cast<const char*>(values_), static_cast<qsizetype>(size_));
    }
    return PackedFields::encode(*this);
}

FieldMap::FieldMap(const FieldMap& other)
{
    if (other.isPacked()) {
        std::shared_lock lock(unpackLock(&other));
        // A copy holds its bytes itself: borrowed bytes have one reader, whose pages go back
        // once it no longer reads them.
        if (packedIn(other.capacity_)) {
            *this = fromPacked(std::string_view(reinterpret_cast<const char*>(other.values_), other.size_));
            return;
        }
    }
    if (other.size_ == 0) return;
    regrow(other.size_);
    for (std::uint32_t i = 0; i < other.size_; ++i) {
        std::construct_at(values_ + i, other.values_[i]);
        keys()[i] = other.keys()[i];
        size_ = i + 1;
    }
    rebuildIndex();
}

FieldMap::FieldMap(FieldMap&& other) noexcept
    : values_(std::exchange(other.values_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

FieldMap& FieldMap::operator=(const FieldMap& other)
{
    if (this != &other) *this = FieldMap(other);
    return *this;
}

FieldMap& FieldMap::operator=(FieldMap&& other) noexcept
{
    if (this == &other) return *this;
    freeBlock();
    values_ = std::exchange(other.values_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

FieldMap::~FieldMap() { freeBlock(); }

void FieldMap::freeBlock() noexcept
{
    if (!values_) return;
    if (packedIn(capacity_)) {
        dropPacked();
        values_ = nullptr;
        size_ = capacity_ = 0;
        return;
    }
    std::destroy_n(values_, size_);
    ValueMemory::deallocate(values_, blockBytes(capacity_));
    values_ = nullptr;
    size_ = capacity_ = 0;
}

std::size_t FieldMap::slotAt(std::size_t slot, std::size_t width) const
{
    switch (width) {
    case 1: return static_cast<const std::uint8_t*>(slotBase())[slot];
    case 2: return static_cast<const std::uint16_t*>(slotBase())[slot];
    default: return static_cast<const std::uint32_t*>(slotBase())[slot];
    }
}

void FieldMap::setSlot(std::size_t slot, std::size_t width, std::uint32_t positionPlusOne)
{
    switch (width) {
    case 1: static_cast<std::uint8_t*>(slotBase())[slot] = static_cast<std::uint8_t>(positionPlusOne); break;
    case 2: static_cast<std::uint16_t*>(slotBase())[slot] = static_cast<std::uint16_t>(positionPlusOne); break;
    default: static_cast<std::uint32_t*>(slotBase())[slot] = positionPlusOne; break;
    }
}

qsizetype FieldMap::indexOf(FieldKey key) const
{
    const std::uint32_t* ids = keys();
    const InternedKey::Node* interned = key.interned();
    const std::size_t count = slotCountFor(capacity_);
    if (count == 0) {
        for (std::uint32_t i = 0; i < size_; ++i) {
            if (interned ? ids[i] == interned->id : key.matches(InternedKey::fromId(ids[i]).text()))
                return static_cast<qsizetype>(i);
        }
        return -1;
    }
    const std::size_t mask = count - 1;
    const std::size_t width = slotWidth(count);
    const std::size_t hash = key.hash();
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::size_t at = slotAt(slot, width);
        if (at == 0) return -1;
        const std::uint32_t id = ids[at - 1];
        if (interned) {
            if (id == interned->id) return static_cast<qsizetype>(at - 1);
            continue;
        }
        const InternedKey candidate = InternedKey::fromId(id);
        if (candidate.hash() == hash && key.matches(candidate.text())) return static_cast<qsizetype>(at - 1);
    }
}

const FieldValue* FieldMap::find(FieldKey key) const
{
    ready();
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : values_ + at;
}

FieldValue* FieldMap::find(FieldKey key)
{
    ready();
    const qsizetype at = indexOf(key);
    return at < 0 ? nullptr : values_ + at;
}

FieldValue& FieldMap::set(const QString& key, FieldValue value)
{
    if (FieldValue* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    appendNew(InternedKey(key), std::move(value));
    return values_[size_ - 1];
}

FieldValue& FieldMap::set(InternedKey key, FieldValue value)
{
    if (FieldValue* existing = find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    appendNew(key, std::move(value));
    return values_[size_ - 1];
}

void FieldMap::appendNew(InternedKey key, FieldValue value)
{
    ready();
    // Stored values, however made, keep their parts in the shared small-block memory.
    ValueMemory::adopt(value.v);
    if (size_ == capacity_) regrow(capacity_ < 4 ? 4 : capacity_ + capacity_ / 2);
    std::construct_at(values_ + size_, std::move(value));
    keys()[size_] = key.id();
    ++size_;
    if (slotCountFor(capacity_) != 0) indexEntry(size_ - 1, false);
}

bool FieldMap::assignDistinct(std::vector<Entry>& fields)
{
    FieldMap made;
    const auto count = static_cast<std::uint32_t>(fields.size());
    if (count != 0) {
        made.regrow(count);
        std::uint32_t* ids = made.keys();
        for (std::uint32_t i = 0; i < count; ++i) ids[i] = fields[i].key.id();
        // Entering the keys finds a repeated one; a small map compares them all.
        if (slotCountFor(count) != 0) {
            for (std::uint32_t i = 0; i < count; ++i)
                if (!made.indexEntry(i, true)) return false;
        } else {
            for (std::uint32_t i = 1; i < count; ++i)
                for (std::uint32_t j = 0; j < i; ++j)
                    if (ids[i] == ids[j]) return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            ValueMemory::adopt(fields[i].value.v);
            std::construct_at(made.values_ + i, std::move(fields[i].value));
            made.size_ = i + 1;
        }
    }
    fields.clear();
    *this = std::move(made);
    return true;
}

std::vector<FieldMap::Entry> FieldMap::release()
{
    ready();
    std::vector<Entry> out;
    out.reserve(size_);
    for (std::uint32_t i = 0; i < size_; ++i) out.push_back(Entry{InternedKey::fromId(keys()[i]), std::move(values_[i])});
    freeBlock();
    return out;
}

bool FieldMap::remove(FieldKey key)
{
    ready();
    const qsizetype at = indexOf(key);
    if (at < 0) return false;
    std::uint32_t* ids = keys();
    for (auto i = static_cast<std::uint32_t>(at); i + 1 < size_; ++i) {
        values_[i] = std::move(values_[i + 1]);
        ids[i] = ids[i + 1];
    }
    std::destroy_at(values_ + size_ - 1);
    --size_;
    rebuildIndex();
    return true;
}

void FieldMap::clear() { freeBlock(); }

void FieldMap::reserve(std::size_t count)
{
    ready();
    if (count > capacity_) regrow(static_cast<std::uint32_t>(count));
}

void FieldMap::regrow(std::uint32_t capacity)
{
    auto* block = static_cast<FieldValue*>(ValueMemory::allocate(blockBytes(capacity)));
    FieldMap grown;
    grown.values_ = block;
    grown.capacity_ = capacity;
    for (std::uint32_t i = 0; i < size_; ++i) {
        std::construct_at(grown.values_ + i, std::move(values_[i]));
        grown.keys()[i] = keys()[i];
        grown.size_ = i + 1;
    }
    *this = std::move(grown);
    rebuildIndex();
}

void FieldMap::rebuildIndex()
{
    const std::size_t count = slotCountFor(capacity_);
    if (count == 0) return;
    std::memset(slotBase(), 0, count * slotWidth(count));
    for (std::uint32_t i = 0; i < size_; ++i) indexEntry(i, false);
}

bool FieldMap::indexEntry(std::uint32_t position, bool refuseDuplicate)
{
    const std::size_t count = slotCountFor(capacity_);
    const std::size_t mask = count - 1;
    const std::size_t width = slotWidth(count);
    const std::uint32_t* ids = keys();
    const std::uint32_t id = ids[position];
    std::size_t slot = InternedKey::fromId(id).hash() & mask;
    for (std::size_t at; (at = slotAt(slot, width)) != 0; slot = (slot + 1) & mask)
        if (refuseDuplicate && ids[at - 1] == id) return false;
    setSlot(slot, width, position + 1);
    return true;
}

bool FieldMap::operator==(const FieldMap& other) const
{
    ready();
    other.ready();
    if (size_ != other.size_) return false;
    for (std::uint32_t i = 0; i < size_; ++i) {
        const FieldValue& a = values_[i];
        const FieldValue& b = other.values_[i];
        if (keys()[i] != other.keys()[i] || a.t != b.t || a.b != b.b || a.v != b.v) return false;
    }
    return true;
}
