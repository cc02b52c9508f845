#pragma once

// The local database file: where it lives, how it is opened and checked, and its tables.
// A file that cannot be read, is damaged, belongs to another program or was written by a
// newer version raises StoreError; the file is never replaced or rewritten in that case.

#include "services/store/sqlite.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <string_view>

class QFile;

class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Unreadable,   // cannot be opened, read or written (permissions, a directory, I/O)
        Damaged,      // not a database, damaged content, or not this program's database
        NewerVersion, // written by a newer version of the program
        WriteFailed,  // a queued write could not be stored
        InUse,        // another running program has it open
    };

    StoreError(Kind kind, QString path, const QString& reason);
    Kind kind() const { return kind_; }
    const QString& path() const { return path_; }
    // The text shown to the user.
    QString message() const;

private:
    Kind kind_;
    QString path_;
    QString reason_;
};

namespace StoreFile {

inline constexpr const char* kFileName = "brenvalda_ops.db";
inline constexpr int kSchemaVersion = 5;

// "brenvalda_ops.db" in the application-support directory.
QString defaultPath();

// The StoreError for a failure of SQLite on that file.
StoreError errorFor(const Sqlite::Error& error, const QString& path);

// Flushes an open file's bytes to the disk; false when the system refuses.
bool syncToDisk(QFile& file);

// The checksum a records row keeps of its packed fields, as the number SQLite stores.
std::int64_t sumOf(std::string_view packed);

// What SQLite's quick check finds wrong in the file, read on a connection of its own (beside
// the store's writer), at most max findings; empty when it is sound. Every page is read, the
// indexes too, which opening the store does not read: damage there shows only here.
QStringList problems(const QString& path, int max = 10);

// The files beside a database that belong to it while it is open or was not closed cleanly.
inline constexpr const char* kLogSuffixes[] = {"-wal", "-shm"};
// Renames the file and its log files; false, with nothing moved, when the file cannot be.
bool moveWithLog(const QString& from, const QString& to);
// Where a damaged file is kept beside the store's: "<name>-damaged-<time>.db", not taken yet.
QString damagedCopyPath(const QString& path);
// Moves a file that cannot be used out of the way, untouched, to "<name>-damaged-<time>.db"
// beside it, so that the next opening starts an empty store. Gives the new path; throws
// StoreError when it cannot be moved.
QString setAside(const QString& path);

// Opens the file, creating it and its tables when it does not exist yet, in WAL mode.
// Throws StoreError; never deletes or overwrites an existing file it cannot use.
Sqlite::Database open(const QString& path);

} // namespace StoreFile
