#pragma once

// The device's record store. Every record of the company lives in memory here (reads never
// touch the disk); every local change goes through patch()/remove(), is stamped by the
// device clock, merged into the live record and its outbox copy, and written through the
// one ordered writer. Listeners hear changed() once per event-loop pass.

#include "model/hlc.h"
#include "model/patch_builder.h"
#include "model/person.h"
#include "model/record_changes.h"
#include "model/record_index.h"
#include "model/record_lookup.h"
#include "services/repo_record_table.h"
#include "services/store/store_file.h"
#include "services/store/store_lock.h"
#include "services/store/store_writer.h"
#include "sync/blob_cache.h"
#include "sync/patch_check.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Fetches a blob the device does not hold from the server; implemented by the server client.
class BlobDownloader {
public:
    virtual ~BlobDownloader() = default;
    // The bytes and content type; nullopt when the server has none or on any failure.
    virtual QCoro::Task<std::optional<StoredBlob>> downloadBlob(const QString& id) = 0;
};

struct RepoOptions {
    // The database file; empty for "brenvalda_ops.db" in the application-support directory.
    QString path;
    // The device's UTC milliseconds; the system clock when empty.
    HlcClock::WallClock wall;
    qsizetype blobCacheBytes = BlobCache::kDefaultMaxBytes;
    // A store of this many records or more keeps a copy of them beside its file, written when
    // it closes, which the next opening reads in place of the table (RecordsCopy); none when 0.
    // Below it the table is read as fast.
    std::int64_t recordsCopyRows = 20000;
    // The copy is written again, on the store's writer, once nothing was written for this long,
    // at most once in the gap: a start after the program was killed reads it too. Negative: only
    // when the store closes.
    std::int64_t recordsCopyQuietMillis = 3000;
    std::int64_t recordsCopyGapMillis = 60000;
    // Work worth doing only beside the load (the window's fonts, made ahead of its first
    // text): the opening thread does it while the records load on a thread of their own. Where
    // only one core runs both, it is left out.
    std::function<void()> whileLoading;
};

// A record's packed fields as the file gets them and the latest stamp among them, worked out
// off the interface thread.
struct PackedRecordRow {
    QByteArray bytes;
    FieldStamp latest;
    bool made = false;

    // The row of any record: its packed fields as held, or packed now where they are not.
    static PackedRecordRow of(const SyncRecord& record);
};

// What one answer of the synchronisation asks of the store, applied in this order and in
// one transaction: acknowledgements, re-stamped fields, changed records, resets, then the
// data set and the new server sequence.
struct SyncApplication {
    // The posted outbox records whose ids the server acknowledged, as they were posted.
    std::vector<SyncRecord> acknowledged;
    std::vector<SyncRecord> restamped;
    std::vector<SyncRecord> records;
    // Where each of `records` goes under the store's indexes (RecordIndex::filingsOf), worked
    // out while they were decoded; empty when it was not.
    std::vector<RecordIndex::Filings> filings;
    // Each of `records`' packed row, made where it came packed, worked out with the filings;
    // empty when it was not.
    std::vector<PackedRecordRow> packedRows;
    // The server's whole field order of the records it sent in part, by id.
    QHash<QString, QStringList> partialOrders;
    std::vector<SyncRecord> reset;
    // Posted outbox records the server refused, as they were posted, with its reason and the
    // record as the server holds it (none when it holds none the device may read).
    struct Refusal {
        SyncRecord sent;
        QString reason;
        std::optional<SyncRecord> stored = {};
    };
    std::vector<Refusal> refused;
    std::optional<std::int64_t> seq;
    // The server's data set ("dataId"), stored with the sequence: a device that kept a new
    // data set beside the old set's sequence would skip records.
    std::optional<QString> dataId;
    // The server's restore of its data set ("restoreId"), stored with the sequence.
    std::optional<QString> restoreId;
    // After a restore: this user's fields go into the outbox again, for a server that may have
    // lost them.
    std::optional<QString> resendOf;
    // Server clock minus device clock, in milliseconds.
    std::optional<std::int64_t> clockOffset;
};

// A change the server would not take, kept aside on the device: the refused fields of a
// record (or, with type "blob" and no fields, a refused blob) and the server's reason.
struct RefusedPatch {
    SyncRecord record;
    QString reason;
};

// The limits of the server a change must fit in (its "/api/info" "limits").
struct PatchLimits {
    std::size_t maxRecordBytes = PatchCheck::defaultMaxRecordBytes;
    qsizetype maxBlobBytes = 64 << 20;
};

class Repo : public QObject, public RecordLookup {
    Q_OBJECT

public:
    // The record types that roster editing stages.
    static const QSet<QString>& stagedTypeSet();

    // Takes the store's lock, opens the database and loads every record. Throws StoreError
    // when the file cannot be used (InUse while another running program has it); the file is
    // then left as it is. Every opening stamps under a fresh node id: a copied or restored
    // file never stamps under the node of another copy.
    explicit Repo(RepoOptions options = {}, QObject* parent = nullptr);
    // Writes what is still queued before it returns.
    ~Repo() override;

    const QString& path() const { return path_; }
    // The records came from the copy beside the file rather than its table.
    bool loadedFromCopy() const { return loadedFromCopy_; }

    // Rows of the file that could not be read at this opening: they were moved, byte for byte,
    // into the file's keptRows table and the rest opened. The notice for the user, empty when
    // every row was readable; a later opening no longer meets them, so it is given once.
    int keptAsideCount() const { return static_cast<int>(unreadable_.size()); }
    QString keptAsideNotice() const;

    // The file's quick check, once, on a worker beside the program's work: opening reads the
    // records, never the indexes, so damage there shows only in this check. What it found
    // (empty while it found nothing or has not ended); changed() follows its end.
    void checkFile();
    const QStringList& fileProblems() const { return fileProblems_; }
    // The notice for the user, empty while the file is not known to be damaged.
    QString damageNotice() const;
    // A new file in place of a damaged one, holding every record, unsent change, setting and
    // queued upload held here and the stored files that still read; the damaged file is kept
    // untouched beside it. Gives the kept file's path; throws StoreError when the new file
    // could not be made, the old one then still in use.
    QCoro::Task<QString> keepIntactRecords();

    // --- RecordLookup ---
    // While staging runs, a staged record's staged copy.
    const SyncRecord* get(const QString& id) const override;
    // While its type is staged, staged copies replace live records and new staged records
    // follow in staging order.
    QList<const SyncRecord*> ofType(const QString& type) const override;
    // From indexes kept up to date by every change; while a type is staged, staged copies
    // are laid over the answer as ofType() lays them.
    QList<const SyncRecord*> indexed(const RecordIndexSpec& spec, const QString& key) const override;
    QList<const SyncRecord*> indexedIn(const RecordIndexSpec& spec, const QString& from, const QString& to) const override;
    QList<const SyncRecord*> indexedAny(const RecordIndexSpec& spec, const QStringList& keys) const override;
    qsizetype indexedCount(const RecordIndexSpec& spec, const QString& key, std::int64_t from, std::int64_t to) const override;
    // Throws InvalidPatch, and changes nothing, for an id, type or field key that cannot
    // travel, or an outbox record that would grow past the server's record size.
    void patch(const QString& type, const QString& id, const FieldChanges& changes) override;
    bool hasPending(const QString& id) const override;
    // The device meta "ui.creatorAllRoles" (kept by UiPrefs), on when never written.
    bool creatorActsAsAllRoles() const override;

    // Runs fn with the input time fixed, so that its patches are stamped with that wall
    // time; the previous input time comes back afterwards, also when fn throws.
    void inputAt(std::int64_t wallMillis, const std::function<void()>& fn);

    // --- Signed-in user ---
    void setUser(const std::optional<QString>& userId);
    const std::optional<QString>& userId() const { return userId_; }
    // The signed-in user's "user" record; nullptr when nobody is signed in or it is missing.
    const SyncRecord* me() const;
    // The signed-in person; none when nobody is signed in or their record is missing.
    std::optional<Person> signedInPerson() const;

    // --- Device meta entries (never synchronised) ---
    std::optional<Json> meta(const QString& key) const;
    // A text unchanged; any other value as its JSON text.
    std::optional<QString> metaText(const QString& key) const;
    std::optional<bool> metaBool(const QString& key) const;
    std::optional<std::int64_t> metaInt(const QString& key) const;
    // A null value removes the key. The write is queued.
    void setMeta(const QString& key, const std::optional<Json>& value);
    void setMeta(const QString& key, const QString& text) { setMeta(key, std::optional<Json>(toJson(text))); }
    void setMeta(const QString& key, const char* text) { setMeta(key, QString::fromUtf8(text)); }
    void setMeta(const QString& key, bool value) { setMeta(key, std::optional<Json>(Json(value))); }
    void setMeta(const QString& key, std::int64_t value) { setMeta(key, std::optional<Json>(Json(value))); }
    void removeMeta(const QString& key) { setMeta(key, std::optional<Json>()); }

    // --- Counters and clock ---
    // Records waiting in the outbox plus blobs waiting for upload.
    int pendingCount() const;
    std::size_t outboxCount() const { return static_cast<std::size_t>(outbox_.size()); }
    // Grows with every change of the records.
    std::uint64_t revision() const { return revision_; }
    // The revision the latest notice covers: changes() holds every change after the one before.
    std::uint64_t noticedRevision() const { return noticedRevision_; }
    // The device's UTC milliseconds (now when not given) plus the server clock offset.
    std::int64_t wallMillis(std::optional<std::int64_t> deviceMillis = std::nullopt) const;
    std::int64_t clockOffset() const { return clockOffset_; }
    void setClockOffset(std::int64_t millis);
    const QString& nodeId() const { return clock_.node(); }
    const HlcClock& clock() const { return clock_; }

    // --- Bulk changes ---
    // Merges records field by field (every stamp observed by the clock): into the live
    // record of the same id (new when unknown, left out when it has another type) and, except
    // for the types document, meteo, manual and backup, the changed fields into the outbox.
    void importRecords(const std::vector<SyncRecord>& records);
    // Per record: dropped from the outbox; with an empty type removed from the store, else
    // replacing the live record wholesale. Nothing is sent to the server.
    void resetRecords(const std::vector<SyncRecord>& records);

    // --- Staging (roster editing; in memory only) ---
    // Staging on for "roster", "teamRoster", "rosterEvent" and "dayStatus".
    void startStaging();
    // Staging off; each staged change set is then patched in staging order (stamped now).
    void commitStaged();
    void discardStaged();
    bool isStaging() const { return !stagedTypes_.isEmpty(); }
    bool isStagedType(const QString& type) const { return stagedTypes_.contains(type); }
    struct StagedChange {
        const SyncRecord* after;  // the staged copy
        const SyncRecord* before; // the live record; nullptr for a new record
    };
    std::vector<StagedChange> stagedChanges() const;
    int stagedCount() const { return static_cast<int>(stagedOrder_.size()); }

    // --- Blobs ---
    // Stores the bytes under their id (lower-case hex SHA-256) in the memory cache, the blob
    // store and the upload queue, in one transaction; calls the change hook; gives the id.
    // Throws InvalidPatch, storing nothing, for more bytes than the server takes.
    QString addBlob(const QByteArray& bytes, const QString& contentType);
    // From the memory cache, else the blob store, else downloaded (and then kept) when a
    // downloader is set; nullopt for an empty or malformed id, a missing blob or any error.
    QCoro::Task<std::optional<QByteArray>> blob(QString id);
    // From the memory cache only.
    std::optional<QByteArray> cachedBlob(const QString& id);
    // Not owned; nullptr for none. Clear it before the downloader goes away.
    void setBlobDownloader(BlobDownloader* downloader) { downloader_ = downloader; }

    // Called after every local change that should reach the server (synchronisation kick).
    void setChangeHook(std::function<void()> hook) { changeHook_ = std::move(hook); }

    // --- For the synchronisation service ---
    // Copies of the outbox records in the order they were first queued, at most max, once
    // they are on disk.
    std::vector<SyncRecord> pendingPatches(std::size_t max = SIZE_MAX);
    // The same with only the fields that author wrote; records without one are left out. The
    // server takes no field under another sign-in, so those wait until their author is back.
    // Never waits for the disk: a record whose last change is not written yet waits for the
    // next round (while writing fails every record goes: the server's copy is then the only
    // safe one).
    std::vector<SyncRecord> pendingPatches(std::size_t max, const QString& author);
    // Finishes, off the interface thread, once every outbox change queued so far is written
    // (false while writing fails): a synchronisation round awaits it instead of blocking.
    QFuture<bool> outboxWritten();
    // Outbox records holding changes made under another sign-in than the current one (all of
    // them while nobody is signed in), and how many of those hold nothing of the current user.
    struct OtherSignInChanges {
        int records = 0;
        int onlyOthers = 0;
    };
    OtherSignInChanges otherSignInChanges() const;
    // The server took these posted records: each outbox field whose stamp is still the posted
    // one leaves the outbox; an outbox record without fields leaves it.
    void acknowledge(const std::vector<SyncRecord>& posted);
    // Remote records merged field by field into the live records (new when unknown).
    void mergeRemote(const std::vector<SyncRecord>& records);
    // Taken by value: received records are moved into the store, not copied field by field.
    void applySync(SyncApplication answer);
    // The indexes a received record may be filed under before it is applied (on another
    // thread, as its answer is decoded); an index built meanwhile files it as it is added.
    std::vector<const RecordIndexSpec*> indexesFiledAhead() const { return index_.specsFiledAhead(); }
    // meta "seq": the server sequence up to which records were received.
    std::optional<std::int64_t> lastServerSeq() const { return metaInt(QStringLiteral("seq")); }
    void setLastServerSeq(std::optional<std::int64_t> seq);
    struct PendingBlob {
        QString id;
        QString contentType;
    };
    // The upload queue in order.
    std::vector<PendingBlob> pendingBlobs() const;
    void blobUploaded(const QString& id);

    // The server refused this blob: it leaves the upload queue and is kept aside.
    void blobRefused(const QString& id, const QString& reason);

    // --- Refused changes ---
    // Changes the server refused, oldest first; they are never posted again.
    const std::vector<RefusedPatch>& refusedPatches() const { return refused_; }
    // The server's reason when it refused a change of this record: the record is not as the
    // server holds it, and never shown as delivered.
    std::optional<QString> refusalOf(const QString& id) const;
    const PatchLimits& limits() const { return limits_; }
    void setLimits(const PatchLimits& limits) { limits_ = limits; }

    // Blocks until every queued write is on disk; false while writing fails.
    bool flush();

    // While changed() is delivered: the records and types that notice covers (staging on or
    // off covers every staged type).
    const RecordChanges& changes() const { return delivered_; }
    // Whether the notice being delivered holds a change made on this device. A listener that
    // learned its interest from its reads takes those too: the user's own change may come with a
    // change beside the store (a record just made whose id the screen keeps) that no read could
    // tell.
    bool noticeIsLocal() const { return localNotice_; }
    // Calls fn on each notice that concerns what the listener reads, for as long as the
    // context lives: a listener says in one line which records it reads, and notices of
    // others pass it by.
    QMetaObject::Connection onChanged(QObject* context, RecordInterest interest, std::function<void()> fn);

    // A bulk change (a first synchronisation, a page of records after another): while one is
    // held its notices gather into one, given at most once every bulkNoticeMillis and when the
    // last hold ends, so that screens rebuild a few times instead of once a page.
    static constexpr int bulkNoticeMillis = 1000;
    class BulkNotices {
    public:
        explicit BulkNotices(Repo& repo);
        ~BulkNotices();
        BulkNotices(const BulkNotices&) = delete;
        BulkNotices& operator=(const BulkNotices&) = delete;

    private:
        QPointer<Repo> repo_;
    };
    bool holdsNotices() const { return bulkHolds_ > 0; }

    // --- Another server ---
    // The store belongs to one server. Starting over for another keeps a copy of the whole
    // store (unsent changes included, never sent anywhere) in a file beside it named after
    // the label, then empties the store in one transaction: every record, outbox entry, blob,
    // refused change, the server's sequence, data set, clock offset, the signed-in user and
    // the given meta keys. Device settings stay. Gives the kept file's path; throws
    // StoreError, changing nothing, when the copy cannot be written.
    QString startOver(const QString& label, const QStringList& metaKeys = {});

Q_SIGNALS:
    // Records, staging or the pending counts changed; once per event-loop pass. changes()
    // says which records.
    void changed();
    // A queued write could not be stored (kept, retried); empty: writing works again.
    void writeFailed(const QString& message);
    // A second start on this store was refused and asks for this program's window.
    void raiseRequested();
    // The server refused a change of this record (sent once the store shows its copy again).
    void changeRefused(const QString& id, const QString& reason);

private:
    // The opened file and its meta entries, read before the clock can be made.
    struct Opened {
        std::unique_ptr<StoreLock> lock;
        Sqlite::Database db;
        QString path;
        QHash<QString, Json> meta;
    };
    static Opened openFile(const QString& path);
    Repo(Opened opened, const RepoOptions& options, QObject* parent);

    struct OutboxEntry {
        std::int64_t order = 0;
        SyncRecord record;
    };
    struct StagedSet {
        QString type;
        FieldChanges changes;
    };

    // Loads every table; repack gets the writes that store rows of older forms in the current one.
    void load(Sqlite::Database& db, StoreChange& repack);
    // load, on a thread of its own while the calling thread does work (RepoOptions::whileLoading).
    void loadBeside(Sqlite::Database& db, StoreChange& repack, const std::function<void()>& work);
    // An indexed answer with staged copies laid over it; files says whether a copy belongs in.
    QList<const SyncRecord*> withStaged(const RecordIndexSpec& spec, std::vector<RecordIndex::Item> items,
                                        const std::function<bool(const SyncRecord&)>& files) const;
    SyncRecord* liveRecord(const QString& id) const;
    SyncRecord& ensureLive(const QString& type, const QString& id);
    SyncRecord& adoptLive(SyncRecord&& record, RecordIndex::Filings* filed = nullptr);
    void dropLive(const QString& id);
    void reindex(SyncRecord& record, const QString& oldType);
    // After fields of a live record changed in place: indexes and the next notice.
    void touched(const SyncRecord& record);
    // Staged copies leave staging; kept alive as views may point at them.
    void retireStaged();
    SyncRecord& ensureOutbox(const QString& type, const QString& id);
    void dropOutbox(const QString& id, StoreChange& change);
    // Every field of that author goes into the outbox, unless one waits there already.
    void queueAuthoredInto(const QString& author, StoreChange& change);
    void receiveStamps(const SyncRecord& record);
    SyncRecord stamp(const QString& type, const QString& id, const FieldChanges& changes);
    void patchStaged(const QString& type, const QString& id, const FieldChanges& changes);

    bool acknowledgeInto(const std::vector<SyncRecord>& posted, StoreChange& change);
    bool restampInto(const std::vector<SyncRecord>& restamped, const std::vector<SyncRecord>& posted,
                     StoreChange& change);
    bool mergeRemoteInto(std::vector<SyncRecord>& records, StoreChange& change,
                         const QHash<QString, QStringList>* partialOrders = nullptr,
                         std::vector<RecordIndex::Filings>* filings = nullptr,
                         std::vector<PackedRecordRow>* packedRows = nullptr);
    bool resetInto(const std::vector<SyncRecord>& records, StoreChange& change);
    bool refuseInto(const std::vector<SyncApplication::Refusal>& refused, StoreChange& change);
    bool restoreRefusedInto(const SyncRecord& sent, const SyncRecord& stored, StoreChange& change);
    void keepRefused(SyncRecord record, const QString& reason, StoreChange& change);
    void checkPatch(const QString& type, const QString& id, const FieldChanges& changes) const;

    // Whole rows; they replace the record's field rows.
    void putRecord(StoreChange& change, const SyncRecord& record);
    void putOutbox(StoreChange& change, const SyncRecord& record);
    void dropRecordRow(StoreChange& change, const QString& id);
    // Only the listed fields, while a stored record has few field rows beside its fields;
    // else the whole row.
    void putRecordFields(StoreChange& change, const SyncRecord& record, const QStringList& keys);
    void putOutboxFields(StoreChange& change, const SyncRecord& record, const QStringList& keys);
    // Applies the field rows written since their records; latest, when given, takes the
    // greater of itself and their stamps.
    void loadFieldRows(Sqlite::Database& db, const char* table, bool outbox, FieldStamp* latest = nullptr);
    // A row that could not be decoded; key is empty for a whole record or outbox entry.
    struct UnreadableRow {
        const char* table;
        QString id;
        QString key;
        QString reason;
    };
    void setAsideUnreadable(Sqlite::Database& db);
    StoreOperation putClock() const;
    void submit(StoreChange change);
    void recordsChanged();
    // The signed-in user, the pending counts or the blob queue changed.
    void changedBeside();
    void scheduleNotify();
    void deliverNotice();
    void runChangeHook();

    QString path_;
    std::vector<UnreadableRow> unreadable_;
    QStringList fileProblems_;
    bool fileChecked_ = false;
    HlcClock::WallClock wall_;
    HlcClock clock_;
    PatchBuilder builder_;
    std::optional<std::int64_t> inputTime_;
    std::optional<QString> userId_;
    std::int64_t clockOffset_ = 0;
    std::uint64_t revision_ = 0;
    std::uint64_t noticedRevision_ = 0;
    bool wroteLocally_ = false;
    bool localNotice_ = false;
    bool notifyPending_ = false;
    int bulkHolds_ = 0;
    QTimer* bulkNotice_ = nullptr;

    RepoRecordTable byId_;
    QHash<QString, QList<const SyncRecord*>> byType_;
    RecordIndex index_;
    // Records the store let go (reset away, staged copies after staging), kept until the store
    // goes: views are plain pointers, and nothing says when the last one is dropped.
    std::vector<std::unique_ptr<SyncRecord>> retired_;
    RecordChanges pendingChanges_;
    RecordChanges delivered_;
    QHash<QString, OutboxEntry> outbox_;
    std::map<std::int64_t, QString> outboxOrder_;
    std::int64_t nextOutboxOrder_ = 1;
    QHash<QString, Json> meta_;
    const std::int64_t recordsCopyRows_;
    // The records came from the copy the file names.
    bool loadedFromCopy_ = false;
    std::map<std::int64_t, PendingBlob> blobQueue_;
    QHash<QString, std::int64_t> blobQueueIndex_;
    std::int64_t nextBlobOrder_ = 1;

    QSet<QString> stagedTypes_;
    std::unordered_map<QString, std::unique_ptr<SyncRecord>> staged_;
    std::vector<QString> stagedOrder_;
    QHash<QString, StagedSet> stagedSets_;

    std::vector<RefusedPatch> refused_;
    // The refusals of the answer being applied, told once it is.
    std::vector<std::pair<QString, QString>> refusedNow_;
    PatchLimits limits_;

    BlobCache blobCache_;
    BlobDownloader* downloader_ = nullptr;
    std::function<void()> changeHook_;
    std::unique_ptr<StoreLock> lock_;
    std::unique_ptr<StoreWriter> writer_;
    // The keys that have a field row in the file, per record id.
    QHash<QString, QSet<QString>> recordFieldRows_;
    QHash<QString, QSet<QString>> outboxFieldRows_;
    // The writer's ticket of the last change that put an outbox entry.
    std::uint64_t outboxTicket_ = 0;
    // The ticket of each outbox record's last write, until it is written.
    QHash<QString, std::uint64_t> outboxTickets_;
    QList<QFuture<bool>> outboxWaits_;
};
