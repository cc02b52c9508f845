// The map view at 1600 × 1000: one frame with the tiles in memory, 200 aircraft markers and 50
// dashed and solid lines (target under 8 ms), also right after the lines changed; and a full pan across the map over tiles that are
// not in memory yet, each fetched, decoded and drawn as it arrives.
#include "ui/map/map_markers.h"
#include "ui/map/map_tiles.h"
#include "ui/map/map_view.h"
#include "widget_bench_main.h"

#include "model/sync_record.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

QByteArray benchTilePng(int shade)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(200 + shade % 40, 210, 190));
    QPainter p(&image);
    p.setPen(QColor(120, 130, 160));
    for (int i = 0; i < 12; ++i) p.drawLine(0, i * 21, 256, 256 - i * 17);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct BenchMap {
    std::unique_ptr<MapView> view = std::make_unique<MapView>();
    std::unique_ptr<MapTileLayer> tiles;
    std::vector<std::unique_ptr<SyncRecord>> records;
    std::vector<std::unique_ptr<Craft>> crafts;
    QImage frame{1600, 1000, QImage::Format_ARGB32_Premultiplied};

    explicit BenchMap(MapTileLayer::Fetch fetch)
    {
        view->resize(1600, 1000);
        view->setCamera({{41.2, 14.4}, 9.4});
        tiles = std::make_unique<MapTileLayer>(std::move(fetch));
        view->setTileLayers({tiles.get()});
    }

    void addLayers()
    {
        MapLayer lines, markers;
        for (int i = 0; i < 50; ++i) {
            MapPolyline line{.colour = QColor(59, 224, 122, 160), .width = 1.4 + i % 3};
            for (int k = 0; k < 20; ++k)
                line.points.append({40.4 + i * 0.03 + std::sin(k * 0.7) * 0.05, 13.6 + k * 0.08});
            if (i % 2) line.dashes = {6, 6}, line.fitDashes = true;
            lines.lines.append(line);
        }
        for (int i = 0; i < 200; ++i) {
            auto record = std::make_unique<SyncRecord>(QStringLiteral("h%1").arg(i), QStringLiteral("helicopter"));
            record->setField(QStringLiteral("registration"), FieldValue{toJson(QStringLiteral("I-B%1").arg(i, 3, 10, QChar(u'0'))), {}, {}});
            auto craft = std::make_unique<Craft>(Craft{Helicopter(*record, std::nullopt), std::nullopt, AircraftFix{}, CraftSignal::live});
            craft->fix->lat = 40.5 + (i % 20) * 0.06;
            craft->fix->lon = 13.6 + (i / 20) * 0.15;
            craft->fix->trackDeg = i * 7.0;
            const Craft* c = craft.get();
            markers.markers.append({.point = craft->fix->point(), .size = MapMarkers::craftBox,
                                    .paint = [c](QPainter& p, const QRectF& box) {
                                        MapMarkers::paintCraftMarker(p, box, {.craft = c, .rotorPhase = 0.3,
                                                                              .secondLine = QStringLiteral("2500 ft · 120 kt")},
                                                                     0.4);
                                    },
                                    .onOptions = [](QPoint) {}});
            records.push_back(std::move(record));
            crafts.push_back(std::move(craft));
        }
        view->setLayers({lines, markers});
    }

    // Every tile of the view and its margin, as if fetched before.
    void keepTilesInMemory()
    {
        const QImage tile = QImage::fromData(benchTilePng(0)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int z = tiles->tileZoom(view->zoom());
        for (const TileId& id : tiles->tilesFor(view->camera(), view->size(), z, 3)) tiles->insert(id, tile);
    }

    void paint()
    {
        QPainter p(&frame);
        view->render(p);
    }
};

void BM_RepaintWithCachedTiles(benchmark::State& state)
{
    BenchMap map([](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); });
    map.keepTilesInMemory();
    map.addLayers();
    map.paint();
    for (auto _ : state) map.paint();
    state.counters["tiles"] = map.tiles->inMemory();
    state.counters["fetches"] = map.tiles->fetchCount();
}
BENCHMARK(BM_RepaintWithCachedTiles)->Unit(benchmark::kMillisecond);

// The same frame right after the lines changed: nothing of the shapes can be reused.
void BM_RepaintAfterLayersChange(benchmark::State& state)
{
    BenchMap map([](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); });
    map.keepTilesInMemory();
    map.addLayers();
    const QList<MapLayer> layers = map.view->layers();
    for (auto _ : state) {
        map.view->setLayers(layers);
        map.paint();
    }
}
BENCHMARK(BM_RepaintAfterLayersChange)->Unit(benchmark::kMillisecond);

void BM_PanAcrossColdTiles(benchmark::State& state)
{
    std::vector<QByteArray> pngs;
    for (int i = 0; i < 8; ++i) pngs.push_back(benchTilePng(i * 5));
    int fetches = 0;
    for (auto _ : state) {
        BenchMap map([&](TileId id) -> QCoro::Task<QByteArray> { co_return pngs[std::size_t((id.x + id.y) % 8)]; });
        // 32 steps of 100 pixels east: 3200 pixels, more than two views' worth of new tiles.
        for (int step = 0; step < 32; ++step) {
            map.view->setCamera(MapProjection::panBy(map.view->camera(), {-100, 0}));
            map.paint();
            QCoreApplication::processEvents();
            map.paint();
        }
        fetches = map.tiles->fetchCount();
    }
    state.counters["fetches"] = fetches;
}
BENCHMARK(BM_PanAcrossColdTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
