/*
 * Tests the JPEG 2000 decoder with pictures encoded on the spot by opj_compress and with
 * codestreams built by hand. Encoded pictures show that pixels survive, exactly or closely, over
 * many encoder settings, while J2kHeader and the box helpers produce headers with one chosen
 * defect each. Damaged files may give a picture or a FormatError, nothing else, and some are
 * decoded in a child process with limited memory. Tests that need the encoder skip themselves when
 * it is not installed; the header and box failures are checked without it.
 */
#include "eid_errors.h"
#include "icao_records.h"
#include "jpeg2000.h"
#include "jpeg2000_parts.h"
#include "jpeg2000_samples.h"

#include <QFile>
#include <QImage>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace Jpeg2000Samples;

namespace {

// Has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper it would
// leave just the helper while the test went on.
#define JPEG2000_NEED_ENCODER()                                                   \
    if (encoderPath().isEmpty()) GTEST_SKIP() << "opj_compress is not installed"

// Gives the message of a FormatError, or "(decoded)" for success. Other exceptions pass through,
// so a decoder that fails in another way fails the test.
std::string jpeg2000Failure(const QByteArray& bytes)
{
    try {
        decodeJpeg2000(bytes);
    } catch (const FormatError& e) {
        return e.message().toStdString();
    }
    return "(decoded)";
}

QByteArray jpeg2000Bytes(const std::vector<int>& samples, int maxval)
{
    QByteArray b;
    // Rounds to the nearest byte; with a maxval of 255 the samples stay as they are.
    for (int v : samples) b.append(char(std::lround(v * 255.0 / maxval)));
    return b;
}

// A main header: SIZ (one 8-bit component unless told), COD (no precincts unless given) and QCD.
struct J2kHeader
{
    // The defaults describe a picture of 16 by 16 points in a single tile, so one tile-part for
    // tile 0 completes it. A test that enlarges the picture has to set the tile size too if it
    // wants to keep one tile.
    quint32 width = 16, height = 16, x0 = 0, y0 = 0, tileWidth = 16, tileHeight = 16;
    int components = 1;
    // Holds the bit depth less one: 7 means 8 bits, and 16 means 17.
    int ssiz = 7;
    int dx = 1;
    int chromaDx = 0; // the components after the first, when set
    // Also sets the number of default quantization steps, three per level and one for the lowest
    // band.
    int levels = 1;
    int componentTransform = 0;
    QByteArray quantization; // the QCD content, when set
    int blockStyle = 0;
    int transform = 1;
    // One byte per resolution, lowest first: the low half is the exponent of the width, the high
    // half that of the height. F0 is therefore 1 point wide.
    QByteArray precincts;
    bool withCod = true, withQcd = true;

    // Writes the segments in the order SIZ, COD, QCD. Each length field counts its own two bytes
    // but not the marker, hence the 2 + size. With one component SIZ has 39 bytes of content, so
    // its length is 41 and the whole segment takes 43.
    QByteArray bytes() const
    {
        QByteArray siz = be16(0) + be32(width) + be32(height) + be32(x0) + be32(y0) + be32(tileWidth) + be32(tileHeight) + be32(0) + be32(0)
            + be16(quint16(components));
        // Three bytes per component: depth, horizontal step and vertical step. chromaDx replaces
        // the horizontal step from the second component on, and 0 leaves it at dx.
        for (int c = 0; c < components; ++c) siz += bytesOf({ssiz, c > 0 && chromaDx ? chromaDx : dx, 1});
        QByteArray out = QByteArray::fromHex("FF4FFF51") + be16(quint16(2 + siz.size())) + siz;
        if (withCod) {
            // The first byte says whether precinct sizes follow. The pair 0, 1 is a 16-bit layer
            // count of one, and the two 4s stand for code-blocks of 64 by 64, since the stored
            // exponent is 2 less than the real one.
            const QByteArray cod = bytesOf({precincts.isEmpty() ? 0 : 1, 0, 0, 1, componentTransform, levels, 4, 4, blockStyle, transform})
                + precincts;
            out += QByteArray::fromHex("FF52") + be16(quint16(2 + cod.size())) + cod;
        }
        if (withQcd) {
            QByteArray qcd = quantization;
            if (qcd.isEmpty()) {
                // 40 hex selects the style without quantization, where each band has one byte. One
                // level gives 3 * 1 + 1 = 4 bands.
                qcd.append(char(0x40));
                for (int i = 0; i < 3 * levels + 1; ++i) qcd.append(char(0x48));
            }
            out += QByteArray::fromHex("FF5C") + be16(quint16(2 + qcd.size())) + qcd;
        }
        return out;
    }
};

// One empty tile-part for tile 0 and the end of the codestream.
QByteArray j2kTilePart(quint16 tile = 0, quint16 lsot = 10) { return QByteArray::fromHex("FF90") + be16(lsot) + be16(tile) + be32(15) + QByteArray::fromHex("0001FF9300") + QByteArray::fromHex("FFD9"); }

// In a child process: decodes with half a gigabyte of address space beyond what the process
// holds, and exits with 0 when the picture decoded. A decoder that asks for gigabytes fails
// there instead of getting pages it never touches.
[[noreturn]] void jpeg2000DecodeWithLittleMemory(const QByteArray& bytes)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray text = status.readAll();
    // Skips the seven characters of "VmSize:". The value is given in kB, so the first word after
    // it is multiplied by 1024.
    const qsizetype at = text.indexOf("VmSize:") + 7;
    const rlim_t inUse = rlim_t(text.mid(at, text.indexOf('\n', at) - at).trimmed().split(' ').value(0).toULongLong()) * 1024;
    // The limit has to start from what is already mapped, because an absolute one could lie below
    // it and make every allocation fail.
    const rlimit limit{inUse + (rlim_t(512) << 20), inUse + (rlim_t(512) << 20)};
    setrlimit(RLIMIT_AS, &limit);
    // An allocation that fails inside the decoder leads to an exit status other than 0, whether it
    // arrives here as a FormatError or escapes as another exception.
    const std::string failure = jpeg2000Failure(bytes);
    std::fprintf(stderr, "%s\n", failure.c_str());
    // Ends the child at once, without running exit handlers or static destructors that belong to
    // the test process.
    std::_Exit(failure == "(decoded)" ? 0 : 1);
}

void jpeg2000WithinAddressSpace(const QByteArray& bytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    (void)bytes; // the sanitizers reserve terabytes of address space up front
#else
    // The statement runs in a child process, so the lowered limit never touches the tests that
    // follow.
    EXPECT_EXIT(jpeg2000DecodeWithLittleMemory(bytes), ::testing::ExitedWithCode(0), "");
#endif
}

} // namespace

TEST(DecodeJpeg2000, DataThatEndsEarlyIsShownAsFarAsItCame)
{
    JPEG2000_NEED_ENCODER();
    // Three tiles of ten rows; the file ends half-way into the last one.
    const std::vector<int> samples = picture(40, 30, 3);
    // Tiles of 40 by 10 on a picture 30 rows high: tile 0 has rows 0 to 9, tile 1 rows 10 to 19,
    // tile 2 rows 20 to 29.
    const QByteArray file = encode(pnmName(3), pnm(40, 30, 3, 255, samples), QStringLiteral("jp2"), {"-t", "40,10", "-n", "3"});
    ASSERT_FALSE(file.isEmpty());
    // Start of a tile-part: the marker FF90, the segment length 000A and the tile index 0002.
    const qsizetype last = file.lastIndexOf(QByteArray::fromHex("FF90000A0002"));
    ASSERT_GT(last, 0);
    // The length of the tile-part follows the marker, segment length and index, two bytes each, so
    // it starts at + 6. The first byte is widened to quint32 because a shift by 24 could overflow
    // an int.
    const quint32 length = quint32(uchar(file[last + 6])) << 24 | uchar(file[last + 7]) << 16 | uchar(file[last + 8]) << 8 | uchar(file[last + 9]);
    const QByteArray cut = file.left(last + length / 2);

    const DecodedImage image = decodeJpeg2000(cut);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    ASSERT_EQ(image.channels, 3);
    const QByteArray original = jpeg2000Bytes(samples, 255);
    // Twenty rows of 40 points with three bytes each, 2400 bytes, belong to the two complete
    // tiles.
    EXPECT_EQ(image.pixels.left(20 * 40 * 3), original.left(20 * 40 * 3)) << "the tiles that came whole, exactly";
    EXPECT_NE(image.pixels.mid(20 * 40 * 3), original.mid(20 * 40 * 3)) << "the cut tile is not what was sent";

    // The face of a chip whose data group ends early: shown as far as it came.
    const IcaoImage face = IcaoImage::sniff(cut);
    ASSERT_TRUE(face.displayBytes());
    // The cut picture is still converted to a PNG of full size.
    EXPECT_EQ(QImage::fromData(*face.displayBytes(), "PNG").size(), QSize(40, 30));

    // A tile that never came stays black; the others are whole.
    const QByteArray missing = file.left(last) + QByteArray::fromHex("FFD9");
    // The last tile-part is gone and the end marker follows directly. The image keeps its 30 rows,
    // and the 1200 bytes of the last ten are zero.
    const DecodedImage partial = decodeJpeg2000(missing);
    ASSERT_EQ(partial.pixels.size(), image.pixels.size());
    EXPECT_EQ(partial.pixels.left(20 * 40 * 3), original.left(20 * 40 * 3));
    EXPECT_EQ(partial.pixels.mid(20 * 40 * 3), QByteArray(10 * 40 * 3, '\0')) << "the missing tile";
    const qsizetype middle = file.lastIndexOf(QByteArray::fromHex("FF90000A0001"));
    ASSERT_GT(middle, 0);
    // Leaves out tile 1 alone. Tile 2 must still land in its own rows, so placement has to follow
    // the tile index and not the order of arrival.
    const DecodedImage gap = decodeJpeg2000(file.left(middle) + file.mid(last));
    EXPECT_EQ(gap.pixels.left(10 * 40 * 3), original.left(10 * 40 * 3));
    EXPECT_EQ(gap.pixels.mid(10 * 40 * 3, 10 * 40 * 3), QByteArray(10 * 40 * 3, '\0')) << "the missing middle tile";
    EXPECT_EQ(gap.pixels.mid(20 * 40 * 3), original.mid(20 * 40 * 3));

    // A tile-part that claims far more than there is allocates nothing for what never came.
    QByteArray claims = cut;
    // The length field now claims 3,053,453,345 bytes, while the data behind it is unchanged.
    claims.replace(last + 6, 4, be32(0xB6000021));
    jpeg2000WithinAddressSpace(claims);
    // Same pixels as with the true length: the claim changes nothing about what is decoded.
    EXPECT_EQ(decodeJpeg2000(claims).pixels, image.pixels);
}

TEST(DecodeJpeg2000, TheLargestImageStillDecodes)
{
    // 4,194,304 points, in one row: the limit itself is allowed.
    J2kHeader h;
    // The tile grows with the picture; a tile width left at 16 would split the row into 262,144
    // tiles and run into the limit on tiles instead.
    h.width = h.tileWidth = 4194304;
    h.height = h.tileHeight = 1;
    // The tile-part brings no picture data, so only the dimensions are checked.
    const DecodedImage image = decodeJpeg2000(h.bytes() + j2kTilePart());
    EXPECT_EQ(image.width, 4194304);
    EXPECT_EQ(image.height, 1);
}

TEST(DecodeJpeg2000, LosslessEncodingsGiveBackEveryPixel)
{
    JPEG2000_NEED_ENCODER();
    // The arguments go to opj_compress as they stand; the extension selects a bare codestream or a
    // JP2 file.
    struct Case { const char* name; int channels; int width, height; const char* extension; QStringList arguments; };
    // Sizes such as 37 by 29 do not divide evenly by the wavelet levels, so the bands differ in
    // size and the edges are exercised. In the case with several layers the last rate is 1, which
    // makes the final layer lossless; without it the exact comparison could not hold.
    const std::vector<Case> cases = {
        {"grey codestream", 1, 40, 30, "j2k", {"-n", "3"}},
        {"grey JP2 in tiles", 1, 40, 30, "jp2", {"-t", "16,16", "-n", "2"}},
        {"colour JP2 with the reversible colour transform", 3, 37, 29, "jp2", {"-n", "3"}},
        {"colour codestream without colour transform", 3, 37, 29, "j2k", {"-n", "3", "-mct", "0"}},
        {"colour tiles with precincts, markers and another order", 3, 40, 30, "j2k",
         {"-t", "16,8", "-n", "2", "-c", "[8,8],[4,4]", "-p", "RPCL", "-SOP", "-EPH"}},
        {"colour with an image and tile offset", 3, 33, 21, "j2k", {"-d", "3,5", "-T", "1,2", "-t", "16,16", "-n", "2"}},
        {"several layers in CPRL order", 3, 40, 30, "jp2", {"-n", "3", "-r", "40,10,1", "-p", "CPRL"}},
        {"grey with alpha", 2, 20, 17, "jp2", {"-n", "2"}},
        {"colour with alpha", 4, 20, 17, "jp2", {"-n", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> samples = picture(c.width, c.height, c.channels);
        const QByteArray encoded = encode(pnmName(c.channels), pnm(c.width, c.height, c.channels, 255, samples), QString::fromLatin1(c.extension), c.arguments);
        ASSERT_FALSE(encoded.isEmpty());
        const DecodedImage image = decodeJpeg2000(encoded);
        // The size is that of the visible picture: with the offset 3,5 the result is still 33 by
        // 21.
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_EQ(image.pixels, jpeg2000Bytes(samples, 255));
    }
}

TEST(DecodeJpeg2000, LossyEncodingsStayCloseToTheOriginal)
{
    JPEG2000_NEED_ENCODER();
    // meanError is the allowed mean difference per sample, in steps of the 0 to 255 scale.
    struct Case { const char* name; int channels; QStringList arguments; double meanError; };
    const std::vector<Case> cases = {
        {"reversible filter at a rate", 1, {"-n", "3", "-r", "4"}, 6},
        {"irreversible filter and colour transform", 3, {"-n", "3", "-I", "-q", "36"}, 6},
        {"irreversible filter in tiles", 3, {"-n", "2", "-I", "-t", "32,32", "-r", "3"}, 8},
    };
    const int w = 64, h = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> samples = picture(w, h, c.channels);
        const QByteArray encoded = encode(pnmName(c.channels), pnm(w, h, c.channels, 255, samples), QStringLiteral("jp2"), c.arguments);
        ASSERT_FALSE(encoded.isEmpty());
        const DecodedImage image = decodeJpeg2000(encoded);
        // Asserted first because the loop below reads one pixel byte for each sample.
        ASSERT_EQ(image.pixels.size(), qsizetype(samples.size()));
        double error = 0;
        // The cast keeps bytes above 127 from becoming negative where char is signed.
        for (size_t i = 0; i < samples.size(); ++i) error += std::abs(static_cast<unsigned char>(image.pixels[qsizetype(i)]) - samples[i]);
        EXPECT_LT(error / double(samples.size()), c.meanError);
        // An encoding that turned out lossless would pass the error limit without testing anything
        // lossy.
        EXPECT_NE(image.pixels, jpeg2000Bytes(samples, 255)) << "expected a lossy result";
    }
}

TEST(DecodeJpeg2000, ScalesEveryBitDepthAndSignednessToBytes)
{
    JPEG2000_NEED_ENCODER();
    // The format string lists width, height, component count, bit depth and u or s for unsigned or
    // signed.
    struct Case { const char* name; QString format; QByteArray raw; QByteArray expected; };
    // The largest value maps to FF at each depth: 1 in one bit, 4095 in twelve. 2048 of 4095 gives
    // 127.5 and a little more, so 80 hex, while 1 of 4095 rounds to 0. Signed samples are moved up
    // by 128: -128 becomes 0, 0 becomes 80 and 1 becomes 81.
    const std::vector<Case> cases = {
        {"1-bit", "4,1,1,1,u", QByteArray::fromHex("00010100"), QByteArray::fromHex("00FFFF00")},
        {"12-bit", "4,1,1,12,u", QByteArray::fromHex("0FFF080000000001"), QByteArray::fromHex("FF800000")},
        {"signed 8-bit", "4,1,1,8,s", QByteArray::fromHex("80007F01"), QByteArray::fromHex("0080FF81")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray encoded = encode(QStringLiteral("in.raw"), c.raw, QStringLiteral("j2k"), {"-F", c.format, "-n", "1"});
        ASSERT_FALSE(encoded.isEmpty());
        const DecodedImage image = decodeJpeg2000(encoded);
        EXPECT_EQ(image.channels, 1);
        EXPECT_EQ(image.pixels.toHex(), c.expected.toHex());
    }
}

TEST(DecodeJpeg2000, SubsampledChromaCoversTwoByTwoPixels)
{
    JPEG2000_NEED_ENCODER();
    const int w = 8, h = 6;
    QByteArray raw;
    // The largest value is 47 * 5 = 235, so no sample wraps around a byte.
    for (int i = 0; i < w * h; ++i) raw.append(char(i * 5));
    for (int plane = 0; plane < 2; ++plane)
        for (int i = 0; i < (w / 2) * (h / 2); ++i) raw.append(char(100 + plane * 50 + i));
    // Two planes have half the width and height. The colour transform is switched off because it
    // needs components of equal size.
    const QByteArray encoded = encode(QStringLiteral("in.raw"), raw, QStringLiteral("j2k"), {"-F", "8,6,3,8,u@1x1:2x2:2x2", "-n", "1", "-mct", "0"});
    ASSERT_FALSE(encoded.isEmpty());
    const DecodedImage image = decodeJpeg2000(encoded);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_EQ(image.channels, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For x = 5, y = 3 the first channel is 29 * 5 = 145. The chroma sample is 1 * 4 + 2 =
            // 6, so the others are 106 and 156, shared by the four points of its square.
            const qsizetype at = (qsizetype(y) * w + x) * 3;
            ASSERT_EQ(static_cast<unsigned char>(image.pixels[at]), (y * w + x) * 5 % 256);
            ASSERT_EQ(static_cast<unsigned char>(image.pixels[at + 1]), 100 + (y / 2) * (w / 2) + x / 2);
            ASSERT_EQ(static_cast<unsigned char>(image.pixels[at + 2]), 150 + (y / 2) * (w / 2) + x / 2);
        }
}

TEST(DecodeJpeg2000, JP2BoxesChooseThePaletteChannelsAndColourSpace)
{
    JPEG2000_NEED_ENCODER();
    // One grey component 0..5 and three components 10/20/30 + pixel index, both lossless.
    const QByteArray indices = encode(QStringLiteral("in.pgm"), pnm(6, 1, 1, 255, {0, 1, 2, 3, 4, 5}), QStringLiteral("j2k"), {"-n", "1"});
    // Without the colour transform the decoder returns the components as given, so any change in
    // the results below comes from the boxes.
    const QByteArray three = encode(QStringLiteral("in.ppm"), pnm(2, 1, 3, 255, {10, 20, 30, 11, 21, 31}), QStringLiteral("j2k"), {"-n", "1", "-mct", "0"});
    const QByteArray ycc = encode(QStringLiteral("in.ppm"), pnm(2, 1, 3, 255, {128, 128, 128, 100, 128, 200}), QStringLiteral("j2k"), {"-n", "1", "-mct", "0"});
    ASSERT_FALSE(indices.isEmpty());
    ASSERT_FALSE(three.isEmpty());
    ASSERT_FALSE(ycc.isEmpty());

    // Four entries of three 8-bit columns.
    const QByteArray palette = box("pclr", be16(4) + QByteArray::fromHex("03 07 07 07") + QByteArray::fromHex("FF0000 00FF00 0000FF 808080"));
    // Three entries of component, kind and column: component 0 goes through palette columns 0, 1
    // and 2 and so becomes three channels.
    const QByteArray mapping = box("cmap", QByteArray::fromHex("00000100 00000101 00000102"));
    // Each entry holds a channel, its type and the colour it stands for, counted from 1: channel 0
    // is the third colour and channel 2 the first. The pixel 10, 20, 30 therefore comes out as 30,
    // 20, 10.
    const QByteArray bgr = box("cdef", be16(3) + QByteArray::fromHex("000000000003 000100000002 000200000001"));
    // The profile is eight filler bytes, so the case works only if its content is left alone.
    const QByteArray icc = box("colr", QByteArray::fromHex("020000") + QByteArray(8, 'x'));
    struct Case { const char* name; QByteArray file; int channels; QByteArray expected; };
    // The indices 4 and 5 lie past the four entries and take the last one, 808080. For sYCC, the
    // pixel 100, 128, 200 has a red difference of 72: red is 100 + 1.402 * 72 = 201 or C9, green
    // is 100 - 0.714 * 72 = 49 or 31, and blue stays 100 or 64. Read as sRGB, the same bytes are
    // left unchanged.
    const std::vector<Case> cases = {
        {"palette with indices clamped into its range", jp2(indices, palette + mapping), 3,
         QByteArray::fromHex("FF0000 00FF00 0000FF 808080 808080 808080")},
        {"palette without a mapping is not applied", jp2(indices, palette), 1, QByteArray::fromHex("000102030405")},
        {"channels defined as B, G, R come out as R, G, B", jp2(three, bgr), 3, QByteArray::fromHex("1E140A 1F150B")},
        {"sYCC turns into RGB", jp2(ycc, colr(18)), 3, QByteArray::fromHex("808080 C93164")},
        {"an ICC profile before an sYCC space: the space counts", jp2(ycc, icc + colr(18)), 3, QByteArray::fromHex("808080 C93164")},
        {"the first enumerated space counts", jp2(ycc, colr(16) + colr(18)), 3, QByteArray::fromHex("808080 6480C8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage image = decodeJpeg2000(c.file);
        EXPECT_EQ(image.channels, c.channels);
        EXPECT_EQ(image.pixels.toHex().toStdString(), c.expected.toHex().toStdString());
    }

    // The codestream box claims more bytes than the file holds.
    QByteArray cut = jp2(three, colr(16));
    // The length stands in the four bytes before the box type.
    const qsizetype at = cut.indexOf("jp2c") - 4;
    // 500 bytes more than remain. A codestream box may run past the end of the file and is read as
    // far as it goes, unlike the boxes inside the header in the next test.
    cut.replace(at, 4, be32(quint32(cut.size() - at + 500)));
    EXPECT_EQ(decodeJpeg2000(cut).pixels.toHex().toStdString(), "0a141e0b151f");
}

TEST(DecodeJpeg2000, MalformedFilesFailWithTheirReason)
{
    const QByteArray sig = QByteArray::fromHex("0000000C6A5020200D0A870A");
    // A complete small codestream, so the palette and mapping cases below fail for their box and
    // not for the picture.
    const QByteArray stream = J2kHeader{}.bytes() + j2kTilePart();
    struct Case { const char* name; QByteArray bytes; const char* message; };
    // Each case breaks one rule. A box length of 4 cannot even cover the 8-byte box header. The
    // inner box claims 40 bytes inside a parent that holds 8. The short palette announces two
    // entries in one column but has one value. The two bad mappings point to component 1 and to
    // column 1, where only number 0 exists.
    const std::vector<Case> cases = {
        {"one byte", QByteArray::fromHex("FF"), "Not a JP2 file"},
        {"eleven bytes", sig.left(11), "Not a JP2 file"},
        {"another file", QByteArray("GIF89a........"), "Not a JP2 file"},
        {"a box shorter than its header", sig + be32(4) + QByteArray("ftyp"), "Truncated box"},
        {"a header box past its range", sig + box("jp2h", be32(40) + QByteArray("colr")) + box("jp2c", stream), "Truncated box"},
        {"no codestream", sig + box("ftyp", QByteArray("jp2 ")), "No codestream"},
        {"a palette without entries", jp2(stream, box("pclr", be16(0) + QByteArray::fromHex("0107"))), "Bad palette"},
        {"a palette short of values", jp2(stream, box("pclr", be16(2) + QByteArray::fromHex("010700"))), "Bad palette"},
        {"a mapping to a missing component", jp2(stream, box("pclr", be16(1) + QByteArray::fromHex("010700")) + box("cmap", QByteArray::fromHex("00010100"))),
         "Bad component mapping"},
        {"a mapping to a missing palette column",
         jp2(stream, box("pclr", be16(1) + QByteArray::fromHex("010700")) + box("cmap", QByteArray::fromHex("00000101"))), "Bad palette column"},
        {"a mapping without entries", jp2(stream, box("pclr", be16(1) + QByteArray::fromHex("010700")) + box("cmap", {})), "No colour channel"},
    };
    // The name is printed with a mismatch, and the loop goes on to the remaining cases.
    for (const Case& c : cases) EXPECT_EQ(jpeg2000Failure(c.bytes), c.message) << c.name;
}

TEST(DecodeJpeg2000, CodestreamHeadersAreCheckedBeforeDecoding)
{
    // Applies one change to a header that is otherwise valid and appends a good tile-part, so the
    // expected message can come from that change alone.
    const auto with = [](auto change) {
        J2kHeader h;
        change(h);
        return h.bytes() + j2kTilePart();
    };
    struct Case { const char* name; QByteArray bytes; const char* message; };
    // The second SIZ is cut from a valid header: 2 skips the start marker and 43 is the whole
    // segment. An origin of 16 on a width of 16 leaves no column. 2049 * 2048 is 4,196,352 and
    // just over the limit, while 65536 * 65536 is 2^32, which 32 bits would turn into 0. 300 by
    // 300 one-point tiles make 90,000. Two levels need 7 quantization steps, and the case has 6.
    // The derived exponent starts at 3 and loses 4 over five levels, which gives -1.
    const std::vector<Case> cases = {
        {"SOC without SIZ", QByteArray::fromHex("FF4FFF52"), "Not a JPEG 2000 codestream"},
        {"no tile-part after the main header", J2kHeader{}.bytes(), "Truncated"},
        {"a marker without its 0xFF", J2kHeader{}.bytes() + QByteArray::fromHex("1234"), "Lost the markers"},
        {"a segment past the data", J2kHeader{}.bytes() + QByteArray::fromHex("FF640010AB"), "Truncated header"},
        {"a second SIZ", J2kHeader{}.bytes() + J2kHeader{}.bytes().mid(2, 43) + j2kTilePart(), "SIZ out of place"},
        {"no COD", with([](J2kHeader& h) { h.withCod = false; }), "No COD or QCD"},
        {"no QCD", with([](J2kHeader& h) { h.withQcd = false; }), "No COD or QCD"},
        {"origin on the far edge", with([](J2kHeader& h) { h.x0 = 16; }), "Empty image"},
        {"zero tile width", with([](J2kHeader& h) { h.tileWidth = 0; }), "Empty image"},
        {"more than 4,194,304 points", with([](J2kHeader& h) { h.width = 2049; h.height = 2048; }), "Unsupported JPEG 2000 image size"},
        {"4,194,305 points in one row", with([](J2kHeader& h) { h.width = 4194305; h.height = 1; h.tileWidth = 4194305; h.tileHeight = 1; }),
         "Unsupported JPEG 2000 image size"},
        // Sides whose product passes 2^63, or lands on 2^32, must not wrap into a small area.
        {"2^32 - 1 points each way", with([](J2kHeader& h) { h.width = h.height = h.tileWidth = h.tileHeight = 0xFFFFFFFF; }),
         "Unsupported JPEG 2000 image size"},
        {"2^16 points each way", with([](J2kHeader& h) { h.width = h.height = h.tileWidth = h.tileHeight = 65536; }),
         "Unsupported JPEG 2000 image size"},
        {"2^32 - 1 points in one row", with([](J2kHeader& h) { h.width = h.tileWidth = 0xFFFFFFFF; h.height = 1; }),
         "Unsupported JPEG 2000 image size"},
        {"five components", with([](J2kHeader& h) { h.components = 5; }), "Unsupported JPEG 2000 component count"},
        {"17 bits", with([](J2kHeader& h) { h.ssiz = 16; }), "Unsupported JPEG 2000 bit depth"},
        {"zero sampling", with([](J2kHeader& h) { h.dx = 0; }), "Bad sampling"},
        {"more than 65,535 tiles", with([](J2kHeader& h) { h.width = 300; h.height = 300; h.tileWidth = 1; h.tileHeight = 1; }), "Too many tiles"},
        {"33 wavelet levels", with([](J2kHeader& h) { h.levels = 33; }), "Too many wavelet levels"},
        {"high throughput code-blocks", with([](J2kHeader& h) { h.blockStyle = 0x40; }), "Unsupported JPEG 2000 high throughput code-blocks"},
        {"another wavelet", with([](J2kHeader& h) { h.transform = 2; }), "Unsupported JPEG 2000 wavelet transform"},
        {"precincts of width 1 above the lowest resolution", with([](J2kHeader& h) { h.precincts = QByteArray::fromHex("FFF0"); }), "Bad precinct size"},
        {"millions of one-point precincts", with([](J2kHeader& h) { h.width = 2048; h.height = 2048; h.tileWidth = 2048; h.tileHeight = 2048;
                                                                   // The picture has exactly 4,194,304 points and
                                                                   // passes the size limit. With a precinct of one
                                                                   // point each, the same number is refused as a
                                                                   // precinct count.
                                                                   h.levels = 0; h.precincts = QByteArray::fromHex("00"); }),
         "Unsupported JPEG 2000 precinct count"},
        // Every band needs its own step, or, derived from the first one, an exponent of 0 or more.
        {"one step short", with([](J2kHeader& h) { h.levels = 2; h.quantization = QByteArray::fromHex("40484848484848"); }),
         "Too few quantization steps"},
        {"one expounded pair short", with([](J2kHeader& h) { h.levels = 1; h.quantization = QByteArray::fromHex("4240004000"); }),
         "Too few quantization steps"},
        {"a derived exponent below 0", with([](J2kHeader& h) { h.levels = 5; h.quantization = QByteArray::fromHex("411800"); }),
         "Bad quantization"},
        {"the component transform over subsampled chroma", with([](J2kHeader& h) { h.components = 3; h.chromaDx = 2; h.componentTransform = 1; }),
         "Colour transform over unequal components"},
        {"a tile-part header length of 9", J2kHeader{}.bytes() + j2kTilePart(0, 9), "Bad SOT"},
        {"a tile that does not exist", J2kHeader{}.bytes() + j2kTilePart(1), "Bad tile index"},
    };
    // The messages are compared in full, so a case refused by an earlier or later check than
    // intended shows up as a failure.
    for (const Case& c : cases) EXPECT_EQ(jpeg2000Failure(c.bytes), c.message) << c.name;
}

TEST(DecodeJpeg2000, TruncatedAndCorruptedFilesNeverFailOtherwise)
{
    JPEG2000_NEED_ENCODER();
    const std::vector<int> samples = picture(40, 30, 3);
    // The two sources differ on purpose: a tiled lossless JP2 file with packet markers, and a bare
    // lossy codestream with two layers in another packet order.
    const QByteArray file = encode(pnmName(3), pnm(40, 30, 3, 255, samples), QStringLiteral("jp2"), {"-n", "3", "-t", "32,16", "-SOP", "-EPH"});
    const QByteArray lossy = encode(pnmName(3), pnm(40, 30, 3, 255, samples), QStringLiteral("j2k"), {"-n", "3", "-I", "-r", "30,5", "-p", "PCRL"});
    ASSERT_FALSE(file.isEmpty());
    ASSERT_FALSE(lossy.isEmpty());

    // A grey picture in tiles, one of whose tile-parts claims about 3 GB (found by fuzzing: the
    // decoder allocated that much for it).
    const QByteArray greedy = QByteArray::fromHex(
        "ff4fff510029000000000021000000150000000000000000000000100000001000000000000000000001070101ff5200"
        "0c00000001000104040001ff5c00074040484850ff640025000178787878787878787878787878787878787878787878"
        "7878787878787878787878ff90000a00000000006e0001ff93df81c0122b04dccff41fe4705f24012cefd9915ccc58bf"
        "a8060ca464c2fb6a6419f8b386376b1ad449a0036ef4b619bf7fc680b894bd85f5958c4fcfc0327e0193f30562584405"
        "ebc6849f6e395617624e0eba8af9fab1e294db7f61b83638a9ff90000a0001000000a70001ff93df81f029265e3a7440"
        "a4bdc37cf0318b3abe9c57e579d93eb6e29fe5d3a5fd933ac96fe3758e78a0622d698c23c16f0b7523b9b45dae51699a"
        "aa54bbfd7f88199fcfc0867e03b1f80880379fe39cd0b455c4581c9b70874473cfe644bb0fac7de207532fbe739e72a0"
        "497f292a0372d7efd03a187776ebb299cba7261d503dff7db8fc3804b45d7f2925beea89745265355b7ffb2bcf63ff7f"
        "ff90000a0002b60000210001ff93df804806f30dba3485ba8b9bcfc0100d2814bfff90000a0003000000520001ff93df"
        "80c01a62ae4f5f6bb5f73e9d6227bf8bb21d674cedc17e6786b7c7da1d3f00a8fc02001933c7b84036ff2d1ce50ef44f"
        "ef1d403a92850911393ddf1870f7a54b0d555fff90000a00040000002c0001ff93cfb4540836bfddb1c46c563474d0fc"
        "b5d992bee9cf27ed7fc07c21003579ff90000a0005000000150001ff93c7d4060ada3a80ffd9");
    // Must also decode, not merely stay within the limit: the child exits with 0 only after a
    // picture came back.
    jpeg2000WithinAddressSpace(greedy);

    int decoded = 0, refused = 0, refusedByTheDecoder = 0;
    // True for a consistent picture or a FormatError. Any other exception leaves the lambda and
    // fails the test, and a crash ends it.
    const auto decodeOrFormatError = [&](const QByteArray& bytes) {
        try {
            const DecodedImage image = decodeJpeg2000(bytes);
            ++decoded;
            // The buffer must have exactly width * height * channels bytes. The product starts in
            // qsizetype, so it is not computed in int.
            return image.pixels.size() == qsizetype(image.width) * image.height * image.channels && image.channels >= 1 && image.channels <= 4;
        } catch (const FormatError& e) {
            ++refused;
            // This prefix tells refusals from inside the decoding apart from those of the header
            // checks.
            if (e.message().startsWith(QStringLiteral("Malformed data ("))) ++refusedByTheDecoder;
            return true;
        }
    };
    // Tries each length from 0 to one byte short of the whole file, for both sources.
    for (const QByteArray* source : {&file, &lossy})
        for (qsizetype n = 0; n < source->size(); ++n) ASSERT_TRUE(decodeOrFormatError(source->left(n))) << "cut at " << n;
    // A fixed seed makes the engine repeat its sequence. The distributions are left to the
    // standard library, so another library may pick other bytes and give other counts.
    std::mt19937 rng(72);
    for (int i = 0; i < 3000; ++i) {
        // Odd rounds damage the JP2 file, even rounds the lossy codestream, always starting from
        // an intact copy.
        QByteArray bytes = i % 2 ? file : lossy;
        // One to four bytes are overwritten. A position may be drawn twice or receive its old
        // value, so a round can change less than that, even nothing.
        for (int n = std::uniform_int_distribution<int>(1, 4)(rng); n > 0; --n)
            bytes[std::uniform_int_distribution<int>(0, int(bytes.size()) - 1)(rng)] = char(std::uniform_int_distribution<int>(0, 255)(rng));
        // The whole file is printed in hex on failure, so the case can be replayed without the
        // generator.
        ASSERT_TRUE(decodeOrFormatError(bytes)) << bytes.toHex().toStdString();
    }
    // The damage reached every stage: pictures decoded, headers refused, decoding refused.
    EXPECT_GT(decoded, 1000);
    // These lower bounds keep the test meaningful: if every damaged file were refused at once, or
    // none were, the loops above would still pass.
    EXPECT_GT(refused, 500);
    EXPECT_GT(refusedByTheDecoder, 0);
}

TEST(IcaoImage, JPEG2000FacesAreShownAsPng)
{
    JPEG2000_NEED_ENCODER();
    const std::vector<int> samples = picture(24, 32, 3);
    const QByteArray face = encode(pnmName(3), pnm(24, 32, 3, 255, samples), QStringLiteral("jp2"), {"-n", "3"});
    ASSERT_FALSE(face.isEmpty());
    const IcaoImage image = IcaoImage::sniff(face);
    EXPECT_EQ(image.format(), IcaoImageFormat::jpeg2000);
    ASSERT_TRUE(image.displayBytes());
    // Converted to a fixed format without alpha, so the colours can be compared directly with the
    // samples.
    const QImage shown = QImage::fromData(*image.displayBytes(), "PNG").convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.size(), QSize(24, 32));
    // Column 5 of row 7 is point 7 * 24 + 5 = 173, whose three samples start at 519. A point off
    // the diagonal also reveals swapped rows and columns.
    EXPECT_EQ(shown.pixel(5, 7), qRgb(samples[(7 * 24 + 5) * 3], samples[(7 * 24 + 5) * 3 + 1], samples[(7 * 24 + 5) * 3 + 2]));

    // A picture that does not decode keeps its bytes but cannot be shown.
    const IcaoImage broken = IcaoImage::sniff(face.left(60));
    // Sixty bytes are enough to recognise the format from the start of the file, but not to decode
    // a picture.
    EXPECT_EQ(broken.format(), IcaoImageFormat::jpeg2000);
    EXPECT_EQ(broken.bytes(), face.left(60));
    EXPECT_FALSE(broken.displayBytes());
}
