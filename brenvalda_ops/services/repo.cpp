/*
 * Keeps the records in memory, with indexes by id, type and field, and turns local edits into
 * stamped changes for a single writer. An edit enters through patch(), which stamps it, merges it
 * into the live record and its outbox copy, and submits both rows with the clock as one
 * StoreChange. During staging, edits of staged types go to separate copies that the reads lay over
 * the live records until commitStaged() patches them for real. Mutations gather in
 * pendingChanges_, which deliverNotice() hands to listeners later from the event loop. Records
 * that leave the store move to retired_, since callers hold plain pointers.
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

namespace {

// Field rows a record may have beside its fields before it is written whole again: loading
// reads them one by one, so they stay a fraction of the record.
constexpr qsizetype kMinFieldRows = 8;
// A quarter of the field count, but at least 8: a record of 20 fields may have 8 field rows, one
// of 100 fields 25. The quarter takes over from 36 fields on.
qsizetype fieldRowLimit(const SyncRecord& record)
{
    return std::max<qsizetype>(kMinFieldRows, static_cast<qsizetype>(record.fields().size()) / 4);
}

} // namespace

const QSet<QString>& Repo::stagedTypeSet()
{
    static const QSet<QString> types{QStringLiteral("roster"), QStringLiteral("teamRoster"),
                                     QStringLiteral("rosterEvent"), QStringLiteral("dayStatus")};
    return types;
}

// --- Reads ------------------------------------------------------------------------------

SyncRecord* Repo::liveRecord(const QString& id) const
{
    return byId_.find(id);
}

// A staged copy wins over the live record, so code that reads through here during staging sees the
// edits made so far.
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
    // Without a staged copy, or for a type that is not staged, the live list is already the
    // answer.
    if (staged_.empty() || !stagedTypes_.contains(type)) return live;
    QList<const SyncRecord*> out;
    out.reserve(live.size());
    for (const SyncRecord* record : live) {
        const auto found = staged_.find(record->id);
        // The copy takes the place of its live record, so the order of the list does not change
        // when a record is staged.
        out.append(found == staged_.end() ? record : found->second.get());
    }
    for (const QString& id : stagedOrder_) {
        const SyncRecord* copy = staged_.at(id).get();
        // Copies of live records were placed by the loop above; without the byId_ test they would
        // appear twice.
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
    // An id that belongs to a record of another type counts as nobody signed in.
    return record && record->type == RepoRows::kUserType ? record : nullptr;
}

std::optional<Person> Repo::signedInPerson() const { return Lookups::person(*this, userId_); }

int Repo::pendingCount() const { return static_cast<int>(outbox_.size() + blobQueue_.size()); }

std::int64_t Repo::wallMillis(std::optional<std::int64_t> deviceMillis) const
{
    // The offset is server minus device: a device time of 1000 with an offset of 250 gives 1250.
    // An offset of 0 leaves the device time as it is.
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
    // A text comes back without JSON quotes; a stored number 5 comes back as "5".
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
    // An unsigned value above INT64_MAX does not fit the result and is not converted here.
    if (value->is_uint64() && value->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(value->as_uint64());
    }
    if (value->is_double()) {
        const double d = value->as_double();
        // The range is tested before the cast, because casting a double outside the int64 range is
        // undefined; 9.2e18 lies just inside the limit of about 9.22e18, and NaN fails the
        // comparisons. The round trip then rejects fractions: 3.0 gives 3, 3.5 gives nothing.
        if (d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
            return static_cast<std::int64_t>(d);
        }
        return std::nullopt;
    }
    if (const auto text = jsonText(*value)) {
        bool ok = false;
        // Surrounding blanks are accepted, other characters are not: " 42 " gives 42, "42x" gives
        // nothing.
        const qint64 n = text->trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// Memory changes before the write is queued, so a read straight after this call sees the new
// value. A JSON null is treated like no value, so meta() does not return a null that was set here.
void Repo::setMeta(const QString& key, const std::optional<Json>& value)
{
    if (!value || value->is_null()) {
        meta_.remove(key);
        submit({StoreOp::DropMeta{key}});
    } else {
        meta_.insert(key, *value);
        submit({StoreOp::PutMeta{key, RepoRows::jsonBytes(*value)}});
    }
}

void Repo::setUser(const std::optional<QString>& userId)
{
    // An empty id is the same as signed out. The builder gets the normalised value too, so later
    // patches carry the same author that userId() reports.
    userId_ = userId && !userId->isEmpty() ? userId : std::nullopt;
    builder_.setAuthor(userId_);
    setMeta(RepoRows::kMetaUser, userId_ ? std::optional<Json>(toJson(*userId_)) : std::nullopt);
    changedBeside();
}

void Repo::setClockOffset(std::int64_t millis)
{
    clockOffset_ = millis;
    setMeta(RepoRows::kMetaOffset, std::optional<Json>(Json(millis)));
}

void Repo::setLastServerSeq(std::optional<std::int64_t> seq)
{
    setMeta(RepoRows::kMetaSeq, seq ? std::optional<Json>(Json(*seq)) : std::nullopt);
}

// --- Record bookkeeping -----------------------------------------------------------------

SyncRecord& Repo::adoptLive(SyncRecord&& record, RecordIndex::Filings* filed)
{
    auto owned = std::make_unique<SyncRecord>(std::move(record));
    // Moving the unique_ptr into the table does not move the record itself, so this reference and
    // the pointer in byType_ stay valid.
    SyncRecord& ref = *owned;
    byType_[ref.type].append(&ref);
    byId_.add(std::move(owned));
    index_.added(ref, filed);
    pendingChanges_.add(ref);
    return ref;
}

// An existing record is returned with the type it has, even when another was asked for; callers
// that need the type must read it from the result, as patch() does for the outbox.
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
    // The index and the notice need the record's contents, so both are told before it leaves the
    // table.
    index_.removed(*record);
    pendingChanges_.add(*record);
    auto type = byType_.find(record->type);
    if (type != byType_.end()) {
        type->removeOne(record);
        if (type->isEmpty()) byType_.erase(type);
    }
    // The record is kept rather than freed, because pointers given out by get() or ofType() may
    // still be in use.
    retired_.push_back(byId_.take(id));
}

// Call it after the record's fields and type have been replaced: the record then carries the new
// type, while byType_ still lists it under oldType.
void Repo::reindex(SyncRecord& record, const QString& oldType)
{
    pendingChanges_.add(record);
    if (record.type == oldType) {
        index_.changed(record);
        return;
    }
    // Listeners of the old type must hear that a record left it, and the record itself now names
    // only the new one.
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

// A record already waiting keeps its order number, so further edits do not move it back in the
// queue. The reference points into a QHash: use it before another entry is inserted, which may
// move the entries.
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
                // The field is copied as it is held, without a new stamp, so sending it again does
                // not make it look like a newer edit.
                pending.setField(key, *live->field(key));
                added.append(key);
            }
        // A new entry has no row yet and needs a whole one; an entry that was waiting gets just
        // the added fields, and nothing is written when none was added.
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
    // Field rows are dropped only where some are known to exist, while the entry's own row is
    // dropped in any case.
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
            // Stamps that are not packed take no part in the comparison for the latest, so each is
            // offered as text.
            clock_.receive(stamp.text());
        }
    }
    // With packed stamps at 10, 20 and 30 only 30 is offered; if the clock refuses it, the loop
    // below offers 10 and 20.
    if (!latest || clock_.receive(Hlc{latest->millis(), latest->counter(), latest->node()})) return;
    for (const auto& entry : record.fields()) {
        const FieldStamp& stamp = entry.value.t;
        // Compares addresses, not values, to leave out the one field whose stamp was just refused.
        if (stamp.isPacked() && &stamp != latest) clock_.receive(Hlc{stamp.millis(), stamp.counter(), stamp.node()});
    }
}

void Repo::putRecord(StoreChange& change, const SyncRecord& record)
{
    RepoRows::putRecordRow(recordFieldRows_, change, record, record.packedFields());
}

void Repo::putOutbox(StoreChange& change, const SyncRecord& record)
{
    // Field rows are applied over the whole row at loading, so older ones left behind would
    // overwrite the newer values written here.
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
    // The keys are noted before the limit is tested. On a false result the caller writes the whole
    // row, which replaces the field rows noted here.
    QSet<QString>& written = rows[record.id];
    for (const QString& key : keys) written.insert(key);
    // Counts distinct keys, so one field edited many times uses one row. A record of 40 fields may
    // have 10; the eleventh different key leads to a whole row.
    return written.size() <= fieldRowLimit(record);
}

} // namespace

// Falls back to the whole row when a key is missing from the record or the field rows would exceed
// the limit. The keys may then be more than were asked for, but the stored record is the same.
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
    return StoreOp::PutMeta{RepoRows::kMetaClock, last ? RepoRows::jsonBytes(toJson(last->pack())) : QByteArray("\"\"")};
}

// Hands the change to the writer and remembers its ticket for each outbox record it puts, so that
// it can later be told which outbox entries have reached the disk. Changes that only drop outbox
// rows or write other tables leave outboxTicket_ alone.
void Repo::submit(StoreChange change)
{
    const bool outbox = std::any_of(change.begin(), change.end(), [](const StoreOperation& op) {
        return std::holds_alternative<StoreOp::PutOutbox>(op) || std::holds_alternative<StoreOp::PutOutboxField>(op);
    });
    // The ids are collected first because the change is moved into the writer, which gives the
    // ticket only afterwards.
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
    // If the last outbox change had ticket 7 and the writer has reached 9, there is nothing to
    // wait for and no worker is used.
    if (writer_->writtenTicket() >= outboxTicket_) return QtFuture::makeReadyFuture(true);
    // The worker gets a plain pointer, so the writer must outlive the wait; outboxWaits_ keeps the
    // waits that may still be running.
    StoreWriter* writer = writer_.get();
    // The ticket is captured by value: outbox changes queued after this call do not prolong the
    // wait.
    QFuture<bool> wait = QtConcurrent::run(WorkThreads::pool(), [writer, ticket = outboxTicket_] { return writer->waitUntilWritten(ticket); });
    outboxWaits_.append(wait);
    return wait;
}

bool Repo::flush() { return writer_->flush(); }

// The revision grows at once, the notice comes later; until then revision() is ahead of
// noticedRevision().
void Repo::recordsChanged()
{
    ++revision_;
    scheduleNotify();
}

// For state outside the records: a notice is due, but revision() stays the same.
void Repo::changedBeside()
{
    pendingChanges_.beside = true;
    scheduleNotify();
}

// Joins changes into one notice: three patches made in a row within one event-loop pass lead to
// one changed(). Under a bulk hold the timer decides instead, and it is not restarted by further
// changes, so a steady stream cannot put the notice off forever.
void Repo::scheduleNotify()
{
    if (bulkHolds_ > 0) {
        // Gathered until the hold ends, or the interval passes with the hold still on.
        if (!bulkNotice_->isActive()) bulkNotice_->start();
        return;
    }
    if (notifyPending_) return;
    notifyPending_ = true;
    // Queued even on the same thread, so listeners run after the current caller has finished its
    // changes, not in the middle of them.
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
    // The gathered changes move aside before the signal goes out. What a listener changes while it
    // runs lands in the emptied pendingChanges_ and is told by the next notice.
    delivered_ = std::move(pendingChanges_);
    // A moved-from object has no promised contents, so it is emptied explicitly.
    pendingChanges_.clear();
    delivered_.keys = index_.takeTouched();
    noticedRevision_ = revision_;
    // Reads and resets the flag in one step; a patch made by a listener then marks the next notice
    // as local, not this one.
    localNotice_ = std::exchange(wroteLocally_, false);
    Q_EMIT changed();
}

QMetaObject::Connection Repo::onChanged(QObject* context, RecordInterest interest, std::function<void()> fn)
{
    return connect(this, &Repo::changed, context, [this, interest = std::move(interest), fn = std::move(fn)] {
        // delivered_ is read when the signal arrives, so the filter sees the notice being
        // delivered, not the state at connection time.
        if (interest.concerns(delivered_)) fn();
    });
}

Repo::BulkNotices::BulkNotices(Repo& repo) : repo_(&repo)
{
    // Holds nest by counting; an inner one adds to the count and leaves the timer to the
    // outermost.
    if (repo.bulkHolds_++ > 0) return;
    // The timer is made with the first hold, belongs to the repo and is used again by later holds.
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
    // The pointer is null when the repo was destroyed before the hold, and an inner hold ends
    // without a notice.
    if (!repo_ || --repo_->bulkHolds_ > 0) return;
    // A running timer means changes were gathered since the last delivery. This must be read
    // before stop(), which would make it look as if nothing had happened.
    const bool gathered = repo_->bulkNotice_->isActive();
    repo_->bulkNotice_->stop();
    // The count is 0 by now, so this takes the ordinary queued path instead of starting the timer
    // again.
    if (gathered) repo_->scheduleNotify();
}

void Repo::runChangeHook()
{
    if (changeHook_) changeHook_();
}

// --- Patches ----------------------------------------------------------------------------

SyncRecord Repo::stamp(const QString& type, const QString& id, const FieldChanges& changes)
{
    // Inside inputAt() the stamp takes the fixed wall time, otherwise the builder's own.
    return inputTime_ ? builder_.patchAt(*inputTime_, type, id, changes) : builder_.patch(type, id, changes);
}

void Repo::checkPatch(const QString& type, const QString& id, const FieldChanges& changes) const
{
    SyncRecord shape(id, type);
    // The values are left blank because only the id, type and field keys are checked here; size is
    // dealt with in patch().
    for (const auto& [key, value] : changes) shape.setField(key, FieldValue{});
    const QString problem = PatchCheck::shapeProblem(shape);
    if (!problem.isEmpty()) throw InvalidPatch(("The change cannot be saved: " + problem).toStdString());
}

void Repo::patch(const QString& type, const QString& id, const FieldChanges& changes)
{
    // An empty change ends here: no stamp, no record, no notice.
    if (changes.empty()) return;
    checkPatch(type, id, changes);
    wroteLocally_ = true;
    // A staged edit stays in memory; it reaches neither the outbox nor the writer, and the change
    // hook is not called.
    if (isStaging() && stagedTypes_.contains(type)) {
        patchStaged(type, id, changes);
        return;
    }
    const SyncRecord stamped = stamp(type, id, changes);
    // One record the server cannot take must never be queued. Only a large change can push
    // the outbox copy past the limit in one step, so only then is the whole copy measured;
    // anything else the server would refuse is kept aside when it answers.
    const std::size_t patchBytes = static_cast<std::size_t>(RecordText::encode(stamped).size());
    // With a limit of 640000 bytes, only a patch of more than 10000 is measured against it, which
    // spares small edits the encoding of the whole outbox copy.
    if (patchBytes > limits_.maxRecordBytes / 64) {
        const auto queuedCopy = outbox_.constFind(id);
        const SyncRecord* existing = liveRecord(id);
        // Merged on a copy, so that a refusal leaves the live record and the outbox entry as they
        // were. Without a queued entry the candidate starts empty, just as the new entry would.
        SyncRecord candidate = queuedCopy != outbox_.cend() ? queuedCopy->record.copy()
                                                             : SyncRecord(id, existing ? existing->type : type);
        for (const auto& entry : stamped.fields()) candidate.setField(entry.key, entry.value);
        const QString tooLarge = PatchCheck::sizeProblem(static_cast<std::size_t>(RecordText::encode(candidate).size()),
                                                         limits_.maxRecordBytes);
        if (!tooLarge.isEmpty()) throw InvalidPatch(("The change cannot be saved: " + tooLarge).toStdString());
    }
    // Both must be read before ensureLive() and ensureOutbox(), which create what is missing. Read
    // afterwards they would always be true, and a new record would be written as field rows
    // without a row of its own.
    const bool stored = liveRecord(id) != nullptr;
    const bool queued = outbox_.contains(id);
    SyncRecord& live = ensureLive(type, id);
    // Uses the live record's type, which can differ from the argument when the id already exists.
    SyncRecord& pending = ensureOutbox(live.type, id);
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(stamped.fields().size()));
    // Live record and outbox copy get the same stamped value, so their stamps agree for these
    // fields.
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
    // The clock travels in the same change as the fields it stamped, so the file holds both or
    // neither.
    change.push_back(putClock());
    submit(std::move(change));
    recordsChanged();
    runChangeHook();
}

void Repo::inputAt(std::int64_t wallMillis, const std::function<void()>& fn)
{
    // The destructor puts the former time back on return and on an exception. It also makes
    // nesting work: an inputAt(500) inside an inputAt(200) returns to 200.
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
    // The first edit of a record copies the live one, or starts empty for a new id, and fixes its
    // place in the staging order. Later edits build on that copy.
    if (found == staged_.end()) {
        const SyncRecord* live = liveRecord(id);
        auto copy = std::make_unique<SyncRecord>(live ? live->copy() : SyncRecord(id, type));
        found = staged_.emplace(id, std::move(copy)).first;
        stagedOrder_.push_back(id);
        stagedSets_.insert(id, StagedSet{type, {}});
    }
    for (const auto& entry : stamped.fields()) found->second->setField(entry.key, entry.value);
    pendingChanges_.addUnindexed(*found->second);
    // The unstamped changes are kept beside the copy, because committing patches them again with
    // new stamps; the stamps in the copy serve only the staged view.
    FieldChanges& set = stagedSets_[id].changes;
    for (const auto& [key, value] : changes) set.set(key, value);
    recordsChanged();
}

// Empties staged_ but leaves stagedOrder_ and stagedSets_ to the caller, which must clear them
// too: stagedChanges() looks the ordered ids up with at(), which throws for a missing one.
void Repo::retireStaged()
{
    for (auto& [id, copy] : staged_) {
        pendingChanges_.addUnindexed(*copy);
        retired_.push_back(std::move(copy));
    }
    staged_.clear();
    // Every staged type is marked, even one without copies, so that its listeners read again when
    // staging starts or ends.
    for (const QString& type : stagedTypeSet()) {
        pendingChanges_.types.insert(type);
        pendingChanges_.unindexed.insert(type);
    }
}

void Repo::startStaging()
{
    // Starting while staging already runs drops the earlier copies and begins anew.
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
    // Taken out first, because the members are cleared before the patches run.
    for (const QString& id : stagedOrder_) sets.emplace_back(id, stagedSets_.value(id));
    // Must come before the patches: while a type is still listed, patch() would put the change
    // back into staging.
    stagedTypes_.clear();
    retireStaged();
    stagedOrder_.clear();
    stagedSets_.clear();
    // Each set goes through patch() like an ordinary edit, with its own stamps, outbox entry and
    // write, in the order the records were first staged.
    for (const auto& [id, set] : sets) patch(set.type, id, set.changes);
    recordsChanged();
}

// Live records were not touched by staging, so dropping the copies is enough to undo the edits;
// nothing needs to be written.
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
    // Both are plain pointers into the store, and the live one shows the record as it is now,
    // including changes merged since the copy was made.
    for (const QString& id : stagedOrder_) out.push_back({staged_.at(id).get(), liveRecord(id)});
    return out;
}
