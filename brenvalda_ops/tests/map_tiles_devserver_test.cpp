// The base map of a first run: tiles drawn by the stand-in server from its shipped open data,
// fetched over real HTTP with the sign-in, kept in the device's offline cache and drawn from
// there once the server is gone.
#include "devserver_support.h"
#include "services/offline_cache.h"
#include "ui/widgets/map_tiles.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace ServiceTest;

TEST_F(DevServerTest, MapTilesComeFromTheServerAndStayOnTheDevice)
{
    auto a = signedInDevice("anna");
    auto dir = makeTestDir();
    OfflineCache cache(dir->filePath(QStringLiteral("offline")), &clock);
    const MapCamera rome{{41.9, 12.5}, 8};
    const QSizeF view(512, 384);
    {
        MapTileLayer layer(ServerTiles::fetch(a->session.client(), cache));
        auto done = finish(layer.load(rome, view));
        ASSERT_TRUE(done->done);
        const QList<TileId> tiles = layer.tilesFor(rome, view, 8, 0);
        ASSERT_FALSE(tiles.isEmpty());
        for (const TileId& t : tiles) ASSERT_NE(layer.image(t), nullptr) << t.z << "/" << t.x << "/" << t.y;
        // Rome is on land, west of it the Tyrrhenian Sea.
        QImage frame(view.toSize(), QImage::Format_RGB32);
        QPainter p(&frame);
        layer.paint(p, rome, view);
        p.end();
        const QRgb land = frame.pixel(256, 192);
        const QRgb sea = frame.pixel(MapProjection::toScreen(rome, view, {41.5, 11.6}).toPoint());
        EXPECT_LT(qBlue(land), qRed(land) + 5);
        EXPECT_GT(qBlue(sea), qRed(sea) + 20);
    }
    // Without the server the same tiles come from the device.
    server->stop();
    MapTileLayer offline(ServerTiles::fetch(a->session.client(), cache));
    auto again = finish(offline.load(rome, view));
    ASSERT_TRUE(again->done);
    for (const TileId& t : offline.tilesFor(rome, view, 8, 0)) EXPECT_NE(offline.image(t), nullptr);
}
