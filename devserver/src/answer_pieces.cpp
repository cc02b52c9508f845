/*
 * Holds the text of one answer as a growing list of pieces that one side appends while others read
 * them by index. The writing side fills a string, hands it over once it is long enough and closes
 * with a last piece. Each hand-over stores the string and publishes a view of it under the mutex,
 * then wakes the waiting readers. Readers count up from index 0 until the wait reports the end or
 * a failure.
 */
#include "answer_pieces.h"

#include <algorithm>
#include <utility>

namespace DevServer {

namespace {

// Room past a piece for the record that crosses its end, so that a piece is written without
// growing.
constexpr std::size_t kPieceSlack = 16 * 1024;

} // namespace

std::shared_ptr<AnswerPieces> AnswerPieces::whole(std::string text)
{
    auto pieces = std::make_shared<AnswerPieces>();
    // The pieces are views into this string, so it must stay in place as long as they are read.
    const std::string& kept = pieces->texts_.emplace_back(std::move(text));
    // A text of two piece lengths and one byte gives three pieces, the last of one byte; an empty
    // text gives none, so a reader meets the end at once.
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
}

void AnswerPieces::finish(std::string last)
{
    {
        std::lock_guard lock(mutex_);
        // Under the same lock as finished_, so that a reader who sees this piece also finds it to
        // be the last.
        if (!last.empty()) keep(std::move(last));
        finished_ = true;
    }
    changed_.notify_all();
}

// The caller holds mutex_.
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
}

AnswerPieces::Wait AnswerPieces::wait(std::size_t i, std::string_view& piece) const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return i < pieces_.size() || finished_ || error_; });
    // A failed answer gives nothing more, not even pieces written before the failure.
    if (error_) return Wait::failed;
    // Checked before the end, so pieces still unread when the answer finished are given out first.
    if (i < pieces_.size()) {
        piece = pieces_[i];
        return Wait::piece;
    }
    return Wait::end;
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
    text_.reserve(std::min(expectedBytes, AnswerPieces::pieceBytes) + kPieceSlack);
}

void PieceWriter::cut()
{
    if (text_.size() < AnswerPieces::pieceBytes) return;
    // The exchange leaves a new, empty string whose room must be reserved again.
    pieces_.add(std::exchange(text_, std::string()));
    text_.reserve(AnswerPieces::pieceBytes + kPieceSlack);
}

void PieceWriter::handOver()
{
    // While nothing has been handed over the text stays here, so a short answer can still go out
    // as one piece through finish.
    if (pieces_.bytes() == 0) return;
    pieces_.add(std::exchange(text_, std::string()));
}

void PieceWriter::finish() { pieces_.finish(std::move(text_)); }

} // namespace DevServer
