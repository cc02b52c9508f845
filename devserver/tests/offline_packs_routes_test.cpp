#include "server_fixture.h"

#include <protozero/pbf_reader.hpp>

#include <cmath>
#include <numbers>

namespace DevServer::Testing {
namespace {

class DevServerOfflinePacks : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("anna", "a fine password");
        token = signIn("anna", "a fine password");
    }

    static std::pair<int, int> tileAt(double lat, double lon, int z)
    {
        const double n = std::exp2(z);
        const double phi = lat * std::numbers::pi / 180;
        return {int((lon + 180) / 360 * n), int((1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * n)};
    }

    // The entries of a batch answer; none for 0xFFFFFFFF.
    static std::vector<std::optional<std::string>> entries(const std::string& body)
    {
        std::vector<std::optional<std::string>> out;
        std::size_t at = 0;
        while (at + 4 <= body.size()) {
            std::uint32_t length = 0;
            for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(body[at + i]);
            at += 4;
            if (length == 0xFFFFFFFFu) {
                out.push_back(std::nullopt);
                continue;
            }
            EXPECT_LE(at + length, body.size());
            out.push_back(body.substr(at, length));
            at += length;
        }
        EXPECT_EQ(at, body.size());
        return out;
    }

    std::string token;
};

TEST_F(DevServerOfflinePacks, VectorTilesOfTheDemoAreaInRequestOrder)
{
    const auto [nx, ny] = tileAt(40.85, 14.27, 9); // Naples
    const auto [sx, sy] = tileAt(38.5, -30.0, 9);  // open Atlantic
    const JsonObject body{{"tiles", JsonArray{JsonArray{9, nx, ny}, JsonArray{9, sx, sy}, JsonArray{0, 0, 0}}}};
    const Answer answer = post("/api/maps/vector/batch", body, token);
    ASSERT_EQ(answer.status, 200);
    const auto tiles = entries(answer.body);
    ASSERT_EQ(tiles.size(), 3u);
    ASSERT_TRUE(tiles[0]);
    EXPECT_FALSE(tiles[1]) << "no outline reaches the open sea";
    ASSERT_TRUE(tiles[2]);

    // A vector tile with one layer "regions" holding polygons named after their region.
    protozero::pbf_reader tile(*tiles[0]);
    ASSERT_TRUE(tile.next(3));
    protozero::pbf_reader layer = tile.get_message();
    std::string name;
    std::vector<std::string> values;
    int polygons = 0;
    while (layer.next()) {
        if (layer.tag() == 1) name = layer.get_string();
        else if (layer.tag() == 2) {
            protozero::pbf_reader feature = layer.get_message();
            while (feature.next())
                if (feature.tag() == 3) polygons += feature.get_enum() == 3;
                else feature.skip();
        } else if (layer.tag() == 4) {
            protozero::pbf_reader value = layer.get_message();
            while (value.next(1)) values.push_back(value.get_string());
        } else layer.skip();
    }
    EXPECT_EQ(name, "regions");
    EXPECT_GE(polygons, 1);
    EXPECT_NE(std::find(values.begin(), values.end(), "Campania"), values.end());

    // No elevation source: every terrain tile is missing.
    const Answer terrain = post("/api/maps/terrain/batch", body, token);
    ASSERT_EQ(terrain.status, 200);
    const auto none = entries(terrain.body);
    ASSERT_EQ(none.size(), 3u);
    for (const auto& t : none) EXPECT_FALSE(t);
}

TEST_F(DevServerOfflinePacks, RefusesStrangersAndBadRequests)
{
    const JsonObject one{{"tiles", JsonArray{JsonArray{0, 0, 0}}}};
    EXPECT_EQ(post("/api/maps/vector/batch", one).status, 401);
    EXPECT_EQ(post("/api/maps/vector/batch", one, "forged-token").status, 401);
    EXPECT_EQ(post("/api/maps/roads/batch", one, token).status, 404);
    JsonArray many;
    for (int i = 0; i < 501; ++i) many.push_back(JsonArray{0, 0, 0});
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"not JSON", "tiles"},
        {"no list", R"({"tiles": 3})"},
        {"not a triple", R"({"tiles": [[1, 0]]})"},
        {"not whole numbers", R"({"tiles": [[1, 0.5, 0]]})"},
        {"outside the grid", R"({"tiles": [[1, 2, 0]]})"},
        {"negative", R"({"tiles": [[1, -1, 0]]})"},
        {"zoom too deep", R"({"tiles": [[16, 0, 0]]})"},
        {"too many", JsonText::serializeStd(JsonObject{{"tiles", many}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(post("/api/maps/vector/batch", c.body, token).status, 400);
    }
}

} // namespace
} // namespace DevServer::Testing
