// The roster board with sixty people over a month: building its model from the records, painting
// the visible grid of 31 days, and the whole-month repaint after one cell changed (incremental
// upkeep of the model, then the frame). A frame should stay under 16 ms.
#include "model/ids.h"
#include "model/memory_lookup.h"
#include "ui/base/roster_overview.h"
#include "util/dates.h"
#include "util/json.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace {

const QDate kFirst(2026, 7, 1);

void fill(MemoryLookup& store)
{
    const char* roles[] = {"pilot", "copilot", "doctor", "nurse", "technician", "pilot"};
    QStringList ids;
    for (int p = 0; p < 60; ++p) {
        const QString id = QStringLiteral("u%1").arg(p, 2, 10, QChar(u'0'));
        ids.append(id);
        store.patch("user", id,
                    FieldChanges{{"firstName", toJson(QStringLiteral("First%1").arg(p))},
                                 {"lastName", toJson(QStringLiteral("Last%1").arg(p))},
                                 {"roles", JsonArray{roles[p % 6]}}});
    }
    for (int b = 0; b < 3; ++b) {
        const QString base = QStringLiteral("b%1").arg(b);
        store.patch("base", base, FieldChanges{{"name", toJson(QStringLiteral("Base %1").arg(b))}, {"order", b}});
        for (int a = 0; a < 3; ++a) {
            const QString act = QStringLiteral("a%1%2").arg(b).arg(a);
            store.patch("activity", act,
                        FieldChanges{{"baseId", toJson(base)},
                                     {"name", toJson(QStringLiteral("Activity %1").arg(a))},
                                     {"category", a == 0 ? "hems" : "line"},
                                     {"shifts", JsonArray{"day", "night"}}});
        }
    }
    int n = 0;
    for (int d = 0; d < 31; ++d) {
        const QString day = isoDate(kFirst.addDays(d));
        for (int b = 0; b < 3; ++b)
            for (int a = 0; a < 3; ++a)
                for (const char* shift : {"day", "night"}) {
                    const QString act = QStringLiteral("a%1%2").arg(b).arg(a);
                    FieldChanges c{{"baseId", toJson(QStringLiteral("b%1").arg(b))}, {"activityId", toJson(act)}, {"date", toJson(day)},
                                   {"shift", shift}};
                    // Three people per shift, in blocks of four days.
                    for (int k = 0; k < 3; ++k) {
                        const QString who = ids[(n / 4 * 3 + k + (b * 3 + a) * 6) % 60];
                        c.set("p." + who, Json(true));
                        if (k == 0) c.set("team.captain", who);
                    }
                    store.patch("roster", Ids::roster(act, day, shift), c);
                }
        ++n;
    }
}

BoardInputs boardInputs()
{
    BoardInputs in;
    in.editing = true;
    in.seesBreaks = true;
    return in;
}

struct Board {
    MemoryLookup store;
    std::unique_ptr<RosterBoardModel> model;
    std::unique_ptr<RosterBoardEditor> editor;
    std::unique_ptr<RosterGrid> grid;
    QImage frame{1400, 2400, QImage::Format_ARGB32_Premultiplied};

    Board()
    {
        fill(store);
        model = std::make_unique<RosterBoardModel>(store, kFirst, kFirst, kFirst.addDays(-7));
        model->size(1400);
        model->build(boardInputs());
        editor = std::make_unique<RosterBoardEditor>(*model);
        grid = std::make_unique<RosterGrid>(*model, *editor);
        // The month in view: 31 days of 40 px beside the label column.
        grid->resize(static_cast<int>(model->labelWidth() + 31 * model->dayWidth()) + 20, 2400);
        grid->modelChanged(true);
    }

    void paint()
    {
        QPainter p(&frame);
        grid->viewport()->render(&p);
    }
};

void BM_BuildBoardModel(benchmark::State& state)
{
    MemoryLookup store;
    fill(store);
    for (auto _ : state) {
        RosterBoardModel model(store, kFirst, kFirst, kFirst.addDays(-7));
        model.size(1400);
        model.build(boardInputs());
        // Every cell of the month, as the first frame builds them.
        for (int i = 0; i < model.lines().size(); ++i)
            for (int d = 0; d < 31; ++d) benchmark::DoNotOptimize(model.cachedCell(i, model.indexOf(kFirst) + d));
    }
}
BENCHMARK(BM_BuildBoardModel)->Unit(benchmark::kMillisecond);

void BM_RepaintVisibleMonth(benchmark::State& state)
{
    Board board;
    board.paint();
    for (auto _ : state) board.paint();
}
BENCHMARK(BM_RepaintVisibleMonth)->Unit(benchmark::kMillisecond);

void BM_WholeMonthAfterOneCellChange(benchmark::State& state)
{
    Board board;
    board.paint();
    bool on = false;
    const QString id = Ids::roster("a01", isoDate(kFirst.addDays(10)), "day");
    for (auto _ : state) {
        on = !on;
        board.store.patch("roster", id, FieldChanges{{"p.u59", on ? Json(true) : Json()}});
        board.model->build(boardInputs());
        board.grid->modelChanged(board.model->fullBuilds() > 1);
        board.paint();
    }
}
BENCHMARK(BM_WholeMonthAfterOneCellChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
