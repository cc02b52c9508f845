/*
 * Turns stored records into the people the administration routes work on: personRecord loads and
 * parses one, callerRecord adds the checks for a live, active caller, and mailAddressOf picks
 * where that person's mail goes.
 */
#include "routes/admin_access.h"

#include "http/http_error.h"
#include "store/mail_outbox.h"
#include "store/record_store.h"

namespace DevServer::AdminAccess {

std::optional<SyncRecord> personRecord(LockedDb& db, const std::string& id)
{
    const std::optional<StoredRecord> stored = RecordStore::load(db, id);
    if (!stored || stored->type != "user") return std::nullopt;
    try {
        return SyncRecord::fromJson(Json(stored->toJson()));
    } catch (const RecordFormatError&) {
        // A stored record that cannot be parsed counts as missing, so callers answer as for an
        // unknown id.
        return std::nullopt;
    }
}

std::optional<SyncRecord> callerRecord(LockedDb& db, const std::string& userId)
{
    std::optional<SyncRecord> record = personRecord(db, userId);
    if (!record || record->isDeleted() || !Person(*record).active()) return std::nullopt;
    return record;
}

std::string mailAddressOf(const SyncRecord& person)
{
    std::string to = person.str(u"privateEmail").value_or(QString()).trimmed().toStdString();
    if (to.empty()) to = person.str(u"email").value_or(QString()).trimmed().toStdString();
    return isPlainMailAddress(to) ? to : std::string();
}

} // namespace DevServer::AdminAccess
