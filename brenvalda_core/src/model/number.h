#pragma once

#include "util/json.h"

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

// A number read from a record. Whole numbers stay whole and reals stay real, so that a
// stored 3 and a stored 3.0 can be told apart and large whole numbers keep every digit.
class Number
{
public:
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr Number(T whole) : whole_(static_cast<qint64>(whole)), isWhole_(true) {}
    constexpr Number(double real) : real_(real), isWhole_(false) {}

    constexpr bool isWhole() const { return isWhole_; }
    constexpr double toDouble() const { return isWhole_ ? static_cast<double>(whole_) : real_; }
    // Reals are cut toward zero; reals outside the range of qint64 saturate.
    qint64 toInt() const;

    // Same kind and same value.
    constexpr bool operator==(const Number& other) const
    {
        return isWhole_ == other.isWhole_ && (isWhole_ ? whole_ == other.whole_ : real_ == other.real_);
    }

    Json toJson() const { return isWhole_ ? Json(whole_) : Json(real_); }
    // Whole numbers as digits, reals in their shortest form that reads back the same.
    QString toText() const;

private:
    union {
        qint64 whole_;
        double real_;
    };
    bool isWhole_;
};

namespace Numbers {

// A number as stored in JSON; nullopt for any other kind of value.
std::optional<Number> fromJson(const Json& value);
// A decimal number in text, every "," read as "."; surrounding blanks are ignored. A text of
// digits alone (optionally signed) reads as a whole number, anything with a point or an
// exponent as a real. nullopt when the text is no decimal number.
std::optional<Number> parse(QStringView text);
// The same read as a double, for typed values where whole and real need not be told apart.
std::optional<double> parseReal(QStringView text);

// A whole number of type T from outside (a file, a server's answer, a record another device
// wrote): a JSON integer in T's range, or a real whose whole part is in it, cut toward zero.
// Any other value, and a number too large for T, reads as none: converting it would wrap or be
// undefined.
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::optional<T> whole(const Json& value)
{
    switch (value.kind()) {
    case boost::json::kind::int64:
        if (std::in_range<T>(value.get_int64())) return static_cast<T>(value.get_int64());
        return std::nullopt;
    case boost::json::kind::uint64:
        if (std::in_range<T>(value.get_uint64())) return static_cast<T>(value.get_uint64());
        return std::nullopt;
    case boost::json::kind::double_: {
        // T's range as reals: [-2^digits, 2^digits) for signed types, [0, 2^digits) for unsigned.
        const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double cut = std::trunc(value.get_double());
        if (cut >= (std::numeric_limits<T>::is_signed ? -end : 0.0) && cut < end) return static_cast<T>(cut);
        return std::nullopt; // NaN too
    }
    default:
        return std::nullopt;
    }
}

} // namespace Numbers
