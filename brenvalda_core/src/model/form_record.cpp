/*
 * Turns a stored signature map into a SignatureMark and back, leaving out optional parts that are
 * blank or redundant.
 */
#include "model/form_record.h"

#include "model/json_members.h"

namespace {

} // namespace

std::optional<SignatureMark> SignatureMark::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto user = JsonMembers::nonEmpty(*map, "userId");
    if (!user) return std::nullopt;
    SignatureMark mark;
    mark.userId = *user;
    mark.at = JsonMembers::text(*map, "at");
    mark.blob = JsonMembers::nonEmpty(*map, "blob");
    // Signing for oneself is not on behalf of another: userId "u1" with onBehalfBy "u1" leaves the
    // member unset.
    if (auto by = JsonMembers::nonEmpty(*map, "onBehalfBy"); by && *by != mark.userId) mark.onBehalfBy = std::move(by);
    return mark;
}

JsonObject SignatureMark::toJson() const
{
    // "at" is written even when empty; the two optional members only when set.
    JsonObject out{{"userId", ::toJson(userId)}, {"at", ::toJson(at)}};
    if (onBehalfBy) out["onBehalfBy"] = ::toJson(*onBehalfBy);
    if (blob) out["blob"] = ::toJson(*blob);
    return out;
}

std::optional<SignatureMark> FormRecord::signature(const QString& key) const
{
    return SignatureMark::fromJson(record()[sigKey(key)]);
}
