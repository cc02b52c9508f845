// Writes the font inside a WOFF file as the plain font file it wraps (its tables inflated), so
// that the program embeds a font that opens without being inflated at every start.
// Usage: woff_to_sfnt IN.woff OUT.ttf
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

struct Table {
    quint32 tag = 0;
    quint32 checksum = 0;
    QByteArray data;
};

int fail(const char* what)
{
    std::fprintf(stderr, "woff_to_sfnt: %s\n", what);
    return 1;
}

quint32 be32(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<quint32>(bytes.constData() + at); }
quint16 be16(const QByteArray& bytes, qsizetype at) { return qFromBigEndian<quint16>(bytes.constData() + at); }

template <typename T>
void putBig(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToBigEndian(v, b);
    out.append(b, sizeof(T));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return fail("usage: woff_to_sfnt IN.woff OUT.ttf");
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) return fail("the WOFF file cannot be read");
    const QByteArray woff = in.readAll();
    constexpr qsizetype kHeader = 44;
    constexpr qsizetype kEntry = 20;
    if (woff.size() < kHeader || be32(woff, 0) != 0x774F4646) return fail("not a WOFF file");
    const quint32 flavour = be32(woff, 4);
    const quint16 count = be16(woff, 12);
    if (count == 0 || woff.size() < kHeader + kEntry * qsizetype(count)) return fail("the table directory is cut short");

    std::vector<Table> tables;
    tables.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype at = kHeader + kEntry * qsizetype(i);
        const quint32 offset = be32(woff, at + 4);
        const quint32 packed = be32(woff, at + 8);
        const quint32 length = be32(woff, at + 12);
        if (qsizetype(offset) + qsizetype(packed) > woff.size() || packed > length) return fail("a table lies outside the file");
        Table table{be32(woff, at), be32(woff, at + 16), woff.mid(offset, packed)};
        if (packed < length) {
            // qUncompress reads the inflated length first, big-endian.
            QByteArray stream;
            putBig<quint32>(stream, length);
            stream += table.data;
            table.data = qUncompress(stream);
        }
        if (table.data.size() != qsizetype(length)) return fail("a table does not inflate to its length");
        tables.push_back(std::move(table));
    }

    // The plain font: its header, the table records (in the WOFF's order, sorted by tag as both
    // formats require), then each table on a four-byte boundary.
    quint16 power = 1;
    quint16 selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray out;
    putBig<quint32>(out, flavour);
    putBig<quint16>(out, count);
    putBig<quint16>(out, quint16(power * 16));
    putBig<quint16>(out, selector);
    putBig<quint16>(out, quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * quint32(count);
    for (const Table& table : tables) {
        putBig<quint32>(out, table.tag);
        putBig<quint32>(out, table.checksum);
        putBig<quint32>(out, offset);
        putBig<quint32>(out, quint32(table.data.size()));
        offset += (quint32(table.data.size()) + 3) & ~3u;
    }
    for (const Table& table : tables) {
        out += table.data;
        out.append((4 - table.data.size() % 4) % 4, '\0');
    }

    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return fail("the font file cannot be written");
    return 0;
}
