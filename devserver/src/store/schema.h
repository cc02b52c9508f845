#pragma once

#include "store/database.h"

#include <optional>
#include <string>

namespace DevServer {

// Creates the tables when missing; the data set id is made once with the file.
void createSchema(LockedDb& db);

std::optional<std::string> readMeta(LockedDb& db, std::string_view key);
void writeMeta(LockedDb& db, std::string_view key, std::string_view value);

} // namespace DevServer
