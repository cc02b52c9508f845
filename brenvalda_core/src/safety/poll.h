#pragma once

#include "model/entity.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Audience lists of polls, also used by other audience pickers. A list holds keys:
// "role:" + people-group name, "role:creator", or "group:" + id of a custom people group.
namespace PollAudience {

// True for an empty list; otherwise whether any key takes the person in. A "role:" key
// naming no group, a "group:" key whose record is missing, deleted or no "peopleGroup",
// and any other key take nobody in.
bool includes(const QStringList& keys, const Person& person, const RecordLookup& store);
QString label(const QString& key, const RecordLookup& store);
// "Everybody" for an empty list.
QString describe(const QStringList& keys, const RecordLookup& store);
// The pickable keys with their labels: the people groups, creators, then the custom groups.
QList<std::pair<QString, QString>> choices(const RecordLookup& store);

} // namespace PollAudience

struct PollOption {
    QString id;
    QString text;
    std::optional<QString> image;

    // Only a map whose "id" is a non-empty text.
    static std::optional<PollOption> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const PollOption&) const = default;
};

enum class PollState { upcoming, open, closed, archived };

QString label(PollState state);

class Poll : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("poll");

    static QString newIdFrom(const QString& uniqueId) { return "poll:" + uniqueId; }

    QString question() const { return text("question"); }
    std::optional<QString> questionImage() const { return nonEmpty("questionImage"); }
    QList<PollOption> options() const;
    bool multiple() const { return record().flag("multiple"); }
    std::optional<QDateTime> startAt() const { return timeOf("startAt"); }
    std::optional<QDateTime> endAt() const { return timeOf("endAt"); }
    std::optional<QDateTime> closedAt() const { return timeOf("closedAt"); }
    std::optional<QString> closedBy() const { return record().str("closedBy"); }
    QStringList visibleTo() const { return record().strings("visibleTo"); }
    QStringList votableBy() const { return record().strings("votableBy"); }
    bool showVoters() const { return record().flag("showVoters"); }
    bool hidden() const { return record().flag("hidden"); }
    // Counted by the server from the votes.
    qint64 voterCount() const;
    QList<std::pair<QString, qint64>> tally() const;
    QList<std::pair<QString, QStringList>> voters() const;

    std::optional<QDateTime> endedAt(const QDateTime& now) const;
    PollState state(const QDateTime& now) const;
    bool visibleFor(const Person& person, const RecordLookup& store) const;
    // Whether the person is among those the poll is for (people managers always), whether or
    // not it is hidden or removed now: who has the poll gets its later changes.
    bool inAudience(const Person& person, const RecordLookup& store) const;
    // Leaves the state and "hidden" to the caller.
    bool canVote(const Person& person, const RecordLookup& store) const;
    bool votersVisibleFor(const Person& person) const { return person.canManagePeople() || showVoters(); }

private:
    std::optional<QDateTime> timeOf(FieldKey key) const;
    // The field's time to the microsecond.
    std::optional<qint64> microsOf(FieldKey key) const;
    std::optional<qint64> endedMicros(const QDateTime& now) const;
};

// One person's vote on one poll ("pollVote:<poll id>|<user id>").
class PollVote : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("pollVote");

    static QString idFor(const QString& pollId, const QString& userId) { return "pollVote:" + pollId + "|" + userId; }
    // The poll and user ids of a vote id; nullopt for any other id.
    static std::optional<std::pair<QString, QString>> partsOf(const QString& id);

    QString pollId() const { return text("pollId"); }
    QString userId() const { return text("userId"); }
    QStringList choices() const { return record().strings("choices"); }
    bool hasVoted() const { return !isDeleted() && !choices().isEmpty(); }
    bool seen() const { return record().has("seenAt"); }
};

namespace PollLookups {

// Live polls with a question, newest start first.
QList<Poll> polls(const RecordLookup& store);
std::optional<Poll> poll(const RecordLookup& store, const std::optional<QString>& id);
std::optional<PollVote> pollVote(const RecordLookup& store, const QString& pollId, const QString& userId);
// Open polls the person may vote in and has not voted in yet.
QList<Poll> unvotedPolls(const RecordLookup& store, const Person& person, const QDateTime& now);

} // namespace PollLookups

namespace PollRules {
// Makes, changes, closes and removes polls and sees their tallies while open: the people
// managers.
bool canManage(const std::optional<Person>& viewer);
} // namespace PollRules
