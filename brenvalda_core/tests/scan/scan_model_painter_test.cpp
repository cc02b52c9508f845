// Painting scan models and rooms into an offscreen image through a level camera.

#include "scan/orbit_camera.h"
#include "scan/room_overlay.h"
#include "scan/scan_model.h"
#include "scan/scan_model_painter.h"
#include "support/glb_fixture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Looking along -z from (0, 0, 0) onto a 200 x 200 view.
Projection painterTestProjection(ScanVec3 eye = {0, 0, 0})
{
    return Projection(eye, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, QSizeF(200, 200), 100);
}

QImage painterTestPaint(const ScanModelPainter& painter, const Projection& projection, bool moving = false)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    painter.paint(canvas, projection, moving);
    return image;
}

std::shared_ptr<const ScanModel> painterTestModel(const glb_fixture::Mesh& mesh)
{
    return std::make_shared<const ScanModel>(ScanModel::fromGlb(glb_fixture::glb(mesh)));
}

// A square facing the camera at z = -2 (two triangles) and one at z = -4 behind it.
glb_fixture::Mesh painterTestSquares()
{
    glb_fixture::Mesh m;
    m.positions = {-1, -1, -2, 1, -1, -2, 1, 1, -2, -1, 1, -2, -3, -3, -4, 3, -3, -4, 3, 3, -4, -3, 3, -4};
    m.colors = QByteArray("\xc8\x64\x32\xff\xc8\x64\x32\xff\xc8\x64\x32\xff\xc8\x64\x32\xff"
                          "\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\xff",
                          32);
    m.indices = QList<quint32>{4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3};
    return m;
}

} // namespace

TEST(ScanModelPainter, PreparesFlatColoursNormalsAndColourBuckets)
{
    glb_fixture::Mesh tri;
    tri.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0};
    tri.colors = QByteArray("\xff\xff\xff\x00\x00\x00\x00\xff\x00\x00\x01\x10\x0a\x0a\x0a\x00\x0b\x0b\x0b\x00\x0b\x0b\x0b\x00", 24);
    tri.indices = QList<quint32>{0, 1, 2, 3, 4, 5};
    const ScanModelPainter mesh(painterTestModel(tri));
    EXPECT_EQ(mesh.flatColors(), (QList<quint32>{0x555555, 0x0a0a0a}));
    EXPECT_EQ(mesh.normals(), (QList<float>{0, 0, 1, 0, 0, 0})) << "a triangle without area keeps a zero normal";

    EXPECT_EQ(ScanModelPainter::colorBucket(200, 100, 50), 204);
    glb_fixture::Mesh cloud;
    cloud.positions = {0, 0, -1, 1, 0, -1, 2, 0, -1};
    cloud.colors = QByteArray("\xff\xff\xff\xff\xe0\xe0\xc0\xff\xc8\x64\x32\xff", 12);
    const ScanModelPainter points(painterTestModel(cloud));
    EXPECT_EQ(points.bucketColors()[255], 0xFFEFEFDFu) << "the average of the bucket's points";
    EXPECT_EQ(points.bucketColors()[204], 0xFFC86432u);
    EXPECT_EQ(points.bucketColors()[0], 0u);
    EXPECT_EQ(points.bucketStart()[204], 0);
    EXPECT_EQ(points.bucketStart()[205], 1);
    EXPECT_EQ(points.bucketStart()[256], 3);
}

TEST(ScanModelPainter, DrawsNearOverFarShadedAndDropsTrianglesAtTheEye)
{
    const ScanModelPainter painter(painterTestModel(painterTestSquares()));
    const QImage image = painterTestPaint(painter, painterTestProjection());
    // Facing the camera: full flat colour; the near square covers the far one in the middle.
    EXPECT_EQ(image.pixel(100, 100), qRgb(200, 100, 50));
    EXPECT_EQ(image.pixel(100, 40), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 100), qRgb(0, 0, 0));

    // With the eye 0.04 m in front of the near square its triangles are dropped whole.
    const QImage close = painterTestPaint(painter, painterTestProjection({0, 0, -1.96}));
    EXPECT_EQ(close.pixel(100, 100), qRgb(0, 0, 255));

    // A triangle in the y-z plane: full colour seen along its normal, nothing when edge-on.
    glb_fixture::Mesh side;
    side.positions = {0, -1, -1, 0, 1, -1, 0, -1, -3};
    side.colors = QByteArray("\xc8\x64\x32\xff\xc8\x64\x32\xff\xc8\x64\x32\xff", 12);
    side.indices = QList<quint32>{0, 1, 2};
    const ScanModelPainter edge(painterTestModel(side));
    const QImage edgeImage = painterTestPaint(edge, Projection({1, 0, -2}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, QSizeF(200, 200), 100));
    EXPECT_EQ(edgeImage.pixel(100, 110), qRgb(200, 100, 50)) << "facing the eye from the side";
    const QImage grazing = painterTestPaint(edge, Projection({0, 0, 2}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, QSizeF(200, 200), 100));
    EXPECT_EQ(grazing.pixel(100, 100), qRgb(0, 0, 0)) << "a triangle exactly edge-on covers no pixel centre";
}

TEST(ScanModelPainter, TexturesOnceTheAtlasIsSet)
{
    glb_fixture::Mesh m = painterTestSquares();
    m.uvs = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1};
    m.image = "png";
    ScanModelPainter painter(painterTestModel(m));
    EXPECT_EQ(painterTestPaint(painter, painterTestProjection()).pixel(100, 100), qRgb(200, 100, 50)) << "flat until decoded";
    QImage atlas(2, 2, QImage::Format_RGB32);
    atlas.fill(qRgb(0, 255, 0));
    painter.setAtlasImage(atlas);
    EXPECT_EQ(painterTestPaint(painter, painterTestProjection()).pixel(100, 100), qRgb(0, 255, 0)) << "texture times grey 255";
}

TEST(ScanModelPainter, ThinsLargeCloudsOnlyWhileMoving)
{
    for (const qsizetype count : {ScanModelPainter::kThinAbove, ScanModelPainter::kThinAbove + 1}) {
        auto model = std::make_shared<ScanModel>();
        model->positions.reserve(count * 3);
        // Three rows of points at the same colour: every third is one column of pixels.
        for (qsizetype i = 0; i < count; ++i) model->positions.append({float(i % 3) * 0.5f - 0.5f, 0, -1});
        model->colors = QByteArray(count * 4, '\xff');
        const ScanModelPainter painter(model);
        const QImage still = painterTestPaint(painter, painterTestProjection());
        const QImage moving = painterTestPaint(painter, painterTestProjection(), true);
        EXPECT_EQ(still.pixel(50, 100), qRgb(255, 255, 255));
        EXPECT_EQ(moving.pixel(50, 100), qRgb(255, 255, 255)) << "the first of every three stays";
        EXPECT_EQ(moving.pixel(100, 100), count > ScanModelPainter::kThinAbove ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << count;
    }
}

TEST(RoomShells, TintsFloorsAndWalls)
{
    const struct {
        QRgb base;
        std::optional<QColor> selected;
        double factor;
        QColor expected;
    } cases[] = {
        {RoomShells::kFloor, QColor(255, 0, 0), 1, QColor(223, 98, 81)},
        {RoomShells::kWall, std::nullopt, 1, QColor(233, 226, 214)},
        {RoomShells::kWall, std::nullopt, 0.62, QColor(144, 140, 133)},
    };
    for (const auto& c : cases) EXPECT_EQ(RoomShells::tint(QColor::fromRgba(c.base), c.selected, c.factor), c.expected);
}

namespace {

RoomPlanPtr roomShellsPlan()
{
    return RoomPlan::make({ScanRoom{"big", "Hall", {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, 0, 2.5},
                           ScanRoom{"small", "Store", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0, 2.5}});
}

// Looking down from above the plan centre.
Projection roomShellsFromAbove(ScanVec3 eye = {0, 10, 0})
{
    return Projection(eye, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, QSizeF(200, 200), 100);
}

} // namespace

TEST(RoomOverlay, HitsTheSmallestRoomAndSkipsRoomsBehindTheEye)
{
    const RoomPlanPtr plan = roomShellsPlan();
    const Projection above = roomShellsFromAbove();
    const ScanRoom* centre = RoomOverlay::hit(above, *plan, QPointF(100, 100));
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->id, "small");
    EXPECT_EQ(RoomOverlay::hit(above, *plan, QPointF(100, 83))->id, "big");
    EXPECT_EQ(RoomOverlay::hit(above, *plan, QPointF(5, 5)), nullptr);
    EXPECT_EQ(RoomOverlay::hit(above, *RoomPlan::empty(), QPointF(100, 100)), nullptr);

    // Standing inside the big room looking level: corners behind the eye hide its outline.
    const Projection inside({0, 1.6, 1.5}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, QSizeF(200, 200), 100);
    EXPECT_FALSE(RoomOverlay::floorOutline(inside, plan->rooms()[0]));
    EXPECT_TRUE(RoomOverlay::floorOutline(inside, plan->rooms()[1]));

    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    RoomOverlay::paint(canvas, inside, *RoomPlan::make({plan->rooms()[0]}), std::nullopt, Qt::red, Qt::green, {});
    canvas.end();
    EXPECT_EQ(image, [] {
        QImage black(200, 200, QImage::Format_ARGB32);
        black.fill(Qt::black);
        return black;
    }()) << "neither drawn nor labelled";
}

TEST(RoomShells, LeavesOutNearWallsAndAnswersTapsWithTheTopFace)
{
    RoomShells shells;
    const RoomPlanPtr square = RoomPlan::make({ScanRoom{"r", "Room", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0, 2.5}});
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter canvas(&image);
    const auto paintFrom = [&](ScanVec3 eye, ScanVec3 forward) {
        const ScanVec3 right = ScanVec3{-forward.z, 0, forward.x} * (1 / std::hypot(forward.x, forward.z));
        const Projection p(eye, forward, right, right.cross(forward), QSizeF(200, 200), 100);
        shells.paint(canvas, p, *square, std::nullopt, Qt::red, {});
        return shells.hits().size();
    };
    // Beyond one corner, diagonally: the floor and the two far walls.
    const double d = 1 / std::sqrt(3.0);
    EXPECT_EQ(paintFrom({-4, 6, -4}, ScanVec3{d, -d, d}), 3u);
    // Straight in front of one wall: floor and three walls (the near one is left out).
    EXPECT_EQ(paintFrom({2, 1.2, -6}, ScanVec3{0, 0, 1}), 4u);
    // Inside, looking level: floor, ceiling and every wall but the one behind the eye.
    EXPECT_EQ(paintFrom({2, 1.6, 2}, ScanVec3{0, 0, 1}), 5u);
    EXPECT_EQ(paintFrom({2, 3, 2}, ScanVec3{0, 0, 1}), 4u) << "above the ceiling: no ceiling";

    // A wall of the near room drawn over the floor of the room behind it wins the tap.
    const RoomPlanPtr row = RoomPlan::make({ScanRoom{"front", "Front", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0, 2.5},
                                            ScanRoom{"back", "Back", {{0, 4}, {4, 4}, {4, 8}, {0, 8}}, 0, 2.5}});
    const Projection p({2, 1.5, -3}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, QSizeF(200, 200), 100);
    shells.paint(canvas, p, *row, std::nullopt, Qt::red, {});
    const auto wall = p.project(2, 1.5, 4);  // the front room's far wall, high up
    ASSERT_TRUE(wall);
    EXPECT_EQ(shells.hit(QPointF(wall->x, wall->y)), "front");
    shells.paint(canvas, p, *RoomPlan::empty(), std::nullopt, Qt::red, {});
    EXPECT_EQ(shells.hit(QPointF(100, 100)), std::nullopt);
}

TEST(RoomOverlay, LabelsCarryAShadowBlurredByThreePixels)
{
    const ScanRoom room{"hall", "HALL", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0, 2.5};
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter canvas(&image);
        RoomOverlay::paintLabel(canvas, roomShellsFromAbove(), room, RoomLabelStyle{Qt::red, Qt::green});
    }
    // The glyphs, red, around the centre.
    int top = 200, bottom = -1, topX = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (image.pixelColor(x, y).red() > 128) {
                if (y < top) topX = x;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(top, bottom);
    EXPECT_NEAR((top + bottom) / 2.0, 100, 4);
    // Soft, and fading with the distance: a ring of fixed offsets would stop after a pixel.
    const auto greenAbove = [&](int gap) { return image.pixelColor(topX, top - gap).green(); };
    EXPECT_GT(greenAbove(1), greenAbove(3));
    EXPECT_GT(greenAbove(3), 0);
    EXPECT_LT(greenAbove(3), 200);
    EXPECT_EQ(greenAbove(12), 0);
    EXPECT_EQ(image.pixelColor(topX, top - 3).red(), 0) << "the shadow is in its own colour";
}
