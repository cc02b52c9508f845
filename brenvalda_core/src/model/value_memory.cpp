#include "model/value_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Blocks of up to kMaxSmall bytes in steps of kGrain; larger ones, and any that asks for a
// stricter alignment, go to the system allocator.
constexpr std::size_t kGrain = 8;
constexpr std::size_t kMaxSmall = 512;
constexpr std::size_t kClasses = kMaxSmall / kGrain;
constexpr std::size_t kChunkBytes = 256 * 1024;
// Freed blocks a thread keeps per size before it hands them to the others.
constexpr std::uint32_t kKeptPerThread = 512;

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

class SmallBlockMemory final : public boost::json::memory_resource
{
public:
    // What a thread kept goes to the shared lists when it ends; its unused chunk rest too.
    void handBack(ThreadCache& cache)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t c = 0; c < kClasses; ++c) shared_[c].take(cache.lists[c]);
        if (static_cast<std::size_t>(cache.bumpEnd - cache.bump) >= kMaxSmall) spares_.push_back({cache.bump, cache.bumpEnd});
        cache.bump = cache.bumpEnd = nullptr;
    }

private:
    static std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGrain; }
    static bool isSmall(std::size_t bytes, std::size_t align) { return bytes <= kMaxSmall && align <= kGrain; }

    ThreadCache& cache();

    void* do_allocate(std::size_t bytes, std::size_t align) override
    {
        if (!isSmall(bytes, align)) return ::operator new(bytes, std::align_val_t(align));
        const std::size_t c = classOf(bytes);
        const std::size_t size = (c + 1) * kGrain;
        ThreadCache& local = cache();
        if (local.gone) return sharedAllocate(c, size);
        if (local.lists[c].head) return local.lists[c].pop();
        {
            std::lock_guard lock(mutex_);
            if (shared_[c].head) {
                local.lists[c].take(shared_[c]);
                return local.lists[c].pop();
            }
        }
        if (static_cast<std::size_t>(local.bumpEnd - local.bump) < size) newChunk(local.bump, local.bumpEnd);
        void* p = local.bump;
        local.bump += size;
        return p;
    }

    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override
    {
        if (!isSmall(bytes, align)) {
            ::operator delete(p, bytes, std::align_val_t(align));
            return;
        }
        const std::size_t c = classOf(bytes);
        ThreadCache& local = cache();
        if (local.gone) {
            std::lock_guard lock(mutex_);
            shared_[c].push(p);
            return;
        }
        FreeList& list = local.lists[c];
        list.push(p);
        if (list.count > kKeptPerThread) {
            std::lock_guard lock(mutex_);
            shared_[c].take(list);
        }
    }

    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    void* sharedAllocate(std::size_t c, std::size_t size)
    {
        std::lock_guard lock(mutex_);
        if (shared_[c].head) return shared_[c].pop();
        if (static_cast<std::size_t>(spareEnd_ - spareBump_) < size) newChunkLocked(spareBump_, spareEnd_);
        void* p = spareBump_;
        spareBump_ += size;
        return p;
    }

    void newChunk(char*& bump, char*& end)
    {
        std::lock_guard lock(mutex_);
        newChunkLocked(bump, end);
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
        bump = static_cast<char*>(::operator new(kChunkBytes));
        end = bump + kChunkBytes;
    }

    std::mutex mutex_;
    FreeList shared_[kClasses];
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

} // namespace ValueMemory
