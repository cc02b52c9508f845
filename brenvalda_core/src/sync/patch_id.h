#pragma once

// The ids a post to "/api/sync" carries so that the server can tell a repeated post from a
// new one: the posting device's id ("device") and one id per posted record ("patch").

#include "model/sync_record.h"

#include <QString>
#include <QStringView>

namespace PatchId {

inline constexpr qsizetype maxLength = 64;

// The id of a patch as it is posted: the same for the same record content (id, type, and
// every field's key, value, stamp and author, in any field order), another as soon as
// anything of it differs. 32 lower-case hexadecimal digits.
QString of(const SyncRecord& patch);

// A device or patch id: 1 to 64 ASCII letters, digits, "-" or "_".
bool isValid(QStringView id);

// A new device id: 20 random base-36 digits.
QString newDeviceId();

} // namespace PatchId
