#pragma once

#include "model/number.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

class Paycheck;
class Person;
class RecordLookup;

// What a day earns: a service, a duty and a travel amount, each with its built-in rate.
enum class PayItem { service, duty, travel };
inline constexpr std::array allPayItems{PayItem::service, PayItem::duty, PayItem::travel};

QString key(PayItem item);
QString label(PayItem item);
// The rate in euro per day when no role has one.
int builtInAmount(PayItem item);

// A person's own change of one item's rate.
struct PayPersonal {
    std::optional<Number> amount; // replaces the base rate
    std::optional<Number> pct;    // added on top, negative to reduce

    // Both empty unless the value is a map.
    static PayPersonal fromJson(const Json& value);
    JsonObject toJson() const;
    // (amount, else base) × (1 + pct / 100).
    double apply(double base) const;
    bool operator==(const PayPersonal&) const = default;
};

namespace PayRates {

// "rate." + ISO date: the paycheck field of a day's own rates.
QString dayKey(const QString& date);

} // namespace PayRates

// What one day earns; only the items it earns are held.
struct PayDay {
    QString date;
    bool travel = false;
    QList<std::pair<PayItem, double>> amounts;

    std::optional<double> amount(PayItem item) const;
    double total() const;
};

struct PayMonth {
    // The days that earn anything, by date.
    QList<PayDay> days;

    double sum(PayItem item) const;
    int count(PayItem item) const;
    double total() const;
    QStringList travelDates() const;
};

namespace PayLookups {

using ItemAmounts = QList<std::pair<PayItem, Number>>;
// Role key → service and duty rates from the settings field "payRates", in stored order.
QList<std::pair<QString, ItemAmounts>> payPresets(const RecordLookup& lookup);
// The person's own change from the person field "payRates".
PayPersonal payPersonal(const std::optional<Person>& person, PayItem item);
// The largest role rate of the person for the item (the first of equal ones), else the
// built-in amount.
double payBase(const RecordLookup& lookup, const std::optional<Person>& person, PayItem item);
// The allowance for one trip of the person: the travel pay rate, that is the role preset
// (125 without one) changed by the person's own travel rate; nullopt for no person.
std::optional<double> travelAllowanceFor(const RecordLookup& lookup, const std::optional<Person>& person);

// The day's own rate when the paycheck has one for the item, else the personal change applied
// to the role rate.
double payFor(const RecordLookup& lookup, const std::optional<Person>& person, const std::optional<Paycheck>& paycheck,
              const QString& date, PayItem item);
// A day with a service earns service and duty, a travel day travel and duty.
PayMonth pay(const RecordLookup& lookup, const QString& userId, const QString& month);

} // namespace PayLookups
