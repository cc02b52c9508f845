#include "personnel/paycheck.h"

#include "model/sync_record.h"

namespace {

QString textForm(const JsonObject& o, std::string_view key)
{
    const auto* v = o.if_contains(key);
    return v ? textOf(*v).value_or(QString()) : QString();
}

} // namespace

std::optional<PaycheckCost> PaycheckCost::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    PaycheckCost c;
    c.id = textForm(*o, "id");
    c.what = textForm(*o, "what");
    if (const auto* a = o->if_contains("amount"))
        c.amount = a->is_string() ? Numbers::parse(toQString(a->get_string())) : Numbers::fromJson(*a);
    if (const auto* r = o->if_contains("receipt"); r && r->is_string() && !r->get_string().empty())
        c.receipt = toQString(r->get_string());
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
