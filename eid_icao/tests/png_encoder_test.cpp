#include "eid_errors.h"
#include "eid_printers.h"
#include "png_encoder.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

int pngColourType(const QByteArray& png) { return static_cast<unsigned char>(png[25]); }

// The filtered rows, read back by inflating the IDAT.
QByteArray pngInflatedRows(const QByteArray& png)
{
    const qsizetype at = png.indexOf("IDAT");
    const quint32 length = quint32(static_cast<unsigned char>(png[at - 4])) << 24 | quint32(static_cast<unsigned char>(png[at - 3])) << 16
        | quint32(static_cast<unsigned char>(png[at - 2])) << 8 | quint32(static_cast<unsigned char>(png[at - 1]));
    const QByteArray zlib = png.mid(at + 4, length);
    // qUncompress wants the expected size in front of the zlib stream.
    QByteArray framed(4, '\0');
    framed[0] = char(0x00);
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
                const auto* s = reinterpret_cast<const unsigned char*>(samples.constData()) + (y * w + x) * c.channels;
                const QRgb p = rgba.pixel(x, y);
                const int grey = s[0];
                switch (c.channels) {
                case 1: ASSERT_EQ(qRed(p), grey); break;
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
    EXPECT_EQ(image.pixel(399, 299) & 0xFFFFFF, QRgb(uchar(noise[noise.size() - 3]) << 16 | uchar(noise[noise.size() - 2]) << 8 | uchar(noise[noise.size() - 1])));

    const QByteArray flat = encodePng(1000, 100, 1, QByteArray(100000, '\x42'));
    EXPECT_LT(flat.size(), 2000);

    const QByteArray empty = encodePng(5, 0, 3, {});
    EXPECT_TRUE(empty.startsWith(QByteArray::fromHex("89504E470D0A1A0A")));
    EXPECT_TRUE(empty.endsWith(QByteArray::fromHex("0000000049454E44AE426082")));
    EXPECT_TRUE(pngInflatedRows(empty).isEmpty());
}

TEST(EncodePng, RefusesBadArguments)
{
    EXPECT_THROW(encodePng(1, 1, 5, QByteArray(5, '\0')), EidArgumentError);
    EXPECT_THROW(encodePng(1, 1, 0, QByteArray()), EidArgumentError);
    try {
        encodePng(1, 1, 3, QByteArray(4, '\0'));
        FAIL();
    } catch (const EidArgumentError& e) {
        EXPECT_EQ(e.message(), "Expected 3 samples");
    }
}
