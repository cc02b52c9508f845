#pragma once

// The one chain of database writes. A worker thread owns the connection after start-up and
// applies the submitted changes in order; everything queued while it was busy goes into its
// next transaction, so a burst of patches costs one commit, and a crash leaves the file at
// the state after some prefix of the submitted changes (never half a change).

#include "services/store/sqlite.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace StoreOp {

struct PutRecord {
    QString id;
    QString type;
    std::int64_t seq = 0;
    QByteArray data; // the packed form of its fields (PackedFields), kept as a BLOB
};
// The server's number of a stored record whose fields did not change: its row keeps its data.
struct PutRecordSeq {
    QString id;
    std::int64_t seq = 0;
};
struct DropRecord {
    QString id;
};
// One field of a stored record, written over its "data" on loading: a patch writes only the
// fields it changed. PutRecord does not remove these rows; DropRecordFields does.
struct PutRecordField {
    QString id;
    QString key;
    QByteArray data; // the field's JSON form {"v", "t", "b"}
};
struct DropRecordFields {
    QString id;
};
struct PutOutbox {
    QString id;
    QString type;
    QByteArray data;
};
struct DropOutbox {
    QString id;
};
struct PutOutboxField {
    QString id;
    QString key;
    QByteArray data;
};
struct DropOutboxFields {
    QString id;
};
struct PutMeta {
    QString key;
    QByteArray value; // JSON text
};
struct DropMeta {
    QString key;
};
struct PutBlob {
    QString id;
    QString contentType;
    QByteArray data;
};
struct QueueBlob {
    QString id;
    QString contentType;
};
struct DequeueBlob {
    QString id;
};
// Every record, outbox entry, field row, blob and queued upload (not the meta entries).
struct DropAll {};

} // namespace StoreOp

using StoreOperation = std::variant<StoreOp::PutRecord, StoreOp::PutRecordSeq, StoreOp::DropRecord, StoreOp::PutRecordField,
                                    StoreOp::DropRecordFields, StoreOp::PutOutbox, StoreOp::DropOutbox,
                                    StoreOp::PutOutboxField, StoreOp::DropOutboxFields, StoreOp::PutMeta,
                                    StoreOp::DropMeta, StoreOp::PutBlob, StoreOp::QueueBlob,
                                    StoreOp::DequeueBlob, StoreOp::DropAll>;
// Operations that land together or not at all.
using StoreChange = std::vector<StoreOperation>;

struct StoredBlob {
    QByteArray data;
    QString contentType;
};

// The copy of the records table (RecordsCopy) the store's writer keeps beside the file: the first
// change to the table takes the copy's name out of the file, and on stopping the writer
// writes the copy again where the file no longer names one (current: it still does). So that a
// start after the program was ended without stopping (killed, a crash, the power gone) reads a
// copy too, the writer also writes it once nothing was written for quietMillis, at most once in
// gapMillis (never while running when quietMillis is negative).
struct RecordsCopyKeeping {
    QString path; // none kept when empty
    std::int64_t minRows = 0;
    bool current = false;
    std::int64_t quietMillis = -1;
    std::int64_t gapMillis = 0;
};

class StoreWriter {
public:
    // Called on the writer thread with the reason whenever a transaction fails (the writer
    // keeps the changes and retries with growing pauses), and with an empty reason when a
    // transaction commits again after failing.
    using ErrorHandler = std::function<void(const QString& reason)>;

    explicit StoreWriter(Sqlite::Database db, ErrorHandler onError = {}, RecordsCopyKeeping copy = {});
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;
    // Writes what is still queued, then stops.
    ~StoreWriter();

    // Queues a change; returns its ticket (tickets grow by one per change).
    std::uint64_t submit(StoreChange change);
    // Blocks until the change with that ticket is committed; false while writing fails.
    bool waitUntilWritten(std::uint64_t ticket);
    // Blocks until everything submitted so far is committed; false while writing fails.
    bool flush();
    std::uint64_t writtenTicket() const;
    // The last transaction failed and is waiting for its retry.
    bool isFailing() const;
    // Retries a failed write at once instead of after the pause (for example when the user
    // freed disk space); waiting callers then wait for that attempt.
    void retryNow();

    // Reads one blob on the writer's connection, after every change queued before it.
    QFuture<std::optional<StoredBlob>> readBlob(const QString& id);

    // Puts a new file in place of the store's, for a file found damaged: the writer closes it,
    // moves it (with its log) to keptPath untouched, makes a new file at path holding rows
    // and the stored files that still read in the old one, and writes on there. rows must
    // hold everything the store holds, changes queued before this one included: those are
    // not written again. The future gives the failure, empty once the new file is in use; on
    // failure the old file is back in place and in use.
    QFuture<QString> replaceFile(const QString& path, const QString& keptPath, StoreChange rows);

private:
    struct BlobRead;
    struct FileSwap;
    struct Statements;
    using Item = std::variant<StoreChange, std::shared_ptr<BlobRead>, std::shared_ptr<FileSwap>>;

    void run();
    // On stopping, with nothing left to write, and when the store has been quiet.
    void keepRecordsCopy(Statements& st);
    static std::vector<const StoreOperation*> lastWrites(const std::deque<Item>& batch);
    void apply(Statements& st, const StoreOperation& op);
    // On the writer thread; the failure, empty when the new file is in use.
    QString swapFile(std::optional<Statements>& st, const FileSwap& swap);

    Sqlite::Database db_;
    ErrorHandler onError_;
    // Only the writer thread reads and changes it once running.
    RecordsCopyKeeping copy_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<Item> queue_;
    std::uint64_t submitted_ = 0;
    std::uint64_t committed_ = 0;
    bool failing_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    bool retryRequested_ = false;
    std::thread thread_;
};
