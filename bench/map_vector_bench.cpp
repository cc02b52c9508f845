// The offline vector base map over a dense area: 16 tiles (a 4 × 4 block at zoom 14) of a town
// with 1,500 buildings, 600 roads, woods, water and 80 labels each, gzip-packed as the packs
// hold them. Measured: unpacking and decoding the 16 tiles, painting them with the day style
// into a 1024 × 1024 frame, and both together; then a full 1920 × 1080 frame of the map view
// over tiles not drawn yet, once from vector tiles of the packs and once from raster tiles of
// the same map (the vector frame should take at most three times the raster one), and the
// frame once every tile is drawn (under 8 ms). Every run checks what it drew.
#include "../brenvalda_ops/tests/map_vector_tile_builder.h"
#include "ui/map/map_pack_layers.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

QByteArray vectorBenchGzip(const QByteArray& plain)
{
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(plain.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    s.avail_in = uInt(plain.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

QByteArray vectorBenchTile(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> at(0, 4095), size(12, 90), step(-300, 300);
    MvtTestLayer buildings{"buildings", {}}, roads{"roads", {}}, landuse{"landuse", {}}, water{"water", {}}, places{"places", {}};
    for (int i = 0; i < 1500; ++i) {
        const int x = at(random), y = at(random), w = size(random), h = size(random);
        buildings.features.push_back({3, {{"kind", "building"}}, {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}}});
    }
    const char* kinds[] = {"minor_road", "medium_road", "major_road", "highway", "path"};
    for (int i = 0; i < 600; ++i) {
        std::vector<QPoint> line{{at(random), at(random)}};
        for (int k = 0; k < 12; ++k) line.push_back(line.back() + QPoint(step(random), step(random)));
        roads.features.push_back({2, {{"kind", kinds[i % 5]}}, {line}});
    }
    for (int i = 0; i < 40; ++i) {
        std::vector<QPoint> ring;
        const QPoint c(at(random), at(random));
        for (int k = 0; k < 40; ++k) {
            const double a = k * 2 * M_PI / 40;
            ring.push_back(c + QPoint(int(std::cos(a) * (200 + k % 7 * 30)), int(std::sin(a) * (200 + k % 5 * 30))));
        }
        ring.push_back(ring.front());
        landuse.features.push_back({3, {{"kind", i % 2 ? "forest" : "residential"}}, {ring}});
        if (i % 8 == 0) water.features.push_back({3, {{"kind", "lake"}}, {ring}});
    }
    for (int i = 0; i < 80; ++i)
        places.features.push_back({1, {{"name", "Place " + std::to_string(i)}}, {{{at(random), at(random)}}}});
    return vectorBenchGzip(mvtTestTile({landuse, water, roads, buildings, places}));
}

struct VectorBenchArea {
    std::vector<QByteArray> packed;
    VectorStyle style = OfflineVectorStyles::offlineTheme(false);
    VectorBenchArea()
    {
        for (unsigned i = 0; i < 16; ++i) packed.push_back(vectorBenchTile(i + 1));
    }
    // The 16 tiles repeat over the map.
    const QByteArray& at(const TileId& id) const { return packed[std::size_t((id.x % 4) + (id.y % 4) * 4)]; }
};

VectorBenchArea& vectorBenchArea()
{
    static VectorBenchArea area;
    return area;
}

std::vector<VectorTile> vectorBenchDecode(const VectorBenchArea& area)
{
    std::vector<VectorTile> tiles;
    tiles.reserve(area.packed.size());
    // As a tile is drawn: of the layers the style draws.
    const QSet<QString> drawn = area.style.sourceLayersAt(14);
    for (const QByteArray& bytes : area.packed) tiles.push_back(VectorTiles::decode(PackVectorProvider::unpack(bytes), drawn));
    return tiles;
}

void vectorBenchPaint(QImage& frame, const VectorStyle& style, const std::vector<VectorTile>& tiles)
{
    QPainter painter(&frame);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const QRectF target(double(i % 4) * 256, double(i / 4) * 256, 256, 256);
        VectorRenderer::paint(painter, QRectF(target), style, {{QStringLiteral("protomaps"), &tiles[i]}}, 14);
    }
}

// The day style's colours of the sea (the background), the major roads and the labels' halo
// (and the minor roads) on the frame.
struct VectorBenchShades {
    int sea = 0;
    int roads = 0;
    int halo = 0;
};

VectorBenchShades vectorBenchShades(const QImage& frame, const QRect& area)
{
    VectorBenchShades out;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QRgb p = frame.pixel(x, y) & 0xFFFFFF;
            out.sea += p == 0xCFE3EE;
            out.roads += p == 0xFDE9B3;
            out.halo += p == 0xFFFFFF;
        }
    return out;
}

void vectorBenchCheckShades(benchmark::State& state, const QImage& frame, const QRect& area)
{
    const VectorBenchShades shades = vectorBenchShades(frame, area);
    // A frame without tiles has none of these.
    if (shades.sea == 0 || shades.roads == 0 || shades.halo == 0) state.SkipWithError("the tiles were not drawn");
    state.counters["roadPixels"] = shades.roads;
}

void BM_DecodeSixteenDenseTiles(benchmark::State& state)
{
    VectorBenchArea& area = vectorBenchArea();
    qint64 bytes = 0;
    for (const QByteArray& b : area.packed) bytes += b.size();
    for (auto _ : state) benchmark::DoNotOptimize(vectorBenchDecode(area));
    state.counters["packedKiB"] = double(bytes) / 1024;
}
BENCHMARK(BM_DecodeSixteenDenseTiles)->Unit(benchmark::kMillisecond);

void BM_PaintSixteenDenseTiles(benchmark::State& state)
{
    VectorBenchArea& area = vectorBenchArea();
    const std::vector<VectorTile> tiles = vectorBenchDecode(area);
    QImage frame(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) vectorBenchPaint(frame, area.style, tiles);
    vectorBenchCheckShades(state, frame, frame.rect());
}
BENCHMARK(BM_PaintSixteenDenseTiles)->Unit(benchmark::kMillisecond);

void BM_DecodeAndPaintSixteenDenseTiles(benchmark::State& state)
{
    VectorBenchArea& area = vectorBenchArea();
    QImage frame(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) vectorBenchPaint(frame, area.style, vectorBenchDecode(area));
    vectorBenchCheckShades(state, frame, frame.rect());
}
BENCHMARK(BM_DecodeAndPaintSixteenDenseTiles)->Unit(benchmark::kMillisecond);

// --- The map view's frame over the tiles ---

constexpr QSize vectorBenchScreen(1920, 1080);
const MapCamera vectorBenchCamera{{41.9, 12.5}, 14};

// The same map as raster tiles: the 16 tiles painted once and kept as PNG files.
const std::vector<QByteArray>& vectorBenchPngs()
{
    static const std::vector<QByteArray> pngs = [] {
        std::vector<QByteArray> out;
        VectorBenchArea& area = vectorBenchArea();
        for (const QByteArray& packed : area.packed) {
            const QImage image = MapPackLayers::renderTile(area.style, PackVectorProvider::unpack(packed), 14);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            out.push_back(png);
        }
        return out;
    }();
    return pngs;
}

std::unique_ptr<MapTileLayer> vectorBenchRasterLayer()
{
    return std::make_unique<MapTileLayer>([](TileId id) -> QCoro::Task<QByteArray> {
        co_return vectorBenchPngs()[std::size_t((id.x % 4) + (id.y % 4) * 4)];
    });
}

std::unique_ptr<MapTileLayer> vectorBenchVectorLayer()
{
    const VectorBenchArea* area = &vectorBenchArea();
    auto provider = std::make_shared<const PackVectorProvider>(
        [area](const TileId& id) -> std::optional<QByteArray> { return area->at(id); }, PackVectorProvider::ServerBatch{},
        [] { return false; });
    return std::make_unique<MapTileLayer>(
        MapPackLayers::vectorFetch(provider, std::make_shared<const VectorStyle>(area->style), nullptr),
        MapTileOptions{.maxNativeZoom = PackVectorProvider::maxZoom});
}

struct VectorBenchView {
    MapView view;
    std::unique_ptr<MapTileLayer> tiles;
    QImage frame{vectorBenchScreen, QImage::Format_ARGB32_Premultiplied};

    explicit VectorBenchView(std::unique_ptr<MapTileLayer> layer) : tiles(std::move(layer))
    {
        view.resize(vectorBenchScreen);
        view.setCamera(vectorBenchCamera);
        view.setTileLayers({tiles.get()});
    }

    void paint()
    {
        QPainter p(&frame);
        view.render(p);
    }

    // The tiles of the view, listed once: the check runs after every event while tiles arrive,
    // and must not take the processor from their drawing.
    bool complete()
    {
        if (wanted.isEmpty() || wantedCamera != view.camera()) {
            wantedCamera = view.camera();
            wanted = tiles->tilesFor(wantedCamera, view.size(), tiles->tileZoom(wantedCamera.zoom), 0);
        }
        for (const TileId& id : wanted)
            if (!tiles->image(id)) return false;
        return true;
    }
    QList<TileId> wanted;
    MapCamera wantedCamera;

    // Frames until one is painted with every tile of the view in memory, as the view repaints
    // while tiles arrive: at most once in a 60 Hz display's frame.
    bool paintUntilComplete()
    {
        QElapsedTimer bound, frame;
        bound.start();
        // Wakes the wait below once a frame, as a display would; the wait itself sleeps until an
        // event comes (processEvents with a time would return at once and spin, taking the
        // processor from the tiles' drawing).
        QTimer tick;
        tick.start(16);
        for (;;) {
            const bool allThere = complete();
            if (allThere || !frame.isValid() || frame.elapsed() >= 16) {
                paint();
                frame.start();
            }
            if (allThere) return true;
            if (bound.elapsed() > 60000) return false;
            // Tiles that came during the frame's paint are drawn by the next one at once.
            if (!complete()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
};

// Milliseconds until a frame shows every tile of a view over tiles not drawn yet; negative when
// they did not arrive. The last frame is kept in shown.
double vectorBenchColdFrame(const std::function<std::unique_ptr<MapTileLayer>()>& layer, QImage& shown, int& tiles)
{
    VectorBenchView cold(layer());
    QElapsedTimer clock;
    clock.start();
    if (!cold.paintUntilComplete()) return -1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    tiles = cold.tiles->inMemory();
    shown = cold.frame;
    return ms;
}

double vectorBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each repetition paints the cold frame from raster tiles and then from vector tiles; the time
// is the vector frame's, the ratio that of the medians (at most 3).
void BM_ColdFrameOfVectorTiles(benchmark::State& state)
{
    std::vector<double> raster, vector;
    QImage rasterFrame, vectorFrame;
    int rasterTiles = 0, vectorTiles = 0;
    for (auto _ : state) {
        const double r = vectorBenchColdFrame(vectorBenchRasterLayer, rasterFrame, rasterTiles);
        const double v = r < 0 ? -1 : vectorBenchColdFrame(vectorBenchVectorLayer, vectorFrame, vectorTiles);
        if (v < 0) {
            state.SkipWithError("the tiles did not arrive");
            return;
        }
        raster.push_back(r);
        vector.push_back(v);
        state.SetIterationTime(v / 1e3);
    }
    state.counters["tiles"] = vectorTiles;
    state.counters["raster_ms"] = vectorBenchMedian(raster);
    state.counters["vector_ms"] = vectorBenchMedian(vector);
    state.counters["ratio"] = vectorBenchMedian(vector) / vectorBenchMedian(raster);
    state.counters["ratio_limit"] = 3;
    if (rasterTiles != vectorTiles) state.SkipWithError("the two frames hold different tiles");
    vectorBenchCheckShades(state, rasterFrame, rasterFrame.rect());
    vectorBenchCheckShades(state, vectorFrame, vectorFrame.rect());
}
BENCHMARK(BM_ColdFrameOfVectorTiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// Every tile drawn before: at the tiles' own zoom, and between two zooms where each is scaled.
void BM_FrameOfDrawnVectorTiles(benchmark::State& state)
{
    VectorBenchView warm(vectorBenchVectorLayer());
    warm.view.setCamera({vectorBenchCamera.centre, vectorBenchCamera.zoom + double(state.range(0)) / 100});
    if (!warm.paintUntilComplete()) {
        state.SkipWithError("the tiles did not arrive");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) warm.paint();
    reportAgainstLimit(state, clock, 8);
    vectorBenchCheckShades(state, warm.frame, warm.frame.rect());
}
BENCHMARK(BM_FrameOfDrawnVectorTiles)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
