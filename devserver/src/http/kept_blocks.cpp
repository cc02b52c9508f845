#include "http/kept_blocks.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <utility>

namespace DevServer {

KeptBlocks& KeptBlocks::shared()
{
    // About two first synchronisations of a company with five years of records (a piece, its
    // seed and its block take about 1.25 times the answer's bytes). A first synchronisation
    // asks for its pieces in the order they were kept, so one larger than the room finds each
    // dropped before it comes again and takes none. Never destroyed, as a compressing helper
    // may still use it while the program ends.
    static KeptBlocks* blocks = new KeptBlocks(std::size_t{512} << 20);
    return *blocks;
}

namespace {

// The bytes of a piece, and of the end of its seed, that its key reads: the key only finds an
// entry, whose bytes are compared whole.
constexpr std::size_t kHeadBytes = 4096;
// Keys of pieces seen once that are remembered: a few megabytes.
constexpr std::size_t kMaxSeen = std::size_t{1} << 16;

std::uint32_t crcOf(std::string_view text)
{
    return static_cast<std::uint32_t>(crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

} // namespace

KeptBlocks::Key KeptBlocks::keyOf(std::string_view seed, std::string_view piece)
{
    // Pieces and seeds are far below 4 GiB, and the bytes decide anyway.
    return Key{crcOf(piece.substr(0, kHeadBytes)), crcOf(seed.substr(seed.size() - std::min(seed.size(), kHeadBytes))),
               static_cast<std::uint32_t>(piece.size()), static_cast<std::uint32_t>(seed.size())};
}

std::optional<KeptBlocks::Found> KeptBlocks::find(std::string_view seed, std::string_view piece)
{
    const Key key = keyOf(seed, piece);
    std::shared_ptr<const Entry> entry;
    {
        std::lock_guard lock(mutex_);
        const auto found = byKey_.find(key);
        if (found == byKey_.end()) return std::nullopt;
        order_.splice(order_.begin(), order_, found->second);
        entry = found->second->second;
    }
    // The key only finds the entry: the bytes decide.
    if (entry->seed != seed || entry->piece != piece) return std::nullopt;
    return Found{entry->block, entry->crc};
}

void KeptBlocks::keep(std::string_view seed, std::string_view piece, std::uint32_t crc, std::string_view block)
{
    const std::size_t size = seed.size() + piece.size() + block.size();
    if (size > maxBytes_) return;
    const Key key = keyOf(seed, piece);
    {
        std::lock_guard lock(mutex_);
        if (!byKey_.contains(key) && seen_.insert(key).second) {
            if (seen_.size() > kMaxSeen) seen_.clear();
            return;
        }
        seen_.erase(key);
    }
    auto entry = std::make_shared<const Entry>(
        Entry{std::string(seed), std::string(piece), crc, std::make_shared<const std::string>(block)});
    std::lock_guard lock(mutex_);
    if (const auto found = byKey_.find(key); found != byKey_.end()) {
        bytes_ -= found->second->second->bytes();
        order_.erase(found->second);
        byKey_.erase(found);
    }
    order_.emplace_front(key, std::move(entry));
    byKey_.emplace(key, order_.begin());
    bytes_ += size;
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

void KeptBlocks::clear()
{
    std::lock_guard lock(mutex_);
    byKey_.clear();
    order_.clear();
    seen_.clear();
    bytes_ = 0;
}

} // namespace DevServer
