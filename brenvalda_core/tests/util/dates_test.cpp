/*
 * Checks the date, time and naming helpers, above all that days and wall times follow localZone(),
 * whose expected values here are Rome's, and not the zone of the machine. Instants given in UTC
 * are compared with local days written out by hand, so a wrong offset shows up as a wrong day or
 * hour. Many cases sit on both sides of a limit: the day start hour, local midnight, the two clock
 * changes, the 62-day cap. Text that cannot be read gives an empty optional, an empty list or the
 * text itself, depending on the helper.
 */
#include "util/dates.h"
#include "util/names.h"
#include "util/weekdays.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Fixes an instant without using localZone(), so the expected local time does not depend on the
// conversion under test.
QDateTime utcTime(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The UTC offset follows the date: 08:00 is 06:00 UTC on 10 May 2024 but 07:00 UTC on 10 January.
QDateTime rome(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), localZone());
}

std::string str(const QString& s) { return s.toStdString(); }

// The process in another zone than the company's, as on a device set to another country.
class DatesMachineZone {
public:
    // The old value and whether there was one are both read before the body overwrites TZ. qgetenv
    // returns an empty array for an unset variable as well as for an empty one, so had_ is needed
    // to tell them apart.
    explicit DatesMachineZone(const char* tz) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        // Makes the C library read TZ again; changing the variable alone need not change the zone
        // it already uses.
        tzset();
    }
    // TZ belongs to the whole process, so it has to be put back for the tests that follow. The
    // destructor also runs when a failed ASSERT returns early from the test.
    ~DatesMachineZone()
    {
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

} // namespace

TEST(Dates, DutyDateTurnsAtTheDayStartHourInLocalTime)
{
    struct Case {
        QDateTime now;
        double dayStartHour;
        const char* expected;
    };
    // Before the start hour the duty still belongs to the previous day: with 8, 07:59 on 10 May
    // gives the 9th and 08:00 gives the 10th. A start of 0 makes the duty date the calendar date.
    const std::vector<Case> cases = {
        {rome(2024, 5, 10, 7, 59), 8, "2024-05-09"},
        {rome(2024, 5, 10, 8, 0), 8, "2024-05-10"},
        {utcTime(2024, 5, 10, 6, 0), 8, "2024-05-10"},   // 08:00 in Rome (summer time)
        {utcTime(2024, 5, 10, 5, 59), 8, "2024-05-09"},
        {utcTime(2024, 1, 10, 6, 59), 8, "2024-01-09"},  // 07:59 in Rome (winter time)
        {utcTime(2024, 1, 10, 7, 0), 8, "2024-01-10"},
        {rome(2024, 5, 10, 0, 30), 0, "2024-05-10"},
        // A fractional hour counts its minutes: 8.5 is 08:30.
        {rome(2024, 5, 10, 8, 29), 8.5, "2024-05-09"},
        {rome(2024, 5, 10, 8, 30), 8.5, "2024-05-10"},
        {rome(2024, 5, 10, 8, 59), 8.5, "2024-05-10"},
        {rome(2024, 5, 10, 6, 44), 6.75, "2024-05-09"},
        {rome(2024, 5, 10, 6, 45), 6.75, "2024-05-10"},
        {rome(2024, 3, 1, 3, 0), 8, "2024-02-29"},
        // The mornings the clocks change: 07:30 local is 05:30 UTC after the spring change
        // and 06:30 UTC after the autumn change.
        {utcTime(2024, 3, 31, 5, 30), 8, "2024-03-30"},
        {utcTime(2024, 3, 31, 6, 0), 8, "2024-03-31"},
        {utcTime(2024, 10, 27, 6, 30), 8, "2024-10-26"},
        {utcTime(2024, 10, 27, 7, 0), 8, "2024-10-27"},
    };
    // The start hour is a wall-clock hour, not a span to subtract. On 31 March 06:00 UTC is 08:00
    // local; eight elapsed hours earlier it was 23:00 on the 30th, which would give the wrong day.
    for (const Case& c : cases)
        EXPECT_EQ(currentDutyDate({.dayStartHour = c.dayStartHour, .now = c.now}), c.expected)
            << str(c.now.toString(Qt::ISODate)) << " start " << c.dayStartHour;
    EXPECT_EQ(todayIso(utcTime(2024, 3, 30, 23, 30)), "2024-03-31") << "the local day, not the UTC one";
}

TEST(Dates, AddDaysKeepsWallClockOverClockChanges)
{
    const QDateTime before = rome(2024, 3, 30, 10, 0);
    const QDateTime after = addDays(before, 1);
    EXPECT_EQ(after.time(), QTime(10, 0));
    EXPECT_EQ(before.secsTo(after), 23 * 3600) << "the spring day is 23 hours long";
    // In autumn the same wall time is an hour further away: 10:00 is 08:00 UTC on the 26th and
    // 09:00 UTC on the 27th.
    EXPECT_EQ(rome(2024, 10, 26, 10, 0).secsTo(addDays(rome(2024, 10, 26, 10, 0), 1)), 25 * 3600);
    EXPECT_EQ(addDays(rome(2024, 10, 28, 10, 0), -2).time(), QTime(10, 0));

    // The clock jumps from 02:00 to 03:00 that night, so the result moves on by the missing hour
    // to 03:30 instead of becoming invalid.
    const QDateTime gap = addDays(rome(2024, 3, 30, 2, 30), 1);
    ASSERT_TRUE(gap.isValid()) << "02:30 does not exist on 31 March in Rome";
    EXPECT_EQ(gap.time(), QTime(3, 30));

    // Days are added on the clock of the time's own zone. In UTC that is 24 hours; going through
    // Rome here would give 23.
    const QDateTime u = utcTime(2024, 3, 30, 10, 0);
    EXPECT_EQ(u.secsTo(addDays(u, 1)), 24 * 3600);
    EXPECT_EQ(addDays(u.toUTC(), -1).toUTC(), utcTime(2024, 3, 29, 10, 0));
}

// The local day of an instant, read from the zone's changes of offset, is the one the zone's
// own rules give: across the clock changes, at local midnight, before and after the years the
// table holds, and for times written in other zones.
TEST(Dates, TheLocalDayOfAnInstantIsTheZonesOwn)
{
    // Milliseconds are added to the minute, so 59'999 reaches the last millisecond before the next
    // one.
    const auto utc = [](int y, int mo, int d, int h, int mi, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi).addMSecs(ms), QTimeZone::utc());
    };
    // Local midnight is 23:00 UTC in winter and 22:00 UTC in summer. 25 October 2026 therefore
    // runs from 22:00 UTC on the 24th to 23:00 UTC on the 25th, 25 hours. In 2150 summer time
    // still applies: 22:30 UTC on 30 June is already 1 July.
    const std::vector<std::pair<QDateTime, QString>> cases{
        {utc(2026, 1, 15, 22, 59, 59'999), "2026-01-15"},  // 23:59:59.999 in winter
        {utc(2026, 1, 15, 23, 0), "2026-01-16"},            // local midnight in winter
        {utc(2026, 7, 15, 21, 59, 59'999), "2026-07-15"},  // 23:59:59.999 in summer
        {utc(2026, 7, 15, 22, 0), "2026-07-16"},            // local midnight in summer
        {utc(2026, 3, 29, 0, 59, 59'999), "2026-03-29"},   // the clock goes forward at 01:00 UTC
        {utc(2026, 3, 29, 1, 0), "2026-03-29"},
        {utc(2026, 3, 28, 22, 59), "2026-03-28"},
        {utc(2026, 10, 24, 21, 59), "2026-10-24"},          // the night the clock goes back
        {utc(2026, 10, 24, 22, 0), "2026-10-25"},
        {utc(2026, 10, 25, 22, 59), "2026-10-25"},
        {utc(2026, 10, 25, 23, 0), "2026-10-26"},
        {utc(1969, 12, 31, 22, 30), "1969-12-31"},          // before the table
        {utc(1969, 12, 31, 23, 30), "1970-01-01"},
        {utc(2150, 6, 30, 21, 30), "2150-06-30"},           // after it
        {utc(2150, 6, 30, 22, 30), "2150-07-01"},
        {QDateTime(QDate(2026, 8, 1), QTime(1, 30), QTimeZone(5 * 3600)), "2026-07-31"},
        {QDateTime(QDate(2026, 8, 1), QTime(0, 30), localZone()), "2026-08-01"},
    };
    for (const auto& [time, day] : cases) {
        SCOPED_TRACE(time.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(localIsoDay(time), day);
        // Besides the day written out by hand, the result must agree with the full conversion
        // through toLocal, so the two ways cannot drift apart.
        EXPECT_EQ(localIsoDay(time), isoDate(toLocal(time)));
        EXPECT_EQ(localDay(time), toLocal(time).date());
    }
    // An invalid time gives an invalid date rather than some default day.
    EXPECT_FALSE(localDay(QDateTime()).isValid());
    // Every 97 minutes over four years, clock changes included.
    for (QDateTime t = utc(2024, 1, 1, 0, 3); t < utc(2028, 1, 1, 0, 0); t = t.addSecs(97 * 60))
        ASSERT_EQ(localDay(t), toLocal(t).date()) << t.toString(Qt::ISODate).toStdString();
}

TEST(Dates, ReadIsoDaysWithRollOver)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    // Leading blanks and anything after the day are ignored, but the digits must stand as 4-2-2
    // with hyphens. Months and days out of range carry over: 30 February 2024 is one day past the
    // 29th, so 1 March; month 13 is the next January; day 00 is the last day of the month before.
    const std::vector<Case> cases = {
        {"2024-03-05", "2024-03-05"},
        {"  2024-03-05T10:00:00Z", "2024-03-05"},
        {"2024-02-30", "2024-03-01"},
        {"2023-13-01", "2024-01-01"},
        {"2024-03-00", "2024-02-29"},
        {"2024-3-05", std::nullopt},
        {"24-03-05", std::nullopt},
        {"2024/03/05", std::nullopt},
        // There is no year 0, and no roll-over back past the first day of year 1.
        {"0000-01-01", std::nullopt},
        {"0000-12-31", std::nullopt},
        {"0001-01-00", std::nullopt},
        {"0001-00-01", std::nullopt},
        {"0001-01-01", "0001-01-01"},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto stamp = c.text ? tryParseIsoDate(*c.text) : tryParseIsoDate(std::nullopt);
        // Stops the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(stamp.has_value(), c.expected.has_value()) << str(c.text.value_or("null"));
        if (!stamp) continue;
        EXPECT_EQ(isoDate(*stamp), *c.expected);
        EXPECT_EQ(stamp->time(), QTime(0, 0));
        EXPECT_EQ(stamp->timeZone(), localZone());
    }
    // Midnight exists on both days the clocks change.
    EXPECT_TRUE(tryParseIsoDate(QStringLiteral("2024-03-31"))->isValid());
    EXPECT_TRUE(tryParseIsoDate(QStringLiteral("2024-10-27"))->isValid());
}

TEST(Dates, DatesBetweenIsCappedAtSixtyTwoDays)
{
    EXPECT_EQ(datesBetween(u"2024-02-27", u"2024-03-02"),
              (QStringList{"2024-02-27", "2024-02-28", "2024-02-29", "2024-03-01", "2024-03-02"}));
    // The cap counts both ends: January and February 2024 make 31 + 29 = 60 days, so the 62nd is 2
    // March. The list is cut there without any sign to the caller.
    const QStringList year = datesBetween(u"2024-01-01", u"2024-12-31");
    EXPECT_EQ(year.size(), 62);
    EXPECT_EQ(year.last(), "2024-03-02");
    EXPECT_EQ(datesBetween(u"2024-01-01", u"2024-03-02").size(), 62);
    EXPECT_EQ(datesBetween(u"2024-01-01", u"2024-03-01").size(), 61);
    // The 23-hour day is neither skipped nor listed twice.
    EXPECT_EQ(datesBetween(u"2024-03-30", u"2024-04-01"), (QStringList{"2024-03-30", "2024-03-31", "2024-04-01"}));
    EXPECT_EQ(datesBetween(u"2024-05-01", u"2024-05-01"), QStringList{"2024-05-01"});
    // A start that cannot be read gives no days, while a missing or unreadable end gives the start
    // alone. An end before the start gives an empty list, unlike a Trip, which then keeps its
    // start day.
    EXPECT_TRUE(datesBetween(u"junk", u"2024-05-01").isEmpty());
    EXPECT_EQ(datesBetween(u"2024-05-01", std::nullopt), QStringList{"2024-05-01"});
    EXPECT_EQ(datesBetween(u"2024-05-01", u"junk"), QStringList{"2024-05-01"});
    EXPECT_TRUE(datesBetween(u"2024-05-02", u"2024-05-01").isEmpty());
    EXPECT_TRUE(datesBetween(u"0000-01-01", u"2024-05-01").isEmpty()) << "year 0 is no date";
    EXPECT_EQ(datesBetween(u"2024-05-01", u"0000-01-01"), QStringList{"2024-05-01"});
}

TEST(Dates, TimesOfDay)
{
    // Hours and minutes may be split by a colon, a dot, an h or nothing. "7.5" is five past seven,
    // not half past, and a single minute digit is refused after h. Digits alone must be three or
    // four, the last two being minutes. 24:00 is out of range.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases = {
        {"7:30", "07:30"}, {"0730", "07:30"}, {"730", "07:30"}, {"7h30", "07:30"}, {"7.30", "07:30"},
        {" 23:59 ", "23:59"}, {"7:5", "07:05"}, {"7.5", "07:05"}, {"00:00", "00:00"}, {"1230", "12:30"},
        {"24:00", std::nullopt}, {"12:60", std::nullopt}, {"7h5", std::nullopt}, {"7", std::nullopt},
        {"12345", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"ab:cd", std::nullopt},
        {"7:30pm", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(in ? normalizeTime(*in) : normalizeTime(std::nullopt), out) << str(in.value_or("null"));

    EXPECT_EQ(minutesOfDay(QStringLiteral("07:30")), 450);
    EXPECT_EQ(minutesOfDay(QStringLiteral("x")), std::nullopt);
    // An end earlier than the start is taken as the next day: 120 minutes to midnight plus 90 make
    // 210. Equal times give 0, not a full day.
    EXPECT_EQ(minutesBetween(u"22:00", u"01:30"), 210);
    EXPECT_EQ(minutesBetween(u"08:00", u"08:00"), 0);
    EXPECT_EQ(minutesBetween(u"08:00", u"late"), std::nullopt);
    EXPECT_EQ(formatDuration(0), "0:00");
    EXPECT_EQ(formatDuration(65), "1:05");
    EXPECT_EQ(formatDuration(760), "12:40");
    // Hours do not wrap at 24, and only the minutes are padded. A negative duration carries one
    // sign in front, so -65 is "-1:05".
    EXPECT_EQ(formatDuration(6000), "100:00");
    EXPECT_EQ(formatDuration(-65), "-1:05");
    EXPECT_EQ(hhmm(rome(2024, 3, 5, 7, 5)), "07:05");
    // Built directly because rome() takes no seconds. The stamp has no colons, which Windows file
    // names do not allow.
    EXPECT_EQ(fileStamp(QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9), localZone())), "2024-03-05_070509");
    EXPECT_EQ(two(7), "07");
    // Padding sets a minimum width and does not cut longer numbers.
    EXPECT_EQ(two(123), "123");
}

TEST(Dates, StoredTimesReadOnTheCompanysClockWhateverTheMachinesZone)
{
    // Tokyo: nine hours ahead of UTC all year, eight of Rome in winter and seven in summer.
    const DatesMachineZone zone("JST-9");
    const QDateTime instant = utcTime(2026, 12, 17, 7, 5);
    // Without this check the test could pass on a machine where the change of zone had no effect.
    ASSERT_EQ(instant.toLocalTime().time(), QTime(16, 5)) << "the machine really is elsewhere";

    struct Case {
        std::optional<QString> text;
        std::optional<QDateTime> expected; // in Rome
    };
    // Text with Z or an offset names an instant: 12:05+05:00 is 07:05 UTC, so 08:05 in Rome.
    // Unlike tryParseIsoDate, nothing rolls over here: month 13 is refused, as is a time without a
    // date.
    const std::vector<Case> cases = {
        {"2026-12-17T07:05:00.000Z", rome(2026, 12, 17, 8, 5)},
        {"2026-07-01T06:30:00Z", rome(2026, 7, 1, 8, 30)},             // summer time
        {" 2026-12-17T16:30:00.000Z ", rome(2026, 12, 17, 17, 30)},    // Tokyo's next day
        {"2026-12-17T23:30:00.000Z", rome(2026, 12, 18, 0, 30)},       // Rome's next day
        {"2026-12-17T08:05:00", rome(2026, 12, 17, 8, 5)},             // no offset: a Rome wall time
        {"2026-12-17T08:05:00.250", rome(2026, 12, 17, 8, 5).addMSecs(250)},
        {"2026-12-17T12:05:00+05:00", rome(2026, 12, 17, 8, 5)},
        {"", std::nullopt}, {"  ", std::nullopt}, {"08:05", std::nullopt}, {"yesterday", std::nullopt},
        {"2026-13-40T08:05:00Z", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> read = c.text ? tryParseLocalTime(*c.text) : tryParseLocalTime(std::nullopt);
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << str(c.text.value_or("null"));
        if (!read) continue;
        // QDateTime compares instants, so equal values may still be in different zones; the zone
        // and the printed wall time are therefore checked separately.
        EXPECT_EQ(*read, *c.expected) << str(*c.text);
        EXPECT_EQ(read->timeZone(), localZone()) << str(*c.text);
        EXPECT_EQ(hhmm(*read), hhmm(*c.expected)) << str(*c.text);
        EXPECT_EQ(isoDate(*read), isoDate(*c.expected)) << str(*c.text);
    }

    // The one conversion for display: the same wall time from UTC, from the machine's own local
    // time and from another zone.
    for (const QDateTime& same : {instant, instant.toLocalTime(), instant.toTimeZone(QTimeZone("America/New_York"))}) {
        EXPECT_EQ(hhmm(toLocal(same)), "08:05");
        EXPECT_EQ(isoDate(toLocal(same)), "2026-12-17");
    }
    EXPECT_EQ(todayIso(utcTime(2026, 12, 17, 16, 30)), "2026-12-17") << "Tokyo is on the 18th already";
}

TEST(Dates, FormDate)
{
    EXPECT_EQ(formDate(QStringLiteral("2024-03-05")), "05/03/2024");
    EXPECT_EQ(formDate(QStringLiteral(" 2024-03-05T08:00:00Z")), "05/03/2024");
    // Text that is no ISO day comes back unchanged, so whatever was entered still appears on the
    // form.
    EXPECT_EQ(formDate(QStringLiteral("5 March")), "5 March");
    EXPECT_EQ(formDate(QStringLiteral("")), "");
    EXPECT_EQ(formDate(std::nullopt), "");
    // The year is padded to four digits but not cut to them. An invalid date still gives text,
    // with zeros throughout, so the result being non-empty does not prove there was a date.
    EXPECT_EQ(isoDate(QDate(987, 1, 2)), "0987-01-02");
    EXPECT_EQ(isoDate(QDate(2026, 12, 31)), "2026-12-31");
    EXPECT_EQ(isoDate(QDate(9999, 10, 9)), "9999-10-09");
    EXPECT_EQ(isoDate(QDate(10000, 1, 1)), "10000-01-01");
    EXPECT_EQ(isoDate(QDate()), "0000-00-00");
}

TEST(Dates, MonthNamesInFullAndShortOnlyForTwelveMonths)
{
    EXPECT_EQ(monthName(1), "January");
    EXPECT_EQ(monthName(9), "September");
    EXPECT_EQ(monthName(12), "December");
    EXPECT_EQ(shortMonthName(1), "Jan");
    EXPECT_EQ(shortMonthName(9), "Sep");
    EXPECT_EQ(shortMonthName(12), "Dec");
    // Months count from 1; a number outside 1 to 12 gives an empty name instead of wrapping round.
    for (const int outside : {0, 13, -1}) {
        EXPECT_EQ(monthName(outside), "");
        EXPECT_EQ(shortMonthName(outside), "");
    }
}

// Counted as QDate::dayOfWeek counts: Monday is 1, Sunday 7.
TEST(Dates, WeekdayNamesFollowQDateDayOfWeek)
{
    EXPECT_EQ(weekdayName(QDate(2026, 12, 28).dayOfWeek()), "Monday");
    EXPECT_EQ(weekdayName(3), "Wednesday");
    EXPECT_EQ(weekdayName(7), "Sunday");
    EXPECT_EQ(shortWeekdayName(1), "Mon");
    EXPECT_EQ(shortWeekdayName(4), "Thu");
    EXPECT_EQ(shortWeekdayName(QDate(2027, 1, 3).dayOfWeek()), "Sun");
    // Sunday is 7, so 0 has no name. QDate::dayOfWeek returns 0 for an invalid date, which thus
    // gives an empty name too.
    for (const int outside : {0, 8, -1}) {
        EXPECT_EQ(weekdayName(outside), "");
        EXPECT_EQ(shortWeekdayName(outside), "");
    }
}

TEST(Names, SafeNamesAndSlugs)
{
    // Each forbidden or control character becomes one underscore, blanks and dots are trimmed from
    // both ends, and an empty result becomes "_". The device check looks at the part before the
    // first dot, ignoring a blank at its end, after those steps: "..com1" turns into "_com1",
    // while "AUX:" is already "AUX_" and needs no prefix.
    const std::vector<std::pair<QString, QString>> safe = {
        {"Report: 05/03?", "Report_ 05_03_"},
        {"  ..name.. ", "name"},
        {"a\tb\"c", "a_b_c"},
        {"...", "_"},
        {"", "_"},
        // Windows device names, in any case and with any extension, are kept off
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"Aux.tar.gz", "_Aux.tar.gz"},
        {"prn ", "_prn"},
        {"..com1", "_com1"},
        {"LPT9.log", "_LPT9.log"},
        {"CON .txt", "_CON .txt"},
        {"COM0", "COM0"},
        {"COM10", "COM10"},
        {"LPT", "LPT"},
        {"CONSOLE", "CONSOLE"},
        {"NULL.txt", "NULL.txt"},
        {"AUX:", "AUX_"},
        {"my.con", "my.con"},
    };
    for (const auto& [in, out] : safe) EXPECT_EQ(safeName(in), out) << str(in);
    // Accents are dropped, letters lowered and each run of other characters becomes one hyphen,
    // with none at the ends: " / " gives a single "-". Unlike safeName, an empty text stays empty.
    const std::vector<std::pair<QString, QString>> slugs = {
        {"  Elibase Città di Castello ", "elibase-citta-di-castello"},
        {"--Forlì / Cesena--", "forli-cesena"},
        {"Ñandú Çà", "nandu-ca"},
        {"A&B", "a-b"},
        {"", ""},
    };
    for (const auto& [in, out] : slugs) EXPECT_EQ(slugify(in), out) << str(in);
    // Base and name are cleaned one at a time, before joining, so the slashes between folders
    // survive. A missing base gets a folder of its own, "No base".
    EXPECT_EQ(dayFolder(std::nullopt, "HEMS: day", "2024-03-05"), "No base/HEMS_ day/2024-03-05");
    EXPECT_EQ(dayFolder(QStringLiteral("Aux"), "nul", "2024-03-05"), "_Aux/_nul/2024-03-05");
}
