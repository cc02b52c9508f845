/*
 * Builds the pressure marks as a marker layer and turns vector tile bytes into images. For a tile,
 * vectorFetch() takes the bytes from the cache or the provider, then has renderTile() decode and
 * paint them on the map's drawing threads while the coroutine waits. Failures to fetch or draw are
 * logged and end in a null image, not in an exception for the caller.
 */
#include "ui/map/map_pack_layers.h"
#include "ui/theme/map_look.h"

#include "ui/widgets/map_threads.h"
#include "ui/map/pressure_centres.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"
#include "ui/widgets/paint_kit.h"

#include <QCoroFuture>
#include <QDebug>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Twelve significant digits, with ".0" added to whole numbers: 60 gives "60.0", 5.25 stays "5.25".
// Text with an exponent is left as it is.
QString mapPackLayersCoordinate(double v)
{
    QString text = QString::number(v, 'g', 12);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

void mapPackLayersPaintMark(QPainter& p, const QRectF& box, bool high, long pressure)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(box.center().x() - 15, box.top() + 4, 30, 30);
    p.setBrush(MapLook::current().glass);
    p.setPen(QPen(QColor::fromRgba(high ? MapStyleTable::pressureHigh : MapStyleTable::pressureLow), 2));
    p.drawEllipse(circle);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(MapLook::current().bright);
    paintLabel(p, circle, Qt::AlignCenter, high ? QStringLiteral("H") : QStringLiteral("L"));
    font.setPixelSize(10);
    p.setFont(font);
    // Below the disc the figure stands on the tiles: on a halo of the disc's navy.
    paintHaloLabel(p, QRectF(box.left(), circle.bottom(), box.width(), box.bottom() - circle.bottom()), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(pressure), MapLook::current().glass);
}

// Whether the style's first layer covers the tile with an opaque colour at the zoom.
bool mapPackLayersOpaque(const VectorStyle& style, int zoom)
{
    // A true answer makes renderTile() skip clearing the image, so each doubtful case must give
    // false: no layers, another kind of first layer, no colour, or any transparency. A missing
    // opacity counts as 1.
    if (style.layers.isEmpty()) return false;
    const VectorStyleLayer& first = style.layers.first();
    if (first.type != QLatin1String("background") || !first.drawnAt(zoom)) return false;
    const auto colour = first.paint.constFind(QStringLiteral("background-color"));
    const auto opacity = first.paint.constFind(QStringLiteral("background-opacity"));
    return colour != first.paint.constEnd() && colour->colour(zoom, Qt::transparent).alpha() == 255 &&
           (opacity == first.paint.constEnd() || opacity->number(zoom, 1) >= 1);
}

} // namespace

namespace MapPackLayers {

// Built from kind and position only, as in "pressure-H-60.0-5.25", so a new pressure figure at the
// same place keeps the key.
QString pressureKey(const PressureCentre& centre)
{
    return QStringLiteral("pressure-") + (centre.high ? QStringLiteral("H") : QStringLiteral("L")) + QStringLiteral("-")
           + mapPackLayersCoordinate(centre.point.lat) + QStringLiteral("-") + mapPackLayersCoordinate(centre.point.lon);
}

QString pressureTip(const std::optional<QDateTime>& loadedAt, const QDateTime& now)
{
    if (!loadedAt) return QStringLiteral("Pressure");
    return QStringLiteral("Updated ") + PressureCentres::ago(*loadedAt, now);
}

MapLayer pressureLayer(const QList<PressureCentre>& centres, const std::optional<QDateTime>& loadedAt, const QDateTime& now,
                       double zoom)
{
    MapLayer layer{.key = QStringLiteral("pressure")};
    // Closer in than zoom 8 the layer is still returned under its key, but without markers.
    if (zoom > 8) return layer;
    // The age is worked out once per build, so a tip shows it as of that build's clock.
    const QString tip = pressureTip(loadedAt, now);
    for (const PressureCentre& c : centres) {
        const bool high = c.high;
        // Rounded half away from zero.
        const long hpa = std::lround(c.pressure);
        layer.markers.append(MapMarker{.point = c.point, .size = {54, 54}, .key = pressureKey(c),
                                       .paint = [high, hpa](QPainter& p, const QRectF& box) { mapPackLayersPaintMark(p, box, high, hpa); },
                                       // A long press or right click tells how old the centres are.
                                       .onOptions = [tip](QPoint global) { QToolTip::showText(global, tip); },
                                       .passThrough = true});
    }
    return layer;
}

QImage renderTile(const VectorStyle& style, const QByteArray& plainBytes, int zoom, int size)
{
    const bool opaque = mapPackLayersOpaque(style, zoom);
    // QImage leaves its pixels uninitialised. With an opaque background the painting covers them
    // all; otherwise the image needs alpha and the clearing below.
    QImage image(size, size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (!opaque) image.fill(Qt::transparent);
    const VectorTile tile = VectorTiles::decode(plainBytes, style.sourceLayersAt(zoom));
    QHash<QString, const VectorTile*> tiles;
    // Each source of the style reads the same decoded tile, so layers find their data whatever
    // name the style gives it. The pointers are to a local, valid until the painting ends.
    for (const QString& source : style.sources) tiles.insert(source, &tile);
    if (tiles.isEmpty()) tiles.insert(QStringLiteral("protomaps"), &tile);
    QPainter painter(&image);
    // Drawn on the map's threads: the labels' fonts must be this thread's alone.
    painter.setFont(fontOfItsOwn(painter.font()));
    VectorRenderer::paint(painter, QRectF(0, 0, size, size), style, tiles, zoom);
    return image;
}

// The coroutine reads its captures from the returned function object, so that object must live
// until its tasks have finished. The cache may be null; then each call asks the provider.
MapTileLayer::Draw vectorFetch(std::shared_ptr<const PackVectorProvider> provider, std::shared_ptr<const VectorStyle> style,
                               std::shared_ptr<VectorTileCache> cache)
{
    return [provider, style, cache](TileId id) -> QCoro::Task<QImage> {
        if (id.z > PackVectorProvider::maxZoom) co_return QImage();
        // Serves both the lookup and the later put(), so a stored tile's time is that of the
        // request, not of the arrival.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray bytes;
        if (const std::optional<QByteArray> kept = cache ? cache->get(id, now) : std::nullopt) {
            bytes = *kept;
        } else {
            try {
                bytes = co_await provider->provide(id);
            } catch (const std::exception& e) {
                qDebug().noquote() << e.what();
                // Nothing is cached on failure, so the next request for this tile asks the
                // provider again. Empty bytes that arrive normally are cached.
                co_return QImage();
            }
            if (cache) cache->put(id, bytes, now);
        }
        // An empty tile is still the style's background (the open sea), unless the style has none.
        if (bytes.isEmpty() && std::none_of(style->layers.begin(), style->layers.end(), [](const VectorStyleLayer& l) {
                return l.visible && l.type == QLatin1String("background");
            }))
            co_return QImage();
        // A dense tile takes a few milliseconds to decode and paint: a screen of them is drawn
        // side by side, and the interface thread goes on meanwhile.
        QFuture<QImage> drawing = QtConcurrent::run(MapThreads::drawing(), [style, bytes, id] {
            try {
                return renderTile(*style, bytes, id.z);
            } catch (const std::exception& e) {
                qDebug().noquote() << "Tile" << PackVectorProvider::tileKey(id) << e.what();
                return QImage();
            }
        });
        co_return co_await drawing;
    };
}

} // namespace MapPackLayers
