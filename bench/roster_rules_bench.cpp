// The rule check the roster board runs on every rebuild: every break of the company's rules
// for 60 people over a 62-day range (the check itself walks the range plus 45 days each side);
// and a month's breaks with 1 and with 20 years of rosters stored.
#include "model/ids.h"
#include "model/memory_lookup.h"
#include "roster/roster_category.h"
#include "roster/roster_events.h"
#include "roster/roster_rules.h"
#include "util/dates.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int people = 60;

std::string personKey(int p) { return "p.u" + std::to_string(p); }

// Two shifts a day at five activities; each person works five days, then has three off,
// with a standby, a trip, days off, simulator days and office days here and there.
void fill(MemoryLookup& store, const QDate& first, int days)
{
    const char* roles[] = {"pilot", "copilot", "tcm", "doctor", "nurse", "secretary"};
    for (int p = 0; p < people; ++p) {
        const QString id = QStringLiteral("u%1").arg(p);
        store.patch("user", id,
                    FieldChanges{{"firstName", toJson(QStringLiteral("First%1").arg(p))},
                                 {"lastName", toJson(QStringLiteral("Last%1").arg(p))},
                                 {"roles", JsonArray{roles[p % 6]}},
                                 {"homeBaseId", toJson(QStringLiteral("b%1").arg(p % 3))}});
    }
    store.patch("settings", Ids::settings,
                FieldChanges{{"rosterRules", JsonArray{
                                                 JsonObject{{"id", "max7"}, {"kind", "maxInARow"}, {"number", 5}},
                                                 JsonObject{{"id", "rest1"}, {"kind", "restPerDuty"}, {"number", 1}},
                                                 JsonObject{{"id", "rest15"}, {"kind", "restPerDuty"}, {"number", 1.5},
                                                            {"roles", JsonArray{"pilot", "copilot"}}, {"restOnlyOff", true}},
                                             }}});
    for (int i = 0; i < days; ++i) {
        // The pattern follows the calendar, so that a day looks the same however much is stored.
        const int d = static_cast<int>(first.addDays(i).toJulianDay() % 2088);
        const QString day = isoDate(first.addDays(i));
        JsonObject states{{"date", toJson(day)}};
        for (int a = 0; a < 5; ++a)
            for (const char* shift : {"day", "night"}) {
                FieldChanges roster{{"activityId", toJson(QStringLiteral("act%1").arg(a))},
                                    {"baseId", toJson(QStringLiteral("b%1").arg(a % 3))},
                                    {"date", toJson(day)},
                                    {"shift", shift}};
                for (int p = 0; p < people; ++p)
                    if ((p + d) % 8 < 5 && p % 10 == a * 2 + (shift[0] == 'n')) roster.set(QString::fromStdString(personKey(p)), true);
                store.patch("roster", Ids::roster(QStringLiteral("act%1").arg(a), day, QString::fromLatin1(shift)), roster);
            }
        for (int p = 0; p < people; ++p) {
            if ((p + d) % 8 == 6) states[personKey(p)] = (p + d) % 3 == 0 ? "standby" : "off";
            if ((p * 7 + d) % 29 == 0) states[personKey(p)] = "travelling";
        }
        store.patch("dayStatus", Ids::dayStatus(day), FieldChanges::fromJson(states));
        if (d % 9 == 4)
            store.patch("rosterEvent", RosterEvent::id("sim:any", day),
                        FieldChanges{{"kind", "sim:any"}, {"date", toJson(day)}, {"groups", JsonArray{"cat:flightCrew"}}});
        if (d % 2 == 0) {
            FieldChanges team = TeamRoster::keyFields(RosterCategory::office, "b0", day);
            for (int p = 5; p < people; p += 6) team.set(QString::fromStdString(personKey(p)), true);
            store.patch("teamRoster", TeamRoster::id(RosterCategory::office, "b0", day), team);
        }
    }
}

void BM_RuleBreaks60People62Days(benchmark::State& state)
{
    const QDate from(2024, 3, 1);
    const QDate to = from.addDays(61);
    MemoryLookup store;
    fill(store, from.addDays(-45), 62 + 90);
    const QString fromText = isoDate(from);
    const QString toText = isoDate(to);
    std::size_t found = 0;
    for (auto _ : state) {
        const QList<RuleBreak> breaks = RosterRuleLookups::ruleBreaks(store, fromText, toText);
        found = static_cast<std::size_t>(breaks.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["breaks"] = static_cast<double>(found);
}
BENCHMARK(BM_RuleBreaks60People62Days)->Unit(benchmark::kMillisecond);

// The same answer from a store of one year and of twenty years: the cost must stay flat
// (ratio within the limit).
void monthOfRuleBreaksFlatInYears(benchmark::State& state)
{
    const QDate from(2024, 3, 1);
    const QDate to(2024, 3, 31);
    MemoryLookup few;
    MemoryLookup many;
    fill(few, from.addDays(-160), 365);
    fill(many, from.addDays(-160 - 19 * 365), 20 * 365);
    const QString fromText = isoDate(from);
    const QString toText = isoDate(to);
    using Clock = std::chrono::steady_clock;
    std::vector<double> fewTimes, manyTimes;
    qsizetype fewBreaks = 0, manyBreaks = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        fewBreaks = RosterRuleLookups::ruleBreaks(few, fromText, toText).size();
        fewTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        started = Clock::now();
        manyBreaks = RosterRuleLookups::ruleBreaks(many, fromText, toText).size();
        manyTimes.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        state.SetIterationTime(manyTimes.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["breaks_1y"] = static_cast<double>(fewBreaks);
    state.counters["breaks_20y"] = static_cast<double>(manyBreaks);
    state.counters["ms_1y"] = median(fewTimes) * 1e3;
    state.counters["ms_20y"] = median(manyTimes) * 1e3;
    state.counters["ratio"] = median(manyTimes) / median(fewTimes);
    state.counters["ratio_limit"] = 1.5;
}
BENCHMARK(monthOfRuleBreaksFlatInYears)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
