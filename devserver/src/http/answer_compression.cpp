#include "http/answer_compression.h"

#include "http/kept_blocks.h"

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
#include <deque>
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
    struct Block {
        State state = waiting;
        std::string packed;
        // A block kept from an earlier answer goes out from where it is kept, in place of packed.
        std::shared_ptr<const std::string> kept;
        unsigned long crc = 0; // the block's share of the stream's CRC
    };

    explicit Blocks(std::shared_ptr<const AnswerPieces> text) : text(std::move(text)) {}

    // Compresses block i unless another thread took it.
    void run(std::size_t i)
    {
        Block* block = nullptr;
        {
            std::lock_guard lock(mutex);
            block = &blocks[i];
            if (block->state != waiting) return;
            block->state = taken;
        }
        finish(i, *block);
    }

    // Compresses a block taken.
    void finish(std::size_t i, Block& block)
    {
        const bool fine = compress(i, block);
        {
            std::lock_guard lock(mutex);
            block.state = fine ? done : failed;
        }
        ready.notify_all();
    }

    // A helper's work: the first waiting block after the asked one, until none waits. A block
    // taken again from those kept costs less than a helper's start, so a helper goes on to the
    // next rather than one starting for each.
    void help()
    {
        for (;;) {
            std::size_t i = 0;
            Block* block = nullptr;
            {
                std::lock_guard lock(mutex);
                nextWaiting = helpersFrom();
                while (nextWaiting < blocks.size() && blocks[nextWaiting].state != waiting) ++nextWaiting;
                if (nextWaiting >= blocks.size()) {
                    --helpers;
                    return;
                }
                i = nextWaiting;
                block = &blocks[i];
                block->state = taken;
            }
            finish(i, *block);
        }
    }

    // Raw deflate of the block, seeded with the text before it, ending on a byte with a sync
    // flush: the blocks follow each other as one stream, whichever turns out to be the last.
    bool compress(std::size_t i, Block& block)
    {
        std::string_view piece;
        std::string_view before;
        if (!text->peek(i, piece) || (i > 0 && !text->peek(i - 1, before))) return false;
        const auto seed = static_cast<std::uint32_t>(std::min(before.size(), kGzipWindow));
        const std::string_view seedText = before.substr(before.size() - seed);
        // An answer's last piece ends with its time and does not come again.
        const bool keepable = !text->isLast(i);
        if (keepable)
            if (const auto kept = KeptBlocks::shared().find(seedText, piece)) {
                block.kept = kept->block;
                block.crc = kept->crc;
                return true;
            }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
        block.crc = crc32_gzip_refl(0, bytes, piece.size());

        const auto packer = std::make_unique_for_overwrite<Packer>();
        isal_zstream& stream = packer->stream;
        isal_deflate_init(&stream);
        stream.level = kGzipLevel;
        stream.level_buf = packer->levelBuffer;
        stream.level_buf_size = sizeof packer->levelBuffer;
        stream.flush = SYNC_FLUSH;
        stream.end_of_stream = 0;
        stream.hist_bits = 0; // the whole 32 KiB window, which the seed fills
        if (seed > 0 &&
            isal_deflate_set_dict(&stream, reinterpret_cast<std::uint8_t*>(const_cast<char*>(seedText.data())), seed) !=
                COMP_OK)
            return false;
        stream.next_in = const_cast<std::uint8_t*>(bytes);
        stream.avail_in = static_cast<std::uint32_t>(piece.size());

        // Room for a block that does not compress (stored, with its headers); more if it runs out.
        std::string& out = block.packed;
        out.resize(piece.size() + piece.size() / 64 + 1024);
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
        if (stream.avail_in != 0 || stream.internal_state.state != ZSTATE_NEW_HDR) return false;
        if (keepable) KeptBlocks::shared().keep(seedText, piece, static_cast<std::uint32_t>(block.crc), out);
        return true;
    }

    // Every piece of the text there so far gets its block; the waiting ones after `first` go to
    // the helpers (block `first` is the asking thread's to take), a helper for each up to the
    // helpers' number.
    static void schedule(const std::shared_ptr<Blocks>& self, std::size_t first)
    {
        std::size_t starting = 0;
        {
            std::lock_guard lock(self->mutex);
            std::string_view piece;
            while (self->text->peek(self->blocks.size(), piece)) self->blocks.emplace_back();
            self->asked = std::max(self->asked, first);
            // Helpers take blocks in order: at most this many wait for one.
            const std::size_t start = self->helpersFrom();
            const std::size_t waitingAfter = self->blocks.size() > start ? self->blocks.size() - start : 0;
            const auto most = static_cast<std::size_t>(std::max(1, packingThreads().maxThreadCount()));
            const std::size_t wanted = std::min(waitingAfter, most);
            starting = wanted > self->helpers ? wanted - self->helpers : 0;
            self->helpers += starting;
        }
        for (std::size_t n = 0; n < starting; ++n) packingThreads().start([self] { self->help(); });
    }

    // With the mutex held: where the helpers' next block is, at the earliest.
    std::size_t helpersFrom() const { return std::max(nextWaiting, asked + 1); }

    // Block i once compressed, by this thread if no helper took it; nullptr on failure.
    Block* take(std::size_t i)
    {
        run(i);
        std::unique_lock lock(mutex);
        Block& block = blocks[i];
        ready.wait(lock, [&] { return block.state == done || block.state == failed; });
        return block.state == done ? &block : nullptr;
    }

    const std::shared_ptr<const AnswerPieces> text;
    // A deque: blocks are added while helpers write into the ones before.
    std::deque<Block> blocks;
    // With the mutex held: the last block an asking thread takes itself, the helpers at work,
    // and a block no waiting one comes before (after the asked one).
    std::size_t asked = 0;
    std::size_t helpers = 0;
    std::size_t nextWaiting = 0;
    std::mutex mutex;
    std::condition_variable ready;
};

GzipStream::GzipStream(std::shared_ptr<const AnswerPieces> text) : blocks_(std::make_shared<Blocks>(std::move(text)))
{
    // The first block on this thread: whether compression works at all is known before the
    // answer commits to gzip.
    std::string_view first;
    switch (blocks_->text->wait(0, first)) {
    case AnswerPieces::Wait::failed: return;
    case AnswerPieces::Wait::end: ok_ = true; return;
    case AnswerPieces::Wait::piece: break;
    }
    Blocks::schedule(blocks_, 0);
    blocks_->run(0);
    std::lock_guard lock(blocks_->mutex);
    ok_ = blocks_->blocks[0].state == Blocks::done;
}

GzipStream::~GzipStream()
{
    // Blocks still waiting for a helper are not compressed for nothing.
    std::lock_guard lock(blocks_->mutex);
    for (Blocks::Block& block : blocks_->blocks)
        if (block.state == Blocks::waiting) block.state = Blocks::failed;
}

std::optional<std::string_view> GzipStream::next()
{
    if (!ok_) return std::nullopt;
    if (finished_) return std::string_view();
    if (!headerGiven_) {
        headerGiven_ = true;
        // No name, no time, fastest compression, from a Unix system.
        static constexpr char header[] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 4, 3};
        return std::string_view(header, sizeof header);
    }
    const std::size_t i = given_;
    std::string_view piece;
    switch (blocks_->text->wait(i, piece)) {
    case AnswerPieces::Wait::failed: return std::nullopt;
    case AnswerPieces::Wait::end: {
        // An empty last block ends the deflate stream; then the text's CRC and its length,
        // both little-endian.
        piece_.assign("\x03\x00", 2);
        const auto appendWord = [this](std::uint32_t word) {
            for (int b = 0; b < 4; ++b) piece_.push_back(static_cast<char>((word >> (8 * b)) & 0xff));
        };
        appendWord(static_cast<std::uint32_t>(crc_));
        appendWord(static_cast<std::uint32_t>(length_));
        finished_ = true;
        return std::string_view(piece_);
    }
    case AnswerPieces::Wait::piece: break;
    }
    Blocks::schedule(blocks_, i);
    Blocks::Block* block = blocks_->take(i);
    if (!block) return std::nullopt;
    {
        std::lock_guard lock(blocks_->mutex);
        crc_ = crc32_combine(crc_, block->crc, static_cast<z_off_t>(piece.size()));
    }
    length_ += piece.size();
    ++given_;
    if (block->kept) {
        keptPiece_ = std::move(block->kept);
        return std::string_view(*keptPiece_);
    }
    keptPiece_.reset();
    piece_ = std::move(block->packed);
    return std::string_view(piece_);
}

} // namespace DevServer::AnswerCompression
