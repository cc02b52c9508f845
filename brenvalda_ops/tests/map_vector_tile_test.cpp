// The offline vector map: tiles built here are decoded and painted with a style, and the
// polygon fill and the line land on the expected pixels; filters and zoom stops decide what is
// drawn and how wide; the woods overlay, the shipped styles, the tile source (packs, server
// batch, gzip) and the tile file cache with its size limit and life.
#include "map_vector_tile_builder.h"
#include "service_test_support.h"
#include "store_test_support.h"
#include "ui/map/map_pack_layers.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

using ServiceTest::finish;

namespace {

QPoint mvtPt(int x, int y) { return QPoint(x, y); }

// Goes round from (x0, y0) along the top edge first and ends on the starting point. The builder
// encodes four points and a close command for it, and a decoder has to add the fifth again.
std::vector<QPoint> mvtSquare(int x0, int y0, int x1, int y1)
{
    return {mvtPt(x0, y0), mvtPt(x1, y0), mvtPt(x1, y1), mvtPt(x0, y1), mvtPt(x0, y0)};
}

// A forest square at pixels 64…128, a farmland square at the top right, a road along the
// middle of pixel row 192 and a town label; extent 4096 on 256 pixels is 16 units a pixel.
QByteArray mvtSampleTile()
{
    // Tests rely on the order here: forest is landuse feature 0 and farmland feature 1. In pixels
    // the farmland spans 187.5 to 225 across and 31.25 to 62.5 down, and the road's centre line is
    // at 3080 / 16 = 192.5, the middle of row 192.
    return mvtTestTile({
        {"landuse",
         {{3, {{"kind", "forest"}}, {mvtSquare(1024, 1024, 2048, 2048)}},
          {3, {{"kind", "farmland"}}, {mvtSquare(3000, 500, 3600, 1000)}}}},
        {"roads", {{2, {{"kind", "highway"}, {"ref", "A1"}}, {{mvtPt(0, 3080), mvtPt(4096, 3080)}}}}},
        {"places", {{1, {{"name", "Bra"}}, {{mvtPt(3200, 3600)}}}}},
    });
}

// The line width is a QVariant so that a test can pass a plain number or a map of zoom stops. The
// layers paint in list order, and the zoom test picks the road layer by its index 2, so a layer
// put in before it would shift that.
QVariantMap mvtSampleStyle(const QVariant& lineWidth)
{
    // The farmland is left to the background by the filter, while both line layers draw the same
    // road, the blue one from zoom 12 on and over the red one.
    return QVariantMap{
        {"version", 8},
        {"sources", QVariantMap{{"protomaps", QVariantMap{{"type", "vector"}}}}},
        {"layers",
         QVariantList{
             QVariantMap{{"id", "bg"}, {"type", "background"}, {"paint", QVariantMap{{"background-color", "#ffffff"}}}},
             QVariantMap{{"id", "forest"}, {"type", "fill"}, {"source", "protomaps"}, {"source-layer", "landuse"},
                         {"filter", QVariantList{"==", "kind", "forest"}},
                         {"paint", QVariantMap{{"fill-color", "#00ff00"}}}},
             QVariantMap{{"id", "roads"}, {"type", "line"}, {"source", "protomaps"}, {"source-layer", "roads"},
                         {"paint", QVariantMap{{"line-color", "rgba(255, 0, 0, 1)"}, {"line-width", lineWidth}}}},
             QVariantMap{{"id", "late"}, {"type", "line"}, {"source", "protomaps"}, {"source-layer", "roads"}, {"minzoom", 12},
                         {"paint", QVariantMap{{"line-color", "#0000ff"}, {"line-width", 1}}}},
         }}};
}

// Paints one tile on a 256 pixel square, so 16 tile units make a pixel at extent 4096. The tile is
// handed over by address under the source name that the styles use. The image format matters to
// callers: it decides which way halos are drawn.
QImage mvtRender(const VectorStyle& style, const VectorTile& tile, double zoom, QColor clear = Qt::transparent,
                 QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(256, 256, format);
    // A new QImage holds undefined pixels, so it is filled before anything is painted or compared.
    image.fill(clear);
    QPainter painter(&image);
    VectorRenderer::paint(painter, QRectF(0, 0, 256, 256), style, {{QStringLiteral("protomaps"), &tile}}, zoom);
    painter.end();
    return image;
}

// Compresses in a single call: the buffer is at least as large as deflateBound asks for, so
// Z_FINISH can complete without a loop.
QByteArray mvtGzip(const QByteArray& plain)
{
    z_stream s{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own,
    // which gives the output the signature that unpacking looks for.
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(plain.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    s.avail_in = uInt(plain.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    // The buffer was sized for the worst case and is cut to the bytes really written; the count is
    // read while the stream is still open.
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// Builds a server record: a signed length of four bytes, highest byte first, then the body. The
// length is not checked against the body, so that tests can announce more or fewer bytes than
// follow.
QByteArray mvtRecord(qint32 length, const QByteArray& body = {})
{
    QByteArray out(4, '\0');
    qToBigEndian(length, out.data());
    return out + body;
}

} // namespace

TEST(MapVectorTile, DecodesLayersPropertiesAndGeometry)
{
    const VectorTile tile = VectorTiles::decode(mvtSampleTile());
    ASSERT_EQ(tile.layers.size(), 3);
    const VectorLayer* landuse = tile.layer(QStringLiteral("landuse"));
    ASSERT_NE(landuse, nullptr);
    EXPECT_EQ(landuse->extent, 4096);
    ASSERT_EQ(landuse->features.size(), 2);
    const VectorFeature& forest = landuse->features[0];
    EXPECT_EQ(forest.type, VectorGeometry::polygon);
    EXPECT_EQ(forest.properties.value(QStringLiteral("kind")).toString(), QStringLiteral("forest"));
    ASSERT_EQ(forest.parts.size(), 1);
    // Four points were encoded for this ring; the fifth comes from the close command.
    EXPECT_EQ(forest.parts[0].size(), 5) << "the closed ring ends where it began";
    EXPECT_EQ(forest.parts[0][2], QPointF(2048, 2048));
    // From x 2048 back to 1024 the step is -1024, which travels as 2047; a decoder that left out
    // the unfolding would land far to the right.
    EXPECT_EQ(forest.parts[0][3], QPointF(1024, 2048)) << "steps back are negative deltas";
    EXPECT_EQ(forest.parts[0].last(), forest.parts[0].first());
    const VectorFeature& road = tile.layer(QStringLiteral("roads"))->features[0];
    EXPECT_EQ(road.type, VectorGeometry::line);
    // The whole list is compared, so a surplus point would fail as well as a wrong one.
    EXPECT_EQ(road.parts[0], (QList<QPointF>{{0, 3080}, {4096, 3080}}));
    EXPECT_EQ(road.properties.value(QStringLiteral("kind")), QVariant(QStringLiteral("highway")));
    EXPECT_EQ(road.properties.value(QStringLiteral("ref")), QVariant(QStringLiteral("A1")));
    EXPECT_FALSE(road.properties.contains(QStringLiteral("name")));
    EXPECT_EQ(road.properties.size(), 2);
    EXPECT_EQ(tile.layer(QStringLiteral("places"))->features[0].parts[0][0], QPointF(3200, 3600));
    // A layer that the tile lacks gives a null pointer, hence the pointer checks before a layer is
    // used elsewhere.
    EXPECT_EQ(tile.layer(QStringLiteral("water")), nullptr);

    EXPECT_TRUE(VectorTiles::decode({}).layers.isEmpty()) << "empty bytes are an empty tile";
    EXPECT_THROW(VectorTiles::decode(QByteArray("\x1a\x7f\x0a\x02", 4)), VectorTileError) << "a layer longer than the bytes";
    QByteArray cut = mvtSampleTile();
    // The cut takes the end off the last layer, places, whose announced length then runs past the
    // bytes that are left.
    cut.chop(7);
    EXPECT_THROW(VectorTiles::decode(cut), VectorTileError);
}

TEST(MapVectorTile, ATileIsDecodedOfTheLayersItsStyleDrawsOnly)
{
    QVariantMap document = mvtSampleStyle(4);
    QVariantList layers = document.value(QStringLiteral("layers")).toList();
    // Both added layers name source layers that nothing else in the style uses, so their presence
    // in the set depends on them alone: one is hidden at any zoom, the other stops counting at
    // zoom 12.
    layers.append(QVariantMap{{"id", "names"}, {"type", "symbol"}, {"source", "protomaps"}, {"source-layer", "places"},
                              {"layout", QVariantMap{{"visibility", "none"}}}});
    layers.append(QVariantMap{{"id", "woods-early"}, {"type", "fill"}, {"source", "protomaps"}, {"source-layer", "woods"},
                              {"maxzoom", 12}});
    document.insert(QStringLiteral("layers"), layers);
    const VectorStyle style = VectorStyle::read(document);
    using Names = QSet<QString>;
    // The blue road layer is not yet drawn at zoom 11, but roads is in the set through the red
    // one. The set is therefore the same on both sides of zoom 12 except for woods.
    EXPECT_EQ(style.sourceLayersAt(11), (Names{"landuse", "roads", "woods"})) << "no background, no hidden layer";
    EXPECT_EQ(style.sourceLayersAt(12), (Names{"landuse", "roads"})) << "a layer ends before its maximum zoom";

    const VectorTile whole = VectorTiles::decode(mvtSampleTile());
    // The second argument names the layers to decode. Places is asked for here although the style
    // hides it, which shows that the decoder goes by the names alone.
    const VectorTile some = VectorTiles::decode(mvtSampleTile(), {"landuse", "places"});
    ASSERT_EQ(some.layers.size(), 2);
    EXPECT_EQ(some.layer(QStringLiteral("roads")), nullptr);
    ASSERT_NE(some.layer(QStringLiteral("landuse")), nullptr);
    EXPECT_EQ(some.layer(QStringLiteral("landuse"))->features.size(), 2);
    // The second feature is compared with the one from the full decode, so leaving out a layer
    // must not disturb the geometry of those kept.
    EXPECT_EQ(some.layer(QStringLiteral("landuse"))->features[1].parts, whole.layer(QStringLiteral("landuse"))->features[1].parts);

    // Layer "b" ends inside a number: decoding it fails the tile, skipping it does not.
    const QByteArray broken = mvtSampleTile() + QByteArray::fromHex("1a040a016218");
    EXPECT_THROW(VectorTiles::decode(broken), VectorTileError);
    EXPECT_EQ(VectorTiles::decode(broken, {"roads"}).layers.size(), 1);
    // Zoom 11 and the sample style ask for landuse and roads only, so the broken layer has to be
    // passed over on the way to the picture too, not just when a caller names the layers.
    const QImage drawn = MapPackLayers::renderTile(VectorStyle::read(mvtSampleStyle(4)), broken, 11);
    EXPECT_EQ(drawn.pixelColor(96, 96), QColor(0, 255, 0)) << "the tile is drawn without the layer no style layer draws";

    // The name is found after the features, and the last of two names counts, as decoding reads it.
    const QByteArray nameLast = QByteArray::fromHex("1a0812002880200a0161");
    ASSERT_EQ(VectorTiles::decode(nameLast, {"a"}).layers.size(), 1);
    EXPECT_EQ(VectorTiles::decode(nameLast, {"a"}).layers[0].features.size(), 1);
    const QByteArray twoNames = QByteArray::fromHex("1a0b0a01611200288020" "0a0162");
    // The earlier name must not be enough to select the layer, or it would be decoded for a style
    // that asks for another one.
    EXPECT_TRUE(VectorTiles::decode(twoNames, {"a"}).layers.isEmpty());
    ASSERT_EQ(VectorTiles::decode(twoNames, {"b"}).layers.size(), 1);
    EXPECT_EQ(VectorTiles::decode(twoNames, {"b"}).layers[0].name, QStringLiteral("b"));
}

TEST(MapVectorTile, FillsAndLinesLandOnTheirPixels)
{
    const VectorTile tile = VectorTiles::decode(mvtSampleTile());
    // Zoom 11 keeps out the blue line layer, which starts at 12 and would cover the middle of the
    // road.
    const QImage image = mvtRender(VectorStyle::read(mvtSampleStyle(4)), tile, 11);
    EXPECT_EQ(image.pixelColor(96, 96), QColor(0, 255, 0)) << "inside the forest";
    EXPECT_EQ(image.pixelColor(70, 70), QColor(0, 255, 0));
    // The forest's edges are at 1024 / 16 = 64 and 2048 / 16 = 128. The samples stay four pixels
    // or so away from them, so smoothing at an edge cannot change the result.
    EXPECT_EQ(image.pixelColor(60, 96), QColor(255, 255, 255)) << "left of the forest";
    EXPECT_EQ(image.pixelColor(132, 96), QColor(255, 255, 255)) << "right of the forest";
    EXPECT_EQ(image.pixelColor(206, 47), QColor(255, 255, 255)) << "farmland is filtered out";
    // Four pixels around 192.5 reach from 190.5 to 194.5. Rows 191 and 192 are covered in full;
    // rows 190 and 194 are covered by half and are not sampled.
    EXPECT_EQ(image.pixelColor(50, 192), QColor(255, 0, 0)) << "on the road";
    EXPECT_EQ(image.pixelColor(200, 191), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(50, 198), QColor(255, 255, 255)) << "4 px wide: 2 each side";
    EXPECT_EQ(image.pixelColor(50, 188), QColor(255, 255, 255));
}

// Opaque lines go straight into the image a tile is painted into: where the painter is shifted
// by whole pixels they land shifted alike, and stay within the tile's square.
TEST(MapVectorTile, LinesPaintedIntoAShiftedImageStayInTheTilesSquare)
{
    const VectorTile tile = VectorTiles::decode(mvtSampleTile());
    const VectorStyle style = VectorStyle::read(mvtSampleStyle(4));
    // The second shift is no whole number of pixels, so the lines cannot simply be moved by a
    // pixel count; the same expectations have to hold for it.
    for (const QPointF shift : {QPointF(20, 30), QPointF(20.5, 30)}) {
        SCOPED_TRACE(shift.x());
        // The image is larger than the shifted tile, which leaves pixels on all sides where
        // anything painted outside the square would show.
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(shift);
        VectorRenderer::paint(painter, QRectF(0, 0, 256, 256), style, {{QStringLiteral("protomaps"), &tile}}, 11);
        painter.end();
        // The road's centre moves from 192.5 to 222.5 with the shift of 30 rows.
        EXPECT_EQ(image.pixelColor(80, 222), QColor(255, 0, 0)) << "on the road";
        EXPECT_EQ(image.pixelColor(80, 192), QColor(255, 255, 255)) << "where the road would be unshifted";
        EXPECT_EQ(image.pixelColor(80, 228), QColor(255, 255, 255)) << "the background beside the road";
        EXPECT_EQ(image.pixelColor(19, 222).alpha(), 0) << "left of the tile";
        // The square ends at x 276 or 276.5 depending on the shift. Column 276 is partly covered
        // in the second case, so 277 is the first column that must be clear in both.
        EXPECT_EQ(image.pixelColor(277, 222).alpha(), 0) << "right of the tile: the road's square end is cut";
    }
    QImage untouched(300, 300, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::transparent);
    // QImage copies share their pixels until one is painted on, so this one keeps the cleared
    // state.
    const QImage before = untouched;
    QPainter painter(&untouched);
    // With a width and height of 0 the scale from tile units to pixels is 0 as well; not even the
    // background may leave a mark.
    VectorRenderer::paint(painter, QRectF(20, 30, 0, 0), style, {{QStringLiteral("protomaps"), &tile}}, 11);
    painter.end();
    EXPECT_EQ(untouched, before) << "a tile's square of no size draws nothing";
}

// Each feature is drawn for itself: areas of one layer that overlap are both filled (one
// even-odd path of the whole layer left their overlap empty), a sharp bend of a wide road
// leaves no notch at its corner, and a translucent line blends once along its whole length.
TEST(MapVectorTile, EachFeatureIsDrawnWhole)
{
    // In pixels the two squares span 32 to 96 and 64 to 128, so they share 64 to 96. The minor
    // road runs right along y 187.5, turns round and comes back up along x 62.5, where it crosses
    // its own beginning.
    const QByteArray bytes = mvtTestTile({
        {"landuse",
         {{3, {{"kind", "forest"}}, {mvtSquare(512, 512, 1536, 1536)}}, {3, {{"kind", "forest"}}, {mvtSquare(1024, 1024, 2048, 2048)}}}},
        {"roads",
         {{2, {{"kind", "major"}}, {{mvtPt(2400, 400), mvtPt(3600, 1000), mvtPt(2400, 1600)}}},
          {2, {{"kind", "minor"}}, {{mvtPt(400, 3000), mvtPt(1600, 3000), mvtPt(1600, 3600), mvtPt(1000, 3600), mvtPt(1000, 2600)}}}}},
    });
    const QVariantMap style{
        {"version", 8},
        {"sources", QVariantMap{{"protomaps", QVariantMap{{"type", "vector"}}}}},
        {"layers",
         QVariantList{
             QVariantMap{{"id", "bg"}, {"type", "background"}, {"paint", QVariantMap{{"background-color", "#ffffff"}}}},
             QVariantMap{{"id", "forest"}, {"type", "fill"}, {"source", "protomaps"}, {"source-layer", "landuse"},
                         {"paint", QVariantMap{{"fill-color", "#00ff00"}}}},
             QVariantMap{{"id", "major"}, {"type", "line"}, {"source", "protomaps"}, {"source-layer", "roads"},
                         {"filter", QVariantList{"==", "kind", "major"}},
                         {"paint", QVariantMap{{"line-color", "#ff0000"}, {"line-width", 8}}}},
             QVariantMap{{"id", "minor"}, {"type", "line"}, {"source", "protomaps"}, {"source-layer", "roads"},
                         {"filter", QVariantList{"==", "kind", "minor"}},
                         {"paint", QVariantMap{{"line-color", "#0000ff"}, {"line-width", 4}, {"line-opacity", 0.5}}}},
         }}};
    const QImage image = mvtRender(VectorStyle::read(style), VectorTiles::decode(bytes), 14);
    EXPECT_EQ(image.pixelColor(48, 48), QColor(0, 255, 0)) << "the first area alone";
    // Under the even-odd rule a point inside two outlines of one path counts as outside, so this
    // pixel would be white if the squares were joined into one path.
    EXPECT_EQ(image.pixelColor(80, 80), QColor(0, 255, 0)) << "where the two areas overlap";
    EXPECT_EQ(image.pixelColor(112, 112), QColor(0, 255, 0)) << "the second area alone";
    // The bend of the 8 px road at (225, 62.5): its outer side is covered up to the half width.
    EXPECT_EQ(image.pixelColor(227, 62), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(200, 62), QColor(255, 255, 255)) << "inside the bend";
    // The translucent road crosses itself at (62.5, 187.5): one blend there as elsewhere.
    const QColor once = image.pixelColor(80, 187), crossing = image.pixelColor(62, 187);
    // Half blue over white leaves blue at 255 and brings red to about 127. A second blend at the
    // crossing would bring red down to about 64, which the comparison with the crossing pixel
    // would catch.
    EXPECT_NEAR(once.blue(), 255, 2);
    EXPECT_NEAR(once.red(), 127, 3);
    EXPECT_EQ(crossing, once);
}

namespace {

// Black labels of the places' names on a white halo over a red ground.
VectorStyle mvtLabelStyle()
{
    // The three colours can be told apart by single channels: only the text is low in red, and
    // only the halo is high in green. The style gives a halo colour but no width, so the tests
    // rest on the renderer drawing a halo from the colour alone.
    return VectorStyle::read(QVariantMap{
        {"version", 8},
        {"sources", QVariantMap{{"protomaps", QVariantMap{{"type", "vector"}}}}},
        {"layers",
         QVariantList{
             QVariantMap{{"id", "bg"}, {"type", "background"}, {"paint", QVariantMap{{"background-color", "#ff0000"}}}},
             QVariantMap{{"id", "places"}, {"type", "symbol"}, {"source", "protomaps"}, {"source-layer", "places"},
                         {"layout", QVariantMap{{"text-field", "{name}"}, {"text-size", 20}}},
                         {"paint", QVariantMap{{"text-color", "#000000"}, {"text-halo-color", "#ffffff"}}}},
         }}});
}

} // namespace

TEST(MapVectorTile, LabelsStandOnAHalo)
{
    // The point falls on pixel (128, 128), the middle of the window of 80 by 40 pixels that is
    // searched below.
    const QByteArray bytes = mvtTestTile({{"places", {{1, {{"name", "WWWW"}}, {{mvtPt(2048, 2048)}}}}}});
    const QImage image = mvtRender(mvtLabelStyle(), VectorTiles::decode(bytes), 14);
    // Glyph shapes depend on the fonts of the machine, so pixels are counted within generous
    // limits and not compared one by one. Smoothed pixels between two colours fall into neither
    // count.
    int text = 0, halo = 0;
    for (int y = 108; y < 148; ++y)
        for (int x = 88; x < 168; ++x) {
            const QColor c = image.pixelColor(x, y);
            text += c.red() < 60 && c.green() < 60;
            halo += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    EXPECT_GT(text, 20) << "the text at the point";
    EXPECT_GT(halo, 20) << "the halo around it";
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0)) << "nothing far from it";
}

// Into an image of its own the halo is the glyphs grown by a pixel, as the text drawn a pixel
// out each way (how it is drawn elsewhere) looks; either way every halo lies under every text.
TEST(MapVectorTile, HalosLookTheSameEitherWayAndLieUnderEveryText)
{
    const VectorStyle style = mvtLabelStyle();
    const MvtTestFeature first{1, {{"name", "WWWW"}}, {{mvtPt(2048, 2048)}}};
    // Over the first one's right half, a little lower.
    const MvtTestFeature second{1, {{"name", "WWWW"}}, {{mvtPt(2048 + 480, 2048 + 112)}}};
    // The moved label lies 480 / 16 = 30 pixels to the right and 112 / 16 = 7 down, close enough
    // that its halo meets the first label's letters.
    const VectorTile alone = VectorTiles::decode(mvtTestTile({{"places", {first}}}));
    const VectorTile both = VectorTiles::decode(mvtTestTile({{"places", {first, second}}}));
    const auto render = [&](const VectorTile& tile, QImage::Format format) {
        // The format given to mvtRender selects the way of drawing; converting afterwards brings
        // both results to one format for the comparison.
        return mvtRender(style, tile, 14, Qt::transparent, format).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const auto dark = [](QRgb p) { return qAlpha(p) == 255 && qRed(p) < 60; };
    const auto light = [](QRgb p) { return qGreen(p) > 200; };
    // Premultiplied: grown into the tile's own pixels; not premultiplied: drawn eight times by Qt.
    const QImage grown = render(alone, QImage::Format_ARGB32_Premultiplied), eightfold = render(alone, QImage::Format_ARGB32);
    int haloGrown = 0, haloEightfold = 0, apart = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb g = grown.pixel(x, y), e = eightfold.pixel(x, y);
            haloGrown += light(g), haloEightfold += light(e);
            // Takes the channel that differs most. Small differences from smoothing are expected
            // between the two ways, so a pixel counts only from a difference above 96.
            apart += std::max({std::abs(qRed(g) - qRed(e)), std::abs(qGreen(g) - qGreen(e)), std::abs(qBlue(g) - qBlue(e))}) > 96;
        }
    EXPECT_GT(haloEightfold, 100);
    // The limits scale with the size of the label: at 200 halo pixels the counts may differ by 20,
    // and fewer than 10 pixels may be far apart.
    EXPECT_NEAR(haloGrown, haloEightfold, haloEightfold / 10) << "as much halo either way";
    EXPECT_LT(apart, haloEightfold / 20) << "next to no pixel far apart";
    // A label cut by the tile's left and top edges: glyphs just outside the square still give
    // their halo inside it.
    const VectorTile cut = VectorTiles::decode(mvtTestTile({{"places", {{1, {{"name", "WWWW"}}, {{mvtPt(0, 60)}}}}}}));
    const QImage cutGrown = render(cut, QImage::Format_ARGB32_Premultiplied), cutEightfold = render(cut, QImage::Format_ARGB32);
    int edgeApart = 0, edgeHalo = 0;
    // Walks the left column and the top row together. The corner pixel belongs to both and is
    // counted twice, so a difference there alone already passes the limit of one.
    for (int i = 0; i < 256; ++i)
        for (const QPoint p : {QPoint(0, i), QPoint(i, 0)}) {
            edgeHalo += light(cutEightfold.pixel(p));
            edgeApart += std::abs(qGreen(cutGrown.pixel(p)) - qGreen(cutEightfold.pixel(p))) > 32;
        }
    // Without this check the next one would also hold for a label that left no halo on the edges
    // at all.
    EXPECT_GT(edgeHalo, 4);
    EXPECT_LE(edgeApart, 1) << "the halo along the tile's edges";

    // The order of halos and texts must hold for both ways of drawing, so the same check runs once
    // for each format.
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        const QImage one = render(alone, format), two = render(both, format);
        int text = 0, covered = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (dark(one.pixel(x, y))) ++text, covered += !dark(two.pixel(x, y));
        EXPECT_GT(text, 50);
        EXPECT_EQ(covered, 0) << "the second label's halo covers none of the first one's text";
    }
}

TEST(MapVectorTile, ZoomStopsAndMinimumZoom)
{
    const VectorTile tile = VectorTiles::decode(mvtSampleTile());
    // Between the stops the width grows by 12 pixels over 4 zoom levels, 3 per level. No base is
    // given, which has to mean a straight line.
    const QVariantMap stops{{"stops", QVariantList{QVariantList{10, 2}, QVariantList{14, 14}}}};
    const VectorStyle style = VectorStyle::read(mvtSampleStyle(stops));
    const QImage at10 = mvtRender(style, tile, 10);
    const QImage at14 = mvtRender(style, tile, 14);
    // Two pixels around 192.5 cover 191.5 to 193.5, so row 196 is free; fourteen cover 185.5 to
    // 199.5 and take in row 197.
    EXPECT_EQ(at10.pixelColor(50, 196), QColor(255, 255, 255)) << "2 px at zoom 10";
    EXPECT_EQ(at14.pixelColor(50, 197), QColor(255, 0, 0)) << "14 px at zoom 14";
    // The blue line is one pixel wide and fills just row 192, which is why the red is sampled at
    // row 197 and the blue here.
    EXPECT_EQ(at14.pixelColor(50, 192), QColor(0, 0, 255)) << "from zoom 12 the late layer draws over it";
    EXPECT_EQ(at10.pixelColor(50, 192), QColor(255, 0, 0)) << "below zoom 12 it does not";

    struct Case {
        double zoom;
        double width;
    };
    // Index 2 is the red road layer in the order of mvtSampleStyle.
    const VectorStyleLayer& roads = style.layers[2];
    // Zooms 8 and 18 lie outside the stops and keep the width of the nearest one; zoom 12 is
    // halfway, 2 + 2 × 3 = 8.
    for (const Case& c : {Case{8, 2}, Case{10, 2}, Case{12, 8}, Case{14, 14}, Case{18, 14}})
        EXPECT_DOUBLE_EQ(roads.paint[QStringLiteral("line-width")].number(c.zoom, 0), c.width) << c.zoom;
    VectorStyleValue exponential;
    exponential.base = 2;
    exponential.stops = {{10, 0.0}, {12, 3.0}};
    // A third of the way from 0 to 3; a straight line would give 1.5 here, so the base is seen to
    // count.
    EXPECT_DOUBLE_EQ(exponential.number(11, 0), 1.0) << "(2^1 - 1) / (2^2 - 1) of the way";
}

TEST(MapVectorTile, Filters)
{
    // One feature serves all the cases. It has a text and a number but no name, so a filter on
    // name tests a missing property.
    VectorFeature f;
    f.type = VectorGeometry::polygon;
    f.properties.insert(QStringLiteral("kind"), QStringLiteral("wood"));
    f.properties.insert(QStringLiteral("rank"), 3.0);
    struct Case {
        const char* filter;
        bool matches;
    };
    // The rank cases fix that a number never equals its text, and the name case that comparing a
    // missing property does not match. $type looks at the geometry and not at the properties, and
    // the forms with get and literal must agree with the short ones.
    const std::vector<Case> cases{
        {R"(["==", "kind", "wood"])", true},
        {R"(["==", "kind", "forest"])", false},
        {R"(["!=", "kind", "forest"])", true},
        {R"(["in", "kind", "forest", "wood"])", true},
        {R"(["!in", "kind", "forest", "wood"])", false},
        {R"(["has", "kind"])", true},
        {R"(["!has", "name"])", true},
        {R"(["==", "$type", "Polygon"])", true},
        {R"(["==", "$type", "LineString"])", false},
        {R"(["all", ["==", "kind", "wood"], [">=", "rank", 3]])", true},
        {R"(["all", ["==", "kind", "wood"], ["<", "rank", 3]])", false},
        {R"(["any", ["==", "kind", "x"], [">", "rank", 2]])", true},
        {R"(["none", ["==", "kind", "wood"]])", false},
        {R"(["==", "rank", "3"])", false},
        {R"(["<", "name", 3])", false},
        {R"(["==", ["get", "kind"], "wood"])", true},
        {R"(["in", ["get", "kind"], ["literal", ["forest", "wood"]]])", true},
        {R"(["!", ["==", "kind", "wood"]])", false},
    };
    for (const Case& c : cases) {
        const QVariant filter = QJsonDocument::fromJson(c.filter).toVariant();
        EXPECT_EQ(VectorFilters::matches(filter, f), c.matches) << c.filter;
    }
}

TEST(MapVectorTile, StylesThatAreNotStylesAreRefused)
{
    // Refused for its version alone: the JSON is complete and the list of layers may be empty.
    EXPECT_THROW(VectorStyle::read(QByteArray("{\"version\": 7, \"layers\": []}")), VectorTileError);
    EXPECT_THROW(VectorStyle::read(QByteArray("{\"version\": 8,")), VectorTileError);
    // Version and JSON are in order here, so it is the incomplete layer that has to be refused.
    EXPECT_THROW(VectorStyle::read(QByteArray(R"({"version": 8, "layers": [{"type": "fill"}]})")), VectorTileError);
    for (bool night : {false, true}) {
        const VectorStyle style = OfflineVectorStyles::offlineTheme(night);
        // A shipped style with another source name would find no tile, as the name is what links a
        // layer to the tile passed in.
        EXPECT_EQ(style.sources, QStringList{QStringLiteral("protomaps")});
        EXPECT_GT(style.layers.size(), 5);
    }
}

TEST(MapVectorTile, WoodsOverlayPaintsForestsInTranslucentRed)
{
    const QVariantMap style = OfflineVectorStyles::woodsStyle();
    QStringList ids;
    for (const QVariant& l : style.value(QStringLiteral("layers")).toList()) ids << l.toMap().value(QStringLiteral("id")).toString();
    // Also fixes the drawing order: layers paint in list order, so the edges come after both areas
    // and lie on top.
    EXPECT_EQ(ids, (QStringList{"woods-landuse", "woods-natural", "woods-edge-landuse", "woods-edge-natural"}));

    const VectorTile tile = VectorTiles::decode(mvtSampleTile());
    // No clear colour is passed, so the image starts out transparent and the alpha measured below
    // is the overlay's own.
    const QImage image = mvtRender(OfflineVectorStyles::woodsTheme(), tile, 13);
    const QColor inside = image.pixelColor(96, 96);
    EXPECT_NEAR(inside.alphaF(), 0.28, 0.01);
    // pixelColor gives the colour before alpha is multiplied in. Multiplied by 0.28 red could
    // reach no more than 71, so values above 150 need the colour itself.
    EXPECT_GT(inside.red(), 150);
    EXPECT_LT(inside.green(), 40);
    EXPECT_EQ(image.pixelColor(206, 47).alpha(), 0) << "farmland stays clear";
    EXPECT_EQ(image.pixelColor(50, 192).alpha(), 0) << "roads are no woods";
}

TEST(MapVectorTile, UnpackAndBatchRecords)
{
    const QByteArray plain = mvtSampleTile();
    EXPECT_EQ(PackVectorProvider::unpack(mvtGzip(plain)), plain);
    EXPECT_EQ(PackVectorProvider::unpack(plain), plain) << "without the signature the bytes pass";
    EXPECT_EQ(PackVectorProvider::unpack(QByteArray("\x1f\x8b", 2)), QByteArray("\x1f\x8b", 2)) << "two bytes are no gzip";
    QByteArray broken = mvtGzip(plain);
    // Half a stream still has the gzip signature, so it is taken for gzip and has to fail; neither
    // the part unpacked so far nor the raw bytes may come back.
    broken.truncate(broken.size() / 2);
    EXPECT_THROW(PackVectorProvider::unpack(broken), VectorTileError);

    EXPECT_EQ(PackVectorProvider::readTileRecord(mvtRecord(-1)), QByteArray()) << "no such tile is an empty tile";
    EXPECT_EQ(PackVectorProvider::readTileRecord(mvtRecord(0)), QByteArray());
    // Bytes after the announced length are ignored.
    EXPECT_EQ(PackVectorProvider::readTileRecord(mvtRecord(3, "abcdef")), QByteArray("abc"));
    // Two bytes are too few for the length itself, while the next record has a length but only 3
    // of the 10 bytes it announces.
    EXPECT_THROW(PackVectorProvider::readTileRecord(QByteArray("\0\0", 2)), VectorTileError);
    EXPECT_THROW(PackVectorProvider::readTileRecord(mvtRecord(10, "abc")), VectorTileError);
    EXPECT_EQ(PackVectorProvider::tileKey({12, 2170, 1470}), QStringLiteral("z=12,x=2170,y=1470"));
}

TEST(MapVectorTile, ProviderAsksThePacksThenTheServerWhileOnline)
{
    const QByteArray plain = mvtSampleTile();
    bool online = false;
    int serverCalls = 0;
    // The body is compressed and the length counts the compressed bytes, so the provider must
    // first cut the record and then unpack it.
    QByteArray reply = mvtRecord(qint32(mvtGzip(plain).size()), mvtGzip(plain));
    std::optional<QString> serverFailure;
    // The callbacks hold references to the variables above, so the test can go online, change the
    // reply or make the server fail between two requests with the same provider.
    PackVectorProvider provider(
        [&](const TileId& t) -> std::optional<QByteArray> {
            // The only tile in a pack; any other one has to come from the server.
            if (t == TileId{12, 1, 1}) return mvtGzip(plain);
            return std::nullopt;
        },
        [&](const TileId&) -> QCoro::Task<QByteArray> {
            ++serverCalls;
            // Thrown inside a coroutine, the exception is kept in the task and comes out where the
            // task is awaited.
            if (serverFailure) throw std::runtime_error(serverFailure->toStdString());
            co_return reply;
        },
        [&] { return online; });

    // Still offline: a tile from a pack needs no connection, and it arrives unpacked.
    auto fromPack = finish(provider.provide({12, 1, 1}));
    EXPECT_EQ(fromPack->value, plain);

    // Providing a missing tile does not throw here; the error is kept in the result and comes out
    // of get().
    auto offline = finish(provider.provide({12, 2170, 1470}));
    try {
        offline->get();
        ADD_FAILURE() << "a tile in no pack while offline is an error";
    } catch (const VectorTileError& e) {
        EXPECT_STREQ(e.what(), "Tile z=12,x=2170,y=1470 is not in an offline map");
    }
    // Checked before going online, so the calls counted at the end all belong to the part below.
    EXPECT_EQ(serverCalls, 0);

    online = true;
    EXPECT_EQ(finish(provider.provide({12, 2, 2}))->value, plain);
    reply = mvtRecord(-1);
    // The same tile as just before now comes back empty, so the first answer was not kept and the
    // server is asked again. A length of -1 is a valid answer and no error.
    EXPECT_EQ(finish(provider.provide({12, 2, 2}))->value, QByteArray());
    serverFailure = QStringLiteral("Offline map: server error 503");
    auto failed = finish(provider.provide({12, 2, 3}));
    try {
        failed->get();
        ADD_FAILURE();
    } catch (const VectorTileError& e) {
        // Whatever the server callback throws arrives as a VectorTileError with the tile's key in
        // front.
        EXPECT_STREQ(e.what(), "Tile z=12,x=2,y=3: Offline map: server error 503");
    }
    // Tile 2, 2 was asked for twice and tile 2, 3 once.
    EXPECT_EQ(serverCalls, 3);
}

TEST(MapVectorTile, FileCacheKeepsItsLimitAndItsLife)
{
    // Declared before the cache, so the directory is removed only after the cache is gone.
    auto dir = makeTestDir();
    const QDateTime t0 = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00Z"), Qt::ISODate);
    // Two tiles of 1000 bytes fit into 2500, a third does not. Times are passed in by the caller,
    // so a day goes by without waiting.
    VectorTileCache cache(dir->path() + QStringLiteral("/woods"), 2500);
    const QByteArray kilo(1000, 'x');
    cache.put({12, 1, 1}, kilo, t0);
    cache.put({12, 1, 2}, kilo, t0.addSecs(60));
    // This read is later than the second tile's arrival, yet the first tile is the one dropped
    // below: age counts from when a tile was put in, not from its last use.
    EXPECT_EQ(cache.get({12, 1, 1}, t0.addSecs(120)), kilo);
    cache.put({12, 1, 3}, kilo, t0.addSecs(120));
    // Three tiles would make 3000 bytes; dropping one brings the total to 2000.
    EXPECT_LE(cache.bytes(), 2500);
    EXPECT_FALSE(cache.get({12, 1, 1}, t0.addSecs(130))) << "the oldest goes when the limit is passed";
    EXPECT_TRUE(cache.get({12, 1, 2}, t0.addSecs(130)));
    // The tile was put in at second 120, so this is the last second of its day; at exactly one day
    // it is gone.
    EXPECT_TRUE(cache.get({12, 1, 3}, t0.addSecs(24 * 3600 + 119)));
    EXPECT_FALSE(cache.get({12, 1, 3}, t0.addSecs(24 * 3600 + 120))) << "one day is its life";
    cache.put({12, 9, 9}, QByteArray(3000, 'y'), t0);
    EXPECT_FALSE(cache.get({12, 9, 9}, t0)) << "a tile larger than the cache is not kept";
}

// A field whose wire type is not its kind's is skipped, as protobuf readers do, and never read as
// its kind: that tripped the reader's assertions (the program stopped) or misread the bytes after
// it. Repeated numbers may also come one per field, a form protobuf writers use.
TEST(MapVectorTile, FieldsOfAnotherWireTypeAreSkippedAndUnpackedNumbersRead)
{
    // What the fuzzer found first: a line "roads" whose feature (id 5, a line) has its geometry
    // one number per field: from (10, 10) to (60, 15) and (80, 45).
    const QByteArray unpacked = QByteArray::fromHex("1a200a05726f61647312140805180220092014201420122064200a2028203c288020");
    // The counts are what must be left after the misplaced field is skipped: the rest of the layer
    // has to survive it.
    struct Case {
        const char* name;
        const char* hex;
        qsizetype layers;
        qsizetype features;
    };
    const Case cases[] = {
        {"a layer sent as a number", "1805", 0, 0},
        {"a feature id sent as bytes", "1a0d0a016112050a01781801288020", 1, 1},
        {"a feature sent as a number, then one sent as bytes", "1a0a0a016110052880201200", 1, 1},
        {"an extent sent as eight bytes, then as a number", "1a0f0a0161290000000000000000288020", 1, 0},
        {"a value's double sent as a number", "1a150a0161220218051a016b1206180112020000288020", 1, 1},
        {"an extent sent as four bytes", "1a080a01612d00000000", 1, 0},
    };
    for (const Case& c : cases) {
        VectorTile tile;
        // Stops the test at the first case that throws, as the checks below would then look at an
        // empty tile.
        ASSERT_NO_THROW(tile = VectorTiles::decode(QByteArray::fromHex(c.hex))) << c.name;
        ASSERT_EQ(tile.layers.size(), c.layers) << c.name;
        // The first case leaves no layer to look at.
        if (c.layers) {
            // In the last case the extent itself is skipped, so 4096 has to come from the default
            // there.
            EXPECT_EQ(tile.layers[0].extent, 4096) << c.name;
            EXPECT_EQ(tile.layers[0].features.size(), c.features) << c.name;
        }
    }
    const VectorTile tile = VectorTiles::decode(unpacked);
    ASSERT_EQ(tile.layers.size(), 1);
    ASSERT_EQ(tile.layers[0].features.size(), 1);
    const VectorFeature& road = tile.layers[0].features[0];
    EXPECT_EQ(road.id, 5u);
    EXPECT_EQ(road.type, VectorGeometry::line);
    EXPECT_EQ(road.parts, (QList<QList<QPointF>>{{{10, 10}, {60, 15}, {80, 45}}}));
    const VectorTile noNumber = VectorTiles::decode(QByteArray::fromHex("1a150a0161220218051a016b1206180112020000288020"));
    // The pair of key and value is still in the feature, but the value has nothing readable in it
    // and must come out as invalid.
    EXPECT_FALSE(noNumber.layers[0].features[0].properties.value(QStringLiteral("k")).isValid()) << "the double is not misread";
    EXPECT_THROW(VectorTiles::decode(QByteArray::fromHex("18")), VectorTileError) << "a number field cut short";

    // The same road with its numbers in several fields, packed and not, in turn: read in order.
    std::string mixed;
    {
        // Nested writers write straight into the parent's string and fill in their length when
        // they are destroyed. Each one must therefore go out of scope before its parent adds the
        // next field; the braces see to that.
        protozero::pbf_writer tileWriter(mixed);
        protozero::pbf_writer layer(tileWriter, 3);
        layer.add_string(1, "roads");
        {
            protozero::pbf_writer feature(layer, 2);
            feature.add_uint64(1, 5);
            // kind = road, then kind = path again: the last counts.
            const std::uint32_t tagValue[] = {0}, again[] = {0, 1};
            // This lone 0 is a key index, and its value index comes in the next field. Pairs are
            // thus split across fields, and a reader must join all the numbers, 0, 0, 0, 1, before
            // pairing them.
            feature.add_uint32(2, 0);
            feature.add_packed_uint32(2, std::begin(tagValue), std::end(tagValue));
            feature.add_packed_uint32(2, std::begin(again), std::end(again));
            feature.add_enum(3, 2);
            // Joined, the numbers read 9, 20, 20, 18, 100, 10, 40, 60: one move by (10, 10), then
            // two line steps by (50, 5) and (20, 30). That gives (10, 10), (60, 15) and (80, 45),
            // with the first step torn between two fields.
            const std::uint32_t start[] = {9, 20, 20}, rest[] = {10, 40, 60};
            feature.add_packed_uint32(4, std::begin(start), std::end(start));
            feature.add_uint32(4, 18);
            feature.add_uint32(4, 100);
            feature.add_packed_uint32(4, std::begin(rest), std::end(rest));
        }
        // Keys and values follow the feature that refers to them, so the indices can be resolved
        // only once the whole layer has been read.
        layer.add_string(3, "kind");
        for (const char* kind : {"road", "path"}) {
            protozero::pbf_writer value(layer, 4);
            value.add_string(1, kind);
        }
        layer.add_uint32(5, 4096);
    }
    // Read after the block has closed, when the lengths of the layer and its feature are in place.
    const VectorTile split = VectorTiles::decode(QByteArray::fromStdString(mixed));
    ASSERT_EQ(split.layers.size(), 1);
    ASSERT_EQ(split.layers[0].features.size(), 1);
    // Compared with the road decoded above, so both ways of writing must give the same points.
    EXPECT_EQ(split.layers[0].features[0].parts, road.parts);
    EXPECT_EQ(split.layers[0].features[0].properties.value(QStringLiteral("kind")), QVariant(QStringLiteral("path")));
    EXPECT_EQ(split.layers[0].features[0].properties.size(), 1) << "one key, however often given";
}
