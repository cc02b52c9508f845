#include "http/answer_text.h"

#include "model/checksum.h"

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace DevServer::AnswerText {

namespace {

using boost::json::error_code;
using boost::json::string_view;

// Reads a text without keeping anything of it: only whether it is JSON and an object.
struct AnswerObjectCheck {
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    bool sawBegin = false;
    bool isObject = false;

    bool first(bool object)
    {
        if (!sawBegin) isObject = object;
        sawBegin = true;
        return isObject;
    }
    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return first(true); }
    bool on_object_end(std::size_t, error_code&) { return true; }
    bool on_array_begin(error_code&) { return first(false); }
    bool on_array_end(std::size_t, error_code&) { return true; }
    bool on_key_part(string_view, std::size_t, error_code&) { return true; }
    bool on_key(string_view, std::size_t, error_code&) { return true; }
    bool on_string_part(string_view, std::size_t, error_code&) { return first(false); }
    bool on_string(string_view, std::size_t, error_code&) { return first(false); }
    bool on_number_part(string_view, error_code&) { return first(false); }
    bool on_int64(std::int64_t, string_view, error_code&) { return first(false); }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return first(false); }
    bool on_double(double, string_view, error_code&) { return first(false); }
    bool on_bool(bool, error_code&) { return first(false); }
    bool on_null(error_code&) { return first(false); }
    bool on_comment_part(string_view, error_code&) { return false; }
    bool on_comment(string_view, error_code&) { return false; }
};

// Texts read eight bytes at a time: each byte 1, and each byte's high bit.
constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t highs = 0x8080808080808080ull;

// A mark in the high bit of each of the eight bytes (loaded little-endian) that is a quote or a
// backslash; the lowest mark is exact, those above it may not be.
std::uint64_t quotesOrSlashes(std::uint64_t word)
{
    const auto zeroBytes = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    return zeroBytes(word ^ (ones * '"')) | zeroBytes(word ^ (ones * '\\'));
}

// Whether none of the eight bytes is below 0x20, a quote or a backslash.
bool isPlainWord(std::uint64_t word)
{
    // A byte below 0x20 leaves its high bit set in (word - 0x20 each) where it was clear.
    return !(((word - ones * 0x20) & ~word & highs) | quotesOrSlashes(word));
}

// Eight bytes at a time, the last eight overlapping those before: ids and types are plain
// throughout.
bool isPlainAnswerText(std::string_view text)
{
    std::uint64_t word = ones * 'a';
    if (text.size() < 8) {
        // The bytes past the text stay plain.
        if (!text.empty()) std::memcpy(&word, text.data(), text.size());
        return isPlainWord(word);
    }
    for (std::size_t i = 0; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (!isPlainWord(word)) return false;
    }
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    return isPlainWord(word);
}

// Eight bytes at a time: most stored text is ASCII throughout.
bool isAscii(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & highs) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

} // namespace

void appendString(std::string& out, std::string_view text)
{
    if (!isPlainAnswerText(text)) {
        // Rare: the library chooses the escapes, so the bytes stay its own.
        out += boost::json::serialize(string_view(text.data(), text.size()));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

bool isObject(std::string_view text)
{
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
    // Text without a byte past ASCII needs no UTF-8 check: the parser then reads structure only.
    boost::json::parse_options options;
    options.allow_invalid_utf8 = isAscii(text);
    boost::json::basic_parser<AnswerObjectCheck> parser(options);
    error_code ec;
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    return !ec && used == text.size() && parser.done() && parser.handler().isObject;
}

KnownObjects::KnownObjects() : blocks_(std::make_unique<std::atomic<std::atomic<std::uint64_t>*>[]>(kBlocks)) {}

KnownObjects::~KnownObjects()
{
    for (std::size_t b = 0; b < kBlocks; ++b) delete[] blocks_[b].load(std::memory_order_relaxed);
}

std::atomic<std::uint64_t>* KnownObjects::slot(std::int64_t seq)
{
    if (seq < 0 || static_cast<std::uint64_t>(seq) / kBlockSlots >= kBlocks) return nullptr;
    std::atomic<std::atomic<std::uint64_t>*>& block = blocks_[static_cast<std::size_t>(seq) / kBlockSlots];
    std::atomic<std::uint64_t>* held = block.load(std::memory_order_acquire);
    if (!held) {
        std::lock_guard lock(making_);
        held = block.load(std::memory_order_relaxed);
        if (!held) {
            held = new std::atomic<std::uint64_t>[kBlockSlots]();
            block.store(held, std::memory_order_release);
        }
    }
    return &held[static_cast<std::size_t>(seq) % kBlockSlots];
}

bool KnownObjects::isObject(std::int64_t seq, std::string_view text)
{
    std::uint64_t sum = 0;
    return isObject(seq, text, sum);
}

std::uint64_t textSum(std::string_view text) { return Checksum::of(text) | 1; }

bool KnownObjects::isObject(std::int64_t seq, std::string_view text, std::uint64_t& sum, std::uint64_t writtenSum)
{
    if (writtenSum != 0) {
        sum = writtenSum;
        return true;
    }
    // 0 marks a text not read yet.
    sum = textSum(text);
    std::atomic<std::uint64_t>* known = slot(seq);
    if (known && known->load(std::memory_order_relaxed) == sum) return true;
    if (!AnswerText::isObject(text)) return false;
    if (known) known->store(sum, std::memory_order_relaxed);
    return true;
}

namespace {

constexpr std::size_t kEnd = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// Past the string whose opening quote is at; kEnd when it does not close. Eight bytes at a time
// through plain text: stored values are mostly short texts without escapes.
std::size_t skipString(std::string_view text, std::size_t at)
{
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t i = at + 1;
    while (i < size) {
        if constexpr (std::endian::native == std::endian::little) {
            if (i + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, bytes + i, 8);
                const std::uint64_t marks = quotesOrSlashes(word);
                if (!marks) {
                    i += 8;
                    continue;
                }
                i += static_cast<std::size_t>(std::countr_zero(marks)) / 8;
            }
        }
        const char c = bytes[i];
        if (c == '"') return i + 1;
        // A backslash takes the byte after it with it, a quote as well.
        i += c == '\\' ? 2 : 1;
    }
    return kEnd;
}

// The bytes that end a run of plain value text: structure, quotes and spaces.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : std::string_view("\"{}[], \t\n\r")) stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

// Past the value that starts at; kEnd for text that ends inside it.
std::size_t skipValue(std::string_view text, std::size_t at)
{
    int depth = 0;
    const std::size_t size = text.size();
    while (at < size) {
        while (at < size && !kStops[static_cast<unsigned char>(text[at])]) ++at;
        if (at == size) break;
        const char c = text[at];
        if (c == '"') {
            at = skipString(text, at);
            if (at == kEnd) return kEnd;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return at;
            --depth;
        } else if (depth == 0) {
            return at; // a comma or a space ends a value at the top
        }
        ++at;
    }
    return depth == 0 ? at : kEnd;
}

} // namespace

Members::Members(std::string_view object) : text_(object)
{
    at_ = skipSpace(text_, 0);
    if (at_ < text_.size() && text_[at_] == '{') ++at_;
    else failed_ = true;
}

bool Members::next(std::string_view& key, std::string_view& value)
{
    if (failed_) return false;
    at_ = skipSpace(text_, at_);
    if (at_ < text_.size() && text_[at_] == ',') at_ = skipSpace(text_, at_ + 1);
    if (at_ >= text_.size() || text_[at_] != '"') {
        // The closing brace ends the walk; anything else is text this walk does not read.
        failed_ = at_ >= text_.size() || text_[at_] != '}';
        return false;
    }
    const std::size_t keyEnd = skipString(text_, at_);
    if (keyEnd == kEnd) {
        failed_ = true;
        return false;
    }
    key = text_.substr(at_ + 1, keyEnd - at_ - 2);
    if (key.find('\\') != std::string_view::npos) {
        failed_ = true;
        return false;
    }
    at_ = skipSpace(text_, keyEnd);
    if (at_ >= text_.size() || text_[at_] != ':') {
        failed_ = true;
        return false;
    }
    const std::size_t from = skipSpace(text_, at_ + 1);
    const std::size_t end = skipValue(text_, from);
    if (end == kEnd || end == from) {
        failed_ = true;
        return false;
    }
    value = text_.substr(from, end - from);
    at_ = end;
    return true;
}

void appendRecord(std::string& out, std::string_view id, std::string_view type, std::int64_t seq,
                  std::string_view fieldsText)
{
    using namespace std::string_view_literals;
    // Most records' heads are short and plain: written in one piece, then the fields.
    constexpr std::size_t kHead = 256;
    constexpr std::string_view idKey = R"({"id":")", typeKey = R"(","type":")", seqKey = R"(","seq":)",
                               fieldsKey = R"(,"f":)";
    if (id.size() + type.size() <= kHead - 64 && isPlainAnswerText(id) && isPlainAnswerText(type)) {
        char head[kHead];
        char* at = head;
        const auto put = [&at](std::string_view piece) { at = std::copy(piece.begin(), piece.end(), at); };
        put(idKey);
        put(id);
        put(typeKey);
        put(type);
        if (seq != 0) {
            put(seqKey);
            at = std::to_chars(at, head + kHead, seq).ptr;
        } else {
            *at++ = '"';
        }
        put(fieldsKey);
        out.append(head, static_cast<std::size_t>(at - head));
        out += fieldsText;
        out += '}';
        return;
    }
    out += R"({"id":)"sv;
    appendString(out, id);
    out += R"(,"type":)"sv;
    appendString(out, type);
    if (seq != 0) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, seq).ptr;
        out += R"(,"seq":)"sv;
        out.append(digits, static_cast<std::size_t>(end - digits));
    }
    out += R"(,"f":)"sv;
    out += fieldsText;
    out += '}';
}

namespace {

void appendAnswerKey(std::string& out, std::string_view key)
{
    if (out.empty() || out.back() != '{') out += ',';
    appendString(out, key);
    out += ':';
}

} // namespace

void appendMember(std::string& out, std::string_view key, const Json& value)
{
    appendAnswerKey(out, key);
    out += boost::json::serialize(value);
}

void appendMember(std::string& out, std::string_view key, const JsonArray& value)
{
    appendAnswerKey(out, key);
    out += boost::json::serialize(value);
}

} // namespace DevServer::AnswerText
