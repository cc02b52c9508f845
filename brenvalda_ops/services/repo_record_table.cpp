#include "services/repo_record_table.h"

#include <QHash>
#include <QtGlobal>

#include <bit>

namespace {

// Filled to at most four fifths: linear probing stays short, and the table costs about 20
// bytes a record.
constexpr std::size_t kMaxLoadNum = 4;
constexpr std::size_t kMaxLoadDen = 5;
constexpr std::size_t kMinSlots = 16;

std::size_t hashOf(const QString& id) { return qHash(id); }

std::size_t slotsFor(std::size_t count)
{
    const std::size_t needed = count * kMaxLoadDen / kMaxLoadNum + 1;
    return std::bit_ceil(std::max(needed, kMinSlots));
}

} // namespace

RepoRecordTable::~RepoRecordTable() { clear(); }

void RepoRecordTable::clear()
{
    for (Slot& slot : slots_) {
        delete slot.record;
        slot = Slot{};
    }
    size_ = 0;
}

std::size_t RepoRecordTable::home(std::size_t hash) const
{
    // The hash's high bits after a multiply: ids that differ only in their last characters
    // still spread over the whole table.
    const int shift = 64 - std::countr_zero(slots_.size());
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9e3779b97f4a7c15ull) >> shift);
}

SyncRecord* RepoRecordTable::find(const QString& id) const
{
    if (size_ == 0) return nullptr;
    const std::size_t hash = hashOf(id);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.record) return nullptr;
        if (slot.hash == hash && slot.record->id == id) return slot.record;
    }
}

std::size_t RepoRecordTable::prefetch(const QString& id) const
{
    const std::size_t hash = hashOf(id);
#if defined(__GNUC__) || defined(__clang__)
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(hash)], 1);
#endif
    return hash;
}

SyncRecord* RepoRecordTable::add(std::unique_ptr<SyncRecord> record)
{
    const std::size_t hash = hashOf(record->id);
    return add(std::move(record), hash);
}

SyncRecord* RepoRecordTable::add(std::unique_ptr<SyncRecord> record, std::size_t hash)
{
    // A hash that is not the id's would file the record where no find looks.
    Q_ASSERT(hash == hashOf(record->id));
    if ((size_ + 1) * kMaxLoadDen > slots_.size() * kMaxLoadNum) grow(slotsFor(size_ + 1));
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(hash);
    for (; slots_[i].record; i = (i + 1) & mask)
        if (slots_[i].hash == hash && slots_[i].record->id == record->id) return nullptr;
    slots_[i] = {hash, record.release()};
    ++size_;
    return slots_[i].record;
}

std::unique_ptr<SyncRecord> RepoRecordTable::take(const QString& id)
{
    if (size_ == 0) return nullptr;
    const std::size_t hash = hashOf(id);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(hash);
    for (;; i = (i + 1) & mask) {
        if (!slots_[i].record) return nullptr;
        if (slots_[i].hash == hash && slots_[i].record->id == id) break;
    }
    std::unique_ptr<SyncRecord> taken(slots_[i].record);
    // Shifts back each later entry of the run that may sit in the hole, so that no probe ever
    // meets an empty slot before its entry and no slot needs a mark of its own.
    for (std::size_t j = (i + 1) & mask; slots_[j].record; j = (j + 1) & mask) {
        const std::size_t want = home(slots_[j].hash);
        // The entry stays where its home lies cyclically in (i, j].
        const bool stays = i <= j ? (i < want && want <= j) : (i < want || want <= j);
        if (stays) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = Slot{};
    --size_;
    return taken;
}

void RepoRecordTable::reserve(std::size_t count)
{
    const std::size_t wanted = slotsFor(count);
    if (wanted > slots_.size()) grow(wanted);
}

void RepoRecordTable::grow(std::size_t capacity)
{
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (!slot.record) continue;
        std::size_t i = home(slot.hash);
        while (slots_[i].record) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}
