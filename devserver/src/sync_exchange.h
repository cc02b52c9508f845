#pragma once

// POST /api/sync: merges a device's outbox into the stored records field by field and
// answers what the device must apply (see docs/server-api.md).

#include "accounts.h"
#include "database.h"
#include "long_polls.h"
#include "server_clock.h"
#include "util/json.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class HlcClock;
class Person;
class RecordLookup;
class SyncRecord;

namespace DevServer {

struct StoredRecord;

struct SyncLimits {
    std::size_t maxRecords;
    std::size_t maxAnswer;
    std::int64_t maxClockLeadMillis;
};

class ReadFilters;
class WriteRules;

class SyncExchange {
public:
    // Posted records are checked against the write rules; answered records pass the read filters.
    SyncExchange(Database& db, ServerClock& clock, CommsChannel& comms, SyncLimits limits,
                 const WriteRules& writeRules, const ReadFilters& readFilters);
    ~SyncExchange();

    // The answer to one post; throws HttpError 400 for a malformed request, which changes nothing.
    JsonObject run(const JsonObject& request, const Caller& caller);

    // The server's own stamp clock; only used with the database lock held.
    HlcClock& stamps() { return *stamps_; }

private:
    bool visibleTo(const StoredRecord& record, const QString& userId, const std::optional<Person>& reader,
                   const RecordLookup& lookup) const;
    // Gives fresh server stamps to fields stamped too far ahead; the keys it touched.
    QStringList restamp(LockedDb& db, SyncRecord& patch, std::int64_t now);

    Database& db_;
    ServerClock& clock_;
    CommsChannel& comms_;
    SyncLimits limits_;
    const WriteRules& writeRules_;
    const ReadFilters& readFilters_;
    std::unique_ptr<HlcClock> stamps_;
};

} // namespace DevServer
