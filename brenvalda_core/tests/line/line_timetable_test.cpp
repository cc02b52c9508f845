/*
 * Checks how the stored "lineTimetable" setting is read into a LineTimetable and written out
 * again. Each case stores parsed JSON in the fixture and reads it back through
 * LineTimetableLookups, so what is tested is the cleaning done on reading. Values that don't fit
 * are dropped or replaced by a default, and the seasons come out ordered by start. The last test
 * calls the LineSeason checks directly, without a store.
 */
#include "line/line_timetable.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

LineTimetable storedTimetable(LineFixture& fx, const char* json)
{
    fx.setting("lineTimetable", JsonText::parse(std::string_view(json)));
    return LineTimetableLookups::lineTimetable(fx.store);
}

} // namespace

TEST(LineTimetableReading, DefaultsAndDaysAhead)
{
    LineFixture fx;
    const LineTimetable none = LineTimetableLookups::lineTimetable(fx.store);
    EXPECT_FALSE(none.enabled);
    EXPECT_EQ(none.daysAhead, 60);
    EXPECT_TRUE(none.seasons.isEmpty());
    // The highest value taken is 366. 0, 367 and the text "30" all fall back to 60, while 30.9
    // loses its fraction.
    struct Case {
        const char* json;
        int days;
    } cases[] = {{R"({"daysAhead":0})", 60},    {R"({"daysAhead":367})", 60}, {R"({"daysAhead":"30"})", 60},
                 {R"({})", 60},                 {R"({"daysAhead":366})", 366}, {R"({"daysAhead":30.9})", 30}};
    for (const Case& c : cases) EXPECT_EQ(storedTimetable(fx, c.json).daysAhead, c.days) << c.json;
    EXPECT_TRUE(storedTimetable(fx, R"({"enabled":true})").enabled);
    // Only a JSON true switches the timetable on; the text "true" leaves it off.
    EXPECT_FALSE(storedTimetable(fx, R"({"enabled":"true"})").enabled);
}

TEST(LineTimetableReading, SeasonsAreCleanedAndSorted)
{
    LineFixture fx;
    // A removed type still resolves, so a season that already uses longCcw keeps it at 16:00.
    fx.setting("lineTypes", JsonObject{{"longCcw", JsonObject{{"removed", true}}}});
    const LineTimetable t = storedTimetable(fx, R"({"seasons":[
        {"start":"13-01"}, {"start":"1-05"}, {"start":5},
        {"start":"06-15","name":"Summer","times":["16:00","08:30","08:30","24:00","8:30",900],
         "weekdays":[7,1,7],"route":"shortCw","routes":{"16:00":"longCcw","09:00":"longCw","08:30":"nothing"},
         "helicopterId":"h1","maxPax":31,"priceAdult":0,"priceChild":10000000,"priceInfant":-1},
        {"start":"02-30","weekdays":[0,8,3.0,"2"],"route":"nothing","maxPax":6}]})");
    // The starts "13-01", "1-05" and the number 5 are refused, and each takes its whole season
    // with it.
    ASSERT_EQ(t.seasons.size(), 2);
    const LineSeason& winter = t.seasons[0];
    const LineSeason& summer = t.seasons[1];
    EXPECT_EQ(winter.start, "02-30");
    // None of 0, 8, 3.0 and "2" counts as a weekday, and a season left without one runs on all
    // seven.
    EXPECT_EQ(winter.weekdays.size(), 7);
    EXPECT_EQ(winter.route.id, "short");
    EXPECT_EQ(winter.maxPax, 6);
    EXPECT_EQ(summer.times, (QStringList{"08:30", "16:00"}));
    EXPECT_EQ(summer.weekdays, (QList<int>{1, 7}));
    EXPECT_EQ(summer.route.id, "short");
    // 09:00 is not one of the season's times and "nothing" is not a type, so both entries go.
    EXPECT_EQ(summer.routes.keys(), QStringList{"16:00"});
    EXPECT_EQ(summer.routes.value("16:00").id, "longCcw");
    EXPECT_EQ(summer.maxPax, 0);
    // A price of 0 is kept and written out, unlike a refused price, which stays unset.
    EXPECT_EQ(summer.priceAdult, 0);
    EXPECT_FALSE(summer.priceChild);
    EXPECT_FALSE(summer.priceInfant);
    EXPECT_EQ(JsonText::serialize(summer.toJson()),
              R"({"name":"Summer","start":"06-15","times":["08:30","16:00"],"weekdays":[1,7],"route":"short",)"
              R"("routes":{"16:00":"longCcw"},"helicopterId":"h1","maxPax":0,"priceAdult":0})");
    EXPECT_FALSE(winter.toJson().contains("weekdays"));
    // Written whole and read back, the timetable is the same.
    fx.setting("lineTimetable", t.toJson());
    EXPECT_EQ(LineTimetableLookups::lineTimetable(fx.store).toJson(), t.toJson());
}

TEST(LineSeasonTimes, TypedTimesBecomeHoursAndMinutes)
{
    struct Case {
        const char* typed;
        std::optional<QString> time;
    } cases[] = {{"8:30", "08:30"},    {"0830", "08:30"},      {"8.30", "08:30"},     {"830", "08:30"},
                 {" 7:05 ", "07:05"},  {"24:00", std::nullopt}, {"12:60", std::nullopt}, {"8:3", std::nullopt},
                 {"8-30", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(LineSeason::parseTime(c.typed), c.time) << c.typed;
    // The day is not checked against the length of the month.
    EXPECT_TRUE(LineSeason::validStart("02-30"));
    EXPECT_FALSE(LineSeason::validStart("00-10"));
    // validTime wants the stored form with two-digit hours; parseTime is what turns typed text
    // into it.
    EXPECT_FALSE(LineSeason::validTime("8:30"));
}
