#include "gzip_texts.h"
#include "http/answer_compression.h"
#include "http/answer_pieces.h"
#include "http/kept_blocks.h"
#include "server_fixture.h"

#include <random>

namespace DevServer::Testing {
namespace {

TEST(AnswerCompressionAccept, ReadsTheCodingsAndTheirWeights)
{
    struct Case {
        const char* header;
        bool gzip;
    };
    const Case cases[] = {
        {"gzip", true},
        {"zstd, br, gzip, deflate", true},
        {"GZIP ; q=0.5", true},
        {"x-gzip", true},
        {"*", true},
        {"", false},
        {"identity", false},
        {"br, deflate", false},
        {"gzip;q=0", false},
        {"gzip; q=0.000, *", false}, // the named coding counts over the wildcard
        {"*;q=0", false},
        {"br, *;q=0.1", true},
        {"gzipped", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerCompression::acceptsGzip(c.header), c.gzip) << c.header;
}

// Answers are compressed piece by piece as they go out: the pieces together are one gzip
// stream of the whole text, for texts of no, one and many input slices and output pieces.
TEST(AnswerCompressionStream, ThePiecesMakeOneGzipStreamOfTheWholeText)
{
    const std::string noise = incompressible(300000, 12345);
    std::string repetitive;
    for (int i = 0; i < 40000; ++i) repetitive += R"({"id":"r-)" + std::to_string(i) + R"(","f":{}},)";
    for (const std::string& text : {std::string(), std::string("{}"), repetitive, noise}) {
        AnswerCompression::GzipStream stream{std::string(text)};
        ASSERT_TRUE(stream.ok());
        std::string packed;
        int pieces = 0;
        while (!stream.finished()) {
            const std::optional<std::string_view> piece = stream.next();
            ASSERT_TRUE(piece);
            packed += *piece;
            ++pieces;
            ASSERT_LT(pieces, 10000);
        }
        EXPECT_TRUE(gunzip(packed) == text) << text.size() << " bytes in " << pieces << " pieces";
        if (text == noise) {
            EXPECT_GT(pieces, 2) << "an answer goes out before all of it is packed";
        }
    }
}

// Pieces that arrive while the stream is read, one or several between two blocks asked for,
// and after every block there was had gone out: each gets its block, in order.
TEST(AnswerCompressionStream, PiecesWrittenWhileTheStreamIsReadAllGetTheirBlocks)
{
    constexpr std::size_t block = AnswerPieces::pieceBytes;
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < 7; ++i)
        texts.push_back(i % 2 == 0 ? incompressible(block, 100 + i) : std::string(block, static_cast<char>('a' + i)));
    auto pieces = std::make_shared<AnswerPieces>();
    pieces->add(texts[0]);
    AnswerCompression::GzipStream stream(pieces);
    ASSERT_TRUE(stream.ok());
    std::string packed;
    const auto next = [&] {
        const std::optional<std::string_view> piece = stream.next();
        ASSERT_TRUE(piece);
        packed += *piece;
    };
    next(); // the header
    next(); // piece 0's block
    // Two at once, then one at a time; the last comes with the end.
    pieces->add(texts[1]);
    pieces->add(texts[2]);
    next();
    pieces->add(texts[3]);
    next();
    next();
    pieces->add(texts[4]);
    pieces->add(texts[5]);
    next();
    next();
    pieces->finish(texts[6]);
    while (!stream.finished()) next();
    std::string whole;
    for (const std::string& text : texts) whole += text;
    EXPECT_TRUE(gunzip(packed) == whole);
}

// The whole gzip form of a text, its pieces joined; empty when a piece failed.
std::string packed(const std::string& text)
{
    AnswerCompression::GzipStream stream{std::string(text)};
    std::string out;
    while (stream.ok() && !stream.finished()) {
        const std::optional<std::string_view> piece = stream.next();
        if (!piece) return {};
        out += *piece;
    }
    return out;
}

// Texts on the edges of the blocks, and contents that take the compressor's other ways: runs
// that go on across a block's edge (matches reaching into its seed) and bytes that do not
// compress (stored blocks), alone and followed by text that does.
TEST(AnswerCompressionStream, TextsOnTheBlockEdgesInflateToThemselves)
{
    constexpr std::size_t block = AnswerPieces::pieceBytes;
    std::mt19937 random(20240501);
    const auto noise = [&random](std::size_t size) {
        std::string text(size, '\0');
        for (char& c : text) c = static_cast<char>(random() & 0xff);
        return text;
    };
    std::string records;
    for (int i = 0; records.size() <= block; ++i)
        records += R"({"id":"rec-)" + std::to_string(i) + R"(","type":"duty","fields":{"count":{"v":)" +
                   std::to_string(i % 17) + R"(,"t":"00000lvmtqo00-00000-seed"}}},)";
    records.resize(block + 1);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"one byte", "x"},
        {"a run of a block less a byte", std::string(block - 1, 'a')},
        {"a run of one block", std::string(block, 'a')},
        {"a run of a block and a byte", std::string(block + 1, 'a')},
        {"a run of two blocks", std::string(2 * block, 'a')},
        {"random bytes of one block", noise(block)},
        {"random bytes of a block and a byte", noise(block + 1)},
        {"random bytes of three blocks and a byte", noise(3 * block + 1)},
        {"random bytes, then a run", noise(block + 100) + std::string(block, 'b')},
        {"records of a block and a byte", records},
    };
    for (const Case& c : cases) {
        const std::string gzip = packed(c.text);
        ASSERT_FALSE(gzip.empty()) << c.what;
        EXPECT_TRUE(gunzip(gzip) == c.text) << c.what;
    }
}

// A block kept from an earlier answer is taken again only for the same piece after the same
// seed: a piece that comes again after other text still inflates to itself, and an answer that
// comes again is the same stream.
TEST(AnswerCompressionStream, KeptBlocksAreTakenOnlyForTheSamePieceAndSeed)
{
    constexpr std::size_t block = AnswerPieces::pieceBytes;
    std::string records;
    for (int i = 0; records.size() < block; ++i)
        records += R"({"id":"kept-)" + std::to_string(i) + R"(","type":"duty","fields":{"n":{"v":)" + std::to_string(i) +
                   R"(,"t":"00000lvmtqo00-00000-seed"}}},)";
    records.resize(block);
    // The second piece is the same in both; the seeds before it differ (the first one's end
    // repeats the records the second piece holds, so its block refers back into the seed).
    const std::string first = incompressible(block - 40000, 7) + records.substr(0, 40000) + records + "end";
    const std::string second = incompressible(block, 8) + records + "end";
    const std::string firstGzip = packed(first);
    EXPECT_TRUE(gunzip(firstGzip) == first);
    // Compressed a second time, its blocks are kept; the third time they are taken.
    EXPECT_EQ(packed(first), firstGzip);
    EXPECT_TRUE(gunzip(packed(second)) == second);
    EXPECT_EQ(packed(first), firstGzip);
}

TEST(KeptBlocks, KeepsWhatCameTwiceFindsOnlyThatAndDropsTheLeastRecentlyUsed)
{
    const std::string a(1000, 'a');
    const std::string b(1000, 'b');
    const std::string c(1000, 'c');
    const auto blockOf = [](KeptBlocks& kept, const std::string& seed, const std::string& piece) {
        const auto found = kept.find(seed, piece);
        return found ? *found->block + "/" + std::to_string(found->crc) : std::string("none");
    };
    // Pieces compressed a second time are kept.
    const auto keepAgain = [](KeptBlocks& kept, const std::string& seed, const std::string& piece, std::uint32_t crc,
                              const std::string& block) {
        kept.keep(seed, piece, crc, block);
        kept.keep(seed, piece, crc, block);
    };
    KeptBlocks kept(3 * 1100);
    kept.keep("seed", a, 1, "A");
    EXPECT_EQ(blockOf(kept, "seed", a), "none") << "compressed once";
    EXPECT_EQ(kept.bytes(), 0u);
    kept.keep("seed", a, 1, "A");
    EXPECT_EQ(blockOf(kept, "seed", a), "A/1");
    keepAgain(kept, "seed", b, 2, "B");
    EXPECT_EQ(blockOf(kept, "Seed", a), "none") << "another seed";
    EXPECT_EQ(blockOf(kept, "seed", std::string(999, 'a') + "b"), "none") << "another piece";
    EXPECT_EQ(blockOf(kept, "seed", a), "A/1");
    // a was used after b: b goes first.
    keepAgain(kept, "seed", c, 3, "C");
    keepAgain(kept, "seed", std::string(1000, 'd'), 4, "D");
    EXPECT_EQ(blockOf(kept, "seed", b), "none");
    EXPECT_EQ(blockOf(kept, "seed", a), "A/1");
    EXPECT_EQ(blockOf(kept, "seed", c), "C/3");
    EXPECT_LE(kept.bytes(), 3u * 1100);
    // Kept again under the same key: the newer block counts, once.
    kept.keep("seed", a, 1, "A2");
    EXPECT_EQ(blockOf(kept, "seed", a), "A2/1");
    EXPECT_LE(kept.bytes(), 3u * 1100);
    // The same head, size and seed find the entry; the bytes after the head tell them apart.
    KeptBlocks heads(20000);
    const std::string longer(5000, 'l');
    keepAgain(heads, "seed", longer, 5, "L");
    EXPECT_EQ(blockOf(heads, "seed", std::string(4999, 'l') + "x"), "none");
    EXPECT_EQ(blockOf(heads, "seed", longer), "L/5");
    heads.clear();
    EXPECT_EQ(blockOf(heads, "seed", longer), "none");
    EXPECT_EQ(heads.bytes(), 0u);
    KeptBlocks tiny(100);
    keepAgain(tiny, "seed", a, 1, "A");
    EXPECT_EQ(blockOf(tiny, "seed", a), "none") << "a block larger than the whole room is not kept";
    EXPECT_EQ(tiny.bytes(), 0u);
}

class DevServerCompression : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("anna", "a fine password");
        token = signIn("anna", "a fine password");
        auto db = server->database().lock();
        for (int i = 0; i < 60; ++i) {
            JsonObject fields;
            fields["name"] = JsonObject{{"v", "A record with a name long enough to fill an answer"},
                                        {"t", "00000lvmtqo00-00000-test"}};
            StoredRecord record{"r-" + std::to_string(i), "note", RecordStore::takeSeq(db), std::move(fields)};
            RecordStore::save(db, record, "test", startMillis);
        }
    }

    // The raw answer, not decompressed by the client.
    httplib::Result fetch(const std::string& path, const std::string& body, const std::string& acceptEncoding)
    {
        auto c = client();
        c.set_decompress(false);
        httplib::Headers h = headers(token);
        h.emplace("accept-encoding", acceptEncoding);
        return body.empty() ? c.Get(path.c_str(), h) : c.Post(path.c_str(), h, body, "application/json");
    }

    std::string token;
};

TEST_F(DevServerCompression, LargeAnswersComeOnceGzippedAndSmallOnesAsTheyAre)
{
    const std::string request = R"({"seq":0,"patches":[]})";
    const auto plain = fetch("/api/sync", request, "identity");
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->status, 200);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    ASSERT_GE(plain->body.size(), AnswerCompression::minBytes);

    // The library's own coders are asked for first; the answer still comes in gzip only.
    const auto packed = fetch("/api/sync", request, "zstd, br, gzip, deflate");
    ASSERT_TRUE(packed);
    ASSERT_EQ(packed->status, 200);
    EXPECT_EQ(packed->get_header_value_count("Content-Encoding"), 1u);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    EXPECT_LT(packed->body.size(), plain->body.size());
    EXPECT_TRUE(gunzip(packed->body) == plain->body);
    EXPECT_EQ(packed->get_header_value("Content-Type").rfind("application/json", 0), 0u);

    // Without gzip among the accepted codings the large answer is not compressed at all.
    const auto brotliOnly = fetch("/api/sync", request, "br");
    ASSERT_TRUE(brotliOnly);
    EXPECT_FALSE(brotliOnly->has_header("Content-Encoding"));
    EXPECT_TRUE(brotliOnly->body == plain->body);

    const auto small = fetch("/api/info", "", "br, gzip");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
    EXPECT_FALSE(small->has_header("Content-Encoding"));
    EXPECT_TRUE(JsonText::tryParse(small->body).has_value());

    // Errors take the same way.
    const auto unknown = fetch("/api/nothing-here", "", "br, gzip");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_FALSE(unknown->has_header("Content-Encoding"));
    EXPECT_TRUE(JsonText::tryParse(unknown->body).has_value());
}

} // namespace
} // namespace DevServer::Testing
