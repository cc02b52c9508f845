#pragma once

// Loads the records of a table at start-up: rows are read and checked (or, in the older JSON
// form, decoded) in batches on the thread pool, then handed over in row order.

#include "model/sync_record.h"
#include "services/store/sqlite.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace RecordsCopy {
class Mapped;
}

namespace RecordLoader {

// How a row held its record: the fields in the packed form (PackedFields, a BLOB with the
// type, seq and the bytes' checksum beside it in their columns), the packed form without the
// checksum, as the version before wrote it, or the record's JSON text, as older versions
// stored every record.
enum class Form { packed, unsummed, text };

using Sink = std::function<void(std::unique_ptr<SyncRecord>, Form)>;
using Unreadable = std::function<void(const QString& id, const QString& reason)>;
// Told of each record a few records before the sink gets it, so that the sink's memory for it
// can be fetched while the records before it are handed over: of every record the sink gets,
// in the same order, each before its hand-over.
using Ahead = std::function<void(const SyncRecord&)>;

// rows yields (id, data) or (id, data, type, seq, sum) per row. Calls sink for every record in
// row order on the calling thread, and unreadable with the id and the reason for a row that
// cannot be decoded; the rows after it are still read. A packed row is only checked, against
// its checksum where it has one, else read through: its record reads its fields when first
// used. A text row is decoded, and with pack its record then holds the packed form too (so that
// the row can be written again packed). With findLatest, every packed row is read through as
// well, and the greatest field stamp of the records read (found on the decoding threads) is
// given, empty without one; without, an empty stamp.
FieldStamp load(Sqlite::Statement& rows, const Sink& sink, const Unreadable& unreadable, bool pack,
                bool findLatest = true);

// load, with pack, for a table whose rowid is "pos", in the order of pos: the rows are read in
// ranges of pos, each by whichever thread takes it first, on read-only connections of their
// own to the file at path; the calling thread reads ranges on db as well, and hands the
// records over in order. Opening takes little longer than a plain read of the file. ahead,
// when given, is told of the records before the sink gets them.
FieldStamp loadTable(Sqlite::Database& db, const QString& path, const char* table, const Sink& sink,
                     const Unreadable& unreadable, bool findLatest, const Ahead& ahead = {});

// loadTable from a copy of the table (RecordsCopy): its rows, each checked against its checksum,
// become records that read their fields in the copy's mapped pages. A row that fails the check
// goes to unreadable, as from the table.
FieldStamp loadCopy(const RecordsCopy::Mapped& copy, const Sink& sink, const Unreadable& unreadable, const Ahead& ahead = {});

// Gives the memory freed while loading back to the system: the rows' text and the parsers'
// scratch leave holes between the records that the allocator would otherwise keep resident.
void releaseFreedMemory();

// Blocks of this size and more come straight from the system and go back to it when freed.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(4) << 20;

// Fixes that bound for the whole process. Left to itself, the allocator raises it to the largest
// block freed so far, and a synchronisation's answers (a few MiB each, read on the work threads)
// then settle in those threads' heaps, where the records made meanwhile keep the pages
// resident long after the answers are gone. The program's services call it first, before the store loads.
void keepLargeBlocksApart();

} // namespace RecordLoader
