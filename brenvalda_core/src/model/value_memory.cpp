#include "model/value_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Under AddressSanitizer every block comes from the system, so that a read or write past a
// record's fields or a value's block is caught instead of landing in a neighbour.
#if defined(__SANITIZE_ADDRESS__)
#define BRENVALDA_SYSTEM_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRENVALDA_SYSTEM_BLOCKS 1
#endif
#endif

namespace {

// Block sizes: up to 512 bytes in steps of 8 (aligned to 8), or of 16 for blocks asked with an
// alignment of 16 (maps ask so); up to 16 KiB in steps of 16, always aligned to 16 (a record's
// field table, whose size is exact: a coarser step would cost a store of millions of records
// dozens of bytes each). Larger blocks, and stricter alignments, go to the system allocator.
constexpr std::size_t kMaxSmall = 512;
constexpr std::size_t kMaxMedium = 16 * 1024;
constexpr std::size_t kSmallClasses = kMaxSmall / 8;
constexpr std::size_t kAlignedClasses = kMaxSmall / 16;
constexpr std::size_t kMediumStep = 16;
constexpr std::size_t kMediumClasses = (kMaxMedium - kMaxSmall) / kMediumStep;
constexpr std::size_t kFirstAligned = kSmallClasses;
constexpr std::size_t kFirstMedium = kFirstAligned + kAlignedClasses;
constexpr std::size_t kClasses = kFirstMedium + kMediumClasses;
constexpr std::size_t kNoClass = kClasses;
// Chunks are large, so that a store of millions of blocks costs a few hundred calls to the
// system, not a hundred thousand page faults.
constexpr std::size_t kChunkBytes = 2 * 1024 * 1024;
constexpr std::size_t kPageBytes = 4096;
// Freed blocks a thread keeps per class before it hands them to the others.
constexpr std::uint32_t kKeptPerThread = 512;

// Boost.JSON asks for a key's text with an alignment of 1 and gives it back so from a map, but
// with its default alignment when a key is dropped before any map took it (a read cut short
// inside a map): both ways must name the same block. Such blocks are served as aligned to 16.
constexpr std::size_t blockAlign(std::size_t align) { return align == 1 ? boost::json::memory_resource::max_align : align; }

std::size_t classOf(std::size_t bytes, std::size_t align)
{
#if defined(BRENVALDA_SYSTEM_BLOCKS)
    (void)bytes;
    (void)align;
    return kNoClass;
#else
    if (bytes == 0) bytes = 1;
    if (align <= 8 && bytes <= kMaxSmall) return (bytes - 1) / 8;
    if (align <= 16 && bytes <= kMaxSmall) return kFirstAligned + (bytes - 1) / 16;
    if (align <= 16 && bytes <= kMaxMedium) return kFirstMedium + (bytes - kMaxSmall - 1) / kMediumStep;
    return kNoClass;
#endif
}

constexpr std::size_t sizeOf(std::size_t c)
{
    if (c < kFirstAligned) return (c + 1) * 8;
    if (c < kFirstMedium) return (c - kFirstAligned + 1) * 16;
    return kMaxSmall + (c - kFirstMedium + 1) * kMediumStep;
}

constexpr bool needs16(std::size_t c) { return c >= kFirstAligned; }

struct FreeBlock
{
    FreeBlock* next;
};

struct FreeList
{
    FreeBlock* head = nullptr;
    FreeBlock* tail = nullptr;
    std::uint32_t count = 0;

    void push(void* p)
    {
        auto* block = static_cast<FreeBlock*>(p);
        block->next = head;
        if (!head) tail = block;
        head = block;
        ++count;
    }
    void* pop()
    {
        FreeBlock* block = head;
        head = block->next;
        if (!head) tail = nullptr;
        --count;
        return block;
    }
    // Moves every block of other to this list.
    void take(FreeList& other)
    {
        if (!other.head) return;
        other.tail->next = head;
        if (!head) tail = other.tail;
        head = other.head;
        count += other.count;
        other = FreeList();
    }
};

// A thread's own free blocks and the rest of its current chunk: the decoders of a load each
// carve their own, without a lock. Trivially destructible, so that it can still be read
// while the thread's other objects are destroyed (values freed from there go to the shared
// lists).
struct ThreadCache
{
    FreeList lists[kClasses];
    char* bump = nullptr;
    char* bumpEnd = nullptr;
    bool registered = false;
    bool gone = false;
};

constinit thread_local ThreadCache t_cache;

char* newSystemChunk()
{
#if defined(__linux__)
    // Plain pages, faulted in as they are carved. Huge pages would need fewer faults, but where
    // free ones are scarce the kernel compacts memory before it gives one, which made a load
    // twice as slow; asking for every page at once makes the decoders of a load wait for each
    // other on the process's memory map.
    void* mapped = mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(mapped);
#else
    return static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(16)));
#endif
}

// Carves a block of class c from [bump, end), which has room for it. A block that must be
// aligned to 16 may leave a gap of 8 bytes before it: the gap is a block of the smallest class.
void* carve(char*& bump, std::size_t c, FreeList& smallest)
{
    if (needs16(c) && (reinterpret_cast<std::uintptr_t>(bump) & 15) != 0) {
        smallest.push(bump);
        bump += 8;
    }
    void* p = bump;
    bump += sizeOf(c);
    return p;
}

// Room for a block of class c, its alignment gap included.
bool hasRoom(const char* bump, const char* end, std::size_t c)
{
    return static_cast<std::size_t>(end - bump) >= sizeOf(c) + (needs16(c) ? 8 : 0);
}

class SmallBlockMemory final : public boost::json::memory_resource
{
public:
    // What a thread kept goes to the shared lists when it ends; its unused chunk rest too.
    void handBack(ThreadCache& cache)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t c = 0; c < kClasses; ++c) {
            shared_[c].take(cache.lists[c]);
            if (shared_[c].head) sharedHas_[c].store(true, std::memory_order_relaxed);
        }
        keepSpareLocked(cache.bump, cache.bumpEnd);
        cache.bump = cache.bumpEnd = nullptr;
    }

    void releaseRest(ThreadCache& cache)
    {
        if (!cache.bump) return;
#if defined(__linux__)
        // The untouched pages leave the process; they come back as zeros when carved again.
        const auto from = (reinterpret_cast<std::uintptr_t>(cache.bump) + kPageBytes - 1) & ~(kPageBytes - 1);
        const auto to = reinterpret_cast<std::uintptr_t>(cache.bumpEnd);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#endif
        std::lock_guard lock(mutex_);
        keepSpareLocked(cache.bump, cache.bumpEnd);
        cache.bump = cache.bumpEnd = nullptr;
    }

private:
    ThreadCache& cache();

    void* do_allocate(std::size_t bytes, std::size_t align) override
    {
        align = blockAlign(align);
        const std::size_t c = classOf(bytes, align);
        if (c == kNoClass) return ::operator new(bytes, std::align_val_t(align));
        ThreadCache& local = cache();
        if (local.gone) return sharedAllocate(c);
        if (local.lists[c].head) return local.lists[c].pop();
        // Only blocks that another thread handed over are worth the lock: a load allocates
        // millions of blocks on every core and frees next to none.
        if (sharedHas_[c].load(std::memory_order_relaxed)) {
            std::lock_guard lock(mutex_);
            if (shared_[c].head) {
                local.lists[c].take(shared_[c]);
                sharedHas_[c].store(false, std::memory_order_relaxed);
                return local.lists[c].pop();
            }
        }
        if (!hasRoom(local.bump, local.bumpEnd, c)) {
            std::lock_guard lock(mutex_);
            newChunkLocked(local.bump, local.bumpEnd);
        }
        return carve(local.bump, c, local.lists[0]);
    }

    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override
    {
        align = blockAlign(align);
        const std::size_t c = classOf(bytes, align);
        if (c == kNoClass) {
            ::operator delete(p, bytes, std::align_val_t(align));
            return;
        }
        ThreadCache& local = cache();
        if (local.gone) {
            std::lock_guard lock(mutex_);
            shared_[c].push(p);
            sharedHas_[c].store(true, std::memory_order_relaxed);
            return;
        }
        FreeList& list = local.lists[c];
        list.push(p);
        if (list.count > kKeptPerThread) {
            std::lock_guard lock(mutex_);
            shared_[c].take(list);
            sharedHas_[c].store(true, std::memory_order_relaxed);
        }
    }

    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    void* sharedAllocate(std::size_t c)
    {
        std::lock_guard lock(mutex_);
        if (shared_[c].head) {
            void* p = shared_[c].pop();
            if (!shared_[c].head) sharedHas_[c].store(false, std::memory_order_relaxed);
            return p;
        }
        if (!hasRoom(spareBump_, spareEnd_, c)) newChunkLocked(spareBump_, spareEnd_);
        void* p = carve(spareBump_, c, shared_[0]);
        if (shared_[0].head) sharedHas_[0].store(true, std::memory_order_relaxed);
        return p;
    }

    // A rest large enough for any block is kept for the next thread that needs a chunk; a
    // smaller one is given up.
    void keepSpareLocked(char* bump, char* end)
    {
        if (bump && static_cast<std::size_t>(end - bump) >= kMaxMedium + 8) spares_.push_back({bump, end});
    }

    // Threads that ended left the rest of their chunks: the next one to need a chunk takes one.
    void newChunkLocked(char*& bump, char*& end)
    {
        if (!spares_.empty()) {
            std::tie(bump, end) = spares_.back();
            spares_.pop_back();
            return;
        }
        // Never given back: the blocks are reused, and values copied out of records may
        // outlive every record.
        bump = newSystemChunk();
        end = bump + kChunkBytes;
    }

    std::mutex mutex_;
    FreeList shared_[kClasses];
    // Whether shared_ holds blocks of the class; read without the lock, so a thread may miss
    // blocks handed over a moment ago and carve new ones instead.
    std::atomic<bool> sharedHas_[kClasses] = {};
    std::vector<std::pair<char*, char*>> spares_;
    // Where allocations go once their thread has ended.
    char* spareBump_ = nullptr;
    char* spareEnd_ = nullptr;
};

SmallBlockMemory& memory()
{
    static SmallBlockMemory* resource = new SmallBlockMemory; // outlives every value, also static ones
    return *resource;
}

struct ThreadCacheGuard
{
    ~ThreadCacheGuard()
    {
        memory().handBack(t_cache);
        t_cache.gone = true;
    }
};

ThreadCache& SmallBlockMemory::cache()
{
    ThreadCache& local = t_cache;
    if (!local.registered) {
        local.registered = true;
        thread_local ThreadCacheGuard guard;
        (void)guard;
    }
    return local;
}

// --- Packed blocks -----------------------------------------------------------------------

// A chunk of packed blocks begins with its count of users, and chunks are aligned to their
// size, so that a block finds its chunk by rounding its address down.
constexpr std::size_t kPackedChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kPackedHeaderBytes = 16;
// Larger blocks are the system's: a chunk holds at least sixteen.
constexpr std::size_t kMaxPackedBlock = (kPackedChunkBytes - kPackedHeaderBytes) / 16;

struct PackedChunk
{
    // The blocks in use, and one more while a thread still carves from the chunk.
    std::atomic<std::uint32_t> users;
};

std::atomic<std::size_t> g_packedChunkBytes{0};

PackedChunk* newPackedChunk()
{
#if defined(__linux__)
    // Mapped and unmapped directly: the allocator would keep a freed chunk for itself.
    void* mapped = mmap(nullptr, 2 * kPackedChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + kPackedChunkBytes - 1) & ~(kPackedChunkBytes - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t after = aligned + kPackedChunkBytes;
    if (start + 2 * kPackedChunkBytes > after) munmap(reinterpret_cast<void*>(after), start + 2 * kPackedChunkBytes - after);
    void* chunk = reinterpret_cast<void*>(aligned);
#if defined(MADV_POPULATE_WRITE)
    // The chunk is filled at once: its pages in one call cost a fraction of a fault each.
    madvise(chunk, kPackedChunkBytes, MADV_POPULATE_WRITE);
#endif
#else
    void* chunk = ::operator new(kPackedChunkBytes, std::align_val_t(kPackedChunkBytes));
#endif
    g_packedChunkBytes.fetch_add(kPackedChunkBytes, std::memory_order_relaxed);
    return new (chunk) PackedChunk{1u}; // braces: clang 14 has no aggregate construct_at
}

void leavePackedChunk(PackedChunk* chunk) noexcept
{
    if (chunk->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::destroy_at(chunk);
    g_packedChunkBytes.fetch_sub(kPackedChunkBytes, std::memory_order_relaxed);
#if defined(__linux__)
    munmap(chunk, kPackedChunkBytes);
#else
    ::operator delete(static_cast<void*>(chunk), std::align_val_t(kPackedChunkBytes));
#endif
}

// A thread's chunk of packed blocks and what is left of it; trivially destructible, as
// ThreadCache.
struct PackedCarver
{
    PackedChunk* chunk = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
    bool registered = false;
    bool gone = false;

    void leave() noexcept
    {
#if defined(__linux__)
        // The chunk was filled at once: the pages no block will use leave the process now,
        // not when its last block goes.
        if (chunk) {
            const auto from = (reinterpret_cast<std::uintptr_t>(bump) + kPageBytes - 1) & ~(kPageBytes - 1);
            const auto to = reinterpret_cast<std::uintptr_t>(end);
            if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        }
#endif
        if (chunk) leavePackedChunk(chunk);
        chunk = nullptr;
        bump = end = nullptr;
    }
};

constinit thread_local PackedCarver t_packed;

struct PackedCarverGuard
{
    ~PackedCarverGuard()
    {
        t_packed.leave();
        t_packed.gone = true;
    }
};

PackedCarver& packedCarver()
{
    PackedCarver& local = t_packed;
    if (!local.registered) {
        local.registered = true;
        thread_local PackedCarverGuard guard;
        (void)guard;
    }
    return local;
}

bool systemPacked(std::size_t bytes)
{
#if defined(BRENVALDA_SYSTEM_BLOCKS)
    (void)bytes;
    return true;
#else
    return bytes > kMaxPackedBlock;
#endif
}

} // namespace

namespace ValueMemory {

boost::json::storage_ptr storage() { return boost::json::storage_ptr(&memory()); }

void place(Json& target, Json&& source)
{
    // Assigning would keep the target's memory: the value is built anew in place instead,
    // after the only step that can fail.
    Json moved(std::move(source), storage());
    std::destroy_at(&target);
    std::construct_at(&target, std::move(moved));
}

void adopt(Json& value)
{
    if (value.storage().get() != &memory()) place(value, std::move(value));
}

void* allocate(std::size_t bytes) { return memory().allocate(bytes, 8); }

void deallocate(void* block, std::size_t bytes) noexcept { memory().deallocate(block, bytes, 8); }

bool pooled()
{
#if defined(BRENVALDA_SYSTEM_BLOCKS)
    return false;
#else
    return true;
#endif
}

void releaseThreadRest()
{
    ThreadCache& local = t_cache;
    if (local.gone) return;
    memory().releaseRest(local);
    // Its chunk of packed blocks goes once the blocks carved from it are freed.
    if (!t_packed.gone) t_packed.leave();
}

void* allocatePacked(std::size_t bytes)
{
    if (systemPacked(bytes)) return ::operator new(bytes == 0 ? 1 : bytes);
    const std::size_t size = bytes == 0 ? 8 : (bytes + 7) & ~std::size_t{7};
    PackedCarver& local = packedCarver();
    if (local.gone) {
        // After the thread's own objects are gone: a chunk for this block alone.
        PackedChunk* own = newPackedChunk();
        return reinterpret_cast<char*>(own) + kPackedHeaderBytes;
    }
    if (static_cast<std::size_t>(local.end - local.bump) < size) {
        local.leave();
        local.chunk = newPackedChunk();
        local.bump = reinterpret_cast<char*>(local.chunk) + kPackedHeaderBytes;
        local.end = reinterpret_cast<char*>(local.chunk) + kPackedChunkBytes;
    }
    local.chunk->users.fetch_add(1, std::memory_order_relaxed);
    void* block = local.bump;
    local.bump += size;
    return block;
}

void deallocatePacked(void* block, std::size_t bytes) noexcept
{
    if (!block) return;
    if (systemPacked(bytes)) {
        ::operator delete(block);
        return;
    }
    leavePackedChunk(reinterpret_cast<PackedChunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kPackedChunkBytes - 1)));
}

std::size_t packedChunkBytes() { return g_packedChunkBytes.load(std::memory_order_relaxed); }

} // namespace ValueMemory
