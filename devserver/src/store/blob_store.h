#pragma once

// The server's store of blobs: bytes kept under the lower-case hex SHA-256 of their content,
// with their content type, who uploaded them and when.

#include "store/database.h"

#include "model/person.h"
#include "model/record_lookup.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace DevServer::BlobStore {

// Stores the bytes (kept as they are when a blob with that content is there already) and
// gives their id.
std::string put(LockedDb& db, std::string_view bytes, const std::string& contentType, const std::string& uploadedBy,
                std::int64_t atMillis);

// Whether the reader may read the stored blob: its uploader, and whoever is served a record
// that names its id in what they are served of it. A blob the server does not hold reads as
// readable: it has nothing to give.
bool readable(LockedDb& db, const RecordLookup& lookup, const std::string& id, const QString& readerId,
              const std::optional<Person>& reader, const QDateTime& now);

// The blob ids a JSON text names: runs of exactly 64 lower-case hex digits.
std::vector<std::string> idsIn(std::string_view text);

} // namespace DevServer::BlobStore
