/*
 * Reads and writes a cost line as a JSON map; id and what are written even when empty, while an
 * unset amount or receipt leaves no member.
 */
#include "travel/paycheck_cost.h"

#include "model/json_members.h"

std::optional<PaycheckCost> PaycheckCost::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    PaycheckCost c;
    c.id = JsonMembers::text(*o, "id");
    c.what = JsonMembers::text(*o, "what");
    c.amount = JsonMembers::number(*o, "amount");
    c.receipt = JsonMembers::nonEmpty(*o, "receipt");
    return c;
}

JsonObject PaycheckCost::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    o["what"] = ::toJson(what);
    if (amount) o["amount"] = amount->toJson();
    if (receipt) o["receipt"] = ::toJson(*receipt);
    return o;
}
