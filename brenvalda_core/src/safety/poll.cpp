/*
 * Works out who a poll is for, which state it is in at a given moment, and which polls still wait
 * for a person's vote. Audience lists are lists of text keys that PollAudience resolves against
 * the person's roles and the live custom groups in the store. Poll reads its fields from its
 * record on demand and derives its state from the start, end and closing times together with the
 * caller's `now`; no state is stored. PollLookups combines these parts: it filters the live polls
 * by state and voting right, then looks up the person's vote by its composed id.
 */
#include "safety/poll.h"

#include "flight/flight_log.h"
#include "model/custom_group.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/roster.h"

#include <QTimeZone>

#include <algorithm>

namespace {

const QString rolePrefix = QStringLiteral("role:");
const QString groupPrefix = QStringLiteral("group:");

// Strips the prefix and looks up the rest as a record id, so "group:" plus the id from choices()
// leads back to the same record. The result is null unless that record is a live custom group.
const SyncRecord* pollLiveGroup(const QString& key, const RecordLookup& store)
{
    const SyncRecord* group = store.get(key.mid(groupPrefix.size()));
    return group && group->type == CustomGroup::recordType && !group->isDeleted() ? group : nullptr;
}

bool keyIncludes(const QString& key, const Person& person, const RecordLookup& store)
{
    if (key.startsWith(rolePrefix)) {
        const QStringView name = QStringView(key).mid(rolePrefix.size());
        // Creator is a user role rather than a people group, so it is tested before the name is
        // parsed as a group.
        if (name == u"creator") return person.hasRole(UserRole::creator);
        const auto group = tryParsePeopleGroup(name);
        return group && person.inGroup(*group);
    }
    if (key.startsWith(groupPrefix)) {
        const SyncRecord* group = pollLiveGroup(key, store);
        // Membership is a flag on the group's record, under a field name derived from the person's
        // id.
        return group && group->flag(Roster::personKey(person.id()));
    }
    return false;
}

} // namespace

bool PollAudience::includes(const QStringList& keys, const Person& person, const RecordLookup& store)
{
    // An empty list means everybody, but a list holding only unknown keys or removed groups takes
    // in nobody. Callers for whom an empty list means something else must test for it first.
    if (keys.isEmpty()) return true;
    for (const QString& key : keys)
        if (keyIncludes(key, person, store)) return true;
    return false;
}

QString PollAudience::label(const QString& key, const RecordLookup& store)
{
    if (key.startsWith(rolePrefix)) {
        const QStringView name = QStringView(key).mid(rolePrefix.size());
        if (name == u"creator") return QStringLiteral("Creators");
        if (const auto group = tryParsePeopleGroup(name)) return pluralLabel(*group);
        // An unknown role key is shown as it is stored, so it stays visible in a description.
        return key;
    }
    if (key.startsWith(groupPrefix)) {
        const SyncRecord* group = pollLiveGroup(key, store);
        return group ? group->str("name").value_or(QString()) : QStringLiteral("Removed group");
    }
    return key;
}

QString PollAudience::describe(const QStringList& keys, const RecordLookup& store)
{
    if (keys.isEmpty()) return QStringLiteral("Everybody");
    QStringList labels;
    for (const QString& key : keys) labels.append(label(key, store));
    return labels.join(QStringLiteral(", "));
}

QList<std::pair<QString, QString>> PollAudience::choices(const RecordLookup& store)
{
    QList<std::pair<QString, QString>> out;
    // These keys are the ones keyIncludes() takes apart again, so both sides must keep to the same
    // prefixes and names.
    for (PeopleGroup group : allPeopleGroups) out.append({rolePrefix + key(group), pluralLabel(group)});
    out.append({QStringLiteral("role:creator"), QStringLiteral("Creators")});
    for (const CustomGroup& group : Lookups::customGroups(store)) out.append({groupPrefix + group.id(), group.name()});
    return out;
}

std::optional<PollOption> PollOption::fromJson(const Json& value)
{
    const JsonObject* map = value.if_object();
    if (!map) return std::nullopt;
    const std::optional<QString> id = jsonText(JsonMembers::member(*map, "id"));
    if (!id || id->isEmpty()) return std::nullopt;
    PollOption option{*id, JsonMembers::text(*map, "text"), std::nullopt};
    // An empty image text is treated as no image, and toJson() then leaves the field out.
    if (const std::optional<QString> image = jsonText(JsonMembers::member(*map, "image")); image && !image->isEmpty())
        option.image = image;
    return option;
}

JsonObject PollOption::toJson() const
{
    JsonObject out;
    // The leading :: is needed, because inside this method the plain name would find the member
    // toJson(), which takes no argument.
    out["id"] = ::toJson(id);
    out["text"] = ::toJson(text);
    if (image) out["image"] = ::toJson(*image);
    return out;
}

QString label(PollState state)
{
    switch (state) {
    case PollState::upcoming: return QStringLiteral("Starts soon");
    case PollState::open: return QStringLiteral("Open");
    case PollState::closed: return QStringLiteral("Closed");
    case PollState::archived: return QStringLiteral("Archived");
    }
    return {};
}

std::optional<QDateTime> Poll::timeOf(FieldKey key) const
{
    const std::optional<QString> text = record().str(key);
    if (!text || text->isEmpty()) return std::nullopt;
    return FlightTime::parse(record()[key]);
}

QList<PollOption> Poll::options() const
{
    QList<PollOption> out;
    for (const Json& entry : record().list("options"))
        if (std::optional<PollOption> option = PollOption::fromJson(entry)) out.append(std::move(*option));
    return out;
}

qint64 Poll::voterCount() const { return record().whole("voterCount").value_or(0); }

QList<std::pair<QString, qint64>> Poll::tally() const
{
    QList<std::pair<QString, qint64>> out;
    // An entry whose count does not read as a whole number is dropped, and the others are kept.
    for (const auto& entry : record().map("tally"))
        if (const auto count = Numbers::whole<qint64>(entry.value())) out.append({toQString(std::string_view(entry.key())), *count});
    return out;
}

QList<std::pair<QString, QStringList>> Poll::voters() const
{
    QList<std::pair<QString, QStringList>> out;
    for (const auto& entry : record().map("voters")) {
        const JsonArray* list = entry.value().if_array();
        // An entry that is not a list is skipped, while an empty list stays as an entry without
        // ids.
        if (!list) continue;
        QStringList ids;
        for (const Json& id : *list)
            if (const std::optional<QString> text = jsonText(id)) ids.append(*text);
        out.append({toQString(std::string_view(entry.key())), ids});
    }
    return out;
}

std::optional<qint64> Poll::microsOf(FieldKey key) const
{
    const std::optional<QString> text = record().str(key);
    if (!text || text->isEmpty()) return std::nullopt;
    return FlightTime::parseMicros(record()[key]);
}

// Compared to the microsecond: a time stamped a microsecond after another is later.
std::optional<qint64> Poll::endedMicros(const QDateTime& now) const
{
    // Stored times are compared in microseconds, so the milliseconds of `now` are scaled up to the
    // same unit.
    const qint64 at = now.toMSecsSinceEpoch() * 1000;
    const std::optional<qint64> closed = microsOf("closedAt");
    std::optional<qint64> end = microsOf("endAt");
    // A planned end counts only once `now` has reached it; before that the poll has not ended by
    // it. A closing time counts as soon as it is present.
    if (end && at < *end) end.reset();
    if (!closed) return end;
    if (!end) return closed;
    // The earlier time wins: with an end at 12:00 and a closing at 11:30, the poll ended at 11:30.
    // A closing at 12:10, seen after noon, leaves 12:00.
    return *closed < *end ? closed : end;
}

std::optional<QDateTime> Poll::endedAt(const QDateTime& now) const
{
    const std::optional<qint64> ended = endedMicros(now);
    if (!ended) return std::nullopt;
    // Rounds down for times before 1970 too, where integer division would round towards zero:
    // -1500 µs gives -1 with remainder -500, hence -2 ms.
    const qint64 ms = *ended / 1000 - (*ended % 1000 < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

PollState Poll::state(const QDateTime& now) const
{
    const qint64 at = now.toMSecsSinceEpoch() * 1000;
    const std::optional<qint64> ended = endedMicros(now);
    // The start matters only while the poll has not ended, so one closed before its start is
    // closed, not upcoming. Without a start time it is open.
    if (!ended) {
        const std::optional<qint64> start = microsOf("startAt");
        return start && at < *start ? PollState::upcoming : PollState::open;
    }
    // The added span is seven days in microseconds (7 × 86,400 × 1,000,000). At exactly seven days
    // after the end the poll is already archived.
    return at < *ended + 604'800'000'000LL ? PollState::closed : PollState::archived;
}

bool Poll::visibleFor(const Person& person, const RecordLookup& store) const
{
    // People managers also see hidden and deleted polls, so callers that must leave deleted ones
    // out have to check for that themselves.
    if (person.canManagePeople()) return true;
    return !hidden() && !isDeleted() && inAudience(person, store);
}

bool Poll::inAudience(const Person& person, const RecordLookup& store) const
{
    if (person.canManagePeople()) return true;
    if (PollAudience::includes(visibleTo(), person, store)) return true;
    const QStringList voting = votableBy();
    // An empty voter list means that no separate one is set. Without this test includes() would
    // read it as everybody, and a poll visible to creators only would reach all.
    return !voting.isEmpty() && PollAudience::includes(voting, person, store);
}

bool Poll::canVote(const Person& person, const RecordLookup& store) const
{
    // Tested first because visibleFor() lets people managers through even for a deleted poll.
    if (isDeleted()) return false;
    const QStringList voting = votableBy();
    // With a voter list set, only that list decides, and people managers get no exception. Without
    // one, whoever sees the poll may vote.
    return voting.isEmpty() ? visibleFor(person, store) : PollAudience::includes(voting, person, store);
}

std::optional<std::pair<QString, QString>> PollVote::partsOf(const QString& id)
{
    if (!id.startsWith(u"pollVote:")) return std::nullopt;
    // Nine is the length of "pollVote:".
    const QString rest = id.mid(9);
    // Splits at the last bar, so a poll id may contain one but a user id may not:
    // "pollVote:poll:7|u3" gives "poll:7" and "u3". A missing bar or an empty part on either side
    // gives nullopt.
    const qsizetype bar = rest.lastIndexOf(u'|');
    if (bar <= 0 || bar == rest.size() - 1) return std::nullopt;
    return std::pair(rest.left(bar), rest.mid(bar + 1));
}

QList<Poll> PollLookups::polls(const RecordLookup& store)
{
    QList<Poll> out;
    for (const SyncRecord* rec : store.ofType(Poll::recordType))
        if (!rec->isDeleted() && rec->has("question")) out.append(Poll(*rec));
    std::stable_sort(out.begin(), out.end(), [](const Poll& a, const Poll& b) {
        const std::optional<QDateTime> sa = a.startAt();
        const std::optional<QDateTime> sb = b.startAt();
        if (sa && sb) return *sa > *sb;
        return a.id() > b.id();
    });
    return out;
}

std::optional<Poll> PollLookups::poll(const RecordLookup& store, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = store.get(*id);
    // Unlike polls(), this also returns a poll that has no question.
    if (!rec || rec->type != Poll::recordType || rec->isDeleted()) return std::nullopt;
    return Poll(*rec);
}

std::optional<PollVote> PollLookups::pollVote(const RecordLookup& store, const QString& pollId, const QString& userId)
{
    const SyncRecord* rec = store.get(PollVote::idFor(pollId, userId));
    // A deleted vote is returned as well; hasVoted() is what tells it apart.
    if (!rec || rec->type != PollVote::recordType) return std::nullopt;
    return PollVote(*rec);
}

QList<Poll> PollLookups::unvotedPolls(const RecordLookup& store, const Person& person, const QDateTime& now)
{
    QList<Poll> out;
    for (const Poll& p : polls(store)) {
        if (p.state(now) != PollState::open || !p.canVote(person, store)) continue;
        const std::optional<PollVote> vote = pollVote(store, p.id(), person.id());
        // A vote that was deleted, or that has no choices, counts as not voted, so the poll is
        // listed again.
        if (!vote || !vote->hasVoted()) out.append(p);
    }
    return out;
}

bool PollRules::canManage(const std::optional<Person>& viewer) { return viewer && viewer->canManagePeople(); }
