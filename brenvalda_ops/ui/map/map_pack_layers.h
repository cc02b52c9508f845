#pragma once

// The three layers drawn from outside data: the pressure centres as H and L marks, and the two
// layers painted from the vector tiles of the offline packs (the woods overlay and the whole
// offline base map), each through a tile layer of its own with a file cache.

#include "ui/widgets/map_layers.h"
#include "ui/widgets/map_tiles.h"

#include <QDateTime>
#include <QImage>

#include <memory>
#include <optional>

class PackVectorProvider;
class VectorTileCache;
struct PressureCentre;
struct VectorStyle;

namespace MapPackLayers {

// "pressure-H-46.0-9.0".
QString pressureKey(const PressureCentre& centre);
// The tooltip: "Updated 5 min ago", or "Pressure" before any load.
QString pressureTip(const std::optional<QDateTime>& loadedAt, const QDateTime& now);
// One 54 x 54 mark per centre; nothing above zoom 8.
MapLayer pressureLayer(const QList<PressureCentre>& centres, const std::optional<QDateTime>& loadedAt, const QDateTime& now,
                       double zoom);

// A tile painted with the style at the tile's zoom; a transparent image for an empty tile.
// Opaque (without an alpha channel) when the style begins with an opaque background.
// Safe on any thread.
QImage renderTile(const VectorStyle& style, const QByteArray& plainBytes, int zoom, int size = 256);

// The tiles of a tile layer painted from vector tiles: the cache first, else the provider
// (whose answer the cache keeps); each tile is decoded and painted on the map's drawing
// threads. A tile that cannot be had is none.
MapTileLayer::Draw vectorFetch(std::shared_ptr<const PackVectorProvider> provider, std::shared_ptr<const VectorStyle> style,
                               std::shared_ptr<VectorTileCache> cache);

} // namespace MapPackLayers

// The map screen's vector tile layers: none until the packs are open.
struct MapPackTiles {
    std::unique_ptr<MapTileLayer> woods;
    std::unique_ptr<MapTileLayer> offlineDay;
    std::unique_ptr<MapTileLayer> offlineNight;
};
