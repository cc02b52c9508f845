// The For you badge of a crew member, counted as the shell counts it on every notice of the
// store, over the large demo company (200 people, 6 bases) with no days before today stored,
// 15 months and five years: it must not grow with the duties stored. The times are those of
// the counts after the first, which also builds the indexes the count reads (first_ms). Every
// run checks that the person's assigned duty of today is among the items.
#include "large_demo.h"
#include "services/repo.h"
#include "ui/for_you/for_you_items.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// Tomorrow: the demo's crews have started today's duties, while tomorrow's rosters still wait
// for theirs, so the person rostered then has a duty among the items.
const QDate kDay = QDate::currentDate().addDays(1);
const QDateTime kNow(kDay, QTime(10, 0), Qt::UTC);

struct ForYouBenchStore {
    QTemporaryDir dir;
    std::unique_ptr<Repo> repo;
    QString person;
    // The first count, which builds the store's indexes it reads; the others keep them up to date.
    double firstMs = 0;
};

// One store per history for the whole program.
ForYouBenchStore& forYouBenchStore(int days)
{
    static std::map<int, ForYouBenchStore> stores;
    ForYouBenchStore& s = stores[days];
    if (!s.repo) {
        s.repo = std::make_unique<Repo>(RepoOptions{.path = s.dir.filePath(QStringLiteral("for_you.db"))});
        s.repo->mergeRemote(DemoBench::since(days));
        // The captain of a day shift rostered that day.
        for (const SyncRecord* roster : s.repo->ofType(QStringLiteral("roster")))
            if (roster->str("date") == isoDate(kDay) && roster->str("shift") == QStringLiteral("day"))
                if (const std::optional<QString> captain = roster->str("team.captain"); captain && !captain->isEmpty()) {
                    s.person = *captain;
                    break;
                }
        s.repo->setUser(s.person);
        s.repo->flush();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(ForYouCounts::count(*s.repo, {.now = kNow}));
        s.firstMs = double(clock.nsecsElapsed()) / 1e6;
    }
    return s;
}

void BM_ForYouBadge(benchmark::State& state)
{
    ForYouBenchStore& store = forYouBenchStore(int(state.range(0)));
    const ForYouInputs inputs{.now = kNow};
    int count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(count = ForYouCounts::count(*store.repo, inputs));
    int assigned = 0;
    for (const ForYouItem& item : forYouItems(*store.repo, inputs))
        assigned += item.title.startsWith(QStringLiteral("Assigned duty")) || item.title.startsWith(QStringLiteral("Upcoming duty"));
    if (assigned == 0) state.SkipWithError("the person's duty of today is not among the items");
    state.counters["badge"] = count;
    state.counters["duties"] = double(store.repo->ofType(QStringLiteral("duty")).size());
    state.counters["first_ms"] = store.firstMs;
}
BENCHMARK(BM_ForYouBadge)->ArgName("days")->Arg(0)->Arg(455)->Arg(1826)->Unit(benchmark::kMillisecond);

// Flat in the duties stored: each iteration counts the badge over five years and over the last
// week alone (the same open duties with their documents to do); the ratio is that of the two
// times.
void BM_ForYouBadgeOverTheYears(benchmark::State& state)
{
    ForYouBenchStore& week = forYouBenchStore(7);
    ForYouBenchStore& years = forYouBenchStore(1826);
    const ForYouInputs inputs{.now = kNow};
    double weekSeconds = 0, yearsSeconds = 0;
    int weekCount = -1, yearsCount = -2;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(weekCount = ForYouCounts::count(*week.repo, inputs));
        weekSeconds += double(clock.nsecsElapsed()) / 1e9;
        clock.restart();
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(yearsCount = ForYouCounts::count(*years.repo, inputs));
        const double took = double(clock.nsecsElapsed()) / 1e9;
        yearsSeconds += took;
        state.SetIterationTime(took / 20);
    }
    // Both people hold the same shifts and open duties: the badges agree.
    if (weekCount != yearsCount) state.SkipWithError("the badges of the two stores differ");
    state.counters["ratio"] = yearsSeconds / weekSeconds;
}
BENCHMARK(BM_ForYouBadgeOverTheYears)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
