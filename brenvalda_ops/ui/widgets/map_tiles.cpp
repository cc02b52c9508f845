/*
 * Paints the tiles under a camera from memory and obtains the absent ones as it goes. paint hands
 * each absent tile to request, which queues it; pump starts queued tiles up to the parallel limit,
 * and run stores the result and emits changed, the cue to paint again. The sets of loaded,
 * missing, failed, running and queued tiles together keep a tile from being asked for twice. Each
 * paint ends by trimming the images, and load fills a view without painting. ServerTiles supplies
 * tile bytes through the offline cache.
 */
#include "ui/widgets/map_tiles.h"

#include "services/api_client.h"
#include "services/offline_cache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

size_t qHash(const TileId& id, size_t seed) noexcept
{
    // x and y take 29 bits each, so the fields do not overlap up to zoom 29; beyond that, equal
    // hashes would cost only speed, since lookups still compare ids.
    return ::qHash((quint64(quint32(id.z)) << 58) ^ (quint64(quint32(id.x)) << 29) ^ quint64(quint32(id.y)), seed);
}

MapTileLayer::MapTileLayer(Fetch fetch, MapTileOptions options, QObject* parent)
    : MapTileLayer(Draw(), std::move(options), parent)
{
    // draw_ stays empty without a fetch, and request then ignores every tile.
    if (!fetch) return;
    draw_ = [fetch = std::move(fetch)](TileId id) -> QCoro::Task<QImage> {
        const QByteArray bytes = co_await fetch(id);
        QImage image;
        // Empty or undecodable bytes become a null image, which is recorded as missing and not
        // asked for again; an exception from fetch passes through and counts as a failure instead.
        if (bytes.isEmpty() || !image.loadFromData(bytes)) co_return QImage();
        // Tiles without transparency stay opaque: drawing them copies pixels instead of
        // blending them.
        co_return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    };
}

MapTileLayer::MapTileLayer(Draw draw, MapTileOptions options, QObject* parent)
    : QObject(parent), draw_(std::move(draw)), options_(std::move(options))
{
}

MapTileLayer::~MapTileLayer() { guard_.end(); }

int MapTileLayer::tileZoom(double zoom) const
{
    // Rounds to the nearest level: 6.4 draws level 6 enlarged about 1.32 times, 6.5 draws level 7
    // reduced to about 0.71. Past maxNativeZoom the last level is enlarged further.
    return std::clamp(int(std::floor(zoom + 0.5)), 0, options_.maxNativeZoom);
}

QList<TileId> MapTileLayer::tilesFor(const MapCamera& camera, const QSizeF& view, int z, int margin) const
{
    // Turns camera pixels into pixels of level z: at zoom 6.4 and z 6, a view 1000 wide covers
    // about 758.
    const double scale = std::exp2(z - camera.zoom);
    const QPointF centre = MapProjection::project(camera.centre, camera.zoom) * scale;
    const double halfW = view.width() / 2 * scale, halfH = view.height() / 2 * scale;
    const int n = 1 << z;
    const int x0 = int(std::floor((centre.x() - halfW) / MapProjection::tileSize)) - margin;
    const int x1 = int(std::floor((centre.x() + halfW) / MapProjection::tileSize)) + margin;
    const int y0 = std::max(0, int(std::floor((centre.y() - halfH) / MapProjection::tileSize)) - margin);
    const int y1 = std::min(n - 1, int(std::floor((centre.y() + halfH) / MapProjection::tileSize)) + margin);
    QList<TileId> tiles;
    // Middle first, so the centre of the view fills in first.
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // Rows stop at the world's edges, but columns go round it: with n = 4, column -1 becomes 3.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) tiles.append({z, ((x % n) + n) % n, y});
    std::stable_sort(tiles.begin(), tiles.end(), [&](const TileId& a, const TileId& b) {
        return std::abs(a.y - my) + std::abs(a.x - mx) < std::abs(b.y - my) + std::abs(b.x - mx);
    });
    // Wrapped columns can repeat on a small world.
    QList<TileId> unique;
    QSet<TileId> seen;
    for (const TileId& t : tiles)
        if (!seen.contains(t)) seen.insert(t), unique.append(t);
    return unique;
}

// The pointer leads into images_ and holds only until that hash is next changed.
const QImage* MapTileLayer::image(const TileId& id) const
{
    auto it = images_.constFind(id);
    return it == images_.constEnd() ? nullptr : &it.value();
}

void MapTileLayer::insert(const TileId& id, QImage image)
{
    if (options_.filter) image = options_.filter(image);
    // Opaque tiles are copied, not blended.
    if (!image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_RGB32);
    // The scaled copy was made from the image being replaced, so it must go too.
    scaled_.remove(id);
    images_.insert(id, std::move(image));
}

void MapTileLayer::paint(QPainter& painter, const MapCamera& camera, const QSizeF& view, bool moving)
{
    const int z = tileZoom(camera.zoom);
    const double scale = std::exp2(camera.zoom - z);
    const double size = MapProjection::tileSize * scale;
    const QPointF centre = MapProjection::project(camera.centre, camera.zoom);
    const QPointF origin = QPointF(view.width() / 2, view.height() / 2) - centre;
    const int n = 1 << z;
    painter.save();
    // Smoothing only where a tile is scaled as it is drawn: with the hint on, Qt draws even an
    // unscaled image at whole pixels span by span, handing each tile to its thread pool in parts.
    const bool smooth = scale != 1.0 && !moving;
    const auto smoothing = [&](bool on) { painter.setRenderHint(QPainter::SmoothPixmapTransform, on); };
    smoothing(false);
    const int side = int(std::ceil(size)) + 1;
    // scaled_ holds copies of one side length only, 339 at zoom 6.4 over level 6. During a
    // movement it is left alone, so a changing zoom does not rescale every tile for each frame.
    if (side != scaledSide_ && !moving) {
        scaled_.clear();
        scaledSide_ = side;
    }
    const double halfW = view.width() / 2, halfH = view.height() / 2;
    const int x0 = int(std::floor((centre.x() - halfW) / size)), x1 = int(std::floor((centre.x() + halfW) / size));
    const int y0 = std::max(0, int(std::floor((centre.y() - halfH) / size)));
    const int y1 = std::min(n - 1, int(std::floor((centre.y() + halfH) / size)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const TileId id{z, ((x % n) + n) % n, y};
            // Whole pixels, one wider, so neighbouring tiles leave no seams.
            const QRectF target(std::floor(origin.x() + x * size), std::floor(origin.y() + y * size),
                                std::ceil(size) + 1, std::ceil(size) + 1);
            if (const QImage* tile = image(id)) {
                if (scale == 1.0) {
                    painter.drawImage(target.topLeft(), *tile);
                } else if (side != scaledSide_ || side > 4 * int(MapProjection::tileSize)) {
                    // Also taken for sides above 1024, where each kept copy would need over 4 MB
                    // at four bytes a pixel.
                    smoothing(smooth);
                    painter.drawImage(target, *tile);
                    smoothing(false);
                } else {
                    auto it = scaled_.find(id);
                    if (it == scaled_.end())
                        it = scaled_.insert(id, tile->scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                    painter.drawImage(target.topLeft(), *it);
                }
                continue;
            }
            request(id);
            // The nearest loaded parent, enlarged, until the tile arrives.
            for (int up = 1; up <= z && up <= 6; ++up) {
                const TileId parent{z - up, id.x >> up, id.y >> up};
                if (const QImage* p = image(parent)) {
                    // Tile (5, 6) two levels up lies in parent (1, 1), cut into 4 parts of 64
                    // pixels a side; its source starts at (64, 128). Six levels up, the source is
                    // still 4 pixels wide.
                    const int part = 1 << up;
                    const double side = MapProjection::tileSize / part;
                    const QRectF source((id.x % part) * side, (id.y % part) * side, side, side);
                    smoothing(smooth);
                    painter.drawImage(target, *p, source);
                    smoothing(false);
                    break;
                }
            }
        }
    }
    painter.restore();
    // Ahead in the direction the view moves.
    const QPointF moved = MapProjection::project(camera.centre, z) - lastCentre_;
    // Movements of half a pixel or less keep the earlier heading, and the first paint has none to
    // compare with.
    if (!lastCentre_.isNull() && (std::abs(moved.x()) > 0.5 || std::abs(moved.y()) > 0.5)) heading_ = moved;
    lastCentre_ = MapProjection::project(camera.centre, z);
    if (options_.aheadRows > 0 && !heading_.isNull()) {
        const double length = std::hypot(heading_.x(), heading_.y());
        const double reach = options_.aheadRows * MapProjection::tileSize / scale;
        MapCamera ahead = camera;
        // The scale cancels out, so the step is aheadRows times 256 camera pixels: 512 for two
        // rows.
        ahead.centre = MapProjection::unproject(centre + heading_ / length * reach * scale, camera.zoom);
        // Asked for after the loop above, so the visible tiles of this paint enter the queue
        // first.
        for (const TileId& t : tilesFor(ahead, view, z, 0))
            if (!image(t)) request(t);
    }
    trim(camera, view, z);
}

void MapTileLayer::request(const TileId& id)
{
    if (!draw_ || images_.contains(id) || missing_.contains(id) || failed_.contains(id) || inFlight_.contains(id) || queue_.contains(id)) return;
    queue_.append(id);
    pump();
}

void MapTileLayer::pump()
{
    while (!queue_.isEmpty() && inFlight_.size() < options_.parallel) {
        const TileId id = queue_.takeFirst();
        // Entered before run, which removes it: a draw that finishes without suspending would
        // otherwise leave its id behind and take up a parallel place for good.
        inFlight_.insert(id);
        ++fetches_;
        run(id);
    }
}

QCoro::Task<> MapTileLayer::run(TileId id)
{
    // Taken before the wait, because the layer may be destroyed during it; no member may be
    // touched afterwards until the token has been checked.
    const LifeGuard::Token alive = guard_.token();
    QImage image;
    bool failed = false;
    try {
        image = co_await draw_(id);
    } catch (...) {
        failed = true;
    }
    if (!*alive) co_return;
    inFlight_.remove(id);
    if (failed) {
        failed_.insert(id);
    } else {
        // Any draw that ends without an exception, even with a null image, lets the failed tiles
        // be asked for again. Until then they rest, and a failure emits no changed that would
        // prompt another paint.
        failed_.clear();
        if (image.isNull()) missing_.insert(id);
        else insert(id, std::move(image));
    }
    pump();
    if (!failed) Q_EMIT changed();
}

void MapTileLayer::trim(const MapCamera& camera, const QSizeF& view, int z)
{
    const QList<TileId> keep = tilesFor(camera, view, z, options_.keepRows);
    // Thirty tiles to keep allow 124 images. Removal stops at the limit, and the count can stay
    // above it when the rest are kept tiles or parents.
    const qsizetype limit = keep.size() * 2 + 64;
    if (images_.size() <= limit) return;
    const QSet<TileId> kept(keep.begin(), keep.end());
    // Parents up to three levels stay: they stand in while zooming.
    for (auto it = images_.begin(); it != images_.end() && images_.size() > limit;) {
        const TileId& t = it.key();
        const bool parent = t.z < z && t.z >= z - 3;
        if (kept.contains(t) || parent) {
            ++it;
        } else {
            // t refers to the key inside images_, so this must come before the erase.
            scaled_.remove(t);
            it = images_.erase(it);
        }
    }
    // Requests for tiles far out of view are dropped.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const TileId& t) { return t.z != z; }), queue_.end());
}

// Draws one tile after another, outside the queue and its parallel limit, and emits changed once
// at the end. The arguments are taken by value because the coroutine outlives the call. A tile
// whose draw throws is skipped without being marked as failed, so paint can still request it.
QCoro::Task<> MapTileLayer::load(MapCamera camera, QSizeF view)
{
    const LifeGuard::Token alive = guard_.token();
    const int z = tileZoom(camera.zoom);
    const QList<TileId> tiles = tilesFor(camera, view, z, 0);
    for (const TileId& t : tiles) {
        if (images_.contains(t) || missing_.contains(t)) continue;
        QImage image;
        try {
            image = co_await draw_(t);
        } catch (...) {
            continue;
        }
        if (!*alive) co_return;
        if (image.isNull()) missing_.insert(t);
        else insert(t, std::move(image));
    }
    if (*alive) Q_EMIT changed();
}

namespace ServerTiles {

QString path(const TileId& id)
{
    return QStringLiteral("/api/tiles/%1/%2/%3.png").arg(id.z).arg(id.x).arg(id.y);
}

// The returned function shares ownership of the client but holds the cache by plain pointer, so
// the cache must outlive it. The tile's path serves both as the request and, with a prefix, as the
// cache key.
MapTileLayer::Fetch fetch(std::shared_ptr<ApiClient> client, OfflineCache& cache)
{
    OfflineCache* store = &cache;
    return [client, store](TileId id) -> QCoro::Task<QByteArray> {
        const QString p = path(id);
        OfflineCache::Fetch get = [client, p](std::optional<QString> etag) { return client->fetchCached(p, std::move(etag)); };
        const CacheGetOptions options{.revalidate = false};
        const CachedFile file = co_await store->get(QStringLiteral("tiles:") + p, std::move(get), options);
        co_return file.bytes;
    };
}

} // namespace ServerTiles
