#include "services/store/record_loader.h"

#include "util/string_pool.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parser.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace RecordLoader {

namespace {

constexpr std::size_t kBatchRows = 1000;
// A batch is cut at this many bytes as well, so that large records do not make huge batches.
constexpr std::size_t kBatchBytes = 2 * 1024 * 1024;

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
};

Decoded decode(const Batch& batch)
{
    Decoded out;
    out.records.reserve(batch.rows.size());
    StringPool pool;
    boost::json::parser parser;
    // The parsed tree lives in a scratch buffer; decoding copies what it keeps.
    std::vector<unsigned char> scratch(256 * 1024);
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        const Span span = batch.rows[i];
        try {
            boost::json::monotonic_resource arena(scratch.data(), scratch.size());
            parser.reset(&arena);
            boost::system::error_code ec;
            parser.write(batch.text.data() + span.offset, span.size, ec);
            if (ec) throw RecordFormatError(ec.message());
            Json tree = parser.release();
            out.records.push_back(std::make_unique<SyncRecord>(SyncRecord::fromJson(std::move(tree), &pool)));
        } catch (const std::exception& e) {
            const Span id = batch.ids[i];
            out.failures.push_back({i, QString::fromUtf8(batch.text.data() + id.offset, static_cast<qsizetype>(id.size)),
                                    QString::fromUtf8(e.what())});
        }
    }
    return out;
}

} // namespace

void load(Sqlite::Statement& rows, const std::function<void(std::unique_ptr<SyncRecord>)>& sink,
          const std::function<void(const QString& id, const QString& reason)>& unreadable)
{
    const std::size_t maxInFlight = static_cast<std::size_t>(std::max(2, QThread::idealThreadCount() * 2));
    std::deque<QFuture<Decoded>> inFlight;

    auto handOverFront = [&] {
        QFuture<Decoded> future = std::move(inFlight.front());
        inFlight.pop_front();
        Decoded decoded = future.takeResult();
        // Readable and unreadable rows go out in row order.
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
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace RecordLoader
