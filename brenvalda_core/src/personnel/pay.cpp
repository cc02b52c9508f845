#include "personnel/pay.h"

#include "model/enum_table.h"
#include "model/lookups.h"
#include "model/person.h"
#include "travel/travel_allowances.h"

namespace {

struct PayRow {
    const char* key;
    const char* label;
    int amount;
};
constexpr PayRow payRows[] = {{"service", "Service day", 80}, {"duty", "Duty day", 40}, {"travel", "Travel day", 125}};

std::optional<Number> numberIn(const JsonObject& map, std::string_view k)
{
    const auto* v = map.if_contains(k);
    return v ? PayRates::number(*v) : std::nullopt;
}

} // namespace

QString key(PayItem item) { return QString::fromLatin1(payRows[EnumTable::row(item)].key); }
QString label(PayItem item) { return QString::fromLatin1(payRows[EnumTable::row(item)].label); }
int builtInAmount(PayItem item) { return payRows[EnumTable::row(item)].amount; }

PayPersonal PayPersonal::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return {};
    return {numberIn(*o, "amount"), numberIn(*o, "pct")};
}

JsonObject PayPersonal::toJson() const
{
    JsonObject o;
    if (amount) o["amount"] = amount->toJson();
    if (pct) o["pct"] = pct->toJson();
    return o;
}

double PayPersonal::apply(double base) const
{
    const double from = amount ? amount->toDouble() : base;
    return from * (1.0 + (pct ? pct->toDouble() : 0.0) / 100.0);
}

namespace PayRates {

std::optional<Number> number(const Json& value)
{
    if (const auto* s = value.if_string()) return Numbers::parse(toQString(*s));
    return Numbers::fromJson(value);
}

} // namespace PayRates

namespace PayLookups {

QList<std::pair<QString, ItemAmounts>> payPresets(const RecordLookup& lookup)
{
    QList<std::pair<QString, ItemAmounts>> out;
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return out;
    for (const auto& e : settings->map("payRates")) {
        const auto* rates = e.value().if_object();
        if (!rates) continue;
        ItemAmounts amounts;
        // Travel rates per role live in "travelAllowances", never here.
        for (const PayItem item : {PayItem::service, PayItem::duty})
            if (const auto n = numberIn(*rates, key(item).toStdString())) amounts.append({item, *n});
        out.append({toQString(std::string_view(e.key())), amounts});
    }
    return out;
}

PayPersonal payPersonal(const std::optional<Person>& person, PayItem item)
{
    if (!person) return {};
    const auto* entry = person->record().map("payRates").if_contains(key(item).toStdString());
    return entry ? PayPersonal::fromJson(*entry) : PayPersonal{};
}

double payBase(const RecordLookup& lookup, const std::optional<Person>& person, PayItem item)
{
    std::optional<double> best;
    if (person) {
        if (item == PayItem::travel) {
            if (const auto preset = TravelLookups::travelAllowancePreset(lookup, person)) best = preset->toDouble();
        } else {
            const auto presets = payPresets(lookup);
            for (const UserRole role : person->roles())
                for (const auto& [roleKey, amounts] : presets) {
                    if (roleKey != key(role)) continue;
                    for (const auto& [i, n] : amounts)
                        if (i == item && (!best || n.toDouble() > *best)) best = n.toDouble();
                }
        }
    }
    return best.value_or(builtInAmount(item));
}

} // namespace PayLookups
