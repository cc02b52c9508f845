/*
 * Converts UTF-16 arguments to UTF-8 and drops the program name, with the standard library alone.
 * The UTF-16 list goes through utf8FromUtf16, which checks surrogates before appendUtf8 encodes
 * each code point; the UTF-8 list is copied as it is.
 */
#include "host_arguments.h"

namespace HostArguments {

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The first byte carries the length mark and the top bits, each later byte six more: U+20AC
// becomes E2 82 AC. Surrogates are not checked here, so the caller has to rule them out.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string utf8FromUtf16(std::u16string_view text)
{
    if (text.size() > kMaxArgumentLength) text = text.substr(0, kMaxArgumentLength);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return {};
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10)
                + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else if (isLowSurrogate(c)) {
            return {};
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string utf8FromUtf16(const char16_t* text)
{
    if (!text) return {};
    // Counting stops at the limit, so nothing beyond it is read.
    std::size_t length = 0;
    while (length < kMaxArgumentLength && text[length] != 0) ++length;
    return utf8FromUtf16(std::u16string_view(text, length));
}

std::vector<std::string> withoutProgramName(const std::vector<std::u16string>& argv)
{
    std::vector<std::string> out;
    for (std::size_t i = 1; i < argv.size(); ++i) out.push_back(utf8FromUtf16(argv[i]));
    return out;
}

std::vector<std::string> withoutProgramName(const std::vector<std::string>& argv)
{
    // An empty list has no element to step over, and begin() + 1 would be invalid.
    if (argv.empty()) return {};
    return {argv.begin() + 1, argv.end()};
}

} // namespace HostArguments
