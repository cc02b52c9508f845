/*
 * Checks PersonalYear, which collects one person's duties and logbook lines of a calendar year and
 * adds them up. The length of a duty comes from its roster record if it is an extra duty, else
 * from the shift times of its activity, else from the day and night start hours in the settings.
 * Spans are real elapsed time, so a night in which the clocks change is an hour shorter or longer.
 * A duty belongs wholly to the year of its date, even if it ends in the next one.
 */
#include "support/entity_fixture.h"
#include "logbook/logbook_entries.h"
#include "roster/personal_hours.h"

#include <gtest/gtest.h>

namespace {

struct PersonalHoursFixture : EntityFixture {
    int n = 0;
    // Stores a duty with u1 in the given seat. Ids count up from d1 so that no call overwrites an
    // earlier duty; a null seat leaves u1 out, for tests that name the people themselves.
    const SyncRecord& duty(const char* date, const char* shift, JsonObject extra = {}, const char* seat = "crew.commander")
    {
        extra["date"] = date;
        extra["shift"] = shift;
        if (seat) extra[seat] = JsonObject{{"userId", "u1"}};
        return put("duty", QStringLiteral("d%1").arg(++n), extra);
    }
};

// The rows of 28 March and 24 October need a local time zone whose clocks change in the night
// after those dates. The night from 20:00 to 08:00 then lasts 660 or 780 minutes instead of 720.
TEST(PersonalYearMinutes, SpansTable)
{
    PersonalHoursFixture f;
    // The day window is 11.5 hours (690) and the night window 12.5 hours (750), both unlike the
    // default 720, so a row shows which source was used. With the clock changes the night becomes
    // 690 or 810.
    f.put("activity", "a1", {{"shiftTimes", JsonObject{{"day", JsonObject{{"start", "07:30"}, {"end", "19:00"}}},
                                                       {"night", JsonObject{{"start", "19:00"}, {"end", "07:30"}}}}}});
    f.put("roster", "r-night", {{"start", "22:00"}, {"end", "06:00"}});
    // An end that is not later than the start is taken to be on the next day: 22:00 to 06:00 is
    // 480 minutes, and equal times make a full day of 1440, not 0.
    f.put("roster", "r-full", {{"start", "08:00"}, {"end", "08:00"}});
    f.put("form", "not-a-roster", {{"start", "10:00"}, {"end", "11:00"}});
    // "soon" is no time, and half a span is not used: the duty falls back to the whole day span,
    // as it does for the activity below that has a start only.
    f.put("roster", "r-half", {{"start", "10:00"}, {"end", "soon"}});
    f.put("activity", "a-start-only", {{"shiftTimes", JsonObject{{"day", JsonObject{{"start", "07:30"}}}}}});
    struct Case {
        const char* date;
        const char* shift;
        JsonObject extra;
        qint64 minutes;
        const char* what;
    };
    const Case cases[] = {
        {"2026-06-10", "day", {}, 720, "day duty without shift times"},
        {"2026-06-10", "night", {}, 720, "night duty 20:00 to 08:00"},
        {"2026-06-10", "day", {{"activityId", "a1"}}, 690, "activity shift window"},
        {"2026-06-10", "day", {{"activityId", "a-start-only"}}, 720, "an activity without an end time: the day span"},
        {"2026-06-10", "day", {{"extraId", "r-night"}}, 480, "extra across midnight"},
        {"2026-06-10", "day", {{"extraId", "r-full"}}, 1440, "equal times make 24 hours"},
        {"2026-06-10", "night", {{"extraId", "gone"}}, 720, "missing roster: the day span even for night"},
        {"2026-06-10", "day", {{"extraId", "not-a-roster"}}, 720, "record of another type"},
        {"2026-06-10", "day", {{"extraId", "r-half"}}, 720, "a roster without an end time: the day span"},
        {"2026-03-28", "night", {}, 660, "spring forward during the night"},
        {"2026-10-24", "night", {}, 780, "fall back during the night"},
        {"2026-03-29", "day", {{"extraId", "r-night"}}, 480, "extra on the changeover day after the change"},
        {"2026-03-28", "day", {{"extraId", "r-night"}}, 420, "extra across the spring change"},
        {"2026-12-31", "night", {}, 720, "night across the year end"},
        {"2026-12-31", "night", {{"activityId", "a1"}}, 750, "activity night across the year end"},
        {"2026-03-28", "night", {{"activityId", "a1"}}, 690, "activity night across the spring change"},
        {"2026-10-24", "night", {{"activityId", "a1"}}, 810, "activity night across the autumn change"},
        {"2026-xx-01", "day", {}, 0, "no ISO date"},
    };
    // Built before any duty is stored, which does no harm: minutesOf works on the duty it is
    // given, not on the duties collected for the year.
    const PersonalYear year(f.store, "u1", 2026);
    for (const Case& c : cases) EXPECT_EQ(year.minutesOf(Duty(f.duty(c.date, c.shift, c.extra))), c.minutes) << c.what;
}

TEST(PersonalYearMinutes, HoursThatAreNoHoursOfADayAreTheDefaults)
{
    PersonalHoursFixture f;
    // Hours outside the day are replaced by the defaults 8 and 20.
    f.put("settings", "settings", {{"dayStartHour", 25}, {"nightStartHour", -1}});
    // This object is kept while the settings are patched below, so minutesOf has to follow the
    // current settings and not hours remembered from the start.
    const PersonalYear year(f.store, "u1", 2026);
    EXPECT_EQ(year.minutesOf(Duty(f.duty("2026-06-10", "day"))), 720) << "08:00 to 20:00";
    // "6,5" is read as the whole hour 6: up to 18 that is 720 minutes, where 6:30 would give 690
    // and the default 8 would give 600.
    f.store.patch("settings", "settings", {{"dayStartHour", "6,5"}, {"nightStartHour", 18}});
    EXPECT_EQ(year.minutesOf(Duty(f.duty("2026-06-11", "day"))), 720) << "06:00 to 18:00";
    // Unlike the times of a roster record, a day span with its end before its start is not carried
    // into the next day.
    f.store.patch("settings", "settings", {{"dayStartHour", 20}, {"nightStartHour", 8}});
    EXPECT_EQ(year.minutesOf(Duty(f.duty("2026-06-12", "day"))), 0) << "20:00 to 08:00 of the same day is no time";
    // Uneven hours tell the spans apart: the day lasts 14 hours (840) and the night 10 hours
    // (600).
    f.store.patch("settings", "settings", {{"dayStartHour", 6}, {"nightStartHour", 20}});
    EXPECT_EQ(year.minutesOf(Duty(f.duty("2026-06-13", "night"))), 600) << "20:00 to 06:00";
    EXPECT_EQ(year.minutesOf(Duty(f.duty("2026-06-13", "night", {{"extraId", "gone"}}))), 840)
        << "an extra duty without its roster takes the day span, whatever its shift";
}

// Of the duties stored below six are u1's in 2026: two on 1 January, two on 31 December, one on 5
// May and one on 1 July. That makes 4 duty days.
TEST(PersonalYearTotals, CountsAcrossTheYearBoundary)
{
    PersonalHoursFixture f;
    f.put("settings", "settings", {{"dayStartHour", "7,5"}, {"nightStartHour", 19}});
    // Runs into 2026 but is dated 2025, so it counts for 2025 alone.
    f.duty("2025-12-31", "night");
    f.duty("2026-01-01", "day");
    f.duty("2026-01-01", "night", {{"others", JsonArray{JsonObject{{"userId", "u1"}}}}}, nullptr); // among the others only
    f.duty("2026-12-31", "night");
    // An empty roster id is enough to make the duty an extra one; having the field is what counts.
    f.duty("2026-12-31", "day", {{"extraId", ""}});
    f.duty("2027-01-01", "day");
    f.duty("2026-05-05", "day", {}, "crew.copilot");
    f.duty("2026-05-06", "day", {{"others", JsonArray{JsonObject{{"userId", "u2"}}}}}, nullptr); // someone else's duty
    // u1 is both in a seat and among the others, and the duty must still count once.
    f.put("duty", "d-both", {{"date", "2026-07-01"}, {"shift", "day"}, {"crew.commander", JsonObject{{"userId", "u1"}}},
                             {"others", JsonArray{JsonObject{{"userId", "u1"}}}}});

    const PersonalYear y2026(f.store, "u1", 2026);
    EXPECT_EQ(y2026.from(), "2026-01-01");
    EXPECT_EQ(y2026.to(), "2026-12-31");
    ASSERT_EQ(y2026.duties().size(), 6);
    EXPECT_EQ(y2026.duties().first().date(), "2026-01-01");
    EXPECT_EQ(y2026.dutyDays(), 4);
    // Extra duties are kept apart from day and night shifts, so 3, 2 and 1 add up to the six
    // duties.
    EXPECT_EQ(y2026.dayShifts(), 3);
    EXPECT_EQ(y2026.nightShifts(), 2);
    EXPECT_EQ(y2026.extraDuties(), 1);
    // Hours 7 and 19 from the settings: day 12 h, night 12 h, extra without roster the day span.
    EXPECT_EQ(y2026.dutyMinutes(), 6 * 720);

    const PersonalYear y2025(f.store, "u1", 2025);
    EXPECT_EQ(y2025.duties().size(), 1);
    // The years come newest first, without repeats. The year passed in is listed even for a person
    // with no duties, and a later year with duties is listed as well.
    EXPECT_EQ(PersonalYear::years(f.store, "u1", 2026), QList<int>({2027, 2026, 2025}));
    EXPECT_EQ(PersonalYear::years(f.store, "nobody", 2026), QList<int>({2026}));
}

TEST(PersonalYearFlights, LogbookTotalsOfTheYearByCategory)
{
    PersonalHoursFixture f;
    // The record id is built from the person and a key, so each call needs a key of its own.
    const auto entry = [&](const char* key, const char* date, JsonObject fields) {
        fields["userId"] = "u1";
        fields["date"] = date;
        f.put("logEntry", LogEntry::newId("u1", key), fields);
    };
    entry("e1", "2025-12-31", {{"m.total", 60}});
    entry("e2", "2026-01-01", {{"m.total", 45}, {"m.pic", 45}, {"n.landingsDay", 2}});
    // The total is stored as text here and must count like a number: 45 + 30 = 75.
    entry("e3", "2026-12-31", {{"m.total", "30"}, {"m.night", 30}, {"n.landingsNight", 1}});
    entry("e4", "2026-06-01", {{"category", "aeroplane"}, {"m.total", 90}});
    entry("e5", "2027-01-01", {{"m.total", 999}});
    entry("e6", "2019-04-01", {{"category", "aeroplane"}, {"m.total", 10}});
    entry("e7", "abcd-05-05", {{"m.total", 10}});
    f.put("logEntry", LogEntry::newId("u2", "x"), {{"userId", "u2"}, {"date", "2026-03-03"}, {"m.total", 500}});
    // Totals carried over from an earlier logbook. They must not enter the sums of a single year,
    // or the helicopter total would be 6075.
    f.put("logOpening", LogOpening::idOf("u1"), {{"helicopter.m.total", 6000}, {"helicopter.flights", 100}});

    const PersonalYear year(f.store, "u1", 2026);
    // e2, e3 and e4 fall in 2026. Lines without a category count as helicopter, so e2 and e3 make
    // the 2 flights and 2 + 1 landings below.
    ASSERT_EQ(year.lines().size(), 3);
    const LogTotals heli = year.flight(LogCategory::helicopter);
    EXPECT_EQ(heli[LogColumn::total], 75) << "the year's lines alone, no opening totals";
    EXPECT_EQ(heli[LogColumn::night], 30);
    EXPECT_EQ(heli.flights, 2);
    EXPECT_EQ(heli.landings(), 3);
    EXPECT_EQ(year.flight(LogCategory::aeroplane)[LogColumn::total], 90);
    EXPECT_TRUE(PersonalYear(f.store, "u1", 2024).flight(LogCategory::helicopter).isEmpty());

    // A year known from a duty alone, to show that the list joins years of duties and years of
    // logbook lines.
    f.duty("2023-08-08", "day");
    // Logbook years count as duty years do; the unreadable year stands for the current one.
    EXPECT_EQ(PersonalYear::years(f.store, "u1", 2030), QList<int>({2030, 2027, 2026, 2025, 2023, 2019}));
}

} // namespace
