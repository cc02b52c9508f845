#pragma once

// Loads the records of a table at start-up: rows are read in order on the calling thread and
// decoded from their JSON form in batches on the thread pool, then handed over in row order.
// Decoding is most of the start-up time, so it runs on every core; the calling thread only
// reads rows and takes the finished records.

#include "model/sync_record.h"
#include "services/store/sqlite.h"

#include <functional>
#include <memory>

namespace RecordLoader {

// rows yields (id, data) per row. Calls sink for every record in row order on the calling
// thread, and unreadable with the id and the reason for a row that cannot be decoded; the
// rows after it are still read. Gives the greatest field stamp of the records read (found on
// the decoding threads), empty without one.
FieldStamp load(Sqlite::Statement& rows, const std::function<void(std::unique_ptr<SyncRecord>)>& sink,
                const std::function<void(const QString& id, const QString& reason)>& unreadable);

// load for a table whose rowid is "pos", in the order of pos: the rows are read in ranges of
// pos, each by whichever thread takes it first, on read-only connections of their own to the
// file at path; the calling thread reads ranges on db as well, and hands the records over in
// order. The rows are read and decoded on every core, so that opening takes little longer
// than a plain read of the file.
FieldStamp loadTable(Sqlite::Database& db, const QString& path, const char* table,
                     const std::function<void(std::unique_ptr<SyncRecord>)>& sink,
                     const std::function<void(const QString& id, const QString& reason)>& unreadable);

// Gives the memory freed while loading back to the system: the rows' text and the parsers'
// scratch leave holes between the records that the allocator would otherwise keep resident.
void releaseFreedMemory();

} // namespace RecordLoader
