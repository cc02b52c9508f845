#pragma once

#include "model/number.h"
#include "model/sync_record.h"
#include "util/json.h"

#include <QString>

#include <optional>
#include <string_view>

// Readers of the members of a map value, with the same rules as the field readers of
// SyncRecord: absent and null read as absent, a wrong kind reads as the empty result.
namespace JsonMembers {

inline const Json& member(const JsonObject& map, std::string_view key)
{
    static const Json null;
    const Json* v = map.if_contains(key);
    return v ? *v : null;
}

// A text unchanged, any other value through its text form; nullopt when absent or null.
inline std::optional<QString> str(const JsonObject& map, std::string_view key) { return textOf(member(map, key)); }
inline QString text(const JsonObject& map, std::string_view key) { return str(map, key).value_or(QString()); }
inline QString trimmed(const JsonObject& map, std::string_view key) { return text(map, key).trimmed(); }
// The member when it is a JSON string; nullopt for any other kind.
inline std::optional<QString> string(const JsonObject& map, std::string_view key) { return jsonText(member(map, key)); }
inline QString stringOr(const JsonObject& map, std::string_view key, const QString& otherwise = {})
{
    return string(map, key).value_or(otherwise);
}

// A number unchanged, a text with a decimal comma parsed; nullopt otherwise.
inline std::optional<Number> number(const JsonObject& map, std::string_view key)
{
    const Json& v = member(map, key);
    if (const auto* s = v.if_string()) return Numbers::parse(toQString(*s));
    return Numbers::fromJson(v);
}

// The member when it is a JSON number; nullopt for any other kind, a text with digits too.
inline std::optional<double> real(const JsonObject& map, std::string_view key)
{
    const Json& v = member(map, key);
    return v.is_number() ? std::optional<double>(v.to_number<double>()) : std::nullopt;
}

inline bool flag(const JsonObject& map, std::string_view key)
{
    const Json& v = member(map, key);
    return v.is_bool() && v.get_bool();
}

inline const JsonObject& map(const JsonObject& map, std::string_view key)
{
    static const JsonObject empty;
    const auto* o = member(map, key).if_object();
    return o ? *o : empty;
}

} // namespace JsonMembers
