#include "model/borrowed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace BorrowedPages {

namespace {

struct Region {
    const char* base = nullptr;
    std::size_t size = 0;
    std::unique_ptr<std::atomic<std::uint32_t>[]> live;
};

constexpr std::size_t kRegions = 8;
Region g_regions[kRegions];
// Regions are only added, each published by the count once whole.
std::atomic<std::size_t> g_held{0};
std::mutex g_adding;

void giveBack(const char* page, std::size_t bytes) noexcept
{
    ::madvise(const_cast<char*>(page), bytes, MADV_DONTNEED);
}

} // namespace

std::size_t pageBytes()
{
    static const std::size_t bytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return bytes;
}

void hold(const char* base, std::size_t size, const std::vector<std::uint32_t>& live)
{
    const std::size_t page = pageBytes();
    const std::size_t pages = (size + page - 1) / page;
    if (live.size() != pages) return;
    std::lock_guard lock(g_adding);
    const std::size_t at = g_held.load(std::memory_order_relaxed);
    if (at == kRegions) return;
    Region& region = g_regions[at];
    region.base = base;
    region.size = size;
    region.live = std::make_unique<std::atomic<std::uint32_t>[]>(pages);
    for (std::size_t i = 0; i < pages; ++i) {
        region.live[i].store(live[i], std::memory_order_relaxed);
        if (live[i] == 0) giveBack(base + i * page, std::min(page, size - i * page));
    }
    g_held.store(at + 1, std::memory_order_release);
}

void release(const char* bytes, std::size_t size) noexcept
{
    if (size == 0) return;
    const std::size_t held = g_held.load(std::memory_order_acquire);
    for (std::size_t r = 0; r < held; ++r) {
        const Region& region = g_regions[r];
        if (bytes < region.base || bytes - region.base >= static_cast<std::ptrdiff_t>(region.size)) continue;
        const std::size_t page = pageBytes();
        std::size_t from = static_cast<std::size_t>(bytes - region.base);
        const std::size_t end = std::min(region.size, from + size);
        while (from < end) {
            const std::size_t index = from / page;
            const std::size_t pageEnd = std::min(end, (index + 1) * page);
            const auto part = static_cast<std::uint32_t>(pageEnd - from);
            std::atomic<std::uint32_t>& live = region.live[index];
            std::uint32_t before = live.load(std::memory_order_relaxed);
            // Never below none: a page is given back once.
            while (before != 0 && !live.compare_exchange_weak(before, before > part ? before - part : 0, std::memory_order_acq_rel)) {
            }
            if (before != 0 && before <= part) giveBack(region.base + index * page, std::min(page, region.size - index * page));
            from = pageEnd;
        }
        return;
    }
}

} // namespace BorrowedPages
