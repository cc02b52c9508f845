/*
 * Works out who boards and leaves which leg of a mission duty, and returns the boarding sets as
 * field changes for the caller to store. autoPatch derives the sets from leg times, entry times
 * and patient recovery times; a patient with no flight yet goes on the stand-by leg id "planned",
 * and plannedPatch later moves such sets to the first leg without times. Both rely on the order in
 * which Lookups::legsOfDuty returns the legs. Set ids are built from leg ids and member keys, so a
 * later run finds or rewrites the same set instead of adding a second one.
 */
#include "line/boarding.h"

#include "flight/flight_log.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>

namespace {

void boardingMerge(FieldChanges& into, const FieldChanges& more)
{
    for (const auto& [key, value] : more) into.set(key, value);
}

// A landing time alone does not count: a leg with nothing but that still passes as not begun, here
// and in nextFlight.
bool boardingHasTime(const Leg& leg)
{
    return !leg.blockOff().isEmpty() || !leg.takeoff().isEmpty() || !leg.blockOn().isEmpty();
}

std::optional<QDateTime> boardingLocalAt(const QDate& date, const std::optional<QString>& hhmm)
{
    if (!hhmm) return std::nullopt;
    const QTime t = QTime::fromString(*hhmm, QStringLiteral("HH:mm"));
    if (!t.isValid()) return std::nullopt;
    return QDateTime(date, t, localZone());
}

// Duty passengers count: those of function "Passenger" and those without a function.
bool boardingIsPassenger(const CrewSlot& slot) { return !slot.function || *slot.function == u"Passenger"; }

} // namespace

namespace Boarding {

BoardingSet autoDisembark(const QString& legId, const QStringList& members, const QString& at)
{
    // The first member is part of the id, so two groups leaving the same leg get separate sets as
    // long as their first members differ.
    return BoardingSet{.id = "auto-off-" + legId + "-" + safeKey(members.value(0)),
                       .kind = BoardKind::disembark,
                       .legId = legId,
                       .members = members,
                       .at = at};
}

std::optional<QDateTime> legEndAt(const QDate& date, const Leg& leg)
{
    const SyncRecord& r = leg.record();
    const auto end = normalizeTime(r.has("blockOn") ? leg.blockOn() : leg.landing());
    const auto at = boardingLocalAt(date, end);
    if (!at) return std::nullopt;
    const auto start = normalizeTime(r.has("blockOff") ? leg.blockOff() : leg.takeoff());
    // Both times are zero-padded HH:mm, so comparing them as text compares them as times. Off at
    // 23:40 and on at 00:25 puts the end on the day after the duty's date; off at 10:00 and on at
    // 10:25 keeps it on that date.
    return start && *end < *start ? addDays(*at, 1) : *at;
}

std::optional<FieldChanges> autoPatch(const RecordLookup& lookup, const Duty& duty, const QDateTime& now)
{
    const auto date = tryParseIsoDay(duty.record().str("date").value_or(QString()));
    if (!date) return std::nullopt;
    const QString at = stamp(now);
    const QList<Leg> legs = Lookups::legsOfDuty(lookup, duty.id());
    const auto flying = BoardingMoves::inFlightLeg(lookup, duty);
    const QList<BoardingSet> stored = sets(duty);
    const auto storedSet = [&stored](const QString& id) -> std::optional<BoardingSet> {
        for (const BoardingSet& s : stored)
            if (s.id == id) return s;
        return std::nullopt;
    };
    FieldChanges changes;

    if (flying) {
        // The last landing before the flight in the air, moved past midnight like any leg end
        // so that a night duty does not count every entry of the day as added after it.
        std::optional<QDateTime> landedAt;
        for (const Leg& leg : legs) {
            // Stopping at the flight in the air leaves landedAt with the end of the leg just
            // before it, or empty when it is the duty's first.
            if (leg.id() == flying->id()) break;
            if (!leg.blockOn().isEmpty()) landedAt = legEndAt(*date, leg);
        }
        const QString id = "auto-" + flying->id();
        const auto before = storedSet(id);
        QStringList members = before ? before->members : QStringList();
        for (const OtherEntry& e : duty.otherEntries()) {
            if (!boardingIsPassenger(e.slot) || latest(duty, e.key, BoardKind::embark)) continue;
            const auto* entry = duty.record()[e.key].if_object();
            const Json* added = entry ? entry->if_contains("at") : nullptr;
            const auto addedAt = added ? FlightTime::parse(*added) : std::nullopt;
            // With a landing at 10:05, an entry added at 10:20 joins the flight in the air and one
            // added at 09:50 does not. Without a landing or a readable entry time nobody is added.
            if (landedAt && addedAt && *landedAt < *addedAt && !members.contains(e.key)) members.append(e.key);
        }
        // Members are only ever appended here, so an equal count means nothing new, and the stored
        // set is not written again with a fresh stamp.
        if (members.size() != (before ? before->members.size() : 0))
            boardingMerge(changes, write({.id = id, .kind = BoardKind::embark, .legId = flying->id(), .members = members, .at = at}));
    }

    QList<std::pair<QString, QStringList>> onto;
    QStringList waiting;
    for (const MedicalSummary& s : MedicalSummaries::medicalSummaries(lookup, duty.id())) {
        const QString key = patientKey(s.id());
        if (latest(duty, key, BoardKind::embark)) continue;
        std::optional<QString> legId;
        if (const auto recovered = s.recoveredAt()) {
            bool waits = true;
            // Legs that ended before the recovery are passed over, and the first one left decides
            // alone. For a recovery at 11:00, a leg that ended at 10:40 is skipped; the next leg
            // takes the patient if it has a time, otherwise the patient waits. A leg without a
            // readable end is not skipped.
            for (const Leg& leg : legs) {
                const auto end = legEndAt(*date, leg);
                if (end && *end < *recovered) continue;
                if (boardingHasTime(leg)) {
                    legId = leg.id();
                    waits = false;
                }
                break;
            }
            if (waits) {
                waiting.append(key);
                continue;
            }
        } else if (flying) {
            legId = flying->id();
        }
        // A patient with neither a recovery time nor a flight in the air gets no set yet; a later
        // call decides again.
        if (!legId) continue;
        auto it = std::find_if(onto.begin(), onto.end(), [&](const auto& p) { return p.first == *legId; });
        if (it == onto.end()) onto.append({*legId, {key}});
        else it->second.append(key);
    }
    for (const auto& [legId, keys] : onto) {
        const QString id = "auto-patient-" + legId;
        const auto before = storedSet(id);
        // The stored members go first, so patients boarded by an earlier call stay in the leg's
        // set. The disembark set below holds just the new ones.
        QStringList members = before ? before->members : QStringList();
        members.append(keys);
        boardingMerge(changes, write({.id = id, .kind = BoardKind::embark, .legId = legId, .members = members, .at = at}));
        boardingMerge(changes, write(autoDisembark(legId, keys, at)));
    }
    for (const QString& key : waiting)
        boardingMerge(changes, write({.id = "mv-" + safeKey(key), .kind = BoardKind::embark, .legId = QStringLiteral("planned"),
                                      .members = {key}, .at = at}));
    if (changes.empty()) return std::nullopt;
    return changes;
}

} // namespace Boarding

namespace BoardingMoves {

FieldChanges takeOut(const Duty& duty, const QString& member, std::optional<BoardKind> only)
{
    FieldChanges changes;
    for (BoardingSet set : Boarding::sets(duty)) {
        if ((only && set.kind != *only) || !set.members.contains(member)) continue;
        set.members.removeAll(member);
        // A set that loses its last member is cleared instead of being written back empty.
        if (set.members.isEmpty()) changes.clear(QStringLiteral("board.") + set.id);
        else boardingMerge(changes, Boarding::write(set));
    }
    return changes;
}

std::optional<Leg> inFlightLeg(const RecordLookup& lookup, const Duty& duty)
{
    // The first leg without a block-on time settles the answer: if it has not left, the result is
    // empty and later legs are not looked at.
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
        if (leg.blockOn().isEmpty())
            return !leg.blockOff().isEmpty() || !leg.takeoff().isEmpty() ? std::optional<Leg>(leg) : std::nullopt;
    return std::nullopt;
}

std::optional<Leg> nextFlight(const RecordLookup& lookup, const Duty& duty)
{
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
        if (!boardingHasTime(leg)) return leg;
    return std::nullopt;
}

std::optional<FieldChanges> plannedPatch(const RecordLookup& lookup, const Duty& duty, const QDateTime& now)
{
    QList<BoardingSet> planned;
    for (const BoardingSet& s : Boarding::sets(duty))
        if (s.kind == BoardKind::embark && s.legId == u"planned") planned.append(s);
    if (planned.isEmpty()) return std::nullopt;
    const auto next = nextFlight(lookup, duty);
    if (!next) return std::nullopt;
    FieldChanges changes;
    for (BoardingSet set : planned) {
        // Only the leg changes; the set keeps its id, so the "planned" one is rewritten in place.
        // Patients also get a disembark set on the same leg, passengers do not.
        set.legId = next->id();
        boardingMerge(changes, Boarding::write(set));
        QStringList patients;
        for (const QString& m : set.members)
            if (Boarding::isPatientKey(m)) patients.append(m);
        if (!patients.isEmpty()) boardingMerge(changes, Boarding::write(Boarding::autoDisembark(next->id(), patients, Boarding::stamp(now))));
    }
    return changes;
}

} // namespace BoardingMoves
