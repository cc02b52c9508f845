#pragma once

// Who may write a posted record: one rule per record type, each deciding with the same rule
// functions of the core that the screens use. Every feature that writes records adds its row
// to standard() and its rule to docs/server-api.md. A type without a row may be written by
// every signed-in user.

#include "model/person.h"
#include "model/record_lookup.h"
#include "model/sync_record.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace DevServer {

struct WriteRequest {
    // The record as stored before this post; nullptr for a new record.
    const SyncRecord* stored;
    // The posted fields.
    const SyncRecord& patch;
    // The record as it would be stored: the stored one with the posted fields merged in.
    const SyncRecord& merged;
    // The signed-in user's id, and the person of that "user" record, when there is one.
    const QString& writerId;
    const std::optional<Person>& writer;
    // The stored records, for rules that look at others (a tasking's duty).
    const RecordLookup& lookup;
    QDateTime now;
};

// Why the write is refused, in words for the user; empty when it may be stored.
using WriteRule = std::function<QString(const WriteRequest&)>;

class WriteRules {
public:
    // The rules of this server.
    static const WriteRules& standard();

    void add(const QString& type, WriteRule rule);
    bool has(const QString& type) const { return rows_.contains(type); }
    // The row of the type, none when it has none: for a row that adds to an earlier one.
    WriteRule row(const QString& type) const { return rows_.value(type); }
    QString refusal(const WriteRequest& request) const;

private:
    QHash<QString, WriteRule> rows_;
};

} // namespace DevServer
