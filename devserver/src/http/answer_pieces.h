#pragma once

// The text of an answer in pieces, written on one thread and sent from another while the rest
// is still being written, so that a large answer is on its way before it is whole. The writer
// never waits for the reader: a slow client does not hold up what the answer holds while it
// is made (the database), only the memory of the pieces not yet sent.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace DevServer {

class AnswerPieces {
public:
    // A writer hands a piece over once it holds about this much. Each piece is one gzip
    // block, seeded with the text before it and reading that seed again: at 256 KiB seeds
    // cost little (at 128 KiB an eighth of the compression), and an answer of a few megabytes
    // still gives the compressing helpers a dozen blocks.
    static constexpr std::size_t pieceBytes = 256 * 1024;

    AnswerPieces() = default;
    // The texts of the pieces go back to the writers' stock.
    ~AnswerPieces();
    AnswerPieces(const AnswerPieces&) = delete;
    AnswerPieces& operator=(const AnswerPieces&) = delete;

    // A whole text, already ended, in pieces of pieceBytes (views of the one text).
    static std::shared_ptr<AnswerPieces> whole(std::string text);

    // The writer's side. A piece stays in place until the answer is dropped; empty ones are
    // not kept.
    void add(std::string piece);
    // Every piece was added, the last with this call: a reader never sees the last piece
    // of an answer before its end.
    void finish(std::string last = {});
    // Writing failed on the way: the answer must not go out as if whole.
    void fail(std::exception_ptr error);

    enum class Wait { piece, end, failed };
    // Waits until piece i is there (set into `piece`), or the answer ended before it, or failed.
    Wait wait(std::size_t i, std::string_view& piece) const;
    // Calls `there` once piece i is there or the answer ended before it: at once, on this thread,
    // when that is so already, else on the writer's thread as it adds, finishes or fails.
    void whenThere(std::size_t i, std::function<void()> there) const;
    // Piece i when it is already there, without waiting.
    bool peek(std::size_t i, std::string_view& piece) const;
    // Piece i is there and the answer ended with it. Until the answer ends, no piece is its
    // last: the last comes with the end.
    bool isLast(std::size_t i) const;

    // Ended, finished or failed.
    bool ended() const;
    std::exception_ptr error() const;
    // The bytes of the pieces added so far.
    std::size_t bytes() const;
    // The pieces joined: the whole text once finished.
    std::string joined() const;

private:
    // With the lock held.
    void keep(std::string piece);
    // Calls the watchers whose piece is there now; without the lock.
    void tellWatchers();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // A deque, so that the texts never move and views of them stay good.
    std::deque<std::string> texts_;
    std::vector<std::string_view> pieces_;
    std::size_t bytes_ = 0;
    bool finished_ = false;
    std::exception_ptr error_;
    mutable std::vector<std::pair<std::size_t, std::function<void()>>> watchers_;
};

// Writes an answer into pieces: text is appended to `text()`, and `cut()` hands it over once it
// holds a piece's worth. Until then an answer that stays small is one piece.
class PieceWriter {
public:
    PieceWriter(AnswerPieces& pieces, std::size_t expectedBytes);
    std::string& text() { return text_; }
    void cut();
    // Hands over what is written, however little, once the answer has gone out in pieces:
    // what is known already need not wait for the answer's end.
    void handOver();
    // Hands over the rest and ends the answer.
    void finish();

private:
    AnswerPieces& pieces_;
    std::string text_;
};

} // namespace DevServer
