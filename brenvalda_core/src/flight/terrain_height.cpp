/*
 * Turns a position into a Web Mercator tile and a place inside it, reads the ground height there
 * from decoded elevation pixels, and fetches tiles that are not held yet. A request becomes one or
 * two tile keys, the source answers with PNG bytes, and decoding stores them in the cache that
 * height lookups read. A lookup does not fetch by itself, so after an empty answer the tile has to
 * be requested and the height asked for again later. The loader keeps references to the cache and
 * the source, so both must outlive its use.
 */
#include "flight/terrain_height.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Elevation tiles are 256 or 512 pixels wide; anything far larger is not a tile and would only
// eat memory the cache is meant to keep small.
constexpr int maxTileSide = 4096;

// The projection grows without bound towards the poles, so rowExact holds latitudes at this limit:
// 89 degrees gives the same row as 85.05.
constexpr double maxMercatorLat = 85.05;

// The whole part is the tile column, the fraction the place across that tile: longitude 0 gives
// 512.0, the left edge of column 512.
double columnExact(double lon) { return (lon + 180.0) / 360.0 * TerrainTiles::gridSize; }

double rowExact(double lat)
{
    const double phi = std::clamp(lat, -maxMercatorLat, maxMercatorLat) * std::numbers::pi / 180.0;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0
        * TerrainTiles::gridSize;
}

// Longitude 180 gives exactly 1024, one past the last column, and is held at 1023.
int clampIndex(double value)
{
    return std::clamp(static_cast<int>(std::floor(value)), 0, TerrainTiles::gridSize - 1);
}

bool looksLikePng(const QByteArray& bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return bytes.startsWith(signature);
}

} // namespace

TileKey TerrainTiles::tileOf(double lat, double lon)
{
    return {clampIndex(columnExact(lon)), clampIndex(rowExact(lat))};
}

const TerrainTiles::Tile* TerrainTiles::find(TileKey key) const
{
    for (const Tile& tile : tiles_)
        if (tile.key == key) return &tile;
    return nullptr;
}

bool TerrainTiles::contains(TileKey key) const { return find(key) != nullptr; }

std::optional<double> TerrainTiles::metresAt(double lat, double lon) const
{
    const TileKey key = tileOf(lat, lon);
    const Tile* tile = find(key);
    if (!tile) return std::nullopt;

    // Heights belong to pixel centres, hence the half pixel: the middle of a 256 pixel wide tile
    // gives x = 127.5, an even mix of pixels 127 and 128. The clamp keeps the outer half pixel at
    // the edge value, because the neighbouring tile is not read.
    const double x = std::clamp((columnExact(lon) - key.column) * tile->width - 0.5, 0.0,
                                static_cast<double>(tile->width - 1));
    const double y = std::clamp((rowExact(lat) - key.row) * tile->height - 0.5, 0.0,
                                static_cast<double>(tile->height - 1));
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const int x1 = std::min(x0 + 1, tile->width - 1);
    const int y1 = std::min(y0 + 1, tile->height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const auto at = [tile](int px, int py) {
        return static_cast<double>(tile->metres[static_cast<std::size_t>(py) * tile->width + px]);
    };
    const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

bool TerrainTiles::put(int column, int row, const QByteArray& bytes)
{
    if (bytes.isEmpty() || !looksLikePng(bytes)) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    // The size comes from the image header, so an oversized picture is refused before its pixels
    // take memory. The check after reading covers pictures whose size was not known beforehand.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxTileSide || size.height() > maxTileSide)) return false;
    QImage image = reader.read();
    if (image.isNull() || image.width() > maxTileSide || image.height() > maxTileSide) return false;
    // With this format a scan line is an array of QRgb, which the cast below relies on.
    image = image.convertToFormat(QImage::Format_RGB32);

    Tile tile;
    tile.key = {column, row};
    tile.width = image.width();
    tile.height = image.height();
    tile.metres.resize(static_cast<std::size_t>(tile.width) * tile.height);
    for (int y = 0; y < tile.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < tile.width; ++x) {
            const QRgb pixel = line[x];
            // Red 128, green 100 and blue 128 give 32768 + 100 + 0.5 - 32768 = 100.5 metres.
            tile.metres[static_cast<std::size_t>(y) * tile.width + x] = static_cast<float>(
                qRed(pixel) * 256.0 + qGreen(pixel) + qBlue(pixel) / 256.0 - 32768.0);
        }
    }

    // Removing the old copy first keeps one tile per key and moves a refreshed tile to the newest
    // end. Lookups do not reorder the list, so a ninth tile pushes out the one stored longest ago.
    tiles_.remove_if([&](const Tile& t) { return t.key == tile.key; });
    tiles_.push_back(std::move(tile));
    while (tiles_.size() > capacity) tiles_.pop_front();
    return true;
}

TerrainLoader::TerrainLoader(TerrainTiles& tiles, TerrainTileSource& source, Clock clock)
    : tiles_(tiles), source_(source), clock_(std::move(clock))
{
}

QDateTime TerrainLoader::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

void TerrainLoader::request(double latA, double lonA, double latB, double lonB)
{
    const TileKey a = TerrainTiles::tileOf(latA, lonA);
    const TileKey b = TerrainTiles::tileOf(latB, lonB);
    load(a);
    if (b != a) load(b);
}

void TerrainLoader::load(TileKey key)
{
    if (tiles_.contains(key) || pending_.contains(key)) return;
    if (const auto failed = failedAt_.find(key); failed != failedAt_.end()
        && failed->second.msecsTo(now()) < retryAfterMs)
        return;
    // Marked before the fetch because the source may answer within the call; the callback's erase
    // would then run first and leave the key pending for good.
    pending_.insert(key);
    std::weak_ptr<bool> alive = alive_;
    source_.fetch(TerrainTiles::zoom, key.column, key.row,
                  [this, alive, key](std::optional<QByteArray> bytes) {
                      // The token dies with the loader, so a late answer returns here before it
                      // touches any member. Nothing that uses this may come before the check.
                      if (alive.expired()) return;
                      pending_.erase(key);
                      // A tile that does not decode counts as a failed fetch.
                      if (bytes && tiles_.put(key.column, key.row, *bytes))
                          failedAt_.erase(key);
                      else
                          failedAt_[key] = now();
                  });
}
