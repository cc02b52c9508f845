#include "model/field_map.h"

#include <QHash>

#include <utility>

namespace {

// FNV-1a over UTF-16 code units, so that Latin-1 and UTF-16 forms of a key hash alike.
constexpr std::size_t fnvBasis = 14695981039346656037ull;
constexpr std::size_t fnvPrime = 1099511628211ull;

// The index is kept at most 70 % full: probes stay short (about two for a key that is there)
// while a record of 40 fields needs 64 slots, not 128.
bool indexHasRoomFor(std::size_t slots, std::size_t entries) { return slots * 7 >= entries * 10; }

} // namespace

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
            if (key.matches(entries_[i].key)) return static_cast<qsizetype>(i);
        return -1;
    }
    const std::size_t mask = count - 1;
    for (std::size_t slot = key.hash() & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = slotAt(slot);
        if (at == 0) return -1;
        if (key.matches(entries_[at - 1].key)) return static_cast<qsizetype>(at - 1);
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
    appendNew(key, std::move(value));
    return entries_.back().value;
}

void FieldMap::appendNew(QString key, FieldValue value)
{
    entries_.push_back(Entry{std::move(key), std::move(value)});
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
    std::size_t slot = FieldKey::hashOf(entries_[position].key) & mask;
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
