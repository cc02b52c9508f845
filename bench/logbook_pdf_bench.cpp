// The FCL.050 logbook PDF of a pilot with one, five and ten years of legs (about 1,300 lines
// a year): build time, pages, file size and the memory the build needs. The table pages are
// laid out one at a time, so memory should stay flat while pages grow with the lines.

#include "logbook/logbook_entries.h"
#include "model/lookups.h"
#include "model/memory_lookup.h"
#include "pdf/fcl050_pdf.h"
#include "pdf/resources.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Peak resident memory of the process so far, in kB (VmHWM).
long pdfBenchPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// Resident memory now, in kB (VmRSS).
long pdfBenchRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

// A HEMS pilot flying three or four legs on most days, with a night leg now and then, a
// simulator session every half year and an opening balance.
void pdfBenchFill(MemoryLookup& store, int years)
{
    store.patch("user", "p0", {{"firstName", "Marco"}, {"lastName", "Bianchi"}, {"address.city", "Bolzano"}});
    store.patch("logOpening", "logOpening:p0",
                {{"licence", "IT.FCL.CPL(H).1234"}, {"helicopter.m.total", 60000}, {"helicopter.n.landingsDay", 900}});
    const QDate first(2015, 1, 1);
    int n = 0;
    for (QDate day = first; day < first.addYears(years); day = day.addDays(1)) {
        const QString iso = day.toString(Qt::ISODate);
        const int legs = day.dayOfWeek() == 7 ? 0 : 3 + day.day() % 2;
        for (int i = 0; i < legs; ++i) {
            const int h = 8 + 2 * i;
            const bool night = i == 3 && day.month() % 2 == 0;
            store.patch("logEntry", QStringLiteral("logEntry:p0:l%1").arg(n++),
                        {{"date", toJson(iso)}, {"category", "helicopter"}, {"registration", "I-BRNV"},
                         {"aircraftType", "AW169"}, {"from", "LIPB"}, {"to", i % 2 ? "LIPB" : "OSP BZ"},
                         {"blockOff", toJson(QStringLiteral("%1:05").arg(h, 2, 10, QChar('0')))},
                         {"blockOn", toJson(QStringLiteral("%1:50").arg(h, 2, 10, QChar('0')))},
                         {"m.total", 45}, {"m.spMe", 45}, {"m.pic", 45}, {"m.night", night ? 45 : 0},
                         {"n.landingsDay", night ? 0 : 1}, {"n.landingsNight", night ? 1 : 0},
                         {"remarks", i == 0 ? "HEMS primary" : ""}});
        }
        if (day.day() == 15 && day.month() % 6 == 0)
            store.patch("logEntry", QStringLiteral("logEntry:p0:s%1").arg(n++),
                        {{"kind", "simulator"}, {"date", toJson(iso)}, {"category", "helicopter"},
                         {"simType", "AW169 FFS"}, {"m.sim", 120}, {"m.spMe", 120}, {"remarks", "OPC/LPC"}});
    }
}

void BM_LogbookPdf(benchmark::State& state)
{
    static const PdfResources res = PdfResources::builtIn();
    MemoryLookup store;
    const int years = int(state.range(0));
    pdfBenchFill(store, years);
    const PersonLogbook logbook(store, QStringLiteral("p0"));
    const auto person = Lookups::person(store, QStringLiteral("p0"));
    const qsizetype lines = logbook.lines(QStringLiteral("1900-01-01"), QStringLiteral("2030-12-31")).size();
    const long before = pdfBenchRssKb();
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        bytes = Fcl050Pdf::build(logbook, LogCategory::helicopter, std::nullopt, person, res,
                                 QStringLiteral("2030-12-31"));
        benchmark::DoNotOptimize(bytes.data());
    }
    const double elapsedMs = double(clock.elapsed()) / double(state.iterations());
    const qsizetype tablePages = (lines + Fcl050Pdf::linesPerPage - 1) / Fcl050Pdf::linesPerPage;
    state.counters["lines"] = double(lines);
    // Pages counted in the file itself, against one cover plus a page per 14 lines.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page[^s]"));
    const qsizetype pages = QString::fromLatin1(bytes).count(pageObject);
    if (pages != tablePages + 1)
        state.SkipWithError("page count is not one cover plus one page per 14 lines");
    state.counters["pages"] = double(pages);
    state.counters["pages_per_line"] = double(tablePages) / double(lines);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["rss_before_MB"] = double(before) / 1024;
    state.counters["peak_rss_MB"] = double(pdfBenchPeakKb()) / 1024;
    state.counters["ms_per_page"] = elapsedMs / double(tablePages + 1);
}
BENCHMARK(BM_LogbookPdf)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
