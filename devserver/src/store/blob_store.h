#pragma once

// The server's store of blobs: bytes kept under the lower-case hex SHA-256 of their content,
// with their content type, who uploaded them and when.

#include "store/database.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace DevServer::BlobStore {

// Stores the bytes (kept as they are when a blob with that content is there already) and
// gives their id.
std::string put(LockedDb& db, std::string_view bytes, const std::string& contentType, const std::string& uploadedBy,
                std::int64_t atMillis);

} // namespace DevServer::BlobStore
