#pragma once

// SQLite behind one connection: every use goes through Database::lock(), which serialises the
// request threads and hands out cached prepared statements.

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace DevServer {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::int64_t number);
    Statement& bind(int index, int number) { return bind(index, static_cast<std::int64_t>(number)); }
    Statement& bindBlob(int index, const void* data, std::size_t size);
    Statement& bindNull(int index);
    Statement& bind(int index, const std::optional<std::string>& text);

    // True while a row is available; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::string text(int column) const;
    // The text of a column, valid until the next step.
    std::string_view view(int column) const;
    std::int64_t integer(int column) const;
    bool isNull(int column) const;
    std::string blob(int column) const;

private:
    sqlite3_stmt* stmt_;
};

class Database;

// A held lock on the connection; statements live no longer than it.
class LockedDb {
public:
    Statement prepare(const char* sql);
    void exec(const char* sql);
    std::int64_t changes() const;
    // The connection itself, for SQLite's online backup.
    sqlite3* handle() const;
    // How many rows of the records table this connection inserted, changed or deleted since it
    // opened, rolled back ones included: a row written without a new sequence counts too.
    std::uint64_t recordWrites() const;
    // The rows of the records table inserted or changed through this connection since the
    // journal began, as written (a row may come more than once, rolled back ones too); none
    // when a row was deleted meanwhile or more were written than the journal keeps.
    std::optional<std::vector<std::int64_t>> recordRowsWritten() const;
    // Begins the journal again, empty.
    void beginRecordJournal();

private:
    friend class Database;
    LockedDb(Database& db, std::unique_lock<std::mutex> lock) : db_(db), lock_(std::move(lock)) {}
    Database& db_;
    std::unique_lock<std::mutex> lock_;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(LockedDb& db);
    ~Transaction();
    void commit();

private:
    LockedDb& db_;
    bool done_ = false;
};

class Database {
public:
    // Opens (creating) the file in WAL mode; ":memory:" for a private in-memory database.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    LockedDb lock() { return LockedDb(*this, std::unique_lock<std::mutex>(mutex_)); }

private:
    friend class LockedDb;
    sqlite3_stmt* cached(const char* sql);
    [[noreturn]] void fail(const char* what) const;

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
    // Counted and noted by the connection's update hook, which runs with the lock held.
    std::uint64_t recordWrites_ = 0;
    std::vector<std::int64_t> writtenRows_;
    bool writtenRowsWhole_ = true;
};

} // namespace DevServer
