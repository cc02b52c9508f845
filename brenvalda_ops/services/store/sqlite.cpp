/*
 * Wraps SQLite connections, statements and transactions in objects that free their handles, and
 * turns failed result codes into exceptions, which are all thrown through raise(). A Database
 * prepares a Statement; the caller binds its parameters, steps it, reads the columns of the
 * current row and resets it before binding again. Each Statement keeps the raw connection pointer
 * for its error texts, so the Database object may be moved while statements exist. A Transaction
 * refers to the Database object itself, which must therefore stay in place and outlive it.
 */
#include "services/store/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace Sqlite {

Error::Error(int code, int extendedCode, const std::string& message)
    : std::runtime_error(message), code_(code), extendedCode_(extendedCode)
{
}

void raise(int code, int extendedCode, const std::string& message)
{
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff gives 10, SQLITE_IOERR, so it becomes an AccessError. Without the mask, extended codes
    // would fall through to the plain Error.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw CorruptError(code & 0xff, extendedCode, message);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_AUTH:
        throw AccessError(code & 0xff, extendedCode, message);
    default:
        throw Error(code & 0xff, extendedCode, message);
    }
}

namespace {

// SQLite reports the latest failure of the connection, so this has to run before any other call on
// db. Without a connection only the generic text for the code is available.
[[noreturn]] void raiseFrom(sqlite3* db, int code)
{
    if (!db) raise(code, code, sqlite3_errstr(code));
    raise(code, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

} // namespace

// --- Database ---------------------------------------------------------------------------

Database Database::open(const QString& path, OpenMode mode)
{
    // Every allocation of SQLite would otherwise take one global lock to count memory, which
    // the store's parallel readers then queue on. Refused, harmlessly, once SQLite is running.
    static const bool uncounted = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    (void)uncounted;
    // NOMUTEX leaves out the connection's own lock: two threads must not use one connection, or
    // its statements, at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    }
    sqlite3* db = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a connection, which holds the detailed error and
        // has to be closed. Code and text are copied first, because the close frees them.
        const int extended = db ? sqlite3_extended_errcode(db) : rc;
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        raise(rc, extended, message);
    }
    // From here on calls return extended codes, which raise() reduces to primary ones.
    sqlite3_extended_result_codes(db, 1);
    return Database(db);
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database::~Database() { close(); }

void Database::close()
{
    // close_v2 defers the close until every statement is finalised, so an order mistake in
    // destruction never leaks the file handle.
    if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
}

void Database::fail(int code) const { raiseFrom(db_, code); }

void Database::exec(const char* sql)
{
    // On failure SQLite allocates this text; it is copied and freed before the throw, which would
    // otherwise leak it.
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        raise(rc, sqlite3_extended_errcode(db_), text);
    }
}

Statement Database::prepare(std::string_view sql)
{
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so sql needs no terminating zero. Only the first statement in the text
    // is compiled, as the pointer to the rest is not asked for.
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    return Statement(db_, stmt);
}

std::int64_t Database::queryInt(const char* sql)
{
    Statement stmt = prepare(sql);
    // A NULL in the column also reads as 0, so the result does not tell it from a missing row.
    return stmt.step() ? stmt.columnInt(0) : 0;
}

int Database::changes() const { return sqlite3_changes(db_); }

// --- Statement --------------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The old statement has to go before its pointer is overwritten; finalizing null does
        // nothing.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::fail(int code) const { raiseFrom(db_, code); }

Statement& Statement::bind(int index, std::nullptr_t)
{
    if (const int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (const int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    if (const int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the temporary UTF-8 bytes
    // of the QString overload may be gone by the time of step(). A view with a null data pointer
    // binds NULL, not an empty text.
    const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const QString& text) { return bindText(index, text.toUtf8()); }

Statement& Statement::bindText(int index, const QByteArray& utf8)
{
    return bind(index, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

Statement& Statement::bindBlob(int index, const QByteArray& bytes)
{
    // A zero-length BLOB still binds as a BLOB, not as NULL.
    const int rc = bytes.isEmpty()
        ? sqlite3_bind_zeroblob(stmt_, index, 0)
        : sqlite3_bind_blob64(stmt_, index, bytes.constData(),
                              static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Leave the statement usable after a failure (for a retry).
    const int extended = sqlite3_extended_errcode(db_);
    // Code and text are taken before the reset, another call on the connection that may change
    // what it reports. The reset keeps the bindings, so a retry runs with the same values.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    raise(rc, extended, message);
}

void Statement::run()
{
    // Any rows are discarded. If a step throws, the reset below is skipped and the bindings
    // remain.
    while (step()) {
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    // sqlite3_reset alone keeps the old values; cleared, a parameter left unbound in the next run
    // is NULL instead of a leftover.
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

std::string_view Statement::columnView(int column) const
{
    // The text is fetched before its size, since the fetch may convert the value: an integer 42
    // becomes "42", and the size is then 2. NULL and empty text both give an empty view; isNull()
    // tells them apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

QString Statement::columnText(int column) const
{
    const std::string_view text = columnView(column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray Statement::columnBlob(int column) const
{
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite gives a null pointer for a zero-length BLOB as well as for NULL, so both come back
    // empty; isBlob() tells them apart.
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

bool Statement::isBlob(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_BLOB; }

std::string_view Statement::blobView(int column) const
{
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string_view();
}

// --- Transaction ------------------------------------------------------------------------

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    // Autocommit is 0 only while a transaction is open. The rollback calls SQLite directly and
    // ignores its result, because exec() could throw out of the destructor.
    if (!done_ && sqlite3_get_autocommit(db_.handle()) == 0) {
        // A failed commit may already have ended the transaction; ROLLBACK then is a no-op.
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // Reached only when COMMIT succeeded; if it throws, done_ stays false and the destructor rolls
    // back whatever is still open.
    done_ = true;
}

} // namespace Sqlite
