#include "png_encoder.h"

#include "eid_errors.h"

#include <zlib.h>

#include <cstdlib>
#include <vector>

namespace {

void pngPut32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

void pngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    pngPut32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    pngPut32(out, quint32(crc32(0L, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

int pngPaeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// The filtered byte of filter f at position i of the row.
unsigned char pngFiltered(int f, const unsigned char* row, const unsigned char* above, qsizetype i, int bpp)
{
    const int x = row[i];
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = above[i];
    const int c = i >= bpp ? above[i - bpp] : 0;
    switch (f) {
    case 1: return static_cast<unsigned char>(x - a);
    case 2: return static_cast<unsigned char>(x - b);
    case 3: return static_cast<unsigned char>(x - ((a + b) >> 1));
    case 4: return static_cast<unsigned char>(x - pngPaeth(a, b, c));
    default: return static_cast<unsigned char>(x);
    }
}

// Filters every row with the filter whose bytes, read as signed, sum smallest; ties keep the
// lower filter number.
QByteArray pngFilterRows(int width, int height, int channels, const QByteArray& samples)
{
    const qsizetype stride = qsizetype(width) * channels;
    QByteArray out;
    out.reserve((stride + 1) * height);
    const std::vector<unsigned char> zeros(size_t(stride), 0);
    const auto* data = reinterpret_cast<const unsigned char*>(samples.constData());
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + stride * y;
        const unsigned char* above = y == 0 ? zeros.data() : row - stride;
        int best = 0;
        qint64 bestCost = -1;
        for (int f = 0; f < 5; ++f) {
            qint64 cost = 0;
            bool out_of_race = false;
            for (qsizetype i = 0; i < stride; ++i) {
                const int v = pngFiltered(f, row, above, i, channels);
                cost += v <= 127 ? v : 256 - v;
                if (bestCost >= 0 && cost >= bestCost) {
                    out_of_race = true;
                    break;
                }
            }
            if (bestCost < 0 || (!out_of_race && cost < bestCost)) {
                best = f;
                bestCost = cost;
            }
        }
        out.append(char(best));
        for (qsizetype i = 0; i < stride; ++i) out.append(char(pngFiltered(best, row, above, i, channels)));
    }
    return out;
}

QByteArray pngDeflate(const QByteArray& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
                             uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error("zlib failed to compress the image");
    out.truncate(qsizetype(size));
    return out;
}

} // namespace

QByteArray encodePng(int width, int height, int channels, const QByteArray& samples)
{
    if (channels < 1 || channels > 4) throw EidArgumentError(QStringLiteral("channels"), QStringLiteral("1 to 4"), QString::number(channels));
    if (width < 0 || height < 0) throw EidArgumentError(QStringLiteral("width"), QStringLiteral("Not negative"));
    const qint64 expected = qint64(width) * height * channels;
    if (samples.size() != expected)
        throw EidArgumentError(QStringLiteral("samples"), QStringLiteral("Expected %1 samples").arg(expected));

    static const int colourTypes[5] = {0, 0, 4, 2, 6};
    QByteArray header;
    pngPut32(header, quint32(width));
    pngPut32(header, quint32(height));
    header.append(char(8)).append(char(colourTypes[channels])).append('\0').append('\0').append('\0');

    QByteArray out = QByteArray::fromHex("89504E470D0A1A0A");
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", pngDeflate(pngFilterRows(width, height, channels, samples)));
    pngChunk(out, "IEND", {});
    return out;
}
