#include "server_fixture.h"

#include <QImage>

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
        EXPECT_TRUE(result);
        if (!result) return {};
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("content-type"), "image/png");
        return QImage::fromData(QByteArray::fromStdString(result->body), "PNG");
    }

    std::string token;
};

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
            ASSERT_EQ(image.size(), QSize(256, 256)) << s.name;
            EXPECT_EQ(isSea(image.pixel(pixel)), s.sea) << s.name << " at zoom " << z;
        }
    }
    // The same tile twice is the same picture.
    const auto [x, y, pixel] = tileOf(41.9, 12.5, 7);
    EXPECT_EQ(tile(7, x, y), tile(7, x, y));
}

TEST_F(DevServerTiles, RefusesStrangersAndTilesThatCannotExist)
{
    auto c = client();
    EXPECT_EQ(read(c.Get("/api/tiles/6/34/23.png", headers(""))).status, 401);
    for (const char* path : {"/api/tiles/18/1/1.png", "/api/tiles/3/8/0.png", "/api/tiles/3/0/8.png",
                             "/api/tiles/3/0/0.jpg", "/api/tiles/99999999/0/0.png"}) {
        const Answer answer = read(c.Get(path, headers(token)));
        EXPECT_EQ(answer.status, 404) << path;
    }
}

} // namespace
} // namespace DevServer::Testing
