/*
 * Keeps blobs under an id hashed from their bytes and answers index queries over the records. A
 * new blob goes to the cache, the upload queue and the store; a lookup tries the cache, then the
 * store, then the downloader, and what the later stages find goes back into the cache. The queries
 * take their records from index_ and overlay the staged copies, so staged edits show in lists and
 * counts alike.
 */
#include "services/repo.h"
#include "services/store/repo_rows.h"

#include "model/lookups.h"
#include "model/packed_fields.h"
#include "services/repo_reads.h"

#include "services/store/record_loader.h"
#include "services/store/records_copy.h"
#include "sync/blob_id.h"
#include "sync/record_text.h"
#include "sync/sync_apply.h"
#include "util/string_pool.h"
#include "util/work_threads.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoroTimer>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <boost/json/parser.hpp>

#include <algorithm>
#include <deque>
#include <future>
#include <utility>

// --- Blobs ------------------------------------------------------------------------------

QString Repo::addBlob(const QByteArray& bytes, const QString& contentType)
{
    // The limit is inclusive, and the throw comes before the cache, queue or store has changed.
    if (bytes.size() > limits_.maxBlobBytes)
        throw InvalidPatch(QStringLiteral("The file is too large (at most %1 bytes)").arg(limits_.maxBlobBytes).toStdString());
    const QString id = BlobId::of(bytes);
    const QString type = contentType.isEmpty() ? RepoRows::kDefaultBlobType : contentType;
    blobCache_.put(id, bytes);
    // The same bytes give the same id, so adding them again while they wait keeps their first
    // place in the queue. blobQueue_ is keyed by order and blobQueueIndex_ finds that order by id;
    // an entry has to enter and leave both together.
    if (!blobQueueIndex_.contains(id)) {
        const std::int64_t order = nextBlobOrder_++;
        blobQueueIndex_.insert(id, order);
        blobQueue_.emplace(order, PendingBlob{id, type});
    }
    submit({StoreOp::PutBlob{id, type, bytes}, StoreOp::QueueBlob{id, type}});
    changedBeside();
    runChangeHook();
    return id;
}

std::optional<QByteArray> Repo::cachedBlob(const QString& id)
{
    if (id.isEmpty()) return std::nullopt;
    return blobCache_.get(id);
}

// The id is taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<std::optional<QByteArray>> Repo::blob(QString id)
{
    // Ids come from records written elsewhere; only well-formed ones reach a server path.
    if (!BlobId::isValid(id)) co_return std::nullopt;
    if (auto cached = blobCache_.get(id)) co_return cached;

    // The object can be destroyed during a co_await, so self is tested after each one before a
    // member is used.
    QPointer<Repo> self(this);
    // Beyond the cache the answer always comes in a later pass of the event loop, also when
    // the writer answers at once, so callers see one behaviour.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self) co_return std::nullopt;
    const std::optional<StoredBlob> stored = co_await writer_->readBlob(id);
    if (!self) co_return std::nullopt;
    if (stored) {
        blobCache_.put(id, stored->data);
        co_return stored->data;
    }
    if (!downloader_) co_return std::nullopt;

    std::optional<StoredBlob> fetched;
    try {
        fetched = co_await downloader_->downloadBlob(id);
    } catch (...) {
        fetched.reset(); // failures read as a missing blob
    }
    // Bytes that do not hash to the id are not that blob.
    if (!self || !fetched || BlobId::of(fetched->data) != id) co_return std::nullopt;
    blobCache_.put(id, fetched->data);
    // A downloaded blob is stored without a QueueBlob, so unlike one from addBlob it is not sent
    // up.
    submit({StoreOp::PutBlob{id, fetched->contentType.isEmpty() ? RepoRows::kDefaultBlobType : fetched->contentType,
                             fetched->data}});
    co_return fetched->data;
}

// --- Indexed reads ----------------------------------------------------------------------

QList<const SyncRecord*> Repo::indexed(const RecordIndexSpec& spec, const QString& key) const
{
    return indexedIn(spec, key, key);
}

QList<const SyncRecord*> Repo::indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const
{
    const std::string first = from.toStdString();
    const std::string last = to.toStdString();
    if (RepoReads::indexed(this, spec, first, last)) index_.noteTouched(spec);
    return withStaged(spec, index_.itemsIn(spec, first, last),
                      [&](const SyncRecord& copy) { return spec.filesIn(copy, first, last); });
}

QList<const SyncRecord*> Repo::indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const
{
    const std::vector<std::string> wanted = RecordIndexSpec::keysFrom(keys);
    bool listened = false;
    // The loop does not stop at the first hit: each wanted key has to be passed to
    // RepoReads::indexed, while noteTouched is called at most once.
    for (const std::string& key : wanted)
        if (RepoReads::indexed(this, spec, key, key)) listened = true;
    if (listened) index_.noteTouched(spec);
    return withStaged(spec, index_.itemsAny(spec, wanted),
                      [&](const SyncRecord& copy) { return spec.filesAny(copy, wanted); });
}

// Starts from the index count and corrects it for each staged record. With 3 filed records and a
// range of 0 to 10, a staged copy that moves one from order 5 to 12 gives 3 - 1 + 0 = 2. A copy
// that still counts takes one off and adds one, and a new staged record can only add.
qsizetype Repo::indexedCount(const RecordIndexSpec& spec, const QString& key, std::int64_t from, std::int64_t to) const
{
    const std::string wanted = key.toStdString();
    if (RepoReads::indexed(this, spec, wanted, wanted)) index_.noteTouched(spec);
    auto n = static_cast<qsizetype>(index_.countIn(spec, wanted, from, to));
    if (staged_.empty() || !stagedTypes_.contains(spec.type())) return n;
    // Staged copies take the place of their live records, as in withStaged.
    const auto counts = [&](const SyncRecord& record) {
        if (!spec.files(record, wanted)) return false;
        const std::int64_t order = spec.orderOf(record);
        return order >= from && order <= to;
    };
    for (const QString& id : stagedOrder_) {
        if (const SyncRecord* original = liveRecord(id); original && counts(*original)) --n;
        if (counts(*staged_.at(id))) ++n;
    }
    return n;
}

// The list owns nothing: it points at live records and at copies held by staged_, so it is good
// only while those stay.
QList<const SyncRecord*> Repo::withStaged(const RecordIndexSpec& spec, std::vector<RecordIndex::Item> items,
                                          const std::function<bool(const SyncRecord&)>& files) const
{
    QList<const SyncRecord*> out;
    if (!staged_.empty() && stagedTypes_.contains(spec.type())) {
        // Staged copies take the place of their live records, new ones follow in staging order.
        std::erase_if(items, [&](const RecordIndex::Item& item) { return staged_.contains(item.record->id); });
        std::vector<const SyncRecord*> fresh;
        for (const QString& id : stagedOrder_) {
            const SyncRecord* copy = staged_.at(id).get();
            if (!files(*copy)) continue;
            if (const SyncRecord* original = liveRecord(id)) {
                // The copy takes its live record's order, so an edit does not move it in the list.
                // Of orders 10, 20 and 30 with 20 staged, the live item was erased above, the copy
                // is appended with 20, and the sort below puts it back in the middle.
                if (const auto order = index_.orderOf(spec, *original)) items.push_back({*order, copy});
            } else {
                fresh.push_back(copy);
            }
        }
        std::sort(items.begin(), items.end(),
                  [](const RecordIndex::Item& a, const RecordIndex::Item& b) { return a.order < b.order; });
        out.reserve(static_cast<qsizetype>(items.size() + fresh.size()));
        for (const RecordIndex::Item& item : items) out.append(item.record);
        for (const SyncRecord* copy : fresh) out.append(copy);
        return out;
    }
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const RecordIndex::Item& item : items) out.append(item.record);
    return out;
}
