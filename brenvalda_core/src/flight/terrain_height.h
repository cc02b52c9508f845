#pragma once

// Terrain heights from elevation tiles of zoom 10 in the Terrarium PNG encoding, and the loader
// that keeps the small tile cache filled from wherever tiles come from.

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <utility>
#include <vector>

struct TileKey
{
    int column = 0;
    int row = 0;
    friend auto operator<=>(const TileKey&, const TileKey&) = default;
};

// Holds the few most recently stored tiles; older ones are dropped, so memory stays small
// however long a flight runs.
class TerrainTiles
{
public:
    static constexpr int zoom = 10;
    static constexpr int gridSize = 1 << zoom;
    static constexpr std::size_t capacity = 8;

    static TileKey tileOf(double lat, double lon);

    // Terrain height in metres, bilinear between pixels; nullopt when the tile is not cached.
    std::optional<double> metresAt(double lat, double lon) const;

    // Decodes a PNG tile and stores it as the newest; false for empty bytes or no PNG.
    bool put(int column, int row, const QByteArray& bytes);

    bool contains(TileKey key) const;
    std::size_t size() const { return tiles_.size(); }

private:
    struct Tile
    {
        TileKey key;
        int width = 0;
        int height = 0;
        std::vector<float> metres; // row by row from the top
    };

    const Tile* find(TileKey key) const;

    std::list<Tile> tiles_; // oldest first
};

// Where the PNG of one elevation tile comes from (offline map packs, the company server).
// The answer may arrive later; nullopt reports a failed fetch.
class TerrainTileSource
{
public:
    using Done = std::function<void(std::optional<QByteArray>)>;
    virtual ~TerrainTileSource() = default;
    virtual void fetch(int zoom, int column, int row, Done done) = 0;
};

// Answers the detector's terrain load request: fetches each missing tile once at a time and
// tries a failed one again only after a minute.
class TerrainLoader
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr qint64 retryAfterMs = 60'000;

    TerrainLoader(TerrainTiles& tiles, TerrainTileSource& source, Clock clock = {});

    // Starts fetches for the tiles under the given positions that are neither cached nor on
    // the way; returns at once.
    void request(double latA, double lonA, double latB, double lonB);

    bool fetching(TileKey key) const { return pending_.contains(key); }
    bool fetchingAny() const { return !pending_.empty(); }

private:
    void load(TileKey key);
    QDateTime now() const;

    TerrainTiles& tiles_;
    TerrainTileSource& source_;
    Clock clock_;
    std::set<TileKey> pending_;
    std::map<TileKey, QDateTime> failedAt_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
