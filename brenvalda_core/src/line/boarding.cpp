/*
 * Keeps who boards and leaves where as fields of the duty record and answers from them who is
 * aboard a leg. Stored sets are parsed and put in time order, latest picks the newest one per
 * person and direction, segments turns these or the stored travel segments into spans, and aboard
 * tests a leg against the spans. The write functions only build field changes; the caller has to
 * apply them before a read shows them.
 */
#include "line/boarding.h"

#include "flight/flight_log.h"
#include "model/lookups.h"
#include "model/record_lookup.h"

#include <algorithm>
#include <chrono>

QString key(BoardKind kind) { return kind == BoardKind::embark ? QStringLiteral("embark") : QStringLiteral("disembark"); }

std::optional<BoardKind> tryParseBoardKind(const Json& value)
{
    const auto text = jsonText(value);
    if (text == u"embark") return BoardKind::embark;
    if (text == u"disembark") return BoardKind::disembark;
    return std::nullopt;
}

std::optional<BoardingSet> BoardingSet::fromJson(const QString& id, const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const Json* kindValue = map->if_contains("kind");
    // The kind is the one part a set cannot do without. A missing place, member list or time
    // leaves the default, and members that are not text are dropped one by one.
    const auto kind = kindValue ? tryParseBoardKind(*kindValue) : std::nullopt;
    if (!kind) return std::nullopt;
    BoardingSet set;
    set.id = id;
    set.kind = *kind;
    if (const Json* leg = map->if_contains("legId")) set.legId = jsonText(*leg);
    if (const Json* members = map->if_contains("members"); members && members->is_array())
        for (const Json& m : members->as_array())
            if (const auto text = jsonText(m)) set.members.append(*text);
    if (const Json* at = map->if_contains("at")) set.at = jsonText(*at).value_or(QString());
    return set;
}

JsonObject BoardingSet::toJson() const
{
    JsonObject out{{"kind", toJsonString(key(kind))}};
    // The place is left out rather than written as null when there is none, so that reading the
    // set back gives no place again.
    if (legId) out["legId"] = toJsonString(*legId);
    out["members"] = ::toJson(members);
    out["at"] = toJsonString(at);
    return out;
}

namespace Boarding {

QString patientKey(const QString& summaryId) { return QStringLiteral("patient:") + summaryId; }

std::optional<int> flightNumber(const std::optional<QString>& place)
{
    if (!place || !place->startsWith(u"flight:")) return std::nullopt;
    // The 7 is the length of "flight:", so "flight:3" gives 3. "flight:0" and "flight:x" give none
    // here, yet isPlaceholder still counts them as placeholders.
    bool ok = false;
    const int n = place->mid(7).toInt(&ok);
    return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
}

bool isPatientKey(const QString& key) { return key.startsWith(u"patient:"); }

QString flightPlace(int n) { return QStringLiteral("flight:") + QString::number(n); }

bool isPlaceholder(const std::optional<QString>& place)
{
    return place && (*place == u"planned" || place->startsWith(u"plan:") || place->startsWith(u"flight:"));
}

// Each foreign character becomes one "_", so the length stays the same: "patient:a-1" gives
// "patient_a_1".
QString safeKey(const QString& text)
{
    QString safe = text;
    for (QChar& c : safe)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) c = u'_';
    return safe;
}

QString segField(const QString& member) { return QStringLiteral("pseg.") + safeKey(member); }

QString newSetId()
{
    using namespace std::chrono;
    return newSetIdAt(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QString newSetIdAt(qint64 microsSinceEpoch) { return QString::number(microsSinceEpoch, 36); }

QString stamp(const QDateTime& now) { return FlightTime::isoUtc(now); }

QList<BoardingSet> sets(const Duty& duty)
{
    QList<BoardingSet> out;
    // The rest of the key after "board." (6 characters) is the set's id. Fields that do not parse
    // as a set are skipped.
    for (const auto& entry : duty.record().fields())
        if (entry.key.startsWith(u"board."))
            if (auto set = BoardingSet::fromJson(entry.key.mid(6), entry.value.v)) out.append(std::move(*set));
    // The times are compared as text, which is also time order as long as they share the form that
    // stamp writes. A set without a time has an empty text and comes first, so a set with a time
    // overrides it in latest. The id settles equal times.
    std::stable_sort(out.begin(), out.end(), [](const BoardingSet& a, const BoardingSet& b) {
        return a.at != b.at ? a.at < b.at : a.id < b.id;
    });
    return out;
}

std::optional<BoardingSet> latest(const Duty& duty, const QString& member, BoardKind kind)
{
    std::optional<BoardingSet> found;
    // The sets come oldest first, so each match replaces the one before and the newest remains.
    for (const BoardingSet& set : sets(duty))
        if (set.kind == kind && set.members.contains(member)) found = set;
    return found;
}

QList<BoardSegment> segments(const Duty& duty, const QString& member)
{
    QList<BoardSegment> stored;
    const auto* map = duty.record()[segField(member)].if_object();
    const Json* segs = map ? map->if_contains("segs") : nullptr;
    if (segs && segs->is_array())
        for (const Json& item : segs->as_array())
            if (const auto* seg = item.if_object()) {
                BoardSegment s;
                if (const Json* on = seg->if_contains("on")) s.boardAt = jsonText(*on);
                if (const Json* off = seg->if_contains("off")) s.exitAt = jsonText(*off);
                stored.append(s);
            }
    // Stored segments count only from two up, because writeSegments clears the field for fewer; a
    // single span lives in the embark and disembark sets instead.
    if (stored.size() >= 2) return stored;
    const auto on = latest(duty, member, BoardKind::embark);
    const auto off = latest(duty, member, BoardKind::disembark);
    return {BoardSegment{on ? on->legId : std::nullopt, off ? off->legId : std::nullopt}};
}

bool aboard(const Duty& duty, const QStringList& legIds, const QString& member, const QString& legId)
{
    // Positions in legIds decide, so the list must be in flight order. With legs L1, L2, L3,
    // boarding at L2 and leaving at "flight:3", the span is 1 to 2: aboard L2 and L3, not L1.
    const qsizetype a = legIds.indexOf(legId);
    const auto positionOf = [&legIds](const std::optional<QString>& place) { return place ? legIds.indexOf(*place) : -1; };
    const auto resolve = [&legIds](std::optional<QString>& place) {
        if (const auto n = flightNumber(place); n && *n <= legIds.size()) place = legIds[*n - 1];
    };
    // The segment is a copy, since resolve replaces "flight:" places with leg ids in it.
    for (BoardSegment segment : segments(duty, member)) {
        resolve(segment.boardAt);
        resolve(segment.exitAt);
        // Whoever still waits for a flight without a leg is on none of the known legs through this
        // segment.
        if (isPlaceholder(segment.boardAt)) continue;
        // A leg outside the list cannot be compared, so any segment with a settled or open
        // boarding place counts as aboard.
        if (a < 0) return true;
        const qsizetype b = positionOf(segment.boardAt);
        const qsizetype c = positionOf(segment.exitAt);
        // A position below 0 means no place, or one that is not among the legs: the span is then
        // open on that side, from the first flight or up to the last. Both ends are included, so
        // the person is aboard the leg they leave after.
        if ((b < 0 || a >= b) && (c < 0 || c >= a)) return true;
    }
    return false;
}

namespace {

QStringList legIdsOf(const RecordLookup& lookup, const Duty& duty)
{
    QStringList ids;
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id())) ids.append(leg.id());
    return ids;
}

} // namespace

QList<MedicalSummary> patientsOn(const RecordLookup& lookup, const Duty& duty, const std::optional<QString>& legId)
{
    const QList<MedicalSummary> all = MedicalSummaries::medicalSummaries(lookup, duty.id());
    // Without a leg, or without patients, the duty's legs need not be read.
    if (!legId || all.isEmpty()) return all;
    const QStringList legs = legIdsOf(lookup, duty);
    QList<MedicalSummary> out;
    for (const MedicalSummary& s : all)
        if (aboard(duty, legs, patientKey(s.id()), *legId)) out.append(s);
    return out;
}

QList<OtherEntry> othersOn(const RecordLookup& lookup, const Duty& duty, const QString& legId)
{
    QList<OtherEntry> out;
    const QList<OtherEntry> entries = duty.otherEntries();
    // The duty's legs are read only when someone is to be placed on them.
    if (entries.isEmpty()) return out;
    const QStringList legs = legIdsOf(lookup, duty);
    for (const OtherEntry& entry : entries)
        if (aboard(duty, legs, entry.key, legId)) out.append(entry);
    return out;
}

namespace {

QString boardingLegText(const QList<Leg>& legs, const std::optional<QString>& place)
{
    // The number is shown as stored, without looking up its leg. A missing place, or one whose leg
    // is not among the duty's, ends as "a flight".
    if (const auto n = flightNumber(place)) return QStringLiteral("flight ") + QString::number(*n);
    if (place)
        for (const Leg& leg : legs)
            if (leg.id() == *place)
                return (leg.from().isEmpty() ? QStringLiteral("?") : leg.from()) + QStringLiteral(" → ")
                       + (leg.to().isEmpty() ? QStringLiteral("?") : leg.to());
    return QStringLiteral("a flight");
}

} // namespace

QString describe(const RecordLookup& lookup, const Duty& duty, const QString& member)
{
    const QList<Leg> legs = Lookups::legsOfDuty(lookup, duty.id());
    QStringList parts;
    // This reads the sets, not the stored segments, so a journey in several segments shows as one
    // boarding and one leaving.
    if (const auto on = latest(duty, member, BoardKind::embark)) parts.append("embarks on " + boardingLegText(legs, on->legId));
    if (const auto off = latest(duty, member, BoardKind::disembark))
        parts.append("leaves after " + boardingLegText(legs, off->legId));
    return parts.isEmpty() ? QStringLiteral("every flight") : parts.join(QStringLiteral(", "));
}

FieldChanges write(const BoardingSet& set) { return FieldChanges{{QStringLiteral("board.") + set.id, Json(set.toJson())}}; }

FieldChanges writeSegments(const QString& member, const QList<BoardSegment>& segments)
{
    // The null value clears stored segments, which would otherwise go on outranking the sets in
    // segments().
    if (segments.size() < 2) return FieldChanges{{segField(member), Json()}};
    JsonArray segs;
    for (const BoardSegment& s : segments) {
        JsonObject item;
        if (s.boardAt) item["on"] = toJsonString(*s.boardAt);
        if (s.exitAt) item["off"] = toJsonString(*s.exitAt);
        segs.push_back(std::move(item));
    }
    return FieldChanges{{segField(member), Json(JsonObject{{"segs", std::move(segs)}})}};
}

} // namespace Boarding
