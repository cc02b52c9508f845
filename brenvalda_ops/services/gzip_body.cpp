#include "services/gzip_body.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace GzipBody {

bool isGzip(const QByteArray& bytes)
{
    return bytes.size() >= 3 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

std::optional<QByteArray> inflate(const QByteArray& bytes, qsizetype maxBytes, QString* error)
{
    const auto fail = [error](const char* reason) -> std::optional<QByteArray> {
        if (error) *error = QString::fromLatin1(reason);
        return std::nullopt;
    };
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header, not a zlib one.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return fail("cannot start");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    // The member ends with its size (modulo 4 GiB): room for all of it at once, within the limit
    // and within what deflate can make of these bytes (at most 1032 to 1), whatever the end says.
    QByteArray out;
    if (bytes.size() >= 18)
        out.reserve(std::min({maxBytes, bytes.size() * 1032, qsizetype(qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4))}));
    qsizetype written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // One byte past the limit at most, to tell a body that goes over it.
        if (out.size() - written < 64 * 1024)
            out.resize(std::min(std::max({out.capacity(), written + 64 * 1024, out.size() * 2}), maxBytes + 1));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = uInt(std::min<qsizetype>(out.size() - written, 1 << 30));
        const uInt room = stream.avail_out;
        status = ::inflate(&stream, Z_NO_FLUSH);
        written += room - stream.avail_out;
        // No progress with every byte read: the member was cut short.
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            inflateEnd(&stream);
            return fail("data ends early");
        }
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            return fail("broken data");
        }
        if (written > maxBytes) {
            inflateEnd(&stream);
            return fail("too large");
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            return fail("data ends early");
        }
    }
    inflateEnd(&stream);
    out.resize(written);
    return out;
}

} // namespace GzipBody
