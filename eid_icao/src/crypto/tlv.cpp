/*
 * Reads BER elements out of a shared buffer and writes DER ones back. Tlv::parse, children and the
 * indefinite-length loop all go through parseAt, which records offsets into the buffer and checks
 * each read against a limit; the typed readers then interpret the bytes between valueStart and
 * valueEnd when asked. Most malformed input ends in a FormatError that carries the buffer and the
 * element's offset. Tags keep their raw encoded bytes, so a tag read here can be handed to tlv()
 * unchanged.
 */
#include "tlv.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

namespace {

// Nesting of indefinite-length elements; a hostile chip must not exhaust the stack.
constexpr int tlvMaxDepth = 64;

[[noreturn]] void tlvFail(const char* message, const QByteArray& bytes, qsizetype offset)
{
    throw FormatError(QString::fromLatin1(message), bytes, offset);
}

// Goes through unsigned char because a plain char may be signed: bytes from 80 up would turn
// negative and spoil the shifts, ORs and comparisons made with them.
unsigned char tlvByte(const QByteArray& bytes, qsizetype at) { return static_cast<unsigned char>(bytes[at]); }

} // namespace

Tlv Tlv::parse(const QByteArray& bytes, qsizetype offset) { return parseAt(bytes, offset, bytes.size(), 0); }

// Reads one element whose bytes must lie between offset and limit. The limit is the buffer's end
// for parse and the parent's value end for children, so a child cannot reach past its parent.
// Contents of definite-length elements are not looked into, so depth counts nested indefinite
// lengths.
Tlv Tlv::parseAt(const QByteArray& bytes, qsizetype offset, qsizetype limit, int depth)
{
    if (depth > tlvMaxDepth) tlvFail("Nesting too deep", bytes, offset);
    if (offset < 0 || offset >= limit) tlvFail("Truncated TLV element", bytes, offset);
    Tlv t;
    t._bytes = bytes;
    t._start = offset;
    qsizetype at = offset;
    const unsigned char first = tlvByte(bytes, at++);
    int tag = first;
    // Low five bits all set mean that more tag bytes follow, each with its top bit set except the
    // last. They are appended raw, continuation bits included, so 7F 49 becomes 0x7F49. A fourth
    // following byte is refused, which keeps the tag within four bytes.
    if ((first & 0x1F) == 0x1F) {
        int count = 0;
        unsigned char b = 0;
        do {
            if (at >= limit) tlvFail("Truncated TLV element", bytes, offset);
            b = tlvByte(bytes, at++);
            if (++count > 3) tlvFail("Tag too long", bytes, offset);
            tag = (tag << 8) | b;
        } while (b & 0x80);
    }
    t._tag = tag;
    if (at >= limit) tlvFail("Truncated TLV element", bytes, offset);
    const unsigned char lengthByte = tlvByte(bytes, at++);
    if (lengthByte == 0x80) {
        // The end of an indefinite length is found by stepping over child elements, which a
        // primitive element does not have.
        if (!(first & 0x20)) tlvFail("Indefinite primitive element", bytes, offset);
        t._valueStart = at;
        while (true) {
            if (limit - at < 2) tlvFail("Unterminated element", bytes, offset);
            // The closing 00 00 is looked for at child boundaries, so zeros inside a child's value
            // do not end the parent. For 30 80 02 01 05 00 00 the value spans offsets 2 to 5 and
            // the element ends at 7.
            if (bytes[at] == '\0' && bytes[at + 1] == '\0') break;
            at = parseAt(bytes, at, limit, depth + 1)._end;
        }
        t._valueEnd = at;
        t._end = at + 2;
        return t;
    }
    qsizetype length = lengthByte;
    // The low seven bits count the length bytes that follow, so 82 01 00 means 256. Three bytes at
    // most are taken, which caps a value at 16,777,215 bytes.
    if (lengthByte > 0x80) {
        const int n = lengthByte & 0x7F;
        if (n > 3) tlvFail("Length too long", bytes, offset);
        length = 0;
        for (int i = 0; i < n; ++i) {
            if (at >= limit) tlvFail("Truncated TLV element", bytes, offset);
            length = (length << 8) | tlvByte(bytes, at++);
        }
    }
    t._valueStart = at;
    if (length > limit - at) tlvFail("TLV element runs past the end", bytes, offset);
    t._valueEnd = at + length;
    t._end = t._valueEnd;
    return t;
}

QList<Tlv> Tlv::parseAll(const QByteArray& bytes)
{
    QList<Tlv> out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const unsigned char b = tlvByte(bytes, at);
        // Padding is skipped here at the top level but not in children(), where a 00 is read as a
        // tag. Offsets stay relative to the whole buffer.
        if (b == 0x00 || b == 0xFF) {
            ++at;
            continue;
        }
        Tlv t = parse(bytes, at);
        at = t._end;
        out.append(std::move(t));
    }
    return out;
}

// Lets a reader learn from the first few bytes how much to fetch. 61 82 gives none, as the length
// is incomplete; 61 82 01 0A gives 4 + 266 = 270, header included. An indefinite length throws,
// because it states no size in advance.
std::optional<qsizetype> Tlv::encodedSize(const QByteArray& header)
{
    if (header.isEmpty()) return std::nullopt;
    qsizetype at = 1;
    if ((tlvByte(header, 0) & 0x1F) == 0x1F) {
        while (true) {
            if (at >= header.size()) return std::nullopt;
            if (!(tlvByte(header, at++) & 0x80)) break;
        }
    }
    if (at >= header.size()) return std::nullopt;
    const unsigned char lengthByte = tlvByte(header, at++);
    if (lengthByte < 0x80) return at + lengthByte;
    const int n = lengthByte & 0x7F;
    if (n == 0 || n > 3) throw FormatError(QStringLiteral("Unsupported length in a file header"), header);
    if (header.size() < at + n) return std::nullopt;
    qsizetype length = 0;
    for (int i = 0; i < n; ++i) length = (length << 8) | tlvByte(header, at++);
    return at + length;
}

// Looks at the first encoded byte and not at _tag, where that byte moves up when the tag has
// several bytes.
bool Tlv::isConstructed() const { return tlvByte(_bytes, _start) & 0x20; }

QList<Tlv> Tlv::children() const
{
    QList<Tlv> out;
    qsizetype at = _valueStart;
    while (at < _valueEnd) {
        Tlv t = parseAt(_bytes, at, _valueEnd, 1);
        at = t._end;
        out.append(std::move(t));
    }
    return out;
}

// Returns the first direct child with that tag. All children are parsed before the search, so a
// malformed later sibling makes this throw even if the wanted one comes first.
std::optional<Tlv> Tlv::child(int wanted) const
{
    for (Tlv& c : children())
        if (c._tag == wanted) return c;
    return std::nullopt;
}

BigInt Tlv::integer() const
{
    const QByteArray v = value();
    if (v.isEmpty()) throw FormatError(QStringLiteral("Empty INTEGER"), _bytes, _start);
    BigInt n = BigInt::fromBytes(v);
    // A set top bit marks a negative two's complement number, so 2^(8 × length) is subtracted from
    // the unsigned reading: FF 7F is 65407 - 65536 = -129.
    if (tlvByte(v, 0) & 0x80) {
        BigInt power(1);
        BN_lshift(power.get(), power.get(), int(v.size() * 8));
        n = n - power;
    }
    return n;
}

qint64 Tlv::integer64() const
{
    const QByteArray v = value();
    if (v.isEmpty()) throw FormatError(QStringLiteral("Empty INTEGER"), _bytes, _start);
    // Leading sign-extension bytes do not count towards the size.
    qsizetype first = 0;
    // A 00 or FF is dropped only if the next byte carries the same sign, and one byte is left at
    // least. 00 80 keeps its 00 and stays 128, while FF 80 shrinks to 80, which is -128.
    while (first + 1 < v.size()
           && ((tlvByte(v, first) == 0x00 && !(tlvByte(v, first + 1) & 0x80)) || (tlvByte(v, first) == 0xFF && (tlvByte(v, first + 1) & 0x80))))
        ++first;
    if (v.size() - first > 8) throw FormatError(QStringLiteral("INTEGER too large"), _bytes, _start);
    // Starting from -1 fills the upper bits with ones for a negative value, so short encodings
    // come out sign-extended.
    qint64 n = (tlvByte(v, first) & 0x80) ? -1 : 0;
    for (qsizetype i = first; i < v.size(); ++i) n = qint64(quint64(n) << 8 | tlvByte(v, i));
    return n;
}

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // The decoder converts when its result is assigned to the QString, so the error flag has a
    // meaning only after that line. The Latin-1 fallback maps each byte to one character and
    // cannot fail.
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

QString Tlv::text() const
{
    const QByteArray v = value();
    // Tag 1E (BMPString) holds big-endian 16-bit units; an odd byte at the end is ignored. Tag 14
    // is read as Latin-1 without trying UTF-8 first.
    if (_tag == 0x1E) {
        QString out;
        for (qsizetype i = 0; i + 1 < v.size(); i += 2) out.append(QChar(char16_t(tlvByte(v, i) << 8 | tlvByte(v, i + 1))));
        return out;
    }
    if (_tag == 0x14) return QString::fromLatin1(v);
    return decodeText(v);
}

QString decodeObjectIdentifier(const QByteArray& content)
{
    if (content.isEmpty()) throw FormatError(QStringLiteral("Empty OBJECT IDENTIFIER"), content);
    // A set top bit on the last byte means its group goes on; without this check the unfinished
    // arc would be dropped silently.
    if (tlvByte(content, content.size() - 1) & 0x80) throw FormatError(QStringLiteral("Truncated OBJECT IDENTIFIER"), content);
    QStringList arcs;
    BigInt value;
    bool first = true;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const unsigned char b = tlvByte(content, i);
        // Each byte adds seven bits and a clear top bit closes the arc: 86 48 is 6 × 128 + 72 =
        // 840. A big number is used so that arcs of any length decode.
        BN_lshift(value.get(), value.get(), 7);
        BN_add_word(value.get(), b & 0x7F);
        if (b & 0x80) continue;
        // The first number packs two arcs as 40 × first + second. 2A is 42 and gives 1.2; from 80
        // up the first arc is 2 and the rest is the second, so 88 37 is 1079 and gives 2.999.
        if (first) {
            const BigInt eighty(80);
            if (eighty <= value) {
                char* text = BN_bn2dec((value - eighty).get());
                arcs << QStringLiteral("2") << QString::fromLatin1(text);
                OPENSSL_free(text);
            } else {
                const unsigned long x = BN_get_word(value.get());
                arcs << QString::number(x / 40) << QString::number(x % 40);
            }
            first = false;
        } else {
            char* text = BN_bn2dec(value.get());
            arcs << QString::fromLatin1(text);
            OPENSSL_free(text);
        }
        BN_zero(value.get());
    }
    return arcs.join(QLatin1Char('.'));
}

QString Tlv::objectIdentifier() const { return decodeObjectIdentifier(value()); }

QByteArray encodeObjectIdentifier(const QString& dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    QList<quint64> arcs;
    for (const QString& p : parts) {
        bool ok = false;
        const quint64 arc = p.toULongLong(&ok);
        if (!ok) throw FormatError::ofText(QStringLiteral("Not an object identifier"), dotted);
        arcs.append(arc);
    }
    // The first two arcs share one number, so a lone arc cannot be encoded.
    if (arcs.size() < 2) throw FormatError::ofText(QStringLiteral("Not an object identifier"), dotted);
    QList<quint64> subs{arcs[0] * 40 + arcs[1]};
    subs.append(arcs.mid(2));
    QByteArray out;
    for (quint64 s : subs) {
        QByteArray group;
        // Groups are built from the low end: 840 puts down 48, then 86 in front of it with the
        // continuation bit. The low group is written outside the loop, so arc 0 still yields one
        // byte.
        group.prepend(char(s & 0x7F));
        for (s >>= 7; s; s >>= 7) group.prepend(char(0x80 | (s & 0x7F)));
        out.append(group);
    }
    return out;
}

QByteArray derObjectIdentifier(const QString& dotted) { return tlv(0x06, encodeObjectIdentifier(dotted)); }

QByteArray Tlv::bitString() const
{
    const QByteArray v = value();
    // The first byte counts the unused bits at the end. Only 0 is accepted, so the result is whole
    // bytes with that count removed.
    if (v.isEmpty() || v[0] != '\0') throw FormatError(QStringLiteral("Unsupported BIT STRING"), _bytes, _start);
    return v.mid(1);
}

QDateTime Tlv::time() const
{
    const QByteArray v = value();
    for (char c : v)
        if (static_cast<unsigned char>(c) > 0x7F) throw FormatError(QStringLiteral("Unsupported time"), _bytes, _start);
    const QString text = QString::fromLatin1(v);
    static const QRegularExpression utc(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})?Z$"));
    static const QRegularExpression general(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})?(?:\\.\\d+)?Z$"));
    const QRegularExpressionMatch m = (_tag == 0x17 ? utc : general).match(text);
    if (!m.hasMatch()) throw FormatError::ofText(QStringLiteral("Unsupported time"), text);
    int year = m.captured(1).toInt();
    // Two-digit years pivot at 50: 49 is 2049 and 50 is 1950.
    if (_tag == 0x17) year += year > 49 ? 1900 : 2000;
    // Values past their unit's range carry into the next unit.
    QDateTime out(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    // Months are added while the day is still 1, so no short month clips the date: 30 February
    // 2024 becomes 1 February plus 29 days, 1 March. Missing seconds capture as empty text and
    // count as 0; fractions are dropped.
    out = out.addMonths(m.captured(2).toInt() - 1).addDays(m.captured(3).toInt() - 1);
    out = out.addSecs(qint64(m.captured(4).toInt()) * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toInt());
    return out;
}

QString Tlv::toString() const
{
    return QStringLiteral("Tlv(%1, %2 bytes)").arg(QString::number(_tag, 16).toUpper()).arg(_valueEnd - _valueStart);
}

// Skips leading zero bytes of the tag but writes the lowest one regardless, so tag 0 still takes a
// byte. A value of 200 bytes gets length 81 C8, one of 300 bytes 82 01 2C.
QByteArray tlv(int tag, const QByteArray& value)
{
    QByteArray out;
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int b = (tag >> shift) & 0xFF;
        if (b || started || shift == 0) {
            out.append(char(b));
            started = true;
        }
    }
    const qsizetype n = value.size();
    if (n < 0x80) {
        out.append(char(n));
    } else if (n <= 0xFF) {
        out.append(char(0x81)).append(char(n));
    } else if (n <= 0xFFFF) {
        out.append(char(0x82)).append(char(n >> 8)).append(char(n));
    } else {
        out.append(char(0x83)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    }
    out.append(value);
    return out;
}
