/*
 * Works out what a person earns in a month, one day at a time. pay walks the dates of the month,
 * decides from the paycheck, the plan, the day status and the trips whether a day has service or
 * travel, and prices each earned item through payFor. A rate comes from the first layer that has
 * one: the day's own rate in the paycheck, else the person's change applied to the base, which is
 * a role preset or else the built-in row. Records are only read here, and amounts stay unrounded
 * doubles.
 */
#include "personnel/pay.h"

#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/ids.h"
#include "model/person.h"
#include "personnel/paycheck.h"
#include "model/day_status.h"
#include "travel/travel.h"
#include "travel/travel_allowances.h"

namespace {

// key is also the JSON member name under which settings, persons and paychecks store a rate, so
// changing one cuts off the rates already stored.
struct PayRow {
    const char* key;
    const char* label;
    int amount;
};
// The rows stand in the order of the PayItem values, because EnumTable::row(item) is the index
// into them.
constexpr PayRow payRows[] = {{"service", "Service day", 80}, {"duty", "Duty day", 40}, {"travel", "Travel day", 125}};

} // namespace

QString key(PayItem item) { return QString::fromLatin1(payRows[EnumTable::row(item)].key); }
QString label(PayItem item) { return QString::fromLatin1(payRows[EnumTable::row(item)].label); }
int builtInAmount(PayItem item) { return payRows[EnumTable::row(item)].amount; }

PayPersonal PayPersonal::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return {};
    // A rate with neither member is valid and changes nothing: apply then returns the base.
    return {JsonMembers::number(*o, "amount"), JsonMembers::number(*o, "pct")};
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
    // An amount of 0 counts as set. Base 80 with pct 10 gives 88; amount 100 with pct -25 gives
    // 75, whatever the base is.
    const double from = amount ? amount->toDouble() : base;
    return from * (1.0 + (pct ? pct->toDouble() : 0.0) / 100.0);
}

std::optional<double> PayDay::amount(PayItem item) const
{
    for (const auto& [i, a] : amounts)
        if (i == item) return a;
    // Absent means the day does not earn the item, which differs from earning it at a rate of 0.
    return std::nullopt;
}

double PayDay::total() const
{
    double sum = 0;
    for (const auto& [i, a] : amounts) sum += a;
    return sum;
}

double PayMonth::sum(PayItem item) const
{
    double s = 0;
    for (const auto& d : days) s += d.amount(item).value_or(0);
    return s;
}

int PayMonth::count(PayItem item) const
{
    int n = 0;
    // Counts the days that hold the item, so a day priced at 0 still adds one.
    for (const auto& d : days) n += d.amount(item).has_value();
    return n;
}

double PayMonth::total() const
{
    double s = 0;
    for (const auto& d : days) s += d.total();
    return s;
}

QStringList PayMonth::travelDates() const
{
    QStringList out;
    for (const auto& d : days)
        if (d.travel) out.append(d.date);
    return out;
}

namespace PayRates {

QString dayKey(const QString& date) { return QStringLiteral("rate.") + date; }

} // namespace PayRates

namespace PayLookups {

QList<std::pair<QString, ItemAmounts>> payPresets(const RecordLookup& lookup)
{
    QList<std::pair<QString, ItemAmounts>> out;
    // Without a settings record there are no presets, and payBase ends at the built-in amount.
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return out;
    for (const auto& e : settings->map("payRates")) {
        const auto* rates = e.value().if_object();
        if (!rates) continue;
        ItemAmounts amounts;
        // Travel rates per role live in "travelAllowances", never here.
        for (const PayItem item : {PayItem::service, PayItem::duty})
            if (const auto n = JsonMembers::number(*rates, key(item).toStdString())) amounts.append({item, *n});
        out.append({toQString(std::string_view(e.key())), amounts});
    }
    return out;
}

PayPersonal payPersonal(const std::optional<Person>& person, PayItem item)
{
    if (!person) return {};
    // The person's "payRates" is keyed by item directly, while the settings field of the same name
    // is keyed by role first.
    const auto* entry = person->record().map("payRates").if_contains(key(item).toStdString());
    return entry ? PayPersonal::fromJson(*entry) : PayPersonal{};
}

double payBase(const RecordLookup& lookup, const std::optional<Person>& person, PayItem item)
{
    // Stays empty until a preset is found, so a preset below the built-in amount still wins: a
    // single role rate of 60 for service gives 60, not 80. Rates of 60 and 90 from two roles give
    // 90.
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

std::optional<double> travelAllowanceFor(const RecordLookup& lookup, const std::optional<Person>& person)
{
    // payFor without a person falls back to the built-in amount; here there is no allowance at
    // all.
    if (!person) return std::nullopt;
    return payPersonal(person, PayItem::travel).apply(payBase(lookup, person, PayItem::travel));
}

double payFor(const RecordLookup& lookup, const std::optional<Person>& person, const std::optional<Paycheck>& paycheck,
              const QString& date, PayItem item)
{
    // A day's own rate is final: with 100 stored for the day and a personal pct of 10, the result
    // is 100, not 110. A missing paycheck, day map or item falls through to the line below.
    if (paycheck)
        if (const auto* day = paycheck->record()[PayRates::dayKey(date)].if_object())
            if (const auto n = JsonMembers::number(*day, key(item).toStdString())) return n->toDouble();
    return payPersonal(person, item).apply(payBase(lookup, person, item));
}

PayMonth pay(const RecordLookup& lookup, const QString& userId, const QString& month)
{
    PayMonth out;
    const auto person = Lookups::person(lookup, userId);
    const auto paycheck = PaycheckLookups::paycheck(lookup, userId, month);
    for (const QString& date : Paycheck::datesOf(month)) {
        const PaycheckDay day = paycheck ? paycheck->day(date) : PaycheckDay{date, {}, {}, {}, {}, {}};
        const QString travelId = Ids::dayStatus(date);
        bool service = !day.services.isEmpty();
        bool travel = false;
        // The plan mixes rosters and the travel day in one list; only the day status id tells them
        // apart.
        for (const auto& p : PaycheckLookups::plannedFor(lookup, paycheck, userId, date)) {
            if (day.skipped.contains(p.rosterId)) continue;
            (p.rosterId == travelId ? travel : service) = true;
        }
        if (!travel) {
            const auto status = DayStatusLookups::dayStatus(lookup, date);
            travel = status && !status->isDeleted() && status->of(userId) == DayState::travelling;
        }
        // A skipped travel entry still counts while a trip covers the day.
        if (!travel) travel = !TravelLookups::tripsOn(lookup, userId, date).isEmpty();
        // From here on the day has service or travel, which is why duty is added without a
        // condition, and once even when both apply. At built-in rates service alone makes 120,
        // travel alone 165, both together 245.
        if (!service && !travel) continue;
        PayDay d{date, travel, {}};
        if (service) d.amounts.append({PayItem::service, payFor(lookup, person, paycheck, date, PayItem::service)});
        d.amounts.append({PayItem::duty, payFor(lookup, person, paycheck, date, PayItem::duty)});
        if (travel) d.amounts.append({PayItem::travel, payFor(lookup, person, paycheck, date, PayItem::travel)});
        out.days.append(d);
    }
    return out;
}

} // namespace PayLookups
