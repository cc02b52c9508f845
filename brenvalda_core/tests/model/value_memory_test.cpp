#include "model/sync_record.h"
#include "model/value_memory.h"
#include "sync/record_text.h"
#include "support/json_edges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using JsonEdges::text;

std::vector<Json> edgeValues() { return JsonEdges::values(); }

SyncRecord recordOf(const std::vector<Json>& values)
{
    SyncRecord record(QStringLiteral("r-1"), QStringLiteral("duty"), 3);
    for (std::size_t i = 0; i < values.size(); ++i)
        record.setField(QStringLiteral("k%1").arg(i), FieldValue{values[i], QStringLiteral("00000m2k3x9qo-00004-a8d0k2m1zq")});
    return record;
}

TEST(ValueMemory, EveryValueReadsBackUnchangedWhateverWayItWasStored)
{
    const std::vector<Json> values = edgeValues();
    const SyncRecord set = recordOf(values);
    // The same record read from its text, from a tree that is moved, and from one that is kept.
    const QByteArray text = RecordText::encode(set);
    const SyncRecord moved = SyncRecord::fromJson(JsonText::parse(text));
    const Json tree = JsonText::parse(text);
    const SyncRecord copied = SyncRecord::fromJson(tree);
    for (const SyncRecord* record : {&set, &moved, &copied}) {
        ASSERT_EQ(record->fields().size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Json& stored = (*record)[QStringLiteral("k%1").arg(i)];
            EXPECT_EQ(stored, values[i]) << i;
            EXPECT_EQ(stored.kind(), values[i].kind()) << i;
            EXPECT_EQ(JsonText::serializeStd(stored), JsonText::serializeStd(values[i])) << i;
        }
        EXPECT_EQ(RecordText::encode(*record), text);
    }
    EXPECT_EQ(moved, set);
    EXPECT_EQ(copied, set);
}

TEST(ValueMemory, ValuesTakenFromARecordOutliveItAndChangesDoNotReachBack)
{
    const std::vector<Json> values = edgeValues();
    std::vector<Json> kept;
    SyncRecord changed(QStringLiteral("r-2"), QStringLiteral("duty"));
    {
        const SyncRecord record = SyncRecord::fromJson(JsonText::parse(RecordText::encode(recordOf(values))));
        for (const auto& entry : record.fields()) kept.push_back(entry.value.v);
        changed = record.copy();
    }
    ASSERT_EQ(kept.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(kept[i], values[i]) << i;

    // Values replaced in place, by assignment and by a merge, each read their own content.
    changed.setField(QStringLiteral("k14"), FieldValue{text(60, 'z'), QStringLiteral("00000m2k3x9qo-00005-a8d0k2m1zq")});
    SyncRecord newer(QStringLiteral("r-2"), QStringLiteral("duty"));
    newer.setField(QStringLiteral("k21"), FieldValue{JsonArray{"u-9"}, QStringLiteral("00000m2k3x9qo-00006-a8d0k2m1zq")});
    changed.mergeFrom(std::move(newer));
    EXPECT_EQ(changed[u"k14"], text(60, 'z'));
    EXPECT_EQ(changed[u"k21"], (JsonArray{"u-9"}));
    EXPECT_EQ(kept[14], values[14]);
    EXPECT_EQ(kept[21], values[21]);
}

TEST(ValueMemory, RecordsMadeOnThreadsThatEndStayReadableAndTheirMemoryIsReused)
{
    const std::vector<Json> values = edgeValues();
    const QByteArray text = RecordText::encode(recordOf(values));
    constexpr int kThreads = 4;
    constexpr int kRecords = 200;
    std::vector<std::vector<SyncRecord>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i) made[t].push_back(SyncRecord::fromJson(JsonText::parse(text)));
        });
    for (std::thread& thread : threads) thread.join();
    for (const auto& records : made)
        for (const SyncRecord& record : records) ASSERT_EQ(record[u"k16"], values[16]);

    made.clear();

    // Blocks freed here serve the blocks of a thread that starts later.
    if (!ValueMemory::pooled()) return;
    boost::json::memory_resource* memory = ValueMemory::storage().get();
    std::set<void*> freed;
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i) blocks.push_back(memory->allocate(40, 8));
    for (void* block : blocks) {
        freed.insert(block);
        memory->deallocate(block, 40, 8);
    }
    std::size_t reused = 0;
    std::thread later([&] {
        std::vector<void*> again;
        for (int i = 0; i < 2000; ++i) again.push_back(memory->allocate(40, 8));
        for (void* block : again) reused += freed.count(block);
        for (void* block : again) memory->deallocate(block, 40, 8);
    });
    later.join();
    EXPECT_GE(reused, 1000u);
}

// Every size and alignment the memory serves itself gets a block of its own that is aligned as
// asked and holds all its bytes, beside blocks of other sizes, also once blocks were freed and
// handed out again; sizes past it go to the system.
TEST(ValueMemory, BlocksOfEverySizeAreAlignedAndApart)
{
    boost::json::memory_resource* memory = ValueMemory::storage().get();
    struct Block
    {
        unsigned char* at;
        std::size_t size;
        std::size_t align;
    };
    for (int round = 0; round < 2; ++round) {
        std::vector<Block> blocks;
        for (std::size_t size = 1; size <= 20000; size += size < 600 ? 1 : 61)
            for (const std::size_t align : {1, 8, 16}) {
                auto* at = static_cast<unsigned char*>(memory->allocate(size, align));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % align, 0u) << size << " " << align;
                std::memset(at, static_cast<int>(blocks.size() & 0xff), size);
                blocks.push_back({at, size, align});
            }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Block& b = blocks[i];
            ASSERT_EQ(b.at[0], static_cast<unsigned char>(i & 0xff)) << b.size;
            ASSERT_EQ(b.at[b.size - 1], static_cast<unsigned char>(i & 0xff)) << b.size;
        }
        for (const Block& b : blocks) memory->deallocate(b.at, b.size, b.align);
    }
    auto* record = ValueMemory::allocate(1824);
    std::memset(record, 1, 1824);
    ValueMemory::deallocate(record, 1824);
}

// A record text cut short inside a map leaves a key the map never took; dropping it gives its
// block back under another alignment than it was asked with. The block must still go back to
// its own size: filed with the blocks of 16 bytes aligned to 16, it came out to a map later,
// misaligned and overlapping its neighbour.
TEST(ValueMemory, AKeyLeftByARecordTextCutShortGoesBackToItsOwnSize)
{
    const std::string cutShort = R"({"id":"a","type":"t","f":{"a":{"v":{"m":x)";
    for (int i = 0; i < 64; ++i) EXPECT_THROW(SyncRecord::fromText(cutShort), RecordFormatError);
    boost::json::memory_resource* memory = ValueMemory::storage().get();
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 200; ++i) {
        auto* at = static_cast<unsigned char*>(memory->allocate(16, 16));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % 16, 0u) << i;
        std::memset(at, i, 16);
        blocks.push_back(at);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (int b = 0; b < 16; ++b) ASSERT_EQ(blocks[i][b], static_cast<unsigned char>(i)) << i;
    for (unsigned char* at : blocks) memory->deallocate(at, 16, 16);
    // The store reads well-formed records after it as before.
    const SyncRecord read = SyncRecord::fromText(R"({"id":"a","type":"t","f":{"a":{"v":{"m":"x"}}}})");
    EXPECT_EQ(read[u"a"], (JsonObject{{"m", "x"}}));
}

// Packed blocks hold their bytes apart from each other, and their memory leaves the process
// once every block carved from it is freed, also blocks carved on a thread that has ended.
TEST(ValueMemory, PackedBlocksGoBackToTheSystemOnceAllAreFreed)
{
    // What earlier tests carved stays out of the count.
    ValueMemory::releaseThreadRest();
    const std::size_t before = ValueMemory::packedChunkBytes();
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    const auto carve = [&blocks](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t size = 1 + (i * 37) % 3000;
            auto* at = static_cast<unsigned char*>(ValueMemory::allocatePacked(size));
            std::memset(at, static_cast<int>(blocks.size() & 0xff), size);
            blocks.emplace_back(at, size);
        }
    };
    carve(4000);
    std::thread other([&] {
        carve(2000);
        // A block too large for a chunk is the system's.
        auto* large = static_cast<unsigned char*>(ValueMemory::allocatePacked(200000));
        std::memset(large, 7, 200000);
        blocks.emplace_back(large, 200000);
    });
    other.join();
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        const auto [at, size] = blocks[i];
        ASSERT_EQ(at[0], static_cast<unsigned char>(i & 0xff)) << i;
        ASSERT_EQ(at[size - 1], static_cast<unsigned char>(i & 0xff)) << i;
    }
    if (ValueMemory::pooled()) {
        EXPECT_GT(ValueMemory::packedChunkBytes(), before + 6'000'000);
    }
    // The last chunk this thread carves from stays until it carves no more.
    ValueMemory::releaseThreadRest();
    for (const auto& [at, size] : blocks) ValueMemory::deallocatePacked(at, size);
    EXPECT_EQ(ValueMemory::packedChunkBytes(), before);

    // A record's packed fields are such blocks; read, the record gives them back.
    const SyncRecord set = recordOf({Json("a note"), Json(42), Json(2.5), JsonArray{"u-1", "u-2"}, Json(nullptr)});
    std::vector<SyncRecord> packed;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray bytes = set.packedFields();
        packed.push_back(SyncRecord::fromPacked(set.id, set.type, set.seq, std::string_view(bytes.constData(), bytes.size())));
    }
    if (ValueMemory::pooled()) {
        EXPECT_GT(ValueMemory::packedChunkBytes(), before);
    }
    ValueMemory::releaseThreadRest();
    for (const SyncRecord& record : packed) ASSERT_EQ(record.fields(), set.fields());
    EXPECT_EQ(ValueMemory::packedChunkBytes(), before);
}

#if defined(__linux__)
// A chunk of packed blocks is filled with pages at once; the part a thread leaves unused is not
// kept resident until the chunk's last block goes, while the blocks carved stay as written.
TEST(ValueMemory, TheUnusedRestOfAPackedChunkLeavesTheProcessWhenItsThreadIsDone)
{
    if (!ValueMemory::pooled()) GTEST_SKIP() << "blocks are the system's";
    ValueMemory::releaseThreadRest();
    auto* block = static_cast<unsigned char*>(ValueMemory::allocatePacked(100));
    std::memset(block, 5, 100);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t restStart = (address + 100 + page - 1) / page * page;
    // The rest of the chunk, up to where the next chunk could begin.
    const std::uintptr_t chunkEnd = (address | ((std::uintptr_t{1} << 20) - 1)) + 1;
    const auto residentPages = [&] {
        std::vector<unsigned char> resident((chunkEnd - restStart) / page);
        if (mincore(reinterpret_cast<void*>(restStart), chunkEnd - restStart, resident.data()) != 0) return std::size_t{0};
        std::size_t count = 0;
        for (const unsigned char r : resident) count += r & 1;
        return count;
    };
    const std::size_t whileCarving = residentPages();
    ValueMemory::releaseThreadRest();
    EXPECT_EQ(residentPages(), 0u) << whileCarving << " before";
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 5) << i;
    ValueMemory::deallocatePacked(block, 100);
}
#endif

} // namespace
