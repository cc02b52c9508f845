/*
 * Copies the live database into a file, puts such a file back as a server's data, and lists and
 * thins out a folder of them. Both directions use SQLite's online backup: the live copy in short
 * steps under the server's lock, the restore in a single pass. A backup's time is read from its
 * name and not from the file's date, so naming, listing and pruning depend on one format. Failures
 * leave as exceptions, after a file begun by the failed copy has been removed.
 */
#include "backups.h"

#include "server_clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <stdexcept>

namespace DevServer::Backups {

namespace fs = std::filesystem;

namespace {

// Runs the whole online backup from one connection into another at once (a restore, where
// nothing else uses either).
void backupsCopyWhole(sqlite3* from, sqlite3* into)
{
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (!backup) throw DatabaseError(std::string("Backup failed: ") + sqlite3_errmsg(into));
    // -1 copies all remaining pages in one call. The finish below comes before the results are
    // examined, because it frees the backup object after a failed step too.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw DatabaseError(std::string("Backup failed: ") + sqlite3_errmsg(into));
}

// Pages copied per step: small enough that a request waits for the lock only briefly.
constexpr int backupsPagesPerStep = 512;

// Runs the online backup from the server's connection into another, a step at a time; the
// backup object is touched only with the lock held, as the connection's writes update it.
void backupsCopyAll(Database& database, sqlite3* into, const std::function<bool()>& cancelled)
{
    sqlite3_backup* backup = nullptr;
    {
        auto db = database.lock();
        backup = sqlite3_backup_init(into, "main", db.handle(), "main");
    }
    if (!backup) throw DatabaseError(std::string("Backup failed: ") + sqlite3_errmsg(into));
    int stepped = SQLITE_OK;
    bool stopped = false;
    // Busy and locked are passing states in which the same step may be tried again; every other
    // result but OK ends the loop.
    while (stepped == SQLITE_OK || stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED) {
        // Asked without the lock held, so a slow answer does not hold up requests.
        if (cancelled && cancelled()) {
            stopped = true;
            break;
        }
        // The lock ends with each turn of the loop, which lets requests in between steps. A
        // database of 2000 pages takes four steps: three of 512 pages and one of 464, which
        // returns SQLITE_DONE.
        auto db = database.lock();
        stepped = sqlite3_backup_step(backup, backupsPagesPerStep);
    }
    int finished = SQLITE_OK;
    {
        auto db = database.lock();
        // Needed after a cancellation as well: it releases the backup object, which is tied to
        // both connections, before the exception leaves.
        finished = sqlite3_backup_finish(backup);
    }
    if (stopped) throw BackupCancelled();
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        throw DatabaseError(std::string("Backup failed: ") + sqlite3_errmsg(into));
}

void backupsExec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied first, since the message belongs to SQLite and is freed on the next line.
        const std::string text = message ? message : "unknown";
        sqlite3_free(message);
        throw DatabaseError("Backup failed: " + text);
    }
}

struct BackupsConnection {
    sqlite3* db = nullptr;
    BackupsConnection(const fs::path& path, int flags)
    {
        // SQLite usually gives out a handle even when opening fails, and it carries the message.
        // It is closed here because the destructor does not run for an object whose constructor
        // throws.
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string text = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            db = nullptr;
            throw DatabaseError("Cannot open " + path.string() + ": " + text);
        }
    }
    ~BackupsConnection() { sqlite3_close(db); }
    BackupsConnection(const BackupsConnection&) = delete;
    BackupsConnection& operator=(const BackupsConnection&) = delete;
};

const QRegularExpression& backupsNamePattern()
{
    // The groups are the date, hour, minute and second; the optional number at the end, as in -2,
    // tells apart backups of the same second.
    static const QRegularExpression pattern(
        QStringLiteral("^backup-(\\d{4}-\\d{2}-\\d{2})T(\\d{2})-(\\d{2})-(\\d{2})Z(-\\d{1,3})?\\.sqlite$"));
    return pattern;
}

} // namespace

// The sign-in rows are deleted in the copy, never in the live database. The VACUUM after that
// rebuilds the file, so that the deleted rows do not linger in its unused pages.
void copyDatabase(Database& database, const fs::path& file, const std::function<bool()>& cancelled)
{
    // Stands before the try block, whose handler deletes the file: a file that was already there
    // must not get that far.
    if (fs::exists(file)) throw DatabaseError("Backup failed: " + file.filename().string() + " exists");
    try {
        // Declared inside the try block, so the connection is closed before the handler removes
        // the file.
        BackupsConnection copy(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        backupsCopyAll(database, copy.db, cancelled);
        // Sign-ins stay with the server they were made on.
        backupsExec(copy.db, "DELETE FROM sessions; DELETE FROM signin_codes; VACUUM;");
    } catch (...) {
        // With an error code the removal cannot throw and so replace the exception that is passed
        // on.
        std::error_code ec;
        fs::remove(file, ec);
        throw;
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

void restoreInto(const fs::path& backupFile, const std::string& dataDir)
{
    if (!fs::is_regular_file(backupFile)) throw std::runtime_error("No backup at " + backupFile.string());
    const fs::path target = fs::path(dataDir) / "devserver.db";
    // Only this one file counts as data; other files in the folder do not prevent a restore.
    if (fs::exists(target)) throw std::runtime_error("The data folder " + dataDir + " already holds data");
    fs::create_directories(dataDir);
    fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace);
    BackupsConnection from(backupFile, SQLITE_OPEN_READONLY);
    {
        // A file that is no database of this server is refused before anything is written.
        sqlite3_stmt* stmt = nullptr;
        // Opening does not yet read the file, so this query is the first to notice one that is no
        // database. A missing table fails in the prepare, a missing key gives no row.
        const bool ours = sqlite3_prepare_v2(from.db, "SELECT value FROM meta WHERE key = 'dataId'", -1, &stmt, nullptr) == SQLITE_OK
                          && sqlite3_step(stmt) == SQLITE_ROW;
        // Before the throw, so that the statement is gone when the connection closes; a null
        // statement, left by a failed prepare, is allowed.
        sqlite3_finalize(stmt);
        if (!ours) throw std::runtime_error(backupFile.filename().string() + " is not a backup of this server");
    }
    try {
        BackupsConnection into(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        backupsCopyWhole(from.db, into.db);
    } catch (...) {
        std::error_code ec;
        fs::remove(target, ec);
        throw;
    }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

std::string nameAt(std::int64_t millis)
{
    // In UTC, so names sort by time wherever the server runs. Milliseconds are dropped: 0 and 999
    // both give backup-1970-01-01T00-00-00Z.sqlite.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    return "backup-" + t.toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'")).toStdString() + ".sqlite";
}

bool isBackupName(const std::string& name)
{
    // The longest name the pattern is meant for has 38 characters; the limit keeps long input from
    // being converted and matched.
    return name.size() < 80 && backupsNamePattern().match(QString::fromStdString(name)).hasMatch();
}

std::vector<BackupFile> list(const fs::path& folder)
{
    std::vector<BackupFile> out;
    std::error_code ec;
    // A folder that does not exist yet is an empty list, not an error.
    if (!fs::is_directory(folder, ec)) return out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !isBackupName(name)) continue;
        const QRegularExpressionMatch m = backupsNamePattern().match(QString::fromStdString(name));
        // The name has hyphens in its time, so the ISO form with colons is put together again from
        // the groups.
        const QDateTime at = QDateTime::fromString(m.captured(1) + u'T' + m.captured(2) + u':' + m.captured(3) + u':' +
                                                       m.captured(4) + u'Z',
                                                   Qt::ISODate);
        out.push_back({name, at.toMSecsSinceEpoch(), static_cast<std::int64_t>(entry.file_size())});
    }
    std::sort(out.begin(), out.end(), [](const BackupFile& a, const BackupFile& b) {
        // Equal times are ordered by name, so the order does not depend on how the folder was
        // read.
        return a.atMillis != b.atMillis ? a.atMillis > b.atMillis : a.name > b.name;
    });
    return out;
}

void prune(const fs::path& folder, int keep)
{
    const std::vector<BackupFile> all = list(folder);
    // The newest backup stays even when keep is 0 or negative. With keep 3 and five backups, those
    // at 3 and 4, the two oldest, go.
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 1)); i < all.size(); ++i) {
        std::error_code ec;
        // A file that cannot be removed is passed over, and the next prune tries it again.
        fs::remove(folder / all[i].name, ec);
    }
}

} // namespace DevServer::Backups
