// The simulator canvas: building a page's display list and painting the whole canvas from it, at
// the canvas's own size and scaled to a 4K screen. A frame must stay well under 16.7 ms for the
// display to keep 60 frames a second.

#include "widget_bench_main.h"

#include "ui/simulator/aw169_pages.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr Aw169Page kBenchPages[] = {Aw169Page::home, Aw169Page::elec, Aw169Page::breakers, Aw169Page::light, Aw169Page::ecs,
                                     Aw169Page::hyd,  Aw169Page::fuel, Aw169Page::fpl,      Aw169Page::direct, Aw169Page::maint,
                                     Aw169Page::test, Aw169Page::tuneDetail, Aw169Page::misc, Aw169Page::utilsTuning};

void frames(benchmark::State& bench, double scale)
{
    Aw169State state;
    state.page = kBenchPages[bench.range(0)];
    state.radios.manualTuning = false;
    state.radios.choose(3);
    Aw169Pages pages(state, nullptr, [] {});
    QImage image(int(Aw169Ui::canvasWidth * scale), int(Aw169Ui::canvasHeight * scale), QImage::Format_ARGB32_Premultiplied);
    {
        // One frame first: fonts and icon glyphs are loaded once for the life of the program.
        QPainter warm(&image);
        warm.scale(scale, scale);
        paintSimItems(warm, pages.screen());
    }
    for (auto _ : bench) {
        const SimItems items = pages.screen();
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::black);
        p.scale(scale, scale);
        paintSimItems(p, items);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    bench.counters["frames_per_s"] = benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
    bench.counters["items"] = double(pages.screen().size());
}

void BM_Aw169FrameCanvasSize(benchmark::State& bench) { frames(bench, 1.0); }
void BM_Aw169Frame4K(benchmark::State& bench) { frames(bench, 2160.0 / Aw169Ui::canvasHeight); }

} // namespace

BENCHMARK(BM_Aw169FrameCanvasSize)->DenseRange(0, std::size(kBenchPages) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Aw169Frame4K)->DenseRange(0, std::size(kBenchPages) - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
