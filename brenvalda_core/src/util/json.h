#pragma once

// Every JSON value of the system is a Boost.JSON value: objects keep their members in
// insertion order, which stored field order relies on.

#include <boost/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

using Json = boost::json::value;
using JsonObject = boost::json::object;
using JsonArray = boost::json::array;
using JsonString = boost::json::string;

namespace JsonText {

// Parses JSON text; a parse failure throws std::invalid_argument with the parser's reason.
Json parse(std::string_view text);
Json parse(const QByteArray& text);
// Parses JSON text; nullopt for text that is not JSON.
std::optional<Json> tryParse(std::string_view text);

QByteArray serialize(const Json& value);
std::string serializeStd(const Json& value);
// The same for objects and lists as they are, without first copying them into a value.
QByteArray serialize(const JsonObject& object);
QByteArray serialize(const JsonArray& array);
std::string serializeStd(const JsonObject& object);
std::string serializeStd(const JsonArray& array);

} // namespace JsonText

// Conversions between Qt text and JSON strings (UTF-8 both ways).
inline JsonString toJsonString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return JsonString(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

inline Json toJson(const QString& text) { return Json(toJsonString(text)); }

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString toQString(const JsonString& text) { return toQString(std::string_view(text)); }

// The text of a JSON string value; nullopt for any other kind.
inline std::optional<QString> jsonText(const Json& value)
{
    if (const auto* s = value.if_string()) return toQString(*s);
    return std::nullopt;
}

inline std::string_view toStdView(const QByteArray& utf8)
{
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

Json toJson(const QStringList& list);
