#pragma once

// Where the offline vector layers get their tiles: the installed packs first, then one tile
// from the company server's batch route while online; a file cache with a size limit whose
// entries live one day; and the styles the layers draw with (the shipped day and night styles,
// the woods overlay built in code).

#include "ui/widgets/map_tiles.h"
#include "ui/map/vector_tile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>

class PackManager;

class PackVectorProvider {
public:
    static constexpr int maxZoom = 15;
    // Gzip output larger than this is refused rather than filling memory.
    static constexpr qsizetype maxUnpacked = 64 * 1024 * 1024;

    // The tile's bytes from an installed pack, none when no pack holds it.
    using PackLookup = std::function<std::optional<QByteArray>(const TileId&)>;
    // The reply of POST "/api/maps/vector/batch" for one tile.
    using ServerBatch = std::function<QCoro::Task<QByteArray>(const TileId&)>;

    PackVectorProvider(PackLookup packs, ServerBatch server, std::function<bool()> online);
    // The "vector" tiles of the manager's ready packs; none once the manager is gone.
    static PackLookup fromPacks(PackManager* manager);

    // The tile's plain bytes; empty for an empty tile. Throws VectorTileError with
    // "Tile z=…,x=…,y=…: …" or "… is not in an offline map".
    QCoro::Task<QByteArray> provide(TileId tile) const;

    static QString tileKey(const TileId& tile);
    // Gzip bytes (0x1F 0x8B) decompressed, anything else as it is.
    static QByteArray unpack(const QByteArray& bytes);
    // One tile record of a batch reply: a 4-byte big-endian signed length, then the bytes.
    static QByteArray readTileRecord(const QByteArray& reply);

private:
    PackLookup packs_;
    ServerBatch server_;
    std::function<bool()> online_;
};

// Tile bytes kept as files in one folder, at most maxBytes in all; an entry older than its
// life is not answered and goes. The oldest entries go first when the limit is passed.
class VectorTileCache {
public:
    VectorTileCache(QString folder, qint64 maxBytes, qint64 lifeSeconds = 24 * 3600);

    std::optional<QByteArray> get(const TileId& tile, const QDateTime& now) const;
    void put(const TileId& tile, const QByteArray& bytes, const QDateTime& now);
    qint64 bytes() const;
    const QString& folder() const { return folder_; }
    qint64 maxBytes() const { return maxBytes_; }

private:
    QString pathOf(const TileId& tile) const;
    void trim();

    QString folder_;
    qint64 maxBytes_;
    qint64 lifeSeconds_;
};

namespace OfflineVectorStyles {

constexpr qint64 woodsCacheBytes = 10'485'760;
constexpr qint64 offlineCacheBytes = 20'971'520;

// The woods overlay: forests and woods of the land-use and natural layers in translucent red.
QVariantMap woodsStyle();
VectorStyle woodsTheme();
// The shipped day or night style; throws VectorTileError when it cannot be read.
VectorStyle offlineTheme(bool night);

} // namespace OfflineVectorStyles
