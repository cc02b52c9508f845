/*
 * Checks how numbers are read from typed text and from JSON values. Numbers::parseReal takes text
 * with a decimal comma, and Numbers::whole takes a JSON value and the integer type to fill. Both
 * answer with an empty optional when the input does not fit, so the tables list the refused inputs
 * beside the accepted ones.
 */
#include "model/number.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

// The comma is a decimal mark and never groups thousands, so "1,500" is 1.5. Spaces around the
// number are dropped, but one inside it, or a point together with a comma, makes it unreadable.
// The words nan and inf are refused too.
TEST(NumbersParseReal, ReadsNumbersAsPeopleTypeThem)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{" 12,5 ", 12.5},       {"1,5", 1.5},          {"1,500", 1.5},         {"82,5", 82.5},
                 {" 400 ", 400},         {"1500", 1500},        {"-2", -2},             {"", std::nullopt},
                 {" ", std::nullopt},    {"abc", std::nullopt}, {"soon", std::nullopt}, {"1 234,5", std::nullopt},
                 {"1.250,5", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(Numbers::parseReal(QString::fromUtf8(c.text)), c.value) << c.text;
}

// A number from outside is whole in the range of what it is read into, or none: never wrapped,
// never converted past the ends (a colour above 2^63, a sequence of 1.3e51); a fraction is cut.
TEST(NumbersWhole, ReadsOnlyWhatFitsTheTypeAndNothingElse)
{
    const std::int64_t top = std::numeric_limits<std::int64_t>::max();
    const std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    // Each value is read into three types, because the same number may fit one and not another:
    // 4294967295 fits quint32 but not int, and -1 the reverse. The fraction is cut before the
    // range is checked, so -0.5 becomes 0 and fits quint32, and 4294967295.5 still fits as
    // 4294967295. As reals the ends differ: -2^63 is exactly the lowest int64, while 2^63 is one
    // above the highest.
    const struct {
        Json value;
        std::optional<std::int64_t> asInt64;
        std::optional<quint32> asUint32;
        std::optional<int> asInt;
    } cases[] = {
        {Json(42), 42, 42u, 42},
        {Json(-1), -1, std::nullopt, -1},
        {Json(top), top, std::nullopt, std::nullopt},
        {Json(bottom), bottom, std::nullopt, std::nullopt},
        {Json(std::uint64_t(top) + 1), std::nullopt, std::nullopt, std::nullopt},
        {Json(std::uint64_t(0xFFFFFFFFu)), 0xFFFFFFFF, 0xFFFFFFFFu, std::nullopt},
        {Json(std::uint64_t(0x100000000u)), 0x100000000, std::nullopt, std::nullopt},
        {Json(2147483647), 2147483647, 2147483647u, 2147483647},
        {Json(-2147483648LL), -2147483648LL, std::nullopt, std::numeric_limits<int>::min()},
        {Json(7.9), 7, 7u, 7},
        {Json(-7.9), -7, std::nullopt, -7},
        {Json(-0.5), 0, 0u, 0},
        {Json(1.3e51), std::nullopt, std::nullopt, std::nullopt},
        {Json(-1.3e51), std::nullopt, std::nullopt, std::nullopt},
        {Json(9223372036854775808.0), std::nullopt, std::nullopt, std::nullopt},
        {Json(-9223372036854775808.0), bottom, std::nullopt, std::nullopt},
        {Json(4294967295.5), 4294967295, 4294967295u, std::nullopt},
        {Json(4294967296.0), 4294967296, std::nullopt, std::nullopt},
        {Json(std::numeric_limits<double>::quiet_NaN()), std::nullopt, std::nullopt, std::nullopt},
        {Json(std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt, std::nullopt},
        {Json("12"), std::nullopt, std::nullopt, std::nullopt},
        {Json(true), std::nullopt, std::nullopt, std::nullopt},
        {Json(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The value as JSON text, to name the failing row.
        const std::string text = JsonText::serializeStd(c.value);
        EXPECT_EQ(Numbers::whole<std::int64_t>(c.value), c.asInt64) << text;
        EXPECT_EQ(Numbers::whole<quint32>(c.value), c.asUint32) << text;
        EXPECT_EQ(Numbers::whole<int>(c.value), c.asInt) << text;
    }
}
