#include "services/gzip_body.h"

#include <QtEndian>

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <memory>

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
    // igzip: several times zlib's speed on the map's tiles and the large answers. Its state holds
    // its window and tables (tens of kilobytes): on the heap, not on a pool thread's stack.
    const std::unique_ptr<inflate_state> state(new inflate_state);
    isal_inflate_init(state.get());
    // The gzip header read, the member's checksum and size checked at its end.
    state->crc_flag = ISAL_GZIP;
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    qsizetype fed = 0;
    // The member ends with its size (modulo 4 GiB): room for all of it at once, within the limit
    // and within what deflate can make of these bytes (at most 1032 to 1), whatever the end says.
    QByteArray out;
    if (bytes.size() >= 18)
        out.reserve(std::min({maxBytes, bytes.size() * 1032, qsizetype(qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4))}));
    qsizetype written = 0;
    while (state->block_state != ISAL_BLOCK_FINISH) {
        if (state->avail_in == 0 && fed < bytes.size()) {
            const qsizetype piece = std::min<qsizetype>(bytes.size() - fed, 1 << 30);
            state->next_in = const_cast<std::uint8_t*>(in + fed);
            state->avail_in = std::uint32_t(piece);
            fed += piece;
        }
        // One byte past the limit at most, to tell a body that goes over it.
        if (out.size() - written < 64 * 1024)
            out.resize(std::min(std::max({out.capacity(), written + 64 * 1024, out.size() * 2}), maxBytes + 1));
        state->next_out = reinterpret_cast<std::uint8_t*>(out.data() + written);
        state->avail_out = std::uint32_t(std::min<qsizetype>(out.size() - written, 1 << 30));
        const std::uint32_t room = state->avail_out;
        const int status = isal_inflate(state.get());
        written += room - state->avail_out;
        if (status != ISAL_DECOMP_OK) return fail("broken data");
        if (written > maxBytes) return fail("too large");
        // Room left and every byte read, yet the member goes on: it was cut short.
        if (state->block_state != ISAL_BLOCK_FINISH && state->avail_in == 0 && fed == bytes.size() && state->avail_out != 0)
            return fail("data ends early");
    }
    out.resize(written);
    return out;
}

} // namespace GzipBody
