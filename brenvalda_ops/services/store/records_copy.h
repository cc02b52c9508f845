#pragma once

// A flat copy of the records table, written when the store closes, that the next start maps
// and reads its records from in place: making every record from the database's rows costs a
// fresh page of memory for each few records, the copy's pages are the file's own.
//
// The database names the copy it matches by a token in its meta table; the first write to the
// records table takes the token out in the same transaction, so a copy the file no longer
// names is never read, whatever happened in between (a crash, a restored backup).

#include "services/store/sqlite.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace RecordsCopy {

// The meta key of the token (a JSON text).
inline constexpr const char* kMetaKey = "recordsCopy";

// The copy beside the store's file.
QString pathFor(const QString& storePath);

// Writes every row of db's records table, in the order of pos, to a new copy at path, which
// replaces the one there once whole, and gives its token. Nothing is written (and an old copy
// is removed) when the table has fewer than minRows rows, when a row does not hold packed
// fields with their checksum as written, or when the file cannot be written.
std::optional<QString> write(Sqlite::Database& db, const QString& path, std::int64_t minRows);

struct Row {
    std::string_view id;
    std::string_view type;
    std::string_view data; // packed fields; the checksum is sum's as the row kept it
    std::int64_t seq = 0;
    std::int64_t sum = 0;
};

// A copy mapped for good: records made from it read their fields in place, for as long as the
// program runs, also once moved out of the store that loaded them.
class Mapped
{
public:
    // The copy at path when it is the one named by token and whole; nullopt otherwise.
    static std::optional<Mapped> open(const QString& path, const QString& token);

    std::size_t size() const { return rows_; }
    // Each row's parts lie within the file (checked when opened).
    Row row(std::size_t i) const;
    // Once the records are made: the pages only the load read (the rows' ids and types) go
    // back to the system, and each page of fields once every record on it has read them
    // (BorrowedPages).
    void lend() const;

private:
    Mapped() = default;
    const char* base_ = nullptr;
    std::size_t bytes_ = 0;
    // Of each page, the bytes of fields on it.
    std::vector<std::uint32_t> live_;
    const char* entries_ = nullptr;
    const char* names_ = nullptr;
    const char* data_ = nullptr;
    std::size_t rows_ = 0;
};

} // namespace RecordsCopy
