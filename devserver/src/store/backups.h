#pragma once

// Full backups of the server's data: one zip with a consistent copy of the live database (made
// with SQLite's online backup while requests keep writing), the files the server keeps beside
// it in the data folder (the certified mail it sent, the approach plates, the app packages) and
// RESTORE.txt, which says how to start again from it; and the way back from such a zip into a
// fresh data folder. The copy leaves out sessions and sign-in codes: everyone signs in again
// after a restore.

#include "store/database.h"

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

// The folders of the data folder that a backup holds beside the database.
extern const char* const keptFolders[3];

// Copies the database into the file (which must not exist yet) a few pages at a time, holding
// the database's lock for each step only, so that requests go on meanwhile; their writes reach
// the copy as well. Before each step cancelled() may stop it (BackupCancelled). Throws
// DatabaseError when the copy fails; a half-written file is removed.
void copyDatabase(Database& database, const std::filesystem::path& file, const std::function<bool()>& cancelled = {});

// Makes the full backup zip (which must not exist yet) of the database and of the kept folders
// of dataDir: "devserver.db", "RESTORE.txt" and the files under "pec/", "plates/" and
// "download/". The database is copied as copyDatabase does; cancelled() is asked again before
// each file. Nothing is left behind when it fails or is cancelled.
void makeArchive(Database& database, const std::filesystem::path& dataDir, const std::filesystem::path& zipFile,
                 const std::string& serverName, const std::function<bool()>& cancelled = {});

// Restores a backup zip into a data folder without data of its own (no "devserver.db" and no
// kept folder with files in it), as the data of a server that starts there next: the database
// and the kept files. Every entry is checked before anything is written; an archive that is no
// backup of this server, or names a file outside the kept folders, is refused whole. The
// database gets a new "restoreId" (sent with every synchronisation) by which the devices that
// knew the data set before learn that it went back to the backup. Throws
// std::runtime_error when refused; a half restore is removed again.
void restoreInto(const std::filesystem::path& backupFile, const std::string& dataDir);

// The name of a backup made at that time: "backup-YYYY-MM-DDTHH-MM-SSZ.zip".
std::string nameAt(std::int64_t millis);
// Whether the text is such a name (nothing that could leave the folder).
bool isBackupName(const std::string& name);
// The backups in the folder, newest first.
std::vector<BackupFile> list(const std::filesystem::path& folder);
// Removes all but the newest keep.
void prune(const std::filesystem::path& folder, int keep);

} // namespace DevServer::Backups
