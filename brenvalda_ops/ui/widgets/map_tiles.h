#pragma once

// A raster XYZ tile layer: tiles are fetched once (through the offline cache for the company
// server's tiles), decoded and kept in memory, so that panning repaints from memory. Tiles of
// the view and three rows around it are kept; two rows ahead are fetched while panning; deeper
// zooms than the source's own enlarge its deepest tiles, and a missing tile is drawn from its
// nearest loaded parent until it arrives.

#include "services/life_guard.h"
#include "ui/widgets/map_projection.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <QCoroTask>

#include <functional>
#include <memory>

class ApiClient;
class OfflineCache;
class QPainter;

struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileId&) const = default;
};
size_t qHash(const TileId& id, size_t seed = 0) noexcept;

struct MapTileOptions {
    int maxNativeZoom = 17;
    int keepRows = 3;  // beyond the view, kept in memory
    int aheadRows = 2; // beyond the view in the panning direction, fetched early
    int parallel = 6;  // fetches at a time
    // Applied once to each decoded tile (the night look).
    std::function<QImage(const QImage&)> filter{};
};

class MapTileLayer : public QObject {
    Q_OBJECT

public:
    // The PNG or JPEG bytes of a tile; empty for no tile. Failures are retried on a later paint.
    using Fetch = std::function<QCoro::Task<QByteArray>(TileId)>;
    // A tile its source draws itself (the vector tiles); a null image for no tile.
    using Draw = std::function<QCoro::Task<QImage>(TileId)>;

    explicit MapTileLayer(Fetch fetch, MapTileOptions options = {}, QObject* parent = nullptr);
    explicit MapTileLayer(Draw draw, MapTileOptions options = {}, QObject* parent = nullptr);
    ~MapTileLayer() override;

    // Draws what is in memory and asks for what is missing. While the map moves, tiles at a
    // scale of their own are drawn unsmoothed, and no scaled copies are kept: each frame of a
    // zoom has a scale of its own.
    void paint(QPainter& painter, const MapCamera& camera, const QSizeF& view, bool moving = false);
    // The tile zoom drawn at a camera zoom.
    int tileZoom(double zoom) const;
    // Tiles covering the view at a tile zoom, plus margin rows on every side.
    QList<TileId> tilesFor(const MapCamera& camera, const QSizeF& view, int z, int margin) const;

    const QImage* image(const TileId& id) const;
    int inMemory() const { return int(images_.size()); }
    int fetching() const { return int(inFlight_.size()); }
    int fetchCount() const { return fetches_; }
    // Puts a decoded tile in memory (tests and warm starts).
    void insert(const TileId& id, QImage image);
    // Fetches every tile of the view now and completes when they are in memory.
    QCoro::Task<> load(MapCamera camera, QSizeF view);

Q_SIGNALS:
    // A tile arrived: the view repaints.
    void changed();

private:
    void request(const TileId& id);
    void pump();
    QCoro::Task<> run(TileId id);
    void trim(const MapCamera& camera, const QSizeF& view, int z);

    Draw draw_;
    MapTileOptions options_;
    QHash<TileId, QImage> images_;
    // The tiles drawn at the present scale, so that panning copies pixels instead of scaling.
    QHash<TileId, QImage> scaled_;
    int scaledSide_ = 0;
    QSet<TileId> missing_;  // answered with no tile
    QSet<TileId> inFlight_;
    QSet<TileId> failed_;   // asked again after the next tile that arrives
    QList<TileId> queue_;
    int fetches_ = 0;
    QPointF lastCentre_{};
    QPointF heading_{};
    LifeGuard guard_;
};

namespace ServerTiles {

// "/api/tiles/{z}/{x}/{y}.png" of the server in use, with its sign-in headers, kept in the
// offline cache and answered from it without asking again.
MapTileLayer::Fetch fetch(std::shared_ptr<ApiClient> client, OfflineCache& cache);
QString path(const TileId& id);

} // namespace ServerTiles
