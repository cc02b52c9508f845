// The program's start and its memory with the large demo company's creator (every section,
// five years of records), each in a fresh process beside a reference measured in the same run,
// under a real display (DISPLAY, or an Xvfb of the benchmark's own when none is set):
//  - start-up: the shipped program (start_up_host: the host's own code, loading the
//    application library from "data") from the moment it is launched, the dynamic loader
//    included, to the first frame of the shell on the display, read back from the display's
//    pixels; its store already synchronised, signed in through a one-time link (the computer
//    here keeps no keyring); held against the store's load alone in another fresh process
//    (limit 2);
//  - memory: the resident size of the program once its first synchronisation is done and it is
//    idle, with the window open on the display, held against twice the store's own resident
//    size plus 100 MB (the limit); beside it the same program without a window, and the window
//    before any record arrives, which show where the rest goes (the libraries, fonts and screens).
// On one core (every thread on the core the process started on) and on every core given; each
// figure with the load of the machine while it was taken (the one-minute load average and the
// processors), since the rest of the machine's work slows a start on one core.
// Every run checks what it produced: a store that holds the company, a shell on its page.
#include "bench_support.h"
#include "large_demo.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/shell/app_window.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/brand_image.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kStartLimit = 2.0;
constexpr double kMemoryFactor = 2.0;
constexpr double kMemoryAddedBytes = 100e6;
constexpr const char* kChildFlag = "--start-up-child";

// The process's start, as near as a benchmark's own code gets to it.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

double sinceStart() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count(); }

struct StartBenchServer {
    QTemporaryDir dir;
    DevServer::Server* server = nullptr;
    std::string userId;
    // The synchronised store of the creator.
    QString storeDir;
    std::int64_t records = 0;
};

// The records a synchronised store of the creator's is checked by.
std::int64_t startBenchRecords(const Repo& repo)
{
    std::int64_t n = 0;
    for (const auto& type : {"roster", "duty", "flightLog", "leg"}) n += repo.ofType(QString::fromLatin1(type)).size();
    return n;
}

// The server, and once for the program the creator's store after her first synchronisation.
StartBenchServer& startBenchServer()
{
    static StartBenchServer s = [] {
        StartBenchServer out;
        out.server = &DemoBench::listening();
        out.userId = DemoBench::userId("ada.creator").toStdString();
        out.storeDir = out.dir.filePath(QStringLiteral("synced"));
        MemorySecretStore secrets;
        auto services = DemoBench::programServices(out.storeDir, secrets);
        QCoro::waitFor(services->session().signInWithLink(QString::fromStdString(out.server->signInLink(out.userId))));
        QCoro::waitFor(services->sync().syncNow());
        services->repo().flush();
        out.records = startBenchRecords(services->repo());
        return out;
    }();
    return s;
}

// Runs the event loop until the condition holds, looking at least every 20 ms; false when it
// did not hold within the bound.
bool startBenchRunUntil(const std::function<bool()>& done, int boundMillis)
{
    QTimer look;
    look.start(20);
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > boundMillis) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the program finish what the last changes asked of it: the gathered notices of a
// synchronisation come at most a second apart, and the screens rebuild after them.
void startBenchSettle()
{
    QElapsedTimer since;
    since.start();
    startBenchRunUntil([&] { return since.elapsed() >= 2500; }, 5000);
}

// What a child prints: seconds, CPU seconds, resident bytes, and what it checked (records or
// sections; 0 for a failure).
void startBenchReport(double seconds, double cpu, std::int64_t resident, std::int64_t checked)
{
    std::printf("%.6f %.6f %lld %lld\n", seconds, cpu, static_cast<long long>(resident), static_cast<long long>(checked));
    std::fflush(stdout);
}

// "load": the store alone, from its opening to every record in memory, and the resident size
// it added. "sync", "sync-bare" and "empty": the program's first synchronisation into a fresh store with the
// window, without it, and the window with no records yet; the resident size once idle.
int runStartBenchChild(int argc, char** argv, const std::string& what, const QString& folder, bool oneCore)
{
    if (oneCore) BenchSupport::keepOnThisCore();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (what == "load") {
        QCoreApplication app(argc, argv);
        const std::int64_t before = BenchSupport::residentBytes();
        const double cpuBefore = BenchSupport::cpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        Repo repo(RepoOptions{.path = folder + QStringLiteral("/brenvalda_ops.db")});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        startBenchReport(seconds, BenchSupport::cpuSeconds() - cpuBefore, BenchSupport::residentBytes() - before, startBenchRecords(repo));
        std::_Exit(0);
    }
    // On the display the parent gives (its own Xvfb, or the one it runs on).
    if (env.contains(QStringLiteral("START_BENCH_DISPLAY"))) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", env.value(QStringLiteral("START_BENCH_DISPLAY")).toLocal8Bit());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // As the program's entry: the window's fonts and mark are read beside the store's load.
    if (what != "sync-bare") {
        AppFonts::prepare();
        BrandImage::prepare();
    }
    MemorySecretStore secrets;
    // As the program's entry, the window's fonts are made while the store loads.
    AppServices* services =
        DemoBench::programServices(folder, secrets, what != "sync-bare" ? AppWindow::prepareWhileStoreLoads : std::function<void()>())
            .release();
    std::unique_ptr<QMainWindow> window;
    RootApp* root = nullptr;
    if (what != "sync-bare") {
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
        QStringList arguments;
        if (what != "empty") arguments << QStringLiteral("--signin=") + env.value(QStringLiteral("START_BENCH_LINK"));
        root = AppWindow::install(window.get(), nullptr, services, arguments);
        window->show();
    } else {
        QCoro::waitFor(services->session().signInWithLink(env.value(QStringLiteral("START_BENCH_LINK"))));
        services->sync().start();
    }
    const std::int64_t expected = env.value(QStringLiteral("START_BENCH_RECORDS")).toLongLong();
    if (what != "empty")
        startBenchRunUntil(
            [&] { return services->sync().state() == SyncState::idle && startBenchRecords(services->repo()) >= expected; }, 600000);
    services->repo().flush();
    startBenchSettle();
    const std::int64_t records = startBenchRecords(services->repo());
    // Without records, the window shown is what is checked.
    const std::int64_t checked = what == "empty" ? std::int64_t(root && root->isVisible()) : records >= expected ? records : 0;
    startBenchReport(sinceStart(), BenchSupport::cpuSeconds(), BenchSupport::residentBytes(), checked);
    std::_Exit(0);
}

struct ChildFigures {
    double seconds = -1;
    double cpu = 0;
    double resident = 0;
    std::int64_t checked = 0;
};

ChildFigures inStartBenchChild(const char* what, const QString& folder, bool oneCore)
{
    StartBenchServer& s = startBenchServer();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("START_BENCH_DISPLAY"), BenchSupport::display());
    env.insert(QStringLiteral("START_BENCH_LINK"), QString::fromStdString(s.server->signInLink(s.userId)));
    env.insert(QStringLiteral("START_BENCH_RECORDS"), QString::number(s.records));
    // The server answers on this process's threads while the child waits.
    const QList<QByteArray> parts = BenchSupport::childWords(
        {QString::fromLatin1(kChildFlag), QString::fromLatin1(what), folder, oneCore ? QStringLiteral("1") : QStringLiteral("all")}, 4,
        900000, what, env);
    ChildFigures out;
    out.checked = parts.value(3).toLongLong();
    if (out.checked <= 0) return {};
    out.seconds = parts.value(0).toDouble();
    out.cpu = parts.value(1).toDouble();
    out.resident = parts.value(2).toDouble();
    return out;
}

// A copy of the synchronised store for one child: a start must find it as the last run left it.
QString startBenchCopy(QTemporaryDir& into, const QString& name = QStringLiteral("store"))
{
    const StartBenchServer& s = startBenchServer();
    const QString folder = into.filePath(name);
    QDir().mkpath(QFileInfo(folder).path());
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), s.storeDir, folder});
    return folder;
}

// The shipped program launched on a copy of the synchronised store, in a home of its own where
// the program keeps its store, signed in by a fresh one-time link: from just before the launch
// to its first frame of the shell on the display, and what that frame showed.
ChildFigures inStartBenchHost(bool oneCore)
{
    StartBenchServer& s = startBenchServer();
    QTemporaryDir home;
    startBenchCopy(home, QStringLiteral("data/Brenvalda/Brenvalda Ops"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("DISPLAY"), BenchSupport::display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Every thread of the program on the one core the launch runs on.
    if (oneCore)
        child.setChildProcessModifier([] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            sched_setaffinity(0, sizeof one, &one);
        });
    const QString link = QString::fromStdString(s.server->signInLink(s.userId));
    const double launched = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    child.start(QStringLiteral(START_UP_HOST), {QStringLiteral("--signin=") + link});
    const bool finished = child.waitForFinished(120000);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    ChildFigures out;
    if (!finished || child.exitCode() != 0 || parts.size() != 4 || parts.value(3).toLongLong() <= 0) {
        std::fprintf(stderr, "start-up host: %s\n", child.readAllStandardError().right(2000).constData());
        return out;
    }
    out.seconds = parts.value(0).toDouble() - launched;
    out.cpu = parts.value(1).toDouble();
    out.resident = parts.value(2).toDouble();
    out.checked = parts.value(3).toLongLong();
    return out;
}

void BM_StartUpToTheShell(benchmark::State& state)
{
    const bool oneCore = state.range(0) == 1;
    std::vector<double> starts, startCpus, loads, loadCpus;
    std::int64_t sections = 0;
    for (auto _ : state) {
        QTemporaryDir a;
        const ChildFigures load = inStartBenchChild("load", startBenchCopy(a), oneCore);
        const ChildFigures start = load.seconds < 0 ? ChildFigures{} : inStartBenchHost(oneCore);
        if (start.seconds < 0) {
            state.SkipWithError("a fresh process failed");
            return;
        }
        loads.push_back(load.seconds);
        loadCpus.push_back(load.cpu);
        starts.push_back(start.seconds);
        startCpus.push_back(start.cpu);
        sections = start.checked;
        state.SetIterationTime(start.seconds);
    }
    state.counters["nav_entries"] = double(sections);
    BenchSupport::reportLoad(state);
    state.counters["start_ms"] = BenchSupport::median(starts) * 1e3;
    state.counters["start_cpu_ms"] = BenchSupport::median(startCpus) * 1e3;
    state.counters["load_ms"] = BenchSupport::median(loads) * 1e3;
    state.counters["load_cpu_ms"] = BenchSupport::median(loadCpus) * 1e3;
    state.counters["start/load"] = BenchSupport::median(starts) / BenchSupport::median(loads);
    state.counters["limit"] = kStartLimit;
}
BENCHMARK(BM_StartUpToTheShell)->ArgName("one_core")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_MemoryAfterTheFirstSync(benchmark::State& state)
{
    const bool oneCore = state.range(0) == 1;
    std::vector<double> synced, bare, empty, store;
    for (auto _ : state) {
        QTemporaryDir a, b, c, d;
        const ChildFigures load = inStartBenchChild("load", startBenchCopy(a), oneCore);
        const ChildFigures withWindow = inStartBenchChild("sync", b.path(), oneCore);
        const ChildFigures noWindow = inStartBenchChild("sync-bare", c.path(), oneCore);
        const ChildFigures none = inStartBenchChild("empty", d.path(), oneCore);
        if (load.seconds < 0 || withWindow.seconds < 0 || noWindow.seconds < 0 || none.seconds < 0) {
            state.SkipWithError("a fresh process failed");
            return;
        }
        store.push_back(load.resident);
        synced.push_back(withWindow.resident);
        bare.push_back(noWindow.resident);
        empty.push_back(none.resident);
        state.SetIterationTime(withWindow.seconds);
    }
    const double storeBytes = BenchSupport::median(store);
    const double limit = kMemoryFactor * storeBytes + kMemoryAddedBytes;
    state.counters["store_MB"] = storeBytes / 1e6;
    state.counters["program_MB"] = BenchSupport::median(synced) / 1e6;
    state.counters["no_window_MB"] = BenchSupport::median(bare) / 1e6;
    state.counters["window_before_sync_MB"] = BenchSupport::median(empty) / 1e6;
    state.counters["limit_MB"] = limit / 1e6;
    state.counters["program/limit"] = BenchSupport::median(synced) / limit;
    BenchSupport::reportLoad(state);
}
BENCHMARK(BM_MemoryAfterTheFirstSync)->ArgName("one_core")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0)
        return runStartBenchChild(argc, argv, argv[2], QString::fromLocal8Bit(argv[3]), std::strcmp(argv[4], "1") == 0);
    // Settings, keys and caches of the program's runs go to a folder of the benchmark's own.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    return widgetBenchMain(argc, argv);
}
