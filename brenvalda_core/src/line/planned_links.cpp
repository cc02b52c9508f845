/*
 * Matches the legs flown on a duty with the blocks planned for it (taskings, line flight sectors
 * and the current mission) and gathers the decisions taken on line sectors for the office. Blocks
 * are rebuilt from the store on each call, while links and decisions live in duty fields named by
 * a prefix and the block id, so a block must get the same id every time. Most of the matching
 * rests on blocks and legsOf. Functions that change something return FieldChanges for the caller
 * to store. lineDecisions reads the same duty fields the other way round, from block id back to
 * flight.
 */
#include "line/planned_links.h"

#include "comms/mission_of_duty.h"
#include "duty/expected_flight.h"
#include "flight/flight_log.h"
#include "line/boarding.h"
#include "line/website.h"
#include "model/enum_table.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

struct PlanKeyLabel {
    const char* key;
    const char* label;
};
// Indexed by EnumTable::row, so the rows must stay in the order it gives for the enum; the same
// goes for noticeReasonRows.
constexpr PlanKeyLabel planDecisionRows[] = {{"cancelled", "Cancelled"}, {"suspended", "Suspended"}};

// key is the stored form, label stands on its own, and phrase is worded to sit inside a sentence.
struct NoticeReasonRow {
    const char* key;
    const char* label;
    const char* phrase;
};
constexpr NoticeReasonRow noticeReasonRows[] = {
    {"maintenance", "Technical / maintenance issue", "a technical issue with the helicopter"},
    {"weather", "Adverse weather", "adverse weather conditions"},
    {"operational", "Operational reasons", "operational reasons"},
};

// Each prefix starts a duty field. "planlink.", "planOut.", "planStatus." and "planCancelled." are
// followed by a block id: the legs linked to it, the legs taken out of it, its decision, and a
// bare cancelled mark. "planFree." is followed by a safe leg key and marks a leg meant to have no
// block.
const QString planLinkPrefix = QStringLiteral("planlink.");
const QString planOutPrefix = QStringLiteral("planOut.");
const QString planFreePrefix = QStringLiteral("planFree.");
const QString planStatusPrefix = QStringLiteral("planStatus.");
const QString planCancelledPrefix = QStringLiteral("planCancelled.");

// Takes the place of a missing time in sort keys, so whatever has no time comes last.
constexpr qint64 farFutureMs = 253402300799999;

void mergeChanges(FieldChanges& into, const FieldChanges& more)
{
    for (const auto& [key, value] : more) into.set(key, value);
}

// An emptied list is written as null rather than as an empty array; readList gives an empty list
// for either.
Json textList(const QStringList& items) { return items.isEmpty() ? Json() : Json(toJson(items)); }

// The passengers of one sector: the check-in desk's when it has figures, else the expected ones.
QList<LoadPax> sectorPassengers(const LineFlight& flight, int sector, int sectors)
{
    QList<LoadPax> pax = LineFlightTerminal::hasTerminalData(flight)
                             ? LineFlightTerminal::terminalPax(flight).value_or(QList<LoadPax>())
                             : LineFlightTerminal::expectedPax(flight);
    // A flight with one sector keeps all its passengers without asking which legs they are on.
    if (sectors > 1) pax.removeIf([sector](const LoadPax& p) { return !p.onLeg(sector); });
    return pax;
}

// Three stops make two sectors. The result is at least 1, so a route with one stop or none still
// gives a block, and a flight without a route is always one sector.
int sectorsOf(const LineFlight& flight, const QStringList& names)
{
    return flight.route() ? std::max(static_cast<int>(names.size()) - 1, 1) : 1;
}

QString personName(const RecordLookup& lookup, const QString& id)
{
    const auto person = Lookups::person(lookup, id);
    return person ? person->fullName() : QString();
}

PlannedBlock taskingBlock(const RecordLookup& lookup, const Tasking& tasking)
{
    PlannedBlock b;
    b.id = tasking.id();
    b.title = tasking.routeLabel();
    if (const auto at = tasking.plannedAt()) b.time = toLocal(*at);
    b.anyTime = tasking.anyTime();
    b.plannedBy = personName(lookup, tasking.sentBy());
    b.detail = tasking.record().str("note").value_or(QString());
    b.tasking = tasking;
    const QList<TaskPoint> points = tasking.points();
    if (!points.isEmpty()) {
        b.to = points.back().routeName();
        b.lid = points.back().lid;
        // A tasking with a single point has only a destination; from stays empty and pick then
        // passes over it when comparing origins.
        if (points.size() >= 2) b.from = points.front().routeName();
    }
    return b;
}

// All sectors of a line flight get the flight's departure as their sort time, not their own. That
// keeps them together even when a later sector has no time, and the sector number orders them.
qint64 blockWhen(const PlannedBlock& b)
{
    if (b.lineFlight)
        if (const auto at = b.lineFlight->departAt()) return at->toMSecsSinceEpoch();
    return b.time ? b.time->toMSecsSinceEpoch() : farFutureMs;
}

// Every type but these two counts as an emergency, an empty or unknown one included.
bool isEmergencyType(const QString& type)
{
    return type != u"Hospital transfer" && type != u"Organ, blood or team transport";
}

std::optional<QDateTime> legAt(const Duty& duty, const Leg& leg)
{
    // The colon is optional and text after the minutes is ignored: "0830", "8:30" and "08:30:15"
    // all match, and "830" is read as 8 and 30. An hour such as 25 matches too but is turned away
    // by the validity check below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):?(\\d{2})"));
    QString text = leg.record().str("takeoff").value_or(QString());
    // The off-block time is used only when the record has no take-off field at all; an unreadable
    // take-off does not fall back to it.
    if (!leg.record().has("takeoff")) text = leg.record().str("blockOff").value_or(QString());
    const auto m = pattern.match(text.trimmed());
    const auto day = tryParseIsoDay(duty.date());
    if (!m.hasMatch() || !day) return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt());
    if (!time.isValid()) return std::nullopt;
    return QDateTime(*day, time, localZone());
}

// Reads a list as it will be once the pending changes are stored. A pending null means an emptied
// list, so it must not fall through to the duty's old value.
QStringList readList(const Duty& duty, const FieldChanges& pending, const QString& key)
{
    if (const Json* v = pending.find(key)) {
        QStringList out;
        if (const auto* list = v->if_array())
            for (const Json& item : *list)
                if (const auto t = jsonText(item)) out.append(*t);
        return out;
    }
    return duty.record().strings(key);
}

// The legs the duty links to blocks whose flight, tasking or message the store does not hold: one
// the synchronisation has not brought yet. They stay where they were linked (elsewhere, or
// before that record came) instead of being taken for legs without a block.
QSet<QString> linkedBeyondTheStore(const RecordLookup& lookup, const Duty& duty)
{
    QSet<QString> legs;
    for (const auto& e : duty.record().fields()) {
        if (!e.key.startsWith(planLinkPrefix)) continue;
        const QString blockId = e.key.mid(planLinkPrefix.size());
        // Sector blocks carry a "#" and a number after the flight id, and the store knows only the
        // flight: "x#1" is looked up as "x".
        if (lookup.get(blockId.section(u'#', 0, 0))) continue;
        const QStringList out = duty.record().strings(planOutPrefix + blockId);
        for (const QString& id : duty.record().strings(e.key))
            if (!out.contains(id)) legs.insert(id);
    }
    return legs;
}

// An open block can still take a leg: none of the duty's legs belongs to it and no decision has
// been made on it.
bool isOpen(const RecordLookup& lookup, const Duty& duty, const PlannedBlock& block)
{
    return PlannedLinks::legsOf(lookup, duty, block).isEmpty() && !PlannedLinks::statusOf(duty, block.id);
}

std::optional<QString> fieldAuthor(const Duty& duty, const QString& key)
{
    const FieldValue* f = duty.record().field(key);
    return f ? f->b : std::nullopt;
}

} // namespace

QString key(PlanDecision d) { return QString::fromLatin1(planDecisionRows[EnumTable::row(d)].key); }
QString label(PlanDecision d) { return QString::fromLatin1(planDecisionRows[EnumTable::row(d)].label); }

std::optional<PlanDecision> tryParsePlanDecision(const Json& value)
{
    const auto t = jsonText(value);
    return t ? EnumTable::byKey(*t, allPlanDecisions, planDecisionRows) : std::nullopt;
}

QString key(NoticeReason r) { return QString::fromLatin1(noticeReasonRows[EnumTable::row(r)].key); }
QString label(NoticeReason r) { return QString::fromUtf8(noticeReasonRows[EnumTable::row(r)].label); }
QString phrase(NoticeReason r) { return QString::fromLatin1(noticeReasonRows[EnumTable::row(r)].phrase); }

std::optional<NoticeReason> tryParseNoticeReason(const Json& value)
{
    const auto t = jsonText(value);
    return t ? EnumTable::byKey(*t, allNoticeReasons, noticeReasonRows) : std::nullopt;
}

// Only a known status is required. An unknown reason or an unreadable time is dropped on its own
// and the decision still counts.
std::optional<PlanStatus> PlanStatus::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const Json* s = map->if_contains("status");
    const auto decision = s ? tryParsePlanDecision(*s) : std::nullopt;
    if (!decision) return std::nullopt;
    PlanStatus out;
    out.status = *decision;
    if (const Json* r = map->if_contains("reason")) out.reason = tryParseNoticeReason(*r);
    if (const Json* n = map->if_contains("note")) out.note = jsonText(*n).value_or(QString());
    if (const Json* b = map->if_contains("by")) out.by = jsonText(*b).value_or(QString());
    if (const Json* a = map->if_contains("at"); a && a->is_string()) out.at = FlightTime::parse(*a);
    return out;
}

// Members without a value are left out; fromJson gives them their defaults again.
JsonObject PlanStatus::toJson() const
{
    JsonObject out{{"status", ::toJson(key(status))}};
    if (reason) out["reason"] = ::toJson(key(*reason));
    if (const QString n = note.trimmed(); !n.isEmpty()) out["note"] = ::toJson(n);
    if (!by.isEmpty()) out["by"] = ::toJson(by);
    if (at) out["at"] = FlightTime::isoUtcJson(*at);
    return out;
}

QString PlanStatus::why() const
{
    QStringList parts;
    if (reason) parts.append(label(*reason));
    if (const QString n = note.trimmed(); !n.isEmpty()) parts.append(n);
    return parts.join(QStringLiteral(" · "));
}

// Makes the leg id a boarding set carries while the block has no leg yet. carryOver recognises the
// prefix and cuts off its five characters, so the two must change together.
QString PlannedLinks::blockOf(const QString& id) { return QStringLiteral("plan:") + id; }

// The leg id becomes part of a field name, so each character outside letters, digits, "_" and "-"
// turns into "_": "leg:7.a" gives "leg_7_a". Fields must be written and read through the same
// function.
QString PlannedLinks::safeLegKey(const QString& legId)
{
    QString out = legId;
    for (QChar& c : out)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'))
            c = u'_';
    return out;
}

// Without a route either end may be missing, so the list can hold two names, one or none.
QStringList PlannedLinks::stopsOf(const LineFlight& flight)
{
    QStringList out;
    if (const auto route = flight.route()) {
        for (const QString& s : route->stops) out.append(route->stopName(s));
        return out;
    }
    if (const auto from = flight.from()) out.append(from->routeName());
    if (const auto to = flight.to()) out.append(to->routeName());
    return out;
}

namespace {
// Appends the block of the operation-centre mission the duty has taken, if any.
void plannedAppendMission(QList<PlannedBlock>& out, const RecordLookup& lookup, const Duty& duty, const PlannedLinks::Clock& clock);
} // namespace

QList<PlannedBlock> PlannedLinks::blocks(const RecordLookup& lookup, const Duty& duty, const Clock& clock)
{
    QList<PlannedBlock> out = flightBlocks(lookup, duty);
    // The mission is added after the sorted flight blocks and is not sorted in by time. unlinked
    // and decide depend on this order when they speak of later blocks.
    plannedAppendMission(out, lookup, duty, clock);
    return out;
}

QList<PlannedBlock> PlannedLinks::flightBlocks(const RecordLookup& lookup, const Duty& duty)
{
    QList<PlannedBlock> out;
    const auto helicopter = duty.helicopterId();
    // Without a helicopter there are no flight blocks; blocks can still add the mission.
    if (helicopter) {
        const QString date = duty.date();
        QList<PlannedBlock> taskingBlocks;
        for (const ExpectedEntry& entry : ExpectedFlights::onDay(lookup, date, *helicopter))
            if (entry.tasking.status() != TaskingStatus::cancelled) taskingBlocks.append(taskingBlock(lookup, entry.tasking));

        QList<PlannedBlock> lineBlocks;
        QSet<QString> taken;
        // The line flights departing on the duty's day only, not those of every year stored.
        QList<LineFlight> flights;
        // The end is the start of the next calendar day, not 24 hours later, so days on which the
        // clocks change are covered in full. An unreadable date gives no line flights.
        if (const QDate day = QDate::fromString(date, Qt::ISODate); day.isValid())
            flights = LineFlightLookups::lineFlights(lookup, {day.startOfDay(localZone()), day.addDays(1).startOfDay(localZone())});
        for (const LineFlight& flight : flights) {
            if (flight.helicopterId() != *helicopter || flight.date() != date) continue;
            if (flight.status() == LineFlightStatus::cancelled || flight.status() == LineFlightStatus::draft) continue;
            const QStringList names = stopsOf(flight);
            const int sectors = sectorsOf(flight, names);
            // Stop times are fetched only when there are sectors after the first; that one uses
            // the flight's own departure.
            const QList<LineStopTime> times = sectors > 1 ? LineRouteLookups::lineStops(lookup, flight) : QList<LineStopTime>();
            for (int sector = 0; sector < sectors; ++sector) {
                PlannedBlock b;
                b.id = flight.id();
                b.lineFlight = flight;
                b.sector = sector;
                b.sectors = sectors;
                if (sectors > 1) {
                    // The suffix gives each sector its own link and decision fields on the duty.
                    // lineDecisions splits it off again; a flight with one sector keeps the bare
                    // id.
                    b.id += u'#' + QString::number(sector);
                    b.title = names[sector] + QStringLiteral(" → ") + names[sector + 1];
                    b.from = names[sector];
                    b.to = names[sector + 1];
                } else {
                    b.title = flight.routeLabel();
                    if (!names.isEmpty()) {
                        b.from = names.front();
                        b.to = names.back();
                    }
                }
                if (sector == 0) {
                    if (const auto at = flight.departAt()) b.time = toLocal(*at);
                } else if (sector < times.size() && times[sector].depart) {
                    b.time = toLocal(*times[sector].depart);
                }
                b.detail = QStringLiteral("Line flight");
                if (sectors > 1)
                    b.detail += QStringLiteral(" · flight ") + QString::number(sector + 1) + QStringLiteral(" of ")
                                + QString::number(sectors);
                if (const auto booked = sectorPassengers(flight, sector, sectors).size(); booked > 0)
                    b.detail += QStringLiteral(" · ") + QString::number(booked) + QStringLiteral(" booked");
                if (sectors == 1)
                    if (const auto taskingId = flight.taskingId()) {
                        // A one-sector flight carried by one of the day's taskings stands in for it.
                        const auto replaced = std::find_if(taskingBlocks.begin(), taskingBlocks.end(),
                                                           [&](const PlannedBlock& t) { return t.id == *taskingId; });
                        if (replaced != taskingBlocks.end()) {
                            // With the tasking's id and the tasking itself, legs already linked to
                            // the tasking count for this block too. lineDecisions finds the flight
                            // of such an id through byTasking.
                            b.id = replaced->id;
                            b.tasking = replaced->tasking;
                            b.plannedBy = replaced->plannedBy;
                            taken.insert(replaced->id);
                        }
                    }
                lineBlocks.append(b);
            }
        }
        // Has to wait until all flights are through, since any of them may have taken over a
        // tasking.
        for (const PlannedBlock& b : taskingBlocks)
            if (!taken.contains(b.id)) out.append(b);
        out.append(lineBlocks);
        // The sectors of one flight share their time key, so the sector number orders them. Blocks
        // equal in both keep the order in which they were added.
        std::stable_sort(out.begin(), out.end(), [](const PlannedBlock& a, const PlannedBlock& b) {
            return std::pair(blockWhen(a), a.sector) < std::pair(blockWhen(b), b.sector);
        });
    }
    return out;
}

namespace {

void plannedAppendMission(QList<PlannedBlock>& out, const RecordLookup& lookup, const Duty& duty, const PlannedLinks::Clock& clock)
{
    const auto message = MissionOfDuty::currentMissionOf(lookup, duty.id(), clock.now);
    if (const auto mission = message ? message->mission() : std::nullopt) {
        QString place;
        // The first place with a label is the start; the town is used only when no place has one.
        for (const MissionStop& stop : mission->places())
            if (!stop.label.isEmpty()) {
                place = stop.label;
                break;
            }
        if (place.isEmpty()) place = mission->town;
        const QStringList hospitals = mission->hospitals();
        const QString hospital = hospitals.isEmpty() ? QString() : hospitals.front();
        PlannedBlock b;
        b.id = message->id();
        QStringList title;
        if (!place.isEmpty()) title.append(place);
        if (!hospital.isEmpty()) title.append(hospital);
        // With a place and a hospital this reads "place → hospital", with one of them just that
        // one, and with neither the mission's type.
        b.title = title.isEmpty() ? mission->type : title.join(QStringLiteral(" → "));
        if (const auto at = message->at()) b.time = toLocal(*at);
        b.plannedBy = personName(lookup, message->from());
        b.detail = mission->summary();
        b.isMission = true;
        b.from = place;
        b.emergency = isEmergencyType(mission->type);
        out.append(b);
    }
}

} // namespace

// Joins the tasking's own legs with those linked on the duty, then takes out the "planOut." legs.
// The removal must come last, as it is how a duty overrules the tasking's list.
QStringList PlannedLinks::legsOf(const RecordLookup& lookup, const Duty& duty, const PlannedBlock& block)
{
    QSet<QString> linked;
    if (block.tasking)
        for (const QString& id : block.tasking->legIds()) linked.insert(id);
    for (const QString& id : duty.record().strings(planLinkPrefix + block.id)) linked.insert(id);
    for (const QString& id : duty.record().strings(planOutPrefix + block.id)) linked.remove(id);
    QStringList out;
    if (linked.isEmpty()) return out;
    // Going through the duty's legs drops ids of legs it does not have and puts the rest in the
    // duty's leg order, which carryOver needs for its first and last leg.
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id()))
        if (linked.contains(leg.id())) out.append(leg.id());
    return out;
}

// If several blocks claim the leg, the first in the order of blocks is given.
std::optional<PlannedBlock> PlannedLinks::plannedFor(const RecordLookup& lookup, const Leg& leg, const Clock& clock)
{
    const auto duty = Lookups::duty(lookup, leg.dutyId());
    if (!duty) return std::nullopt;
    for (const PlannedBlock& b : blocks(lookup, *duty, clock))
        if (legsOf(lookup, *duty, b).contains(leg.id())) return b;
    return std::nullopt;
}

bool PlannedLinks::isFree(const Duty& duty, const QString& legId) { return duty.record().flag(planFreePrefix + safeLegKey(legId)); }

// Looks at the "planlink." fields only: links written by autoLink count as well, but a leg known
// just from a tasking's own list does not, and "planOut." is not considered.
bool PlannedLinks::linkedByHand(const Duty& duty, const QString& legId)
{
    for (const auto& e : duty.record().fields())
        if (e.key.startsWith(planLinkPrefix) && duty.record().strings(e.key).contains(legId)) return true;
    return false;
}

// Gathers the linked legs of the whole duty in one pass, for callers that would otherwise go
// through its fields once per leg.
QSet<QString> PlannedLinks::linkedByHand(const Duty& duty)
{
    QSet<QString> out;
    for (const auto& e : duty.record().fields())
        if (e.key.startsWith(planLinkPrefix))
            for (const QString& id : duty.record().strings(e.key)) out.insert(id);
    return out;
}

// The field is written as a whole, so the legs already linked are carried along; linking a leg
// twice leaves the list as it was.
FieldChanges PlannedLinks::link(const Duty& duty, const PlannedBlock& block, const QString& legId)
{
    QStringList ids = duty.record().strings(planLinkPrefix + block.id);
    if (!ids.contains(legId)) ids.append(legId);
    return FieldChanges{{planLinkPrefix + block.id, toJson(ids)}};
}

// candidatesIn must not be empty, and the callers here check that first. Blocks with the leg's
// origin are preferred, then those with its destination, then all of them; the planned time
// decides among what is left. Without a leg the first block is taken.
PlannedBlock PlannedLinks::pick(const QList<PlannedBlock>& candidatesIn, const Duty& duty, const std::optional<Leg>& leg)
{
    if (!leg || candidatesIn.size() == 1) return candidatesIn.front();
    const QString from = leg->from().trimmed().toUpper();
    const QString to = leg->to().trimmed().toUpper();
    QList<PlannedBlock> candidates;
    if (!from.isEmpty())
        for (const PlannedBlock& b : candidatesIn)
            if (!b.from.isEmpty() && b.from.toUpper() == from) candidates.append(b);
    // The destination is compared only when no block matched the origin, so a match on the origin
    // is never overruled by it.
    if (candidates.isEmpty() && !to.isEmpty())
        for (const PlannedBlock& b : candidatesIn)
            if (!b.to.isEmpty() && b.to.toUpper() == to) candidates.append(b);
    if (candidates.isEmpty()) candidates = candidatesIn;
    // Example: for a leg at 09:10, a block at 09:30 (20 minutes off) beats one at 08:00 (70
    // minutes off). Blocks without a fixed time drop out as soon as one has it; if none has, the
    // first candidate stays.
    if (candidates.size() != 1)
        if (const auto at = legAt(duty, *leg)) {
            QList<PlannedBlock> timed;
            for (const PlannedBlock& b : candidates)
                if (b.time && !b.anyTime) timed.append(b);
            if (!timed.isEmpty()) {
                const qint64 ms = at->toMSecsSinceEpoch();
                std::stable_sort(timed.begin(), timed.end(), [ms](const PlannedBlock& a, const PlannedBlock& b) {
                    return std::llabs(a.time->toMSecsSinceEpoch() - ms) < std::llabs(b.time->toMSecsSinceEpoch() - ms);
                });
                candidates = timed;
            }
        }
    return candidates.front();
}

// Nothing is returned when there is nothing to write: the leg already has a block, is marked free,
// is linked to a block the store does not hold, or no block is open.
std::optional<FieldChanges> PlannedLinks::linkLeg(const RecordLookup& lookup, const Duty& duty, const QString& legId,
                                                  const Clock& clock)
{
    const QList<PlannedBlock> all = blocks(lookup, duty, clock);
    QList<PlannedBlock> open;
    for (const PlannedBlock& b : all) {
        const QStringList legs = legsOf(lookup, duty, b);
        if (legs.contains(legId)) return std::nullopt;
        if (legs.isEmpty() && !statusOf(duty, b.id)) open.append(b);
    }
    if (isFree(duty, legId) || open.isEmpty() || linkedBeyondTheStore(lookup, duty).contains(legId)) return std::nullopt;
    return link(duty, pick(open, duty, Lookups::leg(lookup, legId)), legId);
}

// Does for all legs of the duty what linkLeg does for one, giving each open block at most one leg,
// in the duty's leg order.
std::optional<FieldChanges> PlannedLinks::autoLink(const RecordLookup& lookup, const Duty& duty, const Clock& clock)
{
    const QList<PlannedBlock> all = blocks(lookup, duty, clock);
    if (all.isEmpty()) return std::nullopt;
    // Legs linked to blocks not in the store count as linked from the start; otherwise they would
    // be given a second block.
    QSet<QString> linked = linkedBeyondTheStore(lookup, duty);
    QList<PlannedBlock> open;
    for (const PlannedBlock& b : all) {
        const QStringList legs = legsOf(lookup, duty, b);
        for (const QString& id : legs) linked.insert(id);
        if (legs.isEmpty() && !statusOf(duty, b.id)) open.append(b);
    }
    FieldChanges changes;
    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id())) {
        if (open.isEmpty()) break;
        if (linked.contains(leg.id()) || isFree(duty, leg.id())) continue;
        // A leg with no destination, off-block time or take-off time is left for a later call; an
        // origin alone is not enough to claim a block.
        if (leg.to().trimmed().isEmpty() && leg.blockOff().isEmpty() && leg.takeoff().isEmpty()) continue;
        const PlannedBlock block = pick(open, duty, leg);
        // The duty is not changed until the caller stores the result, so legsOf would still find
        // this block without a leg. The list has to be shortened by hand.
        open.removeIf([&block](const PlannedBlock& b) { return b.id == block.id; });
        linked.insert(leg.id());
        mergeChanges(changes, link(duty, block, leg.id()));
    }
    return changes.empty() ? std::nullopt : std::optional(changes);
}

// Moves boarding sets made for a block before it had a leg over to the leg that now flies it. Sets
// whose block is gone or still has no leg stay as they are.
std::optional<FieldChanges> PlannedLinks::carryOver(const RecordLookup& lookup, const Duty& duty, const Clock& clock)
{
    std::optional<QList<PlannedBlock>> all;
    FieldChanges changes;
    for (const BoardingSet& set : Boarding::sets(duty)) {
        if (!set.legId || !set.legId->startsWith(u"plan:")) continue;
        // The blocks are built only when the first such set turns up, and once for all sets.
        if (!all) all = blocks(lookup, duty, clock);
        const QString blockId = set.legId->mid(5);
        const auto block = std::find_if(all->begin(), all->end(), [&](const PlannedBlock& b) { return b.id == blockId; });
        if (block == all->end()) continue;
        const QStringList legs = legsOf(lookup, duty, *block);
        if (legs.isEmpty()) continue;
        BoardingSet moved = set;
        // If a block was flown in two legs A and B, people boarded for A, so an embark set goes to
        // A and any other kind to B.
        moved.legId = set.kind == BoardKind::embark ? legs.front() : legs.back();
        changes.set(QStringLiteral("board.") + set.id, moved.toJson());
    }
    return changes.empty() ? std::nullopt : std::optional(changes);
}

// Lists the blocks that have neither legs nor a decision although they should have one by now: a
// later block was flown, the duty is closed or finished, or the planned time is well past.
QList<PlannedBlock> PlannedLinks::unlinked(const RecordLookup& lookup, const Duty& duty, const Clock& clock)
{
    const QList<PlannedBlock> all = blocks(lookup, duty, clock);
    QList<bool> hasLegs;
    // Worked out for all blocks first, because the loop below looks ahead at the blocks after each
    // one.
    for (const PlannedBlock& b : all) hasLegs.append(!legsOf(lookup, duty, b).isEmpty());
    const QDateTime now = clock.now ? *clock.now : QDateTime::currentDateTimeUtc();
    QList<PlannedBlock> out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const PlannedBlock& b = all[i];
        if (hasLegs[i] || statusOf(duty, b.id)) continue;
        // Example: with legs on the second of three blocks only, the first is listed by this rule
        // and the third is not.
        const bool laterFlown = std::any_of(hasLegs.begin() + i + 1, hasLegs.end(), [](bool v) { return v; });
        // A block planned for 10:00 is late once it is past 13:00. One without a time, or open to
        // any time, is never late.
        const bool late = b.time && !b.anyTime && b.time->addSecs(3 * 3600) < now;
        if (laterFlown || duty.isClosed() || duty.isFinished() || late) out.append(b);
    }
    return out;
}

// Takes the leg out of the other blocks and puts it into target; without a target it is marked
// free. pending holds changes not stored yet, which the result builds on.
FieldChanges PlannedLinks::move(const RecordLookup& lookup, const Duty& duty, const QString& legId,
                                const std::optional<PlannedBlock>& target, const FieldChanges& pending, const Clock& clock)
{
    FieldChanges changes;
    // Looks in this call's changes first, then in pending, then on the duty. Lists are written
    // whole, so starting from an older one would undo an earlier change.
    const auto read = [&](const QString& key) {
        if (const Json* v = changes.find(key)) {
            FieldChanges only;
            only.set(key, *v);
            return readList(duty, only, key);
        }
        return readList(duty, pending, key);
    };
    for (const PlannedBlock& b : blocks(lookup, duty, clock)) {
        if (target && b.id == target->id) continue;
        QStringList linked = read(planLinkPrefix + b.id);
        if (linked.contains(legId)) {
            linked.removeOne(legId);
            changes.set(planLinkPrefix + b.id, textList(linked));
        }
        // The tasking's own leg list is not touched; the duty notes the exception under
        // "planOut.", which legsOf takes off at the end.
        if (b.tasking && b.tasking->legIds().contains(legId)) {
            QStringList out = read(planOutPrefix + b.id);
            if (!out.contains(legId)) changes.set(planOutPrefix + b.id, toJson(out << legId));
        }
    }
    if (target) {
        QStringList linked = read(planLinkPrefix + target->id);
        if (!linked.contains(legId)) changes.set(planLinkPrefix + target->id, toJson(linked << legId));
        // An earlier "planOut." entry for the target has to go, or legsOf would remove the leg
        // again in spite of its new link.
        QStringList out = read(planOutPrefix + target->id);
        if (out.contains(legId)) {
            out.removeOne(legId);
            changes.set(planOutPrefix + target->id, textList(out));
        }
    }
    // Having a block clears the free mark. Having none sets it, and that keeps linkLeg and
    // autoLink from giving the leg a block again.
    changes.set(planFreePrefix + safeLegKey(legId), target ? Json() : Json(true));
    return changes;
}

// A readable "planStatus." wins. The bare "planCancelled." mark gives a status with its defaults,
// so without reason, author or time; values other than true do not count.
std::optional<PlanStatus> PlannedLinks::statusOf(const Duty& duty, const QString& blockId)
{
    if (auto status = PlanStatus::fromJson(duty.record()[planStatusPrefix + blockId])) return status;
    if (duty.record()[planCancelledPrefix + blockId] == Json(true)) return PlanStatus{};
    return std::nullopt;
}

FieldChanges PlannedLinks::decide(const RecordLookup& lookup, const Duty& duty, const PlannedBlock& block,
                                  const std::optional<PlanStatus>& status, bool relanded, const Clock& clock)
{
    // The bare mark is cleared in every case; if it stayed, statusOf would still report a status
    // after the decision was withdrawn.
    FieldChanges changes{{planStatusPrefix + block.id, status ? Json(status->toJson()) : Json()},
                         {planCancelledPrefix + block.id, Json()}};
    // When the decision is withdrawn, or with relanded set, the legs stay with the block.
    // Otherwise they go to later open blocks, one each, or become free.
    if (!status || relanded) return changes;
    const QStringList legs = legsOf(lookup, duty, block);
    if (legs.isEmpty()) return changes;
    const QList<PlannedBlock> all = blocks(lookup, duty, clock);
    const auto self = std::find_if(all.begin(), all.end(), [&](const PlannedBlock& b) { return b.id == block.id; });
    QList<PlannedBlock> open;
    // Only blocks after this one can take the legs. If this one is no longer among the blocks, all
    // of them are looked at.
    for (auto it = self == all.end() ? all.begin() : self + 1; it != all.end(); ++it)
        if (isOpen(lookup, duty, *it)) open.append(*it);
    for (const QString& legId : legs) {
        std::optional<PlannedBlock> target;
        // Example: with two legs and one open block, the first leg gets the block; the second
        // finds none, so move marks it free.
        if (!open.isEmpty()) {
            const SyncRecord* rec = lookup.get(legId);
            target = pick(open, duty, rec && rec->type == Leg::recordType ? std::optional(Leg(*rec)) : std::nullopt);
            open.removeIf([&target](const PlannedBlock& b) { return b.id == target->id; });
        }
        // The changes so far go in as pending, so the second leg taken out of a block starts from
        // the list the first one left behind.
        mergeChanges(changes, move(lookup, duty, legId, target, changes, clock));
    }
    return changes;
}

// ---- the office's view of sector decisions ----

bool LineSectorDecision::handled() const
{
    // The mark names the decision it was made for. A sector handled as suspended and later
    // cancelled therefore counts as not handled again.
    const auto* mark = flight.record()[QStringLiteral("decisionHandled.") + QString::number(sector)].if_object();
    const Json* d = mark ? mark->if_contains("decision") : nullptr;
    return d && jsonText(*d) == key(status.status);
}

QList<LoadPax> LineSectorDecision::passengers() const { return sectorPassengers(flight, sector, sectors); }

QString LineSectorDecision::route() const
{
    const QStringList names = PlannedLinks::stopsOf(flight);
    // The stops are read afresh and may be fewer than when sectors was counted, hence the check
    // before indexing.
    if (sectors > 1 && sector + 1 < names.size()) return names[sector] + QStringLiteral(" → ") + names[sector + 1];
    return flight.routeLabel();
}

// sectorKey is the sector number as text, or "all" for the whole flight; these are the two forms
// the handled functions read. Undoing writes null, which removes the mark.
FieldChanges LineSectorDecision::handledFields(const QString& sectorKey, const QString& decisionKey, const QString& authorId,
                                               bool undo, std::optional<QDateTime> now)
{
    const QString field = QStringLiteral("decisionHandled.") + sectorKey;
    if (undo) return FieldChanges{{field, Json()}};
    const QDateTime at = now ? *now : QDateTime::currentDateTimeUtc();
    return FieldChanges{{field, JsonObject{{"decision", ::toJson(decisionKey)}, {"by", ::toJson(authorId)},
                                           {"at", FlightTime::isoUtcJson(at)}}}};
}

// Every sector decision must be handled first. A flight the office cancelled also needs its "all"
// mark to say cancelled or, only when there is no such mark, a readable time for the cancellation
// mail.
bool LineCancellation::handled() const
{
    for (const LineSectorDecision& d : decisions)
        if (!d.handled()) return false;
    if (!officeCancelled()) return true;
    if (const auto* all = flight.record()["decisionHandled.all"].if_object()) {
        const Json* d = all->if_contains("decision");
        return d && jsonText(*d) == u"cancelled";
    }
    return FlightTime::parse(flight.record()["cancelMailSentAt"]).has_value();
}

// The decisions are one per sector, so their number can be held against the sector count: two
// cancelled out of three is not all, and suspended ones do not count.
bool LineCancellation::allCancelled() const
{
    if (officeCancelled()) return true;
    if (decisions.isEmpty()) return false;
    const auto cancelled = std::count_if(decisions.begin(), decisions.end(),
                                         [](const LineSectorDecision& d) { return d.status.status == PlanDecision::cancelled; });
    return cancelled >= decisions.front().sectors;
}

bool LineCancellation::onlySuspended() const
{
    // The check for an empty list is needed because all_of is true when there is nothing to test.
    return !officeCancelled() && !decisions.isEmpty()
           && std::all_of(decisions.begin(), decisions.end(),
                          [](const LineSectorDecision& d) { return d.status.status == PlanDecision::suspended; });
}

QString LineCancellation::reasonPhrase() const
{
    for (const LineSectorDecision& d : decisions)
        if (d.status.reason) return phrase(*d.status.reason);
    return {};
}

// Goes through all duties and keeps one decision per flight sector, the latest when several duties
// decided on it. The result is in order of departure, then sector.
QList<LineSectorDecision> LineDecisionLookups::lineDecisions(const RecordLookup& lookup)
{
    const QList<LineFlight> flights = LineFlightLookups::lineFlights(lookup);
    if (flights.isEmpty()) return {};
    QHash<QString, LineFlight> byId;
    // A flight with one sector may have its decision stored under its tasking's id, so flights
    // must be found by that as well.
    QHash<QString, LineFlight> byTasking;
    for (const LineFlight& f : flights) {
        byId.insert(f.id(), f);
        if (const auto t = f.taskingId()) byTasking.insert(*t, f);
    }
    QList<LineSectorDecision> found;
    QHash<QString, qsizetype> byKey;
    for (const Duty& duty : Lookups::duties(lookup)) {
        QStringList ids;
        for (const auto& m : duty.record().withPrefix(planStatusPrefix)) ids.append(toQString(std::string_view(m.key())));
        // A block may have both fields; its id is taken once and statusOf settles which one
        // counts.
        for (const auto& m : duty.record().withPrefix(planCancelledPrefix))
            if (const QString id = toQString(std::string_view(m.key())); !ids.contains(id)) ids.append(id);
        // Filled when a decision with linked legs first needs it, then shared by all decisions of
        // this duty.
        std::optional<QSet<QString>> dutyLegs;
        for (const QString& id : ids) {
            const auto status = PlannedLinks::statusOf(duty, id);
            if (!status) continue;
            // "x#1" means sector 1 of flight x; an id without "#", or with no number after it,
            // means sector 0.
            const qsizetype hash = id.lastIndexOf(u'#');
            const QString base = hash < 0 ? id : id.left(hash);
            const auto flightIt = byId.constFind(base);
            const LineFlight* flight = flightIt != byId.cend() ? &*flightIt : nullptr;
            if (!flight) {
                const auto t = byTasking.constFind(id);
                if (t == byTasking.cend()) continue;
                flight = &*t;
            }
            const int sectors = sectorsOf(*flight, PlannedLinks::stopsOf(*flight));
            bool ok = false;
            int sector = hash < 0 ? 0 : id.mid(hash + 1).toInt(&ok);
            if (!ok) sector = 0;
            // Drops a decision on a sector the flight's present route no longer has.
            if (sector >= sectors) continue;
            const QString key = flight->id() + u'#' + QString::number(sector);
            const auto existing = byKey.constFind(key);
            if (existing != byKey.cend()) {
                // A decision without a time counts as earlier than any timed one.
                const auto msOf = [](const std::optional<QDateTime>& at) {
                    return at ? at->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
                };
                // Only a strictly earlier decision is skipped, so with equal times, or none on
                // either side, the one read later replaces the one before.
                if (msOf(status->at) < msOf(found[*existing].status.at)) continue;
            }
            QStringList linked = duty.record().strings(planLinkPrefix + id);
            for (const QString& out : duty.record().strings(planOutPrefix + id)) linked.removeAll(out);
            bool afterTakeoff = false;
            if (!linked.isEmpty()) {
                if (!dutyLegs) {
                    dutyLegs.emplace();
                    for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id())) dutyLegs->insert(leg.id());
                }
                // A link alone is not enough: the leg must still be among the duty's legs.
                afterTakeoff = std::any_of(linked.begin(), linked.end(), [&](const QString& l) { return dutyLegs->contains(l); });
            }
            auto author = fieldAuthor(duty, planStatusPrefix + id);
            // Follows the choice made in statusOf, so that the author belongs to the field the
            // status was read from.
            if (!PlanStatus::fromJson(duty.record()[planStatusPrefix + id])) author = fieldAuthor(duty, planCancelledPrefix + id);
            LineSectorDecision decision{*flight, afterTakeoff, sector, sectors, *status, author};
            if (existing != byKey.cend()) {
                // Replaced in place, because byKey holds positions in found.
                found[*existing] = decision;
            } else {
                byKey.insert(key, found.size());
                found.append(decision);
            }
        }
    }
    const auto when = [](const LineSectorDecision& d) {
        const auto at = d.flight.departAt();
        return std::pair(at ? at->toMSecsSinceEpoch() : farFutureMs, d.sector);
    };
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return when(a) < when(b); });
    return found;
}

// Groups the sector decisions by flight and adds the flights cancelled without one. Flights
// without a departure time, or departing before from, are left out of the grouping.
QList<LineCancellation> LineDecisionLookups::lineCancellations(const RecordLookup& lookup, const QDateTime& from)
{
    QList<LineCancellation> out;
    QHash<QString, qsizetype> byFlight;
    for (const LineSectorDecision& d : lineDecisions(lookup)) {
        const auto at = d.flight.departAt();
        if (!at || *at < from) continue;
        const auto it = byFlight.constFind(d.flight.id());
        // byFlight holds positions, not pointers, because out may move its elements as it grows.
        // Each flight's decisions arrive in sector order, which reasonPhrase uses when it takes
        // the first reason.
        if (it != byFlight.cend()) {
            out[*it].decisions.append(d);
        } else {
            byFlight.insert(d.flight.id(), out.size());
            out.append(LineCancellation{d.flight, {d}});
        }
    }
    // These have an empty decision list. A cancelled flight that also has sector decisions is
    // already in out and must not appear twice.
    for (const LineFlight& f : LineFlightLookups::lineFlights(lookup, {.from = from}))
        if (f.status() == LineFlightStatus::cancelled && !byFlight.contains(f.id())) out.append(LineCancellation{f, {}});
    // Sorted once more because the flights added last stand at the end whatever their departure.
    std::stable_sort(out.begin(), out.end(), [](const LineCancellation& a, const LineCancellation& b) {
        const auto x = a.flight.departAt();
        const auto y = b.flight.departAt();
        return (x ? x->toMSecsSinceEpoch() : farFutureMs) < (y ? y->toMSecsSinceEpoch() : farFutureMs);
    });
    return out;
}
