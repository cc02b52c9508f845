/*
 * Turns a set of field changes into a stamped patch, merges it into the stored record, saves the
 * result under a new sequence number and announces it. The stamps are saved after the record, and
 * the announcement comes last, with the sequence as it then stands.
 */
#include "store/server_records.h"

#include "server.h"
#include "store/record_store.h"
#include "store/sync_exchange.h"

#include "model/patch_builder.h"

namespace DevServer::ServerRecords {

void write(Server& server, LockedDb& db, const QString& type, const QString& id, const FieldChanges& changes,
           const std::string& changedBy)
{
    const std::int64_t now = server.clock().nowMillis();
    PatchBuilder builder(server.sync().stamps());
    SyncRecord patch = builder.patchAt(now, type, id, changes);
    const std::optional<StoredRecord> before = RecordStore::load(db, id.toStdString());
    SyncRecord record(id, type);
    if (before) record = SyncRecord::fromJson(Json(before->toJson()));
    // A merge that changes nothing in an existing record ends here, before a sequence number is
    // taken or anything announced. A new record is saved even without fields.
    if (record.mergeFrom(std::move(patch)).isEmpty() && before) return;
    record.seq = RecordStore::takeSeq(db);
    Json json = record.toJson();
    StoredRecord stored{id.toStdString(), type.toStdString(), record.seq, {}};
    if (Json* f = json.as_object().if_contains("f"); f && f->is_object()) stored.fields = std::move(f->as_object());
    RecordStore::save(db, stored, before ? &*before : nullptr, changedBy, now);
    server.sync().saveStamps(db);
    server.comms().recordsChanged(RecordStore::currentSeq(db), false);
}

} // namespace DevServer::ServerRecords
