/*
 * Decides which helicopter flies each leg of a line flight and derives from it the seats on offer,
 * and separately lists coming flights with too many passengers or a seat flag. legHelicopter
 * collects the candidates from the flight, the rosters and the duty, and the newest field stamp
 * wins. LineSeating::of asks it for each leg and counts the seats of the matching mass and balance
 * definition. The overbooking functions do not use that result: they compare the booked counts
 * with the flight's own maxPax.
 */
#include "line/line_swap.h"

#include "line/website.h"
#include "model/helicopter.h"
#include "model/hlc.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "util/counted.h"
#include "util/dates.h"

#include <algorithm>

namespace {

// Checks the shape only, so 99:99 passes. The fixed width is what lets helicopterAt compare times
// as text; a key like 9:30 would sort after 13:00.
bool isClockKey(QStringView key)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return key.size() == 5 && digit(key[0]) && digit(key[1]) && key[2] == u':' && digit(key[3]) && digit(key[4]);
}

// A field with an empty stamp counts as having none, so it ranks behind every stamped decision.
std::optional<QString> stampOf(const SyncRecord& rec, FieldKey key)
{
    const FieldValue* field = rec.field(key);
    if (!field || field->t.isEmpty()) return std::nullopt;
    return field->t;
}

// The leg id at that place of the flight's tasking, when there is one.
std::optional<QString> swapLegIdOf(const RecordLookup& lookup, const LineFlight& flight, int index)
{
    const SyncRecord* rec = flight.taskingId() ? lookup.get(*flight.taskingId()) : nullptr;
    // The id may point to a deleted record or one of another type, so both are checked before it
    // is read as a tasking.
    if (!rec || rec->type != Tasking::recordType || rec->isDeleted()) return std::nullopt;
    const QStringList legs = Tasking(*rec).legIds();
    if (index < 0 || index >= legs.size()) return std::nullopt;
    return legs[index];
}

// Follows the flight's tasking to the leg at this index and on to its duty; a gap anywhere on the
// way gives none.
std::optional<Duty> swapDutyOfLeg(const RecordLookup& lookup, const LineFlight& flight, int index)
{
    const auto leg = Lookups::leg(lookup, swapLegIdOf(lookup, flight, index));
    return leg ? Lookups::duty(lookup, leg->dutyId()) : std::nullopt;
}

} // namespace

QList<HeliTime> RosterHelicopterTimes::helicopterTimes(const Roster& roster)
{
    QList<HeliTime> out;
    for (const auto& change : roster.record().map("heliAt")) {
        const QString time = toQString(std::string_view(change.key()));
        const auto heli = jsonText(change.value());
        if (isClockKey(time) && heli && !heli->isEmpty()) out.append(HeliTime{time, *heli});
    }
    return out;
}

HeliAt RosterHelicopterTimes::helicopterAt(const Roster& roster, const QString& time)
{
    const HeliTime* best = nullptr;
    // The list needs a name of its own because best points into it.
    const QList<HeliTime> times = helicopterTimes(roster);
    // With changes at 08:00 and 13:00, a leg at 12:59 gets the first, one at 13:00 the second, and
    // one at 07:30 the roster's own helicopter.
    for (const HeliTime& t : times)
        if (t.time <= time && (!best || t.time > best->time)) best = &t;
    // All changes of the day share the one stamp of the map field, so editing any entry renews the
    // rank of them all in legHelicopter.
    if (best) return HeliAt{best->helicopterId, stampOf(roster.record(), "heliAt")};
    return HeliAt{roster.helicopterId(), stampOf(roster.record(), "helicopterId")};
}

QString label(LegHeliSource source)
{
    switch (source) {
    case LegHeliSource::terminal: return QStringLiteral("Switched at the terminal");
    case LegHeliSource::flight: return QStringLiteral("Set on the line flight");
    case LegHeliSource::roster: return QStringLiteral("From the roster");
    case LegHeliSource::duty: return QStringLiteral("On the crew's duty");
    }
    return {};
}

std::optional<QDateTime> LegHelicopter::changedAt() const
{
    // A stamp that does not parse gives no time, the same as a missing one.
    const auto hlc = stamp ? Hlc::tryParse(*stamp) : std::nullopt;
    return hlc ? std::optional(QDateTime::fromMSecsSinceEpoch(hlc->atMillis, Qt::UTC)) : std::nullopt;
}

QList<Activity> LineHelicopterLookups::lineActivities(const RecordLookup& lookup, const std::optional<QString>& baseId)
{
    QList<Activity> out = Lookups::activities(lookup, {.baseId = baseId});
    out.removeIf([](const Activity& a) { return a.operation().compare(u"line", Qt::CaseInsensitive) != 0; });
    return out;
}

QList<Base> LineHelicopterLookups::lineBases(const RecordLookup& lookup)
{
    QSet<QString> ids;
    for (const Activity& a : lineActivities(lookup)) ids.insert(a.baseId());
    QList<Base> out = Lookups::bases(lookup);
    out.removeIf([&ids](const Base& b) { return !ids.contains(b.id()); });
    return out;
}

// Tries the flight's own base, then the base of its helicopter if that is a line base, then the
// only line base there is. With several line bases and no other hint the answer is none.
std::optional<QString> LineHelicopterLookups::lineFlightBaseId(const RecordLookup& lookup, const LineFlight& flight)
{
    if (const QString own = flight.baseId(); !own.isEmpty()) return own;
    const QList<Base> bases = lineBases(lookup);
    const auto heli = Lookups::helicopter(lookup, flight.helicopterId());
    const QString heliBase = heli ? heli->baseId() : QString();
    // The check on heli keeps an unknown helicopter, whose base reads as empty text, from matching
    // a base.
    for (const Base& b : bases)
        if (b.id() == heliBase && heli) return b.id();
    if (bases.size() == 1) return bases.front().id();
    return std::nullopt;
}

bool LineHelicopterLookups::isLineDuty(const RecordLookup& lookup, const Duty& duty)
{
    const auto activity = Lookups::activity(lookup, duty.activityId());
    return activity && activity->operation().compare(u"line", Qt::CaseInsensitive) == 0;
}

// Candidates are appended in the order terminal, flight, roster, duty, and that order matters: it
// decides between equal stamps. The result has no helicopter when no candidate names a known one.
LegHelicopter LineHelicopterLookups::legHelicopter(const RecordLookup& lookup, const LineFlight& flight, int index)
{
    QList<LegHelicopter> candidates;
    const SyncRecord& rec = flight.record();
    // The map is keyed by the leg's index as text, so "0" is the first leg.
    const Json* switched = rec.map("legHeli").if_contains(QString::number(index).toStdString());
    if (const auto t = switched ? jsonText(*switched) : std::nullopt; t && !t->isEmpty())
        candidates.append({*t, LegHeliSource::terminal, stampOf(rec, "legHeli")});
    if (!flight.helicopterId().isEmpty())
        candidates.append({flight.helicopterId(), LegHeliSource::flight, stampOf(rec, "helicopterId")});

    std::optional<QDateTime> at;
    const QList<LineStopTime> stops = LineRouteLookups::lineStops(lookup, flight);
    // The leg starts at the stop with the same index. Its departure is preferred, then its
    // arrival, and the flight's departure stands in when the stop has neither or the index is out
    // of range.
    if (index >= 0 && index < stops.size()) at = stops[index].depart ? stops[index].depart : stops[index].arrive;
    if (!at) at = flight.departAt();
    if (at) {
        // Rosters are looked up by local day and local time, so the conversion must come before
        // both are taken; near midnight the UTC day can differ.
        const QDateTime local = toLocal(*at);
        const QString day = isoDate(local);
        // When the flight's base is unknown, the line activities of every base are searched.
        for (const Activity& activity : lineActivities(lookup, lineFlightBaseId(lookup, flight)))
            for (Shift shift : activity.shifts())
                if (const auto roster = Lookups::roster(lookup, activity.id(), day, shift)) {
                    const HeliAt found = RosterHelicopterTimes::helicopterAt(*roster, hhmm(local));
                    if (found.helicopterId) candidates.append({found.helicopterId, LegHeliSource::roster, found.stamp});
                }
    }
    if (const auto duty = swapDutyOfLeg(lookup, flight, index))
        if (const auto heli = duty->helicopterId(); heli && !heli->isEmpty())
            candidates.append({*heli, LegHeliSource::duty, stampOf(duty->record(), "helicopterId")});

    // Unknown helicopters go before the sort, so that a newer decision naming one cannot hide an
    // older decision that still holds.
    candidates.removeIf([&lookup](const LegHelicopter& c) { return !Lookups::helicopter(lookup, c.helicopterId); });
    if (candidates.isEmpty()) return LegHelicopter{std::nullopt, LegHeliSource::flight, std::nullopt};
    // Stamps are compared as text, newest first. A missing stamp counts as empty text and sorts
    // last, and the stable sort keeps the order of appending among equals.
    std::stable_sort(candidates.begin(), candidates.end(), [](const LegHelicopter& a, const LegHelicopter& b) {
        return a.stamp.value_or(QString()) > b.stamp.value_or(QString());
    });
    return candidates.front();
}

std::optional<MbDefinition> LineHelicopterLookups::legDefinition(const RecordLookup& lookup, const LineFlight& flight, int index,
                                                                 const QString& helicopterId)
{
    const auto heli = Lookups::helicopter(lookup, helicopterId);
    if (!heli) return std::nullopt;
    std::optional<QString> configId;
    // The duty's configuration applies only when the duty has this same helicopter; an id chosen
    // for another one would not belong here.
    if (const auto duty = swapDutyOfLeg(lookup, flight, index); duty && duty->helicopterId() == heli->id())
        configId = duty->record().str("heliConfig");
    const auto config = heli->config(configId);
    if (!config) return std::nullopt;
    return definitionOf(*config, heli->model());
}

int LineFlightSwap::peakSeatsTaken(const LineFlight& flight)
{
    // Passengers change between legs, so counts of 4, 6 and 2 need 6 seats, not 12. Without counts
    // for the legs the flight's total is used.
    const QList<int> legs = flight.legSeats();
    if (legs.isEmpty()) return flight.seatsTaken();
    return std::max(0, *std::max_element(legs.begin(), legs.end()));
}

int LineFlightSwap::overbooked(const LineFlight& flight)
{
    const auto status = flight.status();
    if (status == LineFlightStatus::cancelled || status == LineFlightStatus::flown) return 0;
    // With 6 on the busiest leg and 5 seats the result is 1; free seats give 0, not a negative
    // number.
    return std::max(0, peakSeatsTaken(flight) - flight.maxPax());
}

QString SwapIssue::text() const
{
    QStringList parts;
    if (overbooked > 0)
        parts.append(counted(overbooked, QStringLiteral("passenger"))
                     + QStringLiteral(" too many: ") + QString::number(LineFlightSwap::peakSeatsTaken(flight))
                     + QStringLiteral(" booked on ") + QString::number(flight.maxPax()) + QStringLiteral(" seats"));
    if (!seatsFlag.isEmpty()) parts.append(seatsFlag);
    return parts.join(QStringLiteral(". "));
}

QList<SwapIssue> LineSwapLookups::swapIssues(const RecordLookup& lookup, const QDateTime& from)
{
    QList<SwapIssue> out;
    for (const LineFlight& f : LineFlightLookups::lineFlights(lookup, {.from = from.toUTC()})) {
        const auto status = f.status();
        if (status == LineFlightStatus::cancelled || status == LineFlightStatus::flown) continue;
        const int over = LineFlightSwap::overbooked(f);
        const QString flag = f.record().str("seatsFlag").value_or(QString());
        // Either reason is enough, so a flagged flight is listed even with nobody too many.
        if (over > 0 || !flag.isEmpty()) out.append(SwapIssue{f, over, flag});
    }
    return out;
}

LineSeating LineSeating::of(const RecordLookup& lookup, const LineFlight& flight)
{
    const auto route = flight.route();
    // Three stops make two legs. A flight without a route, or with fewer than two stops, is
    // treated as one leg, and the count is capped at 20.
    const int legs = route ? std::clamp(static_cast<int>(route->stops.size()) - 1, 1, 20) : 1;
    LineSeating out;
    std::optional<int> least;
    for (int i = 0; i < legs; ++i) {
        const LegHelicopter chosen = LineHelicopterLookups::legHelicopter(lookup, flight, i);
        // A leg without a helicopter still adds an empty text, so positions in the list match the
        // leg indexes.
        out.helicopterIds.append(chosen.helicopterId.value_or(QString()));
        if (const auto heli = Lookups::helicopter(lookup, chosen.helicopterId)) {
            int seats = 0;
            if (const auto def = LineHelicopterLookups::legDefinition(lookup, flight, i, heli->id()))
                for (const MbStation& s : def->stations())
                    if (s.kind == MbStationKind::seat) ++seats;
            // The leg with the fewest seats limits the whole flight: 6 and 4 give 4. A count of 0
            // means there is no usable configuration and is reported as a problem instead of
            // becoming the limit.
            if (seats > 0) least = least ? std::min(*least, seats) : seats;
            else if (!out.problem)
                out.problem = heli->label()
                              + QStringLiteral(" has no seat configuration yet: set it up under the helicopter (mass & balance), "
                                               "the seats are not guessed.");
        } else if (!out.problem) {
            out.problem = QStringLiteral("No helicopter is set for this flight, so its seats are not known.");
        }
    }
    // One unsolved leg withholds the number altogether, because the smallest of the known legs
    // could still be too high.
    if (!out.problem) out.maxPax = least;
    return out;
}
