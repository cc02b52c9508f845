// The logbook of one pilot over ten years: every generated row from the duties, OFP flights and
// legs of a base, and the recordings made of those legs, as the logbook screens and the totals
// ask for them (PersonLogbook::all walks all time); one month of it over 1 and 20 years stored.

#include "logbook/logbook.h"
#include "logbook/logbook_entries.h"
#include "model/memory_lookup.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int defaultYears = 10;

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

// A base with two duties a day (day and night) for ten years, three legs each, three pilots
// taking turns; the pilot "p0" flies one duty in three. With recordings, every leg has a
// recording linked to it, as the flight recorder leaves them.
void fill(MemoryLookup& store, bool withRecordings, int years = defaultYears)
{
    for (int p = 0; p < 3; ++p)
        store.patch("user", QStringLiteral("p%1").arg(p),
                    {{"firstName", toJson(QStringLiteral("Pilot"))}, {"lastName", toJson(QString::number(p))},
                     {"roles", JsonArray{"pilot"}}});
    store.patch("user", "doc", {{"firstName", "Medic"}, {"roles", JsonArray{"doctor"}}});
    store.patch("heliType", "t139", {{"name", "AW139"}});
    store.patch("helicopter", "h1", {{"registration", "I-ABCD"}, {"typeId", "t139"}});
    store.patch("base", "b1", {{"name", "Base"}});
    store.patch("activity", "a1", {{"name", "HEMS"}, {"baseId", "b1"}});

    const QDate first(2015, 1, 1);
    int n = 0;
    for (QDate day = first; day < first.addYears(years); day = day.addDays(1)) {
        const QString iso = day.toString(Qt::ISODate);
        for (const char* shift : {"day", "night"}) {
            const QString duty = QStringLiteral("duty:a1:") + iso + u':' + QString::fromLatin1(shift);
            const QString pilot = QStringLiteral("p%1").arg(n++ % 3);
            store.patch("duty", duty,
                        {{"date", toJson(iso)}, {"shift", shift}, {"activityId", "a1"}, {"helicopterId", "h1"},
                         {"crew.commander", JsonObject{{"userId", toJson(pilot)}}},
                         {"crew.doctor", JsonObject{{"userId", "doc"}}}});
            const QString flight = duty + QStringLiteral(":ofp");
            store.patch("form", flight,
                        {{"formType", "ofp"}, {"dutyId", toJson(duty)}, {"createdAt", toJson(iso + "T06:00:00.000Z")}});
            for (int i = 0; i < 3; ++i) {
                const int h = (shift[0] == 'd' ? 8 : 20) + i;
                const QString leg = flight + QStringLiteral(":leg%1").arg(i);
                FieldChanges fields{{"flightId", toJson(flight)}, {"dutyId", toJson(duty)}, {"index", i + 1},
                                    {"lid", toJson(QString::number(100 + i))}, {"from", "BASE"}, {"to", "HOSP"},
                                    {"blockOff", toJson(two(h) + ":00")}, {"takeoff", toJson(two(h) + ":05")},
                                    {"landing", toJson(two(h) + ":40")}, {"blockOn", toJson(two(h) + ":45")}};
                if (withRecordings) {
                    const QString log = QStringLiteral("flightLog:") + leg;
                    const QString utcDay = iso + u'T';
                    store.patch("flightLog", log,
                                {{"recordedBy", toJson(pilot)}, {"helicopterId", "h1"}, {"legId", toJson(leg)},
                                 {"t.engineOn", toJson(utcDay + two(h - 2) + ":00:00.000Z")},
                                 {"t.takeoff", toJson(utcDay + two(h - 2) + ":05:00.000Z")},
                                 {"t.landing", toJson(utcDay + two(h - 2) + ":40:00.000Z")},
                                 {"t.engineOff", toJson(utcDay + two(h - 2) + ":45:00.000Z")}});
                    fields.set("flightLogId", log);
                }
                store.patch("leg", leg, fields);
            }
        }
    }
}

void rows(benchmark::State& state, bool withRecordings)
{
    MemoryLookup store;
    fill(store, withRecordings);
    const Logbook logbook(store);
    qsizetype count = 0;
    for (auto _ : state) {
        const auto rows = logbook.rows("1900-01-01", "2099-12-31", "p0");
        count = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(count);
}

void linesAndTotals(benchmark::State& state)
{
    MemoryLookup store;
    fill(store, true);
    const PersonLogbook logbook(store, "p0");
    for (auto _ : state) {
        const auto lines = logbook.lines("1900-01-01", "2099-12-31");
        benchmark::DoNotOptimize(logbook.totals(LogCategory::helicopter, lines));
    }
}

// Recorded flights that no leg names, as a recorder leaves them where nobody filled in the
// flight plan: two duties a day, three recordings each, by the duty's pilot.
void fillUnlinkedRecordings(MemoryLookup& store, int days)
{
    store.patch("user", "p0", {{"firstName", "Pilot"}, {"lastName", "Zero"}, {"roles", JsonArray{"pilot"}}});
    store.patch("helicopter", "h1", {{"registration", "I-ABCD"}});
    store.patch("activity", "a1", {{"name", "HEMS"}});
    const QDate first(2015, 1, 1);
    for (int d = 0; d < days; ++d) {
        const QString iso = first.addDays(d).toString(Qt::ISODate);
        for (const char* shift : {"day", "night"}) {
            const QString duty = QStringLiteral("duty:a1:") + iso + u':' + QString::fromLatin1(shift);
            store.patch("duty", duty,
                        {{"date", toJson(iso)}, {"shift", shift}, {"activityId", "a1"}, {"helicopterId", "h1"},
                         {"crew.commander", JsonObject{{"userId", "p0"}}}});
            for (int i = 0; i < 3; ++i) {
                const int h = (shift[0] == 'd' ? 6 : 14) + 2 * i;
                const QString at = iso + u'T';
                store.patch("flightLog", duty + QStringLiteral(":log%1").arg(i),
                            {{"recordedBy", "p0"}, {"helicopterId", "h1"},
                             {"t.engineOn", toJson(at + two(h) + ":00:00.000Z")},
                             {"t.takeoff", toJson(at + two(h) + ":05:00.000Z")},
                             {"t.landing", toJson(at + two(h) + ":40:00.000Z")},
                             {"t.engineOff", toJson(at + two(h) + ":45:00.000Z")}});
            }
        }
    }
}

// Rows of unlinked recordings over a quarter and over two years: the cost per day must stay
// the same (within the limit), as each recording is merged and matched to its duty alone.
void unlinkedRecordingsPerDay(benchmark::State& state)
{
    constexpr int fewDays = 91;
    constexpr int manyDays = 730;
    MemoryLookup few;
    MemoryLookup many;
    fillUnlinkedRecordings(few, fewDays);
    fillUnlinkedRecordings(many, manyDays);
    const Logbook fewBook(few);
    const Logbook manyBook(many);
    using Clock = std::chrono::steady_clock;
    std::vector<double> fewTimes, manyTimes;
    qsizetype fewRows = 0, manyRows = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        fewRows = fewBook.rows("1900-01-01", "2099-12-31", "p0").size();
        fewTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        started = Clock::now();
        manyRows = manyBook.rows("1900-01-01", "2099-12-31", "p0").size();
        manyTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        state.SetIterationTime(manyTimes.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["rows_91_days"] = static_cast<double>(fewRows);
    state.counters["rows_730_days"] = static_cast<double>(manyRows);
    state.counters["ms_per_day_91"] = median(fewTimes) * 1e3 / fewDays;
    state.counters["ms_per_day_730"] = median(manyTimes) * 1e3 / manyDays;
    state.counters["ratio"] = (median(manyTimes) / manyDays) / (median(fewTimes) / fewDays);
    state.counters["ratio_limit"] = 1.5;
}

// One month of one pilot's logbook with 1 and with 20 years stored (legs with their
// recordings): the same rows, and the cost must stay flat (ratio within the limit).
void monthOfLogbookFlatInYears(benchmark::State& state)
{
    MemoryLookup few;
    MemoryLookup many;
    fill(few, true, 1);
    fill(many, true, 20);
    const Logbook fewBook(few);
    const Logbook manyBook(many);
    using Clock = std::chrono::steady_clock;
    constexpr int rounds = 5;
    std::vector<double> fewTimes, manyTimes;
    qsizetype fewRows = 0, manyRows = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        for (int i = 0; i < rounds; ++i) fewRows = fewBook.rows("2015-06-01", "2015-06-30", "p0").size();
        fewTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count() / rounds);
        started = Clock::now();
        for (int i = 0; i < rounds; ++i) manyRows = manyBook.rows("2015-06-01", "2015-06-30", "p0").size();
        manyTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count() / rounds);
        state.SetIterationTime(manyTimes.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["rows_1y"] = static_cast<double>(fewRows);
    state.counters["rows_20y"] = static_cast<double>(manyRows);
    state.counters["ms_1y"] = median(fewTimes) * 1e3;
    state.counters["ms_20y"] = median(manyTimes) * 1e3;
    state.counters["ratio"] = median(manyTimes) / median(fewTimes);
    state.counters["ratio_limit"] = 1.5;
}

} // namespace

BENCHMARK(monthOfLogbookFlatInYears)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();
BENCHMARK(unlinkedRecordingsPerDay)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK_CAPTURE(rows, legs, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rows, legsAndRecordings, true)->Unit(benchmark::kMillisecond);
BENCHMARK(linesAndTotals)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
