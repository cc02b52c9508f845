// The map view at 1600 × 1000 over raster tiles in memory, with 200 aircraft markers and 50
// dashed and solid lines. Every frame should stay under 8 ms: a frame as it is, a frame right
// after the screen handed over its layers again (as it does on every notice of the store),
// the frames of a wheel zoom and of a drag across several screens (while the map moves the
// lines' picture is scaled and moved, and drawn anew off the interface thread); the frame
// after the lines themselves changed is measured beside them. Last, a pan across the map over
// tiles that are not in memory yet, each fetched, decoded and drawn as it arrives. Every run
// checks that the frame shows the tiles, the lines and the markers.
#include "ui/map/map_markers.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/map_view.h"
#include "widget_bench_main.h"

#include "model/sync_record.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr QRgb kViewTile = 0xC8D2BE;     // the tiles' ground, shade 0
constexpr QRgb kViewLine = 0x3BE07A;     // the lines' colour, before it blends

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

// The lines' shape moves north by `shift` degrees of latitude.
QList<MapLayer> benchLayers(MapMarkers::Pictures& pictures, std::vector<std::unique_ptr<SyncRecord>>& records,
                            std::vector<std::unique_ptr<Craft>>& crafts, QColor lineColour, double shift = 0)
{
    MapLayer lines, markers;
    for (int i = 0; i < 50; ++i) {
        MapPolyline line{.colour = lineColour, .width = 1.4 + i % 3};
        for (int k = 0; k < 20; ++k) line.points.append({40.4 + shift + i * 0.03 + std::sin(k * 0.7) * 0.05, 13.6 + k * 0.08});
        if (i % 2) line.dashes = {6, 6}, line.fitDashes = true;
        lines.lines.append(line);
    }
    if (crafts.empty())
        for (int i = 0; i < 200; ++i) {
            auto record = std::make_unique<SyncRecord>(QStringLiteral("h%1").arg(i), QStringLiteral("helicopter"));
            record->setField(QStringLiteral("registration"), FieldValue{toJson(QStringLiteral("I-B%1").arg(i, 3, 10, QChar(u'0'))), {}, {}});
            auto craft = std::make_unique<Craft>(Craft{Helicopter(*record, std::nullopt), std::nullopt, AircraftFix{}, CraftSignal::live});
            craft->fix->lat = 40.5 + (i % 20) * 0.06;
            craft->fix->lon = 13.6 + (i / 20) * 0.15;
            craft->fix->trackDeg = i * 7.0;
            records.push_back(std::move(record));
            crafts.push_back(std::move(craft));
        }
    for (const auto& craft : crafts) {
        const Craft* c = craft.get();
        markers.markers.append({.point = craft->fix->point(), .size = MapMarkers::craftBox,
                                .paint = [c, kept = &pictures](QPainter& p, const QRectF& box) {
                                    MapMarkers::paintCraftMarker(p, *kept, box, {.craft = c, .rotorPhase = 0.3,
                                                                          .secondLine = QStringLiteral("2500 ft · 120 kt")},
                                                                 0.4);
                                },
                                .onOptions = [](QPoint) {}});
    }
    return {lines, markers};
}

struct BenchMap {
    // Before the view: its markers paint with it.
    MapMarkers::Pictures pictures;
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

    // Shown, so that the pointer and the wheel reach it; its frames are painted only here.
    void showForInput()
    {
        view->show();
        view->setUpdatesEnabled(false);
    }

    void addLayers(QColor lineColour = QColor(59, 224, 122, 160), double shift = 0)
    {
        view->setLayers(benchLayers(pictures, records, crafts, lineColour, shift));
    }

    // Every tile of the view and its margin, as if fetched before.
    void keepTilesInMemory()
    {
        const QImage tile = QImage::fromData(benchTilePng(0)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int z : {9, 10}) {
            MapCamera at = view->camera();
            at.zoom = z;
            for (const TileId& id : tiles->tilesFor(at, view->size() * 2, z, 3)) tiles->insert(id, tile);
        }
    }

    void paint()
    {
        QPainter p(&frame);
        view->render(p);
    }

    // Tiles in memory, the layers set and one frame drawn.
    void warm()
    {
        keepTilesInMemory();
        addLayers();
        paint();
    }

    // The colour that most of a craft marker's pixels have.
    QRgb markerShade()
    {
        QImage one(120, 120, QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::transparent);
        QPainter p(&one);
        MapMarkers::paintCraftMarker(p, pictures, QRectF(QPointF(10, 10), MapMarkers::craftBox),
                                     {.craft = crafts.front().get(), .rotorPhase = 0.3, .secondLine = QStringLiteral("2500 ft · 120 kt")}, 0.4);
        p.end();
        QHash<QRgb, int> shades;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x)
                if (qAlpha(one.pixel(x, y)) == 255) ++shades[one.pixel(x, y) & 0xFFFFFF];
        QRgb best = 0;
        for (auto it = shades.cbegin(); it != shades.cend(); ++it)
            if (it.value() > shades.value(best)) best = it.key();
        return best;
    }

    // What the whole frame shows: tile ground, line and marker pixels.
    struct Shown {
        int tiles = 0;
        int lines = 0;
        int markers = 0;
    };
    Shown shown()
    {
        const QRgb marker = markerShade();
        Shown out;
        for (int y = 0; y < frame.height(); y += 2)
            for (int x = 0; x < frame.width(); x += 2) {
                const QRgb p = frame.pixel(x, y);
                out.tiles += (p & 0xFFFFFF) == kViewTile;
                out.lines += qGreen(p) > 200 && qRed(p) < 140 && qBlue(p) < 170;
                out.markers += (p & 0xFFFFFF) == marker;
            }
        return out;
    }
    void check(benchmark::State& state, bool markers = true)
    {
        const Shown s = shown();
        if (s.tiles == 0) state.SkipWithError("no tile drawn");
        else if (s.lines == 0) state.SkipWithError("no line drawn");
        else if (markers && s.markers == 0) state.SkipWithError("no marker drawn");
        state.counters["linePixels"] = s.lines;
    }
};

MapTileLayer::Fetch benchNoFetch()
{
    return [](TileId) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
}

void BM_RepaintWithCachedTiles(benchmark::State& state)
{
    BenchMap map(benchNoFetch());
    map.warm();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) map.paint();
    reportAgainstLimit(state, clock, 8);
    state.counters["tiles"] = map.tiles->inMemory();
    map.check(state);
}
BENCHMARK(BM_RepaintWithCachedTiles)->Unit(benchmark::kMillisecond);

// The same frame right after the screen handed over the same layers again.
void BM_RepaintAfterLayersChange(benchmark::State& state)
{
    BenchMap map(benchNoFetch());
    map.warm();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        map.view->setLayers(benchLayers(map.pictures, map.records, map.crafts, QColor(59, 224, 122, 160)));
        map.paint();
    }
    reportAgainstLimit(state, clock, 8);
    map.check(state);
}
BENCHMARK(BM_RepaintAfterLayersChange)->Unit(benchmark::kMillisecond);

// The lines themselves changed, their course moved north by some 500 m and back: their
// picture is drawn anew in the frame. The last frame must be the one a fresh view draws of the
// lines where they are then, and differ from that of the lines where they were before.
void BM_RepaintAfterLinesChanged(benchmark::State& state)
{
    BenchMap map(benchNoFetch());
    map.warm();
    const double shifts[2] = {0.0, 0.005};
    int n = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        map.addLayers(QColor(59, 224, 122, 160), shifts[++n % 2]);
        map.paint();
    }
    reportAgainstLimit(state, clock, 8);
    map.check(state);
    const QImage last = map.frame;
    map.addLayers(QColor(59, 224, 122, 160), shifts[(n + 1) % 2]);
    map.paint();
    const QImage before = map.frame;
    BenchMap fresh(benchNoFetch());
    fresh.keepTilesInMemory();
    fresh.addLayers(QColor(59, 224, 122, 160), shifts[n % 2]);
    fresh.paint();
    qsizetype apartFromFresh = 0, moved = 0;
    for (int y = 0; y < last.height(); ++y)
        for (int x = 0; x < last.width(); ++x) {
            apartFromFresh += last.pixel(x, y) != fresh.frame.pixel(x, y);
            moved += last.pixel(x, y) != before.pixel(x, y);
        }
    if (apartFromFresh > 0) state.SkipWithError("the frame after the change is not that of the lines where they are");
    else if (moved == 0) state.SkipWithError("the lines did not move in the frame");
    state.counters["pixels_moved"] = double(moved);
}
BENCHMARK(BM_RepaintAfterLinesChanged)->Unit(benchmark::kMillisecond);

// A wheel zoom in and out again, a notch between frames, about the middle of the view; the
// drawing of the lines off the thread lands between frames as it would.
void BM_ZoomGestureFrame(benchmark::State& state)
{
    BenchMap map(benchNoFetch());
    map.showForInput();
    map.warm();
    const double start = map.view->zoom();
    double deepest = start;
    int step = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const int direction = (step++ / 8) % 2 ? -1 : 1;
        QWheelEvent wheel(QPointF(800, 500), QPointF(800, 500), QPoint(), QPoint(0, 24 * direction), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map.view.get(), &wheel);
        map.paint();
        QCoreApplication::processEvents();
        deepest = std::max(deepest, map.view->zoom());
    }
    reportAgainstLimit(state, clock, 8);
    // Each notch zooms 0.12, the first eight of them inwards.
    if (deepest < start + 0.1 * double(std::min<benchmark::IterationCount>(state.iterations(), 8)))
        state.SkipWithError("the wheel did not zoom");
    state.counters["lineDraws"] = map.view->shapeDraws();
    map.check(state);
}
BENCHMARK(BM_ZoomGestureFrame)->Unit(benchmark::kMillisecond);

// A drag to the east, 40 pixels a frame, across two screens and back.
void BM_DragPanFrame(benchmark::State& state)
{
    BenchMap map(benchNoFetch());
    map.showForInput();
    map.warm();
    const GeoPoint start = map.view->centre();
    double farthest = 0;
    QPointF at(800, 500);
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, map.view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(map.view.get(), &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    int step = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        at.rx() += (step++ / 80) % 2 ? 40 : -40;
        mouse(QEvent::MouseMove, Qt::LeftButton);
        map.paint();
        QCoreApplication::processEvents();
        farthest = std::max(farthest, std::abs(map.view->centre().lon - start.lon));
    }
    reportAgainstLimit(state, clock, 8);
    // 40 pixels a frame are about a twelfth of a degree here, the first 80 frames eastwards.
    if (farthest < 0.07 * double(std::min<benchmark::IterationCount>(state.iterations(), 80)))
        state.SkipWithError("the drag did not move the map");
    // Back where the drag began: the frame shows what the first one showed.
    at = QPointF(800, 500);
    mouse(QEvent::MouseMove, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    map.paint();
    state.counters["lineDraws"] = map.view->shapeDraws();
    map.check(state);
}
BENCHMARK(BM_DragPanFrame)->Unit(benchmark::kMillisecond);

void BM_PanAcrossColdTiles(benchmark::State& state)
{
    // Const: a coroutine's co_return of a changeable value moves it out, and the next tile
    // of the same picture would come back empty.
    const std::vector<QByteArray> pngs = [] {
        std::vector<QByteArray> out;
        for (int i = 0; i < 8; ++i) out.push_back(benchTilePng(i * 5));
        return out;
    }();
    int fetches = 0;
    QImage last;
    for (auto _ : state) {
        BenchMap map([&](TileId id) -> QCoro::Task<QByteArray> { co_return pngs[std::size_t((id.x + id.y) % 8)]; });
        map.addLayers();
        // 32 steps of 100 pixels east: 3200 pixels, more than two views' worth of new tiles.
        for (int step = 0; step < 32; ++step) {
            map.view->setCamera(MapProjection::panBy(map.view->camera(), {-100, 0}));
            map.paint();
            QCoreApplication::processEvents();
            map.paint();
        }
        fetches = map.tiles->fetchCount();
        state.PauseTiming();
        last = map.frame;
        state.ResumeTiming();
    }
    state.counters["fetches"] = fetches;
    // The tiles of the last frame, of any shade.
    int tiles = 0;
    for (int y = 0; y < last.height(); y += 4)
        for (int x = 0; x < last.width(); x += 4) tiles += qGreen(last.pixel(x, y)) == 210 && qBlue(last.pixel(x, y)) == 190;
    if (tiles < last.width() * last.height() / 16 / 2) state.SkipWithError("the tiles were not drawn");
    state.counters["tilePixels"] = tiles;
}
BENCHMARK(BM_PanAcrossColdTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return widgetBenchMain(argc, argv); }
