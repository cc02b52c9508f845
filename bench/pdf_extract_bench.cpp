// Reading the form data back from a large PDF: the payload is found by a byte search from the
// end, without decoding the file, so memory stays near the payload's size.

#include "pdf/embed.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QRandomGenerator>

namespace {

void BM_PdfDataExtract(benchmark::State& state)
{
    const qsizetype megabytes = state.range(0);
    const bool payloadFirst = state.range(1) != 0;
    PdfPayload payload;
    payload.formId = QStringLiteral("form:1");
    payload.formType = QStringLiteral("loadsheet");
    QByteArray pdf("%PDF-1.7\n");
    if (payloadFirst)
        pdf += PdfMarked::wrap(PdfMarked::dataMarkers, payload.toJson());
    pdf.reserve(megabytes * 1024 * 1024 + 4096);
    QRandomGenerator random(7);
    while (pdf.size() < megabytes * 1024 * 1024) {
        const quint32 word = random.generate();
        pdf.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
    if (!payloadFirst)
        pdf += PdfMarked::wrap(PdfMarked::dataMarkers, payload.toJson());
    pdf += "\n%%EOF\n";
    for (auto _ : state) {
        auto found = PdfData::extract(pdf);
        if (!found)
            state.SkipWithError("payload not found");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * pdf.size());
}
// Megabytes, and whether the payload stands at the start (the whole file is searched) or
// near the end, where the form renderer's files have it.
BENCHMARK(BM_PdfDataExtract)->Args({1, 0})->Args({50, 0})->Args({1, 1})->Args({50, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
