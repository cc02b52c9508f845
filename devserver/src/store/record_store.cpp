/*
 * Stores records, removals, re-stamp notes and patch outcomes in SQLite, and turns rows into
 * records or wire JSON. A row travels from a statement through rowOf, as views, to readStoredRow,
 * which builds a StoredRecord that owns its data. One sequence kept in the meta table orders all
 * changes: a caller takes a number with takeSeq, puts it in the record and saves, and readers then
 * ask for what lies above their cursor. The functions work on a lock the caller holds and open no
 * transaction, so steps that belong together need one around them.
 */
#include "store/record_store.h"

#include "http/answer_text.h"
#include "store/schema.h"

#include "model/json_members.h"

#include <bit>

#include <boost/json/parser.hpp>

namespace DevServer {

JsonObject StoredRecord::toJson() const&
{
    JsonObject out;
    out["id"] = std::string_view(id);
    out["type"] = std::string_view(type);
    if (seq != 0) out["seq"] = seq;
    out["f"] = fields;
    return out;
}

JsonObject StoredRecord::toJson() &&
{
    JsonObject out;
    out.reserve(4);
    out["id"] = std::string_view(id);
    out["type"] = std::string_view(type);
    if (seq != 0) out["seq"] = seq;
    out["f"] = std::move(fields);
    return out;
}

std::int64_t StoredRecord::fieldSeq(std::string_view key) const
{
    // The map has no transparent hash, so the lookup needs a real std::string.
    const auto found = fieldSeqs.find(std::string(key));
    return found == fieldSeqs.end() ? seq : found->second;
}

// The first pass only looks for an unchanged field; without one, as with no fields at all, the
// whole form goes out and has no "o". With since 10, field a at 12 and field b at 9, "f" holds a
// alone and "o" lists a and b.
JsonObject StoredRecord::changedAfter(std::int64_t since) &&
{
    bool whole = true;
    for (const auto& field : fields)
        if (fieldSeq(field.key()) <= since) {
            whole = false;
            break;
        }
    if (whole) return std::move(*this).toJson();
    JsonObject out;
    out.reserve(5);
    out["id"] = std::string_view(id);
    out["type"] = std::string_view(type);
    if (seq != 0) out["seq"] = seq;
    JsonArray order;
    order.reserve(fields.size());
    JsonObject sent;
    for (auto& field : fields) {
        // Unchanged keys are listed too, so a key absent from "o" is one the record no longer has.
        order.emplace_back(field.key());
        if (fieldSeq(field.key()) > since) sent[field.key()] = std::move(field.value());
    }
    out["f"] = std::move(sent);
    out["o"] = std::move(order);
    return out;
}

namespace {

// Reads one JSON text with a parser whose buffers are reused; null for text that is no JSON.
Json parsedWith(boost::json::parser& parser, std::string_view text)
{
    boost::system::error_code ec;
    // Needed before every text, also after one that failed to parse.
    parser.reset();
    parser.write(text.data(), text.size(), ec);
    if (ec) return nullptr;
    return parser.release();
}

// Damaged data does not fail the read: fields that are no JSON object leave the record without
// fields, and sequences that are missing or unreadable leave fieldSeqs empty, so that fieldSeq
// falls back to the record's seq.
StoredRecord readStoredRow(const StoredRow& row, boost::json::parser& parser)
{
    StoredRecord record;
    record.id = std::string(row.id);
    record.type = std::string(row.type);
    record.seq = row.seq;
    if (Json fields = parsedWith(parser, row.fields); fields.is_object()) record.fields = std::move(fields.as_object());
    if (!row.fieldSeqs) return record;
    // {"key": seq} as saved.
    const Json seqs = parsedWith(parser, *row.fieldSeqs);
    if (!seqs.is_object()) return record;
    for (const auto& entry : seqs.as_object())
        if (entry.value().is_int64()) record.fieldSeqs.emplace(std::string(entry.key()), entry.value().as_int64());
    return record;
}

// The row of a statement selecting id, type, seq, fields, field_seqs.
StoredRow rowOf(const Statement& stmt)
{
    // The views point into the statement's current row, so the StoredRow must be used or read
    // before the next step.
    StoredRow row{stmt.view(0), stmt.view(1), stmt.integer(2), stmt.view(3), std::nullopt};
    if (!stmt.isNull(4)) row.fieldSeqs = stmt.view(4);
    return row;
}

} // namespace

StoredRecord StoredRow::read() const
{
    boost::json::parser parser;
    return readStoredRow(*this, parser);
}

// Decides from the sequences alone, without parsing the fields; this matches changedAfter because
// save writes one number per field. With since 10 and seq 12, {"a": 12, "b": 9} gives false
// because of b.
bool StoredRow::changedWholeAfter(std::int64_t since) const
{
    if (seq <= since) return false;
    // Without numbers of their own all fields count as changed at seq, which is already known to
    // be after since.
    if (!fieldSeqs) return true;
    boost::json::parser parser;
    const Json seqs = parsedWith(parser, *fieldSeqs);
    if (!seqs.is_object()) return true;
    // A field without a readable number counts as changed with the record, as fieldSeq reads it.
    for (const auto& entry : seqs.as_object())
        if (entry.value().is_int64() && entry.value().as_int64() <= since) return false;
    return true;
}

namespace RecordStore {

namespace {

StoredRecord readRow(const Statement& stmt, boost::json::parser& parser)
{
    return readStoredRow(rowOf(stmt), parser);
}

// A stored field is an object with its value under "v"; the result is null when there is none, and
// otherwise points into the record, which must outlive it.
const Json* fieldValue(const StoredRecord& record, std::string_view key)
{
    return JsonMembers::map(record.fields, key).if_contains("v");
}

} // namespace

std::optional<StoredRecord> load(LockedDb& db, std::string_view id)
{
    auto stmt = db.prepare("SELECT id, type, seq, fields, field_seqs FROM records WHERE id = ?");
    stmt.bind(1, id);
    if (!stmt.step()) return std::nullopt;
    boost::json::parser parser;
    return readRow(stmt, parser);
}

// The row number is SQLite's rowid, not the text id. Numbers from LockedDb::recordRowsWritten can
// include rolled back rows, so finding nothing is an ordinary result.
std::optional<StoredRecord> loadRow(LockedDb& db, std::int64_t row)
{
    auto stmt = db.prepare("SELECT id, type, seq, fields, field_seqs FROM records WHERE rowid = ?");
    stmt.bind(1, row);
    if (!stmt.step()) return std::nullopt;
    boost::json::parser parser;
    return readRow(stmt, parser);
}

std::vector<StoredRecord> ofType(LockedDb& db, std::string_view type)
{
    auto stmt = db.prepare("SELECT id, type, seq, fields, field_seqs FROM records WHERE type = ? ORDER BY seq");
    stmt.bind(1, type);
    std::vector<StoredRecord> out;
    boost::json::parser parser;
    while (stmt.step()) out.push_back(readRow(stmt, parser));
    return out;
}

void save(LockedDb& db, const StoredRecord& record, std::string_view changedBy, std::int64_t atMillis)
{
    // Read before the write below replaces the fields it has to be compared with.
    const std::optional<StoredRecord> before = load(db, record.id);
    save(db, record, before ? &*before : nullptr, changedBy, atMillis);
}

// The caller sets record.seq beforehand, and before must be the row as it is stored now, or fields
// get wrong sequences. If a and b were stored at 5 and a save at 8 changes only b, field_seqs
// becomes {"a": 5, "b": 8}. Fields missing from the new record drop out of both texts.
void save(LockedDb& db, const StoredRecord& record, const StoredRecord* before, std::string_view changedBy,
          std::int64_t atMillis)
{
    JsonObject seqs;
    seqs.reserve(record.fields.size());
    for (const auto& field : record.fields) {
        std::int64_t fieldSeq = record.seq;
        if (before) {
            const auto* old = before->fields.if_contains(field.key());
            // For a row saved without field sequences this gives the old record's seq, so its
            // unchanged fields get a number of their own here.
            if (old && *old == field.value()) fieldSeq = before->fieldSeq(field.key());
        }
        seqs[field.key()] = fieldSeq;
    }
    // Serialised once, because the sum must be that of exactly the text stored.
    const std::string fields = JsonText::serializeStd(record.fields);
    // The upsert updates the row in place and keeps its rowid, where INSERT OR REPLACE would
    // delete and insert it again. Text and sum are set in one statement, so the records_fields_sum
    // trigger sees the new sum arrive with the new text and leaves it.
    db.prepare(R"(INSERT INTO records(id, type, seq, fields, changed_by, changed_at, field_seqs, fields_sum)
VALUES(?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(id) DO UPDATE SET type = excluded.type, seq = excluded.seq, fields = excluded.fields,
  changed_by = excluded.changed_by, changed_at = excluded.changed_at, field_seqs = excluded.field_seqs,
  fields_sum = excluded.fields_sum)")
        .bind(1, record.id)
        .bind(2, record.type)
        .bind(3, record.seq)
        .bind(4, fields)
        .bind(5, changedBy)
        .bind(6, atMillis)
        .bind(7, JsonText::serializeStd(seqs))
        .bind(8, std::bit_cast<std::int64_t>(AnswerText::textSum(fields)))
        .run();
    // An id saved again must leave this table, or removedBetween would report a record that
    // exists.
    db.prepare("DELETE FROM removed WHERE id = ?").bind(1, record.id).run();
}

std::int64_t currentSeq(LockedDb& db)
{
    const std::optional<std::string> text = readMeta(db, "seq");
    return text ? std::stoll(*text) : 0;
}

// With "42" stored this gives 43 and stores "43". A rollback of the caller's transaction takes the
// number back together with the rows that carry it.
std::int64_t takeSeq(LockedDb& db)
{
    const std::int64_t next = currentSeq(db) + 1;
    writeMeta(db, "seq", std::to_string(next));
    return next;
}

std::vector<StoredRecord> changedSince(LockedDb& db, std::int64_t since, std::size_t limit)
{
    auto stmt = db.prepare("SELECT id, type, seq, fields, field_seqs FROM records WHERE seq > ? ORDER BY seq LIMIT ?");
    stmt.bind(1, since).bind(2, static_cast<std::int64_t>(limit));
    std::vector<StoredRecord> out;
    boost::json::parser parser; // one for every row: its buffers are reused
    while (stmt.step()) out.push_back(readRow(stmt, parser));
    return out;
}

void visitChangedSince(LockedDb& db, std::int64_t since, std::size_t limit, FieldSeqs fieldSeqs,
                       const std::function<bool(const StoredRow&)>& visit)
{
    // SQLite integers are signed, so save keeps the bits of the unsigned sum and this turns them
    // back: a sum of 2^64 - 1 is stored as -1. NULL becomes 0, the mark for no sum.
    const auto writtenSum = [](const Statement& stmt, int column) {
        return stmt.isNull(column) ? 0 : std::bit_cast<std::uint64_t>(stmt.integer(column));
    };
    if (fieldSeqs == FieldSeqs::read) {
        auto stmt = db.prepare(
            "SELECT id, type, seq, fields, field_seqs, fields_sum FROM records WHERE seq > ? ORDER BY seq LIMIT ?");
        stmt.bind(1, since).bind(2, static_cast<std::int64_t>(limit));
        while (stmt.step()) {
            StoredRow row = rowOf(stmt);
            row.writtenSum = writtenSum(stmt, 5);
            if (!visit(row)) return;
        }
        return;
    }
    // Without field_seqs the sum moves from column 5 to column 4. Rows visited this way have no
    // fieldSeqs, so changedWholeAfter judges them by seq alone.
    auto stmt = db.prepare("SELECT id, type, seq, fields, fields_sum FROM records WHERE seq > ? ORDER BY seq LIMIT ?");
    stmt.bind(1, since).bind(2, static_cast<std::int64_t>(limit));
    while (stmt.step())
        if (!visit(StoredRow{stmt.view(0), stmt.view(1), stmt.integer(2), stmt.view(3), std::nullopt, writtenSum(stmt, 4)}))
            return;
}

// The lower bound is left out and the upper one included: since 10 and upTo 12 give removals 11
// and 12, so consecutive ranges neither overlap nor leave a gap.
std::vector<std::string> removedBetween(LockedDb& db, std::int64_t since, std::int64_t upTo)
{
    auto stmt = db.prepare("SELECT id FROM removed WHERE seq > ? AND seq <= ? ORDER BY seq");
    stmt.bind(1, since).bind(2, upTo);
    std::vector<std::string> out;
    while (stmt.step()) out.push_back(stmt.text(0));
    return out;
}

void remove(LockedDb& db, std::string_view id)
{
    db.prepare("DELETE FROM records WHERE id = ?").bind(1, id).run();
    // Must directly follow the DELETE, as the next write changes the count. An unknown id ends
    // here, using up no sequence and leaving no trace in removed.
    if (db.changes() == 0) return;
    // Otherwise a later record with the same id would inherit the old one's posted stamps.
    db.prepare("DELETE FROM restamps WHERE record_id = ?").bind(1, id).run();
    db.prepare("INSERT OR REPLACE INTO removed(id, seq) VALUES(?, ?)").bind(1, id).bind(2, takeSeq(db)).run();
}

std::int64_t lastSeqOfTypes(LockedDb& db, const std::vector<std::string>& types)
{
    std::int64_t last = 0;
    for (const std::string& type : types) {
        auto stmt = db.prepare("SELECT MAX(seq) FROM records WHERE type = ?");
        stmt.bind(1, type);
        // MAX over no rows still yields one row, holding NULL, so a type without records leaves
        // last as it was.
        if (stmt.step() && !stmt.isNull(0)) last = std::max(last, stmt.integer(0));
    }
    return last;
}

std::size_t countOfType(LockedDb& db, std::string_view type)
{
    auto stmt = db.prepare("SELECT COUNT(*) FROM records WHERE type = ?");
    stmt.bind(1, type);
    // COUNT yields one row even for an empty table, so there is no missing row to handle.
    stmt.step();
    return static_cast<std::size_t>(stmt.integer(0));
}

std::size_t count(LockedDb& db)
{
    auto stmt = db.prepare("SELECT COUNT(*) FROM records");
    stmt.step();
    return static_cast<std::size_t>(stmt.integer(0));
}

std::optional<std::string> postedStamp(LockedDb& db, std::string_view id, std::string_view field)
{
    auto stmt = db.prepare("SELECT posted_stamp FROM restamps WHERE record_id = ? AND field = ?");
    stmt.bind(1, id).bind(2, field);
    if (!stmt.step()) return std::nullopt;
    return stmt.text(0);
}

// There is one row per record and field: a second call replaces the stamp noted before.
void rememberPostedStamp(LockedDb& db, std::string_view id, std::string_view field, std::string_view stamp)
{
    db.prepare("INSERT OR REPLACE INTO restamps(record_id, field, posted_stamp) VALUES(?, ?, ?)")
        .bind(1, id)
        .bind(2, field)
        .bind(3, stamp)
        .run();
}

std::optional<JsonObject> patchOutcome(LockedDb& db, std::string_view userId, std::string_view device,
                                       std::string_view patchId)
{
    auto stmt = db.prepare("SELECT outcome FROM patch_outcomes WHERE user_id = ? AND device = ? AND patch_id = ?");
    stmt.bind(1, userId).bind(2, device).bind(3, patchId);
    if (!stmt.step()) return std::nullopt;
    std::optional<Json> outcome = JsonText::tryParse(stmt.text(0));
    // An outcome that cannot be read as an object is answered like one never stored.
    if (!outcome || !outcome->is_object()) return std::nullopt;
    return std::move(outcome->as_object());
}

void rememberPatchOutcome(LockedDb& db, std::string_view userId, std::string_view device, std::string_view patchId,
                          const JsonObject& outcome, std::int64_t atMillis)
{
    db.prepare("INSERT OR IGNORE INTO patch_outcomes(user_id, device, patch_id, outcome, at) VALUES(?, ?, ?, ?, ?)")
        .bind(1, userId)
        .bind(2, device)
        .bind(3, patchId)
        .bind(4, JsonText::serializeStd(outcome))
        .bind(5, atMillis)
        .run();
}

void trimPatchOutcomes(LockedDb& db, std::string_view userId, std::string_view device, std::size_t keep,
                       std::int64_t beforeMillis)
{
    // SQLite takes OFFSET only after a LIMIT, and -1 means no limit, so the inner query names
    // everything past the newest keep. With keep 2 and outcomes at 50, 40 and 30, the one at 30
    // goes; rowid settles equal times.
    db.prepare("DELETE FROM patch_outcomes WHERE rowid IN (SELECT rowid FROM patch_outcomes WHERE user_id = ?1 AND "
               "device = ?2 ORDER BY at DESC, rowid DESC LIMIT -1 OFFSET ?3)")
        .bind(1, userId)
        .bind(2, device)
        .bind(3, static_cast<std::int64_t>(keep))
        .run();
    // Not tied to the user or device: old outcomes of all devices go, even those among the newest
    // just kept.
    db.prepare("DELETE FROM patch_outcomes WHERE at < ?").bind(1, beforeMillis).run();
}

std::size_t patchOutcomeCount(LockedDb& db)
{
    auto stmt = db.prepare("SELECT COUNT(*) FROM patch_outcomes");
    stmt.step();
    return static_cast<std::size_t>(stmt.integer(0));
}

// Only explicit flags shut a user out: "_deleted" true or "active" false. A flag that is absent or
// not a boolean leaves the user active.
bool isActiveUser(LockedDb& db, std::string_view userId)
{
    const std::optional<StoredRecord> record = load(db, userId);
    if (!record || record->type != "user") return false;
    const Json* deleted = fieldValue(*record, "_deleted");
    if (deleted && deleted->is_bool() && deleted->as_bool()) return false;
    const Json* active = fieldValue(*record, "active");
    return !(active && active->is_bool() && !active->as_bool());
}

} // namespace RecordStore
} // namespace DevServer
