#pragma once

// How a device applies one "/api/sync" answer to a record, as docs/server-api.md says: the
// rules the program's store follows, with the store's writes left to the caller. The
// server's own tests drive their devices with the same rules.

#include "model/sync_record.h"

#include <QStringList>

namespace SyncApply {

// "acked": every queued field whose stamp is still the one posted leaves the queued copy (a
// field patched again while the request ran keeps its newer stamp and stays); the keys taken.
QStringList acknowledge(SyncRecord& queued, const SyncRecord& sent);

// "refused": the same fields leave the queued copy, and come back as the refused change to
// keep aside (the sent id and type; a field patched again since the post stays queued).
SyncRecord takeRefused(SyncRecord& queued, const SyncRecord& sent);

// "restamped": each listed field replaces the live field as given, without comparing stamps,
// and the queued one while it is still the posted field; a field patched again since it was
// posted keeps the newer local write. sent and queued may be null.
struct RestampedKeys {
    QStringList live;
    QStringList queued;
};
RestampedKeys restamp(SyncRecord& live, SyncRecord* queued, const SyncRecord& fixed, const SyncRecord* sent);

// A record an answer carries in part ("f" only the fields changed since the device's cursor,
// "o" every key in the server's order), made whole again: the sent fields, and for the keys
// not sent the device's own fields, in the server's order. Merged like a whole copy, it keeps
// the server's field order and every field the device has. local may be null.
SyncRecord completePartial(SyncRecord&& partial, const QStringList& order, const SyncRecord* local);

} // namespace SyncApply
