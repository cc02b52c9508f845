#pragma once

// What a signed-in user is served of each stored record: one rule per record type with a
// restricted audience or private fields, deciding with the same rule functions of the core
// that the screens use. A type without a rule is served whole to every signed-in user.
//
// The decision is made per record (decide), so that any path that serves stored records can
// call it on each one: serve it whole, serve it without some fields, or leave it out.
//
// Each rule names the fields it reads, and whether it reads the record's id, and it is only
// ever shown those (and the type): a record is judged the same whether it was read whole or
// only its named fields were taken from its stored text, and a field (or id) a rule reads
// without naming it reads as absent on every path, its tests included. A rule that does not
// read the id (or reads only the part of it it says) judges records with the same named fields
// (and part) alike, so a server may judge such a set once.

#include "model/person.h"
#include "model/record_lookup.h"
#include "model/sync_record.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace DevServer {

struct ReadRequest {
    const SyncRecord& record;
    const QString& readerId;
    // The person of the reader's "user" record, when there is one.
    const std::optional<Person>& reader;
    const RecordLookup& lookup;
    // The server's time; the real clock when not given.
    std::optional<QDateTime> now = std::nullopt;
};

// What one reader gets of one record.
struct ReadDecision {
    bool served = true;
    // The keys of a served record that are left out of it.
    QStringList withheld{};
    // Fields served with another value than the stored one, under the stored stamp: a value
    // with a part of it withheld (a skill without its files).
    std::vector<std::pair<QString, Json>> replaced{};

    static ReadDecision whole() { return {}; }
    static ReadDecision none() { return {false, {}, {}}; }
    static ReadDecision without(QStringList keys, std::vector<std::pair<QString, Json>> replaced = {})
    {
        return {true, std::move(keys), std::move(replaced)};
    }
    bool servesWhole() const { return served && withheld.isEmpty() && replaced.empty(); }
    bool operator==(const ReadDecision&) const = default;
};

using ReadRule = std::function<ReadDecision(const ReadRequest&)>;
// Whether the reader is served every record of a type whole, whatever the record holds.
using SeesEvery = bool (*)(const std::optional<Person>& reader);

// The fields a rule reads: these keys, and the keys alsoKeys admits; with id, the record's id
// and sequence. A rule that reads of the id only what idPart gives (UTF-8 in, a part of it out)
// judges records with the same named fields and the same part alike, as one that reads no id.
struct ReadFields {
    QStringList keys{};
    bool (*alsoKeys)(QStringView key) = nullptr;
    bool id = false;
    std::string_view (*idPart)(std::string_view id) = nullptr;

    bool names(QStringView key) const { return keys.contains(key) || (alsoKeys && alsoKeys(key)); }
    // The same for a key given as UTF-8.
    bool namesUtf8(std::string_view key) const;
};

class ReadFilters {
public:
    // What a rule may leave out: whole records (their audience) or some of their fields.
    enum class Withholds { records, fields };

    // The rules of this server.
    static const ReadFilters& standard();

    // One rule per type; a second one for the same type is a fault (std::logic_error). A rule
    // with seesEvery names the readers it serves every record whole, so that a server may leave
    // their records unjudged; it must agree with the rule.
    void add(const QString& type, Withholds withholds, ReadFields reads, ReadRule rule, SeesEvery seesEvery = nullptr);
    // A rule that serves a record whole to those the predicate admits, and not at all to others.
    void addAudience(const QString& type, ReadFields reads, std::function<bool(const ReadRequest&)> admits,
                     SeesEvery seesEvery = nullptr);

    // Whether records of the type need a decision at all.
    bool decides(const QString& type) const { return rows_.contains(type); }
    // Whether the type's rule may leave whole records out: such a record may be new to a device
    // whatever its sequence says, so it always goes whole.
    bool withholdsRecords(const QString& type) const;
    // The fields the type's rule reads; nullptr for a type without a rule.
    const ReadFields* reads(const QString& type) const;
    // Whether the reader is served every record of the type whole: true for a type without a rule.
    bool seesEvery(const QString& type, const std::optional<Person>& reader) const;

    // Judges the record with only the fields its rule names.
    ReadDecision decide(const ReadRequest& request) const;
    // The rule shown the record as it is given: one already cut down to what the rule reads
    // (the same as decide, without the copy), or shown every field, for checking that a rule
    // names every field its decision depends on.
    ReadDecision decideSeeingAll(const ReadRequest& request) const;

private:
    struct Row {
        Withholds withholds;
        ReadFields reads;
        ReadRule rule;
        SeesEvery seesEvery;
    };
    QHash<QString, Row> rows_;
};

} // namespace DevServer
