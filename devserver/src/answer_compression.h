#pragma once

// Compression of answers, chosen for speed: most answers are small and most clients sit on
// fast links, so only large answers are compressed, with gzip at its fastest level. Brotli
// at its default quality spends far more time than the transfer it saves.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace DevServer::AnswerCompression {

// Smaller answers go as they are: a packet or two either way.
inline constexpr std::size_t minBytes = 4096;

// The content type of JSON answers. The parameter also keeps the HTTP library from
// compressing them again on its own (it only compresses a bare "application/json").
inline constexpr const char* jsonType = "application/json; charset=utf-8";

// True when an "Accept-Encoding" header takes gzip: "gzip" or "*" without "q=0".
bool acceptsGzip(std::string_view acceptEncoding);

// The gzip form of the bytes; nullopt when compression fails.
std::optional<std::string> gzip(std::string_view data);

} // namespace DevServer::AnswerCompression
