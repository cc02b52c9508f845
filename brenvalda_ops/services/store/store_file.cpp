#include "services/store/store_file.h"

#include "model/checksum.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

StoreError::StoreError(Kind kind, QString path, const QString& reason)
    : std::runtime_error(reason.toStdString()), kind_(kind), path_(std::move(path)), reason_(reason)
{
}

QString StoreError::message() const
{
    switch (kind_) {
    case Kind::Unreadable:
        return QStringLiteral("The local database %1 cannot be opened: %2. The file was left as it is.")
            .arg(path_, reason_);
    case Kind::Damaged:
        return QStringLiteral("The local database %1 is damaged or is not a Brenvalda Ops database (%2). "
                              "The file was left as it is.")
            .arg(path_, reason_);
    case Kind::NewerVersion:
        return QStringLiteral("The local database %1 was written by a newer version of Brenvalda Ops (%2). "
                              "Update the program to open it.")
            .arg(path_, reason_);
    case Kind::InUse:
        return QStringLiteral("The local database %1 is in use by Brenvalda Ops already running (%2). "
                              "Only one program at a time may use it: continue in the window that is open.")
            .arg(path_, reason_);
    case Kind::WriteFailed:
        return QStringLiteral("Changes cannot be saved to the local database %1: %2. "
                              "They are kept in memory and saving is retried.")
            .arg(path_, reason_);
    }
    return reason_;
}

namespace StoreFile {

namespace {

// "BROP" in the header tells our files apart from any other SQLite database.
constexpr int kApplicationId = 0x42524f50;

// records keeps each record's fields in "data" in the packed form (PackedFields, a BLOB;
// format 2 kept the record's JSON text there, which still reads) and in "sum" the checksum of
// those bytes, which tells at start-up that they are as written without reading them through
// (format 3 wrote none: such a row is read through and written again with one; format 4 wrote
// no list or map with its length, which still reads, and this program's is not read by
// those before it); outbox keeps
// each entry's JSON form. id and type stand beside it for lookups. "pos" keeps the order in which entries first arrived. recordFields and
// outboxFields hold fields written since (one row per record and key, in the order the keys
// first came): they replace the fields of the same key in "data", so that a patch writes
// what it changed, not the whole record.
const char* const kFieldTables = R"sql(
CREATE TABLE recordFields (
  id TEXT NOT NULL,
  key TEXT NOT NULL,
  data TEXT NOT NULL,
  UNIQUE (id, key)
);
CREATE TABLE outboxFields (
  id TEXT NOT NULL,
  key TEXT NOT NULL,
  data TEXT NOT NULL,
  UNIQUE (id, key)
);
)sql";

const char* const kSchema = R"sql(
CREATE TABLE meta (
  key TEXT PRIMARY KEY NOT NULL,
  value TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE records (
  pos INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  type TEXT NOT NULL,
  seq INTEGER NOT NULL DEFAULT 0,
  data TEXT NOT NULL,
  sum INTEGER
);
CREATE TABLE outbox (
  pos INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  type TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE TABLE blobQueue (
  pos INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  contentType TEXT NOT NULL
);
CREATE TABLE blobs (
  id TEXT PRIMARY KEY NOT NULL,
  contentType TEXT NOT NULL,
  data BLOB NOT NULL
);
)sql";

StoreError::Kind kindOf(const Sqlite::Error& error)
{
    if (dynamic_cast<const Sqlite::CorruptError*>(&error)) return StoreError::Kind::Damaged;
    return StoreError::Kind::Unreadable;
}

void setUp(Sqlite::Database& db, const QString& path)
{
    // Reading the header is the first real access: a file that is no database fails here.
    const std::int64_t appId = db.queryInt("PRAGMA application_id");
    const std::int64_t version = db.queryInt("PRAGMA user_version");
    const std::int64_t objects = db.queryInt("SELECT count(*) FROM sqlite_master");

    if (appId == 0 && version == 0 && objects == 0) {
        Sqlite::Transaction tx(db);
        db.exec(kSchema);
        db.exec(kFieldTables);
        db.exec("PRAGMA application_id = 1112690512"); // kApplicationId
        db.exec("PRAGMA user_version = 5");            // kSchemaVersion
        tx.commit();
    } else if (appId != kApplicationId) {
        throw StoreError(StoreError::Kind::Damaged, path,
                         QStringLiteral("the file holds another program's data"));
    } else if (version > kSchemaVersion) {
        throw StoreError(StoreError::Kind::NewerVersion, path,
                         QStringLiteral("format %1, this version reads up to %2").arg(version).arg(kSchemaVersion));
    } else if (version < 1) {
        throw StoreError(StoreError::Kind::Damaged, path, QStringLiteral("no format version"));
    } else if (version < kSchemaVersion) {
        Sqlite::Transaction tx(db);
        // Format 1 wrote whole records only: its rows read the same with empty field tables.
        if (version == 1) db.exec(kFieldTables);
        // Rows of format 2 hold JSON text, and rows of format 3 no checksum: they read as
        // they are, and the store writes each again packed, with its checksum, once it has
        // loaded it.
        if (version < 4) db.exec("ALTER TABLE records ADD COLUMN sum INTEGER");
        // Rows of format 4 read as they are.
        db.exec("PRAGMA user_version = 5");
        tx.commit();
    }

    Sqlite::Statement mode = db.prepare("PRAGMA journal_mode = WAL");
    if (!mode.step() || mode.columnView(0) != "wal") {
        throw StoreError(StoreError::Kind::Unreadable, path,
                         QStringLiteral("write-ahead logging is not available for this file"));
    }
    // FULL syncs the log at every commit: an acknowledged change survives a power cut too.
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA busy_timeout = 5000");
}

} // namespace

static_assert(kApplicationId == 1112690512);
static_assert(kSchemaVersion == 5);

StoreError errorFor(const Sqlite::Error& error, const QString& path)
{
    return StoreError(kindOf(error), path, QString::fromUtf8(error.what()));
}

bool syncToDisk(QFile& file)
{
    if (!file.isOpen() || !file.flush()) return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

QString defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QString::fromLatin1(kFileName));
}

std::int64_t sumOf(std::string_view packed) { return std::bit_cast<std::int64_t>(Checksum::of(packed)); }

bool moveWithLog(const QString& from, const QString& to)
{
    if (!QFile::rename(from, to)) return false;
    for (const char* suffix : kLogSuffixes) {
        const QString log = from + QLatin1String(suffix);
        if (QFile::exists(log) && !QFile::rename(log, to + QLatin1String(suffix))) QFile::remove(log);
    }
    return true;
}

QString damagedCopyPath(const QString& path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = info.dir().filePath(QStringLiteral("%1-damaged-%2.db").arg(info.completeBaseName(), stamp));
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = info.dir().filePath(QStringLiteral("%1-damaged-%2-%3.db").arg(info.completeBaseName(), stamp).arg(n));
    return kept;
}

QString setAside(const QString& path)
{
    const QString kept = damagedCopyPath(path);
    if (!moveWithLog(path, kept))
        throw StoreError(StoreError::Kind::Unreadable, path, QStringLiteral("the file could not be moved to %1").arg(kept));
    return kept;
}

QStringList problems(const QString& path, int max)
{
    QStringList out;
    try {
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadOnly);
        // A pragma takes no bound parameter; the count is ours.
        const std::string sql = "PRAGMA quick_check(" + std::to_string(std::max(max, 1)) + ")";
        Sqlite::Statement check = db.prepare(sql);
        while (check.step()) {
            const QString line = check.columnText(0);
            if (line != QLatin1String("ok")) out << line;
        }
    } catch (const Sqlite::Error& error) {
        out << QString::fromUtf8(error.what());
    }
    return out;
}

Sqlite::Database open(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        throw StoreError(StoreError::Kind::Unreadable, path, QStringLiteral("the path is not a file"));
    }
    if (!info.exists() && !QDir().mkpath(info.absolutePath())) {
        throw StoreError(StoreError::Kind::Unreadable, path,
                         QStringLiteral("the folder %1 cannot be created").arg(info.absolutePath()));
    }
    try {
        Sqlite::Database db = Sqlite::Database::open(path, Sqlite::Database::OpenMode::ReadWriteCreate);
        setUp(db, path);
        return db;
    } catch (const Sqlite::Error& error) {
        throw errorFor(error, path);
    }
}

} // namespace StoreFile
