#pragma once

// A thin RAII layer over the SQLite C API: one connection, prepared statements with bound
// parameters, and transactions that roll back unless committed. Every failure throws a
// Sqlite::Error carrying SQLite's result code and message; a file that is not a database or
// is damaged throws the CorruptError subclass so callers can tell it apart.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace Sqlite {

class Error : public std::runtime_error {
public:
    Error(int code, int extendedCode, const std::string& message);
    int code() const { return code_; }
    int extendedCode() const { return extendedCode_; }

private:
    int code_;
    int extendedCode_;
};

// SQLITE_CORRUPT or SQLITE_NOTADB: the file is not a database or its content is damaged.
class CorruptError : public Error {
public:
    using Error::Error;
};

// SQLITE_CANTOPEN, SQLITE_PERM, SQLITE_READONLY, SQLITE_IOERR: the file cannot be opened,
// read or written.
class AccessError : public Error {
public:
    using Error::Error;
};

// Throws the error class that fits the result code.
[[noreturn]] void raise(int code, int extendedCode, const std::string& message);

class Statement;

class Database {
public:
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

    // Opens (or creates) the file. Opening is lazy in SQLite: a file that is no database is
    // only noticed by the first statement that reads it.
    static Database open(const QString& path, OpenMode mode = OpenMode::ReadWriteCreate);

    Database() = default;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool isOpen() const { return db_ != nullptr; }
    // Runs fixed SQL text without parameters (schema, pragmas); never pass outside input.
    void exec(const char* sql);
    Statement prepare(std::string_view sql);
    // The first column of the first row of a fixed query, as an integer (0 when no row).
    std::int64_t queryInt(const char* sql);
    int changes() const;
    void close();
    sqlite3* handle() const { return db_; }

    [[noreturn]] void fail(int code) const;

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQLite.
    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, std::int64_t value);
    // Every other integer type (int, qint64, …) as a 64-bit integer.
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, std::int64_t>)
    Statement& bind(int index, T value)
    {
        return bind(index, static_cast<std::int64_t>(value));
    }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const QString& text);
    // Binds the bytes as a BLOB; the statement copies them.
    Statement& bindBlob(int index, const QByteArray& bytes);
    // Binds UTF-8 bytes as TEXT.
    Statement& bindText(int index, const QByteArray& utf8);

    template <typename... Args>
    Statement& bindAll(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // One step: true while a row is available, false when done.
    bool step();
    // Runs the statement to completion, then resets it for the next use.
    void run();
    template <typename... Args>
    void run(const Args&... args)
    {
        bindAll(args...);
        run();
    }
    // Resets for another run and clears the bindings.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t columnInt(int column) const;
    double columnDouble(int column) const;
    // The text of a column, valid until the next step or reset.
    std::string_view columnView(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    // Whether the column holds a BLOB, and its bytes, valid until the next step or reset.
    bool isBlob(int column) const;
    std::string_view blobView(int column) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    [[noreturn]] void fail(int code) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE at construction; rolls back in the destructor unless commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace Sqlite
