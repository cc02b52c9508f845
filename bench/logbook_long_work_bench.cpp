// The long work of a pilot's logbook of 20 000 imported lines, as the person meets it: the import
// of the CSV file from the import page to the logbook shown again with the lines, then the
// whole logbook's FCL.050 PDF (about 1 400 pages) from the menu to the file written where the
// person chose. What the person feels is the interface thread away from its event loop: the
// figure of each is the longest stall the tests' stall watch sees (the thread's own work and
// its own waits, not the machine's other load). Target: every stall under 200 ms.
#include "bench_support.h"
#include "logbook/logbook_import.h"
#include "services/repo.h"
#include "ui/logbook/logbook.h"
#include "ui/logbook/logbook_import_screen.h"
#include "ui/logbook/logbook_screen.h"
#include "ui/widgets/page_stack.h"
#include "ui_stall_watch.h"
#include "util/dates.h"
#include "widget_bench_main.h"
#include "helpers/logbook_export_text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kLines = 20'000;
const QString kPilot = QStringLiteral("u-pilot");
const QDateTime kNow(QDate(2024, 4, 21), QTime(12, 0));

bool spinUntil(const std::function<bool()>& done, int boundMillis = 600'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMillis) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The pilot's store, the logbook screen as the root of a page stack in a shown window, the
// export file and where the PDF goes.
struct Logbook {
    QTemporaryDir dir;
    std::unique_ptr<Repo> repo;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    LogbookScreen* screen = nullptr;
    QString csv;
    QString pdf;

    Logbook()
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = dir.filePath(QStringLiteral("brenvalda_ops.db"))});
        repo->patch(QStringLiteral("user"), kPilot,
                    {{"firstName", "Pia"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}, {"active", true}});
        repo->setUser(kPilot);
        // The sign-in's notice goes before the logbook opens, as in the program.
        QCoreApplication::processEvents();
        csv = dir.filePath(QStringLiteral("heli_logbook.csv"));
        pdf = dir.filePath(QStringLiteral("logbook.pdf"));
        QFile file(csv);
        if (file.open(QIODevice::WriteOnly)) file.write(LogbookExportText::rows(kLines).toUtf8());
        window = std::make_unique<QWidget>();
        window->resize(1100, 900);
        stack = new PageStack(window.get());
        stack->resize(window->size());
        screen = new LogbookScreen(*repo, kPilot, QStringLiteral("Pia Rossi"), true,
                                   {.now = [] { return kNow; }, .savePath = [this](QWidget*, const QString&) { return std::optional(pdf); }});
        stack->setRoot(screen);
        window->show();
        QCoreApplication::processEvents();
    }

    // From the import page opened over the logbook: the preview, then the import to the
    // logbook shown again. The longest stall from the press of the button on.
    double import()
    {
        auto* page = new LogImportScreen(*repo, kPilot);
        stack->push(page);
        bool ready = false;
        QObject::connect(page, &LogImportScreen::previewReady, [&ready] { ready = true; });
        page->loadFile(csv);
        page->setCategory(LogCategory::helicopter);
        if (!spinUntil([&] { return ready && !page->isPreparing(); })) return -1;
        bool imported = false;
        QObject::connect(page, &LogImportScreen::imported, [&imported] { imported = true; });
        std::optional<UiTest::StallWatch> watch;
        watch.emplace();
        page->startImport();
        // The rows written, a slice per pass; then the page closes and the logbook comes back.
        if (!spinUntil([&] { return imported; })) return -1;
        writing = double(watch->longest().count());
        watch.emplace();
        if (!spinUntil([&] { return stack->depth() == 1; })) return -1;
        // The logbook builds again with the lines once it is in front.
        spinUntil([] { return false; }, 500);
        back = double(watch->longest().count());
        return std::max(writing, back);
    }
    double writing = 0;
    double back = 0;

    // "FCL.050 PDF: whole logbook" to the file written.
    double wholePdf()
    {
        QFile::remove(pdf);
        UiTest::StallWatch watch;
        screen->exportPdf(true);
        if (!spinUntil([&] { return QFile::exists(pdf) && QFile(pdf).size() > 0; })) return -1;
        spinUntil([] { return false; }, 300);
        return double(watch.longest().count());
    }
};

void BM_LogbookImportAndWholePdf(benchmark::State& state)
{
    std::vector<double> imports, writings, backs, pdfs;
    for (auto _ : state) {
        Logbook book;
        const double import = book.import();
        const double pdf = import < 0 ? -1 : book.wholePdf();
        if (import < 0 || pdf < 0) {
            state.SkipWithError("the import or the PDF did not finish");
            return;
        }
        imports.push_back(import);
        writings.push_back(book.writing);
        backs.push_back(book.back);
        pdfs.push_back(pdf);
    }
    state.counters["import_longest_stall_ms"] = BenchSupport::median(imports);
    state.counters["import_writing_stall_ms"] = BenchSupport::median(writings);
    state.counters["import_closing_stall_ms"] = BenchSupport::median(backs);
    state.counters["pdf_longest_stall_ms"] = BenchSupport::median(pdfs);
    state.counters["limit_ms"] = 200;
}

} // namespace

BENCHMARK(BM_LogbookImportAndWholePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
