#pragma once

// Compression of answers, chosen for speed: most answers are small and most clients sit on
// fast links, so only large answers are compressed, in gzip made by igzip (several times as fast
// as zlib's fastest level, at about its size). Brotli at its default quality spends far more
// time than the transfer it saves.

#include "http/answer_pieces.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace DevServer::AnswerCompression {

// Smaller answers go as they are: a packet or two either way.
inline constexpr std::size_t minBytes = 4096;

// The content type of JSON answers.
inline constexpr const char* jsonType = "application/json; charset=utf-8";

// True when an "Accept-Encoding" header takes gzip: "gzip" or "*" without "q=0".
bool acceptsGzip(std::string_view acceptEncoding);

// The gzip form of a text, made piece by piece as it is asked for: an answer is sent while the
// rest of it is still being compressed, and still being written. Each piece of the text is a
// block compressed on its own, seeded with the text before it (so the whole compresses about
// as well as in one pass); whenever a block is asked for, the pieces written by then go to
// helper threads. The blocks go out in order as one gzip stream; a block no helper has taken
// yet is compressed by the asking thread. A block made before of the same piece and seed, for
// an earlier answer, is taken again (KeptBlocks).
class GzipStream {
public:
    // Waits for the text's first piece.
    explicit GzipStream(std::shared_ptr<const AnswerPieces> text);
    explicit GzipStream(std::string text) : GzipStream(AnswerPieces::whole(std::move(text))) {}
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // False when the compressor could not start: the text then goes as it is.
    bool ok() const { return ok_; }
    // The next piece of the gzip form, valid until the next call; nullopt when compression or
    // the text failed on the way.
    std::optional<std::string_view> next();
    // Every piece was given.
    bool finished() const { return finished_; }
    // The text's pieces given compressed so far: next() waits for the text's piece of that
    // number, or its end, unless it is there.
    std::size_t piecesGiven() const { return given_; }

private:
    struct Blocks;
    std::shared_ptr<Blocks> blocks_;
    bool headerGiven_ = false;
    std::size_t given_ = 0; // the blocks given
    unsigned long crc_ = 0;
    std::uint64_t length_ = 0;
    std::string piece_;
    std::shared_ptr<const std::string> keptPiece_; // the piece given, when a kept block
    bool ok_ = false;
    bool finished_ = false;
};

} // namespace DevServer::AnswerCompression
