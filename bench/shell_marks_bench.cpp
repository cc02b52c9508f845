// The shell's navigation of the large demo company's creator, who sees every section: the
// sections with their badges, dots and warnings as the shell builds them after a change of the
// store, once with five years of rosters, duties, flights and forms stored and once with only
// the last 45 days. The marks must not grow with the years stored: the build over the years
// should take at most 1.1 times the one over the days alone. Beside the whole build, the
// slowest marks of the years' store, each by itself. Every run checks what the shell shows.
#include "bench_support.h"
#include "large_demo.h"
#include "services/repo.h"
#include "ui/shell/nav_table.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kYearsLimit = 1.1;

// The creator's store, of five years or the last 45 days.
Repo& marksBenchRepo(int years) { return DemoBench::store("ada.creator", years == 0 ? 45 : DemoBench::kEveryDay); }

Shell::ShellContext marksBenchContext(Repo& repo)
{
    return {.repo = &repo, .person = repo.me(), .wide = true, .creatorAllRoles = true, .cards = nullptr};
}

// A change the marks read nothing of, so that counts kept for the store's revision are made
// again, as after any change.
void marksBenchTouch(Repo& repo, int n)
{
    repo.patch(QStringLiteral("benchNote"), QStringLiteral("bench-note"), {{QStringLiteral("n"), Json(n)}});
}

// Seconds of one build of the sections after a change; negative when the shell shows too few.
double marksBenchBuild(Repo& repo, int n, int& sections)
{
    marksBenchTouch(repo, n);
    QElapsedTimer clock;
    clock.start();
    const QList<Shell::Section> built = Shell::buildSections(Shell::navigationTable(), marksBenchContext(repo));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    sections = int(built.size());
    // The creator sees the maintenance and system sections too.
    return Shell::indexOf(built, QStringLiteral("mx-expiries")) >= 0 && Shell::indexOf(built, QStringLiteral("server")) >= 0 ? seconds
                                                                                                                            : -1;
}

void BM_ShellMarksOverTheYears(benchmark::State& state)
{
    Repo& days = marksBenchRepo(0);
    Repo& years = marksBenchRepo(5);
    std::vector<double> dayTimes, yearTimes;
    int sections = 0;
    int n = 0;
    for (auto _ : state) {
        const double d = marksBenchBuild(days, ++n, sections);
        const double y = d < 0 ? -1 : marksBenchBuild(years, ++n, sections);
        if (y < 0) {
            state.SkipWithError("the creator's shell lacks sections");
            return;
        }
        dayTimes.push_back(d);
        yearTimes.push_back(y);
        state.SetIterationTime(y);
    }
    state.counters["sections"] = sections;
    state.counters["days_ms"] = BenchSupport::median(dayTimes) * 1e3;
    state.counters["years_ms"] = BenchSupport::median(yearTimes) * 1e3;
    state.counters["ratio"] = BenchSupport::median(yearTimes) / BenchSupport::median(dayTimes);
    state.counters["ratio_limit"] = kYearsLimit;
}
BENCHMARK(BM_ShellMarksOverTheYears)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// Each mark of the years' store by itself after a change, the five slowest as counters
// ("<section>_ms").
void BM_SlowestMarks(benchmark::State& state)
{
    Repo& repo = marksBenchRepo(5);
    std::map<std::string, std::vector<double>> times;
    int n = 0;
    for (auto _ : state) {
        const Shell::ShellContext c = marksBenchContext(repo);
        for (const Shell::SectionSpec& spec : Shell::navigationTable()) {
            double ms = 0;
            bool any = false;
            const auto time = [&](const auto& mark) {
                if (!mark) return;
                any = true;
                marksBenchTouch(repo, ++n);
                QElapsedTimer clock;
                clock.start();
                benchmark::DoNotOptimize(mark(c));
                ms += double(clock.nsecsElapsed()) / 1e6;
            };
            time(spec.badge);
            time(spec.dot);
            time(spec.flash);
            time(spec.warn);
            time(spec.dynamicLabel);
            time(spec.dynamicIcon);
            if (any) times[spec.id.toStdString()].push_back(ms);
        }
    }
    std::vector<std::pair<double, std::string>> slowest;
    for (const auto& [id, ms] : times) slowest.emplace_back(BenchSupport::median(ms), id);
    std::sort(slowest.rbegin(), slowest.rend());
    for (std::size_t i = 0; i < slowest.size() && i < 5; ++i) state.counters[slowest[i].second + "_ms"] = slowest[i].first;
    if (slowest.empty()) state.SkipWithError("no section has a mark");
}
BENCHMARK(BM_SlowestMarks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
