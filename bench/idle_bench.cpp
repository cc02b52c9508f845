// An idle program costs next to nothing, whatever page it shows. The large demo company's
// creator (every section, five years of records), her first synchronisation done, in a fresh
// process whose window is open on a real display (DISPLAY, or an Xvfb of the benchmark's own):
// each section of the navigation in turn is opened and left alone, and once what it deferred
// is done the program's CPU time over the next seconds is taken, beside what it painted then
// (the area of its paints a second: a pulse redraws its marks, not the page). Then the window
// minimised on the map and hidden. Limit: under 0.5% of a core on every section, nothing
// painted while minimised or hidden.
#include "bench_support.h"
#include "large_demo.h"
#include "services/app_services.h"
#include "services/secret_store.h"
#include "services/sync_service.h"
#include "settled.h"
#include "ui/shell/app_window.h"
#include "ui/shell/root_app.h"
#include "ui/shell/shell_view.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/brand_image.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPaintEvent>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* kChildFlag = "--idle-child";
constexpr double kLimitPercent = 0.5;
constexpr int kMeasureMillis = 5000;
// A section that never has nothing to do (an animation of its own) is measured after this long.
constexpr int kSettleBoundMillis = 10000;

// Painted pixels, counted as their events arrive.
class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    double pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += double(r.width()) * r.height();
        return false;
    }
};

// The event loop left to itself for a while: the CPU's percent of one core, and the pixels
// painted a second.
std::pair<double, double> idleFor(int millis)
{
    PaintCount paints;
    const double cpu = BenchSupport::cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTimer end;
    end.setSingleShot(true);
    end.start(millis);
    while (end.isActive()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    return {(BenchSupport::cpuSeconds() - cpu) / seconds * 100, paints.pixels / seconds};
}

// Prints "<section> <percent> <pixels a second>" for each section, then "minimised" and
// "hidden", then "done <sections>".
int runIdleChild(int argc, char** argv, const QString& folder)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", env.value(QStringLiteral("IDLE_BENCH_DISPLAY")).toLocal8Bit());
    QApplication app(argc, argv);
    AppFonts::prepare();
    BrandImage::prepare();
    MemorySecretStore secrets;
    AppServices* services = DemoBench::programServices(folder, secrets, AppWindow::prepareWhileStoreLoads).release();
    auto window = std::make_unique<QMainWindow>();
    window->resize(1600, 1000);
    RootApp* root = AppWindow::install(window.get(), nullptr, services,
                                       {QStringLiteral("--signin=") + env.value(QStringLiteral("IDLE_BENCH_LINK"))});
    window->show();
    QElapsedTimer bound;
    bound.start();
    while (!(root->shell() && services->sync().state() == SyncState::idle && !services->repo().ofType(QStringLiteral("leg")).isEmpty())) {
        if (bound.elapsed() > 600000) return 1;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    services->repo().flush();
    if (!BenchSettle::runUntilSettled(2000, 120000)) return 1;
    const auto sections = root->shell()->sections();
    for (const auto& section : sections) {
        root->shell()->select(section.id);
        // Opened and built: what it deferred is done before the idle time starts.
        BenchSettle::runUntilSettled(1500, kSettleBoundMillis);
        const auto [percent, pixels] = idleFor(kMeasureMillis);
        std::printf("%s %.4f %.0f\n", qPrintable(section.id), percent, pixels);
        std::fflush(stdout);
    }
    root->shell()->select(QStringLiteral("map"));
    BenchSettle::runUntilSettled(1500, kSettleBoundMillis);
    window->showMinimized();
    BenchSettle::runUntilSettled(1000, 10000);
    const auto minimised = idleFor(kMeasureMillis);
    std::printf("minimised %.4f %.0f\n", minimised.first, minimised.second);
    window->showNormal();
    BenchSettle::runUntilSettled(1000, 10000);
    window->hide();
    BenchSettle::runUntilSettled(1000, 10000);
    const auto hidden = idleFor(kMeasureMillis);
    std::printf("hidden %.4f %.0f\n", hidden.first, hidden.second);
    std::printf("done %lld\n", static_cast<long long>(sections.size()));
    std::fflush(stdout);
    std::_Exit(0);
}

void BM_IdleOnEachSection(benchmark::State& state)
{
    DevServer::Server& server = DemoBench::listening();
    const std::string user = DemoBench::userId("ada.creator").toStdString();
    std::map<std::string, std::pair<double, double>> worst;
    for (auto _ : state) {
        QTemporaryDir folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("IDLE_BENCH_DISPLAY"), BenchSupport::display());
        env.insert(QStringLiteral("IDLE_BENCH_LINK"), QString::fromStdString(server.signInLink(user)));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), folder.path()});
        const bool finished = child.waitForFinished(3600000);
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        if (!finished || child.exitCode() != 0 || lines.isEmpty() || !lines.last().startsWith("done ")) {
            std::fprintf(stderr, "idle child: %s\n", child.readAllStandardError().right(2000).constData());
            state.SkipWithError("the program did not go through its sections");
            child.kill();
            child.waitForFinished();
            return;
        }
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 3) continue;
            auto& kept = worst[words[0].toStdString()];
            kept.first = std::max(kept.first, words[1].toDouble());
            kept.second = std::max(kept.second, words[2].toDouble());
        }
        state.SetIterationTime(1);
    }
    double most = 0, mostPixels = 0;
    std::string mostSection;
    for (const auto& [section, figures] : worst) {
        std::printf("  %-24s %7.3f%% of a core, %10.0f px/s painted\n", section.c_str(), figures.first, figures.second);
        if (section == "minimised" || section == "hidden") continue;
        if (figures.first > most) {
            most = figures.first;
            mostSection = section;
        }
        mostPixels = std::max(mostPixels, figures.second);
    }
    state.SetLabel("most: " + mostSection);
    state.counters["sections"] = double(worst.size() - 2);
    state.counters["most_percent"] = most;
    state.counters["map_percent"] = worst["map"].first;
    state.counters["map_px_per_s"] = worst["map"].second;
    state.counters["most_px_per_s"] = mostPixels;
    state.counters["minimised_percent"] = worst["minimised"].first;
    state.counters["minimised_px_per_s"] = worst["minimised"].second;
    state.counters["hidden_percent"] = worst["hidden"].first;
    state.counters["hidden_px_per_s"] = worst["hidden"].second;
    state.counters["limit_percent"] = kLimitPercent;
    state.counters["most/limit"] = most / kLimitPercent;
    BenchSupport::reportLoad(state);
}
BENCHMARK(BM_IdleOnEachSection)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) return runIdleChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    // Settings, keys and caches of the program's runs go to a folder of the benchmark's own.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    return widgetBenchMain(argc, argv);
}
