/*
 * Works out the flight a person should expect, and lists taskings around a day with the flight
 * logs of their legs. ExpectedFlight::of asks its sources in turn: an open leg of the duty's last
 * flight, the helicopter's tasking, the activity's preset route, and finally the home base alone.
 * The ExpectedFlights functions share selected and entries, and differ in which days they pick and
 * in sort direction.
 */
#include "duty/expected_flight.h"

#include "duty/preset_route.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <algorithm>
#include <limits>

namespace {

// Matches the trimmed text against site codes and names without regard to case, and the first site
// that fits gives its route name. Text that fits no site is kept as typed; blank text gives
// nullopt.
std::optional<ExpectedPlace> namedPlace(const RecordLookup& lookup, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QString upper = text.toUpper();
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
        if (site.code().toUpper() == upper || site.name().toUpper() == upper) return ExpectedPlace{site.routeName()};
    return ExpectedPlace{text};
}

std::optional<ExpectedPlace> basePlace(const RecordLookup& lookup, const std::optional<Base>& base)
{
    if (!base) return std::nullopt;
    // The base's own landing site, found by an id built from the base's, takes precedence, so that
    // the base is named as in routes. The base's plain name is the fallback.
    if (const auto site = LandingSiteLookups::landingSite(lookup, QStringLiteral("landingSite:base-") + base->id()))
        return ExpectedPlace{site->routeName()};
    return ExpectedPlace{base->name()};
}

QList<ExpectedPlace> placesOf(const std::optional<ExpectedPlace>& base, const QList<TaskPoint>& points)
{
    QList<ExpectedPlace> places;
    // The base goes first, so leg 0 runs from the base to the first landing. Without a base, leg 0
    // starts at the first landing.
    if (base) places.append(*base);
    for (const TaskPoint& p : TaskPoint::landings(points)) places.append(ExpectedPlace{p.routeName()});
    return places;
}

std::optional<ExpectedFlight> flightAt(const QList<ExpectedPlace>& places, int index)
{
    if (places.isEmpty()) return std::nullopt;
    // A lone place is a departure without a destination, whatever the index.
    if (places.size() == 1) return ExpectedFlight{places.front(), std::nullopt};
    const int i = std::max(index, 0);
    // Leg i needs places i and i + 1. With base, A and B, index 0 gives base to A, index 1 gives A
    // to B, and index 2 is past the end; a negative index counts as 0.
    if (i > places.size() - 2) return std::nullopt;
    return ExpectedFlight{places[i], places[i + 1]};
}

// The tasking's day: the planned day, else the local day it was sent.
std::optional<QString> dayOf(const Tasking& t)
{
    if (auto planned = t.plannedDay()) return planned;
    const auto sent = t.sentAt();
    return sent ? std::optional<QString>(localIsoDay(*sent)) : std::nullopt;
}

QList<Tasking> selected(const RecordLookup& lookup, const std::optional<QString>& helicopterId)
{
    QList<Tasking> out;
    // Cancelled taskings are dropped, except those whose "closedBy" is "replaced".
    for (const Tasking& t : TaskingLookups::taskings(lookup, {.activeOnly = false, .helicopterId = helicopterId}))
        if (t.status() != TaskingStatus::cancelled || t.record().str("closedBy") == u"replaced") out.append(t);
    return out;
}

QList<ExpectedEntry> entries(const RecordLookup& lookup, const QList<Tasking>& taskings, bool latestFirst)
{
    QList<ExpectedEntry> out;
    for (const Tasking& t : taskings) {
        ExpectedEntry entry{t, {}};
        for (const QString& legId : t.legIds()) {
            const auto leg = Lookups::leg(lookup, legId);
            // A leg or log that cannot be found is passed over, but the tasking keeps its entry,
            // if need be with no logs. Several legs of one log add it once.
            const auto log = leg ? LandingSiteLookups::flightLog(lookup, leg->flightLogId()) : std::nullopt;
            if (!log) continue;
            const bool seen = std::any_of(entry.logs.begin(), entry.logs.end(), [&](const FlightLog& l) { return l.id() == log->id(); });
            if (!seen) entry.logs.push_back(*log);
        }
        out.append(std::move(entry));
    }
    const auto timeOf = [](const ExpectedEntry& e) {
        auto at = e.tasking.plannedAt();
        if (!at) at = e.tasking.sentAt();
        // A tasking with neither a planned nor a sent time sorts as the oldest: first in ascending
        // order, last with latestFirst.
        return at ? at->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(out.begin(), out.end(), [&](const ExpectedEntry& a, const ExpectedEntry& b) {
        // Swapping the comparison, instead of reversing the sorted list, keeps taskings of equal
        // time in lookup order both ways.
        return latestFirst ? timeOf(a) > timeOf(b) : timeOf(a) < timeOf(b);
    });
    return out;
}

} // namespace

std::optional<ExpectedFlight> ExpectedFlight::of(const RecordLookup& lookup, const QString& userId, int index,
                                                 const QDateTime& now)
{
    // The hour is fixed at 8 here and does not follow GlobalSettings::dayStartHour.
    const QString day = currentDutyDate({.dayStartHour = 8, .now = now});
    const QList<Roster> rosters = Lookups::rostersOf(lookup, userId, day);
    const std::optional<Roster> roster = rosters.isEmpty() ? std::nullopt : std::optional<Roster>(rosters.front());
    std::optional<Duty> duty;
    for (const Duty& d : Lookups::duties(lookup, {.activityId = std::nullopt, .date = day, .includeArchived = false}))
        if (!d.isClosed() && !d.isFinished() && d.roleOf(userId)) {
            duty = d;
            break;
        }
    if (!roster && !duty) return std::nullopt;

    // Where both exist, the duty outranks the roster for helicopter, base and activity, as it
    // records what was actually started.
    std::optional<QString> helicopter = duty ? duty->helicopterId() : std::nullopt;
    if (!helicopter && roster) helicopter = roster->helicopterId();
    // Reading the roster without a check is allowed only because the return above ensures that a
    // duty or a roster exists.
    const auto base = Lookups::base(lookup, duty ? duty->baseId() : roster->baseId());
    QString activityId = duty ? duty->activityId() : QString();
    if (activityId.isEmpty() && roster) activityId = roster->activityId();

    if (duty) {
        const QList<FormRecord> flights = Lookups::flightsOf(lookup, duty->id());
        // Takes the first leg of the last flight that has no "landing" yet and names at least one
        // end. The index plays no part here.
        if (!flights.isEmpty())
            for (const Leg& leg : Lookups::legsOf(lookup, flights.back().id()))
                if (!leg.record().has("landing") && (!leg.from().isEmpty() || !leg.to().isEmpty())) {
                    // A blank departure becomes an empty place, while a blank destination stays
                    // nullopt.
                    const auto from = namedPlace(lookup, leg.from());
                    return ExpectedFlight{from.value_or(ExpectedPlace{}), namedPlace(lookup, leg.to())};
                }
    }

    const auto home = basePlace(lookup, base);
    if (helicopter) {
        auto tasking = TaskingLookups::activeTasking(lookup, *helicopter, now);
        // Only without an active tasking is a planned one taken, the first for this helicopter and
        // day.
        if (!tasking)
            for (const Tasking& t : TaskingLookups::plannedTaskings(lookup, now))
                if (t.helicopterId() == *helicopter && t.plannedDay() == day) {
                    tasking = t;
                    break;
                }
        if (tasking) {
            const QList<TaskPoint> points = tasking->points();
            // A tasking without points falls through to the preset route. One with points settles
            // the answer, so an index past its last leg gives nullopt and the route is not tried.
            if (!points.isEmpty()) return flightAt(placesOf(home, points), index);
        }
    }

    if (!activityId.isEmpty())
        if (const auto route = PresetRouteLookups::rosterRoute(lookup, activityId, day)) {
            const QList<TaskPoint> points = route->points();
            if (!points.isEmpty()) return flightAt(placesOf(home, points), index);
        }

    if (!home) return std::nullopt;
    return ExpectedFlight{*home, std::nullopt};
}

QList<ExpectedEntry> ExpectedFlights::of(const RecordLookup& lookup, const QString& day, const std::optional<QString>& helicopterId,
                                         const QDateTime& now)
{
    QList<Tasking> picked;
    for (const Tasking& t : selected(lookup, helicopterId))
        if (dayOf(t) == day || t.waitingAt(now)) picked.append(t);
    return entries(lookup, picked, false);
}

QList<ExpectedEntry> ExpectedFlights::onDay(const RecordLookup& lookup, const QString& day, const std::optional<QString>& helicopterId)
{
    QList<Tasking> picked;
    // Unlike of, this compares the day only; a tasking without a day matches none.
    for (const Tasking& t : selected(lookup, helicopterId))
        if (dayOf(t) == day) picked.append(t);
    return entries(lookup, picked, false);
}

QList<ExpectedEntry> ExpectedFlights::before(const RecordLookup& lookup, const QString& day, const std::optional<QString>& helicopterId)
{
    QList<Tasking> picked;
    // ISO days compare as text. Taskings without a day are left out, and the list runs from the
    // latest back.
    for (const Tasking& t : selected(lookup, helicopterId))
        if (const auto d = dayOf(t); d && *d < day) picked.append(t);
    return entries(lookup, picked, true);
}
