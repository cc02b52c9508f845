/*
 * Turns lists of trips, each a time and a route, into writes for line flights and for the day's
 * roster, and reads the stored day plans such lists come from. paint is the centre: it makes one
 * template per trip, gives it a departure on each date, removes unbooked flights that are no
 * longer planned and has rosterFeed note the result. followType carries a changed route type to
 * the flights from today on. rosterTrips and isFollowing read back what rosterFeed wrote. The
 * writes are returned and not stored, so one call does not see its own changes through the lookup.
 */
#include "line/line_plan.h"

#include "duty/preset_route.h"
#include "flight/flight_log.h"
#include "line/line_swap.h"
#include "line/line_timetable.h"
#include "line/line_types.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QHash>

namespace {

std::optional<QString> rosterRouteIdOf(const Roster& roster)
{
    // An empty route id counts as no route, so rosterFeed and isFollowing need not tell the two
    // apart.
    const auto id = roster.record().str("routeId");
    return id && !id->isEmpty() ? id : std::nullopt;
}

std::optional<QDateTime> localMidnight(const QString& date)
{
    const auto day = tryParseIsoDay(date);
    return day ? std::optional(QDateTime(*day, QTime(0, 0), localZone())) : std::nullopt;
}

} // namespace

std::optional<LineTrip> LineTrip::fromJson(const Json& json, const RecordLookup& lookup)
{
    const auto* map = json.if_object();
    if (!map) return std::nullopt;
    const Json* routeValue = map->if_contains("route");
    std::optional<LineRoute> route;
    if (routeValue) {
        // The stored line type is tried first, so its current stops and name win over what the
        // value itself can be parsed into.
        route = LineTypeLookups::lineType(lookup, *routeValue);
        if (!route) route = LineRoute::tryParse(*routeValue);
    }
    const auto time = JsonMembers::string(*map, "time");
    // A trip without a valid time or a known route is dropped whole. plannedValues later cuts the
    // time at fixed positions and depends on this check.
    if (!time || !LineSeason::validTime(*time) || !route) return std::nullopt;
    return LineTrip{*time, *route, JsonMembers::string(*map, "helicopterId").value_or(QString())};
}

JsonObject LineTrip::toJson() const
{
    // Of the route, only the id is kept, so fromJson needs the lookup to get the stops back. An
    // empty helicopter id is left out and reads back as empty, which means the season's
    // helicopter.
    JsonObject out{{"time", ::toJson(time)}, {"route", ::toJson(route.id)}};
    if (!helicopterId.isEmpty()) out["helicopterId"] = ::toJson(helicopterId);
    return out;
}

std::optional<LineDayPlan> LineDayPlan::fromJson(const Json& json, const RecordLookup& lookup)
{
    const auto* map = json.if_object();
    if (!map) return std::nullopt;
    const auto id = JsonMembers::string(*map, "id");
    // A plan must have an id, while a missing name becomes empty and missing trips give an empty
    // plan. Trips that cannot be read are skipped without failing the plan.
    if (!id || id->isEmpty()) return std::nullopt;
    LineDayPlan plan{*id, JsonMembers::string(*map, "name").value_or(QString()), {}};
    if (const Json* trips = map->if_contains("trips"); trips && trips->is_array())
        for (const Json& item : trips->as_array())
            if (auto trip = LineTrip::fromJson(item, lookup)) plan.trips.append(std::move(*trip));
    // Times are compared as text, which follows the clock for two-digit hours. The stable sort
    // keeps trips with equal times in their stored order.
    std::stable_sort(plan.trips.begin(), plan.trips.end(), [](const LineTrip& a, const LineTrip& b) { return a.time < b.time; });
    return plan;
}

JsonObject LineDayPlan::toJson() const
{
    JsonArray list;
    for (const LineTrip& t : trips) list.push_back(t.toJson());
    return JsonObject{{"id", ::toJson(id)}, {"name", ::toJson(name)}, {"trips", std::move(list)}};
}

QList<LineDayPlan> LinePlanner::plans(const RecordLookup& lookup)
{
    QList<LineDayPlan> out;
    const SyncRecord* settings = lookup.get(QStringLiteral("settings"));
    if (!settings) return out;
    for (const Json& item : settings->list("linePlans"))
        if (auto plan = LineDayPlan::fromJson(item, lookup)) out.append(std::move(*plan));
    return out;
}

QString LinePlanner::codes(const QList<LineTrip>& trips)
{
    QStringList parts;
    for (const LineTrip& t : trips) {
        QString code = t.time + u' ' + t.route.code();
        if (t.route.dir == u"cw") code += QStringLiteral(" ↻");
        else if (t.route.dir == u"ccw") code += QStringLiteral(" ↺");
        parts.append(code);
    }
    return parts.join(QStringLiteral(" · "));
}

QStringList LinePlanner::dates(const QDateTime& first, const QDateTime& last, const QSet<int>& weekdays)
{
    QStringList out;
    // Stepping by calendar day keeps a change of summer time from skipping or repeating one.
    for (QDate day = toLocal(first).date(); QDateTime(day, QTime(0, 0), localZone()) <= last; day = day.addDays(1))
        if (weekdays.isEmpty() || weekdays.contains(day.dayOfWeek())) out.append(isoDate(day));
    return out;
}

QString LinePlanner::plannedFlightId(const QString& date, const QString& time)
{
    // 2025-03-04 and 09:30 give "lineFlight:plan-2025-03-04-0930". The route is not part of the
    // id, so painting another route at the same time changes the same record instead of adding a
    // second flight.
    return QStringLiteral("lineFlight:plan-") + date + u'-' + QString(time).remove(u':');
}

QList<LineFlight> LinePlanner::flightsOn(const RecordLookup& lookup, const QString& date)
{
    const auto start = localMidnight(date);
    if (!start) return {};
    // The end is the next local midnight and not 24 hours later, so a day with a clock change is
    // covered in full at 23 or 25 hours.
    const QDateTime end(start->date().addDays(1), QTime(0, 0), localZone());
    QList<LineFlight> out = LineFlightLookups::lineFlights(lookup, {.from = start->toUTC(), .to = end.toUTC()});
    out.removeIf([](const LineFlight& f) { return f.status() == LineFlightStatus::cancelled; });
    return out;
}

namespace {

// What a trip's flights share on every day: all of the flight but its departure.
struct PlannedFlightTemplate {
    LineRoute route;
    TaskPoint from;
    TaskPoint to;
    QString helicopterId;
    // Points into the seasons of the timetable given to plannedTemplate, so that timetable must
    // live, unchanged, as long as the template. Null when no season names a helicopter; the trip
    // must then name its own.
    const LineSeason* season = nullptr;
    QString presetId;
};

// why, when given, receives what keeps the trip from becoming a flight.
std::optional<PlannedFlightTemplate> plannedTemplate(const RecordLookup& lookup, const LineTimetable& timetable, const LineTrip& trip,
                                                     QString* why = nullptr)
{
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return std::nullopt;
    };
    // The stored type replaces the copy held by the trip, so a plan loaded before an edit still
    // gives flights with the current stops.
    const LineRoute route = LineTypeLookups::lineType(lookup, trip.route.id).value_or(trip.route);
    if (route.stops.size() < 2) return fail(QStringLiteral("the trip type ") + route.name + QStringLiteral(" has no passengers' route yet"));
    // The first two stops become the flight's from and to. Both need a point, and the reason names
    // the first stop without one.
    std::optional<TaskPoint> ends[2];
    for (int i = 0; i < 2; ++i) {
        const QString& stop = route.stops[i];
        ends[i] = LineTypeLookups::lineStopPoint(lookup, stop, route.stopName(stop));
        if (!ends[i]) return fail(QStringLiteral("the stop ") + route.stopName(stop) + QStringLiteral(" has no landing site"));
    }
    const LineSeason* season = nullptr;
    // The first season that names a helicopter also supplies the seats and prices in
    // plannedValues, even when the trip brings its own helicopter.
    for (const LineSeason& s : timetable.seasons)
        if (!s.helicopterId.isEmpty()) {
            season = &s;
            break;
        }
    const QString helicopterId = !trip.helicopterId.isEmpty() ? trip.helicopterId : season ? season->helicopterId : QString();
    if (helicopterId.isEmpty()) return fail(QStringLiteral("no season of the timetable names a helicopter"));
    return PlannedFlightTemplate{route, *ends[0], *ends[1], helicopterId, season, LinePlanner::presetFor(lookup, route)};
}

std::optional<FieldChanges> plannedValues(const PlannedFlightTemplate& t, const QString& date, const QString& time)
{
    const auto day = tryParseIsoDay(date);
    if (!day) return std::nullopt;
    // The time is cut by position: "09:30" gives 09 from left(2) and 30 from mid(3). It is a local
    // wall time, so the departure keeps its clock time across a change of summer time.
    const QDateTime departure(*day, QTime(time.left(2).toInt(), time.mid(3).toInt()), localZone());
    JsonObject values = LineFlight::fields({.departAt = departure,
                                            .from = t.from,
                                            .to = t.to,
                                            .helicopterId = t.helicopterId,
                                            .maxPax = t.season ? t.season->maxPax : 0,
                                            .status = LineFlightStatus::open,
                                            .route = t.route});
    values["presetId"] = ::toJson(t.presetId);
    // A price the season does not have is left out of the values and not written as 0, so a
    // missing price cannot be taken for a free seat.
    if (t.season && t.season->priceAdult) values["priceAdult"] = *t.season->priceAdult;
    if (t.season && t.season->priceChild) values["priceChild"] = *t.season->priceChild;
    if (t.season && t.season->priceInfant) values["priceInfant"] = *t.season->priceInfant;
    return FieldChanges::fromJson(values);
}

// The flights of each local day of the dates, read in one pass over the store.
QHash<QString, QList<LineFlight>> flightsByDay(const RecordLookup& lookup, const QStringList& dates)
{
    QHash<QString, QList<LineFlight>> out;
    if (dates.isEmpty()) return out;
    QString first = dates.front();
    QString last = dates.front();
    // ISO dates sort as text in calendar order, so the earliest and latest are found without
    // parsing and the list may come in any order.
    for (const QString& d : dates) {
        first = std::min(first, d);
        last = std::max(last, d);
    }
    const auto start = localMidnight(first);
    const auto lastDay = tryParseIsoDay(last);
    if (!start || !lastDay) return out;
    const QDateTime end(lastDay->addDays(1), QTime(0, 0), localZone());
    // The range runs from the first to the last date, so days between that were not asked for can
    // be in the result too; paint looks up just its own dates. Cancelled flights are left out and
    // so are not deleted by paint.
    for (const LineFlight& f : LineFlightLookups::lineFlights(lookup, {.from = start->toUTC(), .to = end.toUTC()}))
        if (f.status() != LineFlightStatus::cancelled) out[f.date()].append(f);
    return out;
}

} // namespace

std::optional<FieldChanges> LinePlanner::flightValues(const RecordLookup& lookup, const QString& date, const LineTrip& trip)
{
    const LineTimetable timetable = LineTimetableLookups::lineTimetable(lookup);
    // The template points into the local timetable, which is why the values are worked out before
    // this function returns.
    const auto t = plannedTemplate(lookup, timetable, trip);
    return t ? plannedValues(*t, date, trip.time) : std::nullopt;
}

std::optional<QString> LinePlanner::whyNoFlight(const RecordLookup& lookup, const LineTrip& trip)
{
    QString why;
    // Runs the same checks as the planning itself, so a reason is given exactly when no template
    // can be made. None means the trip passes them.
    if (plannedTemplate(lookup, LineTimetableLookups::lineTimetable(lookup), trip, &why)) return std::nullopt;
    return why;
}

QString LinePlanner::noFlightText(const RecordLookup& lookup, const QList<LineTrip>& trips)
{
    QStringList parts;
    // Trips without a problem add nothing, so the text is empty when each trip can become a
    // flight.
    for (const LineTrip& t : trips)
        if (const auto why = whyNoFlight(lookup, t)) parts.append(QStringLiteral("No flight at ") + t.time + QStringLiteral(": ") + *why);
    return parts.join(QStringLiteral("; "));
}

std::optional<RecordWrite> LinePlanner::rosterFeed(const RecordLookup& lookup, const QString& date, const QList<LineTrip>& trips)
{
    const QList<Activity> activities = LineHelicopterLookups::lineActivities(lookup);
    if (activities.isEmpty()) return std::nullopt;
    // The feed goes to the first line activity and its day shift, even when there are more
    // activities.
    const Activity& activity = activities.front();
    const auto roster = Lookups::roster(lookup, activity.id(), date, Shift::day);
    std::optional<JsonObject> feed;
    std::optional<QString> current;
    if (roster) {
        if (const Json& f = roster->record()["lineFeed"]; f.is_object()) feed = f.as_object();
        current = rosterRouteIdOf(*roster);
    }
    // Stays null without trips or when no preset route is stored under the id, so the roster is
    // not pointed at a route that does not exist.
    Json preset;
    if (!trips.isEmpty()) {
        const QString id = presetFor(lookup, trips.front().route);
        if (PresetRouteLookups::presetRoute(lookup, id)) preset = ::toJson(id);
    }
    // The roster follows the plan while it has no route or still has the one fed last time. If "a"
    // was fed and the roster now says "b", someone chose "b": the route is left alone below and
    // only the trips and the feed are updated.
    bool following = true;
    if (current) {
        const Json* fed = feed ? feed->if_contains("routeId") : nullptr;
        following = fed && jsonText(*fed) == *current;
    }
    // Clearing a day that has no roster must not create an empty one.
    if (!roster && trips.isEmpty()) return std::nullopt;
    // The key fields go into each write, so it can create the roster as well as change it.
    FieldChanges values = Roster::keyFields(activity, date, Shift::day);
    if (following) values.set(QStringLiteral("routeId"), preset);
    if (trips.isEmpty()) {
        // Null takes back what an earlier feed stored. When the roster was following, its route is
        // set to null as well, since preset is null without trips.
        values.set(QStringLiteral("lineTrips"), Json());
        values.set(QStringLiteral("lineFeed"), Json());
    } else {
        JsonArray list;
        // Stored as time, bar and type id, the form rosterTrips splits again; a change here has to
        // be made there too.
        for (const LineTrip& t : trips) list.push_back(::toJson(t.time + u'|' + t.route.id));
        values.set(QStringLiteral("lineTrips"), std::move(list));
        // The fed route is noted even when the roster keeps its own, because the next call and
        // isFollowing compare against it.
        values.set(QStringLiteral("lineFeed"), JsonObject{{"routeId", preset}, {"trips", trips.size()}});
    }
    return RecordWrite{Ids::roster(activity.id(), date, key(Shift::day)), Roster::recordType, std::move(values)};
}

QList<RecordWrite> LinePlanner::paint(const RecordLookup& lookup, const QStringList& dates, const QList<LineTrip>& trips)
{
    QList<RecordWrite> out;
    // The store does not change while the writes are worked out: each trip's flight is made
    // once and only its departure changes from day to day.
    const LineTimetable timetable = LineTimetableLookups::lineTimetable(lookup);
    QList<std::optional<PlannedFlightTemplate>> templates;
    // Trips that cannot become flights get an empty entry, which keeps templates and trips in step
    // for the shared index below.
    for (const LineTrip& trip : trips) templates.append(plannedTemplate(lookup, timetable, trip));
    const QHash<QString, QList<LineFlight>> byDay = flightsByDay(lookup, dates);
    for (const QString& date : dates) {
        QSet<QString> planned;
        QList<LineTrip> kept;
        for (qsizetype i = 0; i < trips.size(); ++i) {
            const LineTrip& trip = trips[i];
            const QString id = plannedFlightId(date, trip.time);
            // Added before the checks that may skip the trip, so the removal loop below passes
            // over a flight with this id even when no write is made for it.
            planned.insert(id);
            if (const auto existing = LineFlightLookups::lineFlight(lookup, id); existing && existing->hasBookings()) {
                // A booked flight is the server's business now: it stays as it is.
                kept.append(LineTrip{trip.time, existing->route().value_or(trip.route), QString()});
                continue;
            }
            auto values = templates[i] ? plannedValues(*templates[i], date, trip.time) : std::nullopt;
            if (!values) continue;
            // The id is the same each time this slot is painted, so the record may have been
            // marked deleted by an earlier clear; without this the flight would stay hidden.
            values->set(QStringLiteral("_deleted"), Json(false));
            out.append(RecordWrite{id, LineFlight::recordType, std::move(*values)});
            kept.append(trip);
        }
        for (const LineFlight& f : byDay.value(date))
            if (!planned.contains(f.id()) && !f.hasBookings())
                out.append(RecordWrite{f.id(), LineFlight::recordType, FieldChanges{{QStringLiteral("_deleted"), Json(true)}}});
        // Uses kept and not trips, so the roster does not list trips for which no flight was made.
        if (auto feed = rosterFeed(lookup, date, kept)) out.append(std::move(*feed));
    }
    return out;
}

// With no trips the planned set stays empty: unbooked flights are marked deleted, booked and
// cancelled ones stay, and an existing roster has its line trips set to null.
QList<RecordWrite> LinePlanner::clear(const RecordLookup& lookup, const QStringList& dates) { return paint(lookup, dates, {}); }

QList<RecordWrite> LinePlanner::followType(const RecordLookup& lookup, const LineRoute& route, const Clock& clock)
{
    const LineRoute type = LineTypeLookups::lineType(lookup, route.id).value_or(route);
    const QString preset = presetFor(lookup, type);
    const QDateTime now = clock.now ? *clock.now : QDateTime::currentDateTimeUtc();
    // Starts at today's local midnight and not at now, so flights that already left today are
    // brought in line too. There is no end date.
    const QDateTime today(toLocal(now).date(), QTime(0, 0), localZone());
    QList<RecordWrite> out;
    QStringList dates;
    for (const LineFlight& f : LineFlightLookups::lineFlights(lookup, {.from = today.toUTC()})) {
        const auto own = f.route();
        if (!own || own->id != type.id || f.status() == LineFlightStatus::cancelled) continue;
        // Passengers booked between certain stops, so a booked flight keeps its own stops and
        // names and takes just the name, direction, code and colour. A type with fewer than two
        // stops has no usable route to hand on.
        const bool keepStops = f.hasBookings() || type.stops.size() < 2;
        const LineRoute target(type.id, type.name, keepStops ? own->stops : type.stops, type.dir, type.storedCode,
                               keepStops ? own->names : type.names, type.color);
        FieldChanges changes;
        // Compared as optionals, so a flight without a presetId counts as different and gets one.
        if (f.record().str("presetId") != std::optional(preset)) changes.set(QStringLiteral("presetId"), preset);
        const JsonObject snapshot = target.snapshot();
        // Comparing the serialized text avoids a write when nothing changed, so a second run over
        // updated flights adds none for them.
        if (JsonText::serialize(f.record()["routeType"]) != JsonText::serialize(snapshot))
            changes.set(QStringLiteral("routeType"), snapshot);
        if (JsonText::serialize(toJson(own->stops)) != JsonText::serialize(toJson(target.stops))) {
            for (int i = 0; i < 2 && i < target.stops.size(); ++i) {
                const QString& stop = target.stops[i];
                // Index 0 is the from and 1 the to. A stop without a point leaves the flight's old
                // place standing.
                if (const auto point = LineTypeLookups::lineStopPoint(lookup, stop, target.stopName(stop)))
                    changes.set(i == 0 ? QStringLiteral("from") : QStringLiteral("to"), point->toJson());
            }
        }
        if (changes.empty()) continue;
        out.append(RecordWrite{f.id(), LineFlight::recordType, std::move(changes)});
        // Remembers only days with a changed flight, each once, so a day with several gets one
        // roster write.
        if (!dates.contains(f.date())) dates.append(f.date());
    }
    for (const QString& date : dates) {
        QList<LineTrip> trips;
        // The lookup still shows the flights as they were before the writes above. That is enough
        // here, since those writes change neither the departure time nor the type id that go into
        // the roster's trips.
        for (const LineFlight& f : flightsOn(lookup, date))
            if (const auto r = f.route()) trips.append(LineTrip{hhmm(toLocal(*f.departAt())), *r, QString()});
        // rosterFeed takes the day's route from its first trip, so a day that starts with another
        // type is not affected by this one.
        if (!trips.isEmpty() && trips.front().route.id == type.id)
            if (auto feed = rosterFeed(lookup, date, trips)) out.append(std::move(*feed));
    }
    return out;
}

QList<LineTrip> LinePlanner::rosterTrips(const Roster& roster, const QMap<QString, LineRoute>& types)
{
    QList<LineTrip> out;
    for (const Json& item : roster.record().list("lineTrips")) {
        const auto text = jsonText(item);
        if (!text || !text->contains(u'|')) continue;
        // Splits at the first bar: "09:30|x" gives 09:30 and x, and further bars would stay in the
        // type id.
        const qsizetype bar = text->indexOf(u'|');
        const QString time = text->left(bar);
        const QString typeId = text->mid(bar + 1);
        const auto builtIn = LineRoute::tryParse(typeId);
        // The id is brought to its built-in form before the search, so another accepted spelling
        // finds the same entry in types. That entry wins over the built-in route, and an id known
        // to neither drops the trip.
        const QString id = builtIn ? builtIn->id : typeId;
        std::optional<LineRoute> route;
        if (const auto it = types.constFind(id); it != types.cend()) route = *it;
        else route = builtIn;
        if (route) out.append(LineTrip{time, *route, QString()});
    }
    return out;
}

bool LinePlanner::isFollowing(const Roster& roster)
{
    const Json& feed = roster.record()["lineFeed"];
    // A roster that was not fed is not following here, even without a route, whereas rosterFeed
    // treats that case as free to fill.
    if (!feed.is_object()) return false;
    const Json* fed = feed.as_object().if_contains("routeId");
    const auto fedId = fed ? jsonText(*fed) : std::nullopt;
    // Compares two optionals: a feed without a route id and a roster without a route count as
    // following, while one present and the other missing do not.
    return rosterRouteIdOf(roster) == fedId;
}
