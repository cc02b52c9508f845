/*
 * Checks terrain heights from the tile grid up to the loader that fills the cache. `TerrainTiles`
 * maps coordinates to zoom 10 tiles, decodes PNG bytes and interpolates heights; `TerrainLoader`
 * asks a tile source for what the cache lacks and stores the answers. The loader tests use a
 * hand-driven source and a settable clock, so nothing waits on a network or on real time.
 */
#include "flight/terrain_height.h"

#include "support/flight_track_fixture.h"

#include <gtest/gtest.h>

#include <map>

using FlightFixture::terrariumPng;

namespace {

QByteArray flatTile(double metres, int size = 4)
{
    return terrariumPng(size, size, [=](int, int) { return metres; });
}

// Serves tiles by hand so a test decides when and how each fetch ends.
class ManualTileSource : public TerrainTileSource
{
public:
    void fetch(int zoom, int column, int row, Done done) override
    {
        requests.push_back({column, row});
        EXPECT_EQ(zoom, 10);
        pending[{column, row}] = std::move(done);
    }
    void answer(TileKey key, std::optional<QByteArray> bytes)
    {
        // The callback is taken out of `pending` before it runs, so a fetch of the same tile
        // started from inside it would keep its new entry. `at` throws for a tile that isn't
        // pending.
        auto done = std::move(pending.at(key));
        pending.erase(key);
        done(std::move(bytes));
    }
    std::vector<TileKey> requests;
    std::map<TileKey, Done> pending;
};

} // namespace

TEST(TerrainTilesTest, TileOfClampsToTheGrid)
{
    // Zoom 10 has 1024 columns and rows, numbered 0 to 1023, so 0/0 falls at 512/512. Longitude
    // 180 works out as column 1024, and 89° lies beyond the latitudes that Web Mercator tiles
    // cover; both need the clamp.
    EXPECT_EQ(TerrainTiles::tileOf(0, 0), (TileKey{512, 512}));
    EXPECT_EQ(TerrainTiles::tileOf(89, 0).row, 0);
    EXPECT_EQ(TerrainTiles::tileOf(-89, 0).row, 1023);
    EXPECT_EQ(TerrainTiles::tileOf(0, 180).column, 1023);
    EXPECT_EQ(TerrainTiles::tileOf(0, -180).column, 0);
    // Bolzano lies in tile 544/362 of zoom 10.
    EXPECT_EQ(TerrainTiles::tileOf(46.4983, 11.3548), (TileKey{544, 362}));
}

TEST(TerrainTilesTest, DecodesTerrariumHeights)
{
    TerrainTiles tiles;
    const TileKey key = TerrainTiles::tileOf(46.5, 11.35);
    ASSERT_TRUE(tiles.put(key.column, key.row, flatTile(1234.5)));
    const auto metres = tiles.metresAt(46.5, 11.35);
    ASSERT_TRUE(metres);
    // Terrarium pixels store heights in steps of 1/256 m, which sets the tolerance.
    EXPECT_NEAR(*metres, 1234.5, 1.0 / 256);
    EXPECT_FALSE(tiles.metresAt(0, 0));

    // Storing the same tile again replaces its heights; a height below sea level must keep its
    // sign.
    ASSERT_TRUE(tiles.put(key.column, key.row, flatTile(-20)));
    EXPECT_NEAR(*tiles.metresAt(46.5, 11.35), -20, 1.0 / 256);
}

TEST(TerrainTilesTest, InterpolatesBilinearlyAndClampsAtTheEdges)
{
    // Heights rise 10 m per pixel to the east and 1 m per pixel to the south.
    TerrainTiles tiles;
    ASSERT_TRUE(tiles.put(512, 511, terrariumPng(4, 4, [](int x, int y) { return 10.0 * x + y; })));
    // `lonAt` and `latAt` turn a fraction of tile 512/511 into degrees, the inverse of the tile
    // mapping. Pixel centres sit at half pixels, so a fraction f is pixel position 4f - 0.5: 0.5
    // gives 1.5 and a height of 15 + 1.5 = 16.5, and 0.4375 gives 1.25.
    const auto lonAt = [](double fraction) { return (512 + fraction) / 1024 * 360 - 180; };
    const auto latAt = [](double fraction) {
        return std::atan(std::sinh(std::numbers::pi * (1 - 2 * (511 + fraction) / 1024))) * 180
            / std::numbers::pi;
    };
    // The tile's centre lies halfway between pixels 1 and 2 both ways.
    EXPECT_NEAR(*tiles.metresAt(latAt(0.5), lonAt(0.5)), 16.5, 1e-3);
    // A quarter of a pixel east of pixel 1's centre.
    EXPECT_NEAR(*tiles.metresAt(latAt(0.5), lonAt(0.4375)), 10 * 1.25 + 1.5, 1e-3);
    // Beyond the outer pixel centres the edge pixels hold.
    EXPECT_NEAR(*tiles.metresAt(latAt(0.01), lonAt(0.01)), 0, 1e-3);
    // Position 3.46 is past the last pixel centre and clamps to 3, hence 30 + 3.
    EXPECT_NEAR(*tiles.metresAt(latAt(0.99), lonAt(0.99)), 33, 1e-3);
}

TEST(TerrainTilesTest, RejectsBytesThatAreNoPng)
{
    TerrainTiles tiles;
    EXPECT_FALSE(tiles.put(1, 1, {}));
    EXPECT_FALSE(tiles.put(1, 1, "not a png at all"));
    QByteArray truncated = flatTile(100);
    // 30 bytes keep the PNG signature but cut the header chunk short, so checking the signature
    // alone wouldn't catch this.
    truncated.truncate(30);
    EXPECT_FALSE(tiles.put(1, 1, truncated));
    EXPECT_EQ(tiles.size(), 0u);
}

TEST(TerrainTilesTest, KeepsTheEightNewestTiles)
{
    TerrainTiles tiles;
    const QByteArray png = flatTile(100, 2);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(tiles.put(i, 0, png));
    // Storing a cached tile again moves it to the newest place and evicts nothing.
    ASSERT_TRUE(tiles.put(0, 0, png));
    EXPECT_EQ(tiles.size(), 8u);
    // Tile 1 is now the oldest because tile 0 was renewed, so the ninth tile pushes out 1 and not
    // 0.
    ASSERT_TRUE(tiles.put(8, 0, png));
    EXPECT_EQ(tiles.size(), 8u);
    EXPECT_FALSE(tiles.contains({1, 0}));
    EXPECT_TRUE(tiles.contains({0, 0}));
    EXPECT_TRUE(tiles.contains({8, 0}));
}

TEST(TerrainLoaderTest, FetchesEachMissingTileOnceAndRetriesFailuresAfterAMinute)
{
    TerrainTiles tiles;
    ManualTileSource source;
    QDateTime now = FlightFixture::utc("2024-05-01T10:00:00Z");
    TerrainLoader loader(tiles, source, [&] { return now; });

    const TileKey here = TerrainTiles::tileOf(46.5, 11.35);
    const TileKey there = TerrainTiles::tileOf(46.5, 12.0);
    // The two points lie in columns 544 and 546. Two requests show that the loader fetches the
    // tiles of the end points and not the one between them.
    loader.request(46.5, 11.35, 46.5, 12.0);
    loader.request(46.5, 11.35, 46.5, 11.35); // both already on the way
    ASSERT_EQ(source.requests.size(), 2u);

    source.answer(here, flatTile(800));
    // Bytes that can't be decoded count as a failed fetch and start the minute's wait, though the
    // source did answer.
    source.answer(there, QByteArray("broken"));
    EXPECT_TRUE(tiles.contains(here));
    EXPECT_FALSE(tiles.contains(there));

    now = now.addSecs(59);
    loader.request(46.5, 12.0, 46.5, 11.35);
    EXPECT_EQ(source.requests.size(), 2u);
    now = now.addSecs(1);
    // Exactly 60 s after the failure the tile is due again. The other end is cached by now, so
    // just one request is added.
    loader.request(46.5, 12.0, 46.5, 11.35);
    ASSERT_EQ(source.requests.size(), 3u);
    EXPECT_EQ(source.requests.back(), there);
    source.answer(there, std::nullopt);
    EXPECT_FALSE(loader.fetching(there));
}

TEST(TerrainLoaderTest, AnswersAfterTheLoaderIsGoneAreIgnored)
{
    TerrainTiles tiles;
    ManualTileSource source;
    {
        TerrainLoader loader(tiles, source);
        loader.request(46.5, 11.35, 46.5, 11.35);
    }
    // The source still holds the callback of the destroyed loader. The bytes are a valid tile, so
    // an empty cache shows that the callback noticed the loader's end and didn't store them.
    source.answer(TerrainTiles::tileOf(46.5, 11.35), flatTile(800));
    EXPECT_EQ(tiles.size(), 0u);
}
