#pragma once

// Full backups of the server's data: a consistent copy of the live database made with SQLite's
// online backup while requests keep writing, and the way back from such a copy into a fresh
// data folder. The copy leaves out sessions and sign-in codes: everyone signs in again after a
// restore.

#include "database.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace DevServer::Backups {

struct BackupFile {
    std::string name;
    std::int64_t atMillis = 0;
    std::int64_t size = 0;
};

// The copy stopped because it was asked to.
class BackupCancelled : public std::runtime_error {
public:
    BackupCancelled() : std::runtime_error("The backup was cancelled") {}
};

// Copies the database into the file (which must not exist yet) a few pages at a time, holding
// the database's lock for each step only, so that requests go on meanwhile; their writes reach
// the copy as well. Before each step cancelled() may stop it (BackupCancelled). Throws
// DatabaseError when the copy fails; a half-written file is removed.
void copyDatabase(Database& database, const std::filesystem::path& file, const std::function<bool()>& cancelled = {});

// Restores a backup into a data folder without data of its own ("devserver.db" missing), as
// the data of a server that starts there next. Throws std::runtime_error when refused.
void restoreInto(const std::filesystem::path& backupFile, const std::string& dataDir);

// The name of a backup made at that time: "backup-YYYY-MM-DDTHH-MM-SSZ.sqlite".
std::string nameAt(std::int64_t millis);
// Whether the text is such a name (nothing that could leave the folder).
bool isBackupName(const std::string& name);
// The backups in the folder, newest first.
std::vector<BackupFile> list(const std::filesystem::path& folder);
// Removes all but the newest keep.
void prune(const std::filesystem::path& folder, int keep);

} // namespace DevServer::Backups
