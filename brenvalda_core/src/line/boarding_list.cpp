/*
 * Builds the boarding list of a duty and the field changes that edit it. Planned blocks and flown
 * legs are first merged into one order; of() then fills each flight with the line passengers of
 * its sector, places the duty's own passengers and patients by their boarding segments, and
 * settles route and LID. The list is a snapshot: the edit functions use its flights and positions,
 * return changes and leave the list as it is, so it has to be built again after they are applied.
 * Line passengers are edited through LinePaxAdjust by sector, the others through boarding sets by
 * flight id.
 */
#include "line/boarding_list.h"

#include "crew/crew_names.h"
#include "duty/tasking.h"
#include "flight/crew_weight.h"
#include "line/terminal_desk.h"
#include "model/lookups.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace {

// The place of one list entry within a line flight: sector counts from 0, and sector r runs from
// stops[r] to stops[r + 1].
struct BoardListLineLeg {
    LineFlight f;
    int sector = 0;
    QStringList stops;
};

// Fields in more are set after those already in into. The callers rely on this order: takeOut may
// touch the very field that the following write fills, and the written set has to come last.
void boardListMerge(FieldChanges& into, const FieldChanges& more)
{
    for (const auto& [key, value] : more) into.set(key, value);
}

bool boardListStarted(const Leg& leg)
{
    return !leg.blockOn().isEmpty() || !leg.blockOff().isEmpty() || !leg.takeoff().isEmpty();
}

// A flight without a route flown from a tasking of several legs: its stops are those legs'.
QStringList boardListLineStops(const RecordLookup& lookup, const LineFlight& flight)
{
    if (!flight.route())
        if (const auto taskingId = flight.taskingId()) {
            const SyncRecord* rec = lookup.get(*taskingId);
            const QStringList legIds =
                rec && rec->type == Tasking::recordType && !rec->isDeleted() ? Tasking(*rec).legIds() : QStringList();
            if (legIds.size() > 1) {
                // The legs are chained into one stop list: A to B and B to C give A, B, C, one
                // more stop than legs. A leg that is not found adds an empty stop, so that later
                // stops keep their sector position.
                QStringList stops;
                for (qsizetype i = 0; i < legIds.size(); ++i) {
                    const auto leg = Lookups::leg(lookup, legIds[i]);
                    if (i == 0) stops.append(leg ? leg->from() : QString());
                    stops.append(leg ? leg->to() : QString());
                }
                return stops;
            }
        }
    return PlannedLinks::stopsOf(flight);
}

// The id depends only on the person and the direction, so a second move of the same person writes
// the same field again instead of adding a set. The two prefixes keep boarding and leaving apart.
BoardingSet boardListMove(const QString& key, BoardKind kind, const QString& place, const QDateTime& now)
{
    return BoardingSet{.id = (kind == BoardKind::embark ? QStringLiteral("mv-") : QStringLiteral("mvoff-")) + Boarding::safeKey(key),
                       .kind = kind,
                       .legId = place,
                       .members = {key},
                       .at = Boarding::stamp(now)};
}

QList<BoardPax> boardListWhere(const QList<BoardPax>& people, bool (*keep)(const BoardPax&))
{
    QList<BoardPax> out;
    for (const BoardPax& p : people)
        if (keep(p)) out.append(p);
    return out;
}

} // namespace

// An adult of gender "M" gives "AD/M", an infant without a gender "INF".
QString BoardPax::code() const
{
    const QString base = category == PaxCategory::adult ? QStringLiteral("AD")
                         : category == PaxCategory::child ? QStringLiteral("CH")
                                                          : QStringLiteral("INF");
    return gender.isEmpty() ? base : base + u'/' + gender;
}

QList<BoardPax> BoardFlight::boarding() const
{
    return boardListWhere(onBoard, [](const BoardPax& p) { return p.boards; });
}

QList<BoardPax> BoardFlight::leaving() const
{
    return boardListWhere(onBoard, [](const BoardPax& p) { return p.leaves; });
}

QList<BoardPax> BoardFlight::staying() const
{
    return boardListWhere(onBoard, [](const BoardPax& p) { return !p.boards && !p.leaves; });
}

// A person of unknown weight adds 0, so the sum can be too low; bagKg is not added.
double BoardFlight::kg() const
{
    double sum = 0;
    for (const BoardPax& p : onBoard) sum += p.kg.value_or(0);
    return sum;
}

std::optional<BoardFlight> BoardList::current() const
{
    // The order of the searches matters: a flight in the air goes before one not yet started, and
    // when neither exists the last flight is given. Only an empty list has no current flight.
    for (const BoardFlight& f : flights)
        if (f.inFlight()) return f;
    for (const BoardFlight& f : flights)
        if (!f.started()) return f;
    if (flights.isEmpty()) return std::nullopt;
    return flights.back();
}

int BoardList::indexOf(const BoardFlight& flight) const
{
    // Flights are matched by id, so a copy of a flight from the list finds its position as well.
    for (qsizetype i = 0; i < flights.size(); ++i)
        if (flights[i].id == flight.id) return static_cast<int>(i);
    return -1;
}

namespace BoardingList {

QString lineKey(const QString& flightId, const QString& paxId) { return "line:" + flightId + ":" + paxId; }

QList<BoardOrderEntry> ordered(const RecordLookup& lookup, const Duty& duty, const PlannedLinks::Clock& clock)
{
    const QList<PlannedBlock> blocks = PlannedLinks::blocks(lookup, duty, clock);
    // Maps a leg id to the index of its block. Several legs may lead to the same block; a leg
    // claimed by two blocks stays with the later one.
    QHash<QString, qsizetype> linked;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        for (const QString& legId : PlannedLinks::legsOf(lookup, duty, blocks[i])) linked.insert(legId, i);
    QList<bool> free(blocks.size(), true);
    for (const qsizetype i : std::as_const(linked)) free[i] = false;

    QList<BoardOrderEntry> out;
    // running is the position reached in the block order. It starts below 0 so that leading legs
    // without a block come before block 0, and each further unlinked leg moves it by 0.001,
    // staying just behind the last linked block.
    double running = -0.5;
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id())) {
        const auto link = linked.constFind(leg.id());
        running = link != linked.constEnd() ? static_cast<double>(*link) : running + 0.001;
        // Blocks without a leg that lie before this position go in first. With blocks 0, 1, 2, leg
        // X linked to 1 and leg Y unlinked, the result is block 0, X, Y, block 2. The legs
        // themselves keep their order.
        for (qsizetype i = 0; i < blocks.size(); ++i)
            if (free[i] && static_cast<double>(i) < running) {
                out.append({blocks[i], std::nullopt});
                free[i] = false;
            }
        out.append({link != linked.constEnd() ? std::optional<PlannedBlock>(blocks[*link]) : std::nullopt, leg});
    }
    // What is left lies behind the last leg's position and stays planned at the end.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (free[i]) out.append({blocks[i], std::nullopt});
    return out;
}

BoardList of(const RecordLookup& lookup, const Duty& duty, const PlannedLinks::Clock& clock)
{
    const QList<BoardOrderEntry> entries = ordered(lookup, duty, clock);
    const qsizetype n = entries.size();
    QStringList ids;
    QList<std::optional<BoardListLineLeg>> lineLegs;
    // ids and lineLegs run parallel to entries, and so do the flights later: one index means the
    // same flight in all four.
    for (const BoardOrderEntry& e : entries) {
        ids.append(e.leg ? e.leg->id() : PlannedLinks::blockOf(e.block->id));
        std::optional<BoardListLineLeg> line;
        if (e.leg)
            if (const auto ll = LineLegLookups::lineLeg(lookup, e.leg->id()))
                line = BoardListLineLeg{ll->flight, ll->index, boardListLineStops(lookup, ll->flight)};
        // The block's line flight is used only when the leg gives none. A block of fewer than two
        // sectors counts as sector 0.
        if (!line && e.block && e.block->lineFlight)
            line = BoardListLineLeg{*e.block->lineFlight, e.block->sectors < 2 ? 0 : e.block->sector,
                                    PlannedLinks::stopsOf(*e.block->lineFlight)};
        lineLegs.append(line);
    }
    QHash<QString, int> sectorsOf;
    for (const auto& line : lineLegs)
        if (line) {
            const int bySt = line->stops.size() >= 2 ? static_cast<int>(line->stops.size()) - 1 : 1;
            int& s = sectorsOf[line->f.id()];
            // The count has to cover what the entries show as well as the stops: three stops give
            // 2 sectors, but an entry with sector 2 raises this to 3. It is at least 1, which the
            // clamp below needs for a valid range.
            s = std::max({s, 1, bySt, line->sector + 1});
        }

    BoardList list;
    // Every flight exists from here on, so people can be added by index in any order.
    list.flights.resize(n);
    const std::optional<Duty> dutyOpt = duty;
    for (qsizetype i = 0; i < n; ++i) {
        BoardFlight& flight = list.flights[i];
        const BoardOrderEntry& e = entries[i];
        flight.id = ids[i];
        flight.leg = e.leg;
        flight.block = e.block;
        const auto& line = lineLegs[i];
        if (!line) continue;
        const LineFlight& f = line->f;
        const int r = line->sector;
        const int s = sectorsOf.value(f.id(), 1);
        flight.lineFlight = f;
        flight.sector = r;
        flight.sectors = s;
        const bool terminal = LineFlightTerminal::hasTerminalData(f);
        // Terminal data replaces the booked passengers as a whole; the two are not mixed.
        const QList<LoadPax> listed =
            terminal ? LineFlightTerminal::terminalPax(f).value_or(QList<LoadPax>()) : LineFlightTerminal::expectedPax(f);
        for (const LoadPax& p : listed) {
            const LoadPax a = LinePaxAdjust::apply(p, dutyOpt, f.id());
            // The stops are half-open: a passenger is on sectors from up to, but not including,
            // to. Without a to they stay to the end. With 3 sectors, from 0 and to 2 they are on
            // sectors 0 and 1, board at 0 and leave after 1.
            const int from = std::clamp(a.from, 0, s - 1);
            const int to = a.to.value_or(s);
            // linePax carries the duty's adjustments and bookedPax the entry as listed. Both are
            // kept because an edit starts from the adjusted stops but is recorded against the
            // listed passenger.
            BoardPax pax{.key = lineKey(f.id(), p.key),
                         .source = terminal ? BoardSource::terminal : BoardSource::booked,
                         .name = "Passenger " + (p.key.startsWith(u'p') ? p.key.mid(1) : p.key),
                         .kg = a.kg,
                         .bagKg = a.bag,
                         .category = a.category,
                         .changed = LinePaxAdjust::changed(dutyOpt, f.id(), p.key),
                         .linePax = a,
                         .bookedPax = p,
                         .lineFlight = f};
            if (!LinePaxAdjust::isOff(dutyOpt, f.id(), p.key)) {
                if (from <= r && r < to) {
                    pax.boards = from == r;
                    pax.leaves = to == r + 1;
                    flight.onBoard.append(pax);
                }
            } else if (r == from) {
                flight.offBoard.append(pax);
            }
        }
    }

    // The place "planned" means this entry: the first that has no leg or whose leg has not
    // started. It stays -1 when every leg has started, and "planned" then has no position.
    qsizetype firstOpen = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (!entries[i].leg || !boardListStarted(*entries[i].leg)) {
            firstOpen = i;
            break;
        }
    const auto blockHasLeg = [&](const QString& blockId) {
        for (const BoardOrderEntry& e : entries)
            if (e.leg && e.block && e.block->id == blockId) return true;
        return false;
    };
    // A block flown as several legs matches more than one entry. Boarding takes the first match
    // and leaving the last, so that the person stays aboard through the whole block.
    const auto placeAt = [&](const std::optional<QString>& place, bool first) -> std::optional<qsizetype> {
        if (!place) return std::nullopt;
        if (*place == u"planned") return firstOpen >= 0 ? std::optional<qsizetype>(firstOpen) : std::nullopt;
        std::optional<qsizetype> found;
        const bool byBlock = place->startsWith(u"plan:");
        const QString blockId = byBlock ? place->mid(5) : QString();
        for (qsizetype i = 0; i < n; ++i) {
            const bool hit = ids[i] == *place || (byBlock && entries[i].block && entries[i].block->id == blockId);
            if (!hit) continue;
            found = i;
            if (first) break;
        }
        return found;
    };

    // The duty's passengers, then its patients.
    struct Person {
        QString key;
        std::optional<MedicalSummary> summary;
        std::optional<CrewSlot> slot;
    };
    QList<Person> people;
    // Other entries with a function other than "Passenger" are left out of this list.
    for (const OtherEntry& e : duty.otherEntries())
        if (!e.slot.function || *e.slot.function == u"Passenger") people.append({e.key, std::nullopt, e.slot});
    for (const MedicalSummary& s : MedicalSummaries::medicalSummaries(lookup, duty.id()))
        people.append({Boarding::patientKey(s.id()), s, std::nullopt});

    for (const Person& person : people) {
        BoardPax base{.key = person.key};
        if (person.summary) {
            const MedicalSummary& s = *person.summary;
            base.source = BoardSource::patient;
            base.name = "Patient " + QString::number(s.patientNo());
            // An overriding weight goes before the patient's own.
            base.kg = s.overrideKg() ? s.overrideKg() : s.weightKg();
            base.category = paxCategoryOfAgeYears(s.ageYears());
            if (s.sex() == u"F" || s.sex() == u"M") base.gender = s.sex();
        } else {
            const auto* entry = duty.record()[person.key].if_object();
            const Json* genericValue = entry ? entry->if_contains("generic") : nullptr;
            const auto generic = genericValue ? tryParseGenericPax(*genericValue) : std::nullopt;
            base.source = BoardSource::crew;
            base.name = crewSlotName(lookup, person.slot);
            base.kg = CrewWeight::kg(lookup, *person.slot);
            base.category = generic ? category(*generic) : PaxCategory::adult;
            base.gender = generic == GenericPax::male ? QStringLiteral("M") : generic == GenericPax::female ? QStringLiteral("F") : QString();
            base.slot = person.slot;
        }

        // Flight index to its boards and leaves marks. Several segments of one person can touch
        // the same flight; the map joins them, so that the person is listed there once.
        QMap<qsizetype, std::pair<bool, bool>> on;
        bool pending = false;
        for (BoardSegment seg : Boarding::segments(duty, person.key)) {
            // The number counts the entries of this list from 1, planned ones included: "flight:2"
            // becomes ids[1]. A number past the end stays a placeholder.
            for (std::optional<QString>* place : {&seg.boardAt, &seg.exitAt})
                if (const auto k = Boarding::flightNumber(*place); k && *k <= n) *place = ids[*k - 1];
            const auto& b = seg.boardAt;
            const auto& x = seg.exitAt;
            // held means the boarding place has no leg yet. With block P planned ahead of leg L2,
            // someone boarding at "plan:P" shows on P but not on L2 until P has a leg.
            bool held = false;
            if (b == u"planned") held = !(firstOpen >= 0 && entries[firstOpen].leg);
            else if (b && b->startsWith(u"plan:")) held = !blockHasLeg(b->mid(5));
            else if (b && b->startsWith(u"flight:")) held = true;
            // open means the leaving place has no leg yet, so it does not end the journey on legs
            // that exist: the person stays aboard these even behind the planned exit.
            bool open = false;
            if (x == u"planned" || (x && x->startsWith(u"flight:"))) open = true;
            else if (x && x->startsWith(u"plan:")) open = !blockHasLeg(x->mid(5));

            // Position -1 means aboard from the first flight. It also stands for a leg id that is
            // not in the list, while a placeholder without a position leaves the person waiting
            // instead.
            qsizetype boardPos = -1;
            if (b) {
                if (const auto at = placeAt(b, true)) boardPos = *at;
                else if (Boarding::isPlaceholder(b)) {
                    pending = true;
                    continue;
                }
            }
            const auto exitAt = x ? placeAt(x, false) : std::nullopt;
            // Without an exit that can be found, the last flight is where the person leaves.
            const qsizetype exitPos = exitAt ? *exitAt : n - 1;
            for (qsizetype f = 0; f < n; ++f) {
                // Entries without a leg follow the plain range between boarding and leaving; held
                // and open affect only entries with a leg.
                const bool takes = !entries[f].leg ? boardPos <= f && f <= exitPos
                                                   : !held && boardPos <= f && (open || f <= exitPos);
                if (!takes) continue;
                auto& flags = on[f];
                // The marks are added up, so a later segment cannot clear one set by an earlier
                // segment. Without a boarding place no flight is marked as the one they board.
                flags.first = flags.first || (b && f == boardPos);
                flags.second = flags.second || f == exitPos;
            }
        }
        // Someone counts as waiting only if no segment put them on a flight; one placed segment is
        // enough to keep them off this list.
        if (on.isEmpty() && pending) list.waiting.append(base);
        for (auto it = on.constBegin(); it != on.constEnd(); ++it) {
            BoardPax pax = base;
            pax.boards = it->first;
            pax.leaves = it->second;
            list.flights[it.key()].onBoard.append(pax);
        }
    }

    for (qsizetype i = 0; i < n; ++i) {
        BoardFlight& flight = list.flights[i];
        const auto& line = lineLegs[i];
        const QStringList stops = line ? line->stops : QStringList();
        const int r = flight.sector;
        // Each end of the route is settled by itself: what the leg says, then the line flight's
        // stops, then the block. A leg with only a departure place still gets its destination from
        // the plan.
        if (flight.leg && !flight.leg->from().trimmed().isEmpty()) flight.from = flight.leg->from();
        else if (line) flight.from = stops.size() < 3 ? stops.value(0) : stops.value(r);
        else if (flight.block) flight.from = flight.block->from;
        if (flight.leg && !flight.leg->to().trimmed().isEmpty()) flight.to = flight.leg->to();
        else if (line) flight.to = stops.size() < 3 ? (stops.isEmpty() ? QString() : stops.back()) : stops.value(r + 1);
        else if (flight.block) flight.to = flight.block->to;
        // The LID follows another order than the route: the block goes before the line flight.
        if (flight.leg && !flight.leg->lid().isEmpty()) flight.lid = flight.leg->lid();
        else if (flight.block && !flight.block->lid.isEmpty()) flight.lid = flight.block->lid;
        else if (line) flight.lid = LineLegLid::lineLegLid(lookup, line->f, r);
    }
    return list;
}

std::optional<FieldChanges> boardAt(const BoardList& list, const Duty& duty, const BoardPax& pax, const BoardFlight& flight,
                                    const QDateTime& now)
{
    if (pax.isLinePax()) {
        // A line passenger can be moved only within their own line flight.
        if (!flight.lineFlight || !pax.lineFlight || flight.lineFlight->id() != pax.lineFlight->id()) return std::nullopt;
        const int from = flight.sector;
        int to = pax.linePax->to.value_or(flight.sectors);
        // Boarding at or behind the old exit would leave an empty span, so the exit moves to the
        // end of this sector. With 3 sectors, an exit of 1 and boarding at sector 2, it becomes 3,
        // which is stored as none because that is the end of the flight.
        if (from >= to) to = from + 1;
        return LinePaxAdjust::set(flight.lineFlight->id(), *pax.bookedPax, from,
                                  to < flight.sectors ? std::optional<int>(to) : std::nullopt);
    }
    const int i = list.indexOf(flight);
    if (i < 0) return std::nullopt;
    // The person leaves the old embark sets before the new one is written, so one boarding place
    // remains.
    FieldChanges changes = BoardingMoves::takeOut(duty, pax.key, BoardKind::embark);
    boardListMerge(changes, Boarding::write(boardListMove(pax.key, BoardKind::embark, flight.id, now)));
    // When the stored exit lies on an earlier flight, it moves to this flight too, or the person
    // would leave before boarding. A set has one kind, so this second takeOut changes other fields
    // than the first.
    if (const auto off = Boarding::latest(duty, pax.key, BoardKind::disembark); off && off->legId)
        for (int j = 0; j < i; ++j)
            if (list.flights[j].id == *off->legId) {
                boardListMerge(changes, BoardingMoves::takeOut(duty, pax.key, BoardKind::disembark));
                boardListMerge(changes, Boarding::write(boardListMove(pax.key, BoardKind::disembark, flight.id, now)));
                break;
            }
    return changes;
}

std::optional<FieldChanges> leaveAt(const BoardList& list, const Duty& duty, const BoardPax& pax, const BoardFlight& flight,
                                    const QDateTime& now)
{
    if (pax.isLinePax()) {
        if (!flight.lineFlight || !pax.lineFlight || flight.lineFlight->id() != pax.lineFlight->id()) return std::nullopt;
        // Leaving before the present boarding sector pulls boarding back to this sector, so that
        // at least one sector remains. An exit after the last sector is stored as none.
        const int from = std::min(flight.sector, pax.linePax->from);
        const int to = flight.sector + 1;
        return LinePaxAdjust::set(flight.lineFlight->id(), *pax.bookedPax, from,
                                  to < flight.sectors ? std::optional<int>(to) : std::nullopt);
    }
    const int i = list.indexOf(flight);
    if (i < 0) return std::nullopt;
    FieldChanges changes = BoardingMoves::takeOut(duty, pax.key, BoardKind::disembark);
    boardListMerge(changes, Boarding::write(boardListMove(pax.key, BoardKind::disembark, flight.id, now)));
    // The mirror of boardAt: a boarding place on a later flight is pulled back to the flight they
    // leave after.
    if (const auto on = Boarding::latest(duty, pax.key, BoardKind::embark); on && on->legId)
        for (qsizetype j = i + 1; j < list.flights.size(); ++j)
            if (list.flights[j].id == *on->legId) {
                boardListMerge(changes, BoardingMoves::takeOut(duty, pax.key, BoardKind::embark));
                boardListMerge(changes, Boarding::write(boardListMove(pax.key, BoardKind::embark, flight.id, now)));
                break;
            }
    return changes;
}

std::optional<FieldChanges> notOnBoard(const Duty& duty, const BoardPax& pax)
{
    if (pax.isLinePax()) {
        const QString flightId = pax.lineFlight->id();
        // The stored stops are passed on with the mark, so that onBoardAgain can bring the
        // passenger back with the same stops.
        const auto stops = LinePaxAdjust::of(duty, flightId, pax.bookedPax->key);
        return LinePaxAdjust::patch(flightId, pax.bookedPax->key, stops ? stops->from : std::nullopt,
                                    stops ? stops->to : std::nullopt, true);
    }
    // Patients cannot be removed here. For the duty's own passengers the entry is cleared together
    // with their place in the boarding sets, so no set goes on naming them.
    if (pax.source != BoardSource::crew) return std::nullopt;
    FieldChanges changes{{pax.key, Json()}};
    boardListMerge(changes, BoardingMoves::takeOut(duty, pax.key));
    return changes;
}

std::optional<FieldChanges> onBoardAgain(const Duty& duty, const BoardPax& pax)
{
    if (!pax.isLinePax()) return std::nullopt;
    const QString flightId = pax.lineFlight->id();
    const auto stops = LinePaxAdjust::of(duty, flightId, pax.bookedPax->key);
    // The same patch as in notOnBoard, but without the final true that marks the passenger as off.
    return LinePaxAdjust::patch(flightId, pax.bookedPax->key, stops ? stops->from : std::nullopt, stops ? stops->to : std::nullopt);
}

std::optional<FieldChanges> automatic(const BoardPax& pax)
{
    if (!pax.isLinePax()) return std::nullopt;
    // Unlike onBoardAgain, this hands over no stops, so an adjusted boarding or leaving place is
    // not carried along.
    return LinePaxAdjust::reset(pax.lineFlight->id(), pax.bookedPax->key);
}

FieldChanges setSegments(const Duty& duty, const QString& member, const QList<BoardSegment>& segments, const QDateTime& now)
{
    FieldChanges changes = BoardingMoves::takeOut(duty, member);
    // The sets hold the outer ends of the journey, the first boarding and the last leaving, while
    // the segment field holds the stretches between. With fewer than two segments that field is
    // cleared and the sets alone count; with none, the person has no stored place at all.
    if (!segments.isEmpty() && segments.front().boardAt)
        boardListMerge(changes, Boarding::write(boardListMove(member, BoardKind::embark, *segments.front().boardAt, now)));
    if (!segments.isEmpty() && segments.back().exitAt)
        boardListMerge(changes, Boarding::write(boardListMove(member, BoardKind::disembark, *segments.back().exitAt, now)));
    boardListMerge(changes, Boarding::writeSegments(member, segments));
    return changes;
}

FieldChanges addAt(const CrewSlot& slot, const QString& boardAt, const QString& exitAt, const QString& id,
                   std::optional<GenericPax> generic, const QDateTime& now)
{
    // The same key names the entry's field and the member in both sets. Entry and sets go into one
    // change, so the new person does not appear without their boarding and leaving places.
    const QString key = "other." + id;
    JsonObject entry = slot.toJson();
    entry["at"] = toJsonString(Boarding::stamp(now));
    if (generic) entry["generic"] = toJsonString(::key(*generic));
    FieldChanges changes{{key, Json(std::move(entry))}};
    boardListMerge(changes, Boarding::write(boardListMove(key, BoardKind::embark, boardAt, now)));
    boardListMerge(changes, Boarding::write(boardListMove(key, BoardKind::disembark, exitAt, now)));
    return changes;
}

} // namespace BoardingList
