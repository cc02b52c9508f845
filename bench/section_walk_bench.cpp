// The program's memory over a day's work on the large demo company: in the program as it runs
// (its services, the main window, the shell), each in a fresh process on a copy of the user's
// synchronised store, the person opens every section of the shell in turn and lets it settle,
// twice over; the resident size after each round is held against twice the store's own
// resident size plus 100 MB (the store alone, loaded in another fresh process), and the second
// round must not grow past the first by more than a tenth of that allowance. The sections
// walked are those the shell shows the user: ada.creator (every section), anna.pilot,
// olga.office and gina.coc. Beside the memory, the longest stall of the event loop from a click
// on a section until it settled, and its section. "--section-walk-child load|walk FOLDER" is
// one such run; with SECTION_WALK_VERBOSE naming a file, a walk adds the memory, the widgets
// alive and the stall of each section to it.
#include "large_program.h"
#include "widget_bench_main.h"

#include "tests/ui_stall_watch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace {

constexpr const char* kChildFlag = "--section-walk-child";
constexpr double kMemoryFactor = 2.0;
constexpr double kMemoryAddedBytes = 100e6;
// How long each section is left to settle: its first build, its fetches, its late rebuilds.
constexpr int kSettleMillis = 600;

constexpr const char* kUsers[] = {"ada.creator", "anna.pilot", "olga.office", "gina.coc"};

// The resident size, with what the allocator holds free given back first: what the program keeps.
std::int64_t keptBytes()
{
    malloc_trim(0);
    return BenchSupport::residentBytes();
}

int runChild(int argc, char** argv, const std::string& what, const QString& folder)
{
    if (what == "load") {
        QCoreApplication app(argc, argv);
        const std::int64_t before = keptBytes();
        Repo repo(RepoOptions{.path = folder + QStringLiteral("/brenvalda_ops.db")});
        const std::int64_t records = repo.ofType(QStringLiteral("duty")).size();
        std::printf("%lld %lld 0 0 0 -\n", static_cast<long long>(keptBytes() - before), static_cast<long long>(records));
        std::fflush(stdout);
        std::_Exit(records > 0 ? 0 : 1);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::unique_ptr<LargeProgram::Running> program = LargeProgram::start(folder);
    if (!program) std::_Exit(1);
    QStringList ids;
    // SECTION_WALK_ONLY, a comma list of sections, narrows the walk to them (to profile one).
    const QStringList only = QString::fromLocal8Bit(qgetenv("SECTION_WALK_ONLY")).split(u',', Qt::SkipEmptyParts);
    for (const Shell::Section& section : program->shell()->sections())
        if (only.isEmpty() || only.contains(section.id)) ids << section.id;
    const QByteArray verbosePath = qgetenv("SECTION_WALK_VERBOSE");
    std::FILE* verbose = verbosePath.isEmpty() ? nullptr : std::fopen(verbosePath.constData(), "a");
    const std::int64_t started = keptBytes();
    std::int64_t rounds[2] = {};
    int opened = 0;
    // The longest the interface thread stood still for a section, from the click until it settled.
    std::chrono::milliseconds longest{};
    QString slowest = QStringLiteral("none");
    for (std::int64_t& round : rounds) {
        for (const QString& id : ids) {
            std::chrono::milliseconds stall{};
            {
                UiTest::StallWatch watch;
                program->shell()->select(id);
                LargeProgram::runFor(kSettleMillis);
                stall = watch.longest();
            }
            if (stall > longest) {
                longest = stall;
                slowest = id;
            }
            if (program->shell()->page() && program->shell()->page()->isVisible()) ++opened;
            // Where the memory goes, section by section, when asked.
            if (verbose)
                std::fprintf(verbose, "%s %.1f MB %lld widgets %lld ms\n", qPrintable(id), double(keptBytes()) / 1e6,
                             static_cast<long long>(QApplication::allWidgets().size()), static_cast<long long>(stall.count()));
        }
        // Back where the day began, settled.
        program->shell()->select(ids.value(0));
        LargeProgram::runFor(2000);
        round = keptBytes();
        if (verbose) std::fprintf(verbose, "round %.1f MB\n", double(round) / 1e6);
    }
    if (verbose) std::fclose(verbose);
    std::printf("%lld %lld %lld %d %lld %s\n", static_cast<long long>(started), static_cast<long long>(rounds[0]),
                static_cast<long long>(rounds[1]), opened, static_cast<long long>(longest.count()), qPrintable(slowest));
    std::fflush(stdout);
    std::_Exit(opened > 0 ? 0 : 1);
}

void BM_EverySectionTwice(benchmark::State& state)
{
    const std::string username = kUsers[state.range(0)];
    std::vector<double> stores, starts, firsts, seconds, stalls;
    int opened = 0;
    std::string slowest;
    for (auto _ : state) {
        QTemporaryDir a, b;
        const QProcessEnvironment env = LargeProgram::childEnvironment(username);
        const QList<QByteArray> load = BenchSupport::childWords(
            {QString::fromLatin1(kChildFlag), QStringLiteral("load"), LargeProgram::copyOf(username, a)}, 6, 600000, "load", env);
        const QList<QByteArray> walk = load.isEmpty() ? QList<QByteArray>{}
                                                      : BenchSupport::childWords({QString::fromLatin1(kChildFlag), QStringLiteral("walk"),
                                                                                  LargeProgram::copyOf(username, b)},
                                                                                 6, 1800000, "walk", env);
        if (walk.isEmpty()) {
            state.SkipWithError("a fresh process failed");
            return;
        }
        stores.push_back(load.value(0).toDouble());
        starts.push_back(walk.value(0).toDouble());
        firsts.push_back(walk.value(1).toDouble());
        seconds.push_back(walk.value(2).toDouble());
        opened = walk.value(3).toInt();
        stalls.push_back(walk.value(4).toDouble());
        slowest = walk.value(5).toStdString();
        state.SetIterationTime(1);
    }
    const double store = BenchSupport::median(stores);
    const double limit = kMemoryFactor * store + kMemoryAddedBytes;
    state.counters["store_MB"] = store / 1e6;
    state.counters["start_MB"] = BenchSupport::median(starts) / 1e6;
    state.counters["round1_MB"] = BenchSupport::median(firsts) / 1e6;
    state.counters["round2_MB"] = BenchSupport::median(seconds) / 1e6;
    state.counters["limit_MB"] = limit / 1e6;
    state.counters["round2/limit"] = BenchSupport::median(seconds) / limit;
    state.counters["growth_MB"] = (BenchSupport::median(seconds) - BenchSupport::median(firsts)) / 1e6;
    state.counters["growth_limit_MB"] = kMemoryAddedBytes / 10 / 1e6;
    state.counters["sections_opened"] = opened;
    state.counters["longest_stall_ms"] = BenchSupport::median(stalls);
    state.SetLabel(username + ", slowest to open: " + slowest);
    BenchSupport::reportLoad(state);
}
BENCHMARK(BM_EverySectionTwice)->ArgName("user")->DenseRange(0, 3)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return runChild(argc, argv, argv[2], QString::fromLocal8Bit(argv[3]));
    return widgetBenchMain(argc, argv);
}
