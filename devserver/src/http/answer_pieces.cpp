#include "http/answer_pieces.h"

#include <algorithm>
#include <utility>

namespace DevServer {

namespace {

// Room past a piece for the record that crosses its end, so that a piece is written without
// growing.
constexpr std::size_t kPieceSlack = 16 * 1024;
constexpr std::size_t kPieceCapacity = AnswerPieces::pieceBytes + kPieceSlack;

// The texts of pieces sent, for the next answers to write into: a fresh text's pages are each
// faulted in and cleared by the system first, about as much as sending them costs over
// loopback, for every round of a large synchronisation.
class PieceStock
{
public:
    std::string take()
    {
        std::string text;
        {
            std::lock_guard lock(mutex_);
            if (!texts_.empty()) {
                text = std::move(texts_.back());
                texts_.pop_back();
            }
        }
        text.clear();
        text.reserve(kPieceCapacity);
        return text;
    }
    void give(std::string&& text)
    {
        // A whole text of another size is not a piece's.
        if (text.capacity() < kPieceCapacity || text.capacity() > 2 * kPieceCapacity) return;
        std::lock_guard lock(mutex_);
        if (texts_.size() < kKept) texts_.push_back(std::move(text));
    }

private:
    // A few rounds' worth: what a server holds apart from its answers.
    static constexpr std::size_t kKept = 48;
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

PieceStock& pieceStock()
{
    static PieceStock stock;
    return stock;
}

} // namespace

AnswerPieces::~AnswerPieces()
{
    for (std::string& text : texts_) pieceStock().give(std::move(text));
}

std::shared_ptr<AnswerPieces> AnswerPieces::whole(std::string text)
{
    auto pieces = std::make_shared<AnswerPieces>();
    const std::string& kept = pieces->texts_.emplace_back(std::move(text));
    for (std::size_t at = 0; at < kept.size(); at += pieceBytes)
        pieces->pieces_.push_back(std::string_view(kept).substr(at, pieceBytes));
    pieces->bytes_ = kept.size();
    pieces->finished_ = true;
    return pieces;
}

void AnswerPieces::add(std::string piece)
{
    if (piece.empty()) return;
    {
        std::lock_guard lock(mutex_);
        keep(std::move(piece));
    }
    changed_.notify_all();
    tellWatchers();
}

void AnswerPieces::finish(std::string last)
{
    {
        std::lock_guard lock(mutex_);
        if (!last.empty()) keep(std::move(last));
        finished_ = true;
    }
    changed_.notify_all();
    tellWatchers();
}

void AnswerPieces::keep(std::string piece)
{
    bytes_ += piece.size();
    pieces_.push_back(texts_.emplace_back(std::move(piece)));
}

void AnswerPieces::fail(std::exception_ptr error)
{
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
    }
    changed_.notify_all();
    tellWatchers();
}

AnswerPieces::Wait AnswerPieces::wait(std::size_t i, std::string_view& piece) const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return i < pieces_.size() || finished_ || error_; });
    // A failed answer gives nothing more, not even pieces written before the failure.
    if (error_) return Wait::failed;
    if (i < pieces_.size()) {
        piece = pieces_[i];
        return Wait::piece;
    }
    return Wait::end;
}

void AnswerPieces::whenThere(std::size_t i, std::function<void()> there) const
{
    {
        std::lock_guard lock(mutex_);
        if (i >= pieces_.size() && !finished_ && !error_) {
            watchers_.emplace_back(i, std::move(there));
            return;
        }
    }
    there();
}

void AnswerPieces::tellWatchers()
{
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        const bool ended = finished_ || error_;
        for (auto it = watchers_.begin(); it != watchers_.end();) {
            if (!ended && it->first >= pieces_.size()) {
                ++it;
                continue;
            }
            due.push_back(std::move(it->second));
            it = watchers_.erase(it);
        }
    }
    for (const auto& there : due) there();
}

bool AnswerPieces::peek(std::size_t i, std::string_view& piece) const
{
    std::lock_guard lock(mutex_);
    if (error_ || i >= pieces_.size()) return false;
    piece = pieces_[i];
    return true;
}

bool AnswerPieces::isLast(std::size_t i) const
{
    std::lock_guard lock(mutex_);
    return finished_ && i + 1 == pieces_.size();
}

bool AnswerPieces::ended() const
{
    std::lock_guard lock(mutex_);
    return finished_ || error_;
}

std::exception_ptr AnswerPieces::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

std::size_t AnswerPieces::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::string AnswerPieces::joined() const
{
    std::lock_guard lock(mutex_);
    std::string text;
    text.reserve(bytes_);
    for (const std::string_view piece : pieces_) text += piece;
    return text;
}

PieceWriter::PieceWriter(AnswerPieces& pieces, std::size_t expectedBytes) : pieces_(pieces)
{
    // A small answer takes a small text, a large one a piece's from the stock.
    if (expectedBytes < AnswerPieces::pieceBytes) text_.reserve(expectedBytes + kPieceSlack);
    else text_ = pieceStock().take();
}

void PieceWriter::cut()
{
    if (text_.size() < AnswerPieces::pieceBytes) return;
    pieces_.add(std::exchange(text_, pieceStock().take()));
}

void PieceWriter::handOver()
{
    if (pieces_.bytes() == 0) return;
    pieces_.add(std::exchange(text_, std::string()));
}

void PieceWriter::finish() { pieces_.finish(std::move(text_)); }

} // namespace DevServer
