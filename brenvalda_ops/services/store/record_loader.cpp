#include "services/store/record_loader.h"

#include "model/value_memory.h"
#include "util/string_pool.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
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

// last - first for first <= last, also where the difference does not fit a signed number.
std::uint64_t spanOf(std::int64_t first, std::int64_t last)
{
    return static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
}

struct Span {
    std::size_t offset;
    std::size_t size;
};

// The rows' ids and JSON one after the other; the ids become texts only where they are needed
// (on the decoding thread, and for an unreadable row).
struct Batch {
    std::string text;
    std::vector<Span> rows;
    std::vector<Span> ids;
};

struct LoaderFailure {
    std::size_t row; // its place among the batch's rows
    QString id;
    QString reason;
};

struct Decoded {
    std::vector<std::unique_ptr<SyncRecord>> records; // the readable rows, in order
    std::vector<LoaderFailure> failures;
    std::size_t rows = 0;
    FieldStamp latest; // of the records
};

void takeLatest(FieldStamp& latest, const FieldStamp& stamp)
{
    if (latest < stamp) latest = stamp;
}

// Decodes rows one after the other, sharing the texts of types between them.
class RowDecoder
{
public:
    void add(std::string_view id, std::string_view data, Decoded& out)
    {
        try {
            auto record = std::make_unique<SyncRecord>(SyncRecord::fromText(data, &pool_));
            if (const FieldStamp* stamp = record->latestStamp()) takeLatest(out.latest, *stamp);
            out.records.push_back(std::move(record));
        } catch (const std::exception& e) {
            out.failures.push_back({out.rows, QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())),
                                    QString::fromUtf8(e.what())});
        }
        ++out.rows;
    }

private:
    StringPool pool_;
};

Decoded decode(const Batch& batch)
{
    Decoded out;
    out.records.reserve(batch.rows.size());
    RowDecoder decoder;
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        const Span row = batch.rows[i];
        const Span id = batch.ids[i];
        decoder.add(std::string_view(batch.text.data() + id.offset, id.size),
                    std::string_view(batch.text.data() + row.offset, row.size), out);
    }
    return out;
}

// Readable and unreadable rows go out in row order.
void handOver(Decoded& decoded, FieldStamp& latest, const std::function<void(std::unique_ptr<SyncRecord>)>& sink,
              const std::function<void(const QString& id, const QString& reason)>& unreadable)
{
    takeLatest(latest, decoded.latest);
    std::size_t next = 0;
    std::size_t row = 0;
    for (std::size_t f = 0; f <= decoded.failures.size(); ++f) {
        const std::size_t until = f < decoded.failures.size() ? decoded.failures[f].row : SIZE_MAX;
        while (next < decoded.records.size() && row < until) {
            sink(std::move(decoded.records[next++]));
            ++row;
        }
        if (f < decoded.failures.size()) {
            unreadable(decoded.failures[f].id, decoded.failures[f].reason);
            ++row;
        }
    }
}

// The ranges of pos of one parallel load, each read and decoded by whichever thread takes it
// first, and handed over in order by the calling thread.
class RangeLoad
{
public:
    RangeLoad(const char* table, std::int64_t first, std::int64_t last)
        : sql_(std::string("SELECT id, data FROM ") + table + " WHERE pos >= ?1 AND pos <= ?2 ORDER BY pos"),
          first_(first), last_(last), results_(static_cast<std::size_t>(spanOf(first, last) / kRangeRows + 1))
    {
    }

    std::size_t count() const { return results_.size(); }

    // Reads and decodes ranges until none is left to take.
    void work(Sqlite::Database& db)
    {
        Sqlite::Statement rows = db.prepare(sql_);
        RowDecoder decoder;
        while (!stop_.load(std::memory_order_relaxed) && runNext(rows, decoder)) {
        }
        // The pool thread may sit idle now: the rest of its last chunk need not stay resident.
        ValueMemory::releaseThreadRest();
    }

    // The range's rows once read; the calling thread reads ranges no one has taken yet while
    // it waits, so the load finishes also when no other thread gets to run.
    Decoded take(std::size_t range, Sqlite::Database& db)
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
            if (!mine_) mine_ = std::make_unique<Mine>(db.prepare(sql_));
            runNext(mine_->rows, mine_->decoder);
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
        explicit Mine(Sqlite::Statement statement) : rows(std::move(statement)) {}
        Sqlite::Statement rows;
        RowDecoder decoder;
    };

    // Takes the next range and reads it; false when none was left. A failure to read is kept
    // with the range, for the calling thread to raise in order.
    bool runNext(Sqlite::Statement& rows, RowDecoder& decoder)
    {
        const std::size_t range = next_.fetch_add(1);
        if (range >= results_.size()) return false;
        Decoded decoded;
        std::exception_ptr error;
        try {
            const std::int64_t from = first_ + static_cast<std::int64_t>(range) * kRangeRows;
            rows.reset();
            const std::int64_t to = last_ - from < kRangeRows ? last_ : from + (kRangeRows - 1);
            rows.bind(1, from).bind(2, to);
            while (rows.step()) decoder.add(rows.columnView(0), rows.columnView(1), decoded);
            rows.reset();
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

    const std::string sql_;
    const std::int64_t first_;
    const std::int64_t last_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Result> results_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    // The calling thread's statement on its own connection, made when it first reads.
    std::unique_ptr<Mine> mine_;
};

} // namespace

FieldStamp load(Sqlite::Statement& rows, const std::function<void(std::unique_ptr<SyncRecord>)>& sink,
                const std::function<void(const QString& id, const QString& reason)>& unreadable)
{
    FieldStamp latest;
    const std::size_t maxInFlight = static_cast<std::size_t>(std::max(2, QThread::idealThreadCount() * 2));
    std::deque<QFuture<Decoded>> inFlight;

    auto handOverFront = [&] {
        QFuture<Decoded> future = std::move(inFlight.front());
        inFlight.pop_front();
        Decoded decoded = future.takeResult();
        handOver(decoded, latest, sink, unreadable);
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
            batch.ids.reserve(kBatchRows);
        };
        auto dispatch = [&] {
            if (batch.rows.empty()) return;
            inFlight.push_back(QtConcurrent::run([b = std::move(batch)] { return decode(b); }));
            startBatch();
            while (inFlight.size() > maxInFlight) handOverFront();
        };
        startBatch();
        while (rows.step()) {
            const std::string_view id = rows.columnView(0);
            batch.ids.push_back(Span{batch.text.size(), id.size()});
            batch.text.append(id);
            const std::string_view data = rows.columnView(1);
            batch.rows.push_back(Span{batch.text.size(), data.size()});
            batch.text.append(data);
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

FieldStamp loadTable(Sqlite::Database& db, const QString& path, const char* table,
                     const std::function<void(std::unique_ptr<SyncRecord>)>& sink,
                     const std::function<void(const QString& id, const QString& reason)>& unreadable)
{
    FieldStamp latest;
    std::int64_t first = 0;
    std::int64_t last = 0;
    {
        Sqlite::Statement bounds = db.prepare(std::string("SELECT min(pos), max(pos) FROM ") + table);
        if (!bounds.step() || bounds.isNull(0)) return latest;
        first = bounds.columnInt(0);
        last = bounds.columnInt(1);
    }
    // Positions only grow, so they are dense but for deleted rows; a file whose positions are
    // spread far wider is read in one pass.
    if (spanOf(first, last) / kRangeRows >= kMaxRanges) {
        Sqlite::Statement rows = db.prepare(std::string("SELECT id, data FROM ") + table + " ORDER BY pos");
        return load(rows, sink, unreadable);
    }
    RangeLoad ranges(table, first, last);
    std::vector<QFuture<void>> workers;
    auto joinWorkers = [&] {
        ranges.stop();
        for (QFuture<void>& worker : workers) worker.waitForFinished();
    };
    try {
        // The calling thread reads too, so one connection fewer is opened.
        const int helpers =
            std::min<int>(QThreadPool::globalInstance()->maxThreadCount(), static_cast<int>(ranges.count())) - 1;
        for (int i = 0; i < helpers; ++i) {
            workers.push_back(QtConcurrent::run([&ranges, path] {
                try {
                    Sqlite::Database own = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
                    own.exec("PRAGMA busy_timeout = 5000");
                    // Each page is read once, in order: a cache would only cost memory.
                    own.exec("PRAGMA cache_size = 16");
                    ranges.work(own);
                } catch (...) {
                    // A range this thread took holds its own failure; the rest go to the others.
                }
            }));
        }
        for (std::size_t range = 0; range < ranges.count(); ++range) {
            Decoded decoded = ranges.take(range, db);
            handOver(decoded, latest, sink, unreadable);
        }
    } catch (...) {
        joinWorkers();
        throw;
    }
    joinWorkers();
    return latest;
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace RecordLoader
