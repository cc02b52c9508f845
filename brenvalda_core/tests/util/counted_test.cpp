/*
 * Checks that only the number 1 takes the singular word, while 0, -1 and larger numbers take the
 * plural.
 */
#include "util/counted.h"

#include <gtest/gtest.h>

TEST(Counted, OneTakesTheWordForOneEveryOtherNumberTheWordForMany)
{
    struct Case {
        qint64 n;
        const char* one;
        const char* many; // nullptr: one with "s"
        const char* text;
    };
    const Case cases[] = {
        {1, "night shift", nullptr, "1 night shift"},
        {3, "base", nullptr, "3 bases"},
        {0, "flight", nullptr, "0 flights"},
        {-1, "day", nullptr, "-1 days"},
        {1, "duty", "duties", "1 duty"},
        {2, "duty", "duties", "2 duties"},
        {12, "weather/NOTAM report", "weather/NOTAM reports", "12 weather/NOTAM reports"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without a plural of its own the noun gets an "s", as in "3 bases"; "duty" has to bring
        // "duties".
        EXPECT_EQ(c.many ? counted(c.n, c.one, c.many) : counted(c.n, c.one), c.text);
    }
    // Chooses by the same rule but returns the word without its number.
    EXPECT_EQ(oneOrMany(1, "day of travel", "days of travel"), "day of travel");
    EXPECT_EQ(oneOrMany(0, "day of travel", "days of travel"), "days of travel");
}
