// The maintenance marks the shell computes on every build: the expiries count (airframe hours
// and pace from the flight logs), the parts count and the MEL count (every machine's open
// defects against the MEL), on 50 helicopters, 10,000 flight logs, 3,000 defects, 1,000 MEL
// items and 2,000 expiries.
#include "maintenance/mx_rules.h"
#include "model/memory_lookup.h"
#include "util/dates.h"

#include <benchmark/benchmark.h>

namespace {

// Every record below is dealt out by remainder over this count, so a machine gets 200 flight logs,
// 60 defects and 40 expiries.
constexpr int helicopterCount = 50;

// Fills the store with fixed values and no randomness, so the three benchmarks measure the same
// data. The records refer to each other by the ids built here: "h0" to "h49" and "melItem:0" to
// "melItem:999".
void fillWorkshop(MemoryLookup& store)
{
    for (int h = 0; h < helicopterCount; ++h) {
        const QString id = QStringLiteral("h%1").arg(h);
        store.patch("helicopter", id, {{"registration", toJson(QStringLiteral("I-%1").arg(h, 4, 10, QChar(u'0')))}, {"order", h}});
        // The hours are dated the day of the first flight log and differ per machine, from 1000
        // for h0 to 1049 for h49.
        store.patch(MxHours::recordType, MxHours::idFor(id), {{"hours", 1000 + h}, {"date", "2024-03-01"}});
    }
    const QDateTime start = QDateTime::fromString("2024-03-01T08:00:00Z", Qt::ISODate);
    for (int f = 0; f < 10'000; ++f) {
        // One takeoff an hour across the fleet, so a given machine flies 40 minutes every 50
        // hours. The last log, f9999, takes off on 2025-04-21 at 23:00 UTC.
        const QDateTime takeoff = start.addSecs(qint64(f) * 3600);
        store.patch("flightLog", QStringLiteral("f%1").arg(f),
                    {{"helicopterId", toJson(QStringLiteral("h%1").arg(f % helicopterCount))},
                     {"t.takeoff", toJson(takeoff.toString(Qt::ISODateWithMs))},
                     {"t.landing", toJson(takeoff.addSecs(2400).toString(Qt::ISODateWithMs))}});
    }
    for (int m = 0; m < 1000; ++m)
        store.patch(MelItem::recordType, QStringLiteral("melItem:%1").arg(m),
                    {{"itemNo", toJson(QString::number(m))}, {"title", "Item"}, {"installed", 2}, {"required", 1}});
    // Every third defect is open, 1,000 in all and 20 a machine. Defects 5, 1005 and 2005 share h5
    // and melItem:5, and only 1005 is open; likewise each MEL item has exactly one open defect.
    for (int d = 0; d < 3000; ++d)
        store.patch(Defect::recordType, QStringLiteral("defect:%1").arg(d),
                    {{"machineId", toJson(QStringLiteral("h%1").arg(d % helicopterCount))},
                     {"melItemId", toJson(QStringLiteral("melItem:%1").arg(d % 1000))},
                     {"status", d % 3 ? "closed" : "open"},
                     {"reportedAt", "2024-05-01T08:00:00.000Z"}});
    for (int i = 0; i < 2000; ++i)
        store.patch(MxItem::recordType, QStringLiteral("mxItem:%1").arg(i),
                    {{"helicopterId", toJson(QStringLiteral("h%1").arg(i % helicopterCount))}, {"title", "Check"},
                     {"dueDate", "2024-06-01"}, {"dueHours", 1500}});
}

// Times the three counts as one sum. The store is filled before the loop, outside the measured
// time.
void BM_MaintenanceBadges(benchmark::State& state)
{
    MemoryLookup store;
    fillWorkshop(store);
    const MxThresholds thresholds;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MxExpiries::attention(store, thresholds, "2024-05-10"));
        benchmark::DoNotOptimize(MxParts::attention(store));
        benchmark::DoNotOptimize(MelList::badge(store, "2024-05-10"));
    }
}
BENCHMARK(BM_MaintenanceBadges)->Unit(benchmark::kMillisecond);

void BM_ExpiriesBadge(benchmark::State& state)
{
    MemoryLookup store;
    fillWorkshop(store);
    // The empty braces give default thresholds, as in the combined benchmark.
    for (auto _ : state) benchmark::DoNotOptimize(MxExpiries::attention(store, {}, "2024-05-10"));
}
BENCHMARK(BM_ExpiriesBadge)->Unit(benchmark::kMillisecond);

void BM_MelBadge(benchmark::State& state)
{
    MemoryLookup store;
    fillWorkshop(store);
    for (auto _ : state) benchmark::DoNotOptimize(MelList::badge(store, "2024-05-10"));
}
BENCHMARK(BM_MelBadge)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
