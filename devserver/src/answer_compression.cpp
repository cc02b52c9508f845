#include "answer_compression.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace DevServer::AnswerCompression {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The weight of one "coding;q=…" entry; 1 without one.
double weightOf(std::string_view parameters)
{
    while (!parameters.empty()) {
        const std::size_t end = parameters.find(';');
        std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
        if (parameter.size() < 2 || std::tolower(static_cast<unsigned char>(parameter[0])) != 'q' ||
            trimmed(parameter.substr(1)).empty() || trimmed(parameter.substr(1)).front() != '=')
            continue;
        const std::string value(trimmed(trimmed(parameter.substr(1)).substr(1)));
        char* rest = nullptr;
        const double q = std::strtod(value.c_str(), &rest);
        return rest == value.c_str() ? 1.0 : q;
    }
    return 1.0;
}

} // namespace

bool acceptsGzip(std::string_view acceptEncoding)
{
    std::optional<double> gzipWeight;
    std::optional<double> anyWeight;
    while (!acceptEncoding.empty()) {
        const std::size_t end = acceptEncoding.find(',');
        const std::string_view entry = acceptEncoding.substr(0, end);
        acceptEncoding = end == std::string_view::npos ? std::string_view() : acceptEncoding.substr(end + 1);
        const std::size_t semicolon = entry.find(';');
        const std::string_view coding = trimmed(entry.substr(0, semicolon));
        const double weight = semicolon == std::string_view::npos ? 1.0 : weightOf(entry.substr(semicolon + 1));
        if (equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip")) gzipWeight = weight;
        else if (coding == "*") anyWeight = weight;
    }
    // A named coding's weight counts over the wildcard's.
    if (gzipWeight) return *gzipWeight > 0;
    return anyWeight && *anyWeight > 0;
}

std::optional<std::string> gzip(std::string_view data)
{
    if (data.size() > UINT32_MAX / 2) return std::nullopt;
    z_stream stream{};
    // 15 window bits plus 16 for the gzip wrapper; level 1 is the fastest that still pays.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const std::size_t written = out.size() - stream.avail_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

} // namespace DevServer::AnswerCompression
