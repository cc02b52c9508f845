/*
 * Writes audit events as rows of one table and reads them back in pages, newest first. Adding an
 * event resolves its device, address, login and person's name through other tables and stores the
 * results as plain text, so that reading needs the activity table alone. The growing seq number is
 * both the order and the cursor: a caller passes the lowest seq it has seen as "before" to get the
 * next older page.
 */
#include "store/activity_log.h"

#include "http/server_clock.h"

#include "model/json_members.h"

#include <sstream>

namespace DevServer::ActivityLog {

namespace {

// Each name part sits in an object under "v": firstName {"v":"Ada"} and lastName {"v":"Berg"} give
// "Ada Berg". An empty id, an unknown person or fields that are not a JSON object give an empty
// name instead of an error.
std::string activityLogNameOf(LockedDb& db, const std::string& userId)
{
    if (userId.empty()) return {};
    auto stmt = db.prepare("SELECT fields FROM records WHERE id = ? AND type = 'user'");
    stmt.bind(1, userId);
    if (!stmt.step()) return {};
    const std::optional<Json> fields = JsonText::tryParse(stmt.view(0));
    if (!fields || !fields->is_object()) return {};
    auto part = [&](const char* key) { return JsonMembers::stdStringOr(JsonMembers::map(fields->as_object(), key), "v"); };
    std::string name = part("firstName");
    const std::string last = part("lastName");
    if (!name.empty() && !last.empty()) name += ' ';
    return name + last;
}

std::string activityLogLoginOf(LockedDb& db, const std::string& userId)
{
    auto stmt = db.prepare("SELECT username FROM accounts WHERE user_id = ?");
    stmt.bind(1, userId);
    return stmt.step() ? stmt.text(0) : std::string();
}

// A LIKE pattern that finds the text as typed: its own % and _ do not match anything.
std::string activityLogLikePattern(const std::string& text)
{
    // The text 50% becomes %50\%%. The backslash is escaped too, as it is the ESCAPE character in
    // the query of page.
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

} // namespace

// AUTOINCREMENT does not hand out a number again, even after rows are deleted, which the cursor of
// page relies on. IF NOT EXISTS leaves a table already there as it is, so a column added here does
// not reach an existing database.
void createSchema(LockedDb& db)
{
    db.exec(R"(
CREATE TABLE IF NOT EXISTS activity(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  day TEXT NOT NULL,
  kind TEXT NOT NULL,
  user_id TEXT NOT NULL,
  user_name TEXT NOT NULL,
  username TEXT NOT NULL,
  text TEXT NOT NULL,
  details TEXT NOT NULL,
  device TEXT NOT NULL,
  ip TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS activity_by_user ON activity(user_id, seq);
)");
}

void add(LockedDb& db, const ActivityEvent& event)
{
    std::string device = event.device;
    std::string ip = event.ip;
    // The session only fills what the event left empty; with no such session the fields stay
    // empty.
    if (!event.sessionId.empty()) {
        auto stmt = db.prepare("SELECT device, ip FROM sessions WHERE id = ?");
        stmt.bind(1, event.sessionId);
        if (stmt.step()) {
            if (device.empty()) device = stmt.text(0);
            if (ip.empty()) ip = stmt.text(1);
        }
    }
    JsonArray details;
    for (const std::string& line : event.details) details.emplace_back(std::string_view(line));
    const std::string username = event.username.empty() ? activityLogLoginOf(db, event.userId) : event.username;
    // The day is the first ten characters of the ISO time, so comparing it as text orders it by
    // date.
    db.prepare(R"(INSERT INTO activity(at, day, kind, user_id, user_name, username, text, details, device, ip)
VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?))")
        .bind(1, event.at)
        .bind(2, isoTime(event.at).substr(0, 10))
        .bind(3, event.kind)
        .bind(4, event.userId)
        .bind(5, activityLogNameOf(db, event.userId))
        .bind(6, username)
        .bind(7, event.text)
        .bind(8, JsonText::serializeStd(details))
        .bind(9, device)
        .bind(10, ip)
        .run();
}

JsonObject page(LockedDb& db, const ActivityQuery& query)
{
    // One statement with every filter optional, so that all values stay bound parameters.
    std::ostringstream kinds;
    for (std::size_t i = 0; i < query.kinds.size(); ++i) kinds << (i ? "," : "") << query.kinds[i];
    // Commas on both sides make instr match whole kinds: ",sign-in," is not found in
    // ",sign-in-failed,".
    const std::string kindList = query.kinds.empty() ? std::string() : "," + kinds.str() + ",";
    const std::string like = query.text ? activityLogLikePattern(*query.text) : std::string();
    // An empty string switches a filter off. A search text that is present but empty becomes %%,
    // which matches every row.
    auto bindFilters = [&](Statement& stmt) {
        stmt.bind(1, query.userId.value_or(""));
        stmt.bind(2, kindList);
        stmt.bind(3, query.fromDay.value_or(""));
        stmt.bind(4, query.toDay.value_or(""));
        stmt.bind(5, like);
    };
    static const char* const where = R"( WHERE (?1 = '' OR user_id = ?1)
  AND (?2 = '' OR instr(?2, ',' || kind || ',') > 0)
  AND (?3 = '' OR day >= ?3) AND (?4 = '' OR day <= ?4)
  AND (?5 = '' OR text LIKE ?5 ESCAPE '\' OR user_name LIKE ?5 ESCAPE '\' OR username LIKE ?5 ESCAPE '\'
       OR device LIKE ?5 ESCAPE '\' OR details LIKE ?5 ESCAPE '\'))";
    JsonObject answer;
    {
        // Counts the whole log, whatever the filters are.
        auto total = db.prepare("SELECT COUNT(*) FROM activity");
        answer["total"] = total.step() ? total.integer(0) : 0;
    }
    // A cursor of 0 means none, as seq starts at 1.
    static const std::string sql = std::string("SELECT seq, at, kind, user_id, user_name, username, text, details, device, ip "
                                               "FROM activity") + where + " AND (?6 = 0 OR seq < ?6) ORDER BY seq DESC LIMIT ?7";
    auto stmt = db.prepare(sql.c_str());
    bindFilters(stmt);
    stmt.bind(6, query.before.value_or(0));
    // One row beyond the limit is asked for: with a limit of 200, a 201st row sets "more" and is
    // not returned.
    stmt.bind(7, static_cast<std::int64_t>(query.limit) + 1);
    JsonArray events;
    bool more = false;
    while (stmt.step()) {
        if (static_cast<int>(events.size()) == query.limit) {
            more = true;
            break;
        }
        JsonObject e;
        e["seq"] = stmt.integer(0);
        e["at"] = isoTime(stmt.integer(1));
        e["kind"] = stmt.text(2);
        if (!stmt.view(3).empty()) e["userId"] = stmt.text(3);
        if (!stmt.view(4).empty()) e["userName"] = stmt.text(4);
        if (!stmt.view(5).empty()) e["username"] = stmt.text(5);
        e["text"] = stmt.text(6);
        const std::optional<Json> details = JsonText::tryParse(stmt.view(7));
        // Details that do not parse as an array read as an empty list, so one bad row does not
        // fail the page.
        e["details"] = details && details->is_array() ? *details : Json(JsonArray());
        if (!stmt.view(8).empty()) e["device"] = stmt.text(8);
        if (!stmt.view(9).empty()) e["ip"] = stmt.text(9);
        events.push_back(std::move(e));
    }
    answer["events"] = std::move(events);
    answer["more"] = more;
    return answer;
}

} // namespace DevServer::ActivityLog
