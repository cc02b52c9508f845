/*
 * Escapes text byte by byte for the log: "a%" and a line feed become "a%25%0A", and a UTF-8
 * character outside ASCII becomes one escape per byte.
 */
#include "http/log_text.h"

namespace DevServer::LogText {

std::string escaped(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7f && byte != '%') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0f]);
        }
    }
    return out;
}

} // namespace DevServer::LogText
