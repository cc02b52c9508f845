/*
 * Wraps Boost.JSON for reading and writing JSON text, with Qt byte arrays or standard strings as
 * the carrier. parse and tryParse run the same parser and differ only in how they report failure.
 */
#include "util/json.h"

#include <stdexcept>

namespace JsonText {

Json parse(std::string_view text)
{
    boost::system::error_code ec;
    // The whole text must be one JSON value: anything but white space after it is an error, and so
    // is empty text.
    Json value = boost::json::parse(text, ec);
    if (ec) throw std::invalid_argument("Invalid JSON: " + ec.message());
    return value;
}

Json parse(const QByteArray& text) { return parse(toStdView(text)); }

std::optional<Json> tryParse(std::string_view text)
{
    boost::system::error_code ec;
    Json value = boost::json::parse(text, ec);
    if (ec) return std::nullopt;
    return value;
}

namespace {

// Copies the bytes with their length, so the result does not depend on the temporary string passed
// in.
QByteArray jsonTextBytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QByteArray serialize(const Json& value) { return jsonTextBytes(boost::json::serialize(value)); }

QByteArray serialize(const JsonObject& object) { return jsonTextBytes(boost::json::serialize(object)); }

QByteArray serialize(const JsonArray& array) { return jsonTextBytes(boost::json::serialize(array)); }

std::string serializeStd(const Json& value) { return boost::json::serialize(value); }

std::string serializeStd(const JsonObject& object) { return boost::json::serialize(object); }

std::string serializeStd(const JsonArray& array) { return boost::json::serialize(array); }

} // namespace JsonText

// Keeps the list's order and duplicates; an empty list gives an empty array, not null.
Json toJson(const QStringList& list)
{
    JsonArray array;
    array.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& item : list) array.emplace_back(toJsonString(item));
    return array;
}
