/*
 * Checks how the two hours that split day from night are read from the settings record: a number
 * or numeric text is cut to a whole hour from 0 to 23, and anything else gives the defaults 8 and
 * 20.
 */
#include "support/entity_fixture.h"
#include "model/settings.h"

#include <gtest/gtest.h>

TEST(GlobalSettingsHours, WholeHoursOfADayElseTheDefaults)
{
    struct Case {
        const char* name;
        Json value;
        int day;
        int night;
    } cases[] = {
        {"absent", Json(), 8, 20},
        {"a whole number", Json(6), 6, 6},
        {"midnight", Json(0), 0, 0},
        {"the last hour", Json(23), 23, 23},
        {"a fraction is cut", Json(7.9), 7, 7},
        {"a text with a decimal comma", Json("7,5"), 7, 7},
        {"past the day", Json(24), 8, 20},
        {"far past the day", Json(25), 8, 20},
        {"below the day", Json(-1), 8, 20},
        {"no number", Json("x"), 8, 20},
        {"a flag", Json(true), 8, 20},
    };
    for (const Case& c : cases) {
        EntityFixture f;
        // A null value stores no record at all, so "absent" covers a missing settings record.
        if (!c.value.is_null()) f.put("settings", "settings", {{"dayStartHour", c.value}, {"nightStartHour", c.value}});
        EXPECT_EQ(GlobalSettings::dayStartHour(f.store), c.day) << c.name;
        EXPECT_EQ(GlobalSettings::nightStartHour(f.store), c.night) << c.name;
    }
}
