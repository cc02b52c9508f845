/*
 * Settles how absent, empty or oddly typed fields read, so that the typed views get a plain value
 * or nullopt.
 */
#include "model/entity.h"

#include <algorithm>
#include <limits>

bool Entity::active() const
{
    if (isDeleted()) return false;
    const Json& v = (*record_)["active"];
    // Only a boolean false deactivates; an absent field, 0 or the text "false" leaves the record
    // active.
    return !(v.is_bool() && !v.as_bool());
}

int Entity::order() const
{
    const qint64 n = record_->whole("order").value_or(0);
    // Clamped before narrowing: 3000000000 gives 2147483647 instead of wrapping negative.
    return static_cast<int>(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<QString> Entity::nonEmpty(FieldKey key) const
{
    auto value = record_->str(key);
    if (value && value->isEmpty()) return std::nullopt;
    return value;
}

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

QString Entity::textOrName(FieldKey key) const
{
    if (const auto* s = (*record_)[key].if_string(); s && !s->empty()) return toQString(*s);
    return name();
}
