/*
 * Assembles face records byte by byte in the ISO 19794-5 and 39794-5 layouts and checks which
 * images, formats and sizes the parsers draw from them. The helpers nest: faceBe writes the
 * integers, the image builders wrap picture bytes, and a record or element wraps the images. Sizes
 * come from the picture's own header where it has one, and from the record otherwise. Malformed
 * blocks go through faceFailure, which turns the FormatError into its message for comparison.
 */
#include "eid_errors.h"
#include "icao_records.h"
#include "tlv.h"
#include "simulated_chip.h"

#include <gtest/gtest.h>


namespace {

// Writes the low `bytes` bytes of v, highest first: faceBe(480, 2) gives 01 E0. Higher bytes of v
// are dropped silently.
QByteArray faceBe(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// One 19794-5 facial image: information block, `points` feature points, image information, data.
QByteArray faceImage19794(const QByteArray& data, int dataType, int width, int height, int points = 0)
{
    // 20 is length (4), point count (2) and 14 zero bytes; 12 is the image information. Three
    // points and a 24-byte picture give 20 + 24 + 12 + 24 = 80.
    const quint32 length = quint32(20 + 8 * points + 12 + data.size());
    QByteArray b = faceBe(length, 4) + faceBe(quint32(points), 2) + QByteArray(14, '\0');
    b += QByteArray(8 * points, '\x11');
    b += QByteArray(1, '\1') + QByteArray(1, char(dataType)) + faceBe(quint32(width), 2) + faceBe(quint32(height), 2) + QByteArray(6, '\0');
    return b + data;
}

// `announced` is written as given and not counted from `images`, so a record can promise more
// images than it holds.
QByteArray faceRecord19794(int announced, const QByteArray& images)
{
    // The literal is split because "\0010" would be read as the octal escape \001 followed by "0".
    // The 14 is the header itself: 8 bytes of text, 4 of length, 2 of count.
    return QByteArray("FAC\0" "010\0", 8) + faceBe(quint32(14 + images.size()), 4) + faceBe(quint32(announced), 2) + images;
}

// A 39794-5 representation: image data and, when given, the size in the image information.
QByteArray faceRepresentation39794(const QByteArray& data, std::optional<QByteArray> size = {})
{
    QByteArray picture = ::tlv(0x80, data);
    // The size is a sibling of the image data, not a part of it, so leaving it out still yields a
    // readable representation.
    if (size) picture += ::tlv(0xA1, ::tlv(0xA7, *size));
    return ::tlv(0x30, ::tlv(0xA1, ::tlv(0xA0, ::tlv(0xA0, picture))));
}

// Only the first 24 bytes of a PNG: signature, IHDR length and name, then width and height. That
// is enough to recognise and size it, not to decode it.
QByteArray facePng(quint32 width, quint32 height)
{
    return QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") + faceBe(width, 4) + faceBe(height, 4);
}

// Returns "(read)" when nothing was thrown, so an unexpectedly accepted block shows up as a plain
// mismatch of texts.
std::string faceFailure(const QByteArray& block)
{
    try {
        facesOfBlock(block);
    } catch (const FormatError& e) {
        return e.message().toStdString();
    }
    return "(read)";
}

} // namespace

TEST(FaceRecords, ImagesAreRecognisedAndSizedByTheirOwnHeaders)
{
    // A segment length counts its own two bytes: 0010 is followed by 14. FFC4 lies among the frame
    // marker codes but is a Huffman table, so reading it as a frame would give a wrong size. In
    // FFC2 the height 01E0 (480) precedes the width 0280 (640).
    const QByteArray jpeg = QByteArray::fromHex("FFD8 FFE0 0010") + QByteArray(14, '\0') + QByteArray::fromHex("FFC4 0004 0000")
        + QByteArray::fromHex("FFC2 0011 08 01E0 0280 03") + QByteArray(12, '\0');
    // Area 300x200 less origin 20x50 gives 280x150.
    const QByteArray j2k = QByteArray::fromHex("FF4FFF51 0029 0000") + faceBe(300, 4) + faceBe(200, 4) + faceBe(20, 4) + faceBe(50, 4) + QByteArray(4, '\0');
    struct Case { const char* name; QByteArray bytes; IcaoImageFormat declared; std::optional<int> w, h; const char* text; };
    // `declared`, `w` and `h` play the part of the record's own claims. Recognised bytes overrule
    // the declared format, as in the codestream row, and a PNG cut to 23 bytes lacks the last byte
    // of its height, so it has no size at all.
    const std::vector<Case> cases = {
        {"JPEG: APP0 and DHT are skipped, the progressive frame gives the size", jpeg, IcaoImageFormat::other, {}, {},
         "IcaoImage(jpeg, 640x480, 48 bytes)"},
        {"JPEG without frame keeps the declared size", QByteArray::fromHex("FFD8FF") + QByteArray(997, 'x'), IcaoImageFormat::other, 64, 48,
         "IcaoImage(jpeg, 64x48, 1000 bytes)"},
        {"JPEG without any size", QByteArray::fromHex("FFD8FF") + QByteArray(997, 'x'), IcaoImageFormat::other, {}, {},
         "IcaoImage(jpeg, ?x?, 1000 bytes)"},
        {"codestream: area less origin, not the declared size", j2k, IcaoImageFormat::jpeg, 1, 1, "IcaoImage(jpeg2000, 280x150, 28 bytes)"},
        {"PNG of 24 bytes", facePng(640, 480), IcaoImageFormat::other, {}, {}, "IcaoImage(png, 640x480, 24 bytes)"},
        {"PNG of 23 bytes", facePng(640, 480).chopped(1), IcaoImageFormat::other, {}, {}, "IcaoImage(png, ?x?, 23 bytes)"},
        {"unknown bytes keep the declared format", QByteArray("not an image"), IcaoImageFormat::jpeg2000, 10, 20,
         "IcaoImage(jpeg2000, 10x20, 12 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(sniffImage(c.bytes, c.declared, c.w, c.h).toString().toStdString(), c.text) << c.name;

    // Shown: JPEG and PNG as they are; JPEG 2000 that does not decode and unknown bytes not at all.
    EXPECT_EQ(sniffImage(jpeg).displayBytes(), jpeg);
    EXPECT_FALSE(sniffImage(j2k).displayBytes());
    EXPECT_FALSE(sniffImage(QByteArray("not an image"), IcaoImageFormat::jpeg2000).displayBytes());
    EXPECT_EQ(toString(IcaoImageFormat::jpeg2000), QStringLiteral("IcaoImageFormat.jpeg2000"));
}

TEST(FaceRecords, ReadsTheOlderRecordFormat)
{
    const QByteArray png = facePng(33, 44);
    // The PNG is declared as 480x640 but reports its own 33x44. The bytes "data" match no known
    // header, so the second image keeps the record's type 1, which is JPEG 2000, and 90x120.
    const QList<IcaoFace> faces = facesOfBlock(faceRecord19794(2, faceImage19794(png, 0, 480, 640, 3) + faceImage19794("data", 1, 90, 120)));
    ASSERT_EQ(faces.size(), 2);
    // Three feature points put the image information 44 bytes after the block start.
    EXPECT_EQ(faces[0].image.bytes(), png);
    EXPECT_EQ(faces[0].image.toString(), QStringLiteral("IcaoImage(png, 33x44, 24 bytes)"));
    EXPECT_EQ(faces[1].image.toString(), QStringLiteral("IcaoImage(jpeg2000, 90x120, 4 bytes)"));
    EXPECT_FALSE(faces[1].image.displayBytes());

    QByteArray shortBlock = faceImage19794("data", 0, 1, 1);
    // The block really has 36 bytes; 31 is one less than its two fixed parts, 20 + 12, need.
    shortBlock.replace(0, 4, faceBe(31, 4));
    struct Case { const char* name; QByteArray block; const char* message; };
    // The header takes 14 bytes, hence the cut at 13. In the last row the count at offset 4
    // becomes 9, which asks for 72 bytes of points in a block of 32.
    const std::vector<Case> cases = {
        {"13 bytes", faceRecord19794(1, {}).left(13), "Truncated face header"},
        {"two announced, one there", faceRecord19794(2, faceImage19794("data", 0, 1, 1)), "Truncated facial record"},
        {"a block length of 31", faceRecord19794(1, shortBlock), "Malformed facial record"},
        {"feature points past the block", faceRecord19794(1, faceImage19794("", 0, 1, 1).replace(4, 2, faceBe(9, 2))), "Malformed facial record"},
    };
    for (const Case& c : cases) EXPECT_EQ(faceFailure(c.block), c.message) << c.name;
    // Four bytes "FAC\0" alone are read as elements, not as a record.
    EXPECT_NE(faceFailure(QByteArray("FAC\0", 4)), "Truncated face header");
}

TEST(FaceRecords, ReadsTheNewerRecordFormat)
{
    const QByteArray png = facePng(20, 30);
    // The first of three representations has tag 81 where the image element A0 belongs; it is
    // passed over without an error, so two faces remain.
    const QByteArray blocks = ::tlv(0xA1, ::tlv(0x30, ::tlv(0xA1, ::tlv(0xA0, ::tlv(0x81, "no image here"))))
                                            + faceRepresentation39794(QByteArray::fromHex("FFD8FF00"), ::tlv(0x80, QByteArray::fromHex("00")) + ::tlv(0x81, QByteArray::fromHex("0200")))
                                            + faceRepresentation39794(png));
    const QList<IcaoFace> wrapped = facesOfBlock(::tlv(0x65, ::tlv(0xA0, QByteArray::fromHex("020100")) + blocks));
    ASSERT_EQ(wrapped.size(), 2);
    // A width of 0 is unknown; the height comes from the record.
    EXPECT_EQ(wrapped[0].image.toString(), QStringLiteral("IcaoImage(jpeg, ?x512, 4 bytes)"));
    EXPECT_EQ(wrapped[1].image.toString(), QStringLiteral("IcaoImage(png, 20x30, 24 bytes)"));
    // The same blocks read without the outer 65 element as well.
    EXPECT_EQ(facesOfBlock(blocks).size(), 2);

    EXPECT_EQ(faceFailure(::tlv(0x65, ::tlv(0xA0, QByteArray::fromHex("020100")))), "No representation blocks");
    // Five value bytes, 2^32, do not fit the integer that is read for the width.
    EXPECT_EQ(faceFailure(::tlv(0xA1, faceRepresentation39794(png, ::tlv(0x80, QByteArray::fromHex("0100000000"))))), "INTEGER too large");
}

TEST(FaceRecords, TheSimulatedChipFaceReadsWithItsDeclaredSize)
{
    // Unlike the tests above, this one enters through parseDg2 with a whole DG2 file, so the outer
    // wrapping is covered too.
    const QList<IcaoFace> faces = parseDg2(SimulatedChipFiles::dg2(SimulatedChipFiles::jpegLike(300)));
    ASSERT_EQ(faces.size(), 1);
    EXPECT_EQ(faces[0].image.toString(), QStringLiteral("IcaoImage(jpeg, 480x640, 300 bytes)"));
}
