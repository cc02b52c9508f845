/*
 * Converts numbers between JSON, text and the whole-or-real pair that Number holds. A value stays
 * whole as long as it fits qint64 and becomes a real beyond that, so its size survives even where
 * its last digits don't.
 */
#include "model/number.h"

#include <QLocale>

#include <cmath>
#include <limits>

qint64 Number::toInt() const
{
    if (isWhole_) return whole_;
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(real_)) return 0;
    constexpr double top = 9223372036854775807.0; // 2^63, the first real past qint64
    if (real_ >= top) return std::numeric_limits<qint64>::max();
    if (real_ <= -top) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(real_));
}

QString Number::toText() const
{
    if (isWhole_) return QString::number(whole_);
    return QString::number(real_, 'g', QLocale::FloatingPointShortest);
}

namespace Numbers {

std::optional<Number> fromJson(const Json& value)
{
    switch (value.kind()) {
    case boost::json::kind::int64:
        return Number(value.get_int64());
    case boost::json::kind::uint64: {
        const std::uint64_t u = value.get_uint64();
        // Up to 2^63 - 1 the value fits qint64 exactly; a larger one is kept as a real, rounded to
        // a double's precision.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return Number(static_cast<qint64>(u));
        return Number(static_cast<double>(u));
    }
    case boost::json::kind::double_:
        return Number(value.get_double());
    default:
        return std::nullopt;
    }
}

std::optional<Number> parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;

    // Only plain decimal notation: sign, digits, one point, an exponent. Rejects the hex,
    // "inf" and "nan" forms the C library would take.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    // Reading text[0] is fine here because an empty text has already returned.
    if (text[i] == u'+' || text[i] == u'-') ++i;
    qsizetype intDigits = 0;
    while (isDigit(i)) { ++i; ++intDigits; }
    bool real = false;
    qsizetype fracDigits = 0;
    if (i < n && (text[i] == u'.' || text[i] == u',')) {
        real = true;
        ++i;
        while (isDigit(i)) { ++i; ++fracDigits; }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "-" and "." don't.
    if (intDigits + fracDigits == 0) return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        real = true;
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
        if (!isDigit(i)) return std::nullopt;
        while (isDigit(i)) ++i;
    }
    if (i != n) return std::nullopt;

    QByteArray latin = text.toLatin1();
    latin.replace(',', '.');
    bool ok = false;
    if (!real) {
        const qint64 whole = latin.toLongLong(&ok);
        // "42" ends here, while "9223372036854775808" is one past the range and goes on to the
        // real below.
        if (ok) return Number(whole);
        // Too many digits for a whole number: keep its magnitude as a real.
    }
    const double value = latin.toDouble(&ok);
    // An exponent such as in "1e999" passes the scan above but has no finite double, so it gives
    // none.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return Number(value);
}

std::optional<double> parseReal(QStringView text)
{
    if (const std::optional<Number> n = parse(text)) return n->toDouble();
    return std::nullopt;
}

} // namespace Numbers
