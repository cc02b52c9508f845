/*
 * Checks how a day's plan of trips becomes line flights and a roster feed, and how both are
 * replaced, cleared or updated later. LinePlanner's paint, clear and followType return lists of
 * record writes, and the tests apply them with fx.apply before they look at the flights, stop
 * times or crew blocks that follow from them. A painted flight's id is built from its date and
 * local time, so painting the same slot again meets the same record. Flights with bookings are
 * protected throughout. Later tests cover trips that cannot fly, the stepping of dates and the
 * reading of stored plans.
 */
#include "line/line_plan.h"
#include "line/line_types.h"
#include "line/planned_links.h"
#include "line/website.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

// A line with its stops on the map, a timetable season for its helicopter, the minutes of
// every leg and a preset route for the short trip.
struct LinePlanFixture : LineFixture {
    LinePlanFixture()
    {
        stopSites();
        lineActivity();
        setting("lineTimetable", JsonText::parse(std::string_view(
                                     R"({"seasons":[{"start":"01-01","helicopterId":"h1","maxPax":6,"priceAdult":6500,"priceChild":3200}]})")));
        // Each pair of stops is stored in one direction only, and the minutes serve both. The
        // counterclockwise round flies from Pralto to Valdora with the 15 minutes of
        // valdora-pralto.
        setting("website", JsonObject{{"legs", JsonObject{{"valdora-lago", 25}, {"valdora-pralto", 15}, {"pralto-fenice", 10},
                                                          {"fenice-lago", 12}}}});
        put("presetRoute", "presetRoute:line-short", {{"name", "Short"}});
    }

    // The route keys are dereferenced unchecked, so only known ones may be passed. The empty last
    // value leaves the choice of helicopter to the timetable's season.
    QList<LineTrip> trips(std::initializer_list<std::pair<const char*, const char*>> list) const
    {
        QList<LineTrip> out;
        for (const auto& [time, route] : list) out.append(LineTrip{time, *LineRoute::tryParse(QString(route)), QString()});
        return out;
    }

    QStringList idsOf(const QList<RecordWrite>& writes) const
    {
        QStringList out;
        // Painted flights carry a _deleted of false, so the value is compared with true and not
        // just looked for.
        for (const RecordWrite& w : writes)
            out.append(w.id + (w.values.find(u"_deleted") && *w.values.find(u"_deleted") == Json(true) ? " deleted" : ""));
        return out;
    }
};

QString planClock(const std::optional<QDateTime>& t) { return t ? hhmm(toLocal(*t)) : QStringLiteral("-"); }

// One text for each stop, name then arrival/departure, with a dash where there is none: the first
// stop has no arrival, the last no departure.
QStringList planStopTimes(const RecordLookup& lookup, const LineFlight& f)
{
    QStringList out;
    for (const LineStopTime& s : LineRouteLookups::lineStops(lookup, f)) out.append(s.name + u' ' + planClock(s.arrive) + u'/' + planClock(s.depart));
    return out;
}

const QString planMonday = QStringLiteral("2026-06-01");

} // namespace

// Three rotations of one helicopter on a Monday in summer time (UTC + 2), worked out by hand:
// the short trip out and back at 08:00, the long clockwise round at 11:30, the long
// counterclockwise round at 15:00.
TEST(LineDayPlanPainting, ADayOfThreeRotationsAsWorkedOutByHand)
{
    LinePlanFixture fx;
    const QList<LineTrip> day = fx.trips({{"08:00", "short"}, {"11:30", "longCw"}, {"15:00", "longCcw"}});
    // Only the long rounds have an arrow; the short trip goes out and back the same way and has no
    // direction.
    EXPECT_EQ(LinePlanner::codes(day), "08:00 SHORT · 11:30 LONG ↻ · 15:00 LONG ↺");

    // The flights come in the order of the trips, and the roster entry comes last. Later tests
    // rely on that when they take writes.back() as the feed.
    const QList<RecordWrite> writes = LinePlanner::paint(fx.store, {planMonday}, day);
    ASSERT_EQ(fx.idsOf(writes), (QStringList{"lineFlight:plan-2026-06-01-0800", "lineFlight:plan-2026-06-01-1130",
                                             "lineFlight:plan-2026-06-01-1500", "roster:act-line:2026-06-01:day"}));

    // The first rotation field by field.
    ASSERT_GT(writes.size(), 3);
    const FieldChanges& first = writes[0].values;
    QStringList keys;
    for (const auto& [k, v] : first) keys.append(k);
    EXPECT_EQ(keys, (QStringList{"from", "to", "departAt", "helicopterId", "maxPax", "status", "route", "routeType", "presetId",
                                 "priceAdult", "priceChild", "_deleted"}));
    // 08:00 local is 06:00 UTC, while the id keeps the local 0800.
    EXPECT_EQ(*first.find(u"departAt"), Json("2026-06-01T06:00:00.000Z"));
    const auto from = TaskPoint::fromJson(*first.find(u"from"));
    ASSERT_TRUE(from);
    EXPECT_EQ(*from, (TaskPoint{46.5, 11.3, "Valdora base", QStringLiteral("landingSite:base-base-north"), "", false}));
    // The trip ends where it began, so the destination is the first stop after the start: the lake
    // here, Pralto on the clockwise round and the lake again on the counterclockwise one.
    EXPECT_EQ(first.find(u"to")->as_object().at("siteId"), Json("landingSite:lago"));
    EXPECT_EQ(*first.find(u"status"), Json("open"));
    EXPECT_EQ(*first.find(u"maxPax"), Json(6));
    EXPECT_EQ(*first.find(u"presetId"), Json("presetRoute:line-short"));
    EXPECT_EQ(*first.find(u"priceAdult"), Json(6500));
    // Written out as false because the id is used again for the same slot: a record deleted
    // earlier under this id has to come back.
    EXPECT_EQ(*first.find(u"_deleted"), Json(false));
    EXPECT_EQ(*writes[1].values.find(u"departAt"), Json("2026-06-01T09:30:00.000Z"));
    EXPECT_EQ(writes[1].values.find(u"to")->as_object().at("siteId"), Json("landingSite:pralto"));
    // The fixture stores no preset for the long rounds; the id is derived from the route all the
    // same.
    EXPECT_EQ(*writes[1].values.find(u"presetId"), Json("presetRoute:line-long-cw"));
    EXPECT_EQ(*writes[2].values.find(u"departAt"), Json("2026-06-01T13:00:00.000Z"));
    EXPECT_EQ(writes[2].values.find(u"to")->as_object().at("siteId"), Json("landingSite:lago"));

    const FieldChanges& roster = writes[3].values;
    keys.clear();
    for (const auto& [k, v] : roster) keys.append(k);
    EXPECT_EQ(keys, (QStringList{"baseId", "activityId", "date", "shift", "routeId", "lineTrips", "lineFeed"}));
    EXPECT_EQ(JsonText::serialize(*roster.find(u"lineTrips")), R"(["08:00|short","11:30|longCw","15:00|longCcw"])");
    // The feed remembers the route it set and the number of trips. By comparing that route with
    // the entry's own one, the planner can tell later whether someone has changed it.
    EXPECT_EQ(JsonText::serialize(*roster.find(u"lineFeed")), R"({"routeId":"presetRoute:line-short","trips":3})");
    EXPECT_EQ(*roster.find(u"routeId"), Json("presetRoute:line-short"));

    // Applied, the flights' stops run: 25 min to the lake and back; 15, 10, 12 and 25 min
    // round the long way, 5 min on the ground at each stop between.
    fx.apply(writes);
    const QList<LineFlight> flights = LinePlanner::flightsOn(fx.store, planMonday);
    ASSERT_EQ(flights.size(), 3);
    // 08:00 plus 25 minutes is 08:25, 5 minutes on the ground give 08:30, and another 25 give
    // 08:55.
    EXPECT_EQ(planStopTimes(fx.store, flights[0]),
              (QStringList{"Valdora -/08:00", "Lago Alto 08:25/08:30", "Valdora 08:55/-"}));
    EXPECT_EQ(planStopTimes(fx.store, flights[1]),
              (QStringList{"Valdora -/11:30", "Pralto 11:45/11:50", "Fenice 12:00/12:05", "Lago Alto 12:17/12:22",
                           "Valdora 12:47/-"}));
    // The same leg minutes in reverse order: 25, 12, 10 and 15.
    EXPECT_EQ(planStopTimes(fx.store, flights[2]),
              (QStringList{"Valdora -/15:00", "Lago Alto 15:25/15:30", "Fenice 15:42/15:47", "Pralto 15:57/16:02",
                           "Valdora 16:17/-"}));
    EXPECT_EQ(flights[1].routeLabel(), "Valdora → Pralto → Fenice → Lago Alto → Valdora");
    EXPECT_EQ(flights[0].seatsFree(), 6);

    // The crew of that helicopter sees ten planned blocks: two sectors, then four, then four.
    fx.duty("duty:line", "act-line", planMonday, "day", {{"helicopterId", "h1"}});
    // The blocks are found through the duty's day and helicopter; nothing on the duty names the
    // flights.
    const QList<PlannedBlock> blocks = PlannedLinks::blocks(fx.store, fx.dutyView("duty:line"));
    ASSERT_EQ(blocks.size(), 10);
    EXPECT_EQ(blocks[0].id, "lineFlight:plan-2026-06-01-0800#0");
    EXPECT_EQ(blocks[1].title, "Lago Alto → Valdora");
    EXPECT_EQ(hhmm(*blocks[1].time), "08:30");
    // The number behind the hash counts sectors from 0. Block 4 comes after the two sectors of the
    // short trip, so it is sector 2 of the round, shown to people as flight 3 of 4.
    EXPECT_EQ(blocks[4].id, "lineFlight:plan-2026-06-01-1130#2");
    EXPECT_EQ(blocks[4].title, "Fenice → Lago Alto");
    EXPECT_EQ(hhmm(*blocks[4].time), "12:05");
    EXPECT_EQ(blocks[4].detail, "Line flight · flight 3 of 4");
    EXPECT_EQ(blocks[9].id, "lineFlight:plan-2026-06-01-1500#3");
    EXPECT_EQ(hhmm(*blocks[9].time), "16:02");

    // Painting the same plan again writes the same values and deletes nothing.
    const QList<RecordWrite> again = LinePlanner::paint(fx.store, {planMonday}, day);
    // The same ids in the same order, with none marked as deleted: flights that the plan still
    // contains are not cleared away first.
    ASSERT_EQ(fx.idsOf(again), fx.idsOf(writes));
    for (qsizetype i = 0; i < writes.size(); ++i)
        for (const auto& [k, v] : writes[i].values) EXPECT_EQ(*again[i].values.find(k), v) << k.toStdString();
}

TEST(LineDayPlanPainting, BookedFlightsStayAndUnbookedOnesOfTheDayGo)
{
    LinePlanFixture fx;
    fx.apply(LinePlanner::paint(fx.store, {planMonday}, fx.trips({{"09:30", "short"}, {"14:00", "short"}})));
    // A single infant is enough to protect a flight, although infants take no seat.
    fx.store.patch("lineFlight", "lineFlight:plan-2026-06-01-1400", FieldChanges{{"bookedInfants", 1}});
    // Made by hand, without bookings and not in the plan, so painting the day removes it. The
    // cancelled flight and the one on Tuesday must be left alone.
    fx.flight("lineFlight:byhand", {{"departAt", lineUtc(2026, 6, 1, 17, 0)}, {"status", "open"}});
    fx.flight("lineFlight:cancelled", {{"departAt", lineUtc(2026, 6, 1, 18, 0)}, {"status", "cancelled"}});
    fx.flight("lineFlight:tuesday", {{"departAt", lineUtc(2026, 6, 2, 9, 0)}});

    // The 09:30 slot changes its route under the same id. The 14:00 flight is booked, so no write
    // is made for it at all, although the plan asks for another route.
    const QList<RecordWrite> writes = LinePlanner::paint(fx.store, {planMonday}, fx.trips({{"09:30", "longCw"}, {"14:00", "longCcw"}}));
    EXPECT_EQ(fx.idsOf(writes), (QStringList{"lineFlight:plan-2026-06-01-0930", "lineFlight:byhand deleted",
                                             "roster:act-line:2026-06-01:day"}));
    // The booked flight keeps its route and counts in the feed with it.
    EXPECT_EQ(JsonText::serialize(*writes.back().values.find(u"lineTrips")), R"(["09:30|longCw","14:00|short"])");

    // Without the booking the flight loses its protection and may be cleared like the others.
    fx.store.patch("lineFlight", "lineFlight:plan-2026-06-01-1400", FieldChanges{{"bookedInfants", 0}});
    // The second painting was never applied, so the flight made by hand is still there and goes
    // now. The other day has no flights and gives no write, not even for its roster.
    const QList<RecordWrite> cleared = LinePlanner::clear(fx.store, {planMonday, "2026-06-03"});
    EXPECT_EQ(fx.idsOf(cleared), (QStringList{"lineFlight:plan-2026-06-01-0930 deleted", "lineFlight:plan-2026-06-01-1400 deleted",
                                              "lineFlight:byhand deleted", "roster:act-line:2026-06-01:day"}));
    // The feed is emptied by writing null; leaving the keys out would keep the old trips on the
    // entry.
    EXPECT_TRUE(cleared.back().values.find(u"lineTrips")->is_null());
    EXPECT_TRUE(cleared.back().values.find(u"lineFeed")->is_null());
}

TEST(LineDayPlanPainting, TheFeedLeavesARouteGivenByHandAlone)
{
    LinePlanFixture fx;
    fx.apply(LinePlanner::paint(fx.store, {planMonday}, fx.trips({{"09:30", "short"}})));
    const QString rosterId = Ids::roster("act-line", planMonday, "day");
    EXPECT_TRUE(LinePlanner::isFollowing(Roster(*fx.store.get(rosterId))));
    // The entry's route now differs from the one noted in its feed, which marks it as chosen by
    // hand.
    fx.store.patch("roster", rosterId, FieldChanges{{"routeId", "presetRoute:mine"}});
    EXPECT_FALSE(LinePlanner::isFollowing(Roster(*fx.store.get(rosterId))));
    const QList<RecordWrite> writes = LinePlanner::paint(fx.store, {planMonday}, fx.trips({{"10:00", "short"}}));
    const FieldChanges& feed = writes.back().values;
    // The trips are still updated, but the route key must be missing, since writing it would
    // replace the choice made by hand.
    EXPECT_FALSE(feed.contains(u"routeId"));
    EXPECT_TRUE(feed.contains(u"lineTrips"));

    const QMap<QString, LineRoute> types{{"short", *LineRoute::tryParse(QStringLiteral("short"))}};
    // Two of the five entries survive: shortCw reads as the short route, and 11:00 is plain. The
    // text without a separator, the number and the route that is not among the given types are
    // dropped.
    fx.store.patch("roster", rosterId, FieldChanges{{"lineTrips", JsonArray{"09:30|shortCw", "bad", 3, "10:00|gone", "11:00|short"}}});
    const QList<LineTrip> trips = LinePlanner::rosterTrips(Roster(*fx.store.get(rosterId)), types);
    ASSERT_EQ(trips.size(), 2);
    EXPECT_EQ(trips[0].time, "09:30");
    EXPECT_EQ(trips[0].route.id, "short");
}

TEST(LineDayPlanPainting, TripsThatCannotFlyAreSkippedAndWithoutALineActivityNoFeedIsWritten)
{
    // The plain fixture is used on purpose: it has no timetable season to supply a helicopter and
    // no line activity to feed.
    LineFixture fx;
    fx.stopSites();
    const LineTrip trip{"09:30", *LineRoute::tryParse(QStringLiteral("short")), QString()};
    // No helicopter anywhere.
    EXPECT_FALSE(LinePlanner::flightValues(fx.store, planMonday, trip));
    // A helicopter named on the trip itself makes the season unnecessary.
    const LineTrip withHeli{"09:30", trip.route, "h9"};
    EXPECT_TRUE(LinePlanner::flightValues(fx.store, planMonday, withHeli));
    const LineTrip nowhere{"09:30", LineRoute("type-1", "Nowhere", {"valdora", "somewhere"}), "h9"};
    EXPECT_FALSE(LinePlanner::flightValues(fx.store, planMonday, nowhere));
    // Just the flight is written; with a line activity a roster entry would follow it.
    EXPECT_EQ(LinePlanner::paint(fx.store, {planMonday}, {withHeli}).size(), 1);

    // What is missing, in the order the planner looks for it.
    const LineTrip unrouted{"10:00", LineRoute("type-2", "Evening", {}), "h9"};
    const QList<std::pair<LineTrip, std::optional<QString>>> cases{
        {trip, QStringLiteral("no season of the timetable names a helicopter")},
        {withHeli, std::nullopt},
        {nowhere, QStringLiteral("the stop somewhere has no landing site")},
        {unrouted, QStringLiteral("the trip type Evening has no passengers' route yet")},
    };
    for (const auto& [t, why] : cases) EXPECT_EQ(LinePlanner::whyNoFlight(fx.store, t), why) << t.route.name.toStdString();
    // The trip that can fly adds nothing to the text; the others are joined by a semicolon, each
    // with its time.
    EXPECT_EQ(LinePlanner::noFlightText(fx.store, {trip, withHeli, unrouted}),
              QStringLiteral("No flight at 09:30: no season of the timetable names a helicopter; "
                             "No flight at 10:00: the trip type Evening has no passengers' route yet"));
}

TEST(LineDayPlanDates, DaysAreSteppedByTheCalendar)
{
    const QDateTime friday(QDate(2026, 10, 23), QTime(15, 0), localZone());
    // The clocks go back on Sunday 25 October.
    const QDateTime monday(QDate(2026, 10, 26), QTime(0, 0), localZone());
    // Weekdays run from 1 for Monday to 7 for Sunday, so 6 and 7 keep the weekend.
    EXPECT_EQ(LinePlanner::dates(friday, monday, {6, 7}), (QStringList{"2026-10-24", "2026-10-25"}));
    // Both ends are included and their times of day do not matter. Adding 24 hours instead of a
    // day would go wrong here: Sunday has 25 hours, so midnight plus 24 hours is 23:00 and still
    // Sunday.
    EXPECT_EQ(LinePlanner::dates(friday, monday), (QStringList{"2026-10-23", "2026-10-24", "2026-10-25", "2026-10-26"}));
    EXPECT_TRUE(LinePlanner::dates(monday, friday).isEmpty());
}

TEST(LineDayPlanReading, StoredPlansDropWhatDoesNotRead)
{
    LineFixture fx;
    // Makes type-1 known, so that a plan can refer to it. A route key that is neither built in nor
    // listed here drops its trip.
    fx.setting("lineTypes", JsonObject{{"type-1", JsonObject{{"name", "Evening"}}}});
    fx.setting("linePlans", JsonText::parse(std::string_view(R"([
        {"id":"", "name":"x"}, {"id":3}, "plan",
        {"id":"plan-1","name":7,"trips":[{"time":"14:00","route":"type-1"},{"time":"9:30","route":"short"},
                                         {"time":"08:00","route":"gone"},{"time":"08:30","route":"shortCcw","helicopterId":"h2"}]}])")));
    const QList<LineDayPlan> plans = LinePlanner::plans(fx.store);
    // An empty id, a number as id and an entry that is no object each drop the whole plan, while a
    // name of the wrong kind only reads as empty.
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].name, "");
    // "9:30" lacks its leading zero and "gone" is no route, so two of four trips remain. They are
    // sorted by time, which puts 08:30 before 14:00 although it was stored last.
    ASSERT_EQ(plans[0].trips.size(), 2);
    EXPECT_EQ(plans[0].trips[0].route.id, "short");
    EXPECT_EQ(plans[0].trips[0].helicopterId, "h2");
    EXPECT_EQ(plans[0].trips[1].route.name, "Evening");
    // Writing gives the cleaned plan: shortCcw has become short, and the helicopter is only
    // written for the trip that names one.
    EXPECT_EQ(JsonText::serialize(plans[0].toJson()),
              R"({"id":"plan-1","name":"","trips":[{"time":"08:30","route":"short","helicopterId":"h2"},{"time":"14:00","route":"type-1"}]})");
}

TEST(LineTypeFollowing, ComingFlightsFollowAnEditedTypeAndBookedOnesKeepTheirStops)
{
    LinePlanFixture fx;
    // Painted for two days so that one lies before the moment set below; its flights must not be
    // touched.
    fx.apply(LinePlanner::paint(fx.store, {"2026-05-31", planMonday}, fx.trips({{"09:30", "short"}, {"14:00", "short"}})));
    fx.store.patch("lineFlight", "lineFlight:plan-2026-06-01-1400", FieldChanges{{"bookedAdults", 2}});
    // The short trip now calls at Pralto instead of the lake.
    const auto point = [](double lat, double lon) { return JsonObject{{"lat", lat}, {"lon", lon}}; };
    // The type's stops are taken from the points of this route: the middle one is where Pralto
    // lies, and the outer two are the base.
    fx.put("presetRoute", "presetRoute:pax", {{"points", JsonArray{point(46.5, 11.3), point(46.6, 11.4), point(46.5, 11.3)}}});
    fx.setting("lineTypes", JsonObject{{"short", JsonObject{{"paxPreset", "presetRoute:pax"}, {"name", "Hop"}}}});
    const auto type = LineTypeLookups::lineType(fx.store, QStringLiteral("short"));
    // Seven in the morning on Monday, before both of that day's flights and after those of Sunday.
    const QDateTime now(QDate(2026, 6, 1), QTime(7, 0), localZone());
    const QList<RecordWrite> writes = LinePlanner::followType(fx.store, *type, {.now = now});
    ASSERT_EQ(writes.size(), 3);
    EXPECT_EQ(writes[0].id, "lineFlight:plan-2026-06-01-0930");
    EXPECT_EQ(JsonText::serialize(writes[0].values.find(u"routeType")->as_object().at("stops")), R"(["valdora","pralto","valdora"])");
    EXPECT_EQ(writes[0].values.find(u"to")->as_object().at("siteId"), Json("landingSite:pralto"));
    EXPECT_EQ(writes[1].id, "lineFlight:plan-2026-06-01-1400");
    // The booked flight takes the new name but keeps the lake as its stop, because people have
    // booked that trip. Its destination is therefore not written at all.
    EXPECT_EQ(writes[1].values.find(u"routeType")->as_object().at("name"), Json("Hop"));
    EXPECT_EQ(JsonText::serialize(writes[1].values.find(u"routeType")->as_object().at("stops")), R"(["valdora","lago","valdora"])");
    EXPECT_FALSE(writes[1].values.contains(u"to"));
    EXPECT_EQ(writes[2].id, "roster:act-line:2026-06-01:day");
    fx.apply(writes);
    // Following must come to rest: once the writes are applied a second call finds no difference,
    // even though the booked flight still has other stops than the type.
    EXPECT_TRUE(LinePlanner::followType(fx.store, *type, {.now = now}).isEmpty()) << "nothing left to follow";
}
