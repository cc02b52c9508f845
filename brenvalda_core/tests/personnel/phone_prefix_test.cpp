/*
 * Checks the table of dialling codes and the two operations on it: splitting a typed number into
 * country and national part, and joining them again. Splitting falls back to Italy when no code
 * fits, so it always has a country to return.
 */
#include "support/entity_fixture.h"
#include "personnel/phone_prefix.h"

#include <gtest/gtest.h>

TEST(PhoneCountryTable, OrderAndSharedCodes)
{
    const auto& all = PhoneCountry::all();
    ASSERT_EQ(all.size(), 45);
    EXPECT_EQ(all.first().iso, "IT");
    EXPECT_EQ(all.last().iso, "ZA");
    // Italy leads out of order, so the comparison starts with the second and third entries.
    // Strictly less also rules out a repeated country among them.
    for (qsizetype i = 2; i < all.size(); ++i) EXPECT_LT(all[i - 1].iso, all[i].iso) << all[i].iso.toStdString();
    int withOne = 0;
    for (const auto& c : all) withOne += c.code == u"1";
    EXPECT_EQ(withOne, 2); // Canada and the United States
    EXPECT_EQ(PhoneCountry::italy().flag(), QString::fromUtf8("\U0001F1EE\U0001F1F9"));
}

TEST(PhoneCountrySplit, LongestCodeWinsAndTheRestIsKept)
{
    struct Case {
        const char* text;
        const char* iso;
        const char* national;
    };
    // A match removes blanks but keeps a leading zero, as in 0612. Code 1 is shared and goes to
    // Canada. A leading 00 turns into + even when no country matches.
    const Case cases[] = {
        {"+39 12 34", "IT", "1234"},
        {"0039 12 34", "IT", "1234"},
        {"+379 12", "VA", "12"},
        {"+3906 12", "IT", "0612"},
        {"+1 555", "CA", "555"},
        {"0041 79 123 45 67", "CH", "791234567"},
        {"  +44 20 7946 0000 ", "GB", "2079460000"},
        // No code matches, or no international prefix: Italy and the text as typed.
        {"+999 12", "IT", "+999 12"},
        {"12 34", "IT", "12 34"},
        {"00999 1", "IT", "+999 1"},
        {"", "IT", ""},
    };
    for (const auto& c : cases) {
        const auto [country, national] = PhoneCountry::split(QString::fromUtf8(c.text));
        EXPECT_EQ(country.iso, c.iso) << c.text;
        EXPECT_EQ(national, c.national) << c.text;
    }
}

TEST(PhoneCountryJoin, BlankIsEmptyElseCodeSpaceNumber)
{
    const auto germany = PhoneCountry::split("+49 1").first;
    EXPECT_EQ(germany.name, "Germany");
    EXPECT_EQ(PhoneCountry::join(germany, "   "), "");
    // Joining trims the ends but leaves inner blanks alone.
    EXPECT_EQ(PhoneCountry::join(germany, " 30 12 "), "+49 30 12");

    // Split and join give the stored form back.
    const auto [country, national] = PhoneCountry::split("0041 79 123 45 67");
    EXPECT_EQ(PhoneCountry::join(country, national), "+41 791234567");
}
