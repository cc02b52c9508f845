/*
 * Fetches batches of map tiles from the server and reads them back byte by byte to check what they
 * hold. A test turns a place into tile numbers, posts them as z/x/y triples, splits the answer
 * into its entries and, for vector tiles, decodes the layers with protozero. The expectations use
 * real places in and around the Alps, so they depend on the map data the server is given. An entry
 * can be missing or present but empty, and the tests keep these two apart throughout.
 */
#include "server_fixture.h"

#include <protozero/pbf_reader.hpp>

#include <algorithm>
#include <cmath>
#include <map>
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

    // Web Mercator tile numbers: 2^z tiles each way, x counted from 180° west and y from the
    // north. For 45.9, 10.9 at zoom 8, x is 190.9 / 360 * 256 = 135.7, so 135, and y comes to
    // 91.2, so 91. The cast cuts off the fraction, which is right only for values that are not
    // negative. The poles and longitude 180 are outside its range.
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
            // The length is four bytes, highest first: 00 00 01 02 gives 258. The cast to unsigned
            // char matters, as a byte from 0x80 up could otherwise be negative and fill the upper
            // bits.
            for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(body[at + i]);
            at += 4;
            // The marker has no content after it, so only the four bytes are skipped. A length of
            // 0 is different: it adds an empty string, a tile that exists and holds nothing.
            if (length == 0xFFFFFFFFu) {
                out.push_back(std::nullopt);
                continue;
            }
            EXPECT_LE(at + length, body.size());
            out.push_back(body.substr(at, length));
            at += length;
        }
        // Catches both kinds of bad framing: one to three bytes left over, and a last entry that
        // claims more than the body has. In the second case substr shortens the entry and the
        // position runs past the end.
        EXPECT_EQ(at, body.size());
        return out;
    }

    // The one tile of a batch answer, by its z/x/y.
    std::string vectorTile(int z, int x, int y) const
    {
        const Answer answer = post("/api/maps/vector/batch", JsonObject{{"tiles", JsonArray{JsonArray{z, x, y}}}}, token);
        EXPECT_EQ(answer.status, 200);
        const auto tiles = entries(answer.body);
        EXPECT_EQ(tiles.size(), 1u);
        EXPECT_TRUE(!tiles.empty() && tiles[0]) << "a vector tile is never missing";
        // The function returns a value, so the fatal ASSERT macros cannot be used here. After a
        // failed check it returns an empty string, which reads back as a tile without layers.
        return tiles.empty() || !tiles[0] ? std::string() : *tiles[0];
    }

    std::string token;
};

// What a tile holds, read back: per layer its features' geometry type, tags and points.
struct ReadFeature {
    // The geometry type of the vector tile format: 1 for points, 2 for lines, 3 for polygons.
    int type = 0;
    std::map<std::string, std::string> tags;
    // Absolute tile coordinates. The parts of a line or polygon with several parts run on in one
    // list, and closing a ring adds no point.
    std::vector<std::pair<std::int64_t, std::int64_t>> points;
};

// Decodes the tile by hand in two passes per layer: first it collects the features and the tables
// of keys and values, then it resolves the tags. Layers of the same name are joined, and a layer
// without features does not appear, so finding a name means that it has at least one feature.
std::map<std::string, std::vector<ReadFeature>> readVectorTile(const std::string& bytes)
{
    std::map<std::string, std::vector<ReadFeature>> layers;
    protozero::pbf_reader tile(bytes);
    // Field 3 of a tile holds its layers; next(3) steps over anything else.
    while (tile.next(3)) {
        protozero::pbf_reader layer = tile.get_message();
        std::string name;
        std::vector<std::string> keys, values;
        // A feature's tags are index numbers into the layer's two tables. The tables, and even the
        // name, may come after the features, so features wait here with their unresolved numbers.
        std::vector<std::pair<ReadFeature, std::vector<std::uint32_t>>> raw;
        while (layer.next()) {
            switch (layer.tag()) {
            case 1: name = layer.get_string(); break;
            case 2: {
                protozero::pbf_reader feature = layer.get_message();
                ReadFeature f;
                std::vector<std::uint32_t> tags;
                while (feature.next()) {
                    if (feature.tag() == 2) {
                        const auto packed = feature.get_packed_uint32();
                        tags.assign(packed.begin(), packed.end());
                    } else if (feature.tag() == 3) {
                        f.type = feature.get_enum();
                    } else if (feature.tag() == 4) {
                        const auto packed = feature.get_packed_uint32();
                        const std::vector<std::uint32_t> commands(packed.begin(), packed.end());
                        // Points are stored as steps from the one before. The position starts at
                        // 0, 0 for each feature and carries over from one command to the next.
                        std::int64_t x = 0, y = 0;
                        for (std::size_t i = 0; i < commands.size();) {
                            // The low three bits are the command and the rest its count: 9 is
                            // command 1 once, 26 is command 2 three times.
                            const std::uint32_t id = commands[i] & 7, count = commands[i] >> 3;
                            ++i;
                            // Command 7 closes a ring and has no coordinates after it; reading a
                            // pair here would shift everything that follows.
                            if (id == 7) continue;
                            // The second condition stops at the end of the numbers if a count
                            // promises more pairs than there are.
                            for (std::uint32_t n = 0; n < count && i + 1 < commands.size(); ++n, i += 2) {
                                // Zigzag stores small negative steps as small numbers: 0, 1, 2, 3
                                // stand for 0, -1, 1, -2.
                                x += protozero::decode_zigzag32(commands[i]);
                                y += protozero::decode_zigzag32(commands[i + 1]);
                                f.points.emplace_back(x, y);
                            }
                        }
                    } else {
                        // protozero needs every field to be read or skipped before the next one.
                        feature.skip();
                    }
                }
                raw.emplace_back(std::move(f), std::move(tags));
                break;
            }
            case 3: keys.push_back(layer.get_string()); break;
            case 4: {
                protozero::pbf_reader value = layer.get_message();
                std::string text;
                while (value.next()) {
                    if (value.tag() == 1) text = value.get_string();
                    else if (value.tag() == 4) text = std::to_string(value.get_int64());
                    else value.skip();
                }
                // Added even when the kind of value is not read here and the text is empty.
                // Leaving one out would move the index of all later values.
                values.push_back(text);
                break;
            }
            default: layer.skip();
            }
        }
        for (auto& [f, tags] : raw) {
            for (std::size_t i = 0; i + 1 < tags.size(); i += 2)
                if (tags[i] < keys.size() && tags[i + 1] < values.size()) f.tags[keys[tags[i]]] = values[tags[i + 1]];
            layers[name].push_back(std::move(f));
        }
    }
    return layers;
}

TEST_F(DevServerOfflinePacks, VectorTilesOverTheAlpsHoldTheBaseMap)
{
    // Counts features with both the geometry type and the tag value, so a lake drawn as a line
    // would not pass for a polygon.
    const auto count = [](const std::vector<ReadFeature>& features, int type, const char* key, const std::string& value) {
        return std::count_if(features.begin(), features.end(), [&](const ReadFeature& f) {
            return f.type == type && f.tags.count(key) && f.tags.at(key) == value;
        });
    };
    const auto named = [](const std::vector<ReadFeature>& places, const std::string& name) {
        return std::any_of(places.begin(), places.end(), [&](const ReadFeature& f) { return f.tags.count("name") && f.tags.at("name") == name; });
    };
    {
        // Zoom 8 over the north of Lake Garda, Rovereto and Trento: land, the lake, the Adige,
        // the region borders, the towns.
        const auto [x, y] = tileAt(45.9, 10.9, 8);
        const auto layers = readVectorTile(vectorTile(8, x, y));
        // Names each missing layer. The at() calls below throw for one and end the test there.
        for (const char* layer : {"earth", "water", "boundaries", "places", "regions"}) EXPECT_TRUE(layers.count(layer)) << layer;
        EXPECT_GE(count(layers.at("earth"), 3, "kind", "earth"), 1);
        EXPECT_GE(count(layers.at("water"), 3, "kind", "lake"), 1);
        EXPECT_GE(count(layers.at("water"), 2, "kind", "river"), 1);
        EXPECT_GE(count(layers.at("boundaries"), 2, "kind", "region"), 1);
        EXPECT_TRUE(named(layers.at("places"), "Trento"));
        EXPECT_TRUE(named(layers.at("places"), "Rovereto"));
        for (const ReadFeature& place : layers.at("places")) {
            EXPECT_EQ(place.type, 1);
            EXPECT_EQ(place.points.size(), 1u);
            EXPECT_TRUE(place.tags.count("kind") && place.tags.count("population"));
        }
        // Shapes are cut to the tile and its margin, so a tile stays small at every zoom.
        for (const char* layer : {"earth", "water", "boundaries"})
            for (const ReadFeature& f : layers.at(layer))
                for (const auto& [px, py] : f.points) {
                    // A tile is 4096 units wide with a margin of 256, so coordinates run from -256
                    // to 4352. ASSERT ends the test at the first point outside, rather than
                    // reporting thousands.
                    ASSERT_TRUE(px >= -256 && px <= 4096 + 256 && py >= -256 && py <= 4096 + 256) << layer << " " << px << "," << py;
                }
    }
    {
        // Zoom 12 on the middle of Lake Garda: all water, its full-resolution shore, small places.
        const auto [x, y] = tileAt(45.65, 10.68, 12);
        const auto layers = readVectorTile(vectorTile(12, x, y));
        ASSERT_TRUE(layers.count("water"));
        EXPECT_GE(count(layers.at("water"), 3, "kind", "lake"), 1);
        // And the base's town at zoom 11, with villages beside it.
        const auto [bx, by] = tileAt(46.49, 11.33, 11);
        const auto near = readVectorTile(vectorTile(11, bx, by));
        ASSERT_TRUE(near.count("places"));
        EXPECT_TRUE(named(near.at("places"), "Bolzano"));
        EXPECT_GE(count(near.at("places"), 1, "kind", "village"), 1);
    }
    {
        // A country border reaches the tiles of the Brenner pass.
        const auto [x, y] = tileAt(47.0, 11.5, 7);
        const auto layers = readVectorTile(vectorTile(7, x, y));
        ASSERT_TRUE(layers.count("boundaries"));
        // Type 2 with kind "country" keeps this apart from the region borders checked at zoom 8.
        EXPECT_GE(count(layers.at("boundaries"), 2, "kind", "country"), 1);
    }
}

TEST_F(DevServerOfflinePacks, TilesOverTheSeaOrOutsideTheMapAreValidAndEmpty)
{
    const auto [tx, ty] = tileAt(40.0, 12.0, 9);  // Tyrrhenian sea
    const auto [ax, ay] = tileAt(38.5, -30.0, 9); // open Atlantic, outside the data
    // Three tiles in one request: two that must be empty and one with content. The entries come
    // back in the order asked, so an empty one must not shift the next.
    const JsonObject body{{"tiles", JsonArray{JsonArray{9, tx, ty}, JsonArray{9, ax, ay}, JsonArray{0, 0, 0}}}};
    const Answer answer = post("/api/maps/vector/batch", body, token);
    ASSERT_EQ(answer.status, 200);
    const auto tiles = entries(answer.body);
    ASSERT_EQ(tiles.size(), 3u);
    for (int i : {0, 1}) {
        // First that the entry is present, then that it has no bytes. Only both together make it a
        // valid empty tile.
        ASSERT_TRUE(tiles[std::size_t(i)]) << i;
        EXPECT_TRUE(tiles[std::size_t(i)]->empty()) << i;
    }
    ASSERT_TRUE(tiles[2]);
    EXPECT_TRUE(readVectorTile(*tiles[2]).count("earth")) << "the whole world holds the map";

    // No elevation source: every terrain tile is missing.
    const Answer terrain = post("/api/maps/terrain/batch", body, token);
    // The batch as a whole succeeds; that the tiles are missing is said entry by entry.
    ASSERT_EQ(terrain.status, 200);
    const auto none = entries(terrain.body);
    ASSERT_EQ(none.size(), 3u);
    for (const auto& t : none) EXPECT_FALSE(t);
}

TEST_F(DevServerOfflinePacks, RefusesStrangersAndBadRequests)
{
    const JsonObject one{{"tiles", JsonArray{JsonArray{0, 0, 0}}}};
    // Without a token and with an invented one the answer is the same 401. The unknown kind of map
    // below is asked with a good token and gives 404.
    EXPECT_EQ(post("/api/maps/vector/batch", one).status, 401);
    EXPECT_EQ(post("/api/maps/vector/batch", one, "forged-token").status, 401);
    EXPECT_EQ(post("/api/maps/roads/batch", one, token).status, 404);
    JsonArray many;
    // The tile itself is valid and the same each time, so the refusal is about the number of
    // entries, even if they are duplicates.
    for (int i = 0; i < 501; ++i) many.push_back(JsonArray{0, 0, 0});
    struct Case {
        const char* what;
        // Raw text rather than a JSON object, so that a body which is not JSON can be sent too.
        std::string body;
    };
    // Zoom 1 has two tiles each way, numbered 0 and 1, so x = 2 is just outside. At zoom 16 the
    // tile 0, 0 does lie in the grid, so the depth alone is wrong. The two large numbers are 2^63
    // and 2^64 - 1; forced into a signed 64-bit number the second would become -1, so they must be
    // refused and not converted.
    const Case cases[] = {
        {"not JSON", "tiles"},
        {"no list", R"({"tiles": 3})"},
        {"not a triple", R"({"tiles": [[1, 0]]})"},
        {"not whole numbers", R"({"tiles": [[1, 0.5, 0]]})"},
        {"outside the grid", R"({"tiles": [[1, 2, 0]]})"},
        {"negative", R"({"tiles": [[1, -1, 0]]})"},
        {"zoom too deep", R"({"tiles": [[16, 0, 0]]})"},
        {"a number past 2^63 - 1", R"({"tiles": [[10, 9223372036854775808, 1]]})"},
        {"a zoom past 2^63 - 1", R"({"tiles": [[18446744073709551615, 0, 0]]})"},
        {"too many", JsonText::serializeStd(JsonObject{{"tiles", many}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Terrain has no source in this fixture and would report valid tiles as missing, but a bad
        // request must still give 400 there.
        for (const char* kind : {"vector", "terrain"}) {
            const Answer answer = post(std::string("/api/maps/") + kind + "/batch", c.body, token);
            EXPECT_EQ(answer.status, 400) << kind;
            EXPECT_FALSE(answer.error().empty()) << kind << ": " << answer.body;
        }
    }
}

} // namespace
} // namespace DevServer::Testing
