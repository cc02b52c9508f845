/*
 * Packs generated data with zlib and checks that GzipBody gives it back whole, or refuses it with
 * the right message. gzipOf() builds a real gzip member from sample(), and the test then damages
 * copies of that one member. Each refusal is checked both by the empty optional and by the error
 * text.
 */
#include "services/gzip_body.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

namespace {

QByteArray gzipOf(const QByteArray& plain)
{
    z_stream s{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&s, uLong(plain.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    s.avail_in = uInt(plain.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    // One call is enough because the output was sized from deflateBound(); total_out then gives
    // the length to keep.
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// Text that packs well and bytes that do not, several megabytes of them: the member's size
// is read from its end to make room at once.
QByteArray sample(qsizetype bytes)
{
    QByteArray out;
    // The fixed seed gives the same bytes on each run. Whole records are appended, so the result
    // may exceed the size asked for.
    std::mt19937 random(7);
    while (out.size() < bytes) {
        out += R"({"id":"duty:)" + QByteArray::number(out.size()) + R"(","f":{"note":{"v":"a line of text"}}},)";
        for (int i = 0; i < 16; ++i) out += char(random() % 256);
    }
    return out;
}

TEST(GzipBody, InflatesWholeMembersAndRefusesTheRest)
{
    const QByteArray big = sample(3 << 20);
    const QByteArray packed = gzipOf(big);
    ASSERT_TRUE(GzipBody::isGzip(packed));
    EXPECT_FALSE(GzipBody::isGzip(big));
    EXPECT_FALSE(GzipBody::isGzip(QByteArray("\x1f\x8b", 2)));

    const std::optional<QByteArray> whole = GzipBody::inflate(packed, big.size());
    ASSERT_TRUE(whole);
    EXPECT_TRUE(*whole == big);
    // An empty member is a success holding no bytes, not a refusal.
    EXPECT_EQ(GzipBody::inflate(gzipOf({}), 10), QByteArray());
    EXPECT_EQ(GzipBody::inflate(packed + "after the member", big.size()), big) << "what follows the member is not read";

    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype max;
        const char* error;
    };
    const auto flippedAt = [&](qsizetype at) {
        QByteArray bytes = packed;
        bytes[at] = char(~bytes[at]);
        return bytes;
    };
    const QByteArray flipped = flippedAt(packed.size() / 2);
    // A gzip member ends in four checksum bytes and four size bytes, so size() - 8 hits the
    // checksum and chopped(4) removes the size. Inverting the last byte turns the size's top byte
    // from 0 to 255, a claim of about 4 GB, which must still read as broken data and not as too
    // large.
    const Case cases[] = {
        {"cut in the middle", packed.left(packed.size() / 2), big.size(), "data ends early"},
        {"cut before its end", packed.chopped(4), big.size(), "data ends early"},
        {"a byte changed", flipped, big.size(), "broken data"},
        {"its checksum changed", flippedAt(packed.size() - 8), big.size(), "broken data"},
        {"its size changed", flippedAt(packed.size() - 1), big.size(), "broken data"},
        {"one byte over the limit", packed, big.size() - 1, "too large"},
        {"no gzip", big, big.size(), "broken data"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(GzipBody::inflate(c.bytes, c.max, &error)) << c.name;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.name;
    }
}

} // namespace
