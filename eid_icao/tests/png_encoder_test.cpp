/*
 * Checks encodePng from two sides: QImage decodes the finished picture, while the helpers cut out
 * the compressed stream and inflate it to show the filter bytes and row lengths that a decoder
 * hides. Some tests also look at the first bits and last bytes of that stream. Random samples come
 * from generators with fixed seeds, so each run encodes the same pictures.
 */
#include "eid_errors.h"
#include "eid_printers.h"
#include "png_encoder.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The colour type follows the 8-byte signature, the IHDR length and name (4 + 4), width and height
// (4 + 4) and the bit depth (1), which makes offset 25.
int pngColourType(const QByteArray& png) { return static_cast<unsigned char>(png[25]); }

// The zlib stream in the IDAT chunk.
QByteArray pngIdat(const QByteArray& png)
{
    const qsizetype at = png.indexOf("IDAT");
    // The chunk length is the big-endian number in front of the name. Without the unsigned casts a
    // byte such as 0x80 would be sign-extended and spoil the upper bits.
    const quint32 length = quint32(static_cast<unsigned char>(png[at - 4])) << 24 | quint32(static_cast<unsigned char>(png[at - 3])) << 16
        | quint32(static_cast<unsigned char>(png[at - 2])) << 8 | quint32(static_cast<unsigned char>(png[at - 1]));
    return png.mid(at + 4, length);
}

// The filtered rows, read back by inflating the IDAT.
QByteArray pngInflatedRows(const QByteArray& png)
{
    const QByteArray zlib = pngIdat(png);
    // qUncompress wants the expected size in front of the zlib stream.
    QByteArray framed(4, '\0');
    framed[0] = char(0x00);
    // The prefix 00 10 00 00 announces 1048576 bytes, more than the largest picture inflated here:
    // 256 rows of 1 + 256 * 4 bytes, or 262400.
    framed[1] = char(0x10);
    return qUncompress(framed + zlib);
}

} // namespace

TEST(EncodePng, WritesEveryChannelLayoutThatADecoderReadsBack)
{
    struct Case { int channels; int colourType; QImage::Format expected; };
    const std::vector<Case> cases = {
        {1, 0, QImage::Format_Grayscale8}, {2, 4, QImage::Format_ARGB32}, {3, 2, QImage::Format_RGB32}, {4, 6, QImage::Format_ARGB32},
    };
    const int w = 37, h = 23;
    for (const Case& c : cases) {
        QByteArray samples(w * h * c.channels, Qt::Uninitialized);
        for (qsizetype i = 0; i < samples.size(); ++i) samples[i] = char((i * 31 / 7 + (i % 13) * 5) & 0xFF);
        const QByteArray png = encodePng(w, h, c.channels, samples);
        EXPECT_EQ(pngColourType(png), c.colourType);
        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG")) << c.channels;
        ASSERT_EQ(image.size(), QSize(w, h));
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Samples are interleaved without padding: with 3 channels, pixel (2, 1) starts at
                // (1 * 37 + 2) * 3 = 117.
                const auto* s = reinterpret_cast<const unsigned char*>(samples.constData()) + (y * w + x) * c.channels;
                const QRgb p = rgba.pixel(x, y);
                const int grey = s[0];
                switch (c.channels) {
                case 1: ASSERT_EQ(qRed(p), grey); break;
                // Alpha is compared for each pixel, grey only where the pixel is opaque.
                case 2: ASSERT_EQ(qAlpha(p), s[1]); if (s[1] == 255) { ASSERT_EQ(qRed(p), grey); } break;
                case 3: ASSERT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(s[0], s[1], s[2])); break;
                case 4: ASSERT_EQ(qAlpha(p), s[3]); if (s[3] == 255) { ASSERT_EQ(qRed(p), s[0]); } break;
                }
            }
        }
    }
}

TEST(EncodePng, ChoosesTheCheapestFilterPerRow)
{
    // A one-pixel grey image: every filter costs the same, the lowest number wins.
    const QByteArray one = encodePng(1, 1, 1, QByteArray(1, '\x80'));
    EXPECT_EQ(pngColourType(one), 0);
    EXPECT_EQ(pngInflatedRows(one), QByteArray::fromHex("0080"));

    // A ramp along the row is cheapest with Sub; the same row twice is cheapest with Up.
    QByteArray ramp;
    for (int i = 0; i < 16; ++i) ramp.append(char(100 + i * 9));
    // Each row is a filter byte and 16 samples, so the second filter byte is at 17. Paeth predicts
    // as well as Sub on the first row and as well as Up on the second, so both results also rely
    // on the lower number winning a tie.
    const QByteArray rows = pngInflatedRows(encodePng(16, 2, 1, ramp + ramp));
    ASSERT_EQ(rows.size(), 34);
    EXPECT_EQ(rows[0], char(1));
    EXPECT_EQ(rows[17], char(2));
    EXPECT_EQ(rows.mid(18), QByteArray(16, '\0'));
}

TEST(EncodePng, CompressesLargeImagesAndEmptyOnes)
{
    const int w = 400, h = 300;
    QByteArray noise(w * h * 3, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char(random.bounded(256));
    QImage image;
    ASSERT_TRUE(image.loadFromData(encodePng(w, h, 3, noise), "PNG"));
    // The last pixel comes from the last three samples; the mask drops the alpha that QImage adds.
    EXPECT_EQ(image.pixel(399, 299) & 0xFFFFFF, QRgb(uchar(noise[noise.size() - 3]) << 16 | uchar(noise[noise.size() - 2]) << 8 | uchar(noise[noise.size() - 1])));

    const QByteArray flat = encodePng(1000, 100, 1, QByteArray(100000, '\x42'));
    EXPECT_LT(flat.size(), 2000);

    const QByteArray empty = encodePng(5, 0, 3, {});
    EXPECT_TRUE(empty.startsWith(QByteArray::fromHex("89504E470D0A1A0A")));
    // The closing IEND chunk: length zero, its name and its CRC.
    EXPECT_TRUE(empty.endsWith(QByteArray::fromHex("0000000049454E44AE426082")));
    EXPECT_TRUE(pngInflatedRows(empty).isEmpty());
}

TEST(EncodePng, WritesItsOwnDynamicBlocksThatAStandardInflaterReads)
{
    // No rows: the zlib header, one final dynamic block with the end of block alone, Adler-32 1.
    const QByteArray empty = pngIdat(encodePng(3, 0, 1, {}));
    EXPECT_TRUE(empty.startsWith(QByteArray::fromHex("789C")));
    // Deflate fills bytes from the lowest bit: BFINAL is bit 0 and BTYPE bits 1 and 2, so a final
    // dynamic block gives 1 + (2 << 1) = 5, and one that is not final gives 4.
    EXPECT_EQ(static_cast<unsigned char>(empty[2]) & 0x7, 0x5) << "BFINAL 1, BTYPE 2";
    EXPECT_TRUE(empty.endsWith(QByteArray::fromHex("00000001")));

    // Pictures of every kind come back byte for byte: runs (matches of 258 at distance 1),
    // repeats far apart, noise of more than one block (32768 symbols each) and tiny rows.
    QRandomGenerator random(11);
    struct Case { const char* name; int width, height, channels; QByteArray samples; };
    std::vector<Case> cases;
    cases.push_back({"one value", 700, 300, 1, QByteArray(700 * 300, '\x42')});
    QByteArray stripes(300 * 200 * 3, Qt::Uninitialized);
    // i / 3 % 300 is the column, so the left half of each row repeats 0, 20, 40 and the right half
    // 250, 249, 248.
    for (qsizetype i = 0; i < stripes.size(); ++i) stripes[i] = char((i / 3 % 300) < 150 ? 20 * (i % 3) : 250 - (i % 3));
    cases.push_back({"stripes", 300, 200, 3, stripes});
    QByteArray noise(256 * 256 * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char(random.bounded(256));
    cases.push_back({"noise", 256, 256, 4, noise});
    QByteArray tile(64 * 512 * 2, Qt::Uninitialized);
    // About one sample in four is random; the others follow a pattern that repeats after 97 bytes.
    for (qsizetype i = 0; i < tile.size(); ++i) tile[i] = char(random.bounded(4) == 0 ? random.bounded(256) : (i % 97) * 2);
    cases.push_back({"mostly a pattern", 64, 512, 2, tile});
    cases.push_back({"a column", 1, 9, 1, QByteArray::fromHex("000102030405060708")});
    // Values of geometric frequencies: a Huffman tree deeper than 15 bits, which must be flattened.
    QByteArray skewed(400 * 500, Qt::Uninitialized);
    for (qsizetype i = 0; i < skewed.size(); ++i) {
        int v = 0;
        while (v < 40 && random.bounded(2) == 0) ++v;
        // Each step of v is about half as frequent as the one before: 0 for half the samples, 6
        // for a quarter, 12 for an eighth. The limit of 40 keeps v * 6 within a byte.
        skewed[i] = char(v * 6);
    }
    cases.push_back({"skewed", 400, 500, 1, skewed});
    for (const Case& c : cases) {
        const QByteArray png = encodePng(c.width, c.height, c.channels, c.samples);
        const QByteArray rows = pngInflatedRows(png);
        // Each row has one filter byte in front: 700 grey samples in 300 rows give 701 * 300 =
        // 210300 bytes.
        ASSERT_EQ(rows.size(), qsizetype(c.width * c.channels + 1) * c.height) << c.name;
        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG")) << c.name;
        ASSERT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
        if (c.channels == 1) {
            const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
            // QImage pads its scan lines to multiples of four bytes, so rows are compared one at a
            // time and only over the picture's width.
            for (int y = 0; y < c.height; ++y)
                ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(grey.constScanLine(y)), c.width), c.samples.mid(qsizetype(y) * c.width, c.width)) << c.name;
        }
    }
    // A run compresses to almost nothing; noise of 262144 bytes needs several blocks, the first
    // one not final.
    EXPECT_LT(pngIdat(encodePng(700, 300, 1, cases[0].samples)).size(), 1500);
    EXPECT_EQ(static_cast<unsigned char>(pngIdat(encodePng(256, 256, 4, noise))[2]) & 0x7, 0x4) << "BFINAL 0, BTYPE 2";
}

TEST(EncodePng, RefusesBadArguments)
{
    // The sample counts fit the channel counts here, so the refusal is about the channels
    // themselves.
    EXPECT_THROW(encodePng(1, 1, 5, QByteArray(5, '\0')), EidArgumentError);
    EXPECT_THROW(encodePng(1, 1, 0, QByteArray()), EidArgumentError);
    try {
        // One pixel of three channels needs 3 samples; a surplus is refused, not ignored.
        encodePng(1, 1, 3, QByteArray(4, '\0'));
        FAIL();
    } catch (const EidArgumentError& e) {
        EXPECT_EQ(e.message(), "Expected 3 samples");
    }
}
