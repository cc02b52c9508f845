#pragma once

// The shared records as the server keeps them: one row per record, its fields as the JSON
// object of the wire form ("f"), numbered by the server sequence of its last change; each
// field also keeps the sequence of its own last change, so that an answer can carry only the
// fields changed since a device's cursor.

#include "store/database.h"
#include "util/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace DevServer {

struct StoredRecord {
    std::string id;
    std::string type;
    std::int64_t seq = 0;
    JsonObject fields;
    // The sequence of each field's last change; a field without one counts as changed at seq.
    std::unordered_map<std::string, std::int64_t> fieldSeqs;

    std::int64_t fieldSeq(std::string_view key) const;
    // The wire form with only the fields changed after since, and "o": every key in the
    // stored order; the whole form when every field changed after since.
    JsonObject changedAfter(std::int64_t since) &&;

    // The wire form: "id", "type", "seq" (when not 0), "f".
    JsonObject toJson() const&;
    // The same, with the fields moved out instead of copied.
    JsonObject toJson() &&;
};

// A stored record as its row holds it, the text of its fields unread: serving a record that
// goes out as it is stored needs no more. Valid while the row is visited.
struct StoredRow {
    std::string_view id;
    std::string_view type;
    std::int64_t seq = 0;
    // The JSON text of the fields ("f"), as saved.
    std::string_view fields;
    // The saved field sequences ({"key": seq}); none for data from before they were kept.
    std::optional<std::string_view> fieldSeqs;
    // The AnswerText::textSum of the fields as the store wrote them, which is JSON; 0 where none
    // was kept (data from before, a text changed without its sum, or when not read).
    std::uint64_t writtenSum = 0;

    // The record read from the row.
    StoredRecord read() const;
    // Whether every field changed after since, so that changedAfter(since) is the whole record.
    bool changedWholeAfter(std::int64_t since) const;
};

namespace RecordStore {

std::optional<StoredRecord> load(LockedDb& db, std::string_view id);
// The record in a row of the records table, by the row's number; none when the row is gone.
std::optional<StoredRecord> loadRow(LockedDb& db, std::int64_t row);
// Every record of the type, in sequence order.
std::vector<StoredRecord> ofType(LockedDb& db, std::string_view type);
// Inserts or replaces the record; changedBy is the signed-in user whose request changed it.
// A field whose value and stamp are those already stored keeps its sequence; every other
// field takes the record's.
void save(LockedDb& db, const StoredRecord& record, std::string_view changedBy, std::int64_t atMillis);
// The same, for a caller that has just read the stored record (before: nullptr when there is
// none), so it is not read again.
void save(LockedDb& db, const StoredRecord& record, const StoredRecord* before, std::string_view changedBy,
          std::int64_t atMillis);

std::int64_t currentSeq(LockedDb& db);
// Takes the next sequence number (inside the caller's transaction).
std::int64_t takeSeq(LockedDb& db);

// Records with a sequence after since, in sequence order, at most limit of them.
std::vector<StoredRecord> changedSince(LockedDb& db, std::int64_t since, std::size_t limit);
// The same rows unread, one at a time, until visit answers false; visit may read other
// records meanwhile. The field sequences are read only when asked for: an answer of whole
// records does not need them.
enum class FieldSeqs { skipped, read };
void visitChangedSince(LockedDb& db, std::int64_t since, std::size_t limit, FieldSeqs fieldSeqs,
                       const std::function<bool(const StoredRow&)>& visit);
// Ids of records removed on the server after since and up to upTo.
std::vector<std::string> removedBetween(LockedDb& db, std::int64_t since, std::int64_t upTo);
// Removes a record on the server; devices are told through "reset".
void remove(LockedDb& db, std::string_view id);

// The greatest sequence of any record of the given types (0 when none).
std::int64_t lastSeqOfTypes(LockedDb& db, const std::vector<std::string>& types);
std::size_t countOfType(LockedDb& db, std::string_view type);
std::size_t count(LockedDb& db);

// The stamp a device first posted for a field the server re-stamped.
std::optional<std::string> postedStamp(LockedDb& db, std::string_view id, std::string_view field);
void rememberPostedStamp(LockedDb& db, std::string_view id, std::string_view field, std::string_view stamp);

// What the server answered for one posted patch, by signed-in user, device and patch id.
std::optional<JsonObject> patchOutcome(LockedDb& db, std::string_view userId, std::string_view device,
                                       std::string_view patchId);
// The first outcome of a patch stays: a later one for the same id is not kept.
void rememberPatchOutcome(LockedDb& db, std::string_view userId, std::string_view device, std::string_view patchId,
                          const JsonObject& outcome, std::int64_t atMillis);
// Keeps the newest keep outcomes of the device and forgets every outcome from before the time.
void trimPatchOutcomes(LockedDb& db, std::string_view userId, std::string_view device, std::size_t keep,
                       std::int64_t beforeMillis);
std::size_t patchOutcomeCount(LockedDb& db);

// Whether the "user" record of that id allows signing in: present, not deleted, not inactive.
bool isActiveUser(LockedDb& db, std::string_view userId);

} // namespace RecordStore
} // namespace DevServer
