/*
 * Checks, orders and prints dates whose month or day may be missing, and names the sex values. The
 * constructor enforces the rules that comparing and printing rely on: a day comes only with a
 * month, and both lie in range.
 */
#include "partial_date.h"

#include "eid_errors.h"

#include <QDate>

#include <tuple>

PartialDate::PartialDate(int year, std::optional<int> month, std::optional<int> day)
    : _year(year), _month(month), _day(day)
{
    if (_month && (*_month < 1 || *_month > 12)) throw EidRangeError(QStringLiteral("month"), *_month);
    if (_day && !_month) throw EidArgumentError(QStringLiteral("day"), QStringLiteral("A day needs a month"));
    // The month length comes from the leap year 2000, less one day for February when the real year
    // is no leap year: 2023-02-29 exceeds 29 - 1 = 28 and is refused.
    if (_day && (*_day < 1 || *_day > QDate(2000, *_month, 1).daysInMonth() - (*_month == 2 && !QDate::isLeapYear(_year) ? 1 : 0)))
        throw EidRangeError(QStringLiteral("day"), *_day);
}

int PartialDate::compareTo(const PartialDate& other) const
{
    const auto key = [](const PartialDate& d) {
        // Real months and days start at 1, so 0 cannot collide with one: 1980 sorts before
        // 1980-01, and that before 1980-01-01.
        return std::make_tuple(d._year, d._month.value_or(0), d._day.value_or(0));
    };
    const auto a = key(*this), b = key(other);
    return a < b ? -1 : a > b ? 1 : 0;
}

QString PartialDate::toString() const
{
    // The sign is written apart from the padding, so -44 becomes -0044.
    QString text = _year < 0 ? QStringLiteral("-%1").arg(-_year, 4, 10, QLatin1Char('0'))
                             : QStringLiteral("%1").arg(_year, 4, 10, QLatin1Char('0'));
    if (_month) text += QStringLiteral("-%1").arg(*_month, 2, 10, QLatin1Char('0'));
    if (_day) text += QStringLiteral("-%1").arg(*_day, 2, 10, QLatin1Char('0'));
    return text;
}

QString toString(Sex sex)
{
    switch (sex) {
    case Sex::male: return QStringLiteral("Sex.male");
    case Sex::female: return QStringLiteral("Sex.female");
    case Sex::unspecified: break;
    }
    return QStringLiteral("Sex.unspecified");
}
