/*
 * Reads the briefing's lists and report maps, passing over entries of another kind instead of
 * failing on them.
 */
#include "model/meteo.h"

#include "model/json_members.h"

QList<JsonObject> Meteo::mapsOf(FieldKey key) const
{
    QList<JsonObject> out;
    for (const Json& item : record().list(key))
        if (const auto* map = item.if_object()) out.append(*map);
    return out;
}

std::optional<QString> Meteo::reportText(const JsonObject& map, std::string_view key)
{
    const Json& value = JsonMembers::member(map, key);
    if (const auto* text = value.if_string()) return toQString(*text);
    // The names are tried in this order, and the first that gives a text wins.
    if (const auto* inner = value.if_object())
        for (std::string_view raw : {"raw", "rawOb", "rawTAF"})
            if (std::optional<QString> text = JsonMembers::string(*inner, raw)) return text;
    return std::nullopt;
}
