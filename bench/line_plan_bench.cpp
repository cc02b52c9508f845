// Planning a season of the line: a day plan of ten trips painted over 180 days, into an empty
// season and over one already painted (every flight compared, booked ones kept), with 500
// landing sites stored; and the same season's writes applied to the store.
#include "line/line_plan.h"
#include "model/ids.h"
#include "model/memory_lookup.h"
#include "util/dates.h"

#include <benchmark/benchmark.h>

#include <QDate>

namespace {

// With the ten trips of tenTrips this makes up to 180 x 10 = 1800 flights for a paint to plan.
constexpr int seasonDays = 180;

void fillLine(MemoryLookup& store)
{
    store.patch("landingSite", "landingSite:base-base-north",
                FieldChanges{{"name", "Valdora base"}, {"lat", 46.5}, {"lon", 11.3}});
    store.patch("landingSite", "landingSite:pralto", FieldChanges{{"name", "Pralto village"}, {"lat", 46.6}, {"lon", 11.4}});
    store.patch("landingSite", "landingSite:fenice", FieldChanges{{"name", "Fenice square"}, {"lat", 46.7}, {"lon", 11.5}});
    store.patch("landingSite", "landingSite:lago", FieldChanges{{"name", "Rifugio del lago"}, {"lat", 46.8}, {"lon", 11.6}});
    // Sites s0 to s499 each get a position of their own, from 45.0/10.0 up to 46.996/11.497.
    for (int i = 0; i < 500; ++i)
        store.patch("landingSite", QStringLiteral("landingSite:s%1").arg(i),
                    FieldChanges{{"name", toJson(QStringLiteral("Site %1").arg(i))}, {"lat", 45.0 + i * 0.004}, {"lon", 10.0 + i * 0.003}});
    store.patch("base", "base-north", FieldChanges{{"name", "North"}, {"active", true}});
    store.patch("activity", "act-line", FieldChanges{{"name", "Line"}, {"operation", "line"}, {"baseId", "base-north"}});
    // The season's start has month and day only; it matches the 1 April on which seasonDates
    // begins, so no painted date comes before it. Move the two together.
    store.patch("settings", Ids::settings,
                FieldChanges{{"lineTimetable", JsonText::parse(std::string_view(
                                                   R"({"seasons":[{"start":"04-01","helicopterId":"h1","maxPax":6,"priceAdult":6500}]})"))},
                             {"website", JsonObject{{"legs", JsonObject{{"valdora-lago", 25}, {"valdora-pralto", 15},
                                                                        {"pralto-fenice", 10}, {"fenice-lago", 12}}}}}});
}

// Departures run hourly from 07:00 to 16:00 and the routes take turns, so "short" gets four trips
// and the others three each. Every name must be one that LineRoute::tryParse accepts, as its
// result is dereferenced directly.
QList<LineTrip> tenTrips()
{
    const char* routes[] = {"short", "longCw", "longCcw"};
    QList<LineTrip> trips;
    for (int i = 0; i < 10; ++i)
        trips.append(LineTrip{QStringLiteral("%1:00").arg(7 + i, 2, 10, QLatin1Char('0')), *LineRoute::tryParse(QString(routes[i % 3])),
                              QString()});
    return trips;
}

QStringList seasonDates()
{
    // The first day counts too, hence the minus one: the last date passed is 27 September 2026.
    // QDateTime::addDays moves by calendar days.
    const QDateTime first(QDate(2026, 4, 1), QTime(0, 0), localZone());
    return LinePlanner::dates(first, first.addDays(seasonDays - 1));
}

void applyWrites(MemoryLookup& store, const QList<RecordWrite>& writes)
{
    for (const RecordWrite& w : writes) store.patch(w.type, w.id, w.values);
}

// The planned writes are dropped, never applied, so every iteration meets the same empty season.
void BM_PaintEmptySeason(benchmark::State& state)
{
    MemoryLookup store;
    fillLine(store);
    const QStringList dates = seasonDates();
    const QList<LineTrip> trips = tenTrips();
    for (auto _ : state) benchmark::DoNotOptimize(LinePlanner::paint(store, dates, trips));
    // One more paint, after the timed loop, only to count the writes.
    state.counters["writes"] = static_cast<double>(LinePlanner::paint(store, dates, trips).size());
}

void BM_RepaintPaintedSeason(benchmark::State& state)
{
    MemoryLookup store;
    fillLine(store);
    const QStringList dates = seasonDates();
    const QList<LineTrip> trips = tenTrips();
    applyWrites(store, LinePlanner::paint(store, dates, trips));
    // A booking on every seventh flight.
    int n = 0;
    // n runs on across days, so the booked departure shifts: the 7th flight is 13:00 on the first
    // day, the 14th is 10:00 on the second. The id must be the one paint gave the flight, or the
    // booking lands on another record.
    for (const QString& date : dates)
        for (const LineTrip& t : trips)
            if (++n % 7 == 0) store.patch("lineFlight", LinePlanner::plannedFlightId(date, t.time), FieldChanges{{"bookedAdults", 2}});
    for (auto _ : state) benchmark::DoNotOptimize(LinePlanner::paint(store, dates, trips));
}

void BM_PaintAndApplySeason(benchmark::State& state)
{
    const QStringList dates = seasonDates();
    const QList<LineTrip> trips = tenTrips();
    // Applying changes the store, so each iteration needs a fresh one, filled while the clock is
    // paused.
    for (auto _ : state) {
        state.PauseTiming();
        MemoryLookup store;
        fillLine(store);
        state.ResumeTiming();
        // The whole plan is made before the first write is applied, so planning sees no flight of
        // its own.
        applyWrites(store, LinePlanner::paint(store, dates, trips));
    }
}

} // namespace

BENCHMARK(BM_PaintEmptySeason)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPaintedSeason)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAndApplySeason)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
