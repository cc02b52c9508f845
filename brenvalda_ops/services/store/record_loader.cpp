#include "services/store/record_loader.h"

#include "model/packed_fields.h"
#include "model/value_memory.h"
#include "services/store/records_copy.h"
#include "services/store/store_file.h"
#include "util/string_pool.h"
#include "util/work_threads.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace RecordLoader {

namespace {

constexpr std::size_t kBatchRows = 1000;
// A batch is cut at this many bytes as well, so that large records do not make huge batches.
constexpr std::size_t kBatchBytes = 2 * 1024 * 1024;
// Rows of one range read by one connection at a time: small enough that every thread stays
// busy to the end, large enough that the hand-over costs nothing.
constexpr std::int64_t kRangeRows = 1024;
constexpr unsigned kMaxRanges = 1u << 16;
// Each page is read once, in order, so a load keeps none of them in a connection's cache; the
// file's pages are read rather than mapped, which in a fresh process costs a fault per page.
constexpr const char* kLoadCacheSql = "PRAGMA cache_size = 16";

// The connection's own cache is as small while the load runs and as before afterwards.
class LoadCache
{
public:
    explicit LoadCache(Sqlite::Database& db) : db_(db), before_(db.queryInt("PRAGMA cache_size"))
    {
        db_.exec(kLoadCacheSql);
    }
    ~LoadCache()
    {
        try {
            db_.exec(("PRAGMA cache_size = " + std::to_string(before_)).c_str());
        } catch (...) {
            // The connection only keeps the small cache.
        }
    }
    LoadCache(const LoadCache&) = delete;
    LoadCache& operator=(const LoadCache&) = delete;

private:
    Sqlite::Database& db_;
    const std::int64_t before_;
};

// last - first for first <= last, also where the difference does not fit a signed number.
std::uint64_t spanOf(std::int64_t first, std::int64_t last)
{
    return static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
}

struct Span {
    std::size_t offset;
    std::size_t size;
};

// One row as read: the views are valid while the row is decoded.
struct RowParts {
    std::string_view id;
    std::string_view data;
    bool packed = false;
    std::string_view type;
    std::int64_t seq = 0;
    std::optional<std::int64_t> sum;
};

// The row of a statement selecting id, data and, where the table has them, type, seq and sum.
RowParts rowOf(const Sqlite::Statement& rows, bool withColumns)
{
    RowParts row;
    row.id = rows.columnView(0);
    row.packed = withColumns && rows.isBlob(1);
    if (!row.packed) {
        row.data = rows.columnView(1);
        return row;
    }
    row.data = rows.blobView(1);
    row.type = rows.columnView(2);
    row.seq = rows.columnInt(3);
    if (!rows.isNull(4)) row.sum = rows.columnInt(4);
    return row;
}

// Rows copied one after the other; the ids become texts only where they are needed (on the
// decoding thread, and for an unreadable row).
struct Batch {
    struct Row {
        Span id;
        Span data;
        Span type;
        std::int64_t seq;
        std::optional<std::int64_t> sum;
        bool packed;
    };
    std::string text;
    std::vector<Row> rows;

    Span copy(std::string_view part)
    {
        const Span span{text.size(), part.size()};
        text.append(part);
        return span;
    }
    void add(const RowParts& row)
    {
        const Span id = copy(row.id);
        const Span data = copy(row.data);
        rows.push_back({id, data, copy(row.type), row.seq, row.sum, row.packed});
    }
    std::string_view view(Span span) const { return std::string_view(text.data() + span.offset, span.size); }
};

struct LoaderFailure {
    std::size_t row; // its place among the batch's rows
    QString id;
    QString reason;
};

struct Decoded {
    std::vector<std::pair<std::unique_ptr<SyncRecord>, Form>> records; // the readable rows, in order
    std::vector<LoaderFailure> failures;
    std::size_t rows = 0;
    FieldStamp latest; // of the records, where asked for
};

void takeLatest(FieldStamp& latest, const FieldStamp& stamp)
{
    if (latest < stamp) latest = stamp;
}

QString idText(std::string_view id) { return QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())); }

// The allocator grows a work thread's heap a page at a time as the records decoded there take
// it, each step a change of the process's memory map that every other thread's page faults and
// steps wait for: with every helper decoding at once, most of a load went in that wait. The
// heap is grown once ahead (freed at once, the pages are given back; the room stays).
void growThreadHeap()
{
#if defined(__GLIBC__)
    // Below the bound for blocks of their own, so that they come from the thread's heap.
    constexpr std::size_t kBlockBytes = kLargeBlockBytes - (std::size_t(64) << 10);
    constexpr std::size_t kBlocks = 2;
    thread_local bool grown = false;
    if (grown) return;
    grown = true;
    // Volatile: a block freed unused would otherwise never be asked for.
    void* volatile blocks[kBlocks];
    for (void* volatile& block : blocks) block = std::malloc(kBlockBytes);
    for (void* volatile& block : blocks) std::free(block);
#endif
}

// Decodes rows one after the other, sharing the texts of types between them.
class RowDecoder
{
public:
    // borrow: packed rows whose bytes stay where they are for good (a mapped copy), which the
    // records then read in place.
    RowDecoder(bool pack, bool findLatest, bool borrow = false) : pack_(pack), findLatest_(findLatest), borrow_(borrow)
    {
        growThreadHeap();
    }

    void add(const RowParts& row, Decoded& out)
    {
        try {
            if (row.packed) {
                // Bytes with their checksum are as they were written, and so readable; the
                // others are read through.
                if (row.sum && *row.sum != StoreFile::sumOf(row.data))
                    throw RecordFormatError("the stored fields are not as they were written");
                if ((!row.sum || findLatest_) && !PackedFields::check(row.data, findLatest_ ? &out.latest : nullptr))
                    throw RecordFormatError("the stored fields cannot be read");
                QString id = idText(row.id);
                QString type = pool_.get(row.type);
                out.records.emplace_back(
                    std::make_unique<SyncRecord>(
                        borrow_ ? SyncRecord::fromBorrowedPacked(std::move(id), std::move(type), row.seq, row.data)
                                : SyncRecord::fromPacked(std::move(id), std::move(type), row.seq, row.data)),
                    row.sum ? Form::packed : Form::unsummed);
            } else {
                auto record = std::make_unique<SyncRecord>(SyncRecord::fromText(row.data, &pool_));
                if (const FieldStamp* stamp = record->latestStamp(); stamp && findLatest_) takeLatest(out.latest, *stamp);
                if (pack_) {
                    // Held packed like every other loaded record, and written again so.
                    const QByteArray packed = record->packedFields();
                    record = std::make_unique<SyncRecord>(SyncRecord::fromPacked(
                        std::move(record->id), std::move(record->type), record->seq, toStdView(packed)));
                }
                out.records.emplace_back(std::move(record), Form::text);
            }
        } catch (const std::exception& e) {
            out.failures.push_back({out.rows, idText(row.id), QString::fromUtf8(e.what())});
        }
        ++out.rows;
    }

private:
    StringPool pool_;
    const bool pack_;
    const bool findLatest_;
    const bool borrow_;
};

Decoded decode(const Batch& batch, bool pack, bool findLatest)
{
    Decoded out;
    out.records.reserve(batch.rows.size());
    RowDecoder decoder(pack, findLatest);
    for (const Batch::Row& row : batch.rows)
        decoder.add({batch.view(row.id), batch.view(row.data), row.packed, batch.view(row.type), row.seq, row.sum}, out);
    return out;
}

// How many records before the sink ahead is told of one: about the time a fetch from memory
// takes while the sink files the records before it.
constexpr std::size_t kAhead = 8;

// Readable and unreadable rows go out in row order.
void handOver(Decoded& decoded, FieldStamp& latest, const Sink& sink, const Unreadable& unreadable,
              const Ahead& ahead = {})
{
    takeLatest(latest, decoded.latest);
    const std::size_t count = decoded.records.size();
    if (ahead)
        for (std::size_t i = 0; i < std::min(kAhead, count); ++i) ahead(*decoded.records[i].first);
    std::size_t next = 0;
    std::size_t row = 0;
    for (std::size_t f = 0; f <= decoded.failures.size(); ++f) {
        const std::size_t until = f < decoded.failures.size() ? decoded.failures[f].row : SIZE_MAX;
        while (next < count && row < until) {
            if (ahead && next + kAhead < count) ahead(*decoded.records[next + kAhead].first);
            auto& [record, form] = decoded.records[next++];
            sink(std::move(record), form);
            ++row;
        }
        if (f < decoded.failures.size()) {
            unreadable(decoded.failures[f].id, decoded.failures[f].reason);
            ++row;
        }
    }
}

// Reads one range's rows into the decoded rows, on one thread.
using ReadRange = std::function<void(std::size_t range, RowDecoder& decoder, Decoded& decoded)>;

// The ranges of one parallel load, each read and decoded by whichever thread takes it first,
// and handed over in order by the calling thread.
class RangeLoad
{
public:
    RangeLoad(std::size_t count, bool findLatest, bool borrow)
        : findLatest_(findLatest), borrow_(borrow), results_(count)
    {
    }

    std::size_t count() const { return results_.size(); }

    // Reads and decodes ranges until none is left to take.
    void work(const ReadRange& read)
    {
        RowDecoder decoder(true, findLatest_, borrow_);
        while (!stop_.load(std::memory_order_relaxed) && runNext(read, decoder)) {
        }
        // The pool thread may sit idle now: the rest of its last chunk need not stay resident.
        ValueMemory::releaseThreadRest();
    }

    // The range's rows once read; the calling thread reads ranges no one has taken yet (with
    // the reader mine makes when it first does) while it waits, so the load finishes also when
    // no other thread gets to run.
    Decoded take(std::size_t range, const std::function<ReadRange()>& mine)
    {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (!results_[range].done && next_.load() >= results_.size())
                    ready_.wait(lock, [&] { return results_[range].done; });
                if (results_[range].done) {
                    if (results_[range].error) std::rethrow_exception(results_[range].error);
                    return std::move(results_[range].decoded);
                }
            }
            if (!mine_) mine_ = std::make_unique<Mine>(mine(), findLatest_, borrow_);
            runNext(mine_->read, mine_->decoder);
        }
    }

    void stop() { stop_ = true; }

private:
    struct Result {
        Decoded decoded;
        std::exception_ptr error;
        bool done = false;
    };
    struct Mine {
        Mine(ReadRange reader, bool findLatest, bool borrow) : read(std::move(reader)), decoder(true, findLatest, borrow) {}
        ReadRange read;
        RowDecoder decoder;
    };

    // Takes the next range and reads it; false when none was left. A failure to read is kept
    // with the range, for the calling thread to raise in order.
    bool runNext(const ReadRange& read, RowDecoder& decoder)
    {
        const std::size_t range = next_.fetch_add(1);
        if (range >= results_.size()) return false;
        Decoded decoded;
        std::exception_ptr error;
        try {
            read(range, decoder, decoded);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            results_[range].decoded = std::move(decoded);
            results_[range].error = error;
            results_[range].done = true;
        }
        ready_.notify_all();
        return true;
    }

    const bool findLatest_;
    const bool borrow_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Result> results_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    // The calling thread's reader, made when it first reads.
    std::unique_ptr<Mine> mine_;
};

// Runs the load: helpers (each with the reader helper makes on its own thread) and the calling
// thread read ranges; the calling thread hands each over in order.
FieldStamp runRanges(RangeLoad& ranges, const std::function<void()>& helper, const std::function<ReadRange()>& mine,
                     const Sink& sink, const Unreadable& unreadable, const Ahead& ahead)
{
    FieldStamp latest;
    std::vector<QFuture<void>> workers;
    auto joinWorkers = [&] {
        ranges.stop();
        for (QFuture<void>& worker : workers) worker.waitForFinished();
    };
    try {
        // The calling thread reads too, so one helper fewer is needed.
        const int helpers = std::min<int>(WorkThreads::pool()->maxThreadCount(), static_cast<int>(ranges.count())) - 1;
        for (int i = 0; i < helpers; ++i) workers.push_back(QtConcurrent::run(WorkThreads::pool(), helper));
        for (std::size_t range = 0; range < ranges.count(); ++range) {
            Decoded decoded = ranges.take(range, mine);
            handOver(decoded, latest, sink, unreadable, ahead);
        }
    } catch (...) {
        joinWorkers();
        throw;
    }
    joinWorkers();
    // The calling thread decoded ranges too; the rest of its chunks need not stay resident.
    ValueMemory::releaseThreadRest();
    return latest;
}

// The rows of a range of pos, read with a statement of rangeSql on db.
ReadRange readPositions(Sqlite::Database& db, const std::string& rangeSql, std::int64_t first, std::int64_t last)
{
    auto rows = std::make_shared<Sqlite::Statement>(db.prepare(rangeSql));
    return [rows, first, last](std::size_t range, RowDecoder& decoder, Decoded& decoded) {
        const std::int64_t from = first + static_cast<std::int64_t>(range) * kRangeRows;
        rows->reset();
        const std::int64_t to = last - from < kRangeRows ? last : from + (kRangeRows - 1);
        rows->bind(1, from).bind(2, to);
        while (rows->step()) decoder.add(rowOf(*rows, true), decoded);
        rows->reset();
    };
}

} // namespace

namespace {

FieldStamp loadRows(Sqlite::Statement& rows, const Sink& sink, const Unreadable& unreadable, bool pack,
                    bool findLatest, const Ahead& ahead)
{
    FieldStamp latest;
    const std::size_t maxInFlight = static_cast<std::size_t>(std::max(2, QThread::idealThreadCount() * 2));
    std::deque<QFuture<Decoded>> inFlight;

    auto handOverFront = [&] {
        QFuture<Decoded> future = std::move(inFlight.front());
        inFlight.pop_front();
        Decoded decoded = future.takeResult();
        handOver(decoded, latest, sink, unreadable, ahead);
    };
    auto drain = [&] {
        // Let every started batch finish before leaving, also on failure.
        for (QFuture<Decoded>& future : inFlight) future.waitForFinished();
    };

    try {
        Batch batch;
        auto startBatch = [&] {
            batch = Batch();
            batch.text.reserve(kBatchBytes + kBatchBytes / 4);
            batch.rows.reserve(kBatchRows);
        };
        auto dispatch = [&] {
            if (batch.rows.empty()) return;
            inFlight.push_back(QtConcurrent::run(WorkThreads::pool(), [b = std::move(batch), pack, findLatest] { return decode(b, pack, findLatest); }));
            startBatch();
            while (inFlight.size() > maxInFlight) handOverFront();
        };
        startBatch();
        const bool withColumns = rows.columnCount() >= 5;
        while (rows.step()) {
            batch.add(rowOf(rows, withColumns));
            if (batch.rows.size() >= kBatchRows || batch.text.size() >= kBatchBytes) dispatch();
        }
        dispatch();
        while (!inFlight.empty()) handOverFront();
    } catch (...) {
        drain();
        throw;
    }
    return latest;
}

} // namespace

FieldStamp load(Sqlite::Statement& rows, const Sink& sink, const Unreadable& unreadable, bool pack, bool findLatest)
{
    return loadRows(rows, sink, unreadable, pack, findLatest, {});
}

FieldStamp loadTable(Sqlite::Database& db, const QString& path, const char* table, const Sink& sink,
                     const Unreadable& unreadable, bool findLatest, const Ahead& ahead)
{
    FieldStamp latest;
    std::int64_t first = 0;
    std::int64_t last = 0;
    const LoadCache cache(db);
    {
        // Each bound by a query of its own: SQLite answers min or max alone from the ends of the
        // table, but both in one query only by reading every row.
        const std::string from = std::string(" FROM ") + table;
        Sqlite::Statement bounds = db.prepare("SELECT (SELECT min(pos)" + from + "), (SELECT max(pos)" + from + ")");
        if (!bounds.step() || bounds.isNull(0)) return latest;
        first = bounds.columnInt(0);
        last = bounds.columnInt(1);
    }
    // Positions only grow, so they are dense but for deleted rows; a file whose positions are
    // spread far wider is read in one pass.
    if (spanOf(first, last) / kRangeRows >= kMaxRanges) {
        Sqlite::Statement rows = db.prepare(std::string("SELECT id, data, type, seq, sum FROM ") + table + " ORDER BY pos");
        return loadRows(rows, sink, unreadable, true, findLatest, ahead);
    }
    const std::string sql = std::string("SELECT id, data, type, seq, sum FROM ") + table + " WHERE pos >= ?1 AND pos <= ?2 ORDER BY pos";
    RangeLoad ranges(static_cast<std::size_t>(spanOf(first, last) / kRangeRows + 1), findLatest, false);
    return runRanges(
        ranges,
        [&ranges, &sql, path, first, last] {
            try {
                Sqlite::Database own = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
                own.exec("PRAGMA busy_timeout = 5000");
                own.exec(kLoadCacheSql);
                ranges.work(readPositions(own, sql, first, last));
            } catch (...) {
                // A range this thread took holds its own failure; the rest go to the others.
            }
        },
        [&db, &sql, first, last] { return readPositions(db, sql, first, last); }, sink, unreadable, ahead);
}

FieldStamp loadCopy(const RecordsCopy::Mapped& copy, const Sink& sink, const Unreadable& unreadable, const Ahead& ahead)
{
    const ReadRange read = [&copy](std::size_t range, RowDecoder& decoder, Decoded& decoded) {
        const std::size_t end = std::min(copy.size(), (range + 1) * static_cast<std::size_t>(kRangeRows));
        for (std::size_t i = range * static_cast<std::size_t>(kRangeRows); i < end; ++i) {
            const RecordsCopy::Row row = copy.row(i);
            decoder.add({row.id, row.data, true, row.type, row.seq, row.sum}, decoded);
        }
    };
    RangeLoad ranges((copy.size() + kRangeRows - 1) / kRangeRows, false, true);
    return runRanges(ranges, [&ranges, &read] { ranges.work(read); }, [&read] { return read; }, sink, unreadable, ahead);
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepLargeBlocksApart()
{
#if defined(__GLIBC__)
    // Setting the bound also stops the allocator from moving it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
#endif
}

} // namespace RecordLoader
