#include "services/repo.h"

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

const QString kUserType = QStringLiteral("user");
const QString kMetaNode = QStringLiteral("nodeId");
const QString kMetaClock = QStringLiteral("clock");
const QString kMetaUser = QStringLiteral("userId");
const QString kMetaSeq = QStringLiteral("seq");
const QString kMetaDataSetId = QStringLiteral("dataId");
const QString kMetaRestoreId = QStringLiteral("restoreId");
const QString kMetaOffset = QStringLiteral("clockOffset");
const QString kMetaRefused = QStringLiteral("refusedPatches");
const QString kDefaultBlobType = QStringLiteral("application/octet-stream");
const QString kBlobType = QStringLiteral("blob");

// Imported records of these types stay on the device.
const QSet<QString>& localImportTypes()
{
    static const QSet<QString> types{QStringLiteral("document"), QStringLiteral("meteo"),
                                     QStringLiteral("manual"), QStringLiteral("backup")};
    return types;
}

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

QByteArray jsonBytes(const Json& value) { return JsonText::serialize(value); }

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

// Field rows a record may have beside its fields before it is written whole again: loading
// reads them one by one, so they stay a fraction of the record.
constexpr qsizetype kMinFieldRows = 8;
qsizetype fieldRowLimit(const SyncRecord& record)
{
    return std::max<qsizetype>(kMinFieldRows, static_cast<qsizetype>(record.fields().size()) / 4);
}

Json refusedJson(const std::vector<RefusedPatch>& refused)
{
    JsonArray out;
    out.reserve(refused.size());
    for (const RefusedPatch& entry : refused) {
        JsonObject item;
        item["record"] = entry.record.toJson();
        item["reason"] = toJson(entry.reason);
        out.push_back(std::move(item));
    }
    return out;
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

const QSet<QString>& Repo::stagedTypeSet()
{
    static const QSet<QString> types{QStringLiteral("roster"), QStringLiteral("teamRoster"),
                                     QStringLiteral("rosterEvent"), QStringLiteral("dayStatus")};
    return types;
}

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
    const bool oldNode = meta_.contains(kMetaNode);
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
    if (oldNode) removeMeta(kMetaNode);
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
    if (const auto user = jsonText(meta_.value(kMetaUser)); user && !user->isEmpty()) userId_ = *user;
    builder_.setAuthor(userId_);
    if (const auto offset = metaInt(kMetaOffset)) clockOffset_ = *offset;
    refused_ = readRefused(meta_.value(kMetaRefused));

    // Room for every row at once: pos only grows, so its largest value bounds the count.
    {
        Sqlite::Statement last = db.prepare("SELECT max(pos) FROM records");
        if (last.step()) byId_.reserve(static_cast<std::size_t>(std::clamp<qint64>(last.columnInt(0), 0, 1 << 24)));
    }
    // The clock continues after its saved last stamp; without one, after every stored stamp,
    // which the load then looks for.
    std::optional<Hlc> savedClock;
    if (const auto saved = jsonText(meta_.value(kMetaClock)); saved && Hlc::isCanonical(*saved)) savedClock = Hlc::parse(*saved);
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
    meta_.remove(kMetaClock);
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
        if (lostRecord) db.prepare("DELETE FROM meta WHERE key = ?1").run(kMetaSeq);
        tx.commit();
        if (lostRecord) meta_.remove(kMetaSeq);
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
        if (it.key() != QLatin1String(RecordsCopy::kMetaKey)) rows.push_back(StoreOp::PutMeta{it.key(), jsonBytes(it.value())});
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

// --- Reads ------------------------------------------------------------------------------

SyncRecord* Repo::liveRecord(const QString& id) const
{
    return byId_.find(id);
}

const SyncRecord* Repo::get(const QString& id) const
{
    RepoReads::id(this, id);
    if (!staged_.empty()) {
        if (const auto found = staged_.find(id); found != staged_.end()) return found->second.get();
    }
    return liveRecord(id);
}

QList<const SyncRecord*> Repo::ofType(const QString& type) const
{
    RepoReads::type(this, type);
    const QList<const SyncRecord*> live = byType_.value(type);
    if (staged_.empty() || !stagedTypes_.contains(type)) return live;
    QList<const SyncRecord*> out;
    out.reserve(live.size());
    for (const SyncRecord* record : live) {
        const auto found = staged_.find(record->id);
        out.append(found == staged_.end() ? record : found->second.get());
    }
    for (const QString& id : stagedOrder_) {
        const SyncRecord* copy = staged_.at(id).get();
        if (copy->type == type && !byId_.contains(id)) out.append(copy);
    }
    return out;
}

bool Repo::hasPending(const QString& id) const { return outbox_.contains(id); }

bool Repo::creatorActsAsAllRoles() const { return metaBool(QStringLiteral("ui.creatorAllRoles")).value_or(true); }

const SyncRecord* Repo::me() const
{
    if (!userId_) return nullptr;
    const SyncRecord* record = get(*userId_);
    return record && record->type == kUserType ? record : nullptr;
}

std::optional<Person> Repo::signedInPerson() const { return Lookups::person(*this, userId_); }

int Repo::pendingCount() const { return static_cast<int>(outbox_.size() + blobQueue_.size()); }

std::int64_t Repo::wallMillis(std::optional<std::int64_t> deviceMillis) const
{
    return (deviceMillis ? *deviceMillis : wall_()) + clockOffset_;
}

// --- Meta -------------------------------------------------------------------------------

std::optional<Json> Repo::meta(const QString& key) const
{
    const auto found = meta_.constFind(key);
    if (found == meta_.cend()) return std::nullopt;
    return *found;
}

std::optional<QString> Repo::metaText(const QString& key) const
{
    const auto value = meta(key);
    if (!value) return std::nullopt;
    if (const auto text = jsonText(*value)) return text;
    return QString::fromUtf8(JsonText::serialize(*value));
}

std::optional<bool> Repo::metaBool(const QString& key) const
{
    const auto value = meta(key);
    if (!value) return std::nullopt;
    if (value->is_bool()) return value->as_bool();
    // Written as text by older callers.
    if (const auto text = jsonText(*value)) {
        if (*text == QLatin1String("true")) return true;
        if (*text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Repo::metaInt(const QString& key) const
{
    const auto value = meta(key);
    if (!value) return std::nullopt;
    if (value->is_int64()) return value->as_int64();
    if (value->is_uint64() && value->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(value->as_uint64());
    }
    if (value->is_double()) {
        const double d = value->as_double();
        if (d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
            return static_cast<std::int64_t>(d);
        }
        return std::nullopt;
    }
    if (const auto text = jsonText(*value)) {
        bool ok = false;
        const qint64 n = text->trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

void Repo::setMeta(const QString& key, const std::optional<Json>& value)
{
    if (!value || value->is_null()) {
        meta_.remove(key);
        submit({StoreOp::DropMeta{key}});
    } else {
        meta_.insert(key, *value);
        submit({StoreOp::PutMeta{key, jsonBytes(*value)}});
    }
}

void Repo::setUser(const std::optional<QString>& userId)
{
    userId_ = userId && !userId->isEmpty() ? userId : std::nullopt;
    builder_.setAuthor(userId_);
    setMeta(kMetaUser, userId_ ? std::optional<Json>(toJson(*userId_)) : std::nullopt);
    changedBeside();
}

void Repo::setClockOffset(std::int64_t millis)
{
    clockOffset_ = millis;
    setMeta(kMetaOffset, std::optional<Json>(Json(millis)));
}

void Repo::setLastServerSeq(std::optional<std::int64_t> seq)
{
    setMeta(kMetaSeq, seq ? std::optional<Json>(Json(*seq)) : std::nullopt);
}

// --- Record bookkeeping -----------------------------------------------------------------

SyncRecord& Repo::adoptLive(SyncRecord&& record, RecordIndex::Filings* filed)
{
    auto owned = std::make_unique<SyncRecord>(std::move(record));
    SyncRecord& ref = *owned;
    byType_[ref.type].append(&ref);
    byId_.add(std::move(owned));
    index_.added(ref, filed);
    pendingChanges_.add(ref);
    return ref;
}

SyncRecord& Repo::ensureLive(const QString& type, const QString& id)
{
    if (SyncRecord* found = liveRecord(id)) return *found;
    auto record = std::make_unique<SyncRecord>(id, type);
    SyncRecord& ref = *record;
    byType_[type].append(record.get());
    byId_.add(std::move(record));
    index_.added(ref);
    pendingChanges_.add(ref);
    return ref;
}

void Repo::dropLive(const QString& id)
{
    const SyncRecord* record = byId_.find(id);
    if (!record) return;
    index_.removed(*record);
    pendingChanges_.add(*record);
    auto type = byType_.find(record->type);
    if (type != byType_.end()) {
        type->removeOne(record);
        if (type->isEmpty()) byType_.erase(type);
    }
    retired_.push_back(byId_.take(id));
}

void Repo::reindex(SyncRecord& record, const QString& oldType)
{
    pendingChanges_.add(record);
    if (record.type == oldType) {
        index_.changed(record);
        return;
    }
    pendingChanges_.types.insert(oldType);
    auto old = byType_.find(oldType);
    if (old != byType_.end()) {
        old->removeOne(&record);
        if (old->isEmpty()) byType_.erase(old);
    }
    byType_[record.type].append(&record);
    index_.retyped(record, oldType);
}

void Repo::touched(const SyncRecord& record)
{
    index_.changed(record);
    pendingChanges_.add(record);
}

SyncRecord& Repo::ensureOutbox(const QString& type, const QString& id)
{
    auto found = outbox_.find(id);
    if (found != outbox_.end()) return found->record;
    const std::int64_t order = nextOutboxOrder_++;
    outboxOrder_.emplace(order, id);
    return outbox_.insert(id, OutboxEntry{order, SyncRecord(id, type)})->record;
}

void Repo::queueAuthoredInto(const QString& author, StoreChange& change)
{
    for (const SyncRecord* live : byId_) {
        const QString& id = live->id;
        QStringList keys;
        for (const auto& entry : live->fields())
            if (entry.value.b == author) keys.append(entry.key);
        if (keys.isEmpty()) continue;
        const bool queued = outbox_.contains(id);
        SyncRecord& pending = ensureOutbox(live->type, id);
        QStringList added;
        // A field waiting to be sent is the newer one already.
        for (const QString& key : keys)
            if (!pending.field(key)) {
                pending.setField(key, *live->field(key));
                added.append(key);
            }
        if (!queued) putOutbox(change, pending);
        else if (!added.isEmpty()) putOutboxFields(change, pending, added);
    }
}

void Repo::dropOutbox(const QString& id, StoreChange& change)
{
    const auto found = outbox_.find(id);
    if (found != outbox_.end()) {
        outboxOrder_.erase(found->order);
        outbox_.erase(found);
    }
    if (outboxFieldRows_.remove(id)) change.push_back(StoreOp::DropOutboxFields{id});
    change.push_back(StoreOp::DropOutbox{id});
}

void Repo::receiveStamps(const SyncRecord& record)
{
    // The clock keeps only the latest stamp it takes, and takes every stamp below one it
    // takes: the record's latest packed stamp stands for all of them. Only when the clock
    // refuses that one (too far ahead) are the others offered one by one.
    const FieldStamp* latest = nullptr;
    for (const auto& entry : record.fields()) {
        const FieldStamp& stamp = entry.value.t;
        if (stamp.isPacked()) {
            if (!latest || *latest < stamp) latest = &stamp;
        } else if (!stamp.isEmpty()) {
            clock_.receive(stamp.text());
        }
    }
    if (!latest || clock_.receive(Hlc{latest->millis(), latest->counter(), latest->node()})) return;
    for (const auto& entry : record.fields()) {
        const FieldStamp& stamp = entry.value.t;
        if (stamp.isPacked() && &stamp != latest) clock_.receive(Hlc{stamp.millis(), stamp.counter(), stamp.node()});
    }
}

namespace {

// The record's whole row, with its packed fields; the row replaces its field rows.
void putRecordRow(QHash<QString, QSet<QString>>& fieldRows, StoreChange& change, const SyncRecord& record, QByteArray packed)
{
    if (fieldRows.remove(record.id)) change.push_back(StoreOp::DropRecordFields{record.id});
    change.push_back(StoreOp::PutRecord{record.id, record.type, record.seq, std::move(packed)});
}

} // namespace

void Repo::putRecord(StoreChange& change, const SyncRecord& record)
{
    putRecordRow(recordFieldRows_, change, record, record.packedFields());
}

void Repo::putOutbox(StoreChange& change, const SyncRecord& record)
{
    if (outboxFieldRows_.remove(record.id)) change.push_back(StoreOp::DropOutboxFields{record.id});
    change.push_back(StoreOp::PutOutbox{record.id, record.type, RecordText::encode(record)});
}

void Repo::dropRecordRow(StoreChange& change, const QString& id)
{
    if (recordFieldRows_.remove(id)) change.push_back(StoreOp::DropRecordFields{id});
    change.push_back(StoreOp::DropRecord{id});
}

namespace {

// Adds the keys to the record's field rows; false when they would be too many.
bool fieldRowsFit(QHash<QString, QSet<QString>>& rows, const SyncRecord& record, const QStringList& keys)
{
    for (const QString& key : keys)
        if (!record.field(key)) return false;
    QSet<QString>& written = rows[record.id];
    for (const QString& key : keys) written.insert(key);
    return written.size() <= fieldRowLimit(record);
}

} // namespace

void Repo::putRecordFields(StoreChange& change, const SyncRecord& record, const QStringList& keys)
{
    if (!fieldRowsFit(recordFieldRows_, record, keys)) {
        putRecord(change, record);
        return;
    }
    for (const QString& key : keys)
        change.push_back(StoreOp::PutRecordField{record.id, key, RecordText::encodeField(*record.field(key))});
}

void Repo::putOutboxFields(StoreChange& change, const SyncRecord& record, const QStringList& keys)
{
    if (!fieldRowsFit(outboxFieldRows_, record, keys)) {
        putOutbox(change, record);
        return;
    }
    for (const QString& key : keys)
        change.push_back(StoreOp::PutOutboxField{record.id, key, RecordText::encodeField(*record.field(key))});
}

StoreOperation Repo::putClock() const
{
    const auto last = clock_.last();
    return StoreOp::PutMeta{kMetaClock, last ? jsonBytes(toJson(last->pack())) : QByteArray("\"\"")};
}

void Repo::submit(StoreChange change)
{
    const bool outbox = std::any_of(change.begin(), change.end(), [](const StoreOperation& op) {
        return std::holds_alternative<StoreOp::PutOutbox>(op) || std::holds_alternative<StoreOp::PutOutboxField>(op);
    });
    QStringList outboxIds;
    if (outbox) {
        for (const StoreOperation& op : change) {
            if (const auto* put = std::get_if<StoreOp::PutOutbox>(&op)) outboxIds << put->id;
            else if (const auto* field = std::get_if<StoreOp::PutOutboxField>(&op)) outboxIds << field->id;
        }
    }
    const std::uint64_t ticket = writer_->submit(std::move(change));
    if (outbox) outboxTicket_ = ticket;
    for (const QString& id : std::as_const(outboxIds)) outboxTickets_.insert(id, ticket);
}

QFuture<bool> Repo::outboxWritten()
{
    outboxWaits_.removeIf([](const QFuture<bool>& wait) { return wait.isFinished(); });
    if (writer_->writtenTicket() >= outboxTicket_) return QtFuture::makeReadyFuture(true);
    StoreWriter* writer = writer_.get();
    QFuture<bool> wait = QtConcurrent::run(WorkThreads::pool(), [writer, ticket = outboxTicket_] { return writer->waitUntilWritten(ticket); });
    outboxWaits_.append(wait);
    return wait;
}

bool Repo::flush() { return writer_->flush(); }

void Repo::recordsChanged()
{
    ++revision_;
    scheduleNotify();
}

void Repo::changedBeside()
{
    pendingChanges_.beside = true;
    scheduleNotify();
}

void Repo::scheduleNotify()
{
    if (bulkHolds_ > 0) {
        // Gathered until the hold ends, or the interval passes with the hold still on.
        if (!bulkNotice_->isActive()) bulkNotice_->start();
        return;
    }
    if (notifyPending_) return;
    notifyPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            notifyPending_ = false;
            deliverNotice();
        },
        Qt::QueuedConnection);
}

void Repo::deliverNotice()
{
    delivered_ = std::move(pendingChanges_);
    pendingChanges_.clear();
    delivered_.keys = index_.takeTouched();
    noticedRevision_ = revision_;
    localNotice_ = std::exchange(wroteLocally_, false);
    Q_EMIT changed();
}

QMetaObject::Connection Repo::onChanged(QObject* context, RecordInterest interest, std::function<void()> fn)
{
    return connect(this, &Repo::changed, context, [this, interest = std::move(interest), fn = std::move(fn)] {
        if (interest.concerns(delivered_)) fn();
    });
}

Repo::BulkNotices::BulkNotices(Repo& repo) : repo_(&repo)
{
    if (repo.bulkHolds_++ > 0) return;
    if (!repo.bulkNotice_) {
        repo.bulkNotice_ = new QTimer(&repo);
        repo.bulkNotice_->setSingleShot(true);
        repo.bulkNotice_->setInterval(bulkNoticeMillis);
        connect(repo.bulkNotice_, &QTimer::timeout, &repo, [r = &repo] {
            if (r->bulkHolds_ > 0) r->deliverNotice();
        });
    }
}

Repo::BulkNotices::~BulkNotices()
{
    if (!repo_ || --repo_->bulkHolds_ > 0) return;
    const bool gathered = repo_->bulkNotice_->isActive();
    repo_->bulkNotice_->stop();
    if (gathered) repo_->scheduleNotify();
}

void Repo::runChangeHook()
{
    if (changeHook_) changeHook_();
}

// --- Patches ----------------------------------------------------------------------------

SyncRecord Repo::stamp(const QString& type, const QString& id, const FieldChanges& changes)
{
    return inputTime_ ? builder_.patchAt(*inputTime_, type, id, changes) : builder_.patch(type, id, changes);
}

void Repo::checkPatch(const QString& type, const QString& id, const FieldChanges& changes) const
{
    SyncRecord shape(id, type);
    for (const auto& [key, value] : changes) shape.setField(key, FieldValue{});
    const QString problem = PatchCheck::shapeProblem(shape);
    if (!problem.isEmpty()) throw InvalidPatch(("The change cannot be saved: " + problem).toStdString());
}

void Repo::patch(const QString& type, const QString& id, const FieldChanges& changes)
{
    if (changes.empty()) return;
    checkPatch(type, id, changes);
    wroteLocally_ = true;
    if (isStaging() && stagedTypes_.contains(type)) {
        patchStaged(type, id, changes);
        return;
    }
    const SyncRecord stamped = stamp(type, id, changes);
    // One record the server cannot take must never be queued. Only a large change can push
    // the outbox copy past the limit in one step, so only then is the whole copy measured;
    // anything else the server would refuse is kept aside when it answers.
    const std::size_t patchBytes = static_cast<std::size_t>(RecordText::encode(stamped).size());
    if (patchBytes > limits_.maxRecordBytes / 64) {
        const auto queuedCopy = outbox_.constFind(id);
        const SyncRecord* existing = liveRecord(id);
        SyncRecord candidate = queuedCopy != outbox_.cend() ? queuedCopy->record.copy()
                                                             : SyncRecord(id, existing ? existing->type : type);
        for (const auto& entry : stamped.fields()) candidate.setField(entry.key, entry.value);
        const QString tooLarge = PatchCheck::sizeProblem(static_cast<std::size_t>(RecordText::encode(candidate).size()),
                                                         limits_.maxRecordBytes);
        if (!tooLarge.isEmpty()) throw InvalidPatch(("The change cannot be saved: " + tooLarge).toStdString());
    }
    const bool stored = liveRecord(id) != nullptr;
    const bool queued = outbox_.contains(id);
    SyncRecord& live = ensureLive(type, id);
    SyncRecord& pending = ensureOutbox(live.type, id);
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(stamped.fields().size()));
    for (const auto& entry : stamped.fields()) {
        live.setField(entry.key, entry.value);
        pending.setField(entry.key, entry.value);
        keys.append(entry.key);
    }
    touched(live);
    // The record and its outbox copy land together; of a stored one only what changed.
    StoreChange change;
    if (stored) putRecordFields(change, live, keys);
    else putRecord(change, live);
    if (queued) putOutboxFields(change, pending, keys);
    else putOutbox(change, pending);
    change.push_back(putClock());
    submit(std::move(change));
    recordsChanged();
    runChangeHook();
}

void Repo::inputAt(std::int64_t wallMillis, const std::function<void()>& fn)
{
    struct Restore {
        Repo* repo;
        std::optional<std::int64_t> previous;
        ~Restore() { repo->inputTime_ = previous; }
    } restore{this, inputTime_};
    inputTime_ = wallMillis;
    fn();
}

// --- Staging ----------------------------------------------------------------------------

void Repo::patchStaged(const QString& type, const QString& id, const FieldChanges& changes)
{
    const SyncRecord stamped = stamp(type, id, changes);
    auto found = staged_.find(id);
    if (found == staged_.end()) {
        const SyncRecord* live = liveRecord(id);
        auto copy = std::make_unique<SyncRecord>(live ? live->copy() : SyncRecord(id, type));
        found = staged_.emplace(id, std::move(copy)).first;
        stagedOrder_.push_back(id);
        stagedSets_.insert(id, StagedSet{type, {}});
    }
    for (const auto& entry : stamped.fields()) found->second->setField(entry.key, entry.value);
    pendingChanges_.addUnindexed(*found->second);
    FieldChanges& set = stagedSets_[id].changes;
    for (const auto& [key, value] : changes) set.set(key, value);
    recordsChanged();
}

void Repo::retireStaged()
{
    for (auto& [id, copy] : staged_) {
        pendingChanges_.addUnindexed(*copy);
        retired_.push_back(std::move(copy));
    }
    staged_.clear();
    for (const QString& type : stagedTypeSet()) {
        pendingChanges_.types.insert(type);
        pendingChanges_.unindexed.insert(type);
    }
}

void Repo::startStaging()
{
    retireStaged();
    stagedTypes_ = stagedTypeSet();
    stagedOrder_.clear();
    stagedSets_.clear();
    recordsChanged();
}

void Repo::commitStaged()
{
    std::vector<std::pair<QString, StagedSet>> sets;
    sets.reserve(stagedOrder_.size());
    for (const QString& id : stagedOrder_) sets.emplace_back(id, stagedSets_.value(id));
    stagedTypes_.clear();
    retireStaged();
    stagedOrder_.clear();
    stagedSets_.clear();
    for (const auto& [id, set] : sets) patch(set.type, id, set.changes);
    recordsChanged();
}

void Repo::discardStaged()
{
    stagedTypes_.clear();
    retireStaged();
    stagedOrder_.clear();
    stagedSets_.clear();
    recordsChanged();
}

std::vector<Repo::StagedChange> Repo::stagedChanges() const
{
    std::vector<StagedChange> out;
    out.reserve(stagedOrder_.size());
    for (const QString& id : stagedOrder_) out.push_back({staged_.at(id).get(), liveRecord(id)});
    return out;
}

// --- Another server ---------------------------------------------------------------------

QString Repo::startOver(const QString& label, const QStringList& metaKeys)
{
    if (!writer_->flush()) {
        throw StoreError(StoreError::Kind::WriteFailed, path_, QStringLiteral("the store could not be saved before it was set aside"));
    }
    const QFileInfo info(path_);
    QString safeLabel;
    for (const QChar c : label.toLower())
        safeLabel += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ? c : QChar(u'_');
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = info.dir().filePath(QStringLiteral("%1-%2-%3.db").arg(info.completeBaseName(), safeLabel, stamp));
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = info.dir().filePath(QStringLiteral("%1-%2-%3-%4.db").arg(info.completeBaseName(), safeLabel, stamp).arg(n));
    try {
        // A consistent copy from a reader beside the writer, synced before anything is dropped.
        Sqlite::Database reader = Sqlite::Database::open(path_, Sqlite::Database::OpenMode::ReadOnly);
        reader.prepare("VACUUM INTO ?1").bind(1, kept).run();
    } catch (const Sqlite::Error& error) {
        QFile::remove(kept);
        throw StoreFile::errorFor(error, kept);
    }
    QFile copy(kept);
    if (!copy.open(QIODevice::ReadWrite) || !StoreFile::syncToDisk(copy)) {
        copy.close();
        QFile::remove(kept);
        throw StoreError(StoreError::Kind::Unreadable, kept, QStringLiteral("the copy could not be saved"));
    }
    copy.close();

    discardStaged();
    StoreChange change{StoreOp::DropAll{}};
    // Through dropLive, so the indexes and the change notice follow and views stay readable.
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(byId_.size()));
    for (const SyncRecord* live : byId_) ids.append(live->id);
    for (const QString& id : std::as_const(ids)) dropLive(id);
    outbox_.clear();
    outboxOrder_.clear();
    blobQueue_.clear();
    blobQueueIndex_.clear();
    recordFieldRows_.clear();
    outboxFieldRows_.clear();
    blobCache_.clear();
    refused_.clear();
    clockOffset_ = 0;
    userId_.reset();
    builder_.setAuthor(std::nullopt);
    QStringList keys{kMetaSeq, kMetaDataSetId, kMetaOffset, kMetaRefused, kMetaUser};
    keys += metaKeys;
    for (const QString& key : std::as_const(keys)) {
        meta_.remove(key);
        change.push_back(StoreOp::DropMeta{key});
    }
    change.push_back(putClock());
    submit(std::move(change));
    recordsChanged();
    return kept;
}

// --- Bulk changes -----------------------------------------------------------------------

void Repo::importRecords(const std::vector<SyncRecord>& records)
{
    StoreChange change;
    bool changedRecords = false;
    bool changedOutbox = false;
    for (const SyncRecord& incoming : records) {
        // A record that could never travel would stall the outbox.
        if (!PatchCheck::shapeProblem(incoming).isEmpty()) continue;
        receiveStamps(incoming);
        SyncRecord* live = liveRecord(incoming.id);
        if (live && live->type != incoming.type) continue;
        const bool isNew = !live;
        if (!live) live = &ensureLive(incoming.type, incoming.id);
        const std::int64_t seq = live->seq;
        const QStringList keys = live->mergeFrom(incoming);
        if (!isNew && keys.isEmpty() && seq == live->seq) continue;
        touched(*live);
        if (!isNew && seq == live->seq) putRecordFields(change, *live, keys);
        else putRecord(change, *live);
        changedRecords = true;
        if (keys.isEmpty() || localImportTypes().contains(incoming.type)) continue;
        // Only what changed the live record goes up; older imported fields would lose anyway.
        const bool queued = outbox_.contains(live->id);
        SyncRecord& pending = ensureOutbox(live->type, live->id);
        for (const QString& key : keys) pending.setField(key, *live->field(key));
        if (queued) putOutboxFields(change, pending, keys);
        else putOutbox(change, pending);
        changedOutbox = true;
    }
    if (!changedRecords) return;
    change.push_back(putClock());
    submit(std::move(change));
    recordsChanged();
    if (changedOutbox) runChangeHook();
}

PackedRecordRow PackedRecordRow::of(const SyncRecord& record)
{
    PackedRecordRow row{record.packedFields(), {}, true};
    PackedFields::check(toStdView(row.bytes), &row.latest);
    return row;
}

bool Repo::mergeRemoteInto(std::vector<SyncRecord>& records, StoreChange& change,
                           const QHash<QString, QStringList>* partialOrders, std::vector<RecordIndex::Filings>* filings,
                           std::vector<PackedRecordRow>* packedRows)
{
    bool changed = false;
    // Filings and packed rows hold for the records as they came: only those taken as they came
    // use them.
    if (filings && filings->size() != records.size()) filings = nullptr;
    if (packedRows && packedRows->size() != records.size()) packedRows = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SyncRecord& incoming = records[i];
        if (incoming.id.isEmpty() || incoming.type.isEmpty()) continue;
        SyncRecord* live = liveRecord(incoming.id);
        if (!live && incoming.fields().isPacked() && !(partialOrders && partialOrders->contains(incoming.id))) {
            // A record new to the device that came packed is taken as it came: the packed form
            // is what the file gets, taken before the indexes read the record, and the clock
            // takes its latest stamp from the bytes; only when it refuses that one (too far
            // ahead) are the record's fields read for the others.
            PackedRecordRow row = packedRows && (*packedRows)[i].made ? std::move((*packedRows)[i]) : PackedRecordRow::of(incoming);
            const FieldStamp& latest = row.latest;
            const bool taken = latest.isEmpty() || (latest.isPacked() ? clock_.receive(Hlc{latest.millis(), latest.counter(), latest.node()})
                                                                       : clock_.receive(latest.text()));
            if (!taken) receiveStamps(incoming);
            putRecordRow(recordFieldRows_, change, adoptLive(std::move(incoming), filings ? &(*filings)[i] : nullptr), std::move(row.bytes));
            changed = true;
            continue;
        }
        receiveStamps(incoming);
        if (partialOrders) {
            if (const auto order = partialOrders->constFind(incoming.id); order != partialOrders->cend())
                incoming = SyncApply::completePartial(std::move(incoming), *order, live);
        }
        if (!live) {
            // A record new to the device is taken whole, as merging it into an empty one would,
            // and kept packed like a loaded one until it is read: the packed form is what the
            // file gets anyway, taken before the indexes read the record.
            QByteArray packed = incoming.packedFields();
            SyncRecord& adopted =
                adoptLive(SyncRecord::fromPacked(std::move(incoming.id), std::move(incoming.type), incoming.seq, toStdView(packed)));
            putRecordRow(recordFieldRows_, change, adopted, std::move(packed));
            changed = true;
            continue;
        }
        const std::int64_t incomingSeq = incoming.seq;
        const std::int64_t seq = live->seq;
        // The server's field order is the order; changes not yet sent follow.
        bool reordered = false;
        const QStringList keys = live->mergeFromServer(std::move(incoming), &reordered);
        // The answer's sequence is the server's numbering of the record.
        if (incomingSeq != 0) live->seq = incomingSeq;
        if (keys.isEmpty() && seq == live->seq && !reordered) continue;
        touched(*live);
        if (reordered) {
            putRecord(change, *live);
        } else {
            // A record the server only numbered keeps its stored row: re-encoding thousands of
            // them after an import held the interface thread.
            if (seq != live->seq) change.push_back(StoreOp::PutRecordSeq{live->id, live->seq});
            if (!keys.isEmpty()) putRecordFields(change, *live, keys);
        }
        changed = true;
    }
    return changed;
}

bool Repo::resetInto(const std::vector<SyncRecord>& records, StoreChange& change)
{
    bool changed = false;
    for (const SyncRecord& incoming : records) {
        if (incoming.id.isEmpty()) continue;
        dropOutbox(incoming.id, change);
        if (incoming.type.isEmpty()) {
            if (liveRecord(incoming.id)) changed = true;
            dropLive(incoming.id);
            dropRecordRow(change, incoming.id);
            continue;
        }
        receiveStamps(incoming);
        SyncRecord& live = ensureLive(incoming.type, incoming.id);
        const QString oldType = live.type;
        live = incoming.copy(); // in place: pointers to the record stay valid
        reindex(live, oldType);
        putRecord(change, live);
        changed = true;
    }
    return changed;
}

bool Repo::acknowledgeInto(const std::vector<SyncRecord>& posted, StoreChange& change)
{
    bool changed = false;
    for (const SyncRecord& sent : posted) {
        const auto found = outbox_.find(sent.id);
        if (found == outbox_.end()) continue;
        SyncRecord& pending = found->record;
        if (SyncApply::acknowledge(pending, sent).isEmpty()) continue;
        changed = true;
        if (pending.fields().empty()) {
            dropOutbox(sent.id, change);
        } else {
            putOutbox(change, pending);
        }
    }
    return changed;
}

bool Repo::restampInto(const std::vector<SyncRecord>& restamped, const std::vector<SyncRecord>& posted,
                       StoreChange& change)
{
    QHash<QString, const SyncRecord*> sentById;
    for (const SyncRecord& sent : posted) sentById.insert(sent.id, &sent);
    bool changed = false;
    for (const SyncRecord& incoming : restamped) {
        SyncRecord* live = liveRecord(incoming.id);
        if (!live) continue;
        receiveStamps(incoming);
        auto pending = outbox_.find(incoming.id);
        const SyncApply::RestampedKeys keys = SyncApply::restamp(
            *live, pending != outbox_.end() ? &pending->record : nullptr, incoming, sentById.value(incoming.id));
        if (!keys.live.isEmpty()) {
            putRecordFields(change, *live, keys.live);
            touched(*live);
        }
        if (!keys.queued.isEmpty()) putOutboxFields(change, pending->record, keys.queued);
        changed = changed || !keys.live.isEmpty();
    }
    return changed;
}

void Repo::resetRecords(const std::vector<SyncRecord>& records)
{
    StoreChange change;
    const int pendingBefore = pendingCount();
    const bool changed = resetInto(records, change);
    if (change.empty()) return;
    change.push_back(putClock());
    submit(std::move(change));
    if (changed) {
        recordsChanged();
    } else if (pendingCount() != pendingBefore) {
        changedBeside();
    }
}

void Repo::acknowledge(const std::vector<SyncRecord>& posted)
{
    StoreChange change;
    if (!acknowledgeInto(posted, change)) return;
    submit(std::move(change));
    changedBeside();
}

void Repo::mergeRemote(const std::vector<SyncRecord>& records)
{
    StoreChange change;
    std::vector<SyncRecord> copies = records;
    if (!mergeRemoteInto(copies, change)) return;
    change.push_back(putClock());
    submit(std::move(change));
    recordsChanged();
}

void Repo::applySync(SyncApplication answer)
{
    StoreChange change;
    const int pendingBefore = pendingCount();
    bool changed = false;
    acknowledgeInto(answer.acknowledged, change);
    changed = refuseInto(answer.refused, change) || changed;
    changed = restampInto(answer.restamped, answer.acknowledged, change) || changed;
    changed = mergeRemoteInto(answer.records, change, &answer.partialOrders, &answer.filings, &answer.packedRows) || changed;
    changed = resetInto(answer.reset, change) || changed;
    // The sequence lands with, never before, the records it stands for.
    if (answer.dataId) {
        meta_.insert(kMetaDataSetId, toJson(*answer.dataId));
        change.push_back(StoreOp::PutMeta{kMetaDataSetId, jsonBytes(toJson(*answer.dataId))});
    }
    if (answer.resendOf) queueAuthoredInto(*answer.resendOf, change);
    if (answer.restoreId) {
        meta_.insert(kMetaRestoreId, toJson(*answer.restoreId));
        change.push_back(StoreOp::PutMeta{kMetaRestoreId, jsonBytes(toJson(*answer.restoreId))});
    }
    if (answer.seq) {
        meta_.insert(kMetaSeq, Json(*answer.seq));
        change.push_back(StoreOp::PutMeta{kMetaSeq, jsonBytes(Json(*answer.seq))});
    }
    if (answer.clockOffset) {
        clockOffset_ = *answer.clockOffset;
        meta_.insert(kMetaOffset, Json(clockOffset_));
        change.push_back(StoreOp::PutMeta{kMetaOffset, jsonBytes(Json(clockOffset_))});
    }
    if (change.empty()) return;
    change.push_back(putClock());
    submit(std::move(change));
    if (changed) {
        recordsChanged();
    } else if (pendingCount() != pendingBefore) {
        changedBeside();
    }
    for (const auto& [id, reason] : std::exchange(refusedNow_, {})) Q_EMIT changeRefused(id, reason);
}

std::vector<SyncRecord> Repo::pendingPatches(std::size_t max)
{
    // Durable before it leaves the device; other writes (received records) need not be
    // waited for. While the disk refuses writes the patches go anyway: the server's copy
    // then is the only safe one.
    writer_->waitUntilWritten(outboxTicket_);
    std::vector<SyncRecord> out;
    out.reserve(std::min(max, static_cast<std::size_t>(outboxOrder_.size())));
    for (const auto& [order, id] : outboxOrder_) {
        if (out.size() >= max) break;
        out.push_back(outbox_.value(id).record);
    }
    return out;
}

std::vector<SyncRecord> Repo::pendingPatches(std::size_t max, const QString& author)
{
    const std::uint64_t written = writer_->writtenTicket();
    const bool failing = writer_->isFailing();
    outboxTickets_.removeIf([written](QHash<QString, std::uint64_t>::iterator entry) { return entry.value() <= written; });
    std::vector<SyncRecord> out;
    for (const auto& [order, id] : outboxOrder_) {
        if (out.size() >= max) break;
        if (!failing && outboxTickets_.contains(id)) continue;
        const SyncRecord& queued = outbox_.value(id).record;
        const auto& fields = queued.fields();
        const bool allOwn = std::all_of(fields.begin(), fields.end(), [&](const auto& entry) { return entry.value.b == author; });
        if (allOwn) {
            out.push_back(queued);
            continue;
        }
        SyncRecord own(queued.id, queued.type);
        for (const auto& entry : fields)
            if (entry.value.b == author) own.setField(entry.key, entry.value);
        if (!own.fields().empty()) out.push_back(std::move(own));
    }
    return out;
}

Repo::OtherSignInChanges Repo::otherSignInChanges() const
{
    OtherSignInChanges out;
    for (const OutboxEntry& entry : outbox_) {
        bool own = false;
        bool others = false;
        for (const auto& field : entry.record.fields()) {
            if (userId_ && field.value.b == *userId_) own = true;
            else others = true;
        }
        if (!others) continue;
        ++out.records;
        if (!own) ++out.onlyOthers;
    }
    return out;
}

std::vector<Repo::PendingBlob> Repo::pendingBlobs() const
{
    std::vector<PendingBlob> out;
    out.reserve(blobQueue_.size());
    for (const auto& [order, pending] : blobQueue_) out.push_back(pending);
    return out;
}

void Repo::blobUploaded(const QString& id)
{
    const auto found = blobQueueIndex_.find(id);
    if (found == blobQueueIndex_.end()) return;
    blobQueue_.erase(*found);
    blobQueueIndex_.erase(found);
    submit({StoreOp::DequeueBlob{id}});
    changedBeside();
}

void Repo::blobRefused(const QString& id, const QString& reason)
{
    const auto found = blobQueueIndex_.find(id);
    if (found == blobQueueIndex_.end()) return;
    blobQueue_.erase(*found);
    blobQueueIndex_.erase(found);
    StoreChange change{StoreOp::DequeueBlob{id}};
    keepRefused(SyncRecord(id, kBlobType), reason, change);
    submit(std::move(change));
    changedBeside();
}

std::optional<QString> Repo::refusalOf(const QString& id) const
{
    for (const RefusedPatch& entry : refused_)
        if (entry.record.id == id && entry.record.type != kBlobType) return entry.reason;
    return std::nullopt;
}

void Repo::keepRefused(SyncRecord record, const QString& reason, StoreChange& change)
{
    const auto same = std::find_if(refused_.begin(), refused_.end(), [&](const RefusedPatch& entry) {
        return entry.record.id == record.id && entry.record.type == record.type;
    });
    if (same == refused_.end()) {
        refused_.push_back({std::move(record), reason});
    } else {
        for (const auto& entry : record.fields()) same->record.setField(entry.key, entry.value);
        same->reason = reason;
    }
    const Json value = refusedJson(refused_);
    meta_.insert(kMetaRefused, value);
    change.push_back(StoreOp::PutMeta{kMetaRefused, jsonBytes(value)});
}

bool Repo::refuseInto(const std::vector<SyncApplication::Refusal>& refused, StoreChange& change)
{
    bool changed = false;
    for (const auto& [sent, reason, stored] : refused) {
        SyncRecord kept(sent.id, sent.type);
        const auto found = outbox_.find(sent.id);
        if (found != outbox_.end()) {
            SyncRecord& pending = found->record;
            kept = SyncApply::takeRefused(pending, sent);
            if (pending.fields().empty()) dropOutbox(sent.id, change);
            else if (!kept.fields().empty()) putOutbox(change, pending);
        }
        if (kept.fields().empty() && !sent.fields().empty()) continue;
        // What the server holds shows again, so a refused change never reads as done.
        if (stored && restoreRefusedInto(kept, *stored, change)) changed = true;
        refusedNow_.emplace_back(sent.id, reason);
        keepRefused(std::move(kept), reason, change);
    }
    return changed;
}

bool Repo::restoreRefusedInto(const SyncRecord& refused, const SyncRecord& stored, StoreChange& change)
{
    SyncRecord* live = liveRecord(refused.id);
    if (!live) return false;
    receiveStamps(stored);
    bool restored = false;
    for (const auto& entry : refused.fields()) {
        // A field changed again since it was sent keeps the newer change, which is still to go.
        const FieldValue* now = live->field(entry.key);
        if (!now || now->t != entry.value.t) continue;
        if (const FieldValue* held = stored.field(entry.key)) live->setField(entry.key, *held);
        else live->removeField(entry.key);
        restored = true;
    }
    if (!restored) return false;
    touched(*live);
    putRecord(change, *live);
    return true;
}

// --- Blobs ------------------------------------------------------------------------------

QString Repo::addBlob(const QByteArray& bytes, const QString& contentType)
{
    if (bytes.size() > limits_.maxBlobBytes)
        throw InvalidPatch(QStringLiteral("The file is too large (at most %1 bytes)").arg(limits_.maxBlobBytes).toStdString());
    const QString id = BlobId::of(bytes);
    const QString type = contentType.isEmpty() ? kDefaultBlobType : contentType;
    blobCache_.put(id, bytes);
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

QCoro::Task<std::optional<QByteArray>> Repo::blob(QString id)
{
    // Ids come from records written elsewhere; only well-formed ones reach a server path.
    if (!BlobId::isValid(id)) co_return std::nullopt;
    if (auto cached = blobCache_.get(id)) co_return cached;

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
    submit({StoreOp::PutBlob{id, fetched->contentType.isEmpty() ? kDefaultBlobType : fetched->contentType,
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
    for (const std::string& key : wanted)
        if (RepoReads::indexed(this, spec, key, key)) listened = true;
    if (listened) index_.noteTouched(spec);
    return withStaged(spec, index_.itemsAny(spec, wanted),
                      [&](const SyncRecord& copy) { return spec.filesAny(copy, wanted); });
}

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
