/*
 * Wraps one SQLite connection, which the Database opens, owns and closes. Callers work through a
 * LockedDb, whose prepare hands out a Statement over a compiled query kept in the connection's
 * cache; the Statement resets it when it goes, ready for the next use. A hook on the connection
 * also counts the writes to the records table and notes their row ids, so that a reader can tell
 * what changed since it began the journal. SQLite failures are thrown as DatabaseError.
 */
#include "store/database.h"

#include <cstring>

namespace DevServer {

// Not finalized here, as the cache owns it. A reset also ends the read that an unfinished query
// would keep open.
Statement::~Statement()
{
    // Cached statements are reset for the next use, bindings included.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

namespace {

void check(sqlite3_stmt* stmt, int rc)
{
    if (rc != SQLITE_OK)
        throw DatabaseError(std::string("Database error: ") + sqlite3_errmsg(sqlite3_db_handle(stmt)));
}

} // namespace

// Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so the
// caller's may go at once. A view with a null data pointer binds NULL, not empty text.
Statement& Statement::bind(int index, std::string_view text)
{
    check(stmt_, sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number)
{
    check(stmt_, sqlite3_bind_int64(stmt_, index, number));
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, std::size_t size)
{
    check(stmt_, sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    check(stmt_, sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text)
{
    return text ? bind(index, std::string_view(*text)) : bindNull(index);
}

// True means a row is ready, false that the statement is finished. Stepping again after false
// would run it anew.
bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError(std::string("Database error: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

void Statement::run()
{
    while (step()) {
    }
}

// The text is fetched before its length, as fetching may convert the value and change the byte
// count. NULL reads as empty; isNull tells the two apart.
std::string Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

// Points into SQLite's memory: valid until the next step or the end of the Statement. Use text to
// keep the value longer.
std::string_view Statement::view(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    if (!data) return {};
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

Statement LockedDb::prepare(const char* sql) { return Statement(db_.cached(sql)); }

// Runs one or more statements in a row, without parameters and past the cache.
void LockedDb::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_.db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown";
        sqlite3_free(message);
        throw DatabaseError("Database error: " + text);
    }
}

std::int64_t LockedDb::changes() const { return sqlite3_changes64(db_.db_); }

sqlite3* LockedDb::handle() const { return db_.db_; }

std::uint64_t LockedDb::recordWrites() const { return db_.recordWrites_; }

// No value means the list has gaps, and the caller has to read the records afresh. A row written
// twice is listed twice.
std::optional<std::vector<std::int64_t>> LockedDb::recordRowsWritten() const
{
    if (!db_.writtenRowsWhole_) return std::nullopt;
    return db_.writtenRows_;
}

void LockedDb::beginRecordJournal()
{
    db_.writtenRows_.clear();
    db_.writtenRowsWhole_ = true;
}

// IMMEDIATE takes the write lock at the start, so a conflict with another writer shows here and
// not halfway through. Transactions do not nest: SQLite refuses a second BEGIN.
Transaction::Transaction(LockedDb& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.exec("ROLLBACK");
        } catch (...) {
            // The connection rolls back by itself when the statement failed mid-way.
        }
    }
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // Set after COMMIT has succeeded, so a commit that throws is still rolled back by the
    // destructor.
    done_ = true;
}

namespace {

// The most rows the journal of written rows notes.
constexpr std::size_t kJournalRows = 4096;

} // namespace

Database::Database(const std::string& path)
{
    // NOMUTEX turns off SQLite's own locking of the connection, so threads have to take turns
    // through lock().
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string text = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("Cannot open the database " + path + ": " + text);
    }
    // Waits up to 5 seconds for a lock held by another connection before giving up.
    sqlite3_busy_timeout(db_, 5000);
    // The hook runs inside the writing statement and must not use the connection itself. It keeps
    // the address of this object, which therefore must not move. With 4096 rows noted, the next
    // write marks the journal as incomplete, while the counter goes on.
    sqlite3_update_hook(
        db_,
        [](void* self, int operation, const char*, const char* table, sqlite3_int64 row) {
            if (std::strcmp(table, "records") != 0) return;
            auto& database = *static_cast<Database*>(self);
            ++database.recordWrites_;
            if (!database.writtenRowsWhole_) return;
            // A deleted row's id is not known from here; past a bulk write, reading the rows
            // again costs more than reading afresh.
            if (operation == SQLITE_DELETE || database.writtenRows_.size() >= kJournalRows)
                database.writtenRowsWhole_ = false;
            else
                database.writtenRows_.push_back(row);
        },
        this);
    auto db = lock();
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=NORMAL");
    db.exec("PRAGMA foreign_keys=ON");
    // Pages read from the mapped file: serving a first synchronisation reads every page, and a
    // read call per page copied each one (about a quarter of the serving's CPU).
    db.exec("PRAGMA mmap_size=2147418112");
}

Database::~Database()
{
    // Statements go first, since sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Looked up by the SQL text, so equal queries share one compiled statement and must not be in use
// twice at the same time. Entries stay until the Database goes, so values belong in parameters and
// not in the text.
sqlite3_stmt* Database::cached(const char* sql)
{
    auto it = statements_.find(std::string_view(sql));
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) fail(sql);
    statements_.emplace(sql, stmt);
    return stmt;
}

void Database::fail(const char* what) const
{
    throw DatabaseError(std::string("Database error: ") + sqlite3_errmsg(db_) + " in " + what);
}

} // namespace DevServer
