/*
 * Checks the demo base map in two ways: through the tile route of a test server, where a signed-in
 * user fetches PNG tiles and the pixels are judged by colour, and directly, on the clipping
 * functions and the place lists. The route tests turn a latitude and longitude into a tile and a
 * pixel in it, fetch that tile with the token from SetUp, and look at the colour there. The direct
 * tests need neither a server nor a sign-in.
 */
#include "demo/base_map.h"
#include "server_fixture.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DevServer::Testing {
namespace {

class DevServerTiles : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("anna", "a fine password");
        token = signIn("anna", "a fine password");
    }

    // The tile holding a point at a zoom, and the point's pixel in it.
    static std::tuple<int, int, QPoint> tileOf(double lat, double lon, int z)
    {
        // The world is a square of 256 * 2^z pixels in the Web Mercator projection. Longitude 12.5
        // at zoom 7 gives 192.5 / 360 * 32768 = 17521.8, so tile 68 and pixel 113 in it. The y
        // axis counts down from the north.
        const double n = std::exp2(z) * 256;
        const double phi = lat * std::numbers::pi / 180;
        const double x = (lon + 180) / 360 * n;
        const double y = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * n;
        return {int(x / 256), int(y / 256), QPoint(int(std::fmod(x, 256)), int(std::fmod(y, 256)))};
    }

    QImage tile(int z, int x, int y)
    {
        auto c = client();
        const auto result = c.Get(("/api/tiles/" + std::to_string(z) + "/" + std::to_string(x) + "/"
                                   + std::to_string(y) + ".png").c_str(),
                                  headers(token));
        // EXPECT is used because GoogleTest's ASSERT cannot stand in a method that returns a
        // value. A failed request yields a null image instead of a read through an empty result.
        EXPECT_TRUE(result);
        if (!result) return {};
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("content-type"), "image/png");
        return QImage::fromData(QByteArray::fromStdString(result->body), "PNG");
    }

    std::string token;
};

// Blue has to lead red by more than 20, so a pixel whose channels are nearly equal counts as land.
bool isSea(QRgb p) { return qBlue(p) > qRed(p) + 20; }

TEST_F(DevServerTiles, LandAndSeaOfTheDemoArea)
{
    struct Spot {
        const char* name;
        double lat, lon;
        bool sea;
    };
    const Spot spots[] = {
        {"Rome", 41.90, 12.50, false},  {"Tyrrhenian Sea", 40.0, 12.0, true}, {"Naples inland", 40.95, 14.6, false},
        {"Adriatic", 42.5, 16.0, true}, {"Palermo inland", 37.9, 13.5, false}, {"Sardinia", 40.1, 9.0, false},
    };
    for (int z : {5, 8, 11}) {
        for (const Spot& s : spots) {
            const auto [x, y, pixel] = tileOf(s.lat, s.lon, z);
            const QImage image = tile(z, x, y);
            // A null image has no size, so this stops the test before a pixel is read from it.
            ASSERT_EQ(image.size(), QSize(256, 256)) << s.name;
            EXPECT_EQ(isSea(image.pixel(pixel)), s.sea) << s.name << " at zoom " << z;
        }
    }
    // The same tile twice is the same picture.
    const auto [x, y, pixel] = tileOf(41.9, 12.5, 7);
    EXPECT_EQ(tile(7, x, y), tile(7, x, y));
}

TEST_F(DevServerTiles, LakesAndPlacesOfTheAlps)
{
    // The middle of Lake Garda is water from the zoom the lake shows on.
    for (int z : {8, 11, 13}) {
        const auto [x, y, pixel] = tileOf(45.65, 10.68, z);
        const QImage image = tile(z, x, y);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(isSea(image.pixel(pixel))) << "Lake Garda at zoom " << z;
    }
    // Bolzano's name is written above it: dark letters on the land.
    const auto [x, y, pixel] = tileOf(46.4983, 11.3548, 10);
    const QImage image = tile(10, x, y);
    int dark = 0;
    // The window is 81 by 30 pixels just above the point. It may reach past the tile's edge, and
    // the pixels out there are skipped.
    for (int dy = -30; dy < 0; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            const QPoint p = pixel + QPoint(dx, dy);
            if (!image.rect().contains(p)) continue;
            const QRgb c = image.pixel(p);
            // Adds one when red, green and blue are all below 0x70; one bright channel keeps a
            // pixel out of the count.
            dark += qRed(c) < 0x70 && qGreen(c) < 0x70 && qBlue(c) < 0x70;
        }
    EXPECT_GT(dark, 30);
}

TEST(DevServerBaseMap, ShapesAreCutToTheBox)
{
    const QRectF box(0, 0, 2, 2);
    // A square over the corner keeps its part inside.
    const QPolygonF square = BaseMapClip::ring(QPolygonF({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}), box);
    EXPECT_EQ(square.boundingRect(), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(BaseMapClip::ring(QPolygonF({{3, 3}, {4, 3}, {4, 4}}), box).isEmpty());
    // A line that leaves the box and comes back is two runs, each ending on the edge.
    const auto runs = BaseMapClip::line(QPolygonF({{-1, 0.5}, {0.5, 0.5}, {0.5, 3}, {1.5, 3}, {1.5, 0.5}}), box);
    // The line enters at (0, 0.5), leaves at (0.5, 2), runs outside along y = 3 and returns at
    // (1.5, 2). The count is asserted first because both runs are indexed next.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], QPolygonF({{0, 0.5}, {0.5, 0.5}, {0.5, 2}}));
    EXPECT_EQ(runs[1], QPolygonF({{1.5, 2}, {1.5, 0.5}}));
    EXPECT_TRUE(BaseMapClip::line(QPolygonF({{3, 0}, {3, 2}}), box).empty());
}

TEST(DevServerBaseMap, LabelsDoNotCrowdAndLargerPlacesComeFirst)
{
    const BaseMap& map = BaseMap::shared();
    for (int z : {6, 9, 12}) {
        const auto& places = map.places(z);
        ASSERT_FALSE(places.empty()) << z;
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end(), [](auto* a, auto* b) { return a->people > b->people; }));
        // Two labels of one zoom are never on top of each other: centres at least a line apart.
        const double pixels = 256 * std::exp2(z);
        // The first 200 places make at most 19900 pairs, which bounds the work at the closer
        // zooms.
        for (std::size_t i = 0; i < places.size() && i < 200; ++i)
            for (std::size_t j = i + 1; j < places.size() && j < 200; ++j) {
                const QPointF d = (places[i]->at - places[j]->at) * pixels;
                EXPECT_TRUE(std::abs(d.y()) >= 26 || std::abs(d.x()) >= 12) << places[i]->name.toStdString() << " / "
                                                                          << places[j]->name.toStdString() << " at " << z;
            }
    }
    // More places at a closer zoom.
    EXPECT_LT(map.places(6).size(), map.places(9).size());
    EXPECT_LT(map.places(9).size(), map.places(12).size());
}

TEST_F(DevServerTiles, RefusesStrangersAndTilesThatCannotExist)
{
    auto c = client();
    EXPECT_EQ(read(c.Get("/api/tiles/6/34/23.png", headers(""))).status, 401);
    // Zoom 3 has 8 tiles a side, numbered 0 to 7, so 8 is out of range in x and in y.
    for (const char* path : {"/api/tiles/18/1/1.png", "/api/tiles/3/8/0.png", "/api/tiles/3/0/8.png",
                             "/api/tiles/3/0/0.jpg", "/api/tiles/99999999/0/0.png"}) {
        const Answer answer = read(c.Get(path, headers(token)));
        EXPECT_EQ(answer.status, 404) << path;
    }
}

} // namespace
} // namespace DevServer::Testing
