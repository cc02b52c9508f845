// The offline vector base map over a dense area: 16 tiles (a 4 × 4 block at zoom 14) of a town
// with 1,500 buildings, 600 roads, woods, water and 80 labels each, gzip-packed as the packs
// hold them. Measured: unpacking and decoding the 16 tiles, painting them with the day style
// into a 1024 × 1024 frame, and both together (what a cold screen of tiles costs).
#include "../brenvalda_ops/tests/map_vector_tile_builder.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <random>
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
    for (const QByteArray& bytes : area.packed) tiles.push_back(VectorTiles::decode(PackVectorProvider::unpack(bytes)));
    return tiles;
}

void vectorBenchPaint(QImage& frame, const VectorStyle& style, const std::vector<VectorTile>& tiles)
{
    QPainter painter(&frame);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const QRectF target(double(i % 4) * 256, double(i / 4) * 256, 256, 256);
        VectorRenderer::paint(painter, target, style, {{QStringLiteral("protomaps"), &tiles[i]}}, 14);
    }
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
}
BENCHMARK(BM_PaintSixteenDenseTiles)->Unit(benchmark::kMillisecond);

void BM_DecodeAndPaintSixteenDenseTiles(benchmark::State& state)
{
    VectorBenchArea& area = vectorBenchArea();
    QImage frame(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) vectorBenchPaint(frame, area.style, vectorBenchDecode(area));
}
BENCHMARK(BM_DecodeAndPaintSixteenDenseTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
