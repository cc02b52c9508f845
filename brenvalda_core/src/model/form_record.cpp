#include "model/form_record.h"

#include "model/json_members.h"

namespace {

std::optional<QString> nonEmptyText(const JsonObject& map, std::string_view key)
{
    auto t = jsonText(JsonMembers::member(map, key));
    if (t && t->isEmpty()) return std::nullopt;
    return t;
}

} // namespace

std::optional<SignatureMark> SignatureMark::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto user = nonEmptyText(*map, "userId");
    if (!user) return std::nullopt;
    SignatureMark mark;
    mark.userId = *user;
    mark.at = JsonMembers::text(*map, "at");
    mark.blob = nonEmptyText(*map, "blob");
    if (auto by = nonEmptyText(*map, "onBehalfBy"); by && *by != mark.userId) mark.onBehalfBy = std::move(by);
    return mark;
}

JsonObject SignatureMark::toJson() const
{
    JsonObject out{{"userId", ::toJson(userId)}, {"at", ::toJson(at)}};
    if (onBehalfBy) out["onBehalfBy"] = ::toJson(*onBehalfBy);
    if (blob) out["blob"] = ::toJson(*blob);
    return out;
}

std::optional<SignatureMark> FormRecord::signature(const QString& key) const
{
    return SignatureMark::fromJson(record()[sigKey(key)]);
}
