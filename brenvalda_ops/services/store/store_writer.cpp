/*
 * Callers put changes, blob reads and file swaps on one queue under a mutex, and a single worker
 * thread takes the whole queue at a time. It carries out a swap first, then commits the batch's
 * changes in one transaction, and answers the reads last. Progress is a pair of counters,
 * submitted and committed, which callers compare through tickets. A failed batch goes back to the
 * front of the queue and is tried again after a pause. Between batches and on stopping, the same
 * thread refreshes the copy of the records table. The connection and its statements are used
 * without the mutex because no other thread touches them after construction.
 */
#include "services/store/store_writer.h"

#include "services/store/records_copy.h"
#include "services/store/store_file.h"
#include "util/json.h"

#include <QFile>
#include <QHash>
#include <QPromise>

#include <algorithm>
#include <chrono>
#include <optional>

// A read takes no ticket, so flush() does not wait for it; its caller waits on the future instead.
struct StoreWriter::BlobRead {
    QString id;
    QPromise<std::optional<StoredBlob>> promise;
};

// The promise carries the failure text, and an empty string means success. Like a read, a swap
// takes no ticket.
struct StoreWriter::FileSwap {
    QString path;
    QString keptPath;
    StoreChange rows;
    QPromise<QString> promise;
};

// Prepared once for a connection and used for every batch on it. The statements belong to that
// connection, so they must be destroyed before it is closed or replaced. If one of them cannot be
// prepared the constructor throws and there is no set at all.
struct StoreWriter::Statements {
    explicit Statements(Sqlite::Database& db)
        : putRecord(db.prepare("INSERT INTO records (id, type, seq, data, sum) VALUES (?1, ?2, ?3, ?4, ?5) "
                               "ON CONFLICT (id) DO UPDATE SET type = excluded.type, "
                               "seq = excluded.seq, data = excluded.data, sum = excluded.sum")),
          putRecordSeq(db.prepare("UPDATE records SET seq = ?2 WHERE id = ?1")),
          dropRecord(db.prepare("DELETE FROM records WHERE id = ?1")),
          putRecordField(db.prepare("INSERT INTO recordFields (id, key, data) VALUES (?1, ?2, ?3) "
                                    "ON CONFLICT (id, key) DO UPDATE SET data = excluded.data")),
          dropRecordFields(db.prepare("DELETE FROM recordFields WHERE id = ?1")),
          putOutbox(db.prepare("INSERT INTO outbox (id, type, data) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT (id) DO UPDATE SET type = excluded.type, "
                               "data = excluded.data")),
          dropOutbox(db.prepare("DELETE FROM outbox WHERE id = ?1")),
          putOutboxField(db.prepare("INSERT INTO outboxFields (id, key, data) VALUES (?1, ?2, ?3) "
                                    "ON CONFLICT (id, key) DO UPDATE SET data = excluded.data")),
          dropOutboxFields(db.prepare("DELETE FROM outboxFields WHERE id = ?1")),
          putMeta(db.prepare("INSERT INTO meta (key, value) VALUES (?1, ?2) "
                             "ON CONFLICT (key) DO UPDATE SET value = excluded.value")),
          dropMeta(db.prepare("DELETE FROM meta WHERE key = ?1")),
          // Blobs are addressed by their digest: the same id always holds the same bytes.
          putBlob(db.prepare("INSERT INTO blobs (id, contentType, data) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT (id) DO NOTHING")),
          queueBlob(db.prepare("INSERT INTO blobQueue (id, contentType) VALUES (?1, ?2) "
                               "ON CONFLICT (id) DO NOTHING")),
          dequeueBlob(db.prepare("DELETE FROM blobQueue WHERE id = ?1")),
          readBlob(db.prepare("SELECT data, contentType FROM blobs WHERE id = ?1"))
    {
    }

    // putRecordSeq changes no row when the id is missing. putRecord leaves the field rows of its
    // id alone, so a new whole record needs dropRecordFields too where older field rows must not
    // be laid over it.
    Sqlite::Statement putRecord, putRecordSeq, dropRecord, putRecordField, dropRecordFields;
    Sqlite::Statement putOutbox, dropOutbox, putOutboxField, dropOutboxFields, putMeta, dropMeta;
    // putBlob and queueBlob leave an existing row as it is, so repeating either after a retry
    // changes nothing.
    Sqlite::Statement putBlob, queueBlob, dequeueBlob, readBlob;
};

StoreWriter::StoreWriter(Sqlite::Database db, ErrorHandler onError, RecordsCopyKeeping copy)
    : db_(std::move(db)), onError_(std::move(onError)), copy_(std::move(copy))
{
    // Started in the body, once every member is initialized, because run() uses the connection,
    // queue and flags at once.
    thread_ = std::thread([this] { run(); });
}

StoreWriter::~StoreWriter()
{
    {
        // Set under the mutex, so the writer cannot test the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for the queue to be written and for a last records copy. A writer in a retry pause
    // wakes, tries once more and ends if that fails too.
    thread_.join();
}

std::uint64_t StoreWriter::submit(StoreChange change)
{
    std::uint64_t ticket = 0;
    {
        // Queue place and ticket are taken under one lock, so ticket order is queue order. That
        // lets committed_ be a plain count: when it is 7, tickets 1 to 7 are written. An empty
        // change still uses up a ticket.
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(change));
        ticket = ++submitted_;
    }
    // One waiter is enough, as the writer thread alone waits on wake_. During a retry pause this
    // does not cut the pause short; the change joins the next attempt.
    wake_.notify_one();
    return ticket;
}

bool StoreWriter::waitUntilWritten(std::uint64_t ticket)
{
    std::unique_lock lock(mutex_);
    // A failure releases every waiter, also those whose change has not been tried yet. The ticket
    // must come from submit(): a larger number would block until a write fails or the writer ends.
    written_.wait(lock, [&] { return committed_ >= ticket || failing_ || finished_; });
    // Judged by the count and not by failing_, so a change committed earlier still gives true
    // while later ones fail.
    return committed_ >= ticket;
}

bool StoreWriter::isFailing() const
{
    std::lock_guard lock(mutex_);
    return failing_;
}

// Covers what was submitted before the call; later changes do not lengthen the wait. With nothing
// submitted the ticket is 0 and the answer is true at once.
bool StoreWriter::flush()
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        ticket = submitted_;
    }
    return waitUntilWritten(ticket);
}

std::uint64_t StoreWriter::writtenTicket() const
{
    std::lock_guard lock(mutex_);
    return committed_;
}

void StoreWriter::retryNow()
{
    {
        std::lock_guard lock(mutex_);
        if (!failing_) return;
        // Cleared here so that a waitUntilWritten() called next blocks for the new attempt and
        // does not return on the old failure.
        failing_ = false;
        retryRequested_ = true;
    }
    wake_.notify_all();
}

QFuture<std::optional<StoredBlob>> StoreWriter::readBlob(const QString& id)
{
    auto read = std::make_shared<BlobRead>();
    read->id = id;
    read->promise.start();
    QFuture<std::optional<StoredBlob>> future = read->promise.future();
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(read));
    }
    wake_.notify_one();
    return future;
}

QFuture<QString> StoreWriter::replaceFile(const QString& path, const QString& keptPath, StoreChange rows)
{
    auto swap = std::make_shared<FileSwap>();
    swap->path = path;
    swap->keptPath = keptPath;
    swap->rows = std::move(rows);
    swap->promise.start();
    QFuture<QString> future = swap->promise.future();
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(std::move(swap));
        // A writer waiting to retry on the damaged file goes at once.
        retryRequested_ = true;
    }
    wake_.notify_all();
    return future;
}

namespace {

// The row an operation replaces whole (table letter + key), or empty for one that must run
// every time.
QString rowOf(const StoreOperation& op)
{
    using namespace StoreOp;
    // The letter keeps tables apart: record "x" gives "rx" and outbox entry "x" gives "ox". The
    // NUL keeps id "ab" with key "c" apart from id "a" with key "bc". PutRecordSeq gets no name
    // because it changes one column: treated as the row's last write, it would discard the
    // PutRecord before it and lose the data. DropRecordFields, DropOutboxFields and DropAll touch
    // many rows, so they keep their place too.
    return std::visit(
        [](const auto& o) -> QString {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, PutRecord> || std::is_same_v<T, DropRecord>) return u'r' + o.id;
            else if constexpr (std::is_same_v<T, PutOutbox> || std::is_same_v<T, DropOutbox>) return u'o' + o.id;
            // A field row by record and key; the id cannot hold a NUL.
            else if constexpr (std::is_same_v<T, PutRecordField>) return u'f' + o.id + QChar(0) + o.key;
            else if constexpr (std::is_same_v<T, PutOutboxField>) return u'g' + o.id + QChar(0) + o.key;
            else if constexpr (std::is_same_v<T, PutMeta> || std::is_same_v<T, DropMeta>) return u'm' + o.key;
            else return QString();
        },
        op);
}

// Whether the operation changes the records table, which the records' copy holds.
bool changesRecords(const StoreOperation& op)
{
    using namespace StoreOp;
    // PutRecordSeq counts because seq is a column of the table. Field rows do not, as they live in
    // recordFields.
    return std::holds_alternative<PutRecord>(op) || std::holds_alternative<PutRecordSeq>(op) ||
           std::holds_alternative<DropRecord>(op) || std::holds_alternative<DropAll>(op);
}

} // namespace

// The pointers lead into batch, so batch must stay unchanged until the operations have been
// applied.
std::vector<const StoreOperation*> StoreWriter::lastWrites(const std::deque<Item>& batch)
{
    std::vector<const StoreOperation*> ops;
    for (const Item& item : batch) {
        if (const auto* change = std::get_if<StoreChange>(&item)) {
            for (const StoreOperation& op : *change) ops.push_back(&op);
        }
    }
    if (ops.size() < 2) return ops;
    // In one transaction only the last write of a row counts (a burst of patches rewrites
    // the clock entry each time, a record typed into many times its row).
    QHash<QString, std::size_t> last;
    std::vector<QString> rows(ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        rows[i] = rowOf(*ops[i]);
        if (!rows[i].isEmpty()) last.insert(rows[i], i);
    }
    std::vector<const StoreOperation*> out;
    out.reserve(ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // For put a, DropAll, put a, put b the result is DropAll, put a (the second), put b: the
        // first put is dropped, and what remains keeps its order.
        if (rows[i].isEmpty() || last.value(rows[i]) == i) out.push_back(ops[i]);
    }
    return out;
}

void StoreWriter::apply(Statements& st, const StoreOperation& op)
{
    using namespace StoreOp;
    std::visit(
        [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, PutRecord>) {
                // The sum covers the data bytes alone, which is why PutRecordSeq can change seq
                // without computing it again. Code that writes data must write sum with it.
                st.putRecord.bind(1, o.id).bind(2, o.type).bind(3, o.seq).bindBlob(4, o.data).bind(5, StoreFile::sumOf(toStdView(o.data)));
                st.putRecord.run();
            } else if constexpr (std::is_same_v<T, PutRecordSeq>) {
                st.putRecordSeq.run(o.id, o.seq);
            } else if constexpr (std::is_same_v<T, DropRecord>) {
                st.dropRecord.run(o.id);
            } else if constexpr (std::is_same_v<T, PutRecordField>) {
                // Field data is JSON and bound as text, unlike the packed bytes of a record, which
                // are bound as a blob.
                st.putRecordField.bind(1, o.id).bind(2, o.key).bindText(3, o.data);
                st.putRecordField.run();
            } else if constexpr (std::is_same_v<T, DropRecordFields>) {
                st.dropRecordFields.run(o.id);
            } else if constexpr (std::is_same_v<T, PutOutboxField>) {
                st.putOutboxField.bind(1, o.id).bind(2, o.key).bindText(3, o.data);
                st.putOutboxField.run();
            } else if constexpr (std::is_same_v<T, DropOutboxFields>) {
                st.dropOutboxFields.run(o.id);
            } else if constexpr (std::is_same_v<T, PutOutbox>) {
                st.putOutbox.bind(1, o.id).bind(2, o.type).bindText(3, o.data);
                st.putOutbox.run();
            } else if constexpr (std::is_same_v<T, DropOutbox>) {
                st.dropOutbox.run(o.id);
            } else if constexpr (std::is_same_v<T, PutMeta>) {
                st.putMeta.bind(1, o.key).bindText(2, o.value);
                st.putMeta.run();
            } else if constexpr (std::is_same_v<T, DropMeta>) {
                st.dropMeta.run(o.key);
            } else if constexpr (std::is_same_v<T, PutBlob>) {
                st.putBlob.bind(1, o.id).bind(2, o.contentType).bindBlob(3, o.data);
                st.putBlob.run();
            } else if constexpr (std::is_same_v<T, QueueBlob>) {
                st.queueBlob.run(o.id, o.contentType);
            } else if constexpr (std::is_same_v<T, DequeueBlob>) {
                st.dequeueBlob.run(o.id);
            } else if constexpr (std::is_same_v<T, DropAll>) {
                // The meta rows stay, among them the name of the records copy; run() takes that
                // out itself because changesRecords() counts DropAll.
                db_.exec("DELETE FROM records; DELETE FROM recordFields; DELETE FROM outbox; "
                         "DELETE FROM outboxFields; DELETE FROM blobQueue; DELETE FROM blobs;");
            }
        },
        op);
}

void StoreWriter::run()
{
    std::optional<Statements> st;
    QString prepareError;
    try {
        // A failure here does not end the thread. Changes are still accepted, but each attempt
        // fails with this message and they stay queued until a swap to a new file succeeds and
        // clears it.
        st.emplace(db_);
    } catch (const std::exception& e) {
        prepareError = QString::fromUtf8(e.what());
    }

    std::chrono::milliseconds pause{0};
    bool lastFailed = false;
    using Clock = std::chrono::steady_clock;
    // Counted from the start of the thread, so a copy that is already stale at start-up is also
    // written after one quiet spell.
    Clock::time_point lastCommit = Clock::now();
    std::optional<Clock::time_point> lastCopy;
    // One try a quiet spell: a table too small for a copy waits for the next change.
    bool triedSinceCommit = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto waiting = [&] { return stopping_ || !queue_.empty(); };
        if (st && prepareError.isEmpty() && !copy_.path.isEmpty() && !copy_.current && copy_.quietMillis >= 0 && !triedSinceCommit) {
            // A stale copy is written again once the store has been quiet, not more often than
            // the gap allows.
            Clock::time_point due = lastCommit + std::chrono::milliseconds(copy_.quietMillis);
            // With quietMillis 5000 and gapMillis 60000, a last commit at 100 s and a last copy at
            // 70 s give the later of 105 s and 130 s, so 130 s.
            if (lastCopy) due = std::max(due, *lastCopy + std::chrono::milliseconds(copy_.gapMillis));
            // wait_until returns the predicate: false means the time ran out with nothing queued,
            // so the copy is due; true means there is work or a stop, and the batch below comes
            // first.
            if (Clock::now() >= due || !wake_.wait_until(lock, due, waiting)) {
                // Writing the copy can take long; without the mutex held, submit() and the other
                // callers go on meanwhile.
                lock.unlock();
                keepRecordsCopy(*st);
                lock.lock();
                lastCopy = Clock::now();
                triedSinceCommit = true;
                continue;
            }
        } else {
            wake_.wait(lock, waiting);
        }
        if (queue_.empty()) break; // stopping with nothing left

        std::deque<Item> batch;
        // Empties the queue in one step. From here the batch belongs to this thread and needs no
        // lock, while new items gather for the next round.
        batch.swap(queue_);
        lock.unlock();

        // A new file holds everything queued before its swap: those changes count as written.
        const auto lastSwap = std::find_if(batch.rbegin(), batch.rend(), [](const Item& item) {
            return std::holds_alternative<std::shared_ptr<FileSwap>>(item);
        });
        if (lastSwap != batch.rend()) {
            // base() of a reverse iterator points one past the element found, so one step back
            // gives the swap itself as a forward iterator.
            const auto swapAt = std::prev(lastSwap.base());
            // A copy of the pointer, so the swap and its promise outlive the batch that held them.
            const std::shared_ptr<FileSwap> swap = std::get<std::shared_ptr<FileSwap>>(*swapAt);
            const QString swapFailure = swapFile(st, *swap);
            std::uint64_t replaced = 0;
            std::deque<Item> rest;
            for (auto it = batch.begin(); it != batch.end(); ++it) {
                if (it > swapAt) rest.push_back(std::move(*it));
                else if (std::holds_alternative<StoreChange>(*it)) ++replaced;
                else if (auto* read = std::get_if<std::shared_ptr<BlobRead>>(&*it)) rest.push_back(std::move(*it));
                else if (auto* other = std::get_if<std::shared_ptr<FileSwap>>(&*it); other && *other != swap) {
                    (*other)->promise.addResult(QStringLiteral("another new file was made instead"));
                    (*other)->promise.finish();
                }
            }
            if (swapFailure.isEmpty()) {
                batch = std::move(rest);
                prepareError.clear();
                // What failed on the old file is in the new one.
                if (lastFailed && onError_) onError_(QString());
                lastFailed = false;
                lock.lock();
                // The replaced changes had tickets, so they must be counted or their waiters would
                // never be released. With committed_ at 4 and a batch of changes 5 and 6, the
                // swap, then change 7, replaced is 2 and committed_ becomes 6; change 7 is written
                // below, to the new file.
                committed_ += replaced;
                failing_ = false;
                written_.notify_all();
                lock.unlock();
            } else {
                // The old file is back: what was queued before goes to it as before.
                std::deque<Item> kept;
                for (Item& item : batch)
                    if (!std::holds_alternative<std::shared_ptr<FileSwap>>(item)) kept.push_back(std::move(item));
                batch = std::move(kept);
            }
            swap->promise.addResult(swapFailure);
            swap->promise.finish();
        }

        std::uint64_t changes = 0;
        QString failure = prepareError;
        for (const Item& item : batch) changes += std::holds_alternative<StoreChange>(item) ? 1 : 0;
        if (changes > 0 && failure.isEmpty()) {
            try {
                Sqlite::Transaction tx(db_);
                const std::vector<const StoreOperation*> ops = lastWrites(batch);
                // The copy no longer matches once the table changes: its name goes with the change.
                const bool dropsCopy =
                    copy_.current && std::any_of(ops.begin(), ops.end(), [](const StoreOperation* op) { return changesRecords(*op); });
                if (dropsCopy) st->dropMeta.run(QString::fromLatin1(RecordsCopy::kMetaKey));
                for (const StoreOperation* op : ops) apply(*st, *op);
                tx.commit();
                // Cleared after the commit, not before: if the commit throws, the flag is still
                // set and the retry takes the name out again.
                if (dropsCopy) copy_.current = false;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
                // An empty text means success both to the code below and to the error handler, so
                // a failure must have some wording.
                if (failure.isEmpty()) failure = QStringLiteral("unknown error");
            }
        } else if (changes == 0) {
            // With no change to write, a prepare error is not reported as a failed write.
            failure.clear();
        }

        // Reads come after the writes queued before them; a failed write leaves them to
        // what the file holds.
        for (Item& item : batch) {
            // The whole batch is committed by now, so a read also finds a blob whose PutBlob was
            // queued just after it.
            auto* read = std::get_if<std::shared_ptr<BlobRead>>(&item);
            if (!read) continue;
            // Stays empty for an unknown id, a failed read and missing statements alike; the
            // caller cannot tell these apart.
            std::optional<StoredBlob> result;
            if (st) {
                try {
                    st->readBlob.bind(1, (*read)->id);
                    if (st->readBlob.step()) result = StoredBlob{st->readBlob.columnBlob(0), st->readBlob.columnText(1)};
                    // Ends the read on the connection and makes the statement ready for the next
                    // id.
                    st->readBlob.reset();
                } catch (const std::exception&) {
                    st->readBlob.reset();
                }
            }
            (*read)->promise.addResult(result);
            (*read)->promise.finish();
        }

        // Reported before waiting callers learn of the failure; so is the first commit after one.
        if (onError_ && (!failure.isEmpty() || (lastFailed && changes > 0))) onError_(failure);
        // A batch of reads alone proves nothing about writing, so it leaves the flag as it was.
        if (changes > 0) lastFailed = !failure.isEmpty();
        lock.lock();
        if (failure.isEmpty()) {
            if (changes > 0) {
                lastCommit = Clock::now();
                triedSinceCommit = false;
            }
            committed_ += changes;
            failing_ = false;
            pause = std::chrono::milliseconds{0};
            written_.notify_all();
            continue;
        }

        // Keep the changes, in order, ahead of anything queued meanwhile, and retry.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
            // Going backwards with push_front keeps the order: batch A, B and a queue holding C
            // give B, C and then A, B, C. Reads are left out, as they were answered above.
            if (std::holds_alternative<StoreChange>(*it)) queue_.push_front(std::move(*it));
        }
        failing_ = true;
        written_.notify_all();
        if (stopping_) break; // the last attempt at shutdown failed too
        // Successive failures wait 500, 1000, 2000, 4000, 8000 and 16000 ms, then 30000 ms each
        // time; a success sets the pause back to 0. A blob read queued during the pause waits for
        // its end too.
        pause = std::min(std::max(pause * 2, std::chrono::milliseconds{500}), std::chrono::milliseconds{30000});
        wake_.wait_for(lock, pause, [&] { return stopping_ || retryRequested_; });
        // Used up here. A retryNow() that arrives while an attempt is running leaves the flag set,
        // so if that attempt fails the next pause is skipped.
        retryRequested_ = false;
    }
    // After a failed last attempt no copy is written. Otherwise the call returns at once where the
    // copy is still current or has no path.
    if (!failing_ && st) {
        lock.unlock();
        keepRecordsCopy(*st);
        lock.lock();
    }
    // Releases callers still blocked in waitUntilWritten(), since nothing more will be committed.
    finished_ = true;
    written_.notify_all();
}

void StoreWriter::keepRecordsCopy(Statements& st)
{
    if (copy_.path.isEmpty() || copy_.current) return;
    try {
        // The copy is written first and named in the database afterwards. If the program ends
        // between the two, the copy merely has no name there and is not used.
        const std::optional<QString> token = RecordsCopy::write(db_, copy_.path, copy_.minRows);
        if (!token) return;
        Sqlite::Transaction tx(db_);
        // Stored as JSON text like the other meta values.
        st.putMeta.bind(1, QString::fromLatin1(RecordsCopy::kMetaKey)).bindText(2, JsonText::serialize(toJson(*token)));
        st.putMeta.run();
        tx.commit();
        // Named again: the next change to the table takes the name out.
        copy_.current = true;
    } catch (const std::exception&) {
        // Without its name in the file the copy is not read: the next start reads the table.
    }
}

QString StoreWriter::swapFile(std::optional<Statements>& st, const FileSwap& swap)
{
    // The statements go before the connection they were prepared on is closed.
    st.reset();
    db_.close();
    const auto reopenOld = [&] {
        try {
            db_ = StoreFile::open(swap.path);
            st.emplace(db_);
        } catch (const std::exception&) {
            // Writes fail from here on and are kept, as for any file that cannot be written.
        }
    };
    if (!StoreFile::moveWithLog(swap.path, swap.keptPath)) {
        reopenOld();
        return QStringLiteral("the damaged file could not be moved aside");
    }
    try {
        Sqlite::Database fresh = StoreFile::open(swap.path);
        {
            // This block ends the statements and the transaction on the new file before its
            // connection is moved into db_.
            Statements rows(fresh);
            Sqlite::Transaction tx(fresh);
            for (const StoreOperation& op : swap.rows) apply(rows, op);
            // Stored files read until the first one that does not: the server has them all.
            try {
                // Opened read-only, so the file set aside keeps its contents.
                Sqlite::Database old = Sqlite::Database::open(swap.keptPath, Sqlite::Database::OpenMode::ReadOnly);
                Sqlite::Statement blobs = old.prepare("SELECT id, contentType, data FROM blobs");
                while (blobs.step()) {
                    // A blob that rows already brought in stays, as putBlob skips an id that
                    // exists. All of this is in one transaction with the rows.
                    rows.putBlob.bind(1, blobs.columnText(0)).bind(2, blobs.columnText(1)).bindBlob(3, blobs.columnBlob(2));
                    rows.putBlob.run();
                }
            } catch (const Sqlite::Error&) {
            }
            tx.commit();
        }
        db_ = std::move(fresh);
        st.emplace(db_);
        // The copy was made from the old file's table, so it must be written again for the new
        // one.
        copy_.current = false;
        return {};
    } catch (const std::exception& e) {
        QFile::remove(swap.path);
        // SQLite finds a log by the database's file name, so one left from the new file would be
        // taken for the old database's once that is moved back.
        for (const char* suffix : StoreFile::kLogSuffixes) QFile::remove(swap.path + QLatin1String(suffix));
        StoreFile::moveWithLog(swap.keptPath, swap.path);
        reopenOld();
        const QString reason = QString::fromUtf8(e.what());
        return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    }
}
