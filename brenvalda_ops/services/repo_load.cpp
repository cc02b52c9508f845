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

namespace {

Json parseStored(boost::json::parser& parser, std::string_view text, const char* what, const QString& key,
                 const QString& path)
{
    boost::system::error_code ec;
    parser.reset();
    parser.write(text.data(), text.size(), ec);
    if (ec) {
        throw StoreError(StoreError::Kind::Damaged, path,
                         QStringLiteral("%1 %2 cannot be read").arg(QLatin1String(what), key));
    }
    return parser.release();
}

// A field row: {"v", "t", "b"} as the record form holds it; nullopt for any other shape.
std::optional<FieldValue> decodeFieldRow(boost::json::parser& parser, std::string_view text)
{
    boost::system::error_code ec;
    parser.reset();
    parser.write(text.data(), text.size(), ec);
    if (ec) return std::nullopt;
    Json json = parser.release();
    JsonObject* object = json.if_object();
    if (!object) return std::nullopt;
    FieldValue value;
    if (Json* v = object->if_contains("v")) value.v = std::move(*v);
    if (const Json* t = object->if_contains("t"); t && !t->is_null()) {
        if (!t->is_string()) return std::nullopt;
        value.t = FieldStamp(std::string_view(t->get_string()));
    }
    if (const Json* b = object->if_contains("b"); b && !b->is_null()) {
        if (!b->is_string()) return std::nullopt;
        value.b = FieldAuthor::fromUtf8(b->get_string());
    }
    return value;
}

std::vector<RefusedPatch> readRefused(const Json& value)
{
    std::vector<RefusedPatch> out;
    const auto* list = value.if_array();
    if (!list) return out;
    for (const Json& item : *list) {
        const auto* object = item.if_object();
        const Json* record = object ? object->if_contains("record") : nullptr;
        if (!record) continue;
        try {
            const Json* reason = object->if_contains("reason");
            out.push_back({SyncRecord::fromJson(*record), reason ? jsonText(*reason).value_or(QString()) : QString()});
        } catch (const RecordFormatError&) {
            // A damaged entry is only a note; the rest stays readable.
        }
    }
    return out;
}

} // namespace

// --- Opening and loading ----------------------------------------------------------------

Repo::Opened Repo::openFile(const QString& path)
{
    // The lock comes first: a second program never even reads the file.
    auto lock = std::make_unique<StoreLock>(path);
    Opened opened{std::move(lock), StoreFile::open(path), path, {}};
    try {
        boost::json::parser parser;
        Sqlite::Statement stmt = opened.db.prepare("SELECT key, value FROM meta");
        while (stmt.step()) {
            const QString key = stmt.columnText(0);
            opened.meta.insert(key, parseStored(parser, stmt.columnView(1), "device setting", key, path));
        }
    } catch (const Sqlite::Error& error) {
        throw StoreFile::errorFor(error, path);
    }
    return opened;
}

Repo::Repo(RepoOptions options, QObject* parent)
    : Repo(openFile(options.path.isEmpty() ? StoreFile::defaultPath() : options.path), options, parent)
{
}

Repo::Repo(Opened opened, const RepoOptions& options, QObject* parent)
    : QObject(parent),
      path_(opened.path),
      wall_(options.wall ? options.wall : HlcClock::WallClock(&HlcClock::systemMillis)),
      // A fresh node per opening: two copies of one file, or a file restored from a backup,
      // would otherwise stamp two different values alike.
      clock_(newNodeId(),
             // Every stamp on the server-corrected time, as the typing times of inputAt.
             [this] { return wall_() + clockOffset_; }),
      builder_(clock_),
      index_([this](const QString& type) { return byType_.value(type); }),
      meta_(std::move(opened.meta)),
      recordsCopyRows_(options.recordsCopyRows),
      blobCache_(options.blobCacheBytes)
{
    lock_ = std::move(opened.lock);
    connect(lock_.get(), &StoreLock::raiseRequested, this, &Repo::raiseRequested);
    // Older versions kept one node for good.
    const bool oldNode = meta_.contains(RepoRows::kMetaNode);
    StoreChange repack;
    try {
        loadBeside(opened.db, repack, options.whileLoading);
    } catch (const Sqlite::Error& error) {
        throw StoreFile::errorFor(error, path_);
    } catch (const RecordFormatError& error) {
        throw StoreError(StoreError::Kind::Damaged, path_, QString::fromUtf8(error.what()));
    }

    RecordsCopyKeeping copy;
    if (recordsCopyRows_ > 0)
        copy = {RecordsCopy::pathFor(path_), recordsCopyRows_, loadedFromCopy_, options.recordsCopyQuietMillis, options.recordsCopyGapMillis};
    writer_ = std::make_unique<StoreWriter>(std::move(opened.db), [this](const QString& reason) {
        const QString message = reason.isEmpty() ? QString() : StoreError(StoreError::Kind::WriteFailed, path_, reason).message();
        QMetaObject::invokeMethod(this, [this, message] { Q_EMIT writeFailed(message); }, Qt::QueuedConnection);
    }, std::move(copy));
    if (oldNode) removeMeta(RepoRows::kMetaNode);
    if (!repack.empty()) submit(std::move(repack));
}

Repo::~Repo()
{
    // The waits run against the writer: they end once it has written or fails.
    writer_->flush();
    for (QFuture<bool>& wait : outboxWaits_) wait.waitForFinished();
    // Joins the writer after it has stored everything queued.
    writer_.reset();
}

void Repo::loadBeside(Sqlite::Database& db, StoreChange& repack, const std::function<void()>& work)
{
    // On one core the work could only come before the load or after it: it is left out.
    if (!work || QThread::idealThreadCount() < 2) {
        load(db, repack);
        return;
    }
    // Nothing else reaches the store before its constructor returns: the loading thread has it
    // to itself. Its future waits for it also when the work throws, and gives what the load
    // threw.
    std::future<void> loading = std::async(std::launch::async, [&] { load(db, repack); });
    work();
    loading.get();
}

void Repo::load(Sqlite::Database& db, StoreChange& repack)
{
    if (const auto user = jsonText(meta_.value(RepoRows::kMetaUser)); user && !user->isEmpty()) userId_ = *user;
    builder_.setAuthor(userId_);
    if (const auto offset = metaInt(RepoRows::kMetaOffset)) clockOffset_ = *offset;
    refused_ = readRefused(meta_.value(RepoRows::kMetaRefused));

    // Room for every row at once: pos only grows, so its largest value bounds the count.
    {
        Sqlite::Statement last = db.prepare("SELECT max(pos) FROM records");
        if (last.step()) byId_.reserve(static_cast<std::size_t>(std::clamp<qint64>(last.columnInt(0), 0, 1 << 24)));
    }
    // The clock continues after its saved last stamp; without one, after every stored stamp,
    // which the load then looks for.
    std::optional<Hlc> savedClock;
    if (const auto saved = jsonText(meta_.value(RepoRows::kMetaClock)); saved && Hlc::isCanonical(*saved)) savedClock = Hlc::parse(*saved);
    // Rows come grouped by type more often than not: the type's list is looked up on a change.
    QString lastType;
    QList<const SyncRecord*>* lastTypeList = nullptr;
    // The loader tells of each record, in order, before handing it over: the id's hash taken
    // for the prefetch waits here for the record's filing.
    std::deque<std::size_t> idHashes;
    // Rows an older version wrote as JSON or without their checksum are written again in the
    // packed form, with it.
    const auto file = [&](std::unique_ptr<SyncRecord> record, RecordLoader::Form form) {
        const RecordLoader::Form was = form;
        Q_ASSERT(!idHashes.empty());
        const std::size_t idHash = idHashes.front();
        idHashes.pop_front();
        const SyncRecord* stored = byId_.add(std::move(record), idHash);
        if (!stored) return;
        if (was != RecordLoader::Form::packed)
            repack.push_back(StoreOp::PutRecord{stored->id, stored->type, stored->seq, stored->packedFields()});
        if (!lastTypeList || stored->type != lastType) {
            lastType = stored->type;
            lastTypeList = &byType_[lastType];
        }
        lastTypeList->append(stored);
    };
    const auto ahead = [&](const SyncRecord& record) { idHashes.push_back(byId_.prefetch(record.id)); };

    // The copy the file names, where there is one; it keeps no latest stamp, which a store
    // without its saved clock looks for in the table.
    const QString copyKey = QString::fromLatin1(RecordsCopy::kMetaKey);
    const bool copyNamed = meta_.contains(copyKey);
    std::optional<RecordsCopy::Mapped> copy;
    if (const auto token = jsonText(meta_.take(copyKey)); token && savedClock && recordsCopyRows_ > 0)
        copy = RecordsCopy::Mapped::open(RecordsCopy::pathFor(path_), *token);
    if (copy) {
        bool damaged = false;
        RecordLoader::loadCopy(*copy, file, [&](const QString&, const QString&) { damaged = true; }, ahead);
        loadedFromCopy_ = !damaged;
        if (!damaged) {
            copy->lend();
        } else {
            // The table holds the same records: read from it instead.
            byId_.clear();
            byType_.clear();
            repack.clear();
            idHashes.clear();
            lastType.clear();
            lastTypeList = nullptr;
        }
    }
    FieldStamp latest;
    if (!loadedFromCopy_) {
        // The table may change from here on (rows set aside below, any write): a copy it
        // named no longer counts, also should the program stop before it closes.
        if (copyNamed) db.prepare("DELETE FROM meta WHERE key = ?1").run(copyKey);
        latest = RecordLoader::loadTable(
            db, path_, "records", file,
            [this](const QString& id, const QString& reason) { unreadable_.push_back({"records", id, {}, reason}); },
            !savedClock, ahead);
    }

    // The lists grew one record at a time; a store holds them for its whole life.
    for (QList<const SyncRecord*>& list : byType_) list.squeeze();
    loadFieldRows(db, "recordFields", false, savedClock ? nullptr : &latest);

    Sqlite::Statement outbox = db.prepare("SELECT id, data FROM outbox ORDER BY pos");
    RecordLoader::load(
        outbox,
        [this](std::unique_ptr<SyncRecord> record, RecordLoader::Form) {
            const std::int64_t order = nextOutboxOrder_++;
            outboxOrder_.emplace(order, record->id);
            const QString id = record->id;
            outbox_.insert(id, OutboxEntry{order, std::move(*record)});
        },
        [this](const QString& id, const QString& reason) {
            unreadable_.push_back({"outbox", id, {}, reason});
        },
        false);
    loadFieldRows(db, "outboxFields", true);
    setAsideUnreadable(db);

    Sqlite::Statement blobs = db.prepare("SELECT id, contentType FROM blobQueue ORDER BY pos");
    while (blobs.step()) {
        const std::int64_t order = nextBlobOrder_++;
        PendingBlob pending{blobs.columnText(0), blobs.columnText(1)};
        blobQueueIndex_.insert(pending.id, order);
        blobQueue_.emplace(order, std::move(pending));
    }

    if (savedClock) {
        clock_.restore(*savedClock);
    } else {
        // The records' latest stamp was found while they were decoded, in its packed form.
        for (const auto& entry : std::as_const(outbox_)) receiveStamps(entry.record);
        if (!latest.isEmpty()) clock_.receive(latest.text());
    }
    meta_.remove(RepoRows::kMetaClock);
    RecordLoader::releaseFreedMemory();
}

void Repo::loadFieldRows(Sqlite::Database& db, const char* table, bool outbox, FieldStamp* latest)
{
    boost::json::parser parser;
    StringPool keys;
    Sqlite::Statement rows = db.prepare(std::string("SELECT id, key, data FROM ") + table + " ORDER BY rowid");
    QHash<QString, QSet<QString>>& written = outbox ? outboxFieldRows_ : recordFieldRows_;
    while (rows.step()) {
        const QString id = rows.columnText(0);
        const QString key = keys.get(rows.columnView(1));
        SyncRecord* record = nullptr;
        if (outbox) {
            const auto found = outbox_.find(id);
            if (found != outbox_.end()) record = &found->record;
        } else {
            record = liveRecord(id);
        }
        if (!record) {
            written[id].insert(key);
            continue; // its row went with the record
        }
        const std::optional<FieldValue> value = decodeFieldRow(parser, rows.columnView(2));
        if (!value) {
            // The record keeps the value its whole row holds.
            unreadable_.push_back({table, id, key, QStringLiteral("not a stored field")});
            continue;
        }
        written[id].insert(key);
        if (latest && *latest < value->t) *latest = value->t;
        record->setField(key, *value);
    }
}

void Repo::setAsideUnreadable(Sqlite::Database& db)
{
    if (unreadable_.empty()) return;
    // Moved, not deleted: the bytes stay in the file for whoever repairs it, and later writes
    // of the same id (the server's copy, the user's next change) land in a fresh row. A lost
    // record comes back whole by fetching everything again from the start.
    bool lostRecord = false;
    try {
        Sqlite::Transaction tx(db);
        db.exec("CREATE TABLE IF NOT EXISTS keptRows (pos INTEGER PRIMARY KEY, source TEXT NOT NULL, "
                "id TEXT NOT NULL, key TEXT, data TEXT, reason TEXT NOT NULL, keptAt INTEGER NOT NULL)");
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        for (const UnreadableRow& row : unreadable_) {
            const std::string source(row.table);
            if (row.key.isEmpty()) {
                db.prepare("INSERT INTO keptRows (source, id, key, data, reason, keptAt) SELECT ?1, id, NULL, data, ?3, ?4 "
                           "FROM " + source + " WHERE id = ?2")
                    .run(source, row.id, row.reason, now);
                db.prepare("DELETE FROM " + source + " WHERE id = ?1").run(row.id);
                if (source == "records") lostRecord = true;
            } else {
                db.prepare("INSERT INTO keptRows (source, id, key, data, reason, keptAt) SELECT ?1, id, key, data, ?4, ?5 "
                           "FROM " + source + " WHERE id = ?2 AND key = ?3")
                    .run(source, row.id, row.key, row.reason, now);
                db.prepare("DELETE FROM " + source + " WHERE id = ?1 AND key = ?2").run(row.id, row.key);
            }
        }
        if (lostRecord) db.prepare("DELETE FROM meta WHERE key = ?1").run(RepoRows::kMetaSeq);
        tx.commit();
        if (lostRecord) meta_.remove(RepoRows::kMetaSeq);
    } catch (const Sqlite::Error&) {
        // Left where they are: this opening reads around them and the next one tries again.
    }
}

void Repo::checkFile()
{
    if (fileChecked_) return;
    fileChecked_ = true;
    QPointer<Repo> self(this);
    [](QPointer<Repo> self, QString path) -> QCoro::Task<> {
        // Named first: GCC 12 destroys a temporary inside a co_await operand twice.
        QFuture<QStringList> check = QtConcurrent::run(WorkThreads::pool(), [path] { return StoreFile::problems(path); });
        const QStringList found = co_await check;
        if (!self || found.isEmpty()) co_return;
        self->fileProblems_ = found;
        self->changedBeside();
    }(self, path_);
}

QString Repo::damageNotice() const
{
    if (fileProblems_.isEmpty()) return {};
    return QStringLiteral("The local database %1 is damaged (%2). Everything it held was read at start and is in use; "
                          "keep the intact records in a new file before more is written to it.")
        .arg(path_, fileProblems_.front());
}

QCoro::Task<QString> Repo::keepIntactRecords()
{
    QPointer<Repo> self(this);
    // The new file starts without field rows: each record goes whole.
    recordFieldRows_.clear();
    outboxFieldRows_.clear();
    StoreChange rows;
    rows.reserve(static_cast<std::size_t>(byId_.size() + outbox_.size() + meta_.size() + blobQueue_.size()) + 1);
    for (const SyncRecord* record : byId_) putRecord(rows, *record);
    for (const auto& [order, id] : outboxOrder_)
        if (const auto entry = outbox_.constFind(id); entry != outbox_.constEnd()) putOutbox(rows, entry->record);
    for (auto it = meta_.constBegin(); it != meta_.constEnd(); ++it)
        if (it.key() != QLatin1String(RecordsCopy::kMetaKey)) rows.push_back(StoreOp::PutMeta{it.key(), RepoRows::jsonBytes(it.value())});
    rows.push_back(putClock());
    for (const auto& [order, blob] : blobQueue_) rows.push_back(StoreOp::QueueBlob{blob.id, blob.contentType});

    const QString kept = StoreFile::damagedCopyPath(path_);
    const QString path = path_;
    QFuture<QString> swapped = writer_->replaceFile(path, kept, std::move(rows));
    const QString failure = co_await swapped;
    if (!failure.isEmpty()) throw StoreError(StoreError::Kind::WriteFailed, path, failure);
    if (self) {
        self->fileProblems_.clear();
        self->changedBeside();
    }
    co_return kept;
}

QString Repo::keptAsideNotice() const
{
    if (unreadable_.empty()) return {};
    const UnreadableRow& first = unreadable_.front();
    const QString what = first.key.isEmpty() ? first.id : first.id + QLatin1Char('/') + first.key;
    const QString count = unreadable_.size() == 1
                              ? QStringLiteral("One entry (%1)").arg(what)
                              : QStringLiteral("%1 entries (the first %2)").arg(unreadable_.size()).arg(what);
    const bool recordLost = std::any_of(unreadable_.begin(), unreadable_.end(), [](const UnreadableRow& row) {
        return row.key.isEmpty() && std::string_view(row.table) == "records";
    });
    QString text = QStringLiteral("%1 of the local database %2 could not be read. It was set aside unchanged in the "
                                  "file and everything else opened.")
                       .arg(count, path_);
    if (recordLost) text += QStringLiteral(" The records come back from the server at the next sync.");
    return text;
}
