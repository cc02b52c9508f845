#include "services/store/record_loader.h"

#include "services/store/store_file.h"
#include "util/string_pool.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parser.hpp>

#include <deque>
#include <string>
#include <vector>

namespace RecordLoader {

namespace {

constexpr std::size_t kBatchRows = 1000;

struct Span {
    std::size_t offset;
    std::size_t size;
};

struct Batch {
    std::string text; // the rows' JSON one after the other
    std::vector<Span> rows;
    std::vector<QString> ids;
};

struct Decoded {
    std::vector<SyncRecord> records;
    QString failedId; // set when a row could not be read
    QString reason;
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
            out.records.push_back(SyncRecord::fromJson(std::move(tree), &pool));
        } catch (const std::exception& e) {
            out.failedId = batch.ids[i];
            out.reason = QString::fromUtf8(e.what());
            out.records.clear();
            return out;
        }
    }
    return out;
}

} // namespace

void load(Sqlite::Statement& rows, const QString& path, const char* what,
          const std::function<void(SyncRecord&&)>& sink)
{
    const std::size_t maxInFlight = static_cast<std::size_t>(std::max(2, QThread::idealThreadCount() * 2));
    std::deque<QFuture<Decoded>> inFlight;

    auto handOverFront = [&] {
        QFuture<Decoded> future = std::move(inFlight.front());
        inFlight.pop_front();
        Decoded decoded = future.takeResult();
        if (!decoded.failedId.isNull()) {
            throw StoreError(StoreError::Kind::Damaged, path,
                             QStringLiteral("%1 %2 cannot be read (%3)")
                                 .arg(QLatin1String(what), decoded.failedId, decoded.reason));
        }
        for (SyncRecord& record : decoded.records) sink(std::move(record));
    };
    auto drain = [&] {
        // Let every started batch finish before leaving, also on failure.
        for (QFuture<Decoded>& future : inFlight) future.waitForFinished();
    };

    try {
        Batch batch;
        auto dispatch = [&] {
            if (batch.rows.empty()) return;
            inFlight.push_back(QtConcurrent::run([b = std::move(batch)] { return decode(b); }));
            batch = Batch();
            while (inFlight.size() > maxInFlight) handOverFront();
        };
        while (rows.step()) {
            const std::string_view data = rows.columnView(1);
            batch.rows.push_back(Span{batch.text.size(), data.size()});
            batch.text.append(data);
            batch.ids.push_back(rows.columnText(0));
            if (batch.rows.size() >= kBatchRows) dispatch();
        }
        dispatch();
        while (!inFlight.empty()) handOverFront();
    } catch (...) {
        drain();
        throw;
    }
}

} // namespace RecordLoader
