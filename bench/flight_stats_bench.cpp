// The company flight report over a year of a growing company: each duty with one flight log
// of three legs, spread over 10 bases and 40 helicopters. The report makes one pass over each
// record type, so its time per duty should stay flat as the store grows (complexity O(N)).
// Then the report of the large demo company (200 people, 6 bases, 20 helicopters) with its five
// years stored, for the last twelve months and for all five years, and with five years more
// before them, for all ten: well under a second.
#include "large_demo.h"
#include "model/memory_lookup.h"
#include "operations/flight_stats.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <chrono>
#include <map>
#include <memory>

namespace {

FieldValue statsBenchValue(Json v) { return FieldValue{std::move(v), QStringLiteral("0000lsz3k2a1b-00000-k2f8d0a9qz"), QStringLiteral("user-1")}; }

void statsBenchPut(MemoryLookup& m, const QString& type, const QString& id, std::initializer_list<std::pair<const char*, Json>> fields)
{
    SyncRecord rec(id, type);
    for (const auto& [key, value] : fields) rec.setField(QString::fromLatin1(key), statsBenchValue(value));
    m.put(rec);
}

std::unique_ptr<MemoryLookup> statsBenchStore(int duties)
{
    auto m = std::make_unique<MemoryLookup>();
    for (int b = 0; b < 10; ++b) {
        statsBenchPut(*m, "base", QStringLiteral("b%1").arg(b), {{"name", toJson(QStringLiteral("Base %1").arg(b))}});
        statsBenchPut(*m, "activity", QStringLiteral("a%1").arg(b), {{"name", b % 3 ? "HEMS" : "LINE"}, {"baseId", toJson(QStringLiteral("b%1").arg(b))}});
    }
    for (int h = 0; h < 40; ++h) statsBenchPut(*m, "helicopter", QStringLiteral("h%1").arg(h), {{"registration", toJson(QStringLiteral("I-%1").arg(h))}});
    for (int p = 0; p < 300; ++p)
        statsBenchPut(*m, "user", QStringLiteral("u%1").arg(p), {{"firstName", "Pilot"}, {"lastName", toJson(QString::number(p))}});
    const QDate first(2025, 1, 1);
    for (int d = 0; d < duties; ++d) {
        const QString id = QStringLiteral("d%1").arg(d);
        const QString date = first.addDays(d % 365).toString(Qt::ISODate);
        statsBenchPut(*m, "duty", id,
                      {{"date", toJson(date)}, {"activityId", toJson(QStringLiteral("a%1").arg(d % 10))},
                       {"helicopterId", toJson(QStringLiteral("h%1").arg(d % 40))},
                       {"crew.commander", JsonObject{{"userId", toJson(QStringLiteral("u%1").arg(d % 300))}}}});
        const QString form = id + QStringLiteral("-f");
        statsBenchPut(*m, "form", form, {{"formType", "ofp"}, {"dutyId", toJson(id)}, {"createdAt", toJson(date + QStringLiteral("T08:00:00Z"))}});
        for (int l = 0; l < 3; ++l)
            statsBenchPut(*m, "leg", form + QString::number(l),
                          {{"flightId", toJson(form)}, {"dutyId", toJson(id)}, {"index", l}, {"blockOff", "10:00"}, {"takeoff", "10:05"},
                           {"landing", "10:45"}, {"blockOn", "10:50"}, {"to", toJson(QStringLiteral("SITE%1").arg(d % 50))}});
    }
    return m;
}

void flightStatsOfAYear(benchmark::State& state)
{
    const int duties = int(state.range(0));
    const auto store = statsBenchStore(duties);
    const StatsPeriod year{QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), std::nullopt};
    for (auto _ : state) {
        FlightStats stats = FlightStats::compute(*store, year);
        benchmark::DoNotOptimize(stats.total.legs);
    }
    state.SetComplexityN(duties);
    state.SetItemsProcessed(state.iterations() * duties);
}
BENCHMARK(flightStatsOfAYear)->RangeMultiplier(4)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The large company's store of five years, or of ten, made once.
const MemoryLookup& statsBenchLargeStore(int years)
{
    static std::map<int, std::unique_ptr<MemoryLookup>> stores;
    auto& store = stores[years];
    if (!store) {
        store = std::make_unique<MemoryLookup>();
        for (const SyncRecord& record : years == 10 ? DemoBench::tenYears() : DemoBench::large().records) store->put(record);
    }
    return *store;
}

void BM_FlightStatsOfTheLargeCompany(benchmark::State& state)
{
    const int years = int(state.range(0));
    const MemoryLookup& store = statsBenchLargeStore(years == 10 ? 10 : 5);
    const QDate today = QDate::currentDate();
    const auto yearsBack = [&](int n) { return StatsPeriod{isoDate(today.addYears(-n).addDays(-1)), isoDate(today), std::nullopt}; };
    const StatsPeriod period = years == 1 ? StatsPeriod::last12Months(today) : yearsBack(years);
    // The store's indexes are built by the first report, as the program's stay built after it.
    const int firstDuties = FlightStats::compute(store, period).duties;
    // The earlier five years hold as many duties as the last five.
    if (years == 10 && firstDuties < 19 * FlightStats::compute(store, yearsBack(5)).duties / 10)
        state.SkipWithError("the ten years hold too few duties");
    int legs = 0, duties = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const FlightStats stats = FlightStats::compute(store, period);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        legs = stats.total.legs;
        duties = stats.duties;
    }
    if (duties == 0 || legs == 0) state.SkipWithError("the report counts no duties or legs");
    state.counters["duties"] = duties;
    state.counters["legs"] = legs;
    // Against the second the report must stay well under.
    state.counters["ratio_to_1s"] = seconds / double(state.iterations());
}

BENCHMARK(BM_FlightStatsOfTheLargeCompany)->ArgName("years")->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
