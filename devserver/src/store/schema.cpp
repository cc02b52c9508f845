/*
 * Creates the tables, brings existing data up to the current columns, and reads and writes the
 * named values in meta. createSchema can run on new and existing data alike, since each step first
 * checks whether its work is already done. Its order matters: tables come first, then added
 * columns, then the check of the sums, which reads one of those columns, and last the starting
 * values in meta. The record store relies on the outcome, above all on the "seq" value and on sums
 * that match their texts.
 */
#include "store/schema.h"

#include "http/answer_text.h"
#include "store/secrets.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace DevServer {

namespace {

// A kept sum is trusted without reading the text, so any change of the text that does not
// bring its own sum (a hand edit, a tool) clears it. Sums kept before this held are checked once.
void keepFieldsSumsTrue(LockedDb& db)
{
    // The trigger doubles as the mark that the old sums were checked. It is created in the
    // transaction that clears the wrong ones, so an interrupted run leaves neither and the next
    // start does both again.
    auto exists = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'records_fields_sum'");
    if (exists.step() && exists.integer(0) > 0) return;
    Transaction tx(db);
    // Collected first and cleared afterwards, so that the table is not changed while the query
    // walks it.
    std::vector<std::int64_t> stale;
    auto rows = db.prepare("SELECT rowid, fields, fields_sum FROM records WHERE fields_sum IS NOT NULL");
    while (rows.step())
        if (std::bit_cast<std::uint64_t>(rows.integer(2)) != AnswerText::textSum(rows.view(1)))
            stale.push_back(rows.integer(0));
    for (const std::int64_t rowid : stale)
        db.prepare("UPDATE records SET fields_sum = NULL WHERE rowid = ?").bind(1, rowid).run();
    // IS and IS NOT also compare NULLs. A new text with the sum left at 5 gets NULL; a save that
    // brings a new sum is left alone. Should a new text happen to have the old sum, it is cleared
    // too, which only costs reading the text. The trigger's own UPDATE does not touch fields, so
    // it does not set itself off.
    db.exec(R"(
CREATE TRIGGER records_fields_sum AFTER UPDATE OF fields ON records
WHEN NEW.fields IS NOT OLD.fields AND NEW.fields_sum IS OLD.fields_sum
BEGIN UPDATE records SET fields_sum = NULL WHERE rowid = NEW.rowid; END;
)");
    tx.commit();
}

} // namespace

void createSchema(LockedDb& db)
{
    // IF NOT EXISTS leaves a table that is already there as it is, whatever its columns, so a
    // column added to records here also needs an ALTER TABLE step below.
    db.exec(R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS records(
  id TEXT PRIMARY KEY,
  type TEXT NOT NULL,
  seq INTEGER NOT NULL,
  fields TEXT NOT NULL,
  changed_by TEXT,
  changed_at INTEGER NOT NULL,
  field_seqs TEXT,
  fields_sum INTEGER);
CREATE INDEX IF NOT EXISTS records_by_seq ON records(seq);
CREATE INDEX IF NOT EXISTS records_by_type ON records(type);
CREATE TABLE IF NOT EXISTS removed(id TEXT PRIMARY KEY, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS removed_by_seq ON removed(seq);
CREATE TABLE IF NOT EXISTS restamps(
  record_id TEXT NOT NULL,
  field TEXT NOT NULL,
  posted_stamp TEXT NOT NULL,
  PRIMARY KEY(record_id, field));
CREATE TABLE IF NOT EXISTS patch_outcomes(
  user_id TEXT NOT NULL,
  device TEXT NOT NULL,
  patch_id TEXT NOT NULL,
  outcome TEXT NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY(user_id, device, patch_id));
CREATE INDEX IF NOT EXISTS patch_outcomes_by_age ON patch_outcomes(at);
CREATE TABLE IF NOT EXISTS blobs(
  id TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  data BLOB NOT NULL,
  uploaded_by TEXT NOT NULL,
  uploaded_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
  user_id TEXT PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT COLLATE NOCASE,
  password_hash TEXT,
  must_change INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions(
  id TEXT PRIMARY KEY,
  token_hash BLOB NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES accounts(user_id) ON DELETE CASCADE,
  device TEXT NOT NULL,
  ip TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  last_seen INTEGER NOT NULL,
  by_code INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id);
CREATE TABLE IF NOT EXISTS signin_codes(
  code_hash BLOB PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES accounts(user_id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS booking_manifests(
  flight_id TEXT PRIMARY KEY,
  passengers TEXT NOT NULL,
  documents TEXT NOT NULL);
)");
    // Data from before fields kept their own sequence: every field counts as changed with its record.
    auto hasFieldSeqs = db.prepare("SELECT COUNT(*) FROM pragma_table_info('records') WHERE name = 'field_seqs'");
    // ADD COLUMN fails on a column that exists, hence the check first. Existing rows get NULL,
    // which readers take as no field sequences.
    if (hasFieldSeqs.step() && hasFieldSeqs.integer(0) == 0) db.exec("ALTER TABLE records ADD COLUMN field_seqs TEXT");
    // Data from before the server kept the checksum of the fields it wrote: their texts are read.
    auto hasFieldsSum = db.prepare("SELECT COUNT(*) FROM pragma_table_info('records') WHERE name = 'fields_sum'");
    if (hasFieldsSum.step() && hasFieldsSum.integer(0) == 0) db.exec("ALTER TABLE records ADD COLUMN fields_sum INTEGER");
    // Needs the fields_sum column, so it has to come after the step that adds it.
    keepFieldsSumsTrue(db);
    // Written only when absent, so the id stays the same for as long as the data does.
    if (!readMeta(db, "dataId")) writeMeta(db, "dataId", Secrets::newId());
    // Makes the first takeSeq give 1. Overwriting an existing value would hand out numbers again
    // that records already carry, and readers with a later cursor would miss those changes.
    if (!readMeta(db, "seq")) writeMeta(db, "seq", "0");
}

// None means the key was never written; an empty value comes back as an empty string.
std::optional<std::string> readMeta(LockedDb& db, std::string_view key)
{
    auto stmt = db.prepare("SELECT value FROM meta WHERE key = ?");
    stmt.bind(1, key);
    if (!stmt.step()) return std::nullopt;
    return stmt.text(0);
}

void writeMeta(LockedDb& db, std::string_view key, std::string_view value)
{
    db.prepare("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
}

} // namespace DevServer
