#include "model/number.h"

#include <QString>

#include <gtest/gtest.h>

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
