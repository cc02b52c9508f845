/*
 * Caches blocks by the seed and piece they belong to, within a byte limit, dropping the least
 * recently used first. A list holds the entries with the newest use in front, and a map leads from
 * key to list position; both change together under the mutex.
 */
#include "kept_blocks.h"

#include <isa-l/crc.h>

#include <utility>

namespace DevServer {

KeptBlocks& KeptBlocks::shared()
{
    // About three first synchronisations of fifty thousand records; never destroyed, as a
    // compressing helper may still use it while the program ends.
    static KeptBlocks* blocks = new KeptBlocks(std::size_t{128} << 20);
    return *blocks;
}

KeptBlocks::Key KeptBlocks::keyOf(std::string_view seed, std::string_view piece, std::uint32_t crc)
{
    const auto seedCrc = static_cast<std::uint32_t>(
        crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(seed.data()), seed.size()));
    return Key{crc, seedCrc, piece.size()};
}

std::shared_ptr<const std::string> KeptBlocks::find(std::string_view seed, std::string_view piece, std::uint32_t crc)
{
    const Key key = keyOf(seed, piece, crc);
    std::shared_ptr<const Entry> entry;
    {
        std::lock_guard lock(mutex_);
        const auto found = byKey_.find(key);
        if (found == byKey_.end()) return nullptr;
        // Splicing moves the node to the front without invalidating the iterator kept in the map.
        order_.splice(order_.begin(), order_, found->second);
        // This shared pointer keeps the entry alive after the lock is released, so the bytes can
        // be compared without blocking others even if the entry is evicted meanwhile.
        entry = found->second->second;
    }
    // The CRCs only find the entry: the bytes decide.
    if (entry->seed != seed || entry->piece != piece) return nullptr;
    return entry->block;
}

void KeptBlocks::keep(std::string_view seed, std::string_view piece, std::uint32_t crc, std::string block)
{
    auto entry = std::make_shared<const Entry>(
        Entry{std::string(seed), std::string(piece), std::make_shared<const std::string>(std::move(block))});
    const std::size_t size = entry->bytes();
    // An entry larger than the whole limit would push out everything, itself included.
    if (size > maxBytes_) return;
    const Key key = keyOf(seed, piece, crc);
    std::lock_guard lock(mutex_);
    if (const auto found = byKey_.find(key); found != byKey_.end()) {
        // A key has one entry, so a newcomer replaces it even when only the CRCs and length agree.
        bytes_ -= found->second->second->bytes();
        order_.erase(found->second);
        byKey_.erase(found);
    }
    order_.emplace_front(key, std::move(entry));
    byKey_.emplace(key, order_.begin());
    bytes_ += size;
    // With a limit of 100, adding 40 to an older 60 and a newer 30 makes 130; dropping the 60
    // leaves 70.
    while (bytes_ > maxBytes_) {
        bytes_ -= order_.back().second->bytes();
        byKey_.erase(order_.back().first);
        order_.pop_back();
    }
}

std::size_t KeptBlocks::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace DevServer
