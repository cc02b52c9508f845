#pragma once

// The audit log of the server: who did what and when, kept in the database with no automatic
// deletion. Every accepted write of a record is one "change" event; sign-ins, sign-outs and the
// administration calls add theirs. Passwords, codes and tokens are never written here.

#include "store/database.h"
#include "util/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DevServer {

struct ActivityEvent {
    std::int64_t at = 0;
    // "sign-in", "sign-in-failed", "sign-out", "change", "action" or "opened".
    std::string kind;
    std::string userId;
    std::string text;
    std::vector<std::string> details{};
    // The session the event came from, for its device and address; empty when none.
    std::string sessionId{};
    // The login name typed, for events of no known person (a failed sign-in).
    std::string username{};
    std::string device{};
    std::string ip{};
};

struct ActivityQuery {
    std::optional<std::string> userId{};
    std::vector<std::string> kinds{};
    // Days as "yyyy-mm-dd", both inclusive, compared with the UTC day of the event.
    std::optional<std::string> fromDay{};
    std::optional<std::string> toDay{};
    std::optional<std::string> text{};
    std::optional<std::int64_t> before{};
    int limit = 200;
};

namespace ActivityLog {

void createSchema(LockedDb& db);
// Adds the event inside the caller's transaction; the person's name and login are looked up
// now, so the log keeps them after the person changes.
void add(LockedDb& db, const ActivityEvent& event);
// The newest events that match, older than the cursor: {"events", "more", "total"}.
JsonObject page(LockedDb& db, const ActivityQuery& query);

} // namespace ActivityLog
} // namespace DevServer
