// The first synchronisation of the large demo company (200 people, 6 bases, 20 helicopters,
// five years of rosters, duties, missions and flights) from the stand-in server, in the
// program as it runs: its services with the main window open on the start page of a pilot (and,
// in the second run, the roster board open beside it), beside the same services with no window.
// What the screens do with the store's notices while the pages arrive must cost little: the
// synchronisation with the window open should take at most 1.2 times the one without. Each
// repetition times both, one after the other; the ratio is that of the medians.
#include "large_demo.h"
#include "services/app_services.h"
#include "services/flight_recorder_setup.h"
#include "services/my_location/my_location.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/sync_service.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/alarm/alarm_setup.h"
#include "ui/base/roster_overview.h"
#include "ui/comms/comms_services.h"
#include "ui/shell/banners.h"
#include "ui/shell/root_app.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr double kWindowLimit = 1.2;

struct WindowBenchServer {
    DevServer::Server* server = nullptr;
    QString address;
    QString userId;
    std::int64_t records = 0;
};

// One server for the whole program, seeded once with the company.
WindowBenchServer& windowBenchServer()
{
    static WindowBenchServer s = [] {
        WindowBenchServer out;
        DemoBench::Company& company = DemoBench::large();
        out.server = company.server.get();
        out.address = QStringLiteral("http://127.0.0.1:%1").arg(out.server->listen("127.0.0.1", 0));
        out.records = std::int64_t(company.records.size());
        // A pilot of the first base, who opens on the day's duties.
        out.userId = DemoBench::userId("marco.pilot");
        return out;
    }();
    return s;
}

double windowBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds of the first synchronisation into an empty store; negative on failure. The store's
// notices heard meanwhile are counted.
double windowBenchSync(WindowBenchServer& s, bool window, bool board, int& notices, std::string& problem)
{
    QTemporaryDir dir;
    MemorySecretStore secrets;
    auto services = std::make_unique<AppServices>(AppServicesOptions{.databasePath = dir.filePath(QStringLiteral("brenvalda_ops.db")),
                                                                     .cacheFolder = dir.filePath(QStringLiteral("offline")),
                                                                     .secrets = &secrets,
                                                                     .watchPlatform = false});
    // The services of the program that listen to the store with or without a window.
    AppServices* app = services.get();
    FlightRecorder* recorder = FlightRecorderSetup::make(*app);
    app->setFlightRecorder(recorder);
    MyLocation::of(*app);
    // Each sign-in by a fresh one-time link, as a demo user signs in.
    QCoro::waitFor(app->session().signInWithLink(QString::fromStdString(s.server->signInLink(s.userId.toStdString()))));

    std::unique_ptr<QMainWindow> main;
    if (window) {
        main = std::make_unique<QMainWindow>();
        main->resize(1280, 720);
        RootOptions options;
        options.shell.banners = [app] {
            return new Shell::Banners({.session = app->session(), .sync = app->sync(), .repo = app->repo(),
                                       .updater = app->updater(), .version = app->version()});
        };
        options.shellServices = [app](QWidget* shell) { startCommsServices(*app, shell); };
        options.alarmOverlay = [app](QWidget* page, const QString&) { return makeAlarmOverlay(*app, page, [] {}); };
        auto* root = new RootApp(app->session(), app->sync(), app->uiPrefs(), app->repo(), std::move(options), main.get());
        AppScope::install(root, app);
        main->setCentralWidget(root);
        main->show();
        QCoreApplication::processEvents();
        if (!root->shell()) problem = "the window shows no shell";
    }
    std::unique_ptr<RosterOverview> roster;
    if (board) {
        roster = std::make_unique<RosterOverview>(app->repo());
        roster->resize(1400, 900);
        roster->show();
    }
    notices = 0;
    QObject::connect(&app->repo(), &Repo::changed, &app->repo(), [&notices] { ++notices; });

    const auto started = std::chrono::steady_clock::now();
    QCoro::waitFor(app->sync().syncNow());
    app->repo().flush();
    // The screens' last rebuilds are part of the synchronisation the person waits for: the last
    // notice is delivered in one pass of the event loop, the rebuilds it asks for in the next.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (app->sync().state() != SyncState::idle) problem = app->sync().label().toStdString();
    if (app->repo().ofType(QStringLiteral("roster")).isEmpty() || app->repo().ofType(QStringLiteral("leg")).isEmpty())
        problem = "the records did not arrive";
    if (board && roster->model().lines().isEmpty()) problem = "the roster board shows nothing";
    roster.reset();
    main.reset();
    services.reset();
    return problem.empty() ? seconds : -1;
}

void BM_FirstSyncWithTheWindowOpen(benchmark::State& state)
{
    WindowBenchServer& s = windowBenchServer();
    const bool board = state.range(0) == 1;
    std::vector<double> open, closed;
    int notices = 0;
    for (auto _ : state) {
        std::string problem;
        const double without = windowBenchSync(s, false, false, notices, problem);
        const double with = problem.empty() ? windowBenchSync(s, true, board, notices, problem) : -1;
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        closed.push_back(without);
        open.push_back(with);
        state.SetIterationTime(with);
    }
    state.counters["records"] = double(s.records);
    state.counters["window_ms"] = windowBenchMedian(open) * 1e3;
    state.counters["no_window_ms"] = windowBenchMedian(closed) * 1e3;
    state.counters["ratio"] = windowBenchMedian(open) / windowBenchMedian(closed);
    state.counters["ratio_limit"] = kWindowLimit;
    state.counters["notices"] = notices;
}
BENCHMARK(BM_FirstSyncWithTheWindowOpen)->ArgName("rosterBoard")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
