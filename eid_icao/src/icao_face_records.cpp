// The pictures of a chip: the face records of DG2 in both their formats, the image formats by
// their leading bytes, the size read from the image's own header, and what a viewer can show.
#include "icao_records.h"

#include "jpeg2000.h"
#include "png_encoder.h"
#include "tlv.h"

#include <limits>

namespace {

// Reads an unsigned big-endian number: 01 2C gives 1 * 256 + 44 = 300. The caller must have
// checked that the bytes are there. The callers ask for two or four bytes, so the result never
// goes negative.
qint64 faceRecordsBe(const QByteArray& b, qsizetype at, int bytes)
{
    qint64 v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

bool faceRecordsStarts(const QByteArray& b, const char* hex)
{
    const QByteArray start = QByteArray::fromHex(hex);
    return b.size() >= start.size() && b.startsWith(start);
}

// A side that does not fit an int counts as unknown. Negative ones arise when a JPEG 2000 offset
// exceeds the extent, too large ones from four-byte fields.
std::optional<int> faceRecordsSide(qint64 v)
{
    if (v < 0 || v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(v);
}

std::pair<std::optional<int>, std::optional<int>> faceRecordsSizeOf(const QByteArray& b, IcaoImageFormat format)
{
    switch (format) {
    case IcaoImageFormat::jpeg: {
        // Skips the start-of-image marker FF D8; the loop then walks from segment to segment.
        qsizetype at = 2;
        // Ten bytes cover the two sides at offsets 5 to 8. A segment length that points past the
        // end makes the difference negative, which ends the walk.
        while (b.size() - at >= 10 && static_cast<unsigned char>(b[at]) == 0xFF) {
            const int marker = static_cast<unsigned char>(b[at + 1]);
            // C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
            // coding conditions).
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            // A frame header stores the height before the width, so the width is the one at offset
            // 7.
            if (frame) return {faceRecordsSide(faceRecordsBe(b, at + 7, 2)), faceRecordsSide(faceRecordsBe(b, at + 5, 2))};
            // The length counts its own two bytes but not the marker: a first segment of length 16
            // at offset 2 puts the next one at 20.
            at += faceRecordsBe(b, at + 2, 2) + 2;
        }
        return {};
    }
    case IcaoImageFormat::jpeg2000: {
        // FF 51 is the SIZ marker, searched for because boxes may precede the codestream. The size
        // is the extent less the offset: the extents stand at 6 and 10, the offsets at 14 and 18.
        const qsizetype p = b.indexOf(QByteArray::fromHex("FF51"));
        if (p < 0 || b.size() <= p + 22) return {};
        return {faceRecordsSide(faceRecordsBe(b, p + 6, 4) - faceRecordsBe(b, p + 14, 4)),
                faceRecordsSide(faceRecordsBe(b, p + 10, 4) - faceRecordsBe(b, p + 18, 4))};
    }
    case IcaoImageFormat::png:
        // IHDR is the first chunk of a PNG: 8 bytes of signature, 4 of length and 4 of type put
        // the width at 16.
        if (b.size() <= 23) return {};
        return {faceRecordsSide(faceRecordsBe(b, 16, 4)), faceRecordsSide(faceRecordsBe(b, 20, 4))};
    case IcaoImageFormat::other: break;
    }
    return {};
}

// Walks the records one after another by their stated lengths; a record that does not fit its
// bounds rejects the whole block. Bytes after the last counted record are ignored.
QList<IcaoFace> faceRecords19794(const QByteArray& b)
{
    if (b.size() < 14) throw FormatError(QStringLiteral("Truncated face header"), b);
    const qint64 count = faceRecordsBe(b, 12, 2);
    QList<IcaoFace> faces;
    qsizetype start = 14;
    for (qint64 i = 0; i < count; ++i) {
        if (b.size() - start < 20) throw FormatError(QStringLiteral("Truncated facial record"), b, start);
        const qint64 length = faceRecordsBe(b, start, 4);
        const qint64 points = faceRecordsBe(b, start + 4, 2);
        // 32 is a record with no feature points: 20 bytes of header and 12 of image information.
        // The upper limit keeps the reads below inside the data.
        if (length < 32 || length > b.size() - start) throw FormatError(QStringLiteral("Malformed facial record"), b, start);
        const qsizetype end = start + qsizetype(length);
        // Each feature point takes 8 bytes, so with 2 points the image information starts 20 + 16
        // = 36 bytes into the record.
        const qsizetype info = start + 20 + 8 * qsizetype(points);
        if (info + 12 > end) throw FormatError(QStringLiteral("Malformed facial record"), b, start);
        const int type = static_cast<unsigned char>(b[info + 1]);
        faces.append(IcaoFace{sniffImage(b.mid(info + 12, end - info - 12), type == 1 ? IcaoImageFormat::jpeg2000 : IcaoImageFormat::jpeg,
                                         int(faceRecordsBe(b, info + 2, 2)), int(faceRecordsBe(b, info + 4, 2)))});
        start = end;
    }
    return faces;
}

std::optional<int> faceRecordsInteger(const std::optional<Tlv>& element)
{
    if (!element) return std::nullopt;
    const qint64 v = element->integer64();
    if (v > std::numeric_limits<int>::max()) throw FormatError(QStringLiteral("INTEGER too large"), element->encoded());
    if (v < 1) return std::nullopt;
    return int(v);
}

} // namespace

QString toString(IcaoImageFormat format)
{
    switch (format) {
    case IcaoImageFormat::jpeg: return QStringLiteral("IcaoImageFormat.jpeg");
    case IcaoImageFormat::jpeg2000: return QStringLiteral("IcaoImageFormat.jpeg2000");
    case IcaoImageFormat::png: return QStringLiteral("IcaoImageFormat.png");
    case IcaoImageFormat::other: break;
    }
    return QStringLiteral("IcaoImageFormat.other");
}

IcaoImageFormat imageFormatOf(const QByteArray& bytes)
{
    if (faceRecordsStarts(bytes, "FFD8FF")) return IcaoImageFormat::jpeg;
    if (faceRecordsStarts(bytes, "0000000C6A502020")) return IcaoImageFormat::jpeg2000;
    if (faceRecordsStarts(bytes, "FF4FFF51")) return IcaoImageFormat::jpeg2000;
    if (faceRecordsStarts(bytes, "89504E47")) return IcaoImageFormat::png;
    return IcaoImageFormat::other;
}

IcaoImage sniffImage(const QByteArray& bytes, IcaoImageFormat declared, std::optional<int> width, std::optional<int> height)
{
    IcaoImage image;
    image._bytes = bytes;
    const IcaoImageFormat recognised = imageFormatOf(bytes);
    image._format = recognised == IcaoImageFormat::other ? declared : recognised;
    // Asks by the recognised format, not the declared one: the offsets only make sense once the
    // leading bytes have shown the layout.
    const auto [ownWidth, ownHeight] = faceRecordsSizeOf(bytes, recognised);
    // Each side is decided on its own; the record's figure serves only where the image's header
    // gives none.
    image._width = ownWidth ? ownWidth : width;
    image._height = ownHeight ? ownHeight : height;
    if (image._format == IcaoImageFormat::jpeg || image._format == IcaoImageFormat::png) {
        image._displayBytes = bytes;
    } else if (image._format == IcaoImageFormat::jpeg2000) {
        // A picture that does not decode is kept, only not shown.
        try {
            const DecodedImage decoded = decodeJpeg2000(bytes);
            image._displayBytes = encodePng(decoded.width, decoded.height, decoded.channels, decoded.pixels);
        } catch (const FormatError&) {
        }
    }
    return image;
}

IcaoImage IcaoImage::sniff(const QByteArray& bytes) { return sniffImage(bytes); }

QString IcaoImage::toString() const
{
    const auto side = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("?"); };
    return QStringLiteral("IcaoImage(%1, %2x%3, %4 bytes)")
        .arg(::toString(_format).mid(QStringLiteral("IcaoImageFormat.").size()), side(_width), side(_height))
        .arg(_bytes.size());
}

QList<IcaoImage> faces39794(const QList<Tlv>& elements)
{
    const Tlv* blocks = nullptr;
    for (const Tlv& e : elements)
        if (e.tag() == 0xA1) {
            blocks = &e;
            break;
        }
    if (!blocks) throw FormatError(QStringLiteral("No representation blocks"));
    QList<IcaoImage> images;
    for (const Tlv& representation : blocks->children()) {
        const std::optional<Tlv> a = representation.child(0xA1);
        const std::optional<Tlv> b = a ? a->child(0xA0) : std::nullopt;
        const std::optional<Tlv> picture = b ? b->child(0xA0) : std::nullopt;
        const std::optional<Tlv> data = picture ? picture->child(0x80) : std::nullopt;
        // A representation without picture bytes at A1/A0/A0/80 is passed over, so the list may be
        // shorter than the block.
        if (!data) continue;
        std::optional<int> width, height;
        if (const std::optional<Tlv> info = picture->child(0xA1))
            if (const std::optional<Tlv> size = info->child(0xA7)) {
                width = faceRecordsInteger(size->child(0x80));
                height = faceRecordsInteger(size->child(0x81));
            }
        images.append(sniffImage(data->value(), IcaoImageFormat::other, width, height));
    }
    return images;
}

QList<IcaoFace> facesOfBlock(const QByteArray& value)
{
    // The explicit length keeps the closing NUL in the comparison.
    if (value.size() > 4 && value.startsWith(QByteArray("FAC\0", 4))) return faceRecords19794(value);
    // Tag 65 wraps the elements; without it they lie side by side in the value.
    const QList<Tlv> elements = !value.isEmpty() && static_cast<unsigned char>(value[0]) == 0x65 ? Tlv::parse(value).children() : Tlv::parseAll(value);
    QList<IcaoFace> faces;
    for (const IcaoImage& image : faces39794(elements)) faces.append(IcaoFace{image});
    return faces;
}
