#include "answer_compression.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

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

namespace {

// Deflate looks back at most this far: the seed of a block.
constexpr std::size_t kGzipWindow = 32 * 1024;
// igzip's level 1: on a first synchronisation's answers level 0 (fixed codes) is half again as
// large, level 2 hardly smaller, and level 3 larger at seven times the time.
constexpr std::uint32_t kGzipLevel = 1;

// One block's compressor: the stream's state and the working memory of its level. Large, so on
// the heap rather than on a helper's stack.
struct Packer {
    isal_zstream stream;
    std::uint8_t levelBuffer[ISAL_DEF_LVL1_DEFAULT];
};

QThreadPool& packingThreads()
{
    // Never destroyed: a helper may still hold a block while the program ends.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return threads;
    }();
    return *pool;
}

} // namespace

struct GzipStream::Blocks {
    enum State { waiting, taken, done, failed };

    explicit Blocks(std::string text)
        : text(std::move(text)), count(std::max<std::size_t>(1, (this->text.size() + gzipBlock - 1) / gzipBlock)),
          packed(count), crcs(count), states(count)
    {
    }

    std::size_t startOf(std::size_t i) const { return i * gzipBlock; }
    // The last block holds the rest; the one block of an empty text holds nothing.
    std::size_t sizeOf(std::size_t i) const
    {
        return std::min(gzipBlock, text.size() - std::min(startOf(i), text.size()));
    }

    // Compresses block i unless another thread took it.
    void run(std::size_t i)
    {
        {
            std::lock_guard lock(mutex);
            if (states[i] != waiting) return;
            states[i] = taken;
        }
        const bool fine = compress(i);
        {
            std::lock_guard lock(mutex);
            states[i] = fine ? done : failed;
        }
        ready.notify_all();
    }

    // Raw deflate of the block, seeded with the text before it; every block but the last ends
    // on a byte with a sync flush, so that the blocks follow each other as one stream.
    bool compress(std::size_t i)
    {
        const std::size_t start = startOf(i);
        const std::size_t size = sizeOf(i);
        const bool last = i + 1 == count;
        auto* bytes = reinterpret_cast<std::uint8_t*>(text.data());
        // The block's share of the stream's CRC, here so that the asking thread only combines.
        crcs[i] = crc32_gzip_refl(0, bytes + start, size);

        const auto packer = std::make_unique_for_overwrite<Packer>();
        isal_zstream& stream = packer->stream;
        isal_deflate_init(&stream);
        stream.level = kGzipLevel;
        stream.level_buf = packer->levelBuffer;
        stream.level_buf_size = sizeof packer->levelBuffer;
        stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
        stream.end_of_stream = last ? 1 : 0;
        stream.hist_bits = 0; // the whole 32 KiB window, which the seed fills
        const auto seed = static_cast<std::uint32_t>(std::min(start, kGzipWindow));
        if (seed > 0 && isal_deflate_set_dict(&stream, bytes + start - seed, seed) != COMP_OK) return false;
        stream.next_in = bytes + start;
        stream.avail_in = static_cast<std::uint32_t>(size);

        // Room for a block that does not compress (stored, with its headers); more if it runs out.
        std::string& out = packed[i];
        out.resize(size + size / 64 + 1024);
        std::size_t written = 0;
        for (;;) {
            stream.next_out = reinterpret_cast<std::uint8_t*>(out.data()) + written;
            stream.avail_out = static_cast<std::uint32_t>(out.size() - written);
            if (isal_deflate(&stream) != COMP_OK) return false;
            written = out.size() - stream.avail_out;
            // Output left over means every byte of input is flushed.
            if (stream.avail_out > 0) break;
            out.resize(out.size() * 2);
        }
        out.resize(written);
        return stream.avail_in == 0 && stream.internal_state.state == (last ? ZSTATE_END : ZSTATE_NEW_HDR);
    }

    // Block i once compressed, by this thread if no helper took it; nullptr on failure.
    std::string* take(std::size_t i)
    {
        run(i);
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return states[i] == done || states[i] == failed; });
        return states[i] == done ? &packed[i] : nullptr;
    }

    std::string text;
    const std::size_t count;
    std::vector<std::string> packed;
    std::vector<unsigned long> crcs;
    std::vector<State> states;
    std::mutex mutex;
    std::condition_variable ready;
};

GzipStream::GzipStream(std::string text) : blocks_(std::make_shared<Blocks>(std::move(text)))
{
    // The first block on this thread: whether compression works at all is known before the
    // answer commits to gzip.
    blocks_->run(0);
    ok_ = blocks_->states[0] == Blocks::done;
    if (!ok_) return;
    for (std::size_t i = 1; i < blocks_->count; ++i)
        packingThreads().start([blocks = blocks_, i] { blocks->run(i); });
}

GzipStream::~GzipStream()
{
    // Blocks still waiting for a helper are not compressed for nothing.
    std::lock_guard lock(blocks_->mutex);
    for (Blocks::State& state : blocks_->states)
        if (state == Blocks::waiting) state = Blocks::failed;
}

std::string GzipStream::takeText() { return std::move(blocks_->text); }

std::optional<std::string_view> GzipStream::next()
{
    if (!ok_) return std::nullopt;
    if (finished_) return std::string_view();
    if (given_ == 0) {
        ++given_;
        // No name, no time, fastest compression, from a Unix system.
        static constexpr char header[] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 4, 3};
        return std::string_view(header, sizeof header);
    }
    const std::size_t i = given_ - 1;
    std::string* packed = blocks_->take(i);
    if (!packed) return std::nullopt;
    crc_ = crc32_combine(crc_, blocks_->crcs[i], static_cast<z_off_t>(blocks_->sizeOf(i)));
    ++given_;
    piece_ = std::move(*packed);
    if (i + 1 < blocks_->count) return std::string_view(piece_);
    // The last block, and the trailer: the text's CRC and its length, both little-endian.
    const std::string& text = blocks_->text;
    const auto appendWord = [this](std::uint32_t word) {
        for (int b = 0; b < 4; ++b) piece_.push_back(static_cast<char>((word >> (8 * b)) & 0xff));
    };
    appendWord(static_cast<std::uint32_t>(crc_));
    appendWord(static_cast<std::uint32_t>(text.size()));
    finished_ = true;
    return std::string_view(piece_);
}

} // namespace DevServer::AnswerCompression
