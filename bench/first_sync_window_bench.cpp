// The first synchronisation of the large demo company (200 people, 6 bases, 20 helicopters,
// five years of rosters, duties, missions and flights) from the stand-in server, in the
// program as it runs: its services with the main window open on the start page (and, in one
// run, on the roster board, where the person went before the records came), beside the same
// services with no window, for a pilot and for the creator, who receives every record and sees
// every section. Each figure beside the reference it is held against, measured in the same run:
//  - what the screens do with the store's notices while the pages arrive must cost little: the
//    synchronisation with the window open should take at most 1.1 times the one without;
//  - the whole synchronisation, window open, should take at most twice a bare client's HTTP
//    rounds of the same answers (bare_client.h) plus a bare write of the records it received
//    into a store file of the program's form (one transaction a round, nothing else done).
// A synchronisation ends when what the screens deferred after it (rebuilds after a timer, their
// repaints) is done too. The figures come with the load of the machine they were taken at.
// Each synchronisation runs in a fresh process against the server of this one; the ratios are
// those of the medians, beside the median of each pair's ratio. "--first-sync-child
// none|window|board LINK TYPES" is one such run.
#include "bare_client.h"
#include "bench_support.h"
#include "large_demo.h"
#include "services/app_services.h"
#include "services/flight_recorder_setup.h"
#include "services/my_location/my_location.h"
#include "services/repo.h"
#include "services/secret_store.h"
#include "services/session.h"
#include "services/store/sqlite.h"
#include "services/store/store_file.h"
#include "services/sync_service.h"
#include "settled.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/alarm/alarm_setup.h"
#include "ui/base/roster_overview.h"
#include "ui/comms/comms_services.h"
#include "ui/shell/banners.h"
#include "ui/shell/root_app.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr const char* kChildFlag = "--first-sync-child";
constexpr double kWindowLimit = 1.1;
constexpr double kBareLimit = 2.0;

struct WindowBenchServer {
    DevServer::Server* server = nullptr;
    QString address;
    std::int64_t records = 0;
    std::size_t answerSize = 0;
};

// One server for the whole program, seeded once with the company.
WindowBenchServer& windowBenchServer()
{
    static WindowBenchServer s = [] {
        WindowBenchServer out;
        out.server = &DemoBench::listening();
        out.address = QString::fromStdString(out.server->address());
        out.records = std::int64_t(DemoBench::large().records.size());
        out.answerSize = DevServer::ServerOptions{}.maxSyncAnswer;
        return out;
    }();
    return s;
}

// A stored record's row, as the store file keeps it.
struct WindowBenchRow {
    QString id;
    QString type;
    qint64 seq = 0;
    QByteArray data;
};

// Seconds of the first synchronisation into an empty store, signed in by the link; negative on
// failure. The store's notices heard meanwhile are counted, and held gets how many records of
// the types the store holds after it; rows, when given, gets every record received.
double windowBenchSync(const QString& link, const QStringList& types, bool window, bool board, int& notices,
                       std::size_t& held, std::string& problem, std::vector<WindowBenchRow>* rows = nullptr)
{
    QTemporaryDir dir;
    MemorySecretStore secrets;
    auto services = DemoBench::programServices(dir.path(), secrets);
    // The services of the program that listen to the store with or without a window.
    AppServices* app = services.get();
    FlightRecorder* recorder = FlightRecorderSetup::make(*app);
    app->setFlightRecorder(recorder);
    MyLocation::of(*app);
    QCoro::waitFor(app->session().signInWithLink(link));
    // The window's chat watch may start the first run before the clock below does: the run is
    // timed from its own start.
    std::optional<std::chrono::steady_clock::time_point> runStarted;
    QObject::connect(&app->sync(), &SyncService::changed, &app->sync(), [app, &runStarted] {
        if (!runStarted && app->sync().isRunning()) runStarted = std::chrono::steady_clock::now();
    });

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
        if (!root->shell()) problem = "the window shows no shell";
        // The person opens the roster board, in the window's one page, as the program shows it.
        else if (board) root->shell()->select(QStringLiteral("roster"));
    }
    // Everything is built and shown before the first run begins: the window's chat watch may
    // start it in this pass of the event loop.
    QCoreApplication::processEvents();
    QPointer<RosterOverview> roster = board && main ? main->findChild<RosterOverview*>() : nullptr;
    if (board && (!roster || !roster->isVisible())) problem = "the window shows no roster board";
    notices = 0;
    QObject::connect(&app->repo(), &Repo::changed, &app->repo(), [&notices] { ++notices; });

    // A run the window's chat watch started is the first synchronisation: as in the program,
    // none is asked for after it.
    const bool underWay = app->sync().isRunning();
    const auto started = underWay && runStarted ? *runStarted : std::chrono::steady_clock::now();
    QCoro::waitFor(underWay ? app->sync().runUnderWay() : app->sync().syncNow());
    // The screens' last rebuilds are part of the synchronisation the person waits for, those
    // deferred by a timer too: it ends when the last of them and its repaint are done, once the
    // program has had nothing more to do for two seconds (longer than any wait it sets for a
    // rebuild; the gathered notices of a synchronisation come at most a second apart). As in the
    // program, they do not wait for the store's writer to finish the last round.
    const std::optional<BenchSettle::Clock::time_point> settled = BenchSettle::runUntilSettled(2000, 120000);
    if (!settled) problem = "the window never had nothing more to do after the synchronisation";
    const double seconds = std::chrono::duration<double>(settled.value_or(std::chrono::steady_clock::now()) - started).count();
    app->repo().flush();

    if (app->sync().state() != SyncState::idle) problem = app->sync().label().toStdString();
    if (app->repo().ofType(QStringLiteral("roster")).isEmpty() || app->repo().ofType(QStringLiteral("leg")).isEmpty())
        problem = "the records did not arrive";
    if (board && (!roster || !roster->isVisible())) problem = "the roster board left the window";
    else if (roster && roster->model().lines().isEmpty()) problem = "the roster board shows nothing";
    held = 0;
    for (const QString& type : types) {
        const QList<const SyncRecord*> stored = app->repo().ofType(type);
        held += std::size_t(stored.size());
        if (rows)
            for (const SyncRecord* record : stored) rows->push_back({record->id, record->type, record->seq, record->packedFields()});
    }
    main.reset();
    services.reset();
    return problem.empty() ? seconds : -1;
}

// Seconds of the bare client's rounds for the user; negative on failure.
double windowBenchBareHttp(WindowBenchServer& s, const QString& userId, std::string& problem)
{
    httplib::Client http("127.0.0.1", s.server->port());
    http.set_read_timeout(120);
    // The bare client inflates gzip itself.
    http.set_decompress(false);
    const std::string token = BareClient::signInWithLink(http, s.server->signInLink(userId.toStdString()));
    if (token.empty()) {
        problem = "the bare client could not sign in";
        return -1;
    }
    // What the program's HTTP stack offers; the bare client decodes what comes back.
    const httplib::Headers headers{{"authorization", "Bearer " + token}, {"accept-encoding", "zstd, br, gzip, deflate"}};
    std::size_t bytes = 0;
    const auto started = std::chrono::steady_clock::now();
    if (!BareClient::transfer(http, headers, bytes, problem)) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Seconds of writing the rows into a new store file, a transaction for each round of the
// server's answers.
double windowBenchBareWrite(std::size_t answerSize, const std::vector<WindowBenchRow>& rows)
{
    QTemporaryDir dir;
    Sqlite::Database db = StoreFile::open(dir.filePath(QStringLiteral("bare.db")));
    Sqlite::Statement insert = db.prepare("INSERT INTO records (id, type, seq, data, sum) VALUES (?1, ?2, ?3, ?4, 0)");
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t from = 0; from < rows.size(); from += answerSize) {
        Sqlite::Transaction tx(db);
        for (std::size_t i = from; i < std::min(rows.size(), from + answerSize); ++i) {
            insert.bind(1, rows[i].id).bind(2, rows[i].type).bind(3, rows[i].seq).bindBlob(4, rows[i].data);
            insert.run();
        }
        tx.commit();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// What a fresh process measured of one synchronisation.
struct WindowBenchRun {
    double seconds = -1;
    std::size_t held = 0;
    int notices = 0;
    // The bare write of what the run without a window received.
    double bareWrite = -1;
};

// In a fresh process: the first synchronisation by the link, "window", "board" (the window on
// the roster board) or "none" (no window, and after it the bare write of what arrived); prints
// its seconds, the records held of the types (a comma-separated list), the notices heard and
// the bare write's seconds.
int runWindowBenchChild(const char* what, const QString& link, const QString& types)
{
    const bool window = std::strcmp(what, "none") != 0;
    std::string problem;
    std::vector<WindowBenchRow> rows;
    WindowBenchRun run;
    run.seconds = windowBenchSync(link, types.split(QLatin1Char(',')), window, std::strcmp(what, "board") == 0, run.notices,
                                  run.held, problem, window ? nullptr : &rows);
    if (run.seconds < 0) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    run.bareWrite = window ? 0 : windowBenchBareWrite(DevServer::ServerOptions{}.maxSyncAnswer, rows);
    std::printf("%.6f %zu %d %.6f\n", run.seconds, run.held, run.notices, run.bareWrite);
    return 0;
}

WindowBenchRun inWindowBenchChild(const char* what, const QString& link, const QString& types)
{
    const QList<QByteArray> words =
        BenchSupport::childWords({QString::fromLatin1(kChildFlag), QString::fromLatin1(what), link, types}, 4, 600000, what);
    WindowBenchRun run;
    bool ok = false;
    run.seconds = words.value(0).toDouble(&ok);
    if (!ok) return {};
    run.held = words.value(1).toULongLong();
    run.notices = words.value(2).toInt();
    run.bareWrite = words.value(3).toDouble();
    return run;
}

// Each synchronisation runs in a process of its own, so that one run's memory and threads do
// not weigh on the next; the runs with and without the window take turns in leading.
void BM_FirstSyncWithTheWindowOpen(benchmark::State& state)
{
    WindowBenchServer& s = windowBenchServer();
    const bool board = state.range(0) == 1;
    // A pilot of the first base, who opens on the day's duties, or the creator.
    const std::string username = state.range(1) == 1 ? "ada.creator" : "marco.pilot";
    const QString userId = DemoBench::userId(username);
    QSet<QString> typeSet;
    for (const SyncRecord& record : DemoBench::large().records) typeSet.insert(record.type);
    const QString types = QStringList(typeSet.begin(), typeSet.end()).join(QLatin1Char(','));
    const auto link = [&] { return QString::fromStdString(s.server->signInLink(userId.toStdString())); };
    std::vector<double> open, closed, pairs, https, writes;
    int notices = 0;
    std::size_t received = 0;
    int round = 0;
    for (auto _ : state) {
        std::string problem;
        WindowBenchRun without, with;
        const auto runWithout = [&] { without = inWindowBenchChild("none", link(), types); };
        const auto runWith = [&] { with = inWindowBenchChild(board ? "board" : "window", link(), types); };
        if (round++ % 2 == 0) {
            runWithout();
            runWith();
        } else {
            runWith();
            runWithout();
        }
        if (without.seconds < 0 || with.seconds < 0) problem = "a synchronisation failed";
        // The window may cost time only: its store holds every record the one without holds.
        if (problem.empty() && with.held < without.held) problem = "the store with the window holds fewer records than the one without";
        const double http = problem.empty() ? windowBenchBareHttp(s, userId, problem) : -1;
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
        received = without.held;
        notices = with.notices;
        closed.push_back(without.seconds);
        open.push_back(with.seconds);
        pairs.push_back(with.seconds / without.seconds);
        https.push_back(http);
        writes.push_back(without.bareWrite);
        state.SetIterationTime(with.seconds);
    }
    const double bare = BenchSupport::median(https) + BenchSupport::median(writes);
    state.counters["records"] = double(received);
    state.counters["window_ms"] = BenchSupport::median(open) * 1e3;
    state.counters["no_window_ms"] = BenchSupport::median(closed) * 1e3;
    state.counters["ratio"] = BenchSupport::median(open) / BenchSupport::median(closed);
    state.counters["ratio_limit"] = kWindowLimit;
    // The two runs of a pair follow each other, so their ratio leaves out how this machine's
    // speed drifts from pair to pair, which moves the medians of the runs by as much as the
    // window costs.
    state.counters["pair_ratio"] = BenchSupport::median(pairs);
    state.counters["bare_http_ms"] = BenchSupport::median(https) * 1e3;
    state.counters["bare_write_ms"] = BenchSupport::median(writes) * 1e3;
    state.counters["window/bare"] = BenchSupport::median(open) / bare;
    state.counters["no_window/bare"] = BenchSupport::median(closed) / bare;
    state.counters["bare_limit"] = kBareLimit;
    state.counters["notices"] = notices;
    BenchSupport::reportLoad(state);
}
BENCHMARK(BM_FirstSyncWithTheWindowOpen)
    ->ArgNames({"rosterBoard", "creator"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runWindowBenchChild(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    return widgetBenchMain(argc, argv);
}
