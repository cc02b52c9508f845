// The roster board of the large demo company (200 people, 6 bases), once with five years
// of rosters, duties and flights stored and once with only the days of the board's window
// around today: building the board's model, painting the whole month in view, and one cell
// change on the board as the program shows it (the store's patch and change notice, the
// board's upkeep and the repaint of what changed). The month's repaint and the cell change
// should stay under 16 ms (a frame); they and the full build must not grow with the years
// stored (within 1.1 times the store of the window alone). Every run checks what the board
// shows, and the month's picture is the same whatever the years behind it.
#include "bench_support.h"
#include "demo/demo_context.h"
#include "large_demo.h"
#include "services/repo.h"
#include "ui/base/roster_overview.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QDate kToday = QDate::currentDate();

// Years of records before today; 0 for no more than the board's window holds (45 days
// before today), so that the two differ only in the years outside it.
int rosterBenchDays(int years) { return years == 0 ? RosterBoardModel::kDaysBefore : years * 365 + 1; }

// The activity, day and person of the cell that changes, and the line that shows it.
const QString& kActivity()
{
    static const QString id = DevServer::Demo::demoId("act-hems-north");
    return id;
}
const QString kCellDay = isoDate(kToday.addDays(3));
const QString& kCellPerson()
{
    static const QString id = DemoBench::userId("nico.pilot");
    return id;
}

// The office's store of that many years.
Repo& rosterBenchRepo(int years) { return DemoBench::store("olga.office", rosterBenchDays(years)); }

int rosterBenchLine(RosterBoardModel& model)
{
    for (int i = 0; i < model.lines().size(); ++i) {
        const BoardLine& l = model.lines()[i];
        if (l.kind == BoardLine::Kind::shift && !l.extra && l.activity && l.activity->id() == kActivity() && l.shift == Shift::day)
            return i;
    }
    return -1;
}

bool rosterBenchShows(RosterBoardModel& model, const QString& personId)
{
    const int line = rosterBenchLine(model);
    if (line < 0) return false;
    for (const CellChip& chip : model.cachedCell(line, model.indexOf(*tryParseIsoDay(kCellDay))).chips)
        if (chip.personId == personId) return true;
    return false;
}

struct RosterBenchBoard {
    Repo& repo;
    RosterOverview board;
    RosterGrid* grid;
    QImage frame{1400, 2400, QImage::Format_ARGB32_Premultiplied};

    explicit RosterBenchBoard(int years)
        : repo(rosterBenchRepo(years)),
          board(repo, RosterOverview::Options{.now = [] { return QDateTime(kToday, QTime(12, 0), localZone()); }}),
          grid(board.findChild<RosterGrid*>())
    {
        board.resize(1400, 2400);
        // The month in view from today on.
        grid->resize(static_cast<int>(board.model().labelWidth() + 31 * board.model().dayWidth()) + 20, 2300);
        grid->modelChanged(true);
        QCoreApplication::processEvents();
    }

    void paint()
    {
        QPainter p(&frame);
        grid->viewport()->render(&p);
    }
};

// One full build of the board's model and every cell of the month in view, as the first frame
// builds them; the number of lines, or -1 when the board shows no rosters.
int rosterBenchBuild(Repo& repo)
{
    RosterBoardModel model(repo, kToday, kToday, kToday.addDays(-7));
    model.size(1400);
    BoardInputs in;
    in.editing = true;
    in.seesBreaks = true;
    // As the board builds on screen: with the store's notices since its last build (none before
    // the first). Without them a build keeps the stamp of every roster record stored, to compare
    // them all at the next one.
    const RecordChanges noticed;
    model.build(in, &noticed);
    for (int i = 0; i < model.lines().size(); ++i)
        for (int d = 0; d < 31; ++d) benchmark::DoNotOptimize(model.cachedCell(i, model.indexOf(kToday) + d));
    const int line = rosterBenchLine(model);
    if (line < 0 || model.cachedCell(line, model.indexOf(*tryParseIsoDay(kCellDay))).chips.isEmpty()) return -1;
    return int(model.lines().size());
}

void BM_BuildBoardModel(benchmark::State& state)
{
    Repo& repo = rosterBenchRepo(state.range(0));
    int lines = 0;
    for (auto _ : state)
        if ((lines = rosterBenchBuild(repo)) < 0) {
            state.SkipWithError("the board shows no rosters");
            break;
        }
    state.counters["lines"] = lines;
    state.counters["records"] = double(repo.ofType(QStringLiteral("roster")).size());
}
BENCHMARK(BM_BuildBoardModel)->ArgName("years")->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// The time is that of the store with five years; each iteration builds the board of the
// window's days alone too, and the ratio is that of the medians (at most 1.1).
void BM_BuildBoardModelOverTheYears(benchmark::State& state)
{
    Repo& window = rosterBenchRepo(0);
    Repo& years = rosterBenchRepo(5);
    std::vector<double> windowTimes, yearsTimes;
    int windowLines = 0, yearsLines = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        windowLines = rosterBenchBuild(window);
        windowTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        yearsLines = rosterBenchBuild(years);
        yearsTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(yearsTimes.back() / 1e3);
    }
    if (windowLines < 0 || yearsLines < 0) state.SkipWithError("the board shows no rosters");
    if (windowLines != yearsLines) state.SkipWithError("the two boards have different lines");
    state.counters["window_ms"] = BenchSupport::median(windowTimes);
    state.counters["years_ms"] = BenchSupport::median(yearsTimes);
    state.counters["ratio"] = BenchSupport::median(yearsTimes) / BenchSupport::median(windowTimes);
    state.counters["ratio_limit"] = 1.1;
}
BENCHMARK(BM_BuildBoardModelOverTheYears)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// Colours of a picture, sampled every fourth pixel: the painted month has its chips, labels and
// day shades; a board that painted nothing has its background alone.
int rosterBenchColours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// The time is that of the store with five years; each iteration paints the month on the board
// of the window's days alone too. Both pictures must be the same month, chips and all.
void BM_RepaintVisibleMonth(benchmark::State& state)
{
    RosterBenchBoard window(0), years(5);
    window.paint();
    years.paint();
    std::vector<double> windowTimes, yearsTimes;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window.paint();
        windowTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        window.frame.fill(Qt::transparent);
        clock.restart();
        years.paint();
        yearsTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(yearsTimes.back() / 1e3);
        years.frame.fill(Qt::transparent);
    }
    window.paint();
    years.paint();
    qsizetype apart = 0;
    for (int y = 0; y < window.frame.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(window.frame.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(years.frame.constScanLine(y));
        for (int x = 0; x < window.frame.width(); ++x) apart += a[x] != b[x];
    }
    const int colours = rosterBenchColours(years.frame);
    if (colours < 8) state.SkipWithError("the month painted is blank");
    else if (rosterBenchLine(years.board.model()) < 0) state.SkipWithError("the board shows no rosters");
    else if (apart > 0) state.SkipWithError("the month painted differs with the years stored behind it");
    state.counters["colours"] = colours;
    state.counters["pixels_apart"] = double(apart);
    state.counters["window_ms"] = BenchSupport::median(windowTimes);
    state.counters["years_ms"] = BenchSupport::median(yearsTimes);
    state.counters["limit_ms"] = 16;
    state.counters["ratio_to_limit"] = BenchSupport::median(yearsTimes) / 16;
    state.counters["ratio"] = BenchSupport::median(yearsTimes) / BenchSupport::median(windowTimes);
    state.counters["ratio_limit"] = 1.1;
}
BENCHMARK(BM_RepaintVisibleMonth)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// The board on screen: the store's notice, the board's rebuild and the window's repaint of
// what changed, each a pass of the event loop.
struct RosterBenchCell {
    RosterBenchBoard board;
    QString id = Ids::roster(kActivity(), kCellDay, QStringLiteral("day"));
    int fullBuilds = 0;
    bool on = false;

    explicit RosterBenchCell(int years) : board(years)
    {
        board.board.show();
        QCoreApplication::processEvents();
        fullBuilds = board.board.model().fullBuilds();
    }

    // Milliseconds of one change of the cell.
    double change()
    {
        QElapsedTimer clock;
        clock.start();
        on = !on;
        board.repo.patch(QStringLiteral("roster"), id, FieldChanges{{QStringLiteral("p.") + kCellPerson(), on ? Json(true) : Json()}});
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
        return double(clock.nsecsElapsed()) / 1e6;
    }

    bool shows() { return rosterBenchShows(board.board.model(), kCellPerson()) == on; }
    int rebuilt() { return board.board.model().fullBuilds() - fullBuilds; }
};

// The time is that of the store with five years; each iteration changes the cell on the board
// of the window's days alone too, and the ratio is that of the medians (at most 1.1).
void BM_OneCellChange(benchmark::State& state)
{
    RosterBenchCell window(0), years(5);
    std::vector<double> windowTimes, yearsTimes;
    for (auto _ : state) {
        windowTimes.push_back(window.change());
        yearsTimes.push_back(years.change());
        state.SetIterationTime(yearsTimes.back() / 1e3);
    }
    if (!window.shows() || !years.shows()) state.SkipWithError("the changed cell does not show the change");
    state.counters["fullBuilds"] = window.rebuilt() + years.rebuilt();
    state.counters["window_ms"] = BenchSupport::median(windowTimes);
    state.counters["years_ms"] = BenchSupport::median(yearsTimes);
    state.counters["limit_ms"] = 16;
    state.counters["ratio"] = BenchSupport::median(yearsTimes) / BenchSupport::median(windowTimes);
    state.counters["ratio_limit"] = 1.1;
}
BENCHMARK(BM_OneCellChange)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
