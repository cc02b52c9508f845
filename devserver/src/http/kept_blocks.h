#pragma once

// Compressed blocks kept across answers. A first synchronisation sends the same records to
// every device of a role, and again to a device that starts over, so most of its pieces (and
// the seeds before them) come again byte for byte; their blocks are taken from here instead
// of being compressed again. A block is only given for a piece and seed equal to the ones it
// was made of, so what goes out is what compressing them again would make. A block is kept
// the second time its piece is compressed: an answer that never comes again (one user's own
// records) costs no copy.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace DevServer {

class KeptBlocks {
public:
    // Keeps blocks until their pieces, seeds and blocks take more than that many bytes, then
    // drops the least recently used.
    explicit KeptBlocks(std::size_t maxBytes) : maxBytes_(maxBytes) {}
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;

    // The one the answers share.
    static KeptBlocks& shared();

    struct Found {
        std::shared_ptr<const std::string> block; // stays good while held
        std::uint32_t crc = 0;                    // the piece's CRC-32, as kept with it
    };
    // The block made of the piece after that seed, if kept: found without reading the piece
    // for its CRC, as a hit compares its bytes anyway.
    std::optional<Found> find(std::string_view seed, std::string_view piece);
    // Keeps the block of a piece whose CRC-32 is crc, if the piece came before.
    void keep(std::string_view seed, std::string_view piece, std::uint32_t crc, std::string_view block);

    std::size_t bytes() const;
    // Drops every block kept.
    void clear();

private:
    struct Entry {
        std::string seed;
        std::string piece;
        std::uint32_t crc;
        std::shared_ptr<const std::string> block;
        std::size_t bytes() const { return seed.size() + piece.size() + block->size(); }
    };
    // The CRCs of the piece's head and of the seed's end, and both sizes: they find an entry.
    struct Key {
        std::uint32_t headCrc;
        std::uint32_t seedCrc;
        std::uint32_t size;
        std::uint32_t seedSize;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return (std::size_t{key.headCrc} << 32 | key.seedCrc) ^
                   ((std::size_t{key.size} << 32 | key.seedSize) * 0x9e3779b97f4a7c15ull);
        }
    };
    using Order = std::list<std::pair<Key, std::shared_ptr<const Entry>>>;

    static Key keyOf(std::string_view seed, std::string_view piece);

    const std::size_t maxBytes_;
    mutable std::mutex mutex_;
    Order order_; // the most recently used first
    std::unordered_map<Key, Order::iterator, KeyHash> byKey_;
    std::size_t bytes_ = 0;
    // The keys of pieces compressed once and not kept; forgotten all at once when full.
    std::unordered_set<Key, KeyHash> seen_;
};

} // namespace DevServer
