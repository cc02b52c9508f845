/*
 * Builds zip backups of the running server and turns such a zip back into a data folder. A backup
 * first copies the live database into a hidden file and strips the sign-ins, then packs it with
 * the restore text and the kept files into a hidden zip, which gets its real name at the end. A
 * restore checks all entry names, extracts the database under a temporary name, tests and marks
 * it, adds the kept files and renames the database last. Both directions note what they create in
 * a BackupsLeftovers, whose destructor clears up after an exception. Listing and pruning go by the
 * file names, which carry the time of the backup.
 */
#include "store/backups.h"

#include "http/server_clock.h"
#include "store/secrets.h"

#include <QDateTime>
#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace DevServer::Backups {

namespace fs = std::filesystem;

namespace {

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
    // The error is read from the destination, where SQLite leaves the errors of starting a backup.
    if (!backup) throw DatabaseError(std::string("Backup failed: ") + sqlite3_errmsg(into));
    int stepped = SQLITE_OK;
    bool stopped = false;
    // Busy and locked are passing states, so the same step is tried again. Any other code ends the
    // loop, and SQLITE_DONE alone counts as success.
    while (stepped == SQLITE_OK || stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED) {
        // Asked before the lock is taken, so a slow answer does not hold up requests.
        if (cancelled && cancelled()) {
            stopped = true;
            break;
        }
        // The lock ends with each pass of the loop; that gap is where other threads get to use the
        // database.
        auto db = database.lock();
        stepped = sqlite3_backup_step(backup, backupsPagesPerStep);
    }
    // Finishing frees the backup object, so it also has to happen after a cancelled or failed
    // copy, before anything is thrown.
    int finished = SQLITE_OK;
    {
        auto db = database.lock();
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
        // The message belongs to SQLite and is freed here, so it is copied first for the
        // exception.
        const std::string text = message ? message : "unknown";
        sqlite3_free(message);
        throw DatabaseError("Backup failed: " + text);
    }
}

// Owns a connection of its own, apart from the server's, and closes it at the end of the scope.
// Copying is forbidden because two owners would close the same handle.
struct BackupsConnection {
    sqlite3* db = nullptr;
    BackupsConnection(const fs::path& path, int flags)
    {
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            // SQLite usually gives a handle even when opening fails. It is closed here because the
            // destructor does not run for a constructor that throws, and its message has to be
            // copied before that.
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
    // Captures 1 to 4 are the date, hour, minute and second, which list puts together again. The
    // optional suffix admits names such as backup-2024-05-06T07-08-09Z-2.zip.
    static const QRegularExpression pattern(
        QStringLiteral("^backup-(\\d{4}-\\d{2}-\\d{2})T(\\d{2})-(\\d{2})-(\\d{2})Z(-\\d{1,3})?\\.zip$"));
    return pattern;
}

// Both directions use these entry names: a zip without this one is refused by restoreInto, so
// changing it would shut out the backups made before.
constexpr const char* backupsDatabaseEntry = "devserver.db";
constexpr const char* backupsRestoreEntry = "RESTORE.txt";
// A backup's database is large and much of it compresses well at the fastest level already.
constexpr int backupsZipLevel = 1;
// Entries are read and written in pieces of 262144 bytes, so a large database is not held in
// memory whole.
constexpr qint64 backupsChunk = 256 * 1024;

// The folders listed in this text have to agree with keptFolders and with what makeArchive packs.
std::string backupsRestoreText(const std::string& zipName, const std::string& serverName)
{
    return "Full backup " + zipName + " of " + serverName + ".\n"
           "\n"
           "What it holds\n"
           "- devserver.db: all company data (every record and file of the records, the logins with\n"
           "  their password hashes, the server settings with their passwords and keys). Sign-ins\n"
           "  are not in it: everyone signs in again after a restore.\n"
           "- pec/: the certified mail the server sent.\n"
           "- plates/: the approach plates the server serves.\n"
           "- download/: the app packages the server offers.\n"
           "Keep it private: it holds everyone's personal data.\n"
           "\n"
           "How to start the server again from it\n"
           "1. Copy this zip to the server computer.\n"
           "2. Stop the server if it still runs, and move its old data folder away.\n"
           "3. Start it on an empty data folder with this zip:\n"
           "     brenvalda_devserver --data <empty folder> --restore <this zip>\n"
           "   The server puts the data and the files into the folder and starts on them.\n"
           "   Later starts go without --restore.\n"
           "4. Everyone signs in again; the devices send what they changed meanwhile.\n";
}

// An entry a backup may hold beside its database: a file under one of the kept folders, every
// part of its path a plain name (nothing that could lead out of the data folder).
bool backupsIsKeptEntry(const QString& name)
{
    // "pec/2024/a.eml" passes. "pec" has no file part, "/pec/a" starts with an empty part, and
    // "pec/../a" holds a step upwards, so these are refused. Backslash and colon are refused
    // because some systems read them as separators or drive marks.
    if (name.contains(u'\\') || name.contains(u':') || name.contains(QChar(0))) return false;
    const QStringList parts = name.split(u'/');
    if (parts.size() < 2) return false;
    if (std::none_of(std::begin(keptFolders), std::end(keptFolders),
                     [&](const char* folder) { return parts.front() == QLatin1String(folder); }))
        return false;
    return std::all_of(parts.begin(), parts.end(),
                       [](const QString& part) { return !part.isEmpty() && part != u"." && part != u".."; });
}

void backupsZipFailed(const std::string& what) { throw DatabaseError("Backup failed: " + what); }

void backupsAddEntry(QuaZip& zip, const QuaZipNewInfo& info, QIODevice& from)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, backupsZipLevel))
        backupsZipFailed("cannot add " + info.name.toStdString());
    QByteArray chunk;
    while (!(chunk = from.read(backupsChunk)).isEmpty())
        if (entry.write(chunk) != chunk.size()) backupsZipFailed("cannot write " + info.name.toStdString());
    // Closing writes out the last compressed data, so the error code is looked at after it; a full
    // disk may show only here.
    entry.close();
    if (entry.getZipError() != ZIP_OK) backupsZipFailed("cannot write " + info.name.toStdString());
}

void backupsAddFile(QuaZip& zip, const QString& name, const fs::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) backupsZipFailed("cannot read " + file.string());
    backupsAddEntry(zip, QuaZipNewInfo(name, in.fileName()), in);
}

// The regular files under a kept folder, by their entry names; links are not followed.
std::vector<std::pair<QString, fs::path>> backupsKeptFiles(const fs::path& dataDir)
{
    std::vector<std::pair<QString, fs::path>> out;
    for (const char* folder : keptFolders) {
        const fs::path root = dataDir / folder;
        std::error_code ec;
        // A kept folder that does not exist is skipped, as a server need not have all of them.
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            // symlink_status looks at the link itself and not at its target, so a link does not
            // count as a regular file.
            if (!fs::is_regular_file(it->symlink_status(ec))) continue;
            // The file pec/2024/a.eml of the data folder gets that same name, with forward slashes
            // on every platform.
            const QString name = QString::fromLatin1(folder) + u'/' +
                                 QString::fromStdString(fs::relative(it->path(), root, ec).generic_string());
            // The same test that restoreInto applies, so that a backup does not hold a file its
            // own restore would refuse.
            if (!ec && backupsIsKeptEntry(name)) out.emplace_back(name, it->path());
        }
    }
    // Sorted, so the order in the zip does not depend on how the file system lists its folders.
    std::sort(out.begin(), out.end());
    return out;
}

// Removes what it was given unless released: the traces of a backup or restore that failed.
struct BackupsLeftovers {
    std::vector<fs::path> paths;
    bool released = false;
    ~BackupsLeftovers()
    {
        if (released) return;
        // Backwards, because a folder is noted before the files in it and fs::remove deletes a
        // folder only when it is empty: with {pec, pec/a.eml} the file goes first, then pec.
        // Errors are swallowed, since this may run while an exception is under way.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            std::error_code ec;
            fs::remove(*it, ec);
        }
    }
};

// Tells the server's database by the dataId row in its meta table. A file that does not open,
// lacks the table or lacks the row gives false. The statement is finalized before the close, which
// SQLite would otherwise refuse.
bool backupsIsOurDatabase(const fs::path& file)
{
    sqlite3* db = nullptr;
    bool ours = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        ours = sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'dataId'", -1, &stmt, nullptr) == SQLITE_OK &&
               sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return ours;
}

// A restored data set is the same data set gone back in time: a new restore id tells the
// devices that synchronised with it before that what they sent since the backup is gone, so
// that they send their own changes again.
void backupsMarkRestored(const fs::path& file)
{
    BackupsConnection db(file, SQLITE_OPEN_READWRITE);
    sqlite3_stmt* stmt = nullptr;
    Secrets::initialise();
    const std::string id = Secrets::newId();
    // The chain stops at the first call that fails. Finalizing is harmless even when preparing
    // failed and stmt is still null.
    const bool written =
        sqlite3_prepare_v2(db.db, "INSERT OR REPLACE INTO meta(key, value) VALUES('restoreId', ?)", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    if (!written) throw std::runtime_error("Cannot restore: " + std::string(sqlite3_errmsg(db.db)));
}

// Empty folders do not count, at any depth, and a folder that does not exist gives false, so a
// prepared but unused data folder can still take a restore.
bool backupsHoldsFiles(const fs::path& folder)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory(ec)) return true;
    return false;
}

} // namespace

// These are the first parts of the entry names in the zips. After a rename here, restoreInto would
// refuse older backups with files under the former name.
const char* const keptFolders[3] = {"pec", "plates", "download"};

void copyDatabase(Database& database, const fs::path& file, const std::function<bool()>& cancelled)
{
    // Checked outside the try block, so that the clean-up in the handler cannot delete a file that
    // was there before.
    if (fs::exists(file)) throw DatabaseError("Backup failed: " + file.filename().string() + " exists");
    try {
        // Declared inside the try block, so the connection is closed before the handler removes
        // the file.
        BackupsConnection copy(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // The copy has the source's pages and with them its write-ahead mode, which the last
        // statement below turns off. The VACUUM has to follow the deletes: it rebuilds the file
        // without the freed pages, where the sign-ins would otherwise remain readable.
        backupsCopyAll(database, copy.db, cancelled);
        // Sign-ins stay with the server they were made on.
        // One file on its own, without a write-ahead log beside it, to go into the zip.
        backupsExec(copy.db, "DELETE FROM sessions; DELETE FROM signin_codes; VACUUM; PRAGMA journal_mode=DELETE;");
    } catch (...) {
        std::error_code ec;
        fs::remove(file, ec);
        throw;
    }
    // The copy holds password hashes and keys, so other accounts of the computer get no access.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

void makeArchive(Database& database, const fs::path& dataDir, const fs::path& zipFile, const std::string& serverName,
                 const std::function<bool()>& cancelled)
{
    if (fs::exists(zipFile)) backupsZipFailed(zipFile.filename().string() + " exists");
    // Both are hidden beside the zip while it is made and never listed as backups.
    const fs::path folder = zipFile.parent_path();
    // In the same folder as the zip, and so normally on the same file system, where the closing
    // rename is a single step.
    const fs::path databaseCopy = folder / ("." + zipFile.filename().string() + ".db");
    const fs::path part = folder / ("." + zipFile.filename().string() + ".part");
    BackupsLeftovers leftovers{{databaseCopy, part}};
    {
        // What a backup cut short by a crash may have left.
        std::error_code ec;
        // copyDatabase refuses a file that exists, so a stale copy would block this backup.
        fs::remove(databaseCopy, ec);
        fs::remove(part, ec);
    }
    // The database is copied before the kept files are listed. A file added in between is then in
    // the zip without a row for it; the other order could leave rows whose files are missing.
    copyDatabase(database, databaseCopy, cancelled);
    {
        // The zip object has a scope of its own, so it is gone before the file is given its final
        // name.
        QuaZip zip(QString::fromStdString(part.string()));
        // Zip64 allows entries and archives beyond 4 GB, and UTF-8 keeps file names outside ASCII
        // intact.
        zip.setZip64Enabled(true);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate)) backupsZipFailed("cannot write " + part.string());
        QByteArray restore = QByteArray::fromStdString(backupsRestoreText(zipFile.filename().string(), serverName));
        // The buffer reads from the byte array without copying it, so the array has to live until
        // the entry is written.
        QBuffer text(&restore);
        text.open(QIODevice::ReadOnly);
        QuaZipNewInfo restoreInfo(QString::fromLatin1(backupsRestoreEntry));
        // This entry comes from memory, so there is no file to take its permissions from.
        restoreInfo.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        backupsAddEntry(zip, restoreInfo, text);
        backupsAddFile(zip, QString::fromLatin1(backupsDatabaseEntry), databaseCopy);
        for (const auto& [name, file] : backupsKeptFiles(dataDir)) {
            if (cancelled && cancelled()) throw BackupCancelled();
            backupsAddFile(zip, name, file);
        }
        zip.close();
        // Closing writes the zip's directory, without which the archive cannot be read, so its
        // result is checked before the rename.
        if (zip.getZipError() != ZIP_OK) backupsZipFailed("cannot finish " + part.string());
    }
    fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    // Until here nothing exists under the listed name, so list does not show a half-made backup.
    fs::rename(part, zipFile);
    // The copy of the database goes in any case; the zip stays.
    leftovers.paths = {databaseCopy};
}

void restoreInto(const fs::path& backupFile, const std::string& dataDir)
{
    if (!fs::is_regular_file(backupFile)) throw std::runtime_error("No backup at " + backupFile.string());
    const fs::path data(dataDir);
    const fs::path target = data / backupsDatabaseEntry;
    if (fs::exists(target)) throw std::runtime_error("The data folder " + dataDir + " already holds data");
    // Files without a database also stop the restore, as entries of the same name would overwrite
    // them.
    for (const char* folder : keptFolders)
        if (backupsHoldsFiles(data / folder))
            throw std::runtime_error("The data folder " + dataDir + " already holds files in " + folder + "/");
    const std::string notOurs = backupFile.filename().string() + " is not a backup of this server";
    QuaZip zip(QString::fromStdString(backupFile.string()));
    if (!zip.open(QuaZip::mdUnzip)) throw std::runtime_error(notOurs);
    // Every entry is checked before anything is written.
    bool hasDatabase = false;
    QSet<QString> files;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        // Folder entries are let through but not extracted: "pec/2024/" is tested as "pec/2024/x",
        // which passes. The folders are made when a file needs them.
        if (name == QLatin1String(backupsDatabaseEntry)) hasDatabase = true;
        else if (backupsIsKeptEntry(name)) files.insert(name);
        else if (name != QLatin1String(backupsRestoreEntry) && !(name.endsWith(u'/') && backupsIsKeptEntry(name + u'x')))
            throw std::runtime_error(notOurs + ": it holds " + name.toStdString());
    }
    // goToNextFile returns false both at the end and on an error; the error code tells the two
    // apart.
    if (zip.getZipError() != UNZ_OK || !hasDatabase) throw std::runtime_error(notOurs);

    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
    // Declared before the first file is written, so each throw below removes what was extracted so
    // far. The data folder itself is not noted and stays.
    BackupsLeftovers written;
    // The current entry into the file, making (and noting) the folders on the way.
    const auto extract = [&](const QString& name, const fs::path& relative) {
        fs::path to = data;
        // For pec/2024/a.eml this makes pec, then pec/2024.
        for (const fs::path& part : relative.parent_path()) {
            to /= part;
            // A folder that was there before is not noted, so a failed restore does not remove it.
            if (fs::exists(to)) continue;
            fs::create_directory(to);
            fs::permissions(to, fs::perms::owner_all, fs::perm_options::replace);
            written.paths.push_back(to);
        }
        to /= relative.filename();
        QuaZipFile entry(&zip);
        QFile out(QString::fromStdString(to.string()));
        if (!entry.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("Cannot restore " + name.toStdString());
        // Noted before the first byte is written, so a failure midway removes the partial file.
        written.paths.push_back(to);
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QByteArray chunk;
        while (!(chunk = entry.read(backupsChunk)).isEmpty())
            if (out.write(chunk) != chunk.size()) throw std::runtime_error("Cannot write " + to.string());
        entry.close();
        // The checksum is compared when a fully read entry is closed, so damaged contents show
        // only now.
        if (entry.getZipError() != UNZ_OK) throw std::runtime_error(notOurs + ": " + name.toStdString() + " is damaged");
    };
    // The database first, checked, and under its own name last: a restore cut short leaves
    // nothing a server would start on.
    const std::string restoring = std::string(".") + backupsDatabaseEntry + ".restoring";
    if (!zip.setCurrentFile(QString::fromLatin1(backupsDatabaseEntry))) throw std::runtime_error(notOurs);
    extract(QString::fromLatin1(backupsDatabaseEntry), restoring);
    // The result is kept and acted on after the loop below, since the side files are not noted in
    // written and a throw here would leave them behind.
    const bool ours = backupsIsOurDatabase(data / restoring);
    for (const char* side : {"-wal", "-shm"}) {
        // Left by reading a copy kept with a write-ahead log; it holds nothing of its own.
        std::error_code ec;
        fs::remove(data / (restoring + side), ec);
    }
    if (!ours) throw std::runtime_error(notOurs);
    // Marked while it still has its temporary name, so a server cannot start on restored data that
    // lacks the new id.
    backupsMarkRestored(data / restoring);
    // The second walk extracts the names accepted by the first one.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        if (files.contains(name)) extract(name, fs::path(name.toStdString()));
    }
    if (zip.getZipError() != UNZ_OK) throw std::runtime_error(notOurs);
    // From here on the folder counts as holding data, and another restore into it is refused.
    fs::rename(data / restoring, target);
    // Released after the rename; earlier, a failing rename would leave the extracted files behind.
    written.released = true;
}

// 0 gives backup-1970-01-01T00-00-00Z.zip. Fractions of a second are dropped, so two backups
// within one second get the same name and makeArchive refuses the second.
std::string nameAt(std::int64_t millis)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    return "backup-" + t.toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'")).toStdString() + ".zip";
}

bool isBackupName(const std::string& name)
{
    // A matching name has at most 35 characters, so the length test rejects no real one and keeps
    // long input from the pattern.
    return name.size() < 80 && backupsNamePattern().match(QString::fromStdString(name)).hasMatch();
}

std::vector<BackupFile> list(const fs::path& folder)
{
    std::vector<BackupFile> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !isBackupName(name)) continue;
        const QRegularExpressionMatch m = backupsNamePattern().match(QString::fromStdString(name));
        // Puts the colons back for the ISO parser; the Z makes it read the time as UTC. The
        // numeric suffix does not affect the time.
        const QDateTime at = QDateTime::fromString(m.captured(1) + u'T' + m.captured(2) + u':' + m.captured(3) + u':' +
                                                       m.captured(4) + u'Z',
                                                   Qt::ISODate);
        out.push_back({name, at.toMSecsSinceEpoch(), static_cast<std::int64_t>(entry.file_size())});
    }
    // The name decides between equal times, so the order, and with it what prune removes, does not
    // depend on the directory listing.
    std::sort(out.begin(), out.end(), [](const BackupFile& a, const BackupFile& b) {
        return a.atMillis != b.atMillis ? a.atMillis > b.atMillis : a.name > b.name;
    });
    return out;
}

void prune(const fs::path& folder, int keep)
{
    const std::vector<BackupFile> all = list(folder);
    // list is newest first, so with keep 3 and five backups the indexes 3 and 4 are removed. A
    // keep of 0 or less still leaves the newest. Files whose names are not backup names are not
    // touched, and one that cannot be removed is skipped.
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 1)); i < all.size(); ++i) {
        std::error_code ec;
        fs::remove(folder / all[i].name, ec);
    }
}

} // namespace DevServer::Backups
