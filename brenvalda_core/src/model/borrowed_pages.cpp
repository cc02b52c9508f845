/*
 * Keeps a count of live bytes for each page of up to eight mappings and drops a page from memory
 * once its count reaches zero. countLive builds the counts, hold publishes them with the mapping,
 * and release takes bytes off as they fall out of use. hold works under a mutex, while release
 * goes by atomics alone and can run on several threads at once.
 */
#include "model/borrowed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace BorrowedPages {

std::size_t pageBytes()
{
    static const std::size_t bytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return bytes;
}

namespace {

// The region does not own the mapping at base, which has to stay mapped because regions are not
// removed.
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

// Page index of the mapping at base of size bytes, to be read from the file again if touched.
void giveBack(const char* base, std::size_t size, std::size_t index) noexcept
{
    const std::size_t page = pageBytes();
    ::madvise(const_cast<char*>(base + index * page), std::min(page, size - index * page), MADV_DONTNEED);
}

// Calls part(page index, bytes) for each page the bytes [from, end) lie on, in order.
template <typename Part>
void byPage(std::size_t from, std::size_t end, Part&& part)
{
    const std::size_t page = pageBytes();
    // With pages of 4096 bytes, the range [4000, 9000) is split into 96 bytes on page 0, 4096 on
    // page 1 and 808 on page 2.
    while (from < end) {
        const std::size_t index = from / page;
        const std::size_t pageEnd = std::min(end, (index + 1) * page);
        part(index, static_cast<std::uint32_t>(pageEnd - from));
        from = pageEnd;
    }
}

} // namespace

void countLive(std::vector<std::uint32_t>& live, std::size_t offset, std::size_t bytes)
{
    byPage(offset, offset + bytes, [&](std::size_t index, std::uint32_t part) { live[index] += part; });
}

void hold(const char* base, std::size_t size, const std::vector<std::uint32_t>& live)
{
    const std::size_t page = pageBytes();
    const std::size_t pages = (size + page - 1) / page;
    // Counts made for another size are refused, and the mapping is then not registered.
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
        if (live[i] == 0) giveBack(base, size, i);
    }
    // Pairs with the acquire load in release: a thread that sees the new count also sees the
    // region's fields filled in.
    g_held.store(at + 1, std::memory_order_release);
}

void release(const char* bytes, std::size_t size) noexcept
{
    if (size == 0) return;
    const std::size_t held = g_held.load(std::memory_order_acquire);
    for (std::size_t r = 0; r < held; ++r) {
        const Region& region = g_regions[r];
        if (bytes < region.base || bytes - region.base >= static_cast<std::ptrdiff_t>(region.size)) continue;
        const auto from = static_cast<std::size_t>(bytes - region.base);
        byPage(from, std::min(region.size, from + size), [&](std::size_t index, std::uint32_t part) {
            std::atomic<std::uint32_t>& live = region.live[index];
            std::uint32_t before = live.load(std::memory_order_relaxed);
            // Never below none: a page is given back once.
            while (before != 0 && !live.compare_exchange_weak(before, before > part ? before - part : 0, std::memory_order_acq_rel)) {
            }
            // before holds the count this call replaced, so among several threads only the one
            // that brought it to zero drops the page.
            if (before != 0 && before <= part) giveBack(region.base, region.size, index);
        });
        return;
    }
}

} // namespace BorrowedPages
