#pragma once

#include "util/json.h"

#include <QByteArray>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The stamp of a field's last write, packed: every device keeps the whole company's records,
// so the stamp, about half of a field's text, must not cost a text per field. A stamp in the
// clock's packed form ("00000m2k3x9qo-00004-a8d0k2m1zq") is kept as one 64-bit word of time
// and counter and the node as an index into a table of nodes shared by the whole store; any
// other text (older or hand-made stamps) is kept as it is. Reads as its text; compares in
// text order, which for clock stamps is time order.
class FieldStamp
{
public:
    FieldStamp() = default;
    explicit FieldStamp(const QString& text);
    explicit FieldStamp(std::string_view utf8);
    FieldStamp(const FieldStamp& other);
    FieldStamp(FieldStamp&& other) noexcept;
    FieldStamp& operator=(const FieldStamp& other);
    FieldStamp& operator=(FieldStamp&& other) noexcept;
    FieldStamp& operator=(const QString& text);
    ~FieldStamp();

    // The clock's parts; a stamp outside the packed range (past the year 2109, or a counter of
    // four million in one millisecond) is kept as text, as is a node that is no base-36 word.
    static FieldStamp fromParts(qint64 millis, qint64 counter, const QString& node);

    QString text() const;
    operator QString() const { return text(); }
    bool isEmpty() const { return tag_ == kEmpty; }
    qsizetype size() const;
    QByteArray toUtf8() const;
    std::string toStdString() const;
    // Appends the UTF-8 text.
    void appendUtf8(QByteArray& out) const;

    // For a packed stamp: its parts; otherwise millis() and counter() are -1 and node() "".
    bool isPacked() const { return tag_ != kEmpty && tag_ != kText; }
    // For stored forms that keep a stamp in a few bytes: the word of time and counter of a
    // packed stamp (0 for any other); a packed stamp of such a word and a node of 1 to 32
    // base-36 digits; and, for a packed stamp, the stamp of another word with the same node.
    std::uint64_t packedWord() const { return isPacked() ? word() : 0; }
    static FieldStamp fromWord(std::uint64_t word, std::string_view node);
    FieldStamp withWord(std::uint64_t word) const;
    qint64 millis() const;
    qint64 counter() const;
    const QString& node() const;

    friend bool operator==(const FieldStamp& a, const FieldStamp& b);
    friend std::strong_ordering operator<=>(const FieldStamp& a, const FieldStamp& b);
    friend bool operator==(const FieldStamp& a, const QString& b) { return a.compareText(b) == 0; }
    friend std::strong_ordering operator<=>(const FieldStamp& a, const QString& b) { return a.compareText(b) <=> 0; }
    friend bool operator==(const FieldStamp& a, const char* b) { return a.compareText(QString::fromUtf8(b)) == 0; }

private:
    struct TextBlock;
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kText = 0xffffffffu;

    void assignUtf8(std::string_view utf8);
    void assignText(const QString& text);
    void release();
    std::uint64_t word() const { return (static_cast<std::uint64_t>(hi_) << 32) | lo_; }
    void setWord(std::uint64_t w)
    {
        lo_ = static_cast<std::uint32_t>(w);
        hi_ = static_cast<std::uint32_t>(w >> 32);
    }
    TextBlock* block() const { return reinterpret_cast<TextBlock*>(static_cast<std::uintptr_t>(word())); }
    int compareText(const QString& text) const;

    // Word halves (kept 4-aligned so that a field's stamp and author fill 16 bytes): time and
    // counter when packed, the text block's address when kept as text.
    std::uint32_t lo_ = 0;
    std::uint32_t hi_ = 0;
    // kEmpty, kText, or the node's place in the node table + 1.
    std::uint32_t tag_ = kEmpty;
};

// The author of a field's last write, or none: reads like std::optional<QString>, and is kept
// as an index into a table of authors shared by the whole store.
class FieldAuthor
{
public:
    FieldAuthor() = default;
    FieldAuthor(std::nullopt_t) {}
    explicit FieldAuthor(const QString& id);
    explicit FieldAuthor(const std::optional<QString>& id);
    static FieldAuthor fromUtf8(std::string_view utf8);

    FieldAuthor& operator=(const QString& id) { return *this = FieldAuthor(id); }
    FieldAuthor& operator=(const std::optional<QString>& id) { return *this = FieldAuthor(id); }
    FieldAuthor& operator=(std::nullopt_t)
    {
        index_ = 0;
        return *this;
    }

    bool has_value() const { return index_ != 0; }
    explicit operator bool() const { return index_ != 0; }
    // Only with a value.
    const QString& operator*() const;
    const QString* operator->() const { return &**this; }
    // Throws std::bad_optional_access without a value.
    const QString& value() const;
    QString value_or(const QString& fallback) const { return index_ ? **this : fallback; }
    operator std::optional<QString>() const
    {
        if (!index_) return std::nullopt;
        return **this;
    }

    friend bool operator==(FieldAuthor a, FieldAuthor b) { return a.index_ == b.index_; }
    friend bool operator==(FieldAuthor a, std::nullopt_t) { return a.index_ == 0; }
    friend bool operator==(FieldAuthor a, const QString& b) { return a.index_ && *a == b; }
    friend bool operator==(FieldAuthor a, const char* b) { return a.index_ && *a == QString::fromUtf8(b); }
    friend bool operator==(FieldAuthor a, const std::optional<QString>& b)
    {
        return b ? a == *b : a.index_ == 0;
    }

private:
    // The author's place in the table + 1; 0 for none.
    std::uint32_t index_ = 0;
};

// One field of a record: its value, the stamp of its last write (text order is time order)
// and the id of the user who wrote it. A null value is a cleared field: it keeps its stamp so
// that the clear wins over older writes, and every reader treats it as absent.
struct FieldValue
{
    Json v;
    FieldStamp t;
    FieldAuthor b;

    FieldValue() = default;
    FieldValue(Json value, const QString& stamp, const std::optional<QString>& author = std::nullopt)
        : v(std::move(value)), t(stamp), b(author)
    {
    }

    bool operator==(const FieldValue& other) const = default;
};
