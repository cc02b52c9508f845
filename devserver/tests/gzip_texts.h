#pragma once

// Texts for the tests of gzip answers, and their reading by zlib.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace DevServer::Testing {

// The text of a gzip stream: empty when it is not one whole stream.
inline std::string gunzip(const std::string& packed)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return {};
    std::string out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// Printable bytes that hardly compress: deflate keeps them in stored blocks or nearly so.
inline std::string incompressible(std::size_t size, std::uint32_t seed)
{
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        text.push_back(static_cast<char>('!' + (seed >> 16) % 90));
    }
    return text;
}

} // namespace DevServer::Testing
