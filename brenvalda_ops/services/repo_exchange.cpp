/*
 * Moves records between this device and a server or an import, and can set the whole store aside
 * to begin afresh. Received records are merged into the live ones, while local changes wait in the
 * outbox until they are acknowledged, refused or reset. The helpers that take a StoreChange update
 * memory at once and append the matching store operations to it; their caller submits the change
 * once and then sends the notices. applySync runs these helpers over one server answer in a fixed
 * order. The pendingPatches overloads hand out the queued changes and respect what the writer has
 * already put on disk.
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

// Imported records of these types stay on the device.
const QSet<QString>& localImportTypes()
{
    static const QSet<QString> types{QStringLiteral("document"), QStringLiteral("meteo"),
                                     QStringLiteral("manual"), QStringLiteral("backup")};
    return types;
}

// Writes out the whole list, because keepRefused replaces the stored value each time instead of
// appending to it.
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

} // namespace

// --- Another server ---------------------------------------------------------------------

QString Repo::startOver(const QString& label, const QStringList& metaKeys)
{
    // The copy below is read from the file by a second connection, so writes still waiting in the
    // writer would be absent from it. Nothing has changed yet when this throws.
    if (!writer_->flush()) {
        throw StoreError(StoreError::Kind::WriteFailed, path_, QStringLiteral("the store could not be saved before it was set aside"));
    }
    const QFileInfo info(path_);
    QString safeLabel;
    // Keeps ASCII letters, digits, dots and hyphens, so that no path separator gets into the file
    // name. "My Server:8080" becomes "my_server_8080".
    for (const QChar c : label.toLower())
        safeLabel += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ? c : QChar(u'_');
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = info.dir().filePath(QStringLiteral("%1-%2-%3.db").arg(info.completeBaseName(), safeLabel, stamp));
    // A second copy with the same label within one second gets the suffix -2, the next one -3. A
    // free name is needed because VACUUM INTO fails on a target that already has content.
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = info.dir().filePath(QStringLiteral("%1-%2-%3-%4.db").arg(info.completeBaseName(), safeLabel, stamp).arg(n));
    try {
        // A consistent copy from a reader beside the writer, synced before anything is dropped.
        Sqlite::Database reader = Sqlite::Database::open(path_, Sqlite::Database::OpenMode::ReadOnly);
        reader.prepare("VACUUM INTO ?1").bind(1, kept).run();
    } catch (const Sqlite::Error& error) {
        // A failed run can leave a partial file, which must not stay behind looking like a
        // complete copy.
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

    // From here on state is lost. Each failure above throws before this point, with the live
    // records, queues and meta values still in place.
    discardStaged();
    StoreChange change{StoreOp::DropAll{}};
    // Through dropLive, so the indexes and the change notice follow and views stay readable.
    QStringList ids;
    // The ids are gathered first, because dropping records while walking byId_ could invalidate
    // the loop.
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
    // These values belong to the data set being left behind, and metaKeys adds the ones the caller
    // wants forgotten with them. Each is removed from meta_ and from the store together, so a
    // restart does not bring it back.
    QStringList keys{RepoRows::kMetaSeq, RepoRows::kMetaDataSetId, RepoRows::kMetaOffset, RepoRows::kMetaRefused, RepoRows::kMetaUser};
    keys += metaKeys;
    for (const QString& key : std::as_const(keys)) {
        meta_.remove(key);
        change.push_back(StoreOp::DropMeta{key});
    }
    // Only the offset was zeroed; clock_ itself carries on, and its state is written with the same
    // change.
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
        // Moves the clock past the imported stamps, so that a later edit on this device gets a
        // newer stamp than the value it replaces.
        receiveStamps(incoming);
        SyncRecord* live = liveRecord(incoming.id);
        // An id already held by a record of another type is skipped, since merging fields across
        // types would mix two different records.
        if (live && live->type != incoming.type) continue;
        const bool isNew = !live;
        if (!live) live = &ensureLive(incoming.type, incoming.id);
        // The sequence is read before mergeFrom, which may change it. A moved sequence makes the
        // record worth saving even when no field won, and calls for putRecord, because
        // putRecordFields is given nothing but the changed keys.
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
        // The value is taken from the live record after the merge. The dereference relies on
        // mergeFrom returning only keys the live record now holds.
        for (const QString& key : keys) pending.setField(key, *live->field(key));
        // An entry already in the outbox needs just its changed fields written; a new one needs
        // its whole row.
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
    // The last value sets made, which tells mergeRemoteInto that this row is filled and need not
    // be packed again. The check also reports the latest stamp, which saves reading the fields one
    // by one.
    PackedRecordRow row{record.packedFields(), {}, true};
    PackedFields::check(toStdView(row.bytes), &row.latest);
    return row;
}

// Uses up the records: those taken as new or merged are moved from, so the caller must not read
// them afterwards. filings and packedRows run parallel to records and are matched by position.
// Returns true when a live record was added, changed, reordered or renumbered.
bool Repo::mergeRemoteInto(std::vector<SyncRecord>& records, StoreChange& change,
                           const QHash<QString, QStringList>* partialOrders, std::vector<RecordIndex::Filings>* filings,
                           std::vector<PackedRecordRow>* packedRows)
{
    bool changed = false;
    // Filings and packed rows hold for the records as they came: only those taken as they came
    // use them.
    if (filings && filings->size() != records.size()) filings = nullptr;
    // A list of another length cannot be matched by position, so it is ignored and the work is
    // done here instead.
    if (packedRows && packedRows->size() != records.size()) packedRows = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SyncRecord& incoming = records[i];
        if (incoming.id.isEmpty() || incoming.type.isEmpty()) continue;
        SyncRecord* live = liveRecord(incoming.id);
        // A record named in partialOrders does not have all its fields, so it takes the longer way
        // below, where completePartial fills it up first.
        if (!live && incoming.fields().isPacked() && !(partialOrders && partialOrders->contains(incoming.id))) {
            // A record new to the device that came packed is taken as it came: the packed form
            // is what the file gets, taken before the indexes read the record, and the clock
            // takes its latest stamp from the bytes; only when it refuses that one (too far
            // ahead) are the record's fields read for the others.
            PackedRecordRow row = packedRows && (*packedRows)[i].made ? std::move((*packedRows)[i]) : PackedRecordRow::of(incoming);
            const FieldStamp& latest = row.latest;
            // An empty latest stamp leaves the clock nothing to learn and counts as taken.
            const bool taken = latest.isEmpty() || (latest.isPacked() ? clock_.receive(Hlc{latest.millis(), latest.counter(), latest.node()})
                                                                       : clock_.receive(latest.text()));
            if (!taken) receiveStamps(incoming);
            RepoRows::putRecordRow(recordFieldRows_, change, adoptLive(std::move(incoming), filings ? &(*filings)[i] : nullptr), std::move(row.bytes));
            changed = true;
            continue;
        }
        receiveStamps(incoming);
        if (partialOrders) {
            if (const auto order = partialOrders->constFind(incoming.id); order != partialOrders->cend())
                incoming = SyncApply::completePartial(std::move(incoming), *order, live);
        }
        // This test comes after completePartial, so a partial record that is new to the device is
        // also stored in its completed form.
        if (!live) {
            // A record new to the device is taken whole, as merging it into an empty one would,
            // and kept packed like a loaded one until it is read: the packed form is what the
            // file gets anyway, taken before the indexes read the record.
            QByteArray packed = incoming.packedFields();
            SyncRecord& adopted =
                adoptLive(SyncRecord::fromPacked(std::move(incoming.id), std::move(incoming.type), incoming.seq, toStdView(packed)));
            RepoRows::putRecordRow(recordFieldRows_, change, adopted, std::move(packed));
            changed = true;
            continue;
        }
        // Read now because the record is moved into mergeFromServer below.
        const std::int64_t incomingSeq = incoming.seq;
        const std::int64_t seq = live->seq;
        // The server's field order is the order; changes not yet sent follow.
        bool reordered = false;
        const QStringList keys = live->mergeFromServer(std::move(incoming), &reordered);
        // The answer's sequence is the server's numbering of the record.
        if (incomingSeq != 0) live->seq = incomingSeq;
        // With the live record at sequence 7 and an answer at 9 whose fields all lose, keys is
        // empty but the sequence has moved, so the record is not skipped: one PutRecordSeq is
        // written. An answer with sequence 0 leaves the 7 alone and is skipped here unless a field
        // or the order changed.
        if (keys.isEmpty() && seq == live->seq && !reordered) continue;
        touched(*live);
        // A new field order concerns the row as a whole, so writing the changed keys alone would
        // not keep it.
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

// Replaces instead of merging: the given copy wins whatever the stamps say, and queued changes to
// the record are thrown away. A record with an empty type stands for a removal. Returns whether
// live records changed, which can be false although an outbox entry was dropped.
bool Repo::resetInto(const std::vector<SyncRecord>& records, StoreChange& change)
{
    bool changed = false;
    for (const SyncRecord& incoming : records) {
        if (incoming.id.isEmpty()) continue;
        dropOutbox(incoming.id, change);
        if (incoming.type.isEmpty()) {
            // Asked before dropLive, as afterwards the record could no longer be found.
            if (liveRecord(incoming.id)) changed = true;
            dropLive(incoming.id);
            dropRecordRow(change, incoming.id);
            continue;
        }
        receiveStamps(incoming);
        SyncRecord& live = ensureLive(incoming.type, incoming.id);
        // Copied before the assignment overwrites it, because reindex needs the old type to take
        // the record out of its former place.
        const QString oldType = live.type;
        live = incoming.copy(); // in place: pointers to the record stay valid
        reindex(live, oldType);
        putRecord(change, live);
        changed = true;
    }
    return changed;
}

// The result tells whether the outbox changed; live records are not touched. A patch that is only
// partly acknowledged stays queued with its remaining fields. A posted record that is no longer
// queued is passed over, so repeating an acknowledgement does no harm.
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
    // The map points into posted and is good for this call alone. If an id was posted twice, the
    // later record is used.
    QHash<QString, const SyncRecord*> sentById;
    for (const SyncRecord& sent : posted) sentById.insert(sent.id, &sent);
    bool changed = false;
    for (const SyncRecord& incoming : restamped) {
        SyncRecord* live = liveRecord(incoming.id);
        if (!live) continue;
        receiveStamps(incoming);
        auto pending = outbox_.find(incoming.id);
        // Live record, queued patch and sent patch are handed over together. The queued and the
        // sent one may be null, when nothing waits for the id or it was not among the posted
        // records.
        const SyncApply::RestampedKeys keys = SyncApply::restamp(
            *live, pending != outbox_.end() ? &pending->record : nullptr, incoming, sentById.value(incoming.id));
        if (!keys.live.isEmpty()) {
            putRecordFields(change, *live, keys.live);
            touched(*live);
        }
        // pending may be the end iterator here, so this relies on restamp naming queued keys only
        // when it was given a queued record.
        if (!keys.queued.isEmpty()) putOutboxFields(change, pending->record, keys.queued);
        changed = changed || !keys.live.isEmpty();
    }
    return changed;
}

void Repo::resetRecords(const std::vector<SyncRecord>& records)
{
    StoreChange change;
    // resetInto can empty an outbox entry without touching a live record. If the count goes from 3
    // to 2 while changed stays false, the smaller notice is still sent.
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
    // No clock is written, because acknowledging receives no stamps.
    StoreChange change;
    if (!acknowledgeInto(posted, change)) return;
    submit(std::move(change));
    changedBeside();
}

void Repo::mergeRemote(const std::vector<SyncRecord>& records)
{
    StoreChange change;
    // Merging moves the records out of its list, so it works on copies and the caller's list stays
    // whole.
    std::vector<SyncRecord> copies = records;
    if (!mergeRemoteInto(copies, change)) return;
    change.push_back(putClock());
    submit(std::move(change));
    recordsChanged();
}

// All steps fill one change, so the answer reaches the store in a single submit. Acknowledged and
// refused fields leave the outbox before the restamping looks at what is still queued. The reset
// follows the merge, so a record found in both ends up as the reset copy.
void Repo::applySync(SyncApplication answer)
{
    StoreChange change;
    const int pendingBefore = pendingCount();
    bool changed = false;
    acknowledgeInto(answer.acknowledged, change);
    // The call stands left of the || on purpose: the other way round, an earlier true would skip
    // it and part of the answer would be lost. The same holds for the three lines below.
    changed = refuseInto(answer.refused, change) || changed;
    changed = restampInto(answer.restamped, answer.acknowledged, change) || changed;
    changed = mergeRemoteInto(answer.records, change, &answer.partialOrders, &answer.filings, &answer.packedRows) || changed;
    changed = resetInto(answer.reset, change) || changed;
    // The sequence lands with, never before, the records it stands for.
    if (answer.dataId) {
        meta_.insert(RepoRows::kMetaDataSetId, toJson(*answer.dataId));
        change.push_back(StoreOp::PutMeta{RepoRows::kMetaDataSetId, RepoRows::jsonBytes(toJson(*answer.dataId))});
    }
    // Queued after the merge and the reset, so it works on the records as this answer leaves them.
    if (answer.resendOf) queueAuthoredInto(*answer.resendOf, change);
    if (answer.restoreId) {
        meta_.insert(RepoRows::kMetaRestoreId, toJson(*answer.restoreId));
        change.push_back(StoreOp::PutMeta{RepoRows::kMetaRestoreId, RepoRows::jsonBytes(toJson(*answer.restoreId))});
    }
    if (answer.seq) {
        meta_.insert(RepoRows::kMetaSeq, Json(*answer.seq));
        change.push_back(StoreOp::PutMeta{RepoRows::kMetaSeq, RepoRows::jsonBytes(Json(*answer.seq))});
    }
    if (answer.clockOffset) {
        clockOffset_ = *answer.clockOffset;
        meta_.insert(RepoRows::kMetaOffset, Json(clockOffset_));
        change.push_back(StoreOp::PutMeta{RepoRows::kMetaOffset, RepoRows::jsonBytes(Json(clockOffset_))});
    }
    // No refusal is lost by returning here: whatever refuseInto adds to refusedNow_ also goes
    // through keepRefused, which appends to the change.
    if (change.empty()) return;
    change.push_back(putClock());
    submit(std::move(change));
    if (changed) {
        recordsChanged();
    } else if (pendingCount() != pendingBefore) {
        changedBeside();
    }
    // The list is emptied before the first signal, so a slot that calls back into applySync
    // neither repeats these refusals nor alters the list being walked.
    for (const auto& [id, reason] : std::exchange(refusedNow_, {})) Q_EMIT changeRefused(id, reason);
}

std::vector<SyncRecord> Repo::pendingPatches(std::size_t max)
{
    // Durable before it leaves the device; other writes (received records) need not be
    // waited for. While the disk refuses writes the patches go anyway: the server's copy
    // then is the only safe one.
    writer_->waitUntilWritten(outboxTicket_);
    std::vector<SyncRecord> out;
    // Capped by the queue length, so a very large max does not reserve memory for patches that do
    // not exist.
    out.reserve(std::min(max, static_cast<std::size_t>(outboxOrder_.size())));
    for (const auto& [order, id] : outboxOrder_) {
        if (out.size() >= max) break;
        out.push_back(outbox_.value(id).record);
    }
    return out;
}

// Does not wait for the writer, unlike the overload without an author: entries whose last write is
// not on disk yet are left for a later call. Only fields whose b equals author are handed out.
std::vector<SyncRecord> Repo::pendingPatches(std::size_t max, const QString& author)
{
    const std::uint64_t written = writer_->writtenTicket();
    const bool failing = writer_->isFailing();
    // Tickets up to the written one are done. With 40 written, an entry at 38 is forgotten and its
    // patch may go, while one at 41 is held back below unless the writer is failing.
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
        // A mixed patch is split without touching the queue: if two of its three fields match, a
        // new record with those two goes out and the third stays in the outbox. A patch without a
        // match adds nothing and does not count towards max.
        SyncRecord own(queued.id, queued.type);
        for (const auto& entry : fields)
            if (entry.value.b == author) own.setField(entry.key, entry.value);
        if (!own.fields().empty()) out.push_back(std::move(own));
    }
    return out;
}

// Counts queued records holding fields not made under the current sign-in. One entry with own and
// other fields plus one with only other fields give records 2 and onlyOthers 1. With no userId_
// set, each field counts as another's.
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

// Hands out copies in queue order. The entries stay queued until blobUploaded or blobRefused
// removes them.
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
    // The index entry holds the key into blobQueue_, so the queue is erased first, while found is
    // still valid. A second call for the same id returns above.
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
    // The refusal is kept as a record without fields under the blob type, which is how refusalOf
    // tells it from a refused record.
    keepRefused(SyncRecord(id, RepoRows::kBlobType), reason, change);
    submit(std::move(change));
    changedBeside();
}

std::optional<QString> Repo::refusalOf(const QString& id) const
{
    for (const RefusedPatch& entry : refused_)
        if (entry.record.id == id && entry.record.type != RepoRows::kBlobType) return entry.reason;
    return std::nullopt;
}

// Holds one entry for each pair of id and type. A further refusal adds its fields to that entry,
// overwrites those with the same key and replaces the reason.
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
    meta_.insert(RepoRows::kMetaRefused, value);
    change.push_back(StoreOp::PutMeta{RepoRows::kMetaRefused, RepoRows::jsonBytes(value)});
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
            // An emptied patch leaves the outbox. If nothing was taken from it, its stored row is
            // still right and is not written again.
            if (pending.fields().empty()) dropOutbox(sent.id, change);
            else if (!kept.fields().empty()) putOutbox(change, pending);
        }
        // Fields were sent but none was taken back, so there is nothing left to refuse or report.
        // A patch sent without fields is still reported.
        if (kept.fields().empty() && !sent.fields().empty()) continue;
        // What the server holds shows again, so a refused change never reads as done.
        if (stored && restoreRefusedInto(kept, *stored, change)) changed = true;
        // Only noted here; applySync sends the signals once the change is submitted.
        refusedNow_.emplace_back(sent.id, reason);
        // kept is moved away here, so restoreRefusedInto above has to read it first.
        keepRefused(std::move(kept), reason, change);
    }
    return changed;
}

// Puts the server's values back for the refused fields that the live record still shows. If title
// and note were refused and the server holds only a title, the title gets the server's value and
// the note is removed. Returns false when there is no live record or no field was put back.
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
    // The whole record is written, which also covers fields that were removed.
    putRecord(change, *live);
    return true;
}
