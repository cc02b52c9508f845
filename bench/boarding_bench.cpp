// Automatic boarding of a day of flights: eight duties of ten legs each (the sixth in the air),
// every duty with twelve passengers added over the day and four patients recovered at
// different times, over a store that also holds a season of line flights and their taskings.
// Measures one build of a mission screen's boarding (autoPatch then plannedPatch for every
// duty) and the boarding list of one duty that flies a three-stop line flight.
#include "line/boarding.h"
#include "line/boarding_list.h"
#include "model/lookups.h"
#include "model/memory_lookup.h"
#include "util/dates.h"

#include <benchmark/benchmark.h>

#include <QDate>

namespace {

// Fixes the ids too: fillBoardingDay writes duty-0 to duty-7, and BM_AutomaticBoardingOfADay looks
// up the same range.
constexpr int boardingDuties = 8;
constexpr int boardingLegs = 10;

// The minutes count from local midnight and must stay below 1440, because QTime::addSecs wraps
// round at midnight while the date stays the same. The latest value passed is 7 * 60 + 11 * 50 =
// 970, which is 16:10 local time.
QString boardingBenchLocal(int minutes)
{
    return QDateTime(QDate(2026, 7, 10), QTime(0, 0).addSecs(minutes * 60), localZone()).toUTC().toString(Qt::ISODateWithMs);
}

QString boardingBenchHhmm(int minutes) { return QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("HH:mm")); }

void fillBoardingDay(MemoryLookup& store, int lineFlights)
{
    // Ten flights a day from 1 April, on the hour from 07:00 to 16:00: f = 25 departs on 3 April
    // at 12:00. Their taskings name old-leg ids that no leg stored here has, so they add volume
    // without touching the eight duties.
    for (int f = 0; f < lineFlights; ++f) {
        const QString tasking = QStringLiteral("tasking:l%1").arg(f);
        store.patch("tasking", tasking, FieldChanges{{"legIds", JsonArray{toJson(QStringLiteral("old-leg-%1").arg(f))}}});
        store.patch("lineFlight", QStringLiteral("lineFlight:%1").arg(f),
                    FieldChanges{{"departAt", toJson(QDateTime(QDate(2026, 4, 1).addDays(f / 10), QTime(7 + f % 10, 0), localZone())
                                                         .toUTC()
                                                         .toString(Qt::ISODateWithMs))},
                                 {"taskingId", toJson(tasking)}});
    }
    for (int d = 0; d < boardingDuties; ++d) {
        const QString duty = QStringLiteral("duty-%1").arg(d);
        const QString flight = QStringLiteral("flight-%1").arg(d);
        FieldChanges fields{{"date", "2026-07-10"}};
        // Passenger p is added at 07:00 plus p times 50 minutes, so the times run from 07:00 to
        // 16:10 and fall on both sides of the 12:20 the benchmark takes as now.
        for (int p = 0; p < 12; ++p)
            fields.set(QStringLiteral("other.p%1").arg(p),
                       Json(JsonObject{{"name", toJson(QStringLiteral("Guest %1").arg(p))}, {"function", "Passenger"},
                                       {"weight", 70}, {"at", toJson(boardingBenchLocal(7 * 60 + p * 50))}}));
        store.patch("duty", duty, fields);
        store.patch("form", flight, FieldChanges{{"formType", "ofp"}, {"dutyId", toJson(duty)}, {"createdAt", "2026-07-10T05:00:00Z"}});
        QStringList legIds;
        for (int l = 0; l < boardingLegs; ++l) {
            const QString leg = QStringLiteral("leg-%1-%2").arg(d).arg(l);
            legIds.append(leg);
            const int off = 7 * 60 + l * 60;
            FieldChanges legFields{{"flightId", toJson(flight)}, {"dutyId", toJson(duty)}, {"index", l},
                                   {"from", toJson(QStringLiteral("S%1").arg(l))}, {"to", toJson(QStringLiteral("S%1").arg(l + 1))}};
            // Legs 0 to 4 are flown, the last of them from 11:00 to 11:40. Leg 5 left at 12:00 and
            // has no block-on, so it is in the air at 12:20. Legs 6 to 9 get no times at all.
            if (l < 5) legFields.set("blockOff", boardingBenchHhmm(off)).set("blockOn", boardingBenchHhmm(off + 40));
            if (l == 5) legFields.set("blockOff", boardingBenchHhmm(off));
            store.patch("leg", leg, legFields);
        }
        // Recoveries at 07:20, 09:10, 11:00 and 12:50: the last one lies after the benchmark's
        // now.
        for (int m = 0; m < 4; ++m)
            store.patch("medicalSummary", QStringLiteral("ms-%1-%2").arg(d).arg(m),
                        FieldChanges{{"dutyId", toJson(duty)}, {"missionId", "m"}, {"patientNo", m + 1},
                                     {"recoveredAt", toJson(boardingBenchLocal(7 * 60 + 20 + m * 110))}});
        // Only duty-0 flies a line flight: the tasking holds its first three legs, and the flight
        // departs at 07:00, when leg 0 goes off block.
        if (d == 0) {
            store.patch("tasking", "tasking:day", FieldChanges{{"legIds", toJson(legIds.mid(0, 3))}});
            JsonArray pax;
            // The eight passengers board at stops 0, 1 and 2 in turn, which gives three, three and
            // two of them.
            for (int p = 0; p < 8; ++p)
                pax.push_back(JsonObject{{"s", toJson(QStringLiteral("p%1").arg(p + 1))}, {"kg", 75}, {"from", p % 3}});
            store.patch("lineFlight", "lineFlight:day",
                        FieldChanges{{"departAt", toJson(boardingBenchLocal(7 * 60))}, {"taskingId", "tasking:day"}, {"expectedPax", pax}});
        }
    }
}

void BM_AutomaticBoardingOfADay(benchmark::State& state)
{
    MemoryLookup store;
    fillBoardingDay(store, static_cast<int>(state.range(0)));
    // A fixed time instead of the clock keeps leg 5 in the air whenever the benchmark is run.
    const QDateTime now(QDate(2026, 7, 10), QTime(12, 20), localZone());
    QList<Duty> duties;
    for (int d = 0; d < boardingDuties; ++d) duties.append(*Lookups::duty(store, QStringLiteral("duty-%1").arg(d)));
    for (auto _ : state)
        for (const Duty& duty : duties) {
            // The patches are not applied to the store here, so the next pass starts from the same
            // records.
            benchmark::DoNotOptimize(Boarding::autoPatch(store, duty, now));
            benchmark::DoNotOptimize(BoardingMoves::plannedPatch(store, duty, now));
        }
    // One iteration covers all the duties, so the time of a single duty is the reported time
    // divided by this.
    state.counters["duties"] = boardingDuties;
}

void BM_BoardingListOfALineDuty(benchmark::State& state)
{
    MemoryLookup store;
    fillBoardingDay(store, static_cast<int>(state.range(0)));
    const Duty duty = *Lookups::duty(store, QStringLiteral("duty-0"));
    for (auto _ : state) benchmark::DoNotOptimize(BoardingList::of(store, duty));
}

} // namespace

// The argument is the number of season flights: 100 end on 10 April, while 2000 run to 17 October
// and put ten on the duties' own date.
BENCHMARK(BM_AutomaticBoardingOfADay)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardingListOfALineDuty)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
