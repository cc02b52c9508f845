#pragma once

#include "model/number.h"
#include "model/sync_record.h"
#include "util/json.h"

#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <string>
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
// The member when it is a JSON string, for code that works in UTF-8 std::string; the fallback
// for any other kind.
inline std::string stdStringOr(const JsonObject& map, std::string_view key, std::string_view otherwise = {})
{
    const auto* s = member(map, key).if_string();
    return std::string(s ? std::string_view(*s) : otherwise);
}
// The member when it is a JSON string with something in it; nullopt for an empty text too.
inline std::optional<QString> nonEmpty(const JsonObject& map, std::string_view key)
{
    std::optional<QString> t = string(map, key);
    return t && !t->isEmpty() ? t : std::nullopt;
}

// A text unchanged, any other value as its JSON text (a real as the serializer writes it, not
// through its text form); nullopt when absent or null.
inline std::optional<QString> textOrJson(const JsonObject& map, std::string_view key)
{
    const Json& v = member(map, key);
    if (v.is_null()) return std::nullopt;
    if (const auto* s = v.if_string()) return toQString(*s);
    return QString::fromStdString(JsonText::serializeStd(v));
}

// A number unchanged, a text with a decimal comma parsed; nullopt otherwise.
inline std::optional<Number> number(const JsonObject& map, std::string_view key)
{
    const Json& v = member(map, key);
    if (const auto* s = v.if_string()) return Numbers::parse(toQString(*s));
    return Numbers::fromJson(v);
}

// The member as a whole number of type T (Numbers::whole): nullopt for any other kind and for a
// number outside T's range.
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::optional<T> whole(const JsonObject& map, std::string_view key)
{
    return Numbers::whole<T>(member(map, key));
}

// The member when it is a JSON number; nullopt for any other kind, a text with digits too.
inline std::optional<double> real(const JsonObject& map, std::string_view key)
{
    const Json& v = member(map, key);
    return v.is_number() ? std::optional<double>(v.to_number<double>()) : std::nullopt;
}

// Strict readers, for formats that refuse a member of the wrong kind: absent and null read as
// absent, any other kind than the one asked for throws what refuse(key) makes, so each format
// keeps its own error and words.
template <typename Refuse>
const Json* strictNumber(const JsonObject& map, std::string_view key, Refuse&& refuse)
{
    const Json& v = member(map, key);
    if (v.is_null()) return nullptr;
    if (!v.is_number()) throw refuse(key);
    return &v;
}
template <typename Refuse>
std::optional<double> strictReal(const JsonObject& map, std::string_view key, Refuse&& refuse)
{
    const Json* v = strictNumber(map, key, refuse);
    return v ? std::optional<double>(v->to_number<double>()) : std::nullopt;
}
template <typename Refuse>
std::optional<QString> strictString(const JsonObject& map, std::string_view key, Refuse&& refuse)
{
    const Json& v = member(map, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw refuse(key);
    return toQString(v.get_string());
}
template <typename Refuse>
std::optional<bool> strictFlag(const JsonObject& map, std::string_view key, Refuse&& refuse)
{
    const Json& v = member(map, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_bool()) throw refuse(key);
    return v.get_bool();
}
template <typename Refuse>
const JsonArray* strictList(const JsonObject& map, std::string_view key, Refuse&& refuse)
{
    const Json& v = member(map, key);
    if (v.is_null()) return nullptr;
    if (!v.is_array()) throw refuse(key);
    return &v.get_array();
}
// The member when it is a JSON string with something in it; anything else throws what
// refuse(key) makes.
template <typename Refuse>
QString requiredText(const JsonObject& map, std::string_view key, Refuse&& refuse)
{
    std::optional<QString> t = nonEmpty(map, key);
    if (!t) throw refuse(key);
    return *t;
}

// For formats where every member must be written: the member as it stands, null too; an
// absent one throws what missing(key) makes.
template <typename Missing>
const Json& required(const JsonObject& map, std::string_view key, Missing&& missing)
{
    const Json* v = map.if_contains(key);
    if (!v) throw missing(key);
    return *v;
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

// The member when it is a list; an empty list for any other kind.
inline const JsonArray& list(const JsonObject& map, std::string_view key)
{
    static const JsonArray empty;
    const auto* a = member(map, key).if_array();
    return a ? *a : empty;
}

// The texts of a list member, in order; entries that are no JSON string are left out.
inline QStringList strings(const JsonObject& map, std::string_view key)
{
    QStringList out;
    for (const Json& e : list(map, key))
        if (const auto* s = e.if_string()) out.append(toQString(*s));
    return out;
}

} // namespace JsonMembers
