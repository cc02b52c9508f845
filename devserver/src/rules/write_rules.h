#pragma once

// Who may write a posted record: one complete rule per record type, each deciding with the same
// rule functions of the core that the screens use. The rules of an area are registered in its
// own file (write_rules_<area>.cpp, listed in write_rule_areas.h), and docs/server-api.md
// says each of them. A type without a rule is refused: the server takes only what it knows.

#include "model/person.h"
#include "model/record_lookup.h"
#include "model/sync_record.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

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

    // One rule per type: a second one for the same type is a fault (std::logic_error), so
    // that no rule depends on the order in which the areas register theirs.
    void add(const QString& type, WriteRule rule);
    bool has(const QString& type) const { return rows_.contains(type); }

    // The refusal of the request by its type's rule; a type without one is refused. A rule is
    // shown a removed record as it was before its removal.
    QString refusal(const WriteRequest& request) const;
    // The same for a posted patch and the record stored under its id (nullptr: none): the
    // record the patch would make is the stored one with the patch merged in.
    QString refusal(const SyncRecord& patch, const SyncRecord* stored, const QString& writerId,
                    const std::optional<Person>& writer, const RecordLookup& lookup, const QDateTime& now) const;

private:
    QHash<QString, WriteRule> rows_;
};

} // namespace DevServer
