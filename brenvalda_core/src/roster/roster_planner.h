#pragma once

#include "model/entity.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/roster.h"
#include "model/shift.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One shift proposed by the server's planner.
struct DraftEntry {
    QString activityId;
    QString date;
    Shift shift = Shift::day;
    QStringList people;
    // Slot to person, in stored order.
    QList<TeamMember> team;
    std::optional<QString> phone;

    // From an entry key without its "e." prefix (activity id "|" date "|" shift text) and
    // its value. nullopt unless the key has exactly three parts and the value is a map whose
    // "people" (when present) is a list, "team" a map and "phone" a text.
    static std::optional<DraftEntry> parse(const QString& key, const Json& value);
    // The roster record the entry would fill: Ids::roster(activity, date, shift key).
    QString rosterId() const;

    bool operator==(const DraftEntry&) const = default;
};

// The planner's current draft (record type "rosterDraft", id "rosterDraft:current"), written
// by the company server and reviewed shift by shift.
class RosterDraft : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("rosterDraft");
    static inline const QString currentId = QStringLiteral("rosterDraft:current");

    // The draft under review: nullopt when the record is missing, deleted, of another type or
    // has no entry.
    static std::optional<RosterDraft> current(const RecordLookup& lookup);

    // "e." + activity id + "|" + date + "|" + shift key.
    static QString entryKey(const QString& activityId, const QString& date, Shift shift);

    QString from() const { return text("from"); }
    QString to() const { return text("to"); }
    // Every entry that parses, by date, then activity id.
    QList<DraftEntry> entries() const;
    // Whether entries() would give any: stops at the first entry that parses.
    bool hasEntries() const;
    std::optional<DraftEntry> entry(const QString& activityId, const QString& date, Shift shift) const;
    // The positions the planner left unfilled.
    QStringList gaps() const { return record().strings("gaps"); }
};

// Deciding on proposals of the draft: accepted people go onto their shifts, and decided people
// leave the draft either way.
namespace RosterDrafts {
// The entry's value without the removed people: a map, or null when nobody is left.
Json without(const DraftEntry& entry, const QStringList& removed);
// Puts the proposed people (or only `person`) who are on no other roster that day on their
// shifts; returns how many were placed. Entries of a removed activity stay in the draft.
int acceptDraft(RecordLookup& lookup, const QList<DraftEntry>& entries, const std::optional<QString>& person = std::nullopt);
// Takes the entries (or only `person` from them) out of the draft.
void discardDraft(RecordLookup& lookup, const QList<DraftEntry>& entries, const std::optional<QString>& person = std::nullopt);
} // namespace RosterDrafts

namespace RosterDraftRules {
// Runs the automatic roster and decides on its draft: the people managers.
bool canReview(const std::optional<Person>& viewer);
} // namespace RosterDraftRules

// A person's wishes for the planner: the "pref." fields of the person's user record.
class OperationalPrefs
{
public:
    explicit OperationalPrefs(const Person& person) : record_(&person.record()) {}
    explicit OperationalPrefs(const SyncRecord& user) : record_(&user) {}

    QSet<QString> mustOff() const;
    QSet<QString> preferOff() const;
    QSet<QString> preferOn() const;
    // Weekday numbers, 1 Monday to 7 Sunday: the numeric elements cut to whole numbers.
    QSet<int> weekdaysOff() const;
    std::optional<QString> primaryBase() const;
    std::optional<QString> secondaryBase() const;
    bool switchBases() const;
    // 6 when missing or no number.
    int maxConsecutive() const;
    // No preference for anything but "day" or "night".
    std::optional<Shift> shift() const;
    QString notes() const;

private:
    const SyncRecord* record_;
};
