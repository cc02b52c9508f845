#include "sync/record_text.h"

#include "util/json.h"

#include <QByteArrayView>
#include <QString>

#include <charconv>
#include <cmath>

namespace RecordText {

namespace {

// Whether the text can be written as it stands: nothing to escape, and UTF-8 throughout (a
// text read from a damaged store file may not be, and would make the whole record unreadable).
bool isPlain(std::string_view text)
{
    bool ascii = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    return ascii || QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

// The value as JSON can hold it: every text that is no UTF-8 read as Qt reads it (the
// replacement character in place of what is not), and every real that is no number, or past the
// range of one, as null (the JSON library reads 1e999 as infinity and 0e999 as not a number,
// and writes them as no JSON).
Json validJson(const Json& value)
{
    switch (value.kind()) {
    case boost::json::kind::double_: return std::isfinite(value.get_double()) ? value : Json();
    case boost::json::kind::string: {
        const auto& text = value.get_string();
        return toJson(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    case boost::json::kind::array: {
        JsonArray list;
        for (const Json& item : value.get_array()) list.push_back(validJson(item));
        return list;
    }
    case boost::json::kind::object: {
        JsonObject map;
        for (const auto& member : value.get_object()) {
            const QByteArray key = QString::fromUtf8(member.key().data(), static_cast<qsizetype>(member.key().size())).toUtf8();
            map[toStdView(key)] = validJson(member.value());
        }
        return map;
    }
    default: return value;
    }
}

void appendString(QByteArray& out, std::string_view utf8)
{
    if (isPlain(utf8)) {
        out.append('"').append(utf8.data(), static_cast<qsizetype>(utf8.size())).append('"');
        return;
    }
    // Rare: let the JSON library choose the escapes, so the bytes stay identical. What is no
    // UTF-8 is written with the replacement character in its place, as Qt reads it.
    QByteArray valid;
    if (!QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())).isValidUtf8()) {
        valid = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUtf8();
        utf8 = toStdView(valid);
    }
    out.append(JsonText::serialize(Json(boost::json::string_view(utf8.data(), utf8.size()))));
}

void appendText(QByteArray& out, const QString& text)
{
    bool ascii = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || u < 0x20 || u == '"' || u == '\\') {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        const QByteArray utf8 = text.toUtf8();
        appendString(out, toStdView(utf8));
        return;
    }
    out.append('"');
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    for (const QChar c : text) *dst++ = static_cast<char>(c.unicode());
    out.append('"');
}

void appendInt(QByteArray& out, auto value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

void appendValue(QByteArray& out, const Json& value)
{
    switch (value.kind()) {
    case boost::json::kind::null: out.append("null"); break;
    case boost::json::kind::bool_: out.append(value.get_bool() ? "true" : "false"); break;
    case boost::json::kind::int64: appendInt(out, value.get_int64()); break;
    case boost::json::kind::uint64: appendInt(out, value.get_uint64()); break;
    case boost::json::kind::string: appendString(out, std::string_view(value.get_string())); break;
    case boost::json::kind::double_:
        if (std::isfinite(value.get_double())) out.append(JsonText::serialize(value));
        else out.append("null");
        break;
    default: { // lists and maps
        QByteArray text = JsonText::serialize(value);
        // Rare: what JSON cannot hold is written so that it can (a text that merely holds one of
        // those words is written anew the same).
        if (!QByteArrayView(text).isValidUtf8() || text.contains("NaN") || text.contains("Infinity"))
            text = JsonText::serialize(validJson(value));
        out.append(text);
    }
    }
}

void appendField(QByteArray& out, const FieldValue& value)
{
    out.append(R"({"v":)");
    appendValue(out, value.v);
    out.append(R"(,"t":)");
    if (value.t.isPacked()) {
        // Base-36 digits and "-": nothing to escape.
        out.append('"');
        value.t.appendUtf8(out);
        out.append('"');
    } else {
        appendText(out, value.t.text());
    }
    if (value.b) {
        out.append(R"(,"b":)");
        appendText(out, *value.b);
    }
    out.append('}');
}

} // namespace

QByteArray encodeField(const FieldValue& value)
{
    QByteArray out;
    out.reserve(64);
    appendField(out, value);
    return out;
}

void append(QByteArray& out, const SyncRecord& record)
{
    out.append(R"({"id":)");
    appendText(out, record.id);
    out.append(R"(,"type":)");
    appendText(out, record.type);
    if (record.seq != 0) {
        out.append(R"(,"seq":)");
        appendInt(out, record.seq);
    }
    out.append(R"(,"f":{)");
    bool first = true;
    for (const auto& entry : record.fields()) {
        if (!first) out.append(',');
        first = false;
        appendText(out, entry.key);
        out.append(':');
        appendField(out, entry.value);
    }
    out.append("}}");
}

QByteArray encode(const SyncRecord& record)
{
    QByteArray out;
    out.reserve(64 + static_cast<qsizetype>(record.fields().size()) * 80);
    append(out, record);
    return out;
}

} // namespace RecordText
