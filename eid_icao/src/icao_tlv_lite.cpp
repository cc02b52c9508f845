#include "icao_tlv_lite.h"

#include "eid_errors.h"

namespace {

int tlvLiteByte(const QByteArray& b, qsizetype i) { return static_cast<unsigned char>(b[i]); }

// Reads the header at `at`: tag, header size and value length; none when the buffer ends first.
struct TlvLiteHeader { int tag; bool constructed; qsizetype headerSize; qsizetype length; };

std::optional<TlvLiteHeader> tlvLiteHeader(const QByteArray& b, qsizetype at)
{
    const qsizetype n = b.size();
    if (at >= n) return std::nullopt;
    qsizetype i = at;
    const int first = tlvLiteByte(b, i++);
    int tag = first;
    if ((first & 0x1F) == 0x1F) {
        do {
            if (i >= n) return std::nullopt;
            // Tags of more than three bytes do not occur on these chips; keep the number bounded.
            if (i - at >= 4) throw FormatError(QStringLiteral("Tag too long"), b, at);
            tag = tag << 8 | tlvLiteByte(b, i);
        } while (tlvLiteByte(b, i++) & 0x80);
    }
    if (i >= n) return std::nullopt;
    const int lengthByte = tlvLiteByte(b, i++);
    qsizetype length = lengthByte;
    if (lengthByte >= 0x80) {
        const int count = lengthByte & 0x7F;
        if (count == 0 || count > 3) throw FormatError(QStringLiteral("Unsupported length in a file header"), b, at);
        if (i + count > n) return std::nullopt;
        length = 0;
        for (int k = 0; k < count; ++k) length = length << 8 | tlvLiteByte(b, i++);
    }
    return TlvLiteHeader{tag, (first & 0x20) != 0, i - at, length};
}

} // namespace

namespace IcaoTlvLite {

std::optional<qsizetype> encodedSize(const QByteArray& header)
{
    const auto h = tlvLiteHeader(header, 0);
    if (!h) return std::nullopt;
    return h->headerSize + h->length;
}

QList<IcaoTlvItem> items(const QByteArray& bytes)
{
    QList<IcaoTlvItem> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto h = tlvLiteHeader(bytes, at);
        if (!h || h->length > bytes.size() - at - h->headerSize)
            throw FormatError(QStringLiteral("An element runs past its data"), bytes, at);
        out.append(IcaoTlvItem{h->tag, bytes.mid(at + h->headerSize, h->length), h->constructed});
        at += h->headerSize + h->length;
    }
    return out;
}

std::optional<IcaoTlvItem> find(const QByteArray& bytes, int tag)
{
    for (const IcaoTlvItem& item : items(bytes))
        if (item.tag == tag) return item;
    return std::nullopt;
}

IcaoTlvItem expectOne(const QByteArray& bytes, int tag, const char* what)
{
    const QList<IcaoTlvItem> all = items(bytes);
    if (all.size() != 1 || all[0].tag != tag)
        throw FormatError(QStringLiteral("Not %1").arg(QString::fromLatin1(what)), bytes);
    return all[0];
}

QByteArray tlv(int tag, const QByteArray& value)
{
    QByteArray out;
    for (int shift = 24; shift > 0; shift -= 8)
        if (tag >> shift) out.append(char((tag >> shift) & 0xFF));
    out.append(char(tag & 0xFF));
    const qsizetype n = value.size();
    if (n < 0x80) {
        out.append(char(n));
    } else if (n <= 0xFF) {
        out.append(char(0x81)).append(char(n));
    } else if (n <= 0xFFFF) {
        out.append(char(0x82)).append(char(n >> 8)).append(char(n & 0xFF));
    } else {
        out.append(char(0x83)).append(char(n >> 16)).append(char((n >> 8) & 0xFF)).append(char(n & 0xFF));
    }
    return out + value;
}

} // namespace IcaoTlvLite
