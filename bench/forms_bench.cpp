// Completeness of a month of one base's forms: a HEMS activity flying two shifts a day, each
// duty with two flights of three legs, every leg with its loadsheet partly filled in; the
// list of expected documents of one day and the status of every loadsheet of the month.
#include "forms/form_catalog.h"
#include "forms/loadsheet_form.h"
#include "mb/sample_mb_definition.h"
#include "model/lookups.h"
#include "model/memory_lookup.h"

#include <benchmark/benchmark.h>

#include <QDate>

namespace {

// Builds one in-memory month of records and times three form operations on it: the status of the
// whole month's loadsheets, the expected documents of a single day, and one loadsheet's
// computation. The fixture is built once, on the first call of month(), and the benchmarks share
// it. Each of them fetches it before its timed loop, so building it is not part of any result.
constexpr int monthDays = 30;

// Each field gets the same stamp and author, so nothing in the fixture is newer than anything
// else.
FieldValue formsBenchValue(Json v)
{
    return FieldValue{std::move(v), QStringLiteral("0000lsz3k2a1b-00000-k2f8d0a9qz"), QStringLiteral("cap")};
}

// Keys are stored whole as flat field names: "crew.commander" becomes one field of that name, not
// an object inside "crew".
void formsBenchPut(MemoryLookup& m, const QString& type, const QString& id, const JsonObject& fields)
{
    SyncRecord rec(id, type);
    for (const auto& e : fields) rec.setField(toQString(std::string_view(e.key())), formsBenchValue(e.value()));
    m.put(rec);
}

// 30 days x 2 shifts x 2 flights x 3 legs give 360 loadsheets. Ids nest, each built on its
// parent's, as in "duty:act:2024-03-01:day:f0:l2", which keeps them unique across the month.
struct Month {
    MemoryLookup store;
    QStringList loadsheets;
    QString busyDay;

    Month()
    {
        formsBenchPut(store, "user", "cap", {{"firstName", "Anna"}, {"lastName", "Rossi"}, {"weight", 82}});
        formsBenchPut(store, "user", "tcm", {{"firstName", "Carlo"}, {"lastName", "Neri"}, {"weight", 75}});
        formsBenchPut(store, "user", "doc", {{"firstName", "Bruno"}, {"lastName", "Verdi"}, {"weight", 90}});
        formsBenchPut(store, "base", "b1", {{"name", "Trento"}, {"code", "TN"}});
        formsBenchPut(store, "activity", "act",
                      {{"name", "HEMS"}, {"baseId", "b1"}, {"forms", JsonArray{"loadsheet"}}, {"shifts", JsonArray{"day", "night"}}});
        formsBenchPut(store, "helicopter", "heli",
                      {{"registration", "I-BRVA"}, {"model", "AW169"}, {"mb", sampleMbDefinition().toJson()}});
        const QDate first(2024, 3, 1);
        // 2024-03-15, from the middle of the month; it holds as many duties and flights as the
        // other days.
        busyDay = first.addDays(14).toString(Qt::ISODate);
        for (int day = 0; day < monthDays; ++day) {
            const QString date = first.addDays(day).toString(Qt::ISODate);
            for (const char* shift : {"day", "night"}) {
                const QString dutyId = "duty:act:" + date + ":" + shift;
                formsBenchPut(store, "duty", dutyId,
                              {{"activityId", "act"}, {"date", toJson(date)}, {"shift", shift}, {"helicopterId", "heli"},
                               {"crew.commander", JsonObject{{"userId", "cap"}}},
                               {"crew.copilot", JsonObject{{"userId", "tcm"}}},
                               {"crew.doctor", JsonObject{{"userId", "doc"}}}});
                for (int flight = 0; flight < 2; ++flight) {
                    const QString flightId = dutyId + ":f" + QString::number(flight);
                    formsBenchPut(store, "form", flightId,
                                  {{"formType", "ofp"}, {"dutyId", toJson(dutyId)}, {"createdAt", toJson(date + "T0" + QString::number(flight) + ":00:00Z")}});
                    for (int leg = 0; leg < 3; ++leg) {
                        const QString legId = flightId + ":l" + QString::number(leg);
                        // Fuel falls by leg: 500, 400, 300. The "lid" repeats between the flights
                        // and shifts of a day (1000 to 1002 on the first), so only the record id
                        // tells those legs apart.
                        formsBenchPut(store, "leg", legId,
                                      {{"flightId", toJson(flightId)}, {"dutyId", toJson(dutyId)}, {"index", leg},
                                       {"lid", toJson(QString::number(1000 + day * 10 + leg))}, {"fob", 500 - 100 * leg}});
                        const QString sheet = "form:loadsheet:" + legId;
                        JsonObject inputs{{"formType", "loadsheet"}, {"f.bagFront", 10}, {"f.st.S2", JsonObject{{"kind", "male"}}}};
                        // One sheet in three, 120 of the 360, names its compiler, so the statuses
                        // are worked out over two different degrees of filling in.
                        if (leg == 0) inputs["f.compiler"] = "cap";
                        formsBenchPut(store, "form", sheet, inputs);
                        loadsheets.append(sheet);
                    }
                }
            }
        }
    }
};

Month& month()
{
    static Month m;
    return m;
}

void BM_LoadsheetStatusOverAMonth(benchmark::State& state)
{
    Month& m = month();
    for (auto _ : state) {
        int ready = 0;
        for (const QString& id : m.loadsheets) {
            // The context is made anew for each sheet, so its lookups count in the time along with
            // the status.
            const auto ctx = formContext(m.store, id);
            if (ctx && ctx->formType().status(*ctx).ready) ++ready;
        }
        benchmark::DoNotOptimize(ready);
    }
    state.counters["forms"] = static_cast<double>(m.loadsheets.size());
    // The rate is inverted into time per sheet: a pass of 36 ms over 360 sheets shows as 100
    // microseconds.
    state.counters["per form"] = benchmark::Counter(static_cast<double>(m.loadsheets.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadsheetStatusOverAMonth)->Unit(benchmark::kMillisecond);

void BM_ExpectedDocsOfADay(benchmark::State& state)
{
    Month& m = month();
    // Dereferenced unchecked: relies on Month having stored "act".
    const Activity act = *Lookups::activity(m.store, QStringLiteral("act"));
    for (auto _ : state) benchmark::DoNotOptimize(expectedDocs(m.store, act, m.busyDay));
}
BENCHMARK(BM_ExpectedDocsOfADay)->Unit(benchmark::kMillisecond);

void BM_LoadsheetCompute(benchmark::State& state)
{
    Month& m = month();
    // Made once outside the loop, so only compute() is timed, on the first day's first leg, whose
    // sheet has a compiler.
    const auto ctx = formContext(m.store, m.loadsheets.first());
    for (auto _ : state) benchmark::DoNotOptimize(LoadsheetForm::compute(*ctx));
}
BENCHMARK(BM_LoadsheetCompute)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
