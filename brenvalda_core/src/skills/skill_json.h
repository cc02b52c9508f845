#pragma once

// How the skill records read and write their JSON fields, shared by the skills area's files.

#include "model/number.h"
#include "util/json.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace SkillJson {

// The value when it is a text, else "".
inline QString textOnly(const Json& value) { return jsonText(value).value_or(QString()); }

// Trimmed text as a JSON member, only when something is left.
inline void putTrimmed(JsonObject& out, std::string_view key, const QString& text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty()) out[key] = toJson(t);
}

// A JSON number cut toward zero and kept within int.
inline std::optional<int> wholeNumber(const Json& value)
{
    if (!value.is_number()) return std::nullopt;
    const auto n = Numbers::fromJson(value);
    if (!n) return std::nullopt;
    const double d = std::trunc(n->toDouble());
    return static_cast<int>(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace SkillJson
