/*
 * Appends JSON to a growing string, mostly from pieces of text that are JSON already, and tells
 * whether a text is exactly one JSON object. A record's field text is copied in unread, so its
 * caller has to know that it is an object; the check answers that, and a table of hashes shared by
 * threads spares reading the same text twice. The member functions look at the last byte written
 * to decide on a comma, so they work inside an object whose opening brace is already there.
 */
#include "answer_text.h"

#include <boost/json/basic_parser_impl.hpp>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>

namespace DevServer::AnswerText {

namespace {

using boost::json::error_code;
using boost::json::string_view;

// Reads a text without keeping anything of it: only whether it is JSON and an object.
struct AnswerObjectCheck {
    // The parser takes its size limits from these constants of its handler; they are those of the
    // library's own containers.
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    bool sawBegin = false;
    bool isObject = false;

    // The first value decides, and a false result stops the parser. For [1] the opening bracket
    // returns false and nothing more is read; in {"a":[1]} the inner bracket finds sawBegin set
    // and returns true.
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

bool isPlainAnswerText(std::string_view text)
{
    // The cast matters: where char is signed, the bytes of UTF-8 characters would be negative and
    // count as control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
    return true;
}

// Eight bytes at a time: most stored text is ASCII throughout.
bool isAscii(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        // The copy allows any alignment, and the mask tests the top bit of all eight bytes,
        // whatever their order. A text of 19 bytes takes two words and then three single bytes.
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull) return false;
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
    // Also turns away surrounding white space, which the parser itself would accept.
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
    // Text without a byte past ASCII needs no UTF-8 check: the parser then reads structure only.
    boost::json::parse_options options;
    options.allow_invalid_utf8 = isAscii(text);
    boost::json::basic_parser<AnswerObjectCheck> parser(options);
    error_code ec;
    // The false says that no more text follows, so an object left open is an error and not a
    // pause.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
    // The parser stops after the first complete value: for {}{} it uses 2 of 4 bytes, and the
    // comparison refuses the text.
    return !ec && used == text.size() && parser.done() && parser.handler().isObject;
}

KnownObjects::KnownObjects() : hashes_(std::make_unique<std::atomic<std::uint64_t>[]>(kSlots)) {}

bool KnownObjects::isObject(std::string_view text)
{
    // 0 marks an empty slot.
    const std::uint64_t hash = std::hash<std::string_view>{}(text) | 1;
    std::atomic<std::uint64_t>& slot = hashes_[hash % kSlots];
    // Relaxed order is enough because the slot's number is all that is shared; threads that race
    // here at worst read a text once more.
    if (slot.load(std::memory_order_relaxed) == hash) return true;
    if (!AnswerText::isObject(text)) return false;
    // Only objects are remembered; a text that is none is parsed again each time.
    slot.store(hash, std::memory_order_relaxed);
    return true;
}

void appendRecord(std::string& out, std::string_view id, std::string_view type, std::int64_t seq,
                  std::string_view fieldsText)
{
    out += R"({"id":)";
    appendString(out, id);
    out += R"(,"type":)";
    appendString(out, type);
    // A seq of 0 is left out. With id a, type t, seq 5 and fields {"x":1} the result is
    // {"id":"a","type":"t","seq":5,"f":{"x":1}}.
    if (seq != 0) {
        char digits[24];
        // The longest 64-bit number has 20 characters with its sign, so the buffer cannot run out
        // and the error code needs no look.
        const auto end = std::to_chars(digits, digits + sizeof digits, seq).ptr;
        out += R"(,"seq":)";
        out.append(digits, static_cast<std::size_t>(end - digits));
    }
    out += R"(,"f":)";
    out += fieldsText;
    out += '}';
}

namespace {

void appendAnswerKey(std::string& out, std::string_view key)
{
    // No serialized value ends in an opening brace, so that byte can only mean an object just
    // begun. The closing brace is left to the caller.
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
